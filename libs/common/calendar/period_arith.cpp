/*
 * Does the arithmetic of frequency units on dates: shifting a date by a count, counting units
 * between two dates, and converting between unit names, lengths and positions in a year. A date is
 * a day number plus milliseconds; a negative day marks an undated or missing value, which takes
 * its own branch. Month-based units go through year and month, weekly and daily ones through day
 * numbers, and finer ones through days and milliseconds. Differences are first truncated toward
 * zero with a remainder of the same sign, which the rounding step then uses.
 */
#include "libs/common/calendar/period_arith.h"

#include <cmath>
#include <cstring>

#include "libs/common/text/text_helpers.h"

namespace tabrix::cal {
namespace {

// No shift of this many units of any kind stays inside the calendar; refusing it up front keeps
// every product below in 64 bits.
constexpr int64_t kMaxShiftCount = 1000000000000000LL;

// Adds (sign > 0) or removes whole days and a millisecond remainder below one day.
bool add_days_and_ms(CalDate& d, bool positive, int64_t days, int64_t rem_ms) {
  // One carry is enough because both d.ms and rem_ms are below a day: 23:00 plus 2 hours is
  // 90000000 ms, so 3600000 ms on the next day. The date is written only after the range check.
  int64_t day = d.day, ms = d.ms;
  if (positive) {
    ms += rem_ms;
    if (ms >= kMsPerDay) {
      ms -= kMsPerDay;
      ++day;
    }
    day += days;
  } else {
    ms -= rem_ms;
    if (ms < 0) {
      ms += kMsPerDay;
      --day;
    }
    day -= days;
  }
  if (!day_in_range(day)) return fail_date(d);
  d.day = static_cast<int32_t>(day);
  d.ms = static_cast<int32_t>(ms);
  return true;
}

// Moves by whole months first, rounded down, then adds the rest as days counted in months of 30.
// One semi-month back from 20 March is step -1, so 20 February, plus -15 + 30 = 15 days: 7 March
// in a common year.
bool shift_months(CalDate& d, int unit, int64_t n) {
  int64_t step = 0;
  switch (unit) {
    case FreqAnnual: step = 12 * n; break;
    case FreqSemiAnnual: step = 6 * n; break;
    case FreqQuarterly: step = 3 * n; break;
    case FreqMonthly: step = n; break;
    case FreqSemiMonthly: step = floor_divmod(n, 2).quot; break;
    case FreqTenDaily: step = floor_divmod(n, 3).quot; break;
    default: step = floor_divmod(n, 6).quot; break;
  }
  int y, m, dd;
  date_ymd(d.day, y, m, dd);
  // Months are counted from 0 here so that the quotient is the year carry: December plus 1 is 12,
  // giving quotient 1 and month 0, January.
  DivMod ym = floor_divmod(int64_t{m} - 1 + step, 12);
  int64_t year = y + ym.quot;
  if (year < 1 || year > 9999) return fail_date(d);
  int doy;
  bool exact = day_of_year_from_ymd(doy, static_cast<int>(year), static_cast<int>(ym.rem) + 1, dd);
  int64_t day = date_from_ydoy(static_cast<int>(year), doy);
  if (unit == FreqSemiMonthly) day += 15 * n - 30 * step;
  else if (unit == FreqTenDaily) day += 10 * n - 30 * step;
  else if (unit == FreqSixthMonthly) day += 5 * n - 30 * step;
  if (!store_day(d, day)) return false;
  // False when the day does not exist in the target month, although a date has been stored by
  // then.
  return exact;
}

// Expects n other than 0, since date_shift deals with 0 itself. Negative counts from a weekend
// start at the Monday after, so Saturday - 1 is Friday.
bool shift_business(CalDate& d, int64_t n) {
  int64_t day = d.day;
  int w = weekday_of(d.day);
  if (w > 5) {
    if (n < 1) {
      day += 8 - w;  // the following Monday
      w = 1;
    } else {
      // Counting forward from a weekend starts at the Friday before, so that Saturday + 5 is
      // the next Friday rather than a Sunday.
      day -= w - 5;
      w = 5;
    }
  }
  int64_t q = n / 5, r = n % 5, wp = w + r;
  // Finds the weekend crossed by the part below a full week. Thursday (4) + 3 gives wp = 7 and c =
  // 1, so the date moves 3 + 2 = 5 days to Tuesday; Tuesday (2) - 3 gives wp = -1 and moves 5 days
  // back to Thursday.
  int64_t c = wp < 1 ? -1 : (wp >= 6 ? 1 : 0);
  return store_day(d, day + n + 2 * (q + c));
}

// Expects a count truncated toward zero and remainders that share its direction. For 9 days in
// weeks the count is 1 with remainder 2: up and away from zero give 2, down gives 1. For -9 days,
// down and away from zero give -2, up gives -1.
int64_t apply_rounding(int64_t count, int mode, int64_t r1, int64_t r2, int64_t r3) {
  bool pos = r1 > 0 || r2 > 0 || r3 > 0;
  bool neg = r1 < 0 || r2 < 0 || r3 < 0;
  switch (mode) {
    case kRoundAwayFromZero: return pos ? count + 1 : (neg ? count - 1 : count);
    case kRoundDown: return neg ? count - 1 : count;
    case kRoundUp: return pos ? count + 1 : count;
    default: return count;
  }
}

bool is_later(const CalDate& x, const CalDate& y) { return x.day > y.day || (x.day == y.day && x.ms > y.ms); }

// Business-day count of a date on the five-day time line.
void business_position(const CalDate& x, bool weekend_forward, int64_t& count, int64_t& ms) {
  // Day number 0 is a Monday, so remainders 5 and 6 are the weekend. A weekend date moves to
  // midnight at the start of the next Monday (5) or of the Friday before (4), and its time of day
  // is dropped.
  DivMod wk = floor_divmod(x.day, 7);
  if (wk.rem < 5) {
    count = 5 * wk.quot + wk.rem;
    ms = x.ms;
  } else {
    count = 5 * wk.quot + (weekend_forward ? 5 : 4);
    ms = 0;
  }
}

// The divisions and apply_rounding need both parts on the same side of zero: 2 days and -1 hour
// become 1 day and 23 hours.
void make_same_sign(int64_t& count, int64_t& ms) {
  if (count > 0 && ms < 0) {
    ms += kMsPerDay;
    --count;
  } else if (count < 0 && ms > 0) {
    ms -= kMsPerDay;
    ++count;
  }
}

// Derives coarse counts from whole months plus leftover days. Only the sign of the remainders
// matters to the rounding, not their exact size.
int64_t calendar_count(const CalDate& first, const CalDate& second, int unit, int rounding) {
  int m, t, h;
  date_calendar_diff(first, second, m, t, h);
  int64_t count = 0, rm = 0, rt = t;
  // A negative day remainder is measured in the month before the one that the second date
  // reaches by the whole months: that month's length decides where its period boundaries fall.
  int y2, m2, d2;
  date_ymd(second.day, y2, m2, d2);
  DivMod ref = floor_divmod(int64_t{y2} * 12 + (m2 - 1) + m - 1, 12);
  int p = days_in_month(static_cast<int>(ref.quot), static_cast<int>(ref.rem) + 1) + t;
  switch (unit) {
    case FreqAnnual: count = m / 12; rm = m % 12; break;
    case FreqSemiAnnual: count = m / 6; rm = m % 6; break;
    case FreqQuarterly: count = m / 3; rm = m % 3; break;
    case FreqMonthly: count = m; break;
    case FreqSemiMonthly:
      count = 2 * int64_t{m};
      if (t >= 15) { ++count; rt = t - 15; }
      else if (t < 0 && p <= 15) { --count; rt = p - 15; }
      break;
    case FreqTenDaily:
      count = 3 * int64_t{m};
      if (t >= 20) { count += 2; rt = t - 20; }
      else if (t >= 10) { count += 1; rt = t - 10; }
      else if (t < 0) {
        if (p <= 10) { count -= 2; rt = p - 10; }
        else if (p <= 20) { count -= 1; rt = p - 20; }
      }
      break;
    default:  // sixth-monthly
      count = 6 * int64_t{m};
      if (t >= 5) {
        // Capped at 5 because 30 leftover days would otherwise count as six sixths, a whole month
        // that m does not contain.
        int k = t / 5 > 5 ? 5 : t / 5;
        count += k;
        rt = t - 5 * k;
      } else if (t < 0) {
        for (int j = 1; j <= 5; ++j) {
          // Finds how many sixths lie before p: p = 12 stops at j = 3, taking off 3 and leaving rt
          // = -3.
          if (p <= 5 * j) {
            count -= 6 - j;
            rt = p - 5 * j;
            break;
          }
        }
      }
      break;
  }
  return apply_rounding(count, rounding, rm, rt, h);
}

// Out-of-range values are cut to the nearest int limit and reported as false.
bool clamp_to_int(int& result, int64_t v) {
  if (v > INT32_MAX) { result = INT32_MAX; return false; }
  if (v < INT32_MIN) { result = INT32_MIN; return false; }
  result = static_cast<int>(v);
  return true;
}

struct UnitWord { const char* word; int unit; };
// Words are in upper case because freq_from_name converts its input before comparing. The numbers
// are the unit constants' values and must change with them; the sixth-monthly unit (7) has no
// word.
constexpr UnitWord kUnitWords[] = {
    {"A", 1}, {"ANNUAL", 1}, {"Y", 1}, {"YY", 1}, {"YEAR", 1}, {"YEARLY", 1},
    {"S", 2}, {"SEMIANNUAL", 2},
    {"Q", 3}, {"QTR", 3}, {"QUARTER", 3}, {"QUARTERLY", 3},
    {"M", 4}, {"MM", 4}, {"MON", 4}, {"MONTH", 4}, {"MONTHLY", 4},
    {"BM", 5}, {"BIMONTHLY", 5}, {"SM", 5}, {"TWICEMONTHLY", 5},
    {"T", 6}, {"TD", 6}, {"TM", 6}, {"TENDAY", 6}, {"TEN-DAY", 6},
    {"F", 8}, {"FN", 8}, {"FORTNIGHT", 8}, {"FORTNIGHTLY", 8}, {"BIWEEKLY", 8}, {"BI-WEEKLY", 8},
    {"W", 9}, {"WW", 9}, {"WEEK", 9}, {"WEEKLY", 9},
    {"B", 10}, {"BUSINESS", 10}, {"5", 10}, {"D5", 10}, {"DD5", 10}, {"DAY5", 10}, {"DAILY5", 10},
    {"7", 11}, {"D", 11}, {"DD", 11}, {"DAY", 11}, {"DAILY", 11},
    {"D7", 11}, {"DD7", 11}, {"DAY7", 11}, {"DAILY7", 11},
    {"H", 12}, {"HH", 12}, {"HOUR", 12}, {"HOURLY", 12},
    {"MI", 13}, {"MIN", 13}, {"MINUTE", 13}, {"MINUTELY", 13},
    {"SS", 14}, {"SEC", 14}, {"SECOND", 14}, {"SECONDLY", 14},
    {"MSEC", 15},
    {"U", 17}, {"UNDATED", 17},
};

}  // namespace

// Dated and undated dates do not mix: an undated one moves only by raw or undated steps, a dated
// one never by undated steps. Such a mismatch returns false and leaves d as it was.
bool date_shift(CalDate& d, int unit, int64_t n, bool roll) {
  if (unit == FreqNone) return fail_date(d);
  if (d.day < 0) {
    if ((unit != FreqMsOffset && unit != FreqUndated) || d.ms == -1) return false;
    if (n > kMaxShiftCount || n < -kMaxShiftCount) return fail_date(d);
    int64_t total = undated_number(d) + n;
    d = total < 0 ? kMissingDate : undated_pair(total);
    return true;
  }
  if (unit >= FreqUndated || unit < 0) return false;
  if (n == 0) {
    // A shift by nothing still changes a weekend date when roll is set: it goes to the following
    // Monday.
    if (unit == FreqDaily5 && roll) {
      int w = weekday_of(d.day);
      if (w > 5) return store_day(d, int64_t{d.day} + 8 - w);
    }
    return true;
  }
  if (n > kMaxShiftCount || n < -kMaxShiftCount) return fail_date(d);
  switch (unit) {
    case FreqAnnual: case FreqSemiAnnual: case FreqQuarterly: case FreqMonthly:
    case FreqSemiMonthly: case FreqTenDaily: case FreqSixthMonthly:
      return shift_months(d, unit, n);
    case FreqFortnightly: return store_day(d, int64_t{d.day} + 14 * n);
    case FreqWeekly: return store_day(d, int64_t{d.day} + 7 * n);
    case FreqDaily7: return store_day(d, int64_t{d.day} + n);
    case FreqDaily5: {
      // Rolling first changes the count: Saturday + 1 is Tuesday with roll, but Monday without it,
      // as shift_business then starts from Friday.
      if (roll && weekday_of(d.day) > 5) store_day(d, int64_t{d.day} + 8 - weekday_of(d.day));
      return shift_business(d, n);
    }
    case FreqHourly: case FreqMinutely: case FreqSecondly: case FreqMillisecond: {
      int64_t per_day = freq_unit_per_day(unit), unit_ms = freq_unit_ms(unit);
      int64_t a = n < 0 ? -n : n;
      // Whole days are split off before multiplying, since the full count times the unit's length
      // could exceed 64 bits. For -30 hours this passes 1 day and 21600000 ms.
      return add_days_and_ms(d, n > 0, a / per_day, (a % per_day) * unit_ms);
    }
    default: {  // raw milliseconds
      // Rounding down keeps the time of day non-negative: midnight minus 1 ms gives quotient -1
      // and remainder 86399999.
      DivMod t = floor_divmod(int64_t{d.ms} + n, kMsPerDay);
      if (!store_day(d, int64_t{d.day} + t.quot)) return false;
      d.ms = static_cast<int32_t>(t.rem);
      return true;
    }
  }
}

// Fractions count only for hourly and finer units on dated dates, where 1.5 hours is 5400000 ms.
// Other cases round down to a whole count, so -0.5 months shifts by -1.
bool date_shift_by(CalDate& d, int unit, double x, bool roll) {
  if (unit == FreqNone || !std::isfinite(x)) return fail_date(d);
  if (unit >= FreqHourly && unit <= FreqMsOffset && d.day >= 0) {
    if (x == 0) return true;
    double per_day = static_cast<double>(freq_unit_per_day(unit));
    double ax = std::fabs(x);
    double days = std::floor(ax / per_day);
    // Must come before the conversion to int64_t, which is undefined for values too large to fit.
    if (days > kMaxDay + 1.0) return fail_date(d);
    double rest_ms = std::trunc((ax - days * per_day) * static_cast<double>(freq_unit_ms(unit)));
    // Floating-point error could bring the rest up to a full day, which add_days_and_ms does not
    // expect.
    if (rest_ms >= kMsPerDay) rest_ms = kMsPerDay - 1;
    return add_days_and_ms(d, x > 0, static_cast<int64_t>(days), static_cast<int64_t>(rest_ms));
  }
  if (x < -2147483648.0 || x > 2147483647.0) return fail_date(d);
  return date_shift(d, unit, static_cast<int64_t>(std::floor(x)), roll);
}

// Splits first minus second into months, days and milliseconds by borrowing from the larger part
// when signs differ. Both dates must be dated, which date_diff64 checks before it gets here.
void date_calendar_diff(const CalDate& first, const CalDate& second, int& months, int& days, int& ms) {
  months = days = ms = 0;
  if (first == second) return;
  int y1, m1, d1, y2, m2, d2;
  date_ymd(first.day, y1, m1, d1);
  date_ymd(second.day, y2, m2, d2);
  int m = (y1 - y2) * 12 + m1 - m2, t = d1 - d2, h = first.ms - second.ms;
  if (m > 0 || (m == 0 && t > 0)) {
    if (h < 0) { --t; h += kMsPerDay; }
  } else if (m < 0 || (m == 0 && t < 0)) {
    if (h > 0) { ++t; h -= kMsPerDay; }
  }
  if (m > 0 && t < 0) {
    --m;
    // The borrowed month is the one before the first date's month; January borrows from December,
    // which has 31 days.
    t += m1 == 1 ? 31 : days_in_month(y1, m1 - 1);
    if (t < 0) {
      // The second date's day does not exist in the month borrowed from (31 January to
      // 1 March): count the days from the second date moved by the whole months, clipped.
      CalDate s{second.day, 0};
      date_shift(s, FreqMonthly, m, false);
      // For 1 March against 31 January in a common year, s becomes 28 February, so the result is 1
      // month and 1 day.
      t = first.day - s.day;
      h = first.ms - second.ms;
      if (h < 0) {
        --t;
        h += kMsPerDay;
      }
    }
  } else if (m < 0 && t > 0) {
    ++m;
    // Going backward, the borrowed length is that of the first date's own month: 20 January
    // against 10 March starts as -2 months and 10 days and becomes -1 month and 10 - 31 = -21
    // days.
    t -= days_in_month(y1, m1);
  }
  months = m;
  days = t;
  ms = h;
}

// Counts units from second to first, positive when first is later. The result is 0 whenever false
// is returned.
bool date_diff64(int64_t& result, const CalDate& first, const CalDate& second, int unit, int rounding,
            bool* weekend, bool roll) {
  result = 0;
  if (weekend) *weekend = false;
  if (unit == FreqNone) return false;
  if (first.day < 0 || second.day < 0) {
    if (first.day < 0 && second.day < 0 && first.ms != -1 && second.ms != -1 && unit == FreqUndated) {
      result = undated_number(first) - undated_number(second);
      return true;
    }
    return false;
  }
  int64_t g = int64_t{first.day} - second.day, h = int64_t{first.ms} - second.ms;
  make_same_sign(g, h);
  switch (unit) {
    case FreqAnnual: case FreqSemiAnnual: case FreqQuarterly: case FreqMonthly:
    case FreqSemiMonthly: case FreqTenDaily: case FreqSixthMonthly:
      result = calendar_count(first, second, unit, rounding);
      return true;
    case FreqFortnightly: result = apply_rounding(g / 14, rounding, g % 14, h, 0); return true;
    case FreqWeekly: result = apply_rounding(g / 7, rounding, g % 7, h, 0); return true;
    case FreqDaily7: result = apply_rounding(g, rounding, h, 0, 0); return true;
    case FreqDaily5: {
      bool w1 = weekday_of(first.day) > 5, w2 = weekday_of(second.day) > 5;
      // The flag reports only on the first date, not on the second.
      if (weekend) *weekend = w1;
      bool both = w1 && w2;
      int64_t c1, t1, c2, t2;
      // Without roll, a weekend date moves away from the other date: Saturday against the
      // Wednesday before counts as Monday, 3 days, and against the Wednesday after as Friday, -3
      // days. Swapping the dates therefore only changes the sign. When both fall on weekends, both
      // move forward, so a Saturday and its Sunday are 0 apart.
      business_position(first, roll || both || is_later(first, second), c1, t1);
      business_position(second, roll || both || is_later(second, first), c2, t2);
      int64_t count = c1 - c2, t = t1 - t2;
      make_same_sign(count, t);
      result = apply_rounding(count, rounding, t, 0, 0);
      return true;
    }
    case FreqHourly: case FreqMinutely: case FreqSecondly: case FreqMillisecond: {
      int64_t unit_ms = freq_unit_ms(unit);
      result = apply_rounding(g * freq_unit_per_day(unit) + h / unit_ms, rounding, h % unit_ms, 0, 0);
      return true;
    }
    default: return false;
  }
}

bool date_diff(int& result, const CalDate& first, const CalDate& second, int unit, int rounding,
               bool* weekend, bool roll) {
  int64_t v;
  if (!date_diff64(v, first, second, unit, rounding, weekend, roll)) {
    // A false result means 0 for dates that cannot be compared, but an int limit when the count
    // was too large.
    result = 0;
    return false;
  }
  return clamp_to_int(result, v);
}

bool date_diff_real(double& result, const CalDate& first, const CalDate& second, int unit,
                    int rounding, bool* weekend, bool roll) {
  int64_t v;
  if (unit == FreqNone || !date_diff64(v, first, second, unit, rounding, weekend, roll)) {
    result = na_double();
    return false;
  }
  result = static_cast<double>(v);
  return true;
}

// Reduces a unit to one of two bases: sixths of a month up to ten-daily, milliseconds from
// fortnightly on. One quarter becomes 18 sixths. Business days turn into plain days here and
// cannot be recovered afterwards.
void freq_unit_to_base(int& unit, int64_t& count) {
  static constexpr int64_t kSixths[7] = {0, 72, 36, 18, 6, 3, 2};
  if (unit >= FreqAnnual && unit <= FreqTenDaily) {
    count *= kSixths[unit];
    unit = FreqSixthMonthly;
  } else if (unit >= FreqFortnightly && unit <= FreqMsOffset) {
    count *= unit == FreqDaily5 ? kMsPerDay : freq_unit_ms(unit);
    unit = FreqMillisecond;
  }
}

void freq_unit_from_base(int& unit, int64_t& count) {
  if (unit == FreqSixthMonthly) {
    // Runs from the largest unit down, so the first exact divisor gives the coarsest unit. Setting
    // the unit by adding i needs annual to ten-daily to have consecutive values.
    static constexpr int64_t kSixths[6] = {72, 36, 18, 6, 3, 2};
    for (int i = 0; i < 6; ++i)
      if (count % kSixths[i] == 0) {
        count /= kSixths[i];
        unit = FreqAnnual + i;
        return;
      }
  } else if (unit == FreqMillisecond) {
    static constexpr int64_t kMs[6] = {1209600000, 604800000, 86400000, 3600000, 60000, 1000};
    static constexpr int kUnits[6] = {FreqFortnightly, FreqWeekly, FreqDaily7, FreqHourly, FreqMinutely, FreqSecondly};
    for (int i = 0; i < 6; ++i)
      if (count % kMs[i] == 0) {
        count /= kMs[i];
        unit = kUnits[i];
        return;
      }
  }
}

// Replaces a count by the coarsest unit that fits exactly: 12 months are 72 sixths and become 1
// year, 24 hours become 1 day. Business days are skipped because the millisecond base would make
// them calendar days.
void freq_unit_normalize(int& unit, int64_t& count) {
  if (count == 1 || unit == FreqDaily5) return;
  freq_unit_to_base(unit, count);
  freq_unit_from_base(unit, count);
}

// Gives -1 for units without a fixed length, such as months, and also for business days, which
// freq_unit_to_base handles on its own.
int64_t freq_unit_ms(int unit) {
  switch (unit) {
    case FreqFortnightly: return 1209600000;
    case FreqWeekly: return 604800000;
    case FreqDaily7: return kMsPerDay;
    case FreqHourly: return kMsPerHour;
    case FreqMinutely: return kMsPerMinute;
    case FreqSecondly: return kMsPerSecond;
    case FreqMillisecond: case FreqMsOffset: return 1;
    default: return -1;
  }
}

int64_t freq_unit_per_day(int unit) {
  switch (unit) {
    case FreqDaily7: return 1;
    case FreqHourly: return 24;
    case FreqMinutely: return 1440;
    case FreqSecondly: return 86400;
    case FreqMillisecond: case FreqMsOffset: return kMsPerDay;
    default: return -1;
  }
}

// Periods count from 1, starting at 1 January. For business days the roll makes period 1 the first
// Monday when the year opens on a weekend. A period that lands in another year returns false but
// leaves its date in out.
bool date_of_period_in_year(CalDate& out, int unit, int year, int n) {
  if (unit == FreqUndated) {
    if (n < 0) return fail_date(out);
    out = undated_pair(n);
    return true;
  }
  int j = date_from_ydoy(year, 1);
  if (j < 0) return fail_date(out);
  out = CalDate{j, 0};
  date_shift(out, unit, int64_t{n} - 1, true);
  if (out.day < 0) return false;
  int y, doy;
  year_and_day_of_year(out.day, y, doy);
  return y == year;
}

bool date_of_anchored_period(CalDate& out, int unit, int year, int n, const CalDate& anchor) {
  int j = date_from_ydoy(year, 1);
  if (j < 0 || anchor.day < 0) return fail_date(out);
  int k;
  // Rounding up finds the first period that starts on or after 1 January. With weekly periods and
  // an anchor 10 days before it, k is 2, so period 1 starts 14 days after the anchor.
  date_diff(k, CalDate{j, 0}, anchor, unit, kRoundUp, nullptr, true);
  out = CalDate{anchor.day, 0};
  date_shift(out, unit, int64_t{n} + k - 1, true);
  if (out.day < 0) return fail_date(out);
  int y, doy;
  year_and_day_of_year(out.day, y, doy);
  // Unlike date_of_period_in_year, a period outside the year goes through fail_date instead of
  // keeping its date.
  if (y != year) return fail_date(out);
  return true;
}

// The index counts completed periods since 1 January and so starts at 0, while
// date_of_period_in_year starts at 1: 15 March in months gives 2.
void period_index_in_year(int day, int ms, int unit, int& year, int& index) {
  if (unit == FreqUndated) {
    year = 0;
    index = day < 0 && ms >= 0 ? static_cast<int>(undated_number(CalDate{day, ms})) : 0;
    return;
  }
  int doy;
  year_and_day_of_year(day, year, doy);
  date_diff(index, CalDate{day, ms}, CalDate{date_from_ydoy(year, 1), 0}, unit, kRoundTowardZero, nullptr, true);
}

double fractional_month(const CalDate& d) {
  if (d.day < 0) return na_double();
  int y, m, dd;
  date_ymd(d.day, y, m, dd);
  // January of year 1 is month 0. The time passed in the month is added as a share of its length,
  // so 16 April at midnight adds 15 / 30 = 0.5.
  double base = static_cast<double>(y) * 12 + m - 13;
  if (dd == 1 && d.ms == 0) return base;
  return base + ((dd - 1) * static_cast<double>(kMsPerDay) + d.ms) / (days_in_month(y, m) * static_cast<double>(kMsPerDay));
}

// Counts the time between two dates on weekdays e to f only, with g as the milliseconds of one
// active day. Swapped dates give the negative count.
double custom_week_periods(const CalDate& first, const CalDate& second, int e, int f, double g) {
  if (first.day < 0 || second.day < 0) return na_double();
  CalDate a = first, c = second;
  double sign = 1;
  if (is_later(a, c)) {
    std::swap(a, c);
    sign = -1;
  }
  // A range through Sunday gets 7 added: Friday (5) to Monday (1) is 1 - 5 + 1 + 7 = 4 days.
  int k = f - e + 1 + (f < e ? 7 : 0);
  if (k >= 7) return sign * ((static_cast<double>(c.day) - a.day) + (c.ms != a.ms ? (c.ms - a.ms) / g : 0.0));
  // Gives the days since the last weekday e and a running week number. Only differences of week
  // numbers are used.
  int64_t o1 = floor_divmod(int64_t{a.day} - e + 8, 7).rem, w1 = floor_divmod(int64_t{a.day} - e + 8, 7).quot;
  int64_t o2 = floor_divmod(int64_t{c.day} - e + 8, 7).rem, w2 = floor_divmod(int64_t{c.day} - e + 8, 7).quot;
  int ms1 = a.ms, ms2 = c.ms;
  // A start in the inactive days moves to the next active week; an end there moves back to the
  // close of its own week. Gap time thus adds nothing.
  if (o1 > k || (o1 == k && ms1 > 0)) { ++w1; o1 = 0; ms1 = 0; }
  if (o2 > k || (o2 == k && ms2 > 0)) { o2 = k; ms2 = 0; }
  // For Monday to Friday, from a Thursday (3) to the next Tuesday (1) at equal times this is 1 * 5
  // + 1 - 3 = 3: Thursday, Friday and Monday.
  double count = static_cast<double>((w2 - w1) * k + o2 - o1);
  if (ms2 != ms1) count += (ms2 - ms1) / g;
  return sign * count;
}

char freq_letter(int unit) {
  // Indexed by unit value. Several units share a colon, so the letter cannot be turned back into a
  // unit in every case.
  static constexpr char kLetters[18] = {'?', 'A', 'S', 'Q', 'M', ':', 'T', '?', 'F',
                                        'W', 'B', 'D', 'H', ':', ':', ':', ':', '?'};
  return unit >= 0 && unit <= 17 ? kLetters[unit] : '?';
}

const char* freq_unit_name(int unit, bool business_as_daily) {
  static constexpr const char* kNames[18] = {"?", "A", "S",   "Q",   "M",   "BM",   "T", "?", "F",
                                             "W", "B", "D",   "H",   "Min", "Sec", "Msec", ":", "U"};
  // The name alone then no longer tells business days from calendar days; grid_to_text asks for
  // this and adds a digit or a bracket.
  if (unit == FreqDaily5 && business_as_daily) return "D";
  return unit >= 1 && unit <= 17 ? kNames[unit] : "?";
}

int freq_from_name(const char* text, int length) {
  if (!text) return 0;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  // The limit leaves one place in the buffer for the terminator. Zero stands for no match, which
  // parse_freq_grid compares with FreqNone.
  if (length == 0 || length > 32) return 0;
  char up[33];
  for (int i = 0; i < length; ++i) up[i] = common::char_upper(text[i]);
  up[length] = 0;
  for (const UnitWord& w : kUnitWords)
    if (std::strcmp(w.word, up) == 0) return w.unit;
  return 0;
}

}  // namespace tabrix::cal
