/*
 * Keeps a bounded list of texts and a cursor for stepping through them. The cursor resting at the
 * end of the list means that nothing is being recalled. Adding an entry leaves the cursor on its
 * text unless that very entry is dropped.
 */
#include "app/console/command_history.h"

#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;

namespace {

bool blank(const std::string& text) {
  for (char c : text)
    if (c != ' ') return false;
  return true;
}

}  // namespace

void FixedPopupList::Add(const std::string& text, bool atEnd) {
  if (blank(text)) return;
  // The emptiness test keeps pop_back off an empty list when the capacity is zero.
  if (count_ >= capacity_ && !entries_.empty()) {
    // Removing the entry under the cursor would leave an invalid iterator, so recall is reset
    // first.
    if (cursor_ == std::prev(entries_.end())) cursor_ = entries_.end();
    entries_.pop_back();
    --count_;
  }
  if (atEnd) entries_.push_back(text);
  else entries_.push_front(text);
  ++count_;
}

const std::string* FixedPopupList::ItemText(int index) const {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return nullptr;
  auto it = entries_.begin();
  std::advance(it, index);
  return &*it;
}

int FixedPopupList::FindMatch(const std::string& text, int start, int end, int& best) const {
  best = -1;
  size_t bestShared = 0;
  int index = 0;
  for (auto it = entries_.begin(); it != entries_.end(); ++it, ++index) {
    if (start != -1 && index < start) {
      if (end != -1 && index >= end) break;
      continue;
    }
    const std::string& entry = *it;
    // An exact match ends the search at once, and best then holds only what earlier entries gave.
    if (equal_ignoring_case(entry, text)) return index;
    size_t shared = 0;
    while (shared < entry.size() && shared < text.size() && entry[shared] == text[shared]) ++shared;
    // The strict comparison lets the earlier of two equally long prefixes win.
    if (shared > bestShared) {
      bestShared = shared;
      best = index;
    }
  }
  return -1;
}

// With entries c, b, a, repeated calls give c, b, a and then a again; Newer then gives b, c and
// null.
const std::string* FixedPopupList::Older() {
  if (entries_.empty()) return nullptr;
  if (cursor_ == entries_.end()) cursor_ = entries_.begin();
  else if (std::next(cursor_) != entries_.end()) ++cursor_;
  return &*cursor_;
}

const std::string* FixedPopupList::Newer() {
  if (cursor_ == entries_.end()) return nullptr;
  if (cursor_ == entries_.begin()) {
    cursor_ = entries_.end();
    return nullptr;
  }
  --cursor_;
  return &*cursor_;
}
