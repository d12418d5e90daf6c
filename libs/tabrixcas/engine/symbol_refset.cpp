/*
 * Assigns consecutive numbers to distinct symbol references and later rearranges them into list
 * order. A number is a position in records_, while index_ maps hash slots to such numbers, with -1
 * for an empty slot. Callers first pass all references to index_of, then call sort_and_renumber
 * once and translate the numbers they hold. list_text relies on that sorted order.
 */
#include "libs/tabrixcas/engine/symbol_refset.h"

#include <algorithm>

#include "libs/tabrixcas/engine/enode.h"

namespace tabrix::cas {

namespace {
// Entries are compared by address and the hash takes part, so equal references must arrive with
// equal hashes.
bool same_reference(const SymbolReference& a, const SymbolReference& b) {
  return a.hash == b.hash && a.entry == b.entry && a.first_index == b.first_index &&
         a.second_index == b.second_index;
}

// Both bounds are inclusive, and an empty or single-element range is left alone.
void insertion_sort(std::vector<int32_t>& p, int32_t lo, int32_t hi, const SymbolRefSet& s) {
  for (int32_t i = lo + 1; i <= hi; ++i) {
    int32_t v = p[i];
    int32_t j = i - 1;
    while (j >= lo && s.list_compare(p[j], v) > 0) {
      p[j + 1] = p[j];
      --j;
    }
    p[j + 1] = v;
  }
}

// Quicksort with a median-of-three pivot; short runs finish by insertion sort.
void quicksort(std::vector<int32_t>& p, int32_t lo, int32_t hi, const SymbolRefSet& s) {
  while (hi - lo + 1 >= 8) {
    int32_t mid = lo + (hi - lo) / 2;
    // These three swaps leave p[lo] <= p[mid] <= p[hi], which gives both scans below a stopping
    // point without bounds tests.
    if (s.list_compare(p[mid], p[lo]) < 0) std::swap(p[mid], p[lo]);
    if (s.list_compare(p[hi], p[lo]) < 0) std::swap(p[hi], p[lo]);
    if (s.list_compare(p[hi], p[mid]) < 0) std::swap(p[hi], p[mid]);
    // A record number, not a position in p, so it stays valid while p is rearranged.
    int32_t pivot = p[mid];
    int32_t i = lo, j = hi;
    while (i <= j) {
      while (s.list_compare(p[i], pivot) < 0) ++i;
      while (s.list_compare(p[j], pivot) > 0) --j;
      if (i <= j) std::swap(p[i++], p[j--]);
    }
    // Recursing into the shorter part and looping on the longer keeps the recursion depth
    // logarithmic.
    if (j - lo < hi - i) {
      quicksort(p, lo, j, s);
      lo = i;
    } else {
      quicksort(p, i, hi, s);
      hi = j;
    }
  }
  insertion_sort(p, lo, hi, s);
}
}  // namespace

// Expects exactly one class bit; a combination, or none, ranks last with the unknown symbols.
int class_position(uint32_t bits) {
  switch (bits) {
    case SC_SERIES: return 0;
    case SC_SAMPLE: return 1;
    case SC_COEF: return 2;
    case SC_SCALAR: return 3;
    case SC_OTHER: return 4;
    default: return 5;
  }
}

// Linear probing over a power-of-two size: with 16 slots, hash 31 starts at slot 15 and continues
// at 0. The loop ends because the index always keeps an empty slot.
int32_t SymbolRefSet::probe(const SymbolReference& r) const {
  size_t mask = index_.size() - 1;
  for (size_t s = r.hash & mask;; s = (s + 1) & mask) {
    int32_t v = index_[s];
    if (v < 0 || same_reference(records_[static_cast<size_t>(v)], r)) return static_cast<int32_t>(s);
  }
}

int32_t SymbolRefSet::index_of(const SymbolReference& r) {
  if (index_.empty()) rebuild_index(0);
  int32_t slot = probe(r);
  if (index_[slot] >= 0) return index_[slot];
  int32_t number = count();
  records_.push_back(r);
  index_[slot] = number;
  // Keeps the index at most half full. With 16 slots, the ninth reference asks for 32 and gets 64.
  // The rebuild invalidates slot but not number.
  if (index_size() < 2 * count()) rebuild_index(2 * index_size());
  return number;
}

// The size ends up strictly above the need, so probing always finds a free slot.
void SymbolRefSet::rebuild_index(int32_t requested) {
  int32_t need = std::max(requested, count());
  int32_t size = 16;
  while (size <= need) size *= 2;
  index_.assign(static_cast<size_t>(size), -1);
  for (int32_t i = 0; i < count(); ++i) index_[probe(records_[i])] = i;
}

int SymbolRefSet::list_compare(int32_t i, int32_t j) const {
  const SymbolReference& a = records_[i];
  const SymbolReference& b = records_[j];
  int ca = class_position(a.entry->class_bits()), cb = class_position(b.entry->class_bits());
  if (ca != cb) return ca < cb ? -1 : 1;
  if (a.entry != b.entry) return compare_names_nocase(a.entry->name, b.entry->name);
  auto cmp = [](int32_t x, int32_t y) { return x < y ? -1 : (y < x ? 1 : 0); };
  // Series run from high to low first index: 0, then -1, then -2. Other classes sort upward by
  // second index, then by first.
  if (a.entry->class_bits() & SC_SERIES) return cmp(b.first_index, a.first_index);
  if (int c = cmp(a.second_index, b.second_index)) return c;
  return cmp(a.first_index, b.first_index);
}

void SymbolRefSet::sort_and_renumber(std::vector<int32_t>& out) {
  int32_t n = count();
  std::vector<int32_t> perm(static_cast<size_t>(n));
  // perm[new] = old, and out is its inverse: perm {2, 0, 1} gives out {1, 2, 0}.
  for (int32_t i = 0; i < n; ++i) perm[i] = i;
  if (n > 1) quicksort(perm, 0, n - 1, *this);
  std::vector<SymbolReference> sorted(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    sorted[i] = records_[perm[i]];
    sorted[i].hash = SymbolENode::reference_hash(sorted[i].entry, sorted[i].first_index,
                                                 sorted[i].second_index);
  }
  records_ = std::move(sorted);
  out.assign(static_cast<size_t>(n), 0);
  for (int32_t j = 0; j < n; ++j) out[perm[j]] = j;
  // Slots stay where they are and only their numbers change. This needs the hashes given to
  // index_of to equal reference_hash.
  for (int32_t& s : index_)
    if (s >= 0) s = out[s];
}

// Each of the first five classes is closed by a semicolon even when empty. A series x and a scalar
// c, printed by name, give "x;;;c;;", and an empty set gives ";;;;;".
std::string SymbolRefSet::list_text() const {
  std::string text;
  int position = 0;
  bool first_in_class = true;
  for (const SymbolReference& r : records_) {
    int c = class_position(r.entry->class_bits());
    while (position < c) {
      text += ';';
      ++position;
      first_in_class = true;
    }
    if (!first_in_class) text += ' ';
    first_in_class = false;
    SymbolENode node(const_cast<SymbolEntry*>(r.entry), r.first_index, r.second_index);
    text += node.text();
  }
  while (position < 5) {
    text += ';';
    ++position;
  }
  return text;
}

}  // namespace tabrix::cas
