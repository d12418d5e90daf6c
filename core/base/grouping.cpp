/*
 * Converts keys into small group codes and uses the codes to order, number and merge entries. For
 * text, hashing gives codes by first appearance, a sort of the distinct keys turns these into
 * ranks, and a counting sort yields the final order. Run markers and group counts tell the value
 * and merge routines where groups end. Results go into buffers that the caller supplies and must
 * size, and no state outlives a call.
 */
#include "core/base/grouping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/matrix/sorting.h"
#include "core/base/value_hash.h"
#include "libs/common/select/selection.h"

void group_counts(int k, int* counts, int n, const int* codes, const int* index) {
  tabrix::sel::bucket_counts(k, counts, n, codes, index);
}

namespace {

// Turns counts into the first slot of each group by an exclusive running sum: {2, 0, 3} becomes
// {0, 2, 2}, so an empty group shares its start with the next one.
void counts_to_offsets(int k, int* counts) {
  int sum = 0;
  for (int c = 0; c < k; ++c) {
    const int v = counts[c];
    counts[c] = sum;
    sum += v;
  }
}

}  // namespace

// Scatters the entries in one pass with counts as cursors: codes {1, 0, 1} with counts {1, 2}
// start at slots 0 and 1 and give the order {1, 0, 2}. The counts must match the codes, or groups
// overrun each other, and order must not share storage with the inputs still being read.
void counting_sort_by_code(int n, int* order, const int* map, const int* codes, const int* codeIndex, int k,
                           int* counts) {
  if (k <= 1) {
    for (int i = 0; i < n; ++i) order[i] = map ? map[i] : i;
    return;
  }
  std::vector<int> start(counts, counts + k);
  counts_to_offsets(k, counts);
  for (int i = 0; i < n; ++i) {
    const int c = codes[codeIndex ? codeIndex[i] : i];
    order[counts[c]++] = map ? map[i] : i;
  }
  std::copy(start.begin(), start.end(), counts);
}

void invert_permutation(int n, int* p) { tabrix::sel::permutation_invert(n, p); }

void counting_sort_in_place(int n, int* codes, int k, int* counts, const int* map, uint8_t* markers) {
  if (k <= 0) return;  // no groups, hence no entries and no counts
  tabrix::sel::group_order(n, codes, k, counts, map, markers);
}

namespace {

// Plain assignment needs its own branch: the general formula would compute 0 × target, which is
// NaN for a NaN target and would spoil the new value.
void apply(double& target, double value, int mode) {
  if (mode == 0) target = value;
  else if (mode == 1) target += value;
  else target = value + mode * target;
}

int target_of(int j, const int* map, const int* index) {
  const int e = index ? index[j] : j;
  return map ? map[e] : e;
}

}  // namespace

void assign_group_values(int k, double* values, const int* map, const int* counts, const int* index, double base,
                         double step, int mode) {
  int j = 0;
  for (int g = 0; g < k; ++g) {
    const double value = (base + g) * step;
    for (int c = 0; c < counts[g]; ++c, ++j) apply(values[target_of(j, map, index)], value, mode);
  }
}

void assign_group_values_by_markers(int n, double* values, const int* map, const uint8_t* markers, const int* index,
                                    double base, double step, int mode, int threshold) {
  int g = 0;
  for (int j = 0; j < n; ++j) {
    apply(values[target_of(j, map, index)], (base + g) * step, mode);
    // The marker sits on the last entry of a group, so the number rises after that entry has its
    // value: markers {0, 1, 0} with threshold 0 give groups 0, 0, 1.
    if (markers[j] > threshold) ++g;
  }
}

