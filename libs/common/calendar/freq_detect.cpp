/*
 * Infers a frequency grid from a series of date values. freq_detect trims missing ends, finds the
 * finest calendar part in which the dates differ, takes the greatest common divisor of the steps
 * as multiplier, and then tries coarser units and a weekday and time-of-day filter. count_on_grid
 * measures duplicates and gaps on the result, and too many gaps lead to a trial of standard
 * frequencies. The steps depend on their order: month ends are shifted before the unit is chosen,
 * and the origin is shifted back after the unit is final.
 */
#include "libs/common/calendar/freq_detect.h"

#include <cstdlib>
#include <numeric>
#include <vector>

#include "libs/common/calendar/date_repr.h"

namespace tabrix::cal {

namespace {

bool is_undated(const CalDate& d) { return d.day < 0 && d.ms >= 0; }
bool is_missing(const CalDate& d) { return d == kMissingDate; }
bool earlier(const CalDate& a, const CalDate& b) { return a.day < b.day || (a.day == b.day && a.ms < b.ms); }

bool is_month_end(const CalDate& d) {
  int y, m, dom;
  date_ymd(d.day, y, m, dom);
  return dom == days_in_month(y, m);
}

// The last day of its month by the month lengths of a common year.
bool is_common_year_month_end(const CalDate& d) {
  // February 28 passes in leap years too, and February 29 does not.
  static const int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int y, m, dom;
  date_ymd(d.day, y, m, dom);
  return dom == kLengths[m - 1];
}

struct Parts {
  int month, day, hour, minute, second, ms;
};

Parts parts_of(const CalDate& d) {
  int y, m, dom;
  date_ymd(d.day, y, m, dom);
  return {m, dom, d.ms / kMsPerHour, (d.ms / kMsPerMinute) % 60, (d.ms / kMsPerSecond) % 60, d.ms % 1000};
}

// The finest unit at which date differs from the reference, starting at the current unit.
int refine_unit(int unit, const Parts& ref, const Parts& p) {
  // The tests run from coarse to fine and rely on the numeric order of the units; each can pick up
  // where the one before left off. March against June becomes semi-annual, then quarterly since 3
  // % 6 differs from 6 % 6, and stops there because both are 0 modulo 3. January against July
  // stays semi-annual.
  if (unit <= FreqAnnual && p.month != ref.month) unit = FreqSemiAnnual;
  if (unit <= FreqSemiAnnual && p.month % 6 != ref.month % 6) unit = FreqQuarterly;
  if (unit <= FreqQuarterly && p.month % 3 != ref.month % 3) unit = FreqMonthly;
  if (unit <= FreqMonthly && p.day != ref.day) unit = FreqDaily7;
  if (unit <= FreqDaily7 && p.hour != ref.hour) unit = FreqHourly;
  if (unit <= FreqHourly && p.minute != ref.minute) unit = FreqMinutely;
  if (unit <= FreqMinutely && p.second != ref.second) unit = FreqSecondly;
  if (unit <= FreqSecondly && p.ms != ref.ms) unit = FreqMillisecond;
  return unit;
}

struct Observations {
  std::vector<CalDate> dates;     // from the first to the last valid date
  std::vector<uint8_t> noStep;    // no step from this observation to the next
  int leading = 0;                // positions dropped before the first valid date
};

// Counts on a grid: duplicates, gaps and step bounds between consecutive observations. With
// rejectClash, false as soon as two different dates fall in one period.
bool count_on_grid(const FreqGrid& g, const Observations& obs, FreqDetectCounts& c, bool rejectClash) {
  c.duplicates = c.gaps = 0;
  bool stepSeen = false;
  int minStep = 0, maxStep = 0;
  for (size_t i = 0; i + 1 < obs.dates.size(); ++i) {
    if (obs.noStep[i]) continue;
    const int a = freq_period_of(g, obs.dates[i], false, nullptr);
    const int b = freq_period_of(g, obs.dates[i + 1], false, nullptr);
    if (a == kIntNA || b == kIntNA) continue;
    if (a == b) {
      if (rejectClash && !(obs.dates[i] == obs.dates[i + 1])) return false;
      ++c.duplicates;
      continue;
    }
    const int d = b - a;
    // A step of 3 periods skips 2; a backward step counts by its size.
    c.gaps += std::abs(d) - 1;
    if (rejectClash && d < 0) continue;
    if (!stepSeen) {
      minStep = maxStep = d;
      stepSeen = true;
    } else {
      minStep = std::min(minStep, d);
      maxStep = std::max(maxStep, d);
    }
  }
  c.min_step = stepSeen ? minStep : 0;
  c.max_step = stepSeen ? maxStep : 0;
  return true;
}

// Ten-daily or semi-monthly, when every date is the start of its own period on that grid.
bool try_subdaily_month(FreqGrid& out, int unit, const Observations& obs, const CalDate& earliest) {
  // The origin is the date that opens the first run of two 10-day steps, or of one 15-day step.
  // out is written only after each date has proved to round to itself, so on failure the caller
  // keeps its day grid.
  const int needed = unit == FreqTenDaily ? 2 : 1;
  const int step = unit == FreqTenDaily ? 10 : 15;
  size_t start = obs.dates.size();
  for (size_t i = 0; i + needed < obs.dates.size() && start == obs.dates.size(); ++i) {
    bool run = true;
    for (int k = 0; k < needed && run; ++k) {
      int d = 0;
      run = !obs.noStep[i + k] && date_diff(d, obs.dates[i + k + 1], obs.dates[i + k], FreqDaily7, kRoundTowardZero,
                                            nullptr, true) &&
            d == step;
    }
    if (run) start = i;
  }
  if (start == obs.dates.size()) return false;
  FreqGrid g;
  grid_init(g, unit, 1, obs.dates[start], 0, false);
  for (const CalDate& d : obs.dates)
    if (!(freq_round_date(g, d, false, false, nullptr) == d)) return false;
  g.offset = freq_period_of(g, earliest, false, nullptr);
  if (g.offset == kIntNA) return false;
  out = g;
  return true;
}

}  // namespace

// index, when given, maps positions to values, while marks are read by position; a mark above 1
// means no step from that observation to the next. False leaves out and counts untouched, and
// results when there is no valid date or one is missing between valid ones.
bool freq_detect(FreqGrid& out, int count, const double* values, const int* index, const uint8_t* marks,
                 FreqDetectCounts& counts, bool anchored) {
  // 1. The range from the first to the last valid date.
  auto date_at = [&](int i) { return date_split_ms(values[index ? index[i] : i]); };
  int first = 0, last = count - 1;
  while (first < count && is_missing(date_at(first))) ++first;
  while (last >= first && is_missing(date_at(last))) --last;
  if (first > last) return false;
  Observations obs;
  obs.leading = first;
  for (int i = first; i <= last; ++i) {
    obs.dates.push_back(date_at(i));
    obs.noStep.push_back(marks && marks[i] > 1 ? 1 : 0);
  }
  const int n = static_cast<int>(obs.dates.size());
  for (const CalDate& d : obs.dates)
    if (is_missing(d)) return false;

  // 2. Month ends count as the start of the next period.
  bool monthEnd = !is_undated(obs.dates[0]);
  for (const CalDate& d : obs.dates)
    if (is_undated(d) || !is_month_end(d) || d.ms != obs.dates[0].ms) monthEnd = false;
  if (monthEnd)
    for (CalDate& d : obs.dates) d = CalDate{d.day + 1, 0};

  // 3. The unit: the finest level at which any date differs from the first.
  int unit = is_undated(obs.dates[0]) ? FreqUndated : FreqAnnual;
  CalDate earliest = obs.dates[0], latest = obs.dates[0];
  if (unit != FreqUndated) {
    const Parts ref = parts_of(obs.dates[0]);
    for (const CalDate& d : obs.dates) {
      if (is_undated(d)) {
        unit = FreqUndated;
        break;
      }
      unit = refine_unit(unit, ref, parts_of(d));
      if (earlier(d, earliest)) earliest = d;
      if (earlier(latest, d)) latest = d;
    }
  }
  if (unit == FreqUndated) {
    // The loop above stops at the first undated value, so the range is taken afresh over the whole
    // series.
    earliest = latest = obs.dates[0];
    for (const CalDate& d : obs.dates) {
      if (earlier(d, earliest)) earliest = d;
      if (earlier(latest, d)) latest = d;
    }
  }

  // 4. The multiplier: the greatest common divisor of the steps.
  int mult = 0, tens = 0, fifteens = 0, minStep = 0, maxStep = 0;
  bool stepSeen = false;
  for (int i = 0; i + 1 < n; ++i) {
    if (obs.noStep[i]) continue;
    int step = 0;
    if (!date_diff(step, obs.dates[i + 1], obs.dates[i], unit, kRoundTowardZero, nullptr, true)) continue;
    step = std::abs(step);
    if (step == 0) continue;
    if (step == 10) ++tens;
    if (step == 15) ++fifteens;
    // Starting from 0 works because gcd(0, step) is step. Daily steps of 7, 14 and 21 give 7,
    // which becomes weekly below.
    mult = std::gcd(mult, step);
    if (!stepSeen) {
      minStep = maxStep = step;
      stepSeen = true;
    } else {
      minStep = std::min(minStep, step);
      maxStep = std::max(maxStep, step);
    }
  }
  if (!stepSeen) {
    mult = 1;
    // A lone date has no step, so its time of day picks the unit: 09:30:15 gives secondly, 09:30
    // minutely and midnight daily.
    if (n == 1 && obs.leading == 0 && unit != FreqUndated) {
      const int ms = obs.dates[0].ms;
      unit = ms % kMsPerMinute != 0 ? FreqSecondly : ms != 0 ? FreqMinutely : FreqDaily7;
    }
  }
  if (unit == FreqUndated) mult = 1;
  if (unit == FreqAnnual && is_common_year_month_end(earliest)) {
    int y, m, dom;
    date_ymd(earliest.day, y, m, dom);
    const int nextMonth = m == 12 ? 1 : m + 1;
    CalDate moved{0, earliest.ms};
    if (date_from_ymd(moved, y + (m == 12 ? 1 : 0) + 1 - mult, nextMonth, 1, kNoWindow)) earliest = moved;
  }

  // 5. The grid starts at the earliest date.
  FreqGrid g;
  grid_init(g, unit, mult, unit == FreqUndated ? kUndatedZero : earliest, 0, false);
  if (unit == FreqUndated) g.origin = earliest;

  // 6. Coarser units.
  if (unit == FreqDaily7) {
    // 14 is tested before 7, which would accept its multiples as well.
    if (mult % 14 == 0) {
      grid_init(g, FreqFortnightly, mult / 14, earliest, 0, false);
      minStep /= 14, maxStep /= 14;
    } else if (mult % 7 == 0) {
      grid_init(g, FreqWeekly, mult / 7, earliest, 0, false);
      minStep /= 7, maxStep /= 7;
    } else if (minStep >= 8 && tens > n / 2) {
      // Dates on the 1st, 11th and 21st are 10, 10 and then 8 to 11 days apart, hence the lower
      // bound of 8.
      try_subdaily_month(g, FreqTenDaily, obs, earliest);
    } else if (minStep >= 13 && fifteens > n / 4) {
      // From the 1st to the 16th is 15 days, and on to the next 1st 13 to 16, hence the lower
      // bound of 13.
      try_subdaily_month(g, FreqSemiMonthly, obs, earliest);
    }
  } else if (unit == FreqMonthly) {
    // Steps across a noStep break are left out of mult, so dates in unlike months can still yield
    // a multiplier such as 12.
    if (mult % 12 == 0) grid_init(g, FreqAnnual, mult / 12, earliest, 0, false);
    else if (mult % 6 == 0) grid_init(g, FreqSemiAnnual, mult / 6, earliest, 0, false);
    else if (mult % 3 == 0) grid_init(g, FreqQuarterly, mult / 3, earliest, 0, false);
  }
  if (monthEnd && g.unit >= FreqAnnual && g.unit <= FreqMonthly) {
    // Undoes the month-end shift for the origin: January 31 was treated as February 1, and moving
    // a monthly origin back to January 1 puts that date inside the first period.
    CalDate o = g.origin;
    if (date_shift(o, g.unit, -static_cast<int64_t>(g.mult), false)) g.origin = o;
  }

  // 7. Weekday and time-of-day filter of daily and intraday grids.
  if (g.unit == FreqDaily7 || (g.unit >= FreqHourly && g.unit <= FreqMillisecond)) {
    int firstWd = 7, lastWd = 1, firstMs = kMsPerDay - 1, lastMs = 0;
    for (const CalDate& d : obs.dates) {
      const int wd = weekday_of(d.day);
      firstWd = std::min(firstWd, wd);
      lastWd = std::max(lastWd, wd);
      firstMs = std::min(firstMs, d.ms);
      lastMs = std::max(lastMs, d.ms);
    }
    const int days = latest.day - earliest.day;
    // Under a week of data that does not cross from Sunday to Monday cannot show which weekdays
    // are left out, so the whole week is allowed.
    if (days < 7 && weekday_of(latest.day) >= weekday_of(earliest.day)) firstWd = 1, lastWd = 7;
    const double weekShare = (lastWd - firstWd + 1) / 7.0;
    // Weighs the days the weekday range would hold against the observations. 16 weekday dates from
    // a Monday to the Monday three weeks later give 5 / 7 * 21 / 16, about 0.94, which is dense.
    const bool dense = weekShare * days / n <= 2;
    if (dense) {
      if (g.unit == FreqDaily7 && firstWd == 1 && lastWd == 5) g.unit = FreqDaily5;
      else grid_set_bounds(g, firstWd, lastWd, firstMs, lastMs, false, false);
    } else if (g.unit == FreqDaily7 && lastWd <= 5) {
      g.unit = FreqDaily5;
    }
  }

  // 8. Counts on the result.
  count_on_grid(g, obs, counts, false);
  // Two dates three days apart yield multiplier 3 from a single step. Such a grid goes back to
  // multiplier 1, and the offset is scaled because it now counts shorter periods.
  if ((g.unit == FreqDaily5 || g.unit == FreqDaily7) && g.mult > 1 && (counts.min_step > 1 || n == 2)) {
    const int m = g.mult;
    g.mult = 1;
    g.inner_cycle *= m;
    g.outer_cycle *= m;
    g.offset *= m;
    count_on_grid(g, obs, counts, false);  // restated in periods of the returned grid
  }
  counts.regular = true;

  // 9. A standard frequency when the detected grid leaves too many gaps.
  if (g.unit != FreqUndated && counts.gaps >= 2 * n) {
    static const int kCandidates[] = {FreqAnnual, FreqSemiAnnual, FreqQuarterly, FreqMonthly,
                                      FreqFortnightly, FreqWeekly, FreqDaily5, FreqDaily7,
                                      FreqHourly, FreqMinutely, FreqSecondly};
    // Candidates run from coarse to fine. One that puts two different neighbouring dates in the
    // same period is passed over; the first without such a clash decides alone, as the loop ends
    // there whether or not it is adopted.
    for (int candidate : kCandidates) {
      FreqGrid c;
      grid_init(c, candidate, 1, kDefaultDatedOrigin, 0, false);
      FreqDetectCounts cc;
      if (!count_on_grid(c, obs, cc, true)) continue;
      if (cc.gaps < counts.gaps && cc.duplicates <= counts.duplicates && cc.duplicates < n && cc.gaps < n) {
        // The candidate keeps a default origin, so the offset is what makes the earliest date
        // observation 0.
        c.offset = freq_period_of(c, earliest, false, nullptr);
        g = c;
        counts = cc;
        counts.regular = false;
      }
      break;
    }
  }

  // 10.
  g.anchored = anchored ? 1 : 0;
  out = g;
  return true;
}

}  // namespace tabrix::cal
