/*
 * Keeps row orders sorted by key columns, so a repeated request over unchanged keys costs a
 * checksum pass instead of a sort. A lookup hashes the columns and compares page, structure stamp,
 * row count, key series and hashes with each entry. A hit moves its entry to the front; a miss
 * sorts, inserts at the front and drops the last entry when full. The same row comparison serves
 * the sort here and the ranking of identifier keys across two pages.
 */
#include "data/workfile/series/link_index_cache.h"

#include <algorithm>
#include <numeric>

#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "platform/tabrixcommon/na.h"

namespace {

uint64_t fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

uint64_t column_checksum(const LinkKeyColumn& c) {
  uint64_t h = 1469598103934665603ull;
  if (c.alpha) {
    // The extra byte is the string's terminating zero. It keeps "ab","c" apart from "a","bc",
    // which would otherwise hash the same bytes.
    for (const std::string& t : c.texts) h = fnv(h, t.data(), t.size() + 1);
    return h;
  }
  return fnv(h, c.numbers.data(), c.numbers.size() * sizeof(double));
}

}  // namespace

// The first column that differs decides: (1, 5) against (1, 7) gives -1 from the second column.
// Both sides need the same number of columns with matching kinds, as only the left side's alpha
// flag is consulted.
int link_compare_rows(const std::vector<LinkKeyColumn>& columnsA, int a, const std::vector<LinkKeyColumn>& columnsB,
                      int b) {
  for (size_t c = 0; c < columnsA.size(); ++c) {
    const LinkKeyColumn& ca = columnsA[c];
    const LinkKeyColumn& cb = columnsB[c];
    if (ca.alpha) {
      const int cmp = ca.texts[static_cast<size_t>(a)].compare(cb.texts[static_cast<size_t>(b)]);
      if (cmp != 0) return cmp < 0 ? -1 : 1;
      continue;
    }
    const double x = ca.numbers[static_cast<size_t>(a)];
    const double y = cb.numbers[static_cast<size_t>(b)];
    const bool xn = IsNA(x), yn = IsNA(y);
    if (xn || yn) {
      // Two missing values count as equal, so later columns decide.
      if (xn != yn) return xn ? -1 : 1;
      continue;
    }
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// The first column alone gives the row count, so the others must be at least as long. For numbers
// 20, 10, 20 the order is 1, 0, 2.
std::vector<int> link_key_order(const std::vector<LinkKeyColumn>& columns) {
  const int n = columns.empty() ? 0
                                : static_cast<int>(columns[0].alpha ? columns[0].texts.size() : columns[0].numbers.size());
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return link_compare_rows(columns, a, columns, b) < 0; });
  return order;
}

// The returned reference points into the cache and holds only until the next lookup, invalidation
// or clear. A caller that needs the orders of two pages together must copy the first.
const std::vector<int>& LinkIndexCache::Lookup(const workfile& page, const std::vector<const series*>& keys,
                                               const std::vector<LinkKeyColumn>& columns) {
  const uint64_t structure = page.Structure() ? page.Structure()->Stamp() : 0;
  std::vector<uint64_t> checksums;
  for (const LinkKeyColumn& c : columns) checksums.push_back(column_checksum(c));
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.page != &page || e.structure != structure || e.observations != page.ObsCount() || e.keys != keys ||
        e.checksums != checksums)
      continue;
    ++hits_;
    // Entries ahead of the hit move back one place: a hit on C in A, B, C, D leaves C, A, B, D.
    std::rotate(entries_.begin(), entries_.begin() + static_cast<long>(i), entries_.begin() + static_cast<long>(i) + 1);
    return entries_.front().order;
  }
  Entry e;
  e.page = &page;
  e.structure = structure;
  e.observations = page.ObsCount();
  e.keys = keys;
  e.checksums = std::move(checksums);
  e.order = link_key_order(columns);
  // The last entry is the least recently used, because hits and inserts both go to the front.
  if (static_cast<int>(entries_.size()) >= kLinkIndexCacheCapacity) entries_.pop_back();
  entries_.insert(entries_.begin(), std::move(e));
  return entries_.front().order;
}

void LinkIndexCache::InvalidatePage(const workfile* page) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.page == page; }),
                 entries_.end());
}

void LinkIndexCache::InvalidateSeries(const series* s) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return std::find(e.keys.begin(), e.keys.end(), s) != e.keys.end(); }),
                 entries_.end());
}

LinkIndexCache& link_index_cache() {
  static LinkIndexCache cache;
  return cache;
}
