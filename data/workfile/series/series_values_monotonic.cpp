/*
 * Tests in one pass whether neighbouring values keep rising or falling. The double and text entry
 * points differ only in how a position is tested for missing and compared; monotonic_run does the
 * rest through those two callbacks. It starts with both directions possible, and each unequal pair
 * of neighbours rules one out, so the pass ends early once neither is left. A series is first
 * copied into a plain array and then takes the same path.
 */
#include "data/workfile/series/series_values_monotonic.h"

#include <cstring>

#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int kBothWays = kMonotonicIncreasing | kMonotonicDecreasing;
// NA position bits: bit 1 no trailing NA, bit 2 no leading NA.
constexpr int kNoTrailingNA = 1;
constexpr int kNoLeadingNA = 2;

// Access to the run through the optional index: missing(i), compare(i, j) -> <0, 0, >0.
template <class Missing, class Compare>
int monotonic_run(int count, const MonotonicOutputs& out, const Missing& missing, const Compare& compare) {
  // Reset before any return, so the outputs are defined even when the test stops early; runs may
  // then be incomplete.
  if (out.ties) *out.ties = 0;
  if (out.naPosition) *out.naPosition = kNoTrailingNA | kNoLeadingNA;
  if (out.runs) out.runs->clear();
  int begin = 0, end = count;
  if (out.naPosition) {
    while (begin < end && missing(begin)) ++begin;
    if (begin > 0) *out.naPosition &= ~kNoLeadingNA;
    // Nothing is left to compare: three NAs alone give 0, or 3 with ties counted, and one value
    // after a single NA gives 3.
    if (end - begin <= 1) {
      if (out.runs && begin < end) out.runs->push_back(1);
      // Several missing values are equal neighbours: a tie unless ties are counted.
      return begin > 1 && !out.ties ? 0 : kBothWays;
    }
    int last = end;
    while (last > begin && missing(last - 1)) --last;
    if (last < end) {
      *out.naPosition &= ~kNoTrailingNA;
      if (end - last > 1 && !out.ties) return 0;
    }
    end = last;
  }
  int result = kBothWays;
  int runStart = begin;
  for (int i = begin; i < end; ++i) {
    if (missing(i)) {
      if (out.naPosition) *out.naPosition = 0;
      return 0;
    }
    if (i == begin) continue;
    const int c = compare(i - 1, i);
    if (c == 0) {
      if (!out.ties) return 0;
      ++*out.ties;
      continue;
    }
    // With ties counted, 1, 1, 2, 3 gives runs 2, 1, 1: a tie leaves runStart in place, so the run
    // of ones is closed only at the 2.
    if (out.runs) out.runs->push_back(i - runStart);
    runStart = i;
    // A compare result above zero means the earlier value is larger, which rules out increasing.
    result &= c > 0 ? ~kMonotonicIncreasing : ~kMonotonicDecreasing;
    if (result == 0) return 0;
  }
  if (out.runs) {
    if (end > runStart) out.runs->push_back(end - runStart);
    if (end < count) out.runs->push_back(count - end);
  }
  return result;
}

template <class T>
const T& at(const T* values, const int* index, int first, int i) {
  return values[index ? index[first + i] : first + i];
}

}  // namespace

int monotonic_doubles(int count, const double* values, const int* index, const MonotonicOutputs& out, int first) {
  return monotonic_run(
      count, out, [&](int i) { return IsNA(at(values, index, first, i)); },
      [&](int i, int j) {
        const double a = at(values, index, first, i), b = at(values, index, first, j);
        return a < b ? -1 : (a > b ? 1 : 0);
      });
}

int monotonic_strings(int count, const std::string* values, const int* index, const MonotonicOutputs& out,
                      int first) {
  return monotonic_run(
      count, out, [&](int i) { return at(values, index, first, i).empty(); },
      [&](int i, int j) { return std::strcoll(at(values, index, first, i).c_str(), at(values, index, first, j).c_str()); });
}

int series_monotonic(const series& s, const MonotonicOutputs& out) {
  const int n = s.Length();
  if (s.IsAlpha()) {
    const auto& alpha = static_cast<const seriesAlpha&>(s);
    std::vector<std::string> texts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const vstring t = alpha.GetText(i);
      // A null text stays the empty string, which monotonic_strings takes as missing.
      if (!t.isNull()) texts[static_cast<size_t>(i)] = t.str();
    }
    return monotonic_strings(n, texts.data(), nullptr, out);
  }
  std::vector<double> values(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = s.Value(i);
  return monotonic_doubles(n, values.data(), nullptr, out);
}
