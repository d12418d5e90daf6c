#pragma once
// vstrList: a growable list of owned strings.
#include <functional>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class IntVector;

// The width of a text as drawn; the drawing layer passes one that measures with its current font.
using TextWidthMeasure = std::function<int(const vstring& text)>;

class vstrList {
public:
  vstrList() { items_.reserve(10); }
  explicit vstrList(int n);

  // One string per word of the text (blank-separated, quoted parts kept whole).
  void FromWords(const char* text);
  // One string per line; lines end at CR, LF or CR LF, and the text after the last break is the
  // last line (empty when the text ends in a break).
  void FromLines(const char* text);

  int Count() const { return static_cast<int>(items_.size()); }
  const vstring& Get(int i) const { return items_[static_cast<size_t>(i)]; }
  vstring& Get(int i) { return items_[static_cast<size_t>(i)]; }
  // Appends a copy; its index, or -1 with an error pending.
  int Add(const vstring& text);
  void DeleteAt(int i);
  void Resize(int n);
  void Clear() { items_.clear(); }
  // Binary search in a list sorted in vstring order; a prefix match also counts. -1 when absent,
  // with nearest the neighbour that shares more leading characters.
  int FindSorted(const vstring& text, int low, int high, int* nearest) const;
  // The string that is widest under measure (the number of characters when none is given), the
  // first of equally wide ones; -1 and the empty text for an empty list.
  int WidestIndex(const TextWidthMeasure& measure = nullptr) const;
  vstring Widest(const TextWidthMeasure& measure = nullptr) const;
  // The strings (in the order of index when given), separated by one blank.
  vstring Join(const IntVector* order) const;

private:
  std::vector<vstring> items_;
};
