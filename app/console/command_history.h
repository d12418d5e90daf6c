#pragma once
// FixedPopupList: a bounded list of strings, newest first, with a recall cursor. The command
// window keeps its executed lines in one ("CMDHISTORY", 30 entries); duplicates are kept.
#include <list>
#include <string>

class FixedPopupList {
public:
  FixedPopupList(std::string name, int capacity) : name_(std::move(name)), capacity_(capacity) {}

  const std::string& Name() const { return name_; }
  int Count() const { return count_; }
  int Capacity() const { return capacity_; }

  // Ignores a text that is blank; drops the oldest entry when full; stores the text untrimmed
  // at the head (newest) or, with atEnd, at the tail.
  void Add(const std::string& text, bool atEnd);
  // Entry index counted from the newest (0); null outside the list.
  const std::string* ItemText(int index) const;
  // The index of the entry equal to text ignoring case, or -1; best receives the first entry
  // sharing the longest non-empty prefix with text (-1 when none). Entries before start (when
  // not -1) are skipped; meeting a skipped entry at or past end (when not -1) ends the walk.
  int FindMatch(const std::string& text, int start, int end, int& best) const;

  // Recall: Older starts at the newest entry and stops at the oldest; Newer steps back towards
  // the newest and past it (null). Both answer the entry now under the cursor.
  const std::string* Older();
  const std::string* Newer();
  void ResetCursor() { cursor_ = entries_.end(); }

private:
  std::string name_;
  int capacity_;
  int count_ = 0;
  std::list<std::string> entries_;  // newest first
  std::list<std::string>::iterator cursor_ = entries_.end();
};
