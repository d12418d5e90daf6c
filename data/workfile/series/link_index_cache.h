#pragma once
// The match index cache of links: the observation order of a page sorted by identifier series,
// kept for the four most recently used (page, keys) pairs so that links and merges over the same
// identifiers do not sort them again on every refresh. An entry is used only while the page's
// structure and every key series are unchanged (same object, update stamp and contents); a
// changed key simply stops matching and its entry is evicted in time.
#include <cstdint>
#include <vector>

#include "data/workfile/series/link_match_plan.h"

class series;
class workfile;

inline constexpr int kLinkIndexCacheCapacity = 4;

class LinkIndexCache {
public:
  // The rows of page ordered by the key columns (rows with a missing key first; ties keep row
  // order). keys[k] is the series behind column k, null for the page's own dates.
  const std::vector<int>& Lookup(const workfile& page, const std::vector<const series*>& keys,
                                 const std::vector<LinkKeyColumn>& columns);
  // Forgets the entries of a page, or every entry that has the series among its keys.
  void InvalidatePage(const workfile* page);
  void InvalidateSeries(const series* s);
  void Clear() { entries_.clear(); }
  int Size() const { return static_cast<int>(entries_.size()); }
  // Lookups answered from an entry since the cache was made (for tests and benchmarks).
  int64_t Hits() const { return hits_; }

private:
  struct Entry {
    const workfile* page = nullptr;
    uint64_t structure = 0;
    int observations = 0;
    std::vector<const series*> keys;
    std::vector<uint64_t> checksums;
    std::vector<int> order;
  };
  std::vector<Entry> entries_;  // most recently used first
  int64_t hits_ = 0;
};

// The process-wide cache the links use (links run on the command thread only).
LinkIndexCache& link_index_cache();

// Rows ordered by the key columns, computed afresh.
std::vector<int> link_key_order(const std::vector<LinkKeyColumn>& columns);
// Compares row a and row b of the columns: -1, 0 or 1 (NA before numbers, "" before texts).
int link_compare_rows(const std::vector<LinkKeyColumn>& columnsA, int a, const std::vector<LinkKeyColumn>& columnsB,
                      int b);