// Walks both sides in step, comparing the first row of each run and consuming whole runs. Left
// keys A A B with markers {0, 1, 1} against right keys B C without markers give 1, 3, 2. Both
// sides must be sorted in the comparator's order, and out may need leftCount + rightCount bytes.
int merge_sorted_runs(uint8_t* out, RowComparator compare, int leftCount, const int* leftIndex,
                      const uint8_t* leftMarkers, int rightCount, const int* rightIndex, const uint8_t* rightMarkers,
                      void* arg) {
  auto run_end = [](int p, int count, const uint8_t* markers) {
    // Without markers each entry is a run by itself. The count - 1 bound ends the last run even if
    // its marker is zero.
    if (markers)
      while (p < count - 1 && markers[p] == 0) ++p;
    return p;
  };
  auto high = [](const uint8_t* markers, int p) { return markers && (markers[p] & 0x80) ? 0x40 : 0; };
  int l = 0, r = 0, written = 0;
  while (l < leftCount && r < rightCount) {
    bool lf = false, rf = false;
    const int sign = compare(arg, leftIndex ? leftIndex[l] : l, rightIndex ? rightIndex[r] : r, &lf, &rf);
    const int le = run_end(l, leftCount, leftMarkers), re = run_end(r, rightCount, rightMarkers);
    if (sign == 0) {
      out[written++] = static_cast<uint8_t>(3 | high(leftMarkers, le) | high(rightMarkers, re) | (lf ? 0x80 : 0));
      l = le + 1, r = re + 1;
    } else if (sign < 0) {
      out[written++] = static_cast<uint8_t>(1 | high(leftMarkers, le) | (lf ? 0x80 : 0));
      l = le + 1;
    } else {
      out[written++] = static_cast<uint8_t>(2 | high(rightMarkers, re) | (rf ? 0x80 : 0));
      r = re + 1;
    }
  }
  while (l < leftCount) {
    const int le = run_end(l, leftCount, leftMarkers);
    out[written++] = static_cast<uint8_t>(1 | high(leftMarkers, le));
    l = le + 1;
  }
  while (r < rightCount) {
    const int re = run_end(r, rightCount, rightMarkers);
    out[written++] = static_cast<uint8_t>(2 | high(rightMarkers, re));
    r = re + 1;
  }
  return written;
}

namespace {

int largest_power_of_two_at_most(long v) {
  int p = 1;
  while (static_cast<long>(p) * 2 <= v && p < (1 << 30)) p *= 2;
  return p;
}

struct DoubleRunKeys {
  const double* keys;
  const int* index;
  double at(int p) const { return keys[index ? index[p] : p]; }
  // NaN differs from itself under ==, so two NaN keys are matched explicitly; neighbouring NaNs
  // then form one run.
  bool same(int a, int b) const {
    const double x = at(a), y = at(b);
    return (std::isnan(x) && std::isnan(y)) || x == y;
  }
  uint32_t hash(int p) const { return value_hash_double(at(p)); }
};

struct StringRunKeys {
  const StrnVector& keys;
  const int* index;
  StrnRef at(int p) const { return keys.At(index ? index[p] : p); }
  bool same(int a, int b) const { return at(a).Equals(at(b)); }
  uint32_t hash(int p) const { return at(p).Hash(0); }
};

// Looks up the first entry of each run among the earlier runs by hashing, so equal keys must hash
// equally. If the runs outnumber a window, further passes follow: each inserts one window of runs
// and checks all later runs against it. Keys 5 5 7 9 give 3 runs, lengths {2, 1, 1} and duplicate
// total 1; keys 5 7 5 give -1.
template <class K>
int runs_are_grouped(int n, const K& k, int* duplicateTotal, int* runLengths, int tableCapacity, int* table,
                     int maxRuns) {
  if (n <= 1) {
    if (n == 1 && runLengths) runLengths[0] = 1;
    return n;
  }
  if (maxRuns < 1) maxRuns = 1;
  const int b = largest_power_of_two_at_most(std::min<long>(6L * std::min(maxRuns, n), tableCapacity));
  const uint32_t mask = static_cast<uint32_t>(b - 1);
  // At most half the slots are filled per pass, which leaves empty slots for probes to stop at.
  // With n and maxRuns both 100 and enough capacity, 600 rounds down to b = 512 and the window is
  // 256.
  const int window = b / 2 > 0 ? b / 2 : 1;
  if (duplicateTotal) *duplicateTotal = 0;
  int runs = 0, windowStart = 0;
  while (windowStart < n) {
    std::fill(table, table + b, -1);
    int inserted = 0, nextWindow = -1;
    for (int p = 0 + windowStart; p < n;) {
      int q = p + 1;
      while (q < n && k.same(q, p)) ++q;
      // Probe: the key of an inserted run met again after that run ended.
      uint32_t slot = k.hash(p) & mask;
      for (int probes = 0; probes < b && table[slot] >= 0; ++probes, slot = (slot + 1) & mask)
        if (k.same(table[slot], p)) return -1;
      if (inserted < window) {
        table[slot] = p;
        ++inserted;
        // The length is stored before the limit is tested, so runLengths needs room for maxRuns +
        // 1 entries when n exceeds maxRuns.
        if (runLengths) runLengths[runs] = q - p;
        ++runs;
        if (q - p > 1) {
          if (!duplicateTotal) return -1;
          *duplicateTotal += q - p - 1;
        }
        if (runs > maxRuns) return runs;
      } else if (nextWindow < 0) {
        // The first run that did not fit starts the next pass; the scan goes on so that later runs
        // are still checked against this window.
        nextWindow = p;
      }
      p = q;
    }
    if (nextWindow < 0) break;
    windowStart = nextWindow;
  }
  return runs;
}

}  // namespace

