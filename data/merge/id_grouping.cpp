/*
 * Decides whether a key can serve as an inner identifier, one whose values recur across the runs
 * of an outer key, and ranks the resulting groups. Rows become Key values that hash and compare
 * the same way for numbers and texts. group_key_candidate drives the work: it numbers the groups,
 * measures how often they recur, tests the direction of the values, then turns first-appearance
 * numbers into ranks. The recurrence test indexes by group number, so the numbering must have
 * succeeded first. date_part_candidate stands apart and judges from a series' values whether it
 * could hold part of a date.
 */
#include "data/merge/id_grouping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>

#include "core/base/grouping.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"

namespace {

// A key as the hash table sees it: NA numbers are one key, +0 and -0 another.
struct Key {
  // Overrides number and text: two NA keys are equal although a NaN never equals itself, so NA
  // rows share one group.
  bool na = false;
  double number = 0;
  std::string text;
  bool operator==(const Key& o) const { return na == o.na && (na || (number == o.number && text == o.text)); }
};
struct KeyHash {
  // Must agree with operator==: -0 equals +0, so both hash as 0.0, and an NA key returns a
  // constant before its NaN is hashed.
  size_t operator()(const Key& k) const {
    if (k.na) return 0x9e3779b9u;
    return std::hash<double>()(k.number == 0 ? 0.0 : k.number) ^ std::hash<std::string>()(k.text);
  }
};

// Numbers win when both pointers are set; otherwise texts must be set. An empty text counts as NA.
Key KeyAt(const IdKeys& keys, int row) {
  Key k;
  if (keys.numbers) {
    k.number = keys.numbers[row];
    k.na = std::isnan(k.number);
  } else {
    const char* p = keys.texts->Slot(row);
    // Bounded by the slot width, since a text that fills its slot may have no terminator.
    k.text.assign(p, strnlen(p, static_cast<size_t>(keys.texts->width)));
    k.na = k.text.empty();
  }
  return k;
}

// -1, 0, 1; NA sorts last.
int Compare(const Key& a, const Key& b) {
  if (a.na || b.na) return a.na == b.na ? 0 : (a.na ? 1 : -1);
  // Both keys come from the same variant, so a non-empty text marks the text case; numeric keys
  // fall through to the numbers.
  if (!a.text.empty() || !b.text.empty()) return a.text < b.text ? -1 : (a.text > b.text ? 1 : 0);
  return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
}

std::vector<int> RunsOf(int rows, const std::vector<int>& runs) {
  return runs.empty() ? std::vector<int>{rows} : runs;
}

}  // namespace

// Keys 1 1 2 | 1 2 2 in runs of 3 give groups 0 0 1 | 0 1 1, two repeats and the result 2. On an
// early return repeats is not written and the rows not reached keep -1.
int number_distinct_values(int rows, std::vector<int>& groups, const IdKeys& keys, const int* index,
                           const std::vector<int>& runs, int limit, int* repeats) {
  groups.assign(static_cast<size_t>(rows), -1);
  std::unordered_map<Key, std::pair<int, int>, KeyHash> seen;  // key -> (group, last run)
  int next = 0, repeated = 0, p = 0, run = 0;
  for (int length : RunsOf(rows, runs)) {
    Key previous;
    for (int r = 0; r < length && p < rows; ++r, ++p) {
      const Key k = KeyAt(keys, index ? index[p] : p);
      // Without r > 0 the first row of a run would be compared with a default Key, and a leading 0
      // would pass as a repeat.
      if (r > 0 && k == previous) {
        groups[static_cast<size_t>(p)] = groups[static_cast<size_t>(p - 1)];
        ++repeated;
        continue;
      }
      auto it = seen.find(k);
      if (it != seen.end()) {
        // Adjacent repeats were handled above, so a key already seen in this run has been left and
        // re-entered, as in 1 2 1.
        if (it->second.second == run) return -1;  // back inside the run after another value
        groups[static_cast<size_t>(p)] = it->second.first;
        it->second.second = run;
      } else {
        if (next >= limit) return limit + 1;
        seen.emplace(k, std::make_pair(next, run));
        groups[static_cast<size_t>(p)] = next++;
      }
      previous = k;
    }
    ++run;
  }
  if (repeats) *repeats = repeated;
  return next;
}

int run_order_of_values(int rows, const IdKeys& keys, const int* index, const std::vector<int>& runs, int* repeats,
                        int* naPosition) {
  int p = 0, repeated = 0;
  bool allUp = true, allDown = true, monotone = true;
  if (naPosition) *naPosition = -1;
  for (int length : RunsOf(rows, runs)) {
    int direction = 0;
    bool havePrevious = false;
    Key previous;
    for (int r = 0; r < length && p < rows; ++r, ++p) {
      const Key k = KeyAt(keys, index ? index[p] : p);
      if (k.na) {
        if (naPosition && *naPosition < 0) *naPosition = p;
        continue;
      }
      if (havePrevious) {
        // Compares with the last value that is not NA, so 1 NA 2 still ascends and 1 NA 1 counts a
        // repeat.
        const int c = Compare(previous, k);
        if (c == 0) ++repeated;
        const int step = c < 0 ? 1 : (c > 0 ? -1 : 0);
        if (step != 0 && direction != 0 && step != direction) monotone = false;
        if (step != 0) direction = step;
      }
      previous = k;
      havePrevious = true;
    }
    // A run without any change leaves direction at 0 and rules out neither way; if all runs are
    // like that the result is 1.
    if (direction > 0) allDown = false;
    if (direction < 0) allUp = false;
  }
  if (repeats) *repeats = repeated;
  if (!monotone) return 0;
  if (allUp) return 1;
  if (allDown) return 2;
  return 3;
}

