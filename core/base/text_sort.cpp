/*
 * Sorts texts, either as pairs of pointer and length or as row numbers into a column, and can keep
 * empty texts together at one end by partitioning them off before the rest is sorted in locale
 * order. Group sorting builds on the index sort and records group ends in a marks array. The
 * attribute table picks a key column and filtered value columns from a page.
 */
#include "core/base/text_sort.h"

#include <cctype>
#include <string>
#include <utility>

#include "core/matrix/sorting.h"
#include "core/base/wildcard.h"
#include "core/matrix/sorting_quicksort.h"

namespace {

struct PairOrder {
  int cmp(const TextPair& a, const TextPair& b) const {
    return StrnRef(a.text, a.length).CompareLocale(StrnRef(b.text, b.length));
  }
};

// Holds a reference, so the column must outlive the sort. Items are row numbers; the column itself
// is not rearranged.
struct ColumnOrder {
  const StringColumn& column;
  int cmp(int a, int b) const { return column.At(a).CompareLocale(column.At(b)); }
};

bool empty_pair(const TextPair& p) { return p.text == nullptr || p.length <= 0 || p.text[0] == '\0'; }

// Swaps empties to one end in a single pass and returns their number. The order of the other items
// is not kept: with first set, {b, a, empty} becomes {empty, a, b}, so callers that need order
// must sort the rest afterwards.
template <class T, class IsEmpty>
int partition_empty(int count, T* items, bool first, const IsEmpty& isEmpty) {
  int k = 0;
  if (first) {
    for (int i = 0; i < count; ++i)
      if (isEmpty(items[i])) std::swap(items[i], items[k++]);
  } else {
    for (int i = count - 1; i >= 0; --i)
      if (isEmpty(items[i])) std::swap(items[i], items[count - 1 - k++]);
  }
  return k;
}

}  // namespace

int PartitionEmptyText(int count, TextPair* pairs, bool first) { return partition_empty(count, pairs, first, empty_pair); }

void sort_text_pairs(int count, TextPair* pairs, int flags) { sorting_detail::quicksort(pairs, count, PairOrder{}, flags); }

int SortSkipEmptyText(int count, TextPair* pairs, int flags) {
  const bool first = (flags & kSortNAFirst) != 0;
  const int k = PartitionEmptyText(count, pairs, first);
  sort_text_pairs(count - k, first ? pairs + k : pairs, flags);
  return k;
}

int PartitionEmptyIndex(int count, int* indices, const StringColumn& column, bool first) {
  return partition_empty(count, indices, first, [&](int row) { return column.At(row).IsEmpty(); });
}

void sort_text_index(int count, int* indices, const StringColumn& column, int flags) {
  sorting_detail::quicksort(indices, count, ColumnOrder{column}, flags);
}

int SortSkipEmptyIndex(int count, int* indices, const StringColumn& column, int flags) {
  const bool first = (flags & kSortNAFirst) != 0;
  const int k = PartitionEmptyIndex(count, indices, column, first);
  sort_text_index(count - k, first ? indices + k : indices, column, flags);
  return k;
}

