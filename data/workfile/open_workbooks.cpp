/*
 * Keeps the process's list of open workbooks, in order of last opening or selection, and moves the
 * current page along with it. Nothing here stores which workbook is current: it is found by
 * searching the listed books for the current page, so changing the current workbook means setting
 * a page. Adding or selecting a book puts it at the end of the list, and a close falls back on
 * whatever stands there. The list owns the books; the functions hand out plain pointers that hold
 * until the book is closed.
 */
#include "data/workfile/open_workbooks.h"

#include <algorithm>
#include <filesystem>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

std::vector<OpenWFEntry>& entries() {
  static std::vector<OpenWFEntry> list;
  return list;
}

// Outer blanks go before the quotes are tested, and one pair at most is removed; blanks inside the
// quotes stay. The size test keeps a lone quote character from counting as both ends.
std::string unquoted(std::string s) {
  s = trim_spaces_and_tabs(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

std::vector<OpenWFEntry>::iterator entry_of(const workbook* book) {
  return std::find_if(entries().begin(), entries().end(), [book](const OpenWFEntry& e) { return e.book.get() == book; });
}

bool same_path(const std::string& a, const std::string& b) {
  std::error_code ec;
  // This test needs files that exist; on an error it yields false, and the normalized absolute
  // paths are compared instead, so "x/../a.wf1" still equals "a.wf1".
  if (std::filesystem::equivalent(a, b, ec)) return true;
  return std::filesystem::absolute(a, ec).lexically_normal() == std::filesystem::absolute(b, ec).lexically_normal();
}

}  // namespace

workbook* open_workbook_of_page(const workfile* page) {
  if (!page) return nullptr;
  for (const OpenWFEntry& e : entries())
    for (int i = 0; i < e.book->PageCount(); ++i)
      if (e.book->PageAt(i) == page) return e.book.get();
  return nullptr;
}

workbook* current_workbook() { return open_workbook_of_page(current_workfile()); }

void set_current_workbook(workbook* book) {
  if (!book) {
    set_current_workfile(nullptr);
    return;
  }
  if (!book->CurrentPage() && book->PageCount() > 0) book->SetCurrentPage(book->PageAt(0));
  set_current_workfile(book->CurrentPage());
}

vstring workfile_name_of_path(const vstring& path) {
  // Only the last extension is dropped: "data/gdp.q1.wf1" gives "GDP.Q1".
  return vstring(upper_ascii(std::filesystem::path(unquoted(path.str())).stem().string()));
}

bool open_workbook_room() {
  if (static_cast<int>(entries().size()) < kMaxOpenWorkfiles) return true;
  SetError(kErrTooManyWorkfiles);
  return false;
}

workbook* add_open_workbook(std::unique_ptr<workbook> book, const vstring& name) {
  if (!book) return nullptr;
  if (!open_workbook_room()) {
    // Building the book made its page current; the refused book takes nothing with it.
    bool holdsCurrent = false;
    for (int i = 0; i < book->PageCount(); ++i) holdsCurrent = holdsCurrent || book->PageAt(i) == current_workfile();
    // The fallback must be set before the return, which destroys the refused book and its pages.
    if (holdsCurrent) set_current_workbook(entries().empty() ? nullptr : entries().back().book.get());
    return nullptr;
  }
  std::string n = upper_ascii(unquoted(name.str()));
  if (n.empty()) n = "UNTITLED";
  workbook* raw = book.get();
  entries().push_back(OpenWFEntry{std::move(book), vstring(n)});
  set_current_workbook(raw);
  return raw;
}

workbook* find_open_workbook(const vstring& text) {
  const std::string wanted = unquoted(text.str());
  if (wanted.empty()) return current_workbook();
  const std::string key = upper_ascii(wanted);
  for (auto it = entries().rbegin(); it != entries().rend(); ++it)
    if (it->name.str() == key) return it->book.get();
  std::string path = wanted;
  // Any extension counts, so "gdp" is tried as "gdp.wf1" but "gdp.v2" stays as it is.
  if (std::filesystem::path(path).extension().empty()) path += ".wf1";
  for (auto it = entries().rbegin(); it != entries().rend(); ++it)
    if (!it->book->Path().isNull() && !it->book->Path().str().empty() && same_path(it->book->Path().str(), path))
      return it->book.get();
  return nullptr;
}

bool select_open_workfile(const vstring& text) {
  if (ErrorCode()) return false;
  std::string spec = unquoted(text.str());
  std::string pageName;
  const size_t slash = spec.find('\\');
  if (slash != std::string::npos) {
    pageName = spec.substr(slash + 1);
    spec = spec.substr(0, slash);
  }
  workbook* book = find_open_workbook(vstring(spec));
  // An empty name finds the current workfile above but is refused here, so "\page" alone selects
  // nothing.
  if (!book || spec.empty()) {
    SetErrorText(kErrNotFound, vstring("Workfile " + spec), vstring("- Use NEW or OPEN to create or load a workfile."));
    return false;
  }
  if (!pageName.empty()) {
    workfile* page = book->FindPage(vstring(pageName));
    if (!page) {
      SetErrorText(kErrPageNotFound, vstring(pageName), vstring());
      return false;
    }
    book->SetCurrentPage(page);
  }
  // The selected workfile moves to the end: it is the one to fall back on after a close.
  auto it = entry_of(book);
  // With A, B, C open, selecting A leaves B, C, A. A missing workfile or page has returned by now,
  // with order and current page untouched.
  std::rotate(it, it + 1, entries().end());
  set_current_workbook(book);
  return true;
}

bool close_open_workbook(workbook* book) {
  auto it = entry_of(book);
  if (it == entries().end()) return false;
  // With no page current (the book's last page went first) another workfile takes over too.
  const bool wasCurrent = current_workbook() == book || !current_workfile();
  // The book leaves the list before a successor is chosen, so the last entry can't be the closing
  // one. It is destroyed last, once the current page has moved off it.
  std::unique_ptr<workbook> closing = std::move(it->book);
  entries().erase(it);
  // A current page of the closing workbook dies with it; an outside page stays current.
  if (wasCurrent) set_current_workbook(entries().empty() ? nullptr : entries().back().book.get());
  closing.reset();
  return true;
}

void close_all_workbooks() {
  while (!entries().empty()) close_open_workbook(entries().back().book.get());
}

int open_workbook_count() { return static_cast<int>(entries().size()); }

std::vector<workbook*> open_workbook_list() {
  std::vector<workbook*> out;
  for (const OpenWFEntry& e : entries()) out.push_back(e.book.get());
  return out;
}

vstring open_workbook_name(const workbook* book) {
  auto it = entry_of(book);
  return it == entries().end() ? vstring() : it->name;
}

void set_open_workbook_name(const workbook* book, const vstring& name) {
  auto it = entry_of(book);
  // Unlike adding, an empty name stays empty here, and a book that is not open is ignored.
  if (it != entries().end()) it->name = vstring(upper_ascii(unquoted(name.str())));
}
