/*
 * Picks the tick frequency of a time axis by counting how many periods of each unit the range
 * touches, from seconds up to years. The first unit that fits shows where the room ends; the next
 * finer unit is then tried with its multipliers, and the fitting unit itself is the fallback.
 * Undated ranges use steps of 1, 2 or 5 times a power of ten instead. tick_freq_tune repeats the
 * choice with a changed slot limit to get more or fewer ticks.
 */
#include "libs/common/timescale/tick_freq.h"

#include <cmath>
#include <vector>

#include "libs/common/calendar/period_arith.h"

namespace tabrix::scale {

namespace {

using namespace tabrix::cal;

// The second, minute and hour multipliers divide 60 or 24 evenly, so ticks fall on the same clock
// times in each minute, hour or day. Years go up in 1-2-5 steps.
std::vector<int> multipliers_of(int kind) {
  switch (kind) {
    case FreqSecondly:
    case FreqMinutely: return {1, 2, 5, 10, 15, 20, 30};
    case FreqHourly: return {1, 2, 3, 4, 6, 8, 12};
    case FreqDaily7:
    case FreqDaily5:
    case FreqWeekly: return {1, 2};
    case FreqAnnual: return {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    default: return {1};
  }
}

CalDate origin_of(int kind) { return kind == FreqAnnual ? kMultiYearOrigin : kDefaultDatedOrigin; }

double periods_from_origin(int kind, CalDate d) {
  double n = 0;
  if (!date_diff_real(n, d, origin_of(kind), kind, kRoundDown, nullptr, true)) return na_double();
  return std::floor(n);
}

// Must get the origin the periods were counted from, or the grid's multiples would not line up
// with the count. Moving the offset by the first period makes it observation 0.
int finish(FreqGrid& spec, int kind, int mult, CalDate origin, CalDate start) {
  grid_init(spec, kind, mult, origin, 0, true);
  int first = freq_period_of(spec, start, true, nullptr);
  if (first == kIntNA) {
    grid_clear(spec);
    return -1;
  }
  spec.offset += first;
  return 0;
}

}  // namespace

int tick_freq_choose(FreqGrid& spec, CalDate start, CalDate end, int max_ticks, const FreqGrid* data) {
  bool undated = start.day < 0;
  if (start.ms < 0 || end.ms < 0 || undated != (end.day < 0) || max_ticks < 1) {
    grid_clear(spec);
    return -1;
  }
  int data_kind = data && data->unit != FreqNone ? data->unit : FreqMillisecond;
  int data_mult = data && data->unit != FreqNone ? data->mult : 1;
  if (undated) {
    double s = static_cast<double>(undated_number(start)), e = static_cast<double>(undated_number(end));
    for (int64_t power = 1; power <= 100000000; power *= 10)
      for (int f : {1, 2, 5}) {
        int64_t m = power * f;
        if (m > 100000000 || m < data_mult) continue;
        double n = std::floor(e / m) - std::floor(s / m) + 1;
        if (n <= max_ticks) {
          if (finish(spec, FreqUndated, static_cast<int>(m), kUndatedZero, start) < 0) return -1;
          return static_cast<int>(n);
        }
      }
    return -1;
  }
  const int candidates[] = {FreqSecondly, FreqMinutely, FreqHourly, FreqDaily7, FreqWeekly,
                            FreqMonthly,  FreqQuarterly, FreqAnnual};
  int previous = FreqMillisecond;
  int tick_kind = FreqAnnual;
  int coarser = FreqAnnual;
  for (int c : candidates) {
    if (c == FreqDaily7 && data_kind == FreqDaily5) c = FreqDaily5;
    double n = periods_from_origin(c, end) - periods_from_origin(c, start) + 1;
    // The fitting unit c is not taken at once: the unit before it may still fit with a multiplier,
    // provided the data is at least that fine. For 48 hours and 10 slots, days fit, but 6-hour
    // ticks win with 8.
    if (!is_na(n) && n <= max_ticks && data_kind >= previous) {
      tick_kind = previous;
      coarser = c;
      break;
    }
    previous = c;
  }
  if (tick_kind == FreqMillisecond) tick_kind = FreqSecondly;
  // The data's multiplier is a lower limit only within the data's own unit; other units start at
  // 1.
  int min_mult = tick_kind == data_kind ? data_mult : 1;
  double s = periods_from_origin(tick_kind, start), e = periods_from_origin(tick_kind, end);
  for (int m : multipliers_of(tick_kind)) {
    if (m < min_mult) continue;
    double n = std::floor(e / m) - std::floor(s / m) + 1;
    if (n <= max_ticks) {
      if (finish(spec, tick_kind, m, origin_of(tick_kind), start) < 0) return -1;
      return static_cast<int>(n);
    }
  }
  // No multiplier fitted, as with 12 months in 5 slots, where months have only the multiplier 1:
  // the coarser unit gives 4 quarters.
  double n = periods_from_origin(coarser, end) - periods_from_origin(coarser, start) + 1;
  if (finish(spec, coarser, 1, origin_of(coarser), start) < 0) return -1;
  return static_cast<int>(n);
}

int tick_freq_tune(FreqGrid& spec, const FreqGrid& data, int count, int max_ticks, int tuning) {
  CalDate start = freq_date_of(data, 0, false), end = freq_date_of(data, count - 1, true);
  int r = tick_freq_choose(spec, start, end, max_ticks, &data);
  if (tuning <= 0) {
    // Bounded: the slots grow until they reach the observation count.
    while (tuning < 0 && max_ticks < count) {
      // Rounding up adds at least one slot to a limit of 1 or more, as from 10 to 11, so the loop
      // advances even where 5% is less than a slot.
      max_ticks = static_cast<int>(std::ceil(max_ticks * 1.05));
      int again = tick_freq_choose(spec, start, end, max_ticks, &data);
      if (again != r) ++tuning;
      r = again;
    }
  } else {
    while (r > 2) {
      // Asking for one slot less than the current count forces a coarser choice. A year of monthly
      // data goes from 12 ticks to 4 quarters, then to 1 year, where the loop ends.
      r = tick_freq_choose(spec, start, end, r - 1, &data);
      if (--tuning == 0) break;
    }
  }
  return r;
}

}  // namespace tabrix::scale
