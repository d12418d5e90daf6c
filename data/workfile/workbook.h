#pragma once
// workbook: a workfile — an ordered list of pages with one current page, the file it came from or
// was last saved to, and whether it changed since. Page names are unique in a workbook, compared
// without regard to case on their first 128 characters.
#include <memory>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class workfile;

class workbook {
public:
  workbook() = default;
  explicit workbook(std::unique_ptr<workfile> first);
  ~workbook();
  workbook(const workbook&) = delete;
  workbook& operator=(const workbook&) = delete;

  // Takes the page, gives it a name unique here and makes it current.
  void AddPage(std::unique_ptr<workfile> page);
  // The page's name (or "Untitled"), cut to 300 characters; while another page bears it the first
  // 299 characters followed by 1, 2, 3, ...
  void AssignPageName(workfile& page, const vstring& name);
  // The first page of that name (case ignored, 128 characters); position through *position.
  workfile* FindPage(const vstring& name, int* position = nullptr) const;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  workfile* PageAt(int i) const { return i >= 0 && i < PageCount() ? pages_[static_cast<size_t>(i)].get() : nullptr; }
  workfile* CurrentPage() const { return current_; }
  int CurrentPagePosition() const;
  void SetCurrentPage(workfile* page);
  // Error 866 when no page has the name; the current page moves to a neighbour.
  bool DeletePage(const vstring& name);
  std::unique_ptr<workfile> DetachPageAt(int position);
  // Error 866 when the old name is not found; the new name is made unique.
  bool RenamePage(const vstring& oldName, const vstring& newName);
  // Moves a page to a position (clamped).
  bool MovePage(const vstring& name, int position);

  const vstring& Path() const { return path_; }
  void SetPath(const vstring& path) { path_ = path; }
  bool IsModified() const;
  void SetModified(bool on);
  // Objects of the file it was read from failed to load: saving over that file would lose them.
  bool IsPartialLoad() const { return partialLoad_; }
  void SetPartialLoad(bool on) { partialLoad_ = on; }
  int64_t LoadMilliseconds() const { return loadMs_; }
  void SetLoadMilliseconds(int64_t ms) { loadMs_ = ms; }

private:
  bool NameTaken(const vstring& name, const workfile* except) const;

  std::vector<std::unique_ptr<workfile>> pages_;
  workfile* current_ = nullptr;
  vstring path_;
  bool modified_ = false;
  bool partialLoad_ = false;
  int64_t loadMs_ = 0;
};

// Page names compared as workbooks compare them.
bool same_page_name(const vstring& a, const vstring& b);
