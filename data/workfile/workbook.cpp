/*
 * Owns an ordered list of pages and tracks which one is current. SetCurrentPage changes the
 * workbook's pointer and the program-wide current workfile together, so adding and detaching go
 * through it. Adding and renaming both choose names in AssignPageName, while finding, deleting and
 * moving look pages up with FindPage. Changes to the page list set the workbook's own modified
 * flag, which is kept apart from the flags of the pages.
 */
#include "data/workfile/workbook.h"

#include <algorithm>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;

bool same_page_name(const vstring& a, const vstring& b) {
  return equal_ignoring_case(a.str().substr(0, 128), b.str().substr(0, 128));
}

workbook::workbook(std::unique_ptr<workfile> first) {
  if (first) AddPage(std::move(first));
}

workbook::~workbook() {
  current_ = nullptr;
  pages_.clear();
}

bool workbook::NameTaken(const vstring& name, const workfile* except) const {
  for (const auto& p : pages_)
    if (p.get() != except && same_page_name(p->Name(), name)) return true;
  return false;
}

void workbook::AssignPageName(workfile& page, const vstring& name) {
  // With an error pending the page keeps the name it has.
  if (ErrorCode()) return;
  std::string base = name.isNull() || name.str().empty() ? std::string("Untitled") : name.str();
  if (base.size() > 300) base.resize(300);
  std::string candidate = base;
  // The page itself is left out of the check, so "Data" can become "DATA". If another page is
  // "Data", a page asking for "data" becomes "data1".
  for (int k = 1; NameTaken(vstring(candidate), &page); ++k)
    candidate = base.substr(0, 299) + std::to_string(k);
  page.SetName(vstring(candidate));
}

void workbook::AddPage(std::unique_ptr<workfile> page) {
  if (!page) return;
  AssignPageName(*page, page->Name());
  page->workbook_ = this;
  workfile* raw = page.get();
  pages_.push_back(std::move(page));
  SetCurrentPage(raw);
  modified_ = true;
}

// Pages without a current sample are passed over here, although NameTaken still counts their
// names. When nothing matches, *position is left untouched.
workfile* workbook::FindPage(const vstring& name, int* position) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i]->CurrentSample() && same_page_name(pages_[i]->Name(), name)) {
      if (position) *position = static_cast<int>(i);
      return pages_[i].get();
    }
  return nullptr;
}

// Also returns 0 when no page is current.
int workbook::CurrentPagePosition() const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].get() == current_) return static_cast<int>(i);
  return 0;
}

void workbook::SetCurrentPage(workfile* page) {
  current_ = page;
  set_current_workfile(page);
}

std::unique_ptr<workfile> workbook::DetachPageAt(int position) {
  if (position < 0 || position >= PageCount()) return nullptr;
  // Moved out first, so that erasing the slot does not destroy the page.
  std::unique_ptr<workfile> page = std::move(pages_[static_cast<size_t>(position)]);
  pages_.erase(pages_.begin() + position);
  page->workbook_ = nullptr;
  // After the erase, position indexes the following page. Detaching the last of three gives min(2,
  // 1) = 1, the new last page.
  if (current_ == page.get()) SetCurrentPage(pages_.empty() ? nullptr : pages_[std::min<size_t>(position, pages_.size() - 1)].get());
  // The program-wide current workfile can be this page even when current_ is another one.
  if (current_workfile() == page.get()) set_current_workfile(current_);
  modified_ = true;
  return page;
}

bool workbook::DeletePage(const vstring& name) {
  int position = -1;
  if (!FindPage(name, &position)) {
    SetErrorText(kErrPageNotFound, "", name);
    return false;
  }
  // The returned owner is dropped at once, which destroys the page.
  DetachPageAt(position);
  return true;
}

bool workbook::RenamePage(const vstring& oldName, const vstring& newName) {
  workfile* page = FindPage(oldName);
  if (!page) {
    SetErrorText(kErrPageNotFound, "", oldName);
    return false;
  }
  AssignPageName(*page, newName);
  modified_ = true;
  return true;
}

bool workbook::MovePage(const vstring& name, int position) {
  int from = -1;
  if (!FindPage(name, &from)) {
    SetErrorText(kErrPageNotFound, "", name);
    return false;
  }
  std::unique_ptr<workfile> page = std::move(pages_[static_cast<size_t>(from)]);
  pages_.erase(pages_.begin() + from);
  // The position counts after removal: moving A to 2 in A, B, C clamps to 0..2 and gives B, C, A.
  // current_ is a pointer, so it still names the same page.
  position = std::clamp(position, 0, PageCount());
  pages_.insert(pages_.begin() + position, std::move(page));
  modified_ = true;
  return true;
}

bool workbook::IsModified() const {
  if (modified_) return true;
  return std::any_of(pages_.begin(), pages_.end(), [](const auto& p) { return p->IsModified(); });
}

void workbook::SetModified(bool on) {
  modified_ = on;
  // Clearing reaches into every page, because IsModified asks them too; setting marks only the
  // workbook.
  if (!on)
    for (auto& p : pages_) p->ClearModified();
}
