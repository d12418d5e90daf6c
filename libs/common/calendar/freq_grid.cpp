/*
 * Counts steps of unit times multiplier from a grid's origin, squeezes out the steps that the
 * filter drops, and subtracts the offset to give a period index; the way back undoes this in
 * reverse order. A grid is filled by grid_init or grid_set first, and grid_set uses
 * grid_set_bounds to turn a range into keep and cycle pairs. The rounding, year-period and
 * grid-to-grid functions rest on freq_period_of and freq_date_of, so those two must stay inverses
 * for kept periods. Failure travels in the results, as kIntNA, a missing date, NA or false.
 */
#include "libs/common/calendar/freq_grid.h"

namespace tabrix::cal {
namespace {

// Parallel to kCodeMults, with the frequency code as the index: code 23 is unit 12 with multiplier
// 4. Each unit and multiplier pair may occur only once, or the reverse search would return the
// lower code for both.
constexpr int kCodeUnits[40] = {1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  2,  3,  4,  5,  8,  6,  9,  10, 11,
                                12, 12, 12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 14, 14, 14, 14, 14, 17};
constexpr int kCodeMults[40] = {20, 10, 9,  8,  7,  6,  5, 4, 3, 2,  1,  1,  1, 1, 1, 1, 1, 1, 1, 1,
                                12, 8,  6,  4,  3,  2,  1, 30, 20, 15, 10, 5, 2, 1, 30, 15, 10, 5, 1, 1};

// Widened before multiplying, because a 32-bit product would overflow from day 25 on.
int64_t abs_ms(const CalDate& d) { return int64_t{d.day} * kMsPerDay + d.ms; }

// Rounds down for negative values too, and up only when a remainder is left: -7 by 3 gives -3, or
// -2 with up.
int64_t div_round(int64_t a, int64_t b, bool up) {
  DivMod q = floor_divmod(a, b);
  return (up && q.rem != 0) ? q.quot + 1 : q.quot;
}

// Kept milliseconds of a range before the absolute time t (ms since day 0 at 00:00).
int64_t kept_before(const DayTimeRange& r, int64_t t, bool& outside) {
  // Window length, taken modulo a day so that a window past midnight comes out right: 22:00 to
  // 01:59:59.999 gives 4 hours.
  int64_t window = floor_divmod(int64_t{r.last_ms} - r.first_ms, kMsPerDay).rem + 1;
  // Days are counted from window start to window start, so the hours after midnight of a wrapped
  // window belong to the weekday on which it opened.
  DivMod dd = floor_divmod(t - r.first_ms, kMsPerDay);
  int64_t d = dd.quot;
  int allowed = 0;
  for (int w = 1; w <= 7; ++w) allowed += day_time_range_has_weekday(r, w);
  // Whole weeks are multiplied out and only the remaining days are looped over. Remainder 0 is
  // taken as weekday 1, which ties the count to day 0 being a Monday.
  DivMod wk = floor_divmod(d, 7);
  int64_t count = wk.quot * allowed;
  for (int64_t i = 0; i < wk.rem; ++i) count += day_time_range_has_weekday(r, static_cast<int>(i) + 1);
  int64_t kept = count * window;
  outside = true;
  // The current day adds only the part of its window that has passed, capped at the full window.
  // With Monday to Friday, 09:00 to 16:59:59.999, day 7 at 10:00 gives 5 windows of 8 hours plus 1
  // hour, 41 hours.
  if (day_time_range_has_weekday(r, weekday_of(static_cast<int>(floor_divmod(d, 7).rem)))) {
    int64_t into = dd.rem;
    if (into < window) outside = false;
    kept += into < window ? into : window;
  }
  return kept;
}

}  // namespace

bool day_time_range_has_weekday(const DayTimeRange& r, int w) {
  // A first day after the last one means the run passes through Sunday: 6 to 2 keeps 6, 7, 1 and
  // 2.
  if (r.first_day <= r.last_day) return w >= r.first_day && w <= r.last_day;
  return w >= r.first_day || w <= r.last_day;
}

// The second weekday test accepts a full circle that starts midweek, such as 4 to 3.
bool day_time_range_is_full(const DayTimeRange& r) {
  return r.first_ms <= 0 && r.last_ms >= kMsPerDay - 1 &&
         ((r.first_day <= 1 && r.last_day >= 7) || r.last_day + 1 == r.first_day);
}

bool day_time_clamp(const DayTimeRange& r, int& day, int& ms, bool forward) {
  if (day < 0) return false;
  int64_t window = floor_divmod(int64_t{r.last_ms} - r.first_ms, kMsPerDay).rem + 1;
  int64_t t = abs_ms(CalDate{day, ms});
  DivMod dd = floor_divmod(t - r.first_ms, kMsPerDay);
  int64_t d = dd.quot;  // the day whose window start is the latest at or before t
  if (day_time_range_has_weekday(r, weekday_of(static_cast<int>(floor_divmod(d, 7).rem))) && dd.rem < window)
    return false;
  if (forward) {
    // The window of day d is either over or on a dropped weekday, so the search starts one day
    // later; seven days reach each weekday once. Friday 18:00 in a Monday to Friday range goes to
    // Monday at first_ms.
    for (int64_t k = d + 1; k <= d + 7; ++k)
      if (day_time_range_has_weekday(r, weekday_of(static_cast<int>(floor_divmod(k, 7).rem)))) {
        // Day and time are written only after this check, so a false return leaves the caller's
        // date as it was.
        if (!day_in_range(k)) return false;
        day = static_cast<int>(k);
        ms = r.first_ms;
        return true;
      }
    return false;
  }
  // Backward: one millisecond past the end of the latest window that ended before the date, on
  // the day that window ends (the next day for a window past midnight). At a window ending at
  // midnight the time is 86400000, which callers take back to the window's last millisecond.
  for (int64_t k = d; k >= d - 7; --k)
    if (day_time_range_has_weekday(r, weekday_of(static_cast<int>(floor_divmod(k, 7).rem)))) {
      int64_t end_day = k + (r.last_ms < r.first_ms ? 1 : 0);
      if (!day_in_range(end_day)) return false;
      day = static_cast<int>(end_day);
      ms = r.last_ms + 1;
      return true;
    }
  return false;
}

double day_time_measure(const DayTimeRange* r, CalDate from, CalDate to, bool no_clamp, bool* moved) {
  if (moved) *moved = false;
  if (!r) return ms_between(from, to);
  if (from.day < 0 || to.day < 0) {
    // Two undated values are compared by observation number. A negative ms marks a missing value,
    // which gives NA, as does a mix of dated and undated.
    if (from.day < 0 && to.day < 0 && from.ms >= 0 && to.ms >= 0)
      return static_cast<double>(undated_number(to) - undated_number(from));
    return na_double();
  }
  if (day_time_range_is_full(*r)) return ms_between(from, to);
  bool out1, out2;
  // The difference of two running totals since day 0 cancels the dropped time: with a weekday
  // range ending at 17:00 and starting at 09:00, Friday 17:00 to Monday 09:00 measures 0. It is
  // negative when the second date is earlier.
  int64_t a = kept_before(*r, abs_ms(from), out1), b = kept_before(*r, abs_ms(to), out2);
  if (moved && !no_clamp) *moved = out1 || out2;
  return static_cast<double>(b - a);
}

int freq_base_unit(int code, int& unit, int& mult) {
  if (code < 0 || code > 39) {
    unit = FreqNone;
    mult = 1;
  } else {
    unit = kCodeUnits[code];
    mult = kCodeMults[code];
  }
  return unit;
}

int freq_code_from_unit(int unit, int mult) {
  // Needs an exact pair; unit 12 with multiplier 5, for example, is in no row and gives
  // kFreqCodeNone.
  for (int c = 0; c < 40; ++c)
    if (kCodeUnits[c] == unit && kCodeMults[c] == mult) return c;
  return kFreqCodeNone;
}

// FreqNone is what the mapping functions test for an empty grid, and zero cycles switch the filter
// off. Origin, multiplier, offset and keep counts retain their old values and mean nothing
// afterwards.
void grid_clear(FreqGrid& g) {
  g.unit = FreqNone;
  g.inner_cycle = 0;
  g.outer_cycle = 0;
}

// Takes origin and offset as given, without checks or alignment, and leaves the grid unfiltered
// and not anchored; grid_set is the one that derives them from an anchor date.
void grid_init(FreqGrid& g, int unit, int mult, CalDate origin, int offset, bool normalize) {
  if (normalize) {
    int64_t m = mult;
    freq_unit_normalize(unit, m);
    mult = static_cast<int>(m);
  }
  g.origin = origin;
  g.unit = unit;
  g.mult = mult;
  g.offset = offset;
  g.inner_keep = g.inner_cycle = g.outer_keep = g.outer_cycle = 0;
  g.alignment = 2;
  g.anchored = 0;
}

bool grid_has_filter_unit(const FreqGrid& g) {
  // The range test depends on the intraday units being numbered consecutively from FreqHourly to
  // FreqMsOffset.
  return (g.unit == FreqDaily7 && g.mult == 1) || (g.unit >= FreqHourly && g.unit <= FreqMsOffset);
}

namespace {

CalDate aligned_origin(const FreqGrid& g, CalDate anchor) {
  int y, m, d;
  date_ymd(anchor.day, y, m, d);
  const int a = g.alignment;
  CalDate o{anchor.day, 0};
  auto first_of = [](int year, int month) { return CalDate{date_from_ydoy(year, month_starts(year)[month - 1]), 0}; };
  // With a multiplier the grid starts on January 1 of the anchor's year, whatever the unit, and
  // the alignment is not looked at.
  if (g.mult >= 2) return first_of(y, 1);
  switch (g.unit) {
    case FreqAnnual: case FreqSemiAnnual: case FreqQuarterly:
      // Alignments 100 to 111 name the starting month 1 to 12. With 103 (April), an anchor in
      // February 2020 gives 1 April 2019. In year 1 there is no earlier year, so the origin may
      // then lie after the anchor.
      if (a >= 100 && a <= 111) {
        int fm = a - 99;
        return m < fm ? (y > 1 ? first_of(y - 1, fm) : first_of(y, fm)) : first_of(y, fm);
      }
      if (a >= 3) return first_of(y, 1);
      // An anchor on the last day of a month is taken as the end of a period: for a quarterly
      // grid, 31 March goes to 1 April and back one quarter to 1 January. If that leaves the
      // calendar, the first of the anchor's month is used.
      if (d == days_in_month(y, m)) {
        CalDate next{anchor.day + 1, 0};
        date_shift(next, g.unit, -1, true);
        return next.day >= 0 ? next : first_of(y, m);
      }
      return first_of(y, m);
    case FreqMonthly: case FreqSemiMonthly: case FreqTenDaily: case FreqSixthMonthly:
      return first_of(y, m);
    case FreqFortnightly: {
      // Alignments 200 to 213 pick day 1 to 14 of the fortnight, others from 4 up pick day 1, and
      // lower ones keep the anchor day itself.
      int target = a >= 200 && a <= 213 ? a - 199 : (a >= 4 ? 1 : 0);
      if (target == 0) return o;
      o.day -= static_cast<int32_t>(floor_divmod(fortnight_day(anchor.day) - target, 14).rem);
      return o;
    }
    case FreqWeekly: {
      int target = a >= 200 && a <= 206 ? a - 199 : (a >= 4 ? 1 : 0);
      if (target == 0) return o;
      // Goes back to the latest target weekday at or before the anchor. Alignment 202 is weekday
      // 3, so a Monday anchor gives 1 - 3 = -2, remainder 5, and moves back five days to
      // Wednesday.
      o.day -= static_cast<int32_t>(floor_divmod(weekday_of(anchor.day) - target, 7).rem);
      return o;
    }
    default: return o;
  }
}

double as_day_number(const CalDate& d) { return d.day + static_cast<double>(d.ms) / kMsPerDay; }

}  // namespace

bool grid_set(FreqGrid& g, int unit, int mult, const DayTimeRange* range, CalDate anchor,
              int alignment, bool normalize) {
  const bool anchor_undated = anchor.day < 0 && anchor.ms >= 0;
  // The anchor must be of the same kind as the unit: an observation number for FreqUndated, a real
  // date for the other units. FreqNone accepts either.
  if (unit == FreqUndated ? !anchor_undated : (unit != FreqNone && anchor.day < 0)) {
    grid_clear(g);
    return false;
  }
  if (mult < 1) mult = 1;
  if (normalize) {
    int64_t m = mult;
    freq_unit_normalize(unit, m);
    mult = static_cast<int>(m);
  }
  g.unit = unit;
  g.mult = mult;
  g.alignment = alignment;
  g.inner_keep = g.inner_cycle = g.outer_keep = g.outer_cycle = 0;
  // A range is used only for units that can carry a filter and is ignored for the others. The
  // origin is then the fixed default, and the anchor only decides which period is number 0.
  if (range && grid_has_filter_unit(g)) {
    g.origin = kDefaultDatedOrigin;
    g.anchored = 1;
    g.offset = 0;
    if (!grid_set_bounds(g, range->first_day, range->last_day, range->first_ms, range->last_ms, false, false)) {
      grid_clear(g);
      return false;
    }
  } else {
    if (unit == FreqNone) return true;
    g.origin = anchor;
    g.anchored = 1;
    if (!anchor_undated) g.origin.ms = 0;
    // Alignment 1 makes the anchor day itself the start of period 0, so no offset is needed.
    if (alignment == 1 || unit == FreqUndated) {
      g.offset = 0;
      return true;
    }
    g.origin = aligned_origin(g, anchor);
  }
  // Must be zero before the call below: grid_set_bounds may have changed it, and freq_period_of
  // subtracts it.
  g.offset = 0;
  if (as_day_number(anchor) != as_day_number(g.origin)) {
    int p = freq_period_of(g, anchor, false, nullptr);
    if (p == kIntNA) {
      grid_clear(g);
      return false;
    }
    // The anchor's raw index becomes the offset, which makes its period 0. For a Monday to Friday
    // range and anchor 2001-01-10, 9 days from the origin are one week and 2 days, so 5 + 2 = 7.
    g.offset = p;
  }
  return true;
}

bool grid_set_bounds(FreqGrid& g, int first_day, int last_day, int first_ms, int last_ms,
                     bool allow_five_day, bool round_start_up) {
  if (!grid_has_filter_unit(g)) {
    // A weekly grid has no filter; only its starting weekday can move. The other bounds are
    // ignored, and false also means that it already started on that day.
    if (g.unit != FreqWeekly || g.origin.day < 0 || first_day < 1 || first_day > 7) return false;
    int k = first_day - weekday_of(g.origin.day);
    if (k == 0) return false;
    g.origin.day += k;
    return true;
  }
  if (first_day < 1 || first_day > 7 || last_day < 1 || last_day > 7 || first_ms < 0 || last_ms < 0 ||
      first_ms >= kMsPerDay || last_ms >= kMsPerDay)
    return false;
  int64_t n = freq_unit_per_day(g.unit);
  // The steps must divide the day evenly, because the filter repeats the same number of steps each
  // day: 5-hour steps do not fit into 24 hours. Up to here a false return leaves the grid
  // unchanged.
  if (n % g.mult != 0) return false;
  n /= g.mult;
  g.inner_keep = g.inner_cycle = g.outer_keep = g.outer_cycle = 0;
  bool window = false;
  if (g.unit >= FreqHourly && g.unit <= FreqMillisecond) {
    int64_t len = freq_unit_ms(g.unit) * g.mult;
    // Both bounds snap to step starts, so lm is the start of the last kept step. Hourly from 09:30
    // to 16:59 gives 9 and 16, or 10 and 16 with round_start_up.
    int64_t fm = round_start_up ? ((first_ms + len - 1) / len) * len : (first_ms / len) * len;
    int64_t lm = (last_ms / len) * len;
    if (fm >= kMsPerDay) fm = 0;
    if (fm > 0 || lm < kMsPerDay - len) {
      int64_t s = fm - g.origin.ms;
      g.origin.ms = static_cast<int32_t>(fm);
      // Moving the origin later lowers the step count by s / len; lowering the offset equally
      // keeps the numbers of periods in the first window unchanged.
      g.offset -= static_cast<int32_t>(s / len);
      g.inner_cycle = static_cast<int32_t>(n);
      // A window past midnight gets a day added: hourly 22:00 to 01:59 gives 1 - 22 + 24 + 1 = 4
      // kept steps.
      g.inner_keep = static_cast<int32_t>((lm - fm + (lm < fm ? kMsPerDay : 0)) / len + 1);
      window = true;
    }
  } else if (g.unit == FreqMsOffset) {
    return false;
  }
  if (first_day <= 1 && last_day >= 7) return true;
  int k = first_day - weekday_of(g.origin.day);
  // The origin has to fall on the first kept weekday, since the index arithmetic expects the kept
  // steps at the front of each cycle. The offset follows in kept steps per day.
  g.origin.day += k;
  g.offset -= static_cast<int32_t>(k * (window ? g.inner_keep : n));
  // Number of kept days, with a week added when the run wraps: 6 to 2 gives 4.
  int t = last_day - first_day + 1 + (last_day < first_day ? 7 : 0);
  if (g.unit == FreqDaily7) {
    if (allow_five_day && first_day == 1 && last_day == 5) {
      g.unit = FreqDaily5;
      g.inner_cycle = 0;
    } else {
      g.inner_keep = t;
      g.inner_cycle = 7;
    }
  } else if (window) {
    // With a time window the inner pair covers the day and the outer pair the week, both in
    // unfiltered steps. Hourly from Monday to Friday gives keep 120 of cycle 168. Without a window
    // the inner pair takes this weekly role.
    g.outer_cycle = static_cast<int32_t>(7 * n);
    g.outer_keep = static_cast<int32_t>(t * n);
  } else {
    g.inner_cycle = static_cast<int32_t>(7 * n);
    g.inner_keep = static_cast<int32_t>(t * n);
  }
  return true;
}

bool grid_get_bounds(const FreqGrid& g, int& first_day, int& last_day, int& first_ms, int& last_ms,
                     bool five_day_as_weekdays) {
  // Starts from the full range, which stands when there is no filter. On a false return the
  // outputs do not describe the grid's filter.
  first_day = 1;
  last_day = 7;
  first_ms = 0;
  last_ms = kMsPerDay - 1;
  if (g.inner_cycle == 0) {
    if (five_day_as_weekdays && g.unit == FreqDaily5) last_day = 5;
    return true;
  }
  if (!grid_has_filter_unit(g)) return false;
  int64_t per_day = freq_unit_per_day(g.unit);
  if (per_day % g.mult != 0) return false;
  int64_t n = per_day / g.mult;
  int64_t days;
  // The cycle length tells the two filter kinds apart: one day of steps is a time window, with
  // weekdays possibly in the outer pair, while seven days of steps is a weekday filter alone.
  if (g.inner_cycle == n) {
    int64_t fm = g.origin.ms;
    int64_t lm = fm + int64_t{g.mult} * g.inner_keep * freq_unit_ms(g.unit) - 1;
    // An end beyond midnight is taken back a day, which yields last_ms below first_ms, the wrapped
    // form of a range.
    if (lm > kMsPerDay - 1) lm -= kMsPerDay;
    first_ms = static_cast<int>(fm);
    last_ms = static_cast<int>(lm);
    if (g.outer_cycle == 0) return true;
    if (g.outer_cycle != 7 * n) return false;
    days = g.outer_keep / g.inner_cycle;
  } else {
    if (g.inner_cycle != 7 * n) return false;
    days = g.inner_keep / n;
  }
  first_day = weekday_of(g.origin.day);
  last_day = static_cast<int>(first_day + days - 1);
  if (last_day > 7) last_day -= 7;
  return true;
}

// Bounds may be null, otherwise it must hold four values. They are written only for a filtered
// grid, so a caller has to preset them for the unfiltered case.
int grid_get_code(const FreqGrid& g, int* bounds) {
  int code = freq_code_from_unit(g.unit, g.mult);
  if (code == kFreqCodeNone || g.inner_cycle == 0) return code;
  int b[4];
  if (!grid_has_filter_unit(g) || !grid_get_bounds(g, b[0], b[1], b[2], b[3], false)) return kFreqCodeNone;
  if (bounds)
    for (int i = 0; i < 4; ++i) bounds[i] = b[i];
  return code;
}

bool grid_matches_bounds(const FreqGrid& g, int first_day, int last_day, int first_ms, int last_ms) {
  if (!grid_has_filter_unit(g)) return true;
  int fd, ld, fm, lm;
  if (!grid_get_bounds(g, fd, ld, fm, lm, false)) return false;
  int64_t u = freq_unit_ms(g.unit);
  // Times are compared in whole units, so on an hourly grid 09:30 matches a window starting at
  // 09:00.
  return fd == first_day && ld == last_day && fm / u == first_ms / u && lm / u == last_ms / u;
}

bool grid_is_simple(const FreqGrid& g) {
  switch (g.unit) {
    case FreqSemiMonthly: case FreqTenDaily: case FreqFortnightly: case FreqHourly:
    case FreqMinutely: case FreqSecondly: case FreqMillisecond:
      return false;
    default:
      return g.mult == 1 && g.inner_cycle == 0;
  }
}

bool grid_has_natural_origin(const FreqGrid& g) {
  if (g.unit == FreqNone || g.unit == FreqUndated) return true;
  // These two origins count as natural for any unit, before the calendar rules of the unit are
  // applied.
  if (g.origin == kDefaultDatedOrigin || g.origin == kMultiYearOrigin) return true;
  if (g.origin.day < 0) return false;
  int y, m, d;
  date_ymd(g.origin.day, y, m, d);
  switch (g.unit) {
    case FreqAnnual: return m == 1 && d == 1;
    case FreqSemiAnnual: return d == 1 && (m == 1 || m == 7);
    case FreqQuarterly: return d == 1 && (m - 1) % 3 == 0;
    case FreqMonthly: return d == 1;
    case FreqSemiMonthly: return d == 1 || d == 16;
    case FreqTenDaily: return d == 1 || d == 11 || d == 21;
    case FreqSixthMonthly: return d % 5 == 1;
    case FreqFortnightly: return fortnight_day(g.origin.day) == 1;
    case FreqWeekly: return weekday_of(g.origin.day) == 1;
    default: return true;
  }
}

bool grid_is_shifted_undated(const FreqGrid& g) {
  // True when period 0 is some observation other than number 1.
  return g.unit == FreqUndated && !(freq_date_of(g, 0, false) == kUndatedOrigin);
}

int freq_period_of(const FreqGrid& g, CalDate date, bool round_up, bool* moved) {
  if (moved) *moved = false;
  if (g.unit == FreqNone) return kIntNA;
  int64_t n;
  bool weekend = false;
  if (!date_diff64(n, date, g.origin, g.unit, round_up ? kRoundUp : kRoundDown, &weekend, true)) return kIntNA;
  if (weekend && g.unit == FreqDaily5 && moved) *moved = true;
  if (g.mult != 1) n = div_round(n, g.mult, round_up);
  if (g.inner_cycle != 0) {
    // The outer filter goes first because its counts are in unfiltered steps. Hourly, Monday to
    // Friday, keep 8 of 24 and 120 of 168: step 169 becomes 120 + 1 = 121, and the inner pair then
    // makes it 5 * 8 + 1 = 41.
    if (g.outer_cycle != 0 && g.outer_keep > 0) {
      DivMod q = floor_divmod(n, g.outer_cycle);
      if (q.rem >= g.outer_keep) {
        if (moved) *moved = true;
        q.quot += 1;
        q.rem = 0;
      }
      n = q.quot * g.outer_keep + q.rem;
    }
    if (g.inner_keep > 0) {
      DivMod q = floor_divmod(n, g.inner_cycle);
      // A step in the gap is carried to the first kept step of the next cycle: remainder 9 with
      // keep 8 gives the start of the next day's window.
      if (q.rem >= g.inner_keep) {
        if (moved) *moved = true;
        q.quot += 1;
        q.rem = 0;
      }
      n = q.quot * g.inner_keep + q.rem;
    }
  }
  n -= g.offset;
  // INT32_MIN is refused along with values that do not fit into an int.
  if (n <= INT32_MIN || n > INT32_MAX) return kIntNA;
  return static_cast<int>(n);
}

namespace {
// The grid step of a period index.
int64_t grid_step_of(const FreqGrid& g, int64_t index) {
  int64_t a = index + g.offset;
  // Undoes freq_period_of in the opposite order, inner pair before outer: index 41 gives 5 * 24 +
  // 1 = 121, then 168 + 1 = 169.
  if (g.inner_cycle != 0 && g.inner_keep > 0) {
    DivMod q = floor_divmod(a, g.inner_keep);
    a = q.quot * g.inner_cycle + q.rem;
    if (g.outer_cycle != 0 && g.outer_keep > 0) {
      DivMod r = floor_divmod(a, g.outer_keep);
      a = r.quot * g.outer_cycle + r.rem;
    }
  }
  return a;
}

CalDate shifted_origin(const FreqGrid& g, int64_t steps) {
  CalDate d = g.origin;
  date_shift(d, g.unit, steps * g.mult, true);
  return d;
}

CalDate less_one_ms(CalDate d) {
  // A missing date passes through unchanged, so an overflow is still visible to the caller.
  if (d.day < 0 && d.ms < 0) return d;
  date_shift(d, FreqMsOffset, -1, false);
  return d;
}
}  // namespace

void grid_period_bounds(const FreqGrid& g, CalDate& start, CalDate& end, int64_t index, bool inclusive_end) {
  if (g.unit == FreqNone) {
    start = end = kMissingDate;
    return;
  }
  int64_t a = grid_step_of(g, index);
  start = shifted_origin(g, a);
  // A Friday period ends at the start of Saturday; one more step of this unit would reach Monday
  // and take in the weekend.
  if (g.unit == FreqDaily5) {
    end = start;
    if (end.day >= 0) date_shift(end, FreqDaily7, 1, false);
  } else {
    // Uses the next step, not the next index, so the last period before a gap ends where the gap
    // begins: the 16:00 hour ends at 17:00 and not at the next day's 09:00.
    end = shifted_origin(g, a + 1);
  }
  if (inclusive_end) end = less_one_ms(end);
}

CalDate freq_date_of(const FreqGrid& g, int64_t index, bool end) {
  if (g.unit == FreqNone) return kMissingDate;
  if (!end) return shifted_origin(g, grid_step_of(g, index));
  CalDate s, e;
  grid_period_bounds(g, s, e, index, true);
  return e;
}

CalDate freq_round_date(const FreqGrid& g, CalDate date, bool round_up, bool end, bool* moved) {
  if (moved) *moved = false;
  if (date == kMissingDate) return date;
  // Undated values are rounded only on an undated grid with a shifted origin, and dated values
  // only when the grid is not of that kind. Other combinations return the date as it came.
  if ((date.day < 0) != grid_is_shifted_undated(g)) return date;
  int p = freq_period_of(g, date, round_up, moved);
  if (p == kIntNA) return kMissingDate;
  return freq_date_of(g, p, end);
}

int grid_index_from(const FreqGrid& g, const FreqGrid& other, int index, bool end) {
  // For a start, rounding up gives the first period of g that does not begin before the other
  // period does.
  if (!end) return freq_period_of(g, freq_date_of(other, index, false), true, nullptr);
  bool moved = false;
  int p = freq_period_of(g, freq_date_of(other, index, true), false, &moved);
  // An end that falls in a gap was carried forward, so one is taken off to get the last period
  // before it: a week ending on Sunday maps to Friday on a Monday to Friday grid.
  return (moved && p != kIntNA) ? p - 1 : p;
}

void grid_cycle_position(const FreqGrid& g, int index, int level, int& quotient, int& remainder) {
  quotient = remainder = 0;
  int64_t a = int64_t{index} + g.offset, div = 0;
  if (level == 1 && g.inner_cycle != 0) div = g.inner_keep;
  else if (level == 2 && g.inner_cycle != 0 && g.outer_cycle != 0) div = int64_t{g.outer_keep / g.inner_cycle} * g.inner_keep;
  if (div <= 0) return;
  DivMod q = floor_divmod(a, div);
  quotient = static_cast<int>(q.quot);
  remainder = static_cast<int>(q.rem);
}

void freq_year_period(const FreqGrid& g, CalDate date, bool end, int& year, int& period) {
  year = period = -1;
  if (g.unit == FreqNone || g.unit == FreqUndated || date.day < 0) return;
  int b = freq_period_of(g, date, false, nullptr);
  if (b == kIntNA) return;
  // The year is that of the period's start, or of its last millisecond with end. A week from 30
  // December 2019 to 5 January 2020 belongs to 2019 by its start, but is period 1 of 2020 by its
  // end.
  CalDate at = freq_date_of(g, b, end);
  if (at.day < 0) return;
  int y, doy;
  year_and_day_of_year(at.day, y, doy);
  int d = freq_period_of(g, CalDate{date_from_ydoy(y, 1), 0}, !end, nullptr);
  if (d == kIntNA) return;
  if (b - d < 0) {
    if (y <= 1) return;
    --y;
    d = freq_period_of(g, CalDate{date_from_ydoy(y, 1), 0}, true, nullptr);
    if (d == kIntNA) return;
  }
  year = y;
  period = b - d + 1;
}

bool grid_date_from_year_period(const FreqGrid& g, CalDate& out, int year, int period, bool period_end,
                                int pivot, bool by_end) {
  out = kMissingDate;
  if (g.unit == FreqNone || g.unit == FreqUndated) return false;
  year = window_year(year, pivot);
  int j = date_from_ydoy(year, 1);
  if (j < 0) return false;
  // Period 1 is the first one starting in the year, or with by_end the one that contains January
  // 1, which matches the numbering of freq_year_period.
  int d = freq_period_of(g, CalDate{j, 0}, !by_end, nullptr);
  if (d == kIntNA) return false;
  CalDate start = freq_date_of(g, int64_t{d} + period - 1, false);
  if (start.day < 0) return false;
  int y, doy;
  year_and_day_of_year(start.day, y, doy);
  // A period number beyond the year is refused: monthly period 13 would start in the next year.
  // out stays missing then.
  if (y > year) return false;
  out = period_end ? freq_date_of(g, int64_t{d} + period - 1, true) : start;
  return out.day >= 0;
}

double freq_conversion_ratio(const FreqGrid& g, int unit, int mult) {
  int k2 = unit, k1 = g.unit;
  int64_t n2 = mult, n1 = g.mult;
  freq_unit_to_base(k2, n2);
  freq_unit_to_base(k1, n1);
  if ((k1 == FreqUndated) != (k2 == FreqUndated) || n1 == 0) return na_double();
  // Links the two bases by an average length: 365.25 days divided by 72 sixth-months.
  constexpr double kMsPerSixthMonth = 438300000.0;
  double r = static_cast<double>(n2) / static_cast<double>(n1);
  if (k2 == FreqMillisecond && k1 == FreqSixthMonthly) r /= kMsPerSixthMonth;
  else if (k2 == FreqSixthMonthly && k1 == FreqMillisecond) r *= kMsPerSixthMonth;
  if (g.unit == FreqDaily5 && r >= 7) r *= 5.0 / 7.0;
  // The filter share applies only when the other period spans at least a whole cycle. For hourly
  // periods kept 8 of 24 and 120 of 168, a week goes from 168 to 120 to 40 and a day from 24 to 8,
  // while a single hour stays 1.
  if (g.outer_cycle != 0 && r >= g.outer_cycle) r = r * g.outer_keep / g.outer_cycle;
  if (g.inner_cycle != 0 && r >= g.inner_cycle) r = r * g.inner_keep / g.inner_cycle;
  return r;
}

}  // namespace tabrix::cal
