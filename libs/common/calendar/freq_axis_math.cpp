/*
 * Measures time and position on the cycles of a frequency grid. Windowed time runs through one
 * number line: shape_of reduces a window to its lengths and start, active_position maps a date to
 * a count of active milliseconds, window_time_diff subtracts two such counts, and window_time_add
 * turns a shifted count back into a date. span_overlap_fraction builds on window_time_diff. The
 * sole state kept between calls is a constant weekday grid, parsed on first use for freq_compare.
 */
#include "libs/common/calendar/freq_axis_math.h"

#include <cmath>

#include "libs/common/calendar/freq_text.h"

namespace tabrix::cal {

namespace {

constexpr int64_t kMsPerWeek = int64_t{7} * kMsPerDay;

struct WindowShape {
  int64_t active_ms;    // per active day
  int64_t active_days;  // per week
  int64_t start;        // the window's start within the week (day 0 is a Monday)
};

// Both ends are inclusive, hence the + 1, and a last value before the first wraps around. From
// 22:00 to 05:59:59.999 gives 21599999 - 79200000 + 1 = -57600000, and adding a day makes it
// 28800000, eight hours.
WindowShape shape_of(const DayTimeRange& w) {
  int64_t m = int64_t{w.last_ms} - w.first_ms + 1;
  if (w.last_ms < w.first_ms) m += kMsPerDay;
  int64_t k = int64_t{w.last_day} - w.first_day + 1;
  if (w.last_day < w.first_day) k += 7;
  return WindowShape{m, k, int64_t{w.first_day - 1} * kMsPerDay + w.first_ms};
}

// Counting from the window's start puts the active part first in each day and week, so a remainder
// at or past the active length lies in a gap. With raw, gap time is counted as it stands: for
// eight hours a day from 09:00, Monday 18:00 lands on hour nine, the same position as Tuesday
// 10:00.
int64_t active_position(const WindowShape& s, CalDate d, bool raw, bool* moved) {
  int64_t t = int64_t{d.day} * kMsPerDay + d.ms - s.start;
  DivMod wk = floor_divmod(t, kMsPerWeek);
  int64_t w = wk.quot, day = wk.rem / kMsPerDay, u = wk.rem % kMsPerDay;
  if (!raw) {
    if (u >= s.active_ms) {
      ++day;
      u = 0;
      if (moved) *moved = true;
    }
    // Must follow the time check: a Friday evening becomes day 5 there and rolls over to the next
    // Monday here.
    if (day >= s.active_days) {
      ++w;
      day = 0;
      u = 0;
      if (moved) *moved = true;
    }
  }
  return w * s.active_ms * s.active_days + day * s.active_ms + u;
}

double share(double active, double inactive_cycle) { return inactive_cycle == 0 ? 1.0 : active / inactive_cycle; }

const FreqGrid& weekdays_daily() {
  static const FreqGrid g = [] {
    FreqGrid d;
    parse_freq_grid(d, "D(Mon-Fri)", -1, nullptr, nullptr, 2, false, AnchorReading{});
    return d;
  }();
  return g;
}

}  // namespace

int64_t div_round(int64_t a, int64_t b, bool up) {
  DivMod dm = floor_divmod(a, b);
  return up && dm.rem != 0 ? dm.quot + 1 : dm.quot;
}

double gcd_real(double a, double b) {
  if (a >= 0 && b >= 0 && a <= 4294967295.0 && b <= 4294967295.0) {
    uint64_t x = static_cast<uint64_t>(a), y = static_cast<uint64_t>(b);
    while (y != 0) {
      uint64_t r = x % y;
      x = y;
      y = r;
    }
    return static_cast<double>(x);
  }
  a = std::fabs(a);
  b = std::fabs(b);
  while (b != 0) {
    double r = a - std::floor(a / b) * b;
    a = b;
    b = r;
  }
  return a;
}

int grid_slot_in_day(const FreqGrid& g, int index, bool from_end) {
  if (g.inner_cycle == 0 || g.inner_keep <= 0) return -1;
  // The floored remainder stays in 0..inner_keep - 1 even for a negative index. With inner_keep 8
  // and offset 3, index 6 is slot 1, or slot 6 from the end.
  int r = static_cast<int>(floor_divmod(int64_t{index} + g.offset, g.inner_keep).rem);
  return from_end ? g.inner_keep - 1 - r : r;
}

int grid_slot_in_week(const FreqGrid& g, int index, bool from_end) {
  if (g.inner_cycle == 0 || g.outer_cycle == 0 || g.inner_keep <= 0) return -1;
  // Dividing first turns outer_keep into whole days: 120 / 24 * 8 gives 40 active slots a week.
  int64_t c = int64_t{g.outer_keep} / g.inner_cycle * g.inner_keep;
  if (c <= 0) return -1;
  int r = static_cast<int>(floor_divmod(int64_t{index} + g.offset, c).rem);
  return from_end ? static_cast<int>(c) - r - 1 : r;
}

int freq_compare(const FreqGrid& a0, const FreqGrid& b0) {
  const FreqGrid& a = a0.unit == FreqDaily5 ? weekdays_daily() : a0;
  const FreqGrid& b = b0.unit == FreqDaily5 ? weekdays_daily() : b0;
  if (a.unit != b.unit) return a.unit < b.unit ? -1 : 1;
  if (a.mult != b.mult) return a.mult > b.mult ? -1 : 1;
  double ia = share(a.inner_keep, a.inner_cycle), ib = share(b.inner_keep, b.inner_cycle);
  if (ia != ib) return ia < ib ? -1 : 1;
  double oa = share(a.outer_keep, a.outer_cycle), ob = share(b.outer_keep, b.outer_cycle);
  if (oa != ob) return oa < ob ? -1 : 1;
  return 0;
}

double window_time_diff(const DayTimeRange& window, CalDate d1, CalDate d2, bool raw, bool* moved) {
  if (moved) *moved = false;
  if (d1.day < 0 || d2.day < 0) {
    if (d1.day < 0 && d2.day < 0 && d1.ms >= 0 && d2.ms >= 0)
      return static_cast<double>(undated_number(d2) - undated_number(d1));
    return na_double();
  }
  if (day_time_range_is_full(window)) return ms_between(d1, d2);
  WindowShape s = shape_of(window);
  int64_t p1 = active_position(s, d1, raw, moved);
  int64_t p2 = active_position(s, d2, raw, nullptr);
  return static_cast<double>(p2 - p1);
}

CalDate window_time_add(const DayTimeRange& window, CalDate date, double x, bool raw) {
  if (date.day < 0) {
    if (date.ms < 0) return kMissingDate;
    int64_t n = undated_number(date) + static_cast<int64_t>(std::floor(x));
    return n < 0 ? kMissingDate : undated_pair(n);
  }
  int64_t t;
  if (day_time_range_is_full(window)) {
    t = int64_t{date.day} * kMsPerDay + date.ms + static_cast<int64_t>(std::floor(x));
  } else {
    // On weekdays from 09:00 to 17:00, Friday 16:00 is hour 39; two more hours make 41, and a week
    // holds 40, so the result is hour 1 of the next week, Monday 10:00.
    WindowShape s = shape_of(window);
    int64_t per_week = s.active_ms * s.active_days;
    int64_t pos = active_position(s, date, raw, nullptr) + static_cast<int64_t>(std::floor(x));
    DivMod wk = floor_divmod(pos, per_week);
    int64_t day = wk.rem / s.active_ms, u = wk.rem % s.active_ms;
    t = wk.quot * kMsPerWeek + day * kMsPerDay + u + s.start;
  }
  DivMod dm = floor_divmod(t, kMsPerDay);
  // Tested on the 64-bit day, before the narrowing cast below could wrap it.
  if (!day_in_range(dm.quot)) return kMissingDate;
  return CalDate{static_cast<int32_t>(dm.quot), static_cast<int32_t>(dm.rem)};
}

double span_overlap_fraction(CalDate s1, CalDate e1, CalDate s2, CalDate e2, const DayTimeRange* window) {
  if (s1 == kMissingDate) s1 = e1;
  if (e1 == kMissingDate) e1 = s1;
  if (s1 == kMissingDate) return na_double();
  DayTimeRange full;
  const DayTimeRange& w = window ? *window : full;
  if (s2.day < 0 || e2.day < 0) {
    if (s1.day != -1 || e1.day != -1 || s2.day != -1 || e2.day != -1) return na_double();
  }
  // Everything on one line measured from the start of span 2, ends inclusive.
  double a1 = window_time_diff(w, s2, s1, false, nullptr);
  double b1 = window_time_diff(w, s2, e1, false, nullptr) + 1;
  double b2 = window_time_diff(w, s2, e2, false, nullptr) + 1;
  if (is_na(a1) || is_na(b1) || is_na(b2) || b2 <= 0) return na_double();
  // Clips span 1 to span 2. If span 2 is one full day and span 1 its second half, lo is 43200000
  // and hi 86400000, so the share is 0.5.
  double lo = a1 > 0 ? a1 : 0, hi = b1 < b2 ? b1 : b2;
  return hi <= lo ? 0.0 : (hi - lo) / b2;
}

}  // namespace tabrix::cal