int runs_are_grouped_double(int n, const double* keys, const int* index, int* duplicateTotal, int* runLengths,
                            int tableCapacity, int* table, int maxRuns) {
  return runs_are_grouped(n, DoubleRunKeys{keys, index}, duplicateTotal, runLengths, tableCapacity, table, maxRuns);
}

int runs_are_grouped_string(int n, const StrnVector& keys, const int* index, int* duplicateTotal, int* runLengths,
                            int tableCapacity, int* table, int maxRuns) {
  return runs_are_grouped(n, StringRunKeys{keys, index}, duplicateTotal, runLengths, tableCapacity, table, maxRuns);
}

// The table stores codes, and firstEntry leads from a code back to the entry that introduced it,
// so a probe can compare the actual keys. Keys b a b get codes 0, 1, 0 and the result 2.
int string_code_assigner(int n, int* codes, const StrnVector& keys, const int* map, int tableCapacity, int* table,
                         int maxCodes) {
  if (n <= 0) return 0;
  const int b = largest_power_of_two_at_most(tableCapacity > 1 ? tableCapacity : 2);
  const uint32_t mask = static_cast<uint32_t>(b - 1);
  std::fill(table, table + b, -1);
  std::vector<int> firstEntry;  // the entry that introduced each code
  for (int i = 0; i < n; ++i) {
    const StrnRef key = keys.At(map ? map[i] : i);
    uint32_t slot = key.Hash(0) & mask;
    int probes = 0;
    for (; probes < b && table[slot] >= 0; ++probes, slot = (slot + 1) & mask) {
      const int code = table[slot];
      const int e = firstEntry[static_cast<size_t>(code)];
      if (keys.At(map ? map[e] : e).Equals(key)) break;
    }
    if (probes == b) return static_cast<int>(firstEntry.size()) + 1;  // the table is full
    if (table[slot] >= 0) {
      codes[i] = table[slot];
      continue;
    }
    const int code = static_cast<int>(firstEntry.size());
    // Tested before the code is stored, so written codes stay below maxCodes; on this return the
    // entries from i on have no code yet.
    if (code >= maxCodes) return code + 1;
    table[slot] = code;
    firstEntry.push_back(i);
    codes[i] = code;
  }
  return static_cast<int>(firstEntry.size());
}

