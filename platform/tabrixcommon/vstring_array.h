#pragma once
// vstringArray: a growable array of vstrings.
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class vstringArray {
public:
  // Appends and returns the new element's index.
  int add(const vstring& s) { items_.push_back(s); return Size() - 1; }
  // Removes element i (ignored outside the array).
  void remove(int i) { if (i >= 0 && i < Size()) items_.erase(items_.begin() + i); }
  void resize(int n) { items_.resize(n > 0 ? static_cast<size_t>(n) : 0); }
  void clear() { items_.clear(); }
  int Size() const { return static_cast<int>(items_.size()); }
  // Element i; i must lie in 0..Size()-1.
  vstring& operator[](int i) { return items_[static_cast<size_t>(i)]; }
  const vstring& operator[](int i) const { return items_[static_cast<size_t>(i)]; }

private:
  std::vector<vstring> items_;
};