// Groups must lie in 0..groupCount-1, because the sum indexes by them directly. Runs of 3 holding
// 0 1 2 | 0 1 2 give 3 / min(3, 3) = 1 for each run, so the mean is 1.
double group_recurrence(const std::vector<int>& groups, int groupCount, const std::vector<int>& runs) {
  const int n = static_cast<int>(groups.size());
  const std::vector<int> lengths = RunsOf(n, runs);
  const int R = static_cast<int>(lengths.size());
  std::vector<int> occurrences(static_cast<size_t>(std::max(groupCount, 0)), 0);
  for (int g : groups)
    if (g >= 0 && g < groupCount) ++occurrences[static_cast<size_t>(g)];
  double total = 0;
  int p = 0;
  for (int m : lengths) {
    double sum = 0;
    for (int r = 0; r < m && p < n; ++r, ++p) sum += occurrences[static_cast<size_t>(groups[static_cast<size_t>(p)])] - 1;
    // Zero for a single run, which then scores 0 and fails any positive threshold.
    const double denominator = std::min<double>(n - m, static_cast<double>(m) * (R - 1));
    total += denominator > 0 ? sum / denominator : 0.0;
  }
  return R > 0 ? total / R : 0.0;
}

int group_key_candidate(int rows, const IdKeys& keys, const int* index, const std::vector<int>& runs,
                        double threshold, std::vector<int>& groups, std::vector<int>& order, int* repeats, int limit) {
  const int count = number_distinct_values(rows, groups, keys, index, runs, limit, repeats);
  // Too many groups are reported as limit + 1, not as -1, so callers can tell the two rejections
  // apart.
  if (count < 0 || count > limit) return count < 0 ? -1 : count;
  order.resize(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  if (count <= 1) return count;
  if (group_recurrence(groups, count, runs) < threshold) return -1;
  const int direction = run_order_of_values(rows, keys, index, runs, nullptr, nullptr);
  if (direction == 1 || direction == 2) {
    // Ranks by ascending value.
    std::vector<Key> first(static_cast<size_t>(count));
    // Later rows overwrite earlier ones harmlessly, since all rows of a group have equal keys.
    for (int p = 0; p < rows; ++p) first[static_cast<size_t>(groups[static_cast<size_t>(p)])] = KeyAt(keys, index ? index[p] : p);
    std::vector<int> byValue(static_cast<size_t>(count));
    std::iota(byValue.begin(), byValue.end(), 0);
    std::stable_sort(byValue.begin(), byValue.end(),
                     [&](int a, int b) { return Compare(first[static_cast<size_t>(a)], first[static_cast<size_t>(b)]) < 0; });
    // Inverts the sort: first values 30 10 20 sort as groups 1 2 0, which gives order 2 0 1.
    // Descending runs are ranked by ascending value too.
    for (int rank = 0; rank < count; ++rank) order[static_cast<size_t>(byValue[static_cast<size_t>(rank)])] = rank;
  } else {
    // The succession of the groups across runs.
    const std::vector<int> lengths = RunsOf(rows, runs);
    std::vector<int> counts(static_cast<size_t>(count), 0);
    if (!order_from_sequences(count, order.data(), rows, groups.data(), lengths.data(), static_cast<int>(lengths.size()),
                              counts.data(), false, nullptr))
      return -1;
  }
  // Ranks 0..count-1 that strictly ascend are the identity, so the groups already hold them.
  if (!is_ascending(count, order.data()))
    for (int& g : groups) g = order[static_cast<size_t>(g)];
  return count;
}

bool date_part_candidate(const series& s, const int* index, int rows, int* naCount) {
  if (naCount) *naCount = 0;
  const auto row = [&](int p) { return index ? index[p] : p; };
  if (s.IsAlpha()) {
    const auto& a = static_cast<const seriesAlpha&>(s);
    long long length = 0, parts = 0;
    int counted = 0, na = 0;
    bool leading = true;
    for (int p = 0; p < rows; ++p) {
      const std::string t = a.Get(row(p)).str();
      int words = 0;
      bool inWord = false;
      for (char c : t) {
        const bool part = std::isalnum(static_cast<unsigned char>(c)) != 0;
        // A word is a stretch of letters and digits: "2020-Jan-05" has three.
        if (part && !inWord) ++words;
        inWord = part;
      }
      if (t.size() > 50 || words > 5) return false;
      if (words == 0) {
        if (naCount == nullptr) return false;
        ++na;
        // NAs before the first value cannot reject by themselves; later ones do once they
        // outnumber more than 100 words read.
        if (!leading && na > parts && parts > 100) return false;
        continue;
      }
      leading = false;
      length += static_cast<long long>(t.size());
      parts += words;
      ++counted;
    }
    if (naCount) *naCount = na;
    // The limits apply to averages, so texts of 2 and 4 words pass together. A series with no
    // words at all fails.
    return counted > 0 && length <= 30LL * counted && parts <= 3LL * counted;
  }
  if (s.HoldsDates()) return true;
  for (int p = 0; p < rows; ++p) {
    const double v = s.Value(row(p));
    if (std::isnan(v)) {
      if (naCount == nullptr) return false;
      ++*naCount;
      continue;
    }
    // 2^53 is the bound past which doubles no longer hold every whole number.
    if (v != std::floor(v) || std::fabs(v) > 9007199254740992.0) return false;
  }
  return true;
}

bool is_ascending(int n, const int* values) {
  for (int i = 1; i < n; ++i)
    if (values[i] <= values[i - 1]) return false;
  return true;
}