// Just one entry per distinct key takes part in the collating sort. In ascending order, keys b a b
// get codes 0 1 0 and representatives {2, 1}, sorted to {1, 2}; the codes become ranks 1 0 1, and
// the counting sort replaces them with the order 1 0 2.
int group_index_by_string(int n, int* codes, uint8_t* markers, const StrnVector& keys, const int* map, int flags,
                          int maxCodes, int* table, int tableCapacity) {
  if (n <= 0) return 0;
  std::vector<int> ownTable;
  if (table == nullptr) {
    tableCapacity = largest_power_of_two_at_most(std::min(6L * std::min(maxCodes, n), 65536L));
    ownTable.assign(static_cast<size_t>(tableCapacity), -1);
    table = ownTable.data();
  }
  const int distinct = string_code_assigner(n, codes, keys, map, tableCapacity, table, maxCodes);
  if (distinct > maxCodes) return distinct;
  // The last entry of each code represents it; the representatives' order gives the ranks.
  std::vector<int> representative(static_cast<size_t>(distinct));
  for (int i = 0; i < n; ++i) representative[static_cast<size_t>(codes[i])] = map ? map[i] : i;
  std::vector<int> sorted = representative;
  index_sort_na_strn(distinct, sorted.data(), keys, flags);
  std::vector<int> codeOfObs(static_cast<size_t>(keys.count > 0 ? keys.count : 0), -1);
  for (int c = 0; c < distinct; ++c) codeOfObs[static_cast<size_t>(representative[static_cast<size_t>(c)])] = c;
  std::vector<int> rank(static_cast<size_t>(distinct));
  for (int r = 0; r < distinct; ++r) rank[static_cast<size_t>(codeOfObs[static_cast<size_t>(sorted[static_cast<size_t>(r)])])] = r;
  for (int i = 0; i < n; ++i) codes[i] = rank[static_cast<size_t>(codes[i])];
  std::vector<int> counts(static_cast<size_t>(distinct));
  counting_sort_in_place(n, codes, distinct, counts.data(), map, markers);
  return distinct;
}

namespace {

void count_codes(int k, int* counts, int n, const int* codes) {
  std::fill(counts, counts + k, 0);
  for (int i = 0; i < n; ++i)
    if (codes[i] >= 0 && codes[i] < k) ++counts[codes[i]];
}

}  // namespace

// Treats neighbouring codes in a sequence as edges and fills positions from the last down, placing
// a code once all its successors are placed. Sequences {0, 2} and {2, 1} give positions {0, 2, 1}
// with unique true. When the result is false, positions may be partly written and unique is not
// set.
bool order_from_sequences(int k, int* positions, int n, const int* codes, const int* sequenceLengths,
                          int sequenceCount, int* counts, bool countsReady, bool* unique) {
  if (!countsReady) count_codes(k, counts, n, codes);
  if (k <= 0) {
    if (unique) *unique = true;
    return true;
  }
  // Successor lists of the edges a -> b between neighbours inside a sequence.
  std::vector<int> edgeStart(static_cast<size_t>(k) + 1, 0), edges;
  {
    std::vector<std::pair<int, int>> pairs;
    int at = 0;
    for (int s = 0; s < sequenceCount; ++s) {
      const int len = sequenceLengths[s];
      for (int j = at; j + 1 < at + len && j + 1 < n; ++j) {
        const int a = codes[j], b = codes[j + 1];
        // A repeated neighbour would be an edge from a code to itself, which the search below
        // would report as a cycle.
        if (a == b || a < 0 || b < 0 || a >= k || b >= k) continue;
        pairs.emplace_back(a, b);
      }
      at += len;
    }
    for (const auto& e : pairs) ++edgeStart[static_cast<size_t>(e.first) + 1];
    for (int c = 0; c < k; ++c) edgeStart[static_cast<size_t>(c) + 1] += edgeStart[static_cast<size_t>(c)];
    edges.resize(pairs.size());
    std::vector<int> fill(edgeStart.begin(), edgeStart.end() - 1);
    for (const auto& e : pairs) edges[static_cast<size_t>(fill[static_cast<size_t>(e.first)]++)] = e.second;
  }
  // Depth-first topological order with an explicit stack; 0 unvisited, -1 entered, 1 finished.
  std::vector<int> state(static_cast<size_t>(k), 0), nextEdge(static_cast<size_t>(k));
  std::vector<int> stack;
  int position = k - 1;
  for (int root = k - 1; root >= 0; --root) {
    if (state[static_cast<size_t>(root)] != 0) continue;
    stack.push_back(root);
    state[static_cast<size_t>(root)] = -1;
    nextEdge[static_cast<size_t>(root)] = edgeStart[static_cast<size_t>(root) + 1] - 1;
    while (!stack.empty()) {
      const int v = stack.back();
      int& e = nextEdge[static_cast<size_t>(v)];
      if (e >= edgeStart[static_cast<size_t>(v)]) {
        const int w = edges[static_cast<size_t>(e--)];
        if (state[static_cast<size_t>(w)] == -1) return false;  // a cycle: the sequences disagree
        if (state[static_cast<size_t>(w)] == 0) {
          state[static_cast<size_t>(w)] = -1;
          nextEdge[static_cast<size_t>(w)] = edgeStart[static_cast<size_t>(w) + 1] - 1;
          stack.push_back(w);
        }
        continue;
      }
      state[static_cast<size_t>(v)] = 1;
      positions[v] = position--;
      stack.pop_back();
    }
  }
  if (unique) {
    // The order is the only one exactly when each neighbouring pair has a direct edge; a pair
    // without one could be swapped.
    std::vector<int> atPosition(static_cast<size_t>(k));
    for (int c = 0; c < k; ++c) atPosition[static_cast<size_t>(positions[c])] = c;
    bool only = true;
    for (int p = 1; p < k && only; ++p) {
      const int v = atPosition[static_cast<size_t>(p - 1)];
      bool linked = false;
      for (int e = edgeStart[static_cast<size_t>(v)]; e < edgeStart[static_cast<size_t>(v) + 1] && !linked; ++e)
        linked = positions[edges[static_cast<size_t>(e)]] == p;
      only = linked;
    }
    *unique = only;
  }
  return true;
}