// Marks the last row of a group with a nonzero value and returns the number of groups. With
// kSortWithinRuns the incoming marks bound the runs and rows move only inside their run, so a call
// per column refines the groups of the one before. Without it the whole range is one run.
int sort_text_index_groups(int count, int* indices, uint8_t* marks, const StringColumn& column, int flags,
                           int* empties) {
  int emptyTotal = 0;
  if (count <= 0) {
    if (empties) *empties = 0;
    return 0;
  }
  const bool within = (flags & kSortWithinRuns) != 0;
  const bool first = (flags & kSortNAFirst) != 0;
  if (!within) {
    for (int i = 0; i < count; ++i) marks[i] = 0;
  }
  // Closes the last run even if the incoming marks leave it open.
  marks[count - 1] = 1;
  int start = 0;
  while (start < count) {
    int end = start;
    while (end < count - 1 && marks[end] == 0) ++end;
    const int size = end - start + 1;
    int lo = start, hi = end;  // the rows with text
    if (size >= 2) {
      const int k = SortSkipEmptyIndex(size, indices + start, column, flags);
      emptyTotal += k;
      // Empties and texts both occur, so the run is split between them. For a run at 0 to 4 with
      // two empties last, marks[3] becomes 0, marks[2] becomes 1 and hi becomes 2.
      if (k > 0 && k < size) {
        if (first) {
          for (int p = start; p < start + k - 1; ++p) marks[p] = 0;
          marks[start + k - 1] = 1;
          lo = start + k;
        } else {
          for (int p = end - k + 1; p < end; ++p) marks[p] = 0;
          marks[end - k] = 1;
          hi = end - k;
        }
      } else if (k == size) {
        // Leaves nothing to compare: the marks inside the run are already 0, so the empties stay
        // one group.
        lo = hi + 1;
      }
    } else if (column.At(indices[start]).IsEmpty()) {
      ++emptyTotal;
    }
    // Position hi is left out because its mark already ends a group.
    for (int p = lo; p < hi; ++p) marks[p] = column.At(indices[p]).Equals(column.At(indices[p + 1])) ? 0 : 1;
    start = end + 1;
  }
  int groups = 0;
  for (int i = 0; i < count; ++i) groups += marks[i] != 0;
  if (empties) *empties = emptyTotal;
  return groups;
}

// ---------------------------------------------------------------- attribute table

namespace {

// strip is a set of characters, compared without case and removed only at the two ends: with "_"
// the name _A_B_ becomes A_B.
vstring stripped(const vstring& name, const char* strip) {
  if (strip == nullptr || *strip == '\0') return name;
  auto strippable = [&](char c) {
    const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* s = strip; *s; ++s)
      if (static_cast<char>(std::tolower(static_cast<unsigned char>(*s))) == lc) return true;
    return false;
  };
  const std::string& t = name.str();
  size_t a = 0, b = t.size();
  while (a < b && strippable(t[a])) ++a;
  while (b > a && strippable(t[b - 1])) --b;
  return vstring(t.substr(a, b - a));
}

}  // namespace

// Picks the key column before filtering, so the key is found even if include or exclude would drop
// it. columnNames, isAlpha, texts and values grow together; the vector that does not apply to a
// column gets an empty entry, which keeps the indexes aligned.
AttributeTable::AttributeTable(const IAttributeSeries& page, const char* keyName, const char* include,
                               const char* exclude, const char* strip, bool displayNames) {
  rows = page.Rows();
  const int n = page.Count();
  std::vector<vstring> names(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    vstring name = displayNames ? page.DisplayName(i) : vstring();
    if (name.isNull()) name = page.Name(i);
    names[static_cast<size_t>(i)] = stripped(name, strip);
  }
  const vstring key(keyName ? keyName : "");
  // Display names are searched first when they are in use; the plain names after them.
  for (int i = 0; i < n && keyColumn < 0; ++i)
    if (names[static_cast<size_t>(i)].caselessEqual(key)) keyColumn = i;
  if (keyColumn < 0 && displayNames)
    for (int i = 0; i < n && keyColumn < 0; ++i)
      if (page.Name(i).caselessEqual(key)) keyColumn = i;
  if (keyColumn >= 0) {
    if (page.IsAlpha(keyColumn)) keyTexts = page.Texts(keyColumn);
    else keyValues = page.Values(keyColumn);
  }
  for (int i = 0; i < n; ++i) {
    const vstring& name = names[static_cast<size_t>(i)];
    // The name is tested after stripping, so _RESID is left out too when strip holds an
    // underscore.
    if (i == keyColumn || name.isNull() || name.caselessEqual("RESID")) continue;
    if (include && !match_pattern_list(name.optr(), name.len(), include, -1, true)) continue;
    // Exclusion comes second and wins for a name that fits both lists.
    if (exclude && match_pattern_list(name.optr(), name.len(), exclude, -1, true)) continue;
    columnNames.push_back(name);
    const bool alpha = page.IsAlpha(i);
    isAlpha.push_back(alpha);
    texts.push_back(alpha ? page.Texts(i) : StrnVector());
    values.push_back(alpha ? DblVector() : page.Values(i));
  }
}