// Adds up the other occurrences of each entry's code and divides by the largest total possible
// when no code repeats inside a sequence. Sequences {0, 1} and {0, 2} have counts {2, 1, 1}: each
// shares 1 of at most 2, so the result is 0.5.
double group_code_overlap(int n, const int* codes, const int* sequenceLengths, int sequenceCount, int k, int* counts,
                          bool countsReady) {
  if (!countsReady) count_codes(k, counts, n, codes);
  if (sequenceCount <= 0) return 0.0;
  double total = 0.0;
  int at = 0;
  for (int s = 0; s < sequenceCount; ++s) {
    const int len = sequenceLengths[s];
    double shared = 0.0;
    for (int j = at; j < at + len && j < n; ++j)
      if (codes[j] >= 0 && codes[j] < k) shared += counts[codes[j]] - 1;
    const double denominator = std::min<double>(n - len, static_cast<double>(len) * (sequenceCount - 1));
    if (denominator > 0) total += shared / denominator;
    at += len;
  }
  return total / sequenceCount;
}

void string_grouping_benchmark(const StrnVector& texts, const int* observations, int n) {
  if (n <= 0 || !texts.HasData()) return;
  std::vector<int> codes(static_cast<size_t>(n));
  std::vector<uint8_t> markers(static_cast<size_t>(n), 0);
  const int flags = kSortDescending | kSortNAFirst;
  // The hashing uses a power of two, here 2097152 of these slots, so the table stays under half
  // full at the limit of 1000001 codes.
  std::vector<int> table(4000004);
  group_index_by_string(n, codes.data(), markers.data(), texts, observations, flags, 1000001, table.data(),
                        static_cast<int>(table.size()));
  std::vector<int> index(observations, observations + n);
  std::fill(markers.begin(), markers.end(), 0);
  group_sort_runs_na_strn(n, index.data(), markers.data(), texts, flags, nullptr);
  std::vector<double> values(static_cast<size_t>(texts.count));
  for (int i = 0; i < texts.count; ++i) values[static_cast<size_t>(i)] = texts.At(i).Length();
  std::vector<int> numeric(observations, observations + n);
  sort_index_by_value(n, numeric.data(), values.data(), 0);
}
