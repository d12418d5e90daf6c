/*
 * Gathers evidence about the parts of date-like values and picks the layout that conflicts with
 * the fewest of them. Texts and numbers both end in add_parts, which splits packed numbers such as
 * 20201231 and hands the first three parts to count_part for the counters kept by position.
 * decide_layout works from those counters, so the values must be added before it runs; it leaves
 * flags, kind, part order and format code in the object. date_from_parts then builds a date from
 * the parts of one value with that code and order.
 */
#include "libs/common/inference/date_parts_stats.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "libs/common/calendar/date_parse.h"
#include "libs/common/calendar/date_repr.h"

namespace tabrix::common {
namespace {

// The argument must be finite, since infinity divided by 10 never falls below 10; add_numbers
// turns such values away before it calls this.
int32_t digit_count(double v) {
  int32_t n = 1;
  for (double a = std::fabs(v); a >= 10; a /= 10) ++n;
  return n;
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

enum class order { dmy, ymd, mdy };

uint32_t order_flag(order o) {
  return o == order::dmy ? kLayoutDayMonthYear : o == order::ymd ? kLayoutYearMonthDay : kLayoutMonthDayYear;
}

// The default layout's order among the allowed ones, else the fallback.
order by_default(bool allow_dmy, bool allow_ymd, bool allow_mdy, order fallback) {
  // The default layout carries the month-day-year bit and neither of the other two order bits, so
  // it settles a tie just where allow_mdy is set. A tie between day first and year first ends in
  // the fallback.
  const uint32_t d = kDefaultDateLayout;
  if (allow_dmy && (d & kLayoutDayMonthYear)) return order::dmy;
  if (allow_mdy && (d & kLayoutMonthDayYear)) return order::mdy;
  if (allow_ymd && (d & kLayoutYearMonthDay)) return order::ymd;
  return fallback;
}

}  // namespace

void date_parts_stats::count_part(int k, double v, int32_t digits, bool present) {
  date_part_evidence& p = part_[k];
  if (!present) {
    ++p.not_numeric, ++p.cannot_month, ++p.cannot_day;
    return;
  }
  // A month name is neither a day nor a number, but cannot_month stays as it is because the part
  // can still be the month.
  if (digits < 0) {
    ++p.not_numeric, ++p.cannot_day, ++p.words;
    return;
  }
  if (digits <= 2) {
    if (v == 0 || v > 12) ++p.cannot_month;
    if (v == 0 || v > 31) ++p.cannot_day;
  } else {
    ++p.cannot_month, ++p.cannot_day;
  }
  // The first number starts the range. changes begins at 1 and so counts runs of equal values: 1,
  // 1, 2, 1 gives 3.
  if (!p.seen) {
    p.seen = true;
    p.last = p.maximum = p.minimum = v;
    p.changes = 1;
    p.fewest_digits = p.most_digits = digits;
    return;
  }
  p.fewest_digits = std::min(p.fewest_digits, digits);
  p.most_digits = std::max(p.most_digits, digits);
  if (v != p.last) ++p.changes;
  if (v < p.last) p.increasing = false;
  if (v > p.last) p.decreasing = false;
  p.last = v;
  p.maximum = std::max(p.maximum, v);
  p.minimum = std::min(p.minimum, v);
}

void date_parts_stats::add_parts(const double* parts, const int32_t* digits, int32_t count, char separator) {
  double split[7];
  int32_t split_digits[7];
  if (count == 1 && digits[0] > 0) {
    const double v = parts[0];
    const int64_t n = static_cast<int64_t>(v);
    if (!single_seen_) single_min_ = single_max_ = v;
    single_min_ = std::min(single_min_, v);
    single_max_ = std::max(single_max_, v);
    single_seen_ = true;
    // Points parts, digits and count at the local arrays, so the code after the switch treats
    // split and written parts alike.
    auto set = [&](std::initializer_list<int64_t> values, std::initializer_list<int32_t> widths) {
      count = 0;
      auto w = widths.begin();
      for (int64_t x : values) split[count] = static_cast<double>(x), split_digits[count++] = *w++;
      parts = split;
      digits = split_digits;
    };
    // The digit count picks the split: 19901 becomes 1990 and 1, and 990131 becomes 99, 1 and 31.
    // A four-digit number stays whole and can be a year.
    switch (digits[0]) {
      case 3: set({n / 10, n % 10}, {2, 1}); break;
      case 5: set({n / 10, n % 10}, {4, 1}); break;
      case 6: set({n / 10000, n / 100 % 100, n % 100}, {2, 2, 2}); break;
      case 7:
      case 8: {
        const int64_t lead = digits[0] == 8 ? n / 1000000 : n / 100000;
        const int64_t tail_lead = (n % 10000) / 100;
        // Year first needs 19 or 20 in front and something else where a trailing year would start.
        // 20201231 has 20 and 12 there and splits into 2020, 12, 31; 20122020 has 20 in both
        // places and splits into 20, 12, 2020.
        const bool year_first = (lead == 19 || lead == 20) && tail_lead != 19 && tail_lead != 20;
        if (year_first) {
          set({n / 10000, n / 100 % 100, n % 100}, {4, 2, 2});
        } else {
          set({n / 1000000, n / 10000 % 100, n % 10000}, {2, 2, 4});
        }
        break;
      }
      default: break;
    }
  }
  ++values_;
  parts_ = std::max(parts_, count);
  for (int k = 0; k < 3; ++k) count_part(k, k < count ? parts[k] : 0, k < count ? digits[k] : 0, k < count);
  if (count > 3) {
    ++time_values_;
    // The parts from the fourth on are hour, minute, second and fraction. Seconds are counted
    // below just when they are not zero, so times that all end in :00 get no seconds flag.
    const bool ok = parts[3] < 24 && (count < 5 || parts[4] < 60) && (count < 6 || parts[5] < 60);
    if (ok) ++valid_times_;
    if (count > 5 && parts[5] != 0) ++with_seconds_;
    if (count > 6 && parts[6] != 0) ++with_fractions_;
  }
  if (!separator_set_) {
    separator_ = separator;
    separator_set_ = true;
  } else if (separator_ != separator) {
    // Zero marks separators that differ between values. The rules in decide_layout that ask for
    // ':', '-', a blank or a certain letter then no longer match.
    separator_ = 0;
  }
  if (std::isalpha(static_cast<unsigned char>(separator))) letter_separator_ = true;
}

void date_parts_stats::add_text(const char* text, int32_t length) {
  int32_t p = 0;
  while (p < length && is_white(text[p])) ++p;
  if (p == length) {
    ++values_;
    return;
  }
  cal::DateTokens t;
  const int used = cal::tokenize_date(text + p, length - p, true, t);
  int32_t end = used < 0 ? -1 : p + used;
  if (end > 0)
    while (end < length && is_white(text[end])) ++end;
  if (used <= 0 || end != length || t.parts == 0) {
    ++failures_;
    return;
  }
  double parts[7];
  for (int i = 0; i < t.parts; ++i) parts[i] = static_cast<double>(t.values[i]);
  add_parts(parts, t.digits, t.parts, t.separator);
}

void date_parts_stats::add_numbers(const double* values, int32_t count) {
  bool any = false, all = true;
  for (int32_t i = 0; i < count; ++i) {
    const bool missing = !std::isfinite(values[i]);
    any = any || missing;
    all = all && missing;
  }
  // A row of missing numbers alone leaves no trace, neither as a value nor as a failure. A row
  // that starts with a missing number but holds others is a failure.
  if (count == 0 || all) return;
  if (!std::isfinite(values[0])) {
    ++failures_;
    return;
  }
  double parts[7];
  int32_t digits[7];
  if (count == 1) {
    const double whole = std::floor(values[0] + 0.5);
    double fraction = values[0] - std::floor(values[0]);
    parts[0] = std::floor(values[0]);
    int32_t n = 1;
    if ((fraction > 1e-9 || decimal_scale_ > 1) && decimal_scale_ <= 1000) {
      if (decimal_scale_ == 1) decimal_scale_ = 10;
      // Finds the smallest power of ten, up to 1000, that makes the fraction whole, and keeps it
      // for later values. The evidence of the second part grows with it: 1990.1 is stored as 1,
      // then 1990.25 raises the scale to 100, turns that 1 into 10 and adds 25.
      while (decimal_scale_ < 1000 && std::fabs(fraction * decimal_scale_ - std::floor(fraction * decimal_scale_ + 0.5)) > 1e-5) {
        decimal_scale_ *= 10;
        part_[1].last *= 10, part_[1].minimum *= 10, part_[1].maximum *= 10;
      }
      parts[1] = std::floor(fraction * decimal_scale_ + 0.5);
      n = 2;
    } else {
      parts[0] = whole;
    }
    for (int32_t i = 0; i < n; ++i) digits[i] = std::max<int32_t>(2, digit_count(parts[i]));
    if (n == 1) digits[0] = digit_count(parts[0]);
    // The ':' lets 9.30 and 13.45 pass the time-of-day test in decide_layout, with hours 9 and 13
    // and minutes 30 and 45.
    add_parts(parts, digits, n, n == 2 ? ':' : ' ');
    return;
  }
  for (int32_t i = 0; i < count && i < 7; ++i) {
    const double v = values[i];
    if (v != std::floor(v) || v < 0 || v > 4294967295.0) {
      ++failures_;
      return;
    }
    parts[i] = v;
    digits[i] = std::max<int32_t>(2, digit_count(v));
  }
  const int32_t n = std::min<int32_t>(count, 7);
  add_parts(parts, digits, n, n == 2 ? ':' : ' ');
}

// The number of parts gives the kind, the rules for that kind give flags and a cost, and the flags
// are then refined by the range of single numbers and by times. The output pointers may be null;
// with no values only default_layout is written.
bool date_parts_stats::decide_layout(bool check_day_numbers, double x, int32_t* inconsistent,
                                     uint32_t* default_layout, int32_t* format_code) {
  if (default_layout) *default_layout = kDefaultDateLayout;
  if (values_ == 0) return false;
  const date_part_evidence &a = part_[0], &b = part_[1], &c = part_[2];
  int32_t cost = 0;
  uint32_t flags = 0;
  kind_ = parts_ >= 3 && c.not_numeric < values_ ? 3 : parts_ >= 2 && b.not_numeric < values_ ? 2 : 1;
  if (kind_ == 3) {
    // A cost adds up the conflicts at three positions, so one value can count more than once. For
    // 12/31/2020 and 01/15/2021, dmy costs 2 because 31 and 15 are no months, ymd costs 4 and mdy
    // 0.
    const int32_t dmy = a.cannot_day + b.cannot_month + c.not_numeric;
    const int32_t ymd = c.cannot_day + a.not_numeric + b.cannot_month;
    const int32_t mdy = b.cannot_day + a.cannot_month + c.not_numeric;
    const int32_t century = c.cannot_month + b.not_numeric;
    const int32_t C1 = a.changes, C2 = b.changes, C3 = c.changes;
    const bool P1 = a.increasing || a.decreasing, P3 = c.increasing || c.decreasing;
    const bool timed = time_values_ > 0;
    if (a.seen && a.minimum >= 19 && a.maximum <= 20 && century < dmy && century < ymd) {
      flags = kLayoutYearMonth;
      cost = century;
    } else {
      order o;
      if (dmy < ymd && dmy < mdy) o = order::dmy;
      else if (ymd < dmy && ymd < mdy) o = order::ymd;
      else if (mdy < dmy && mdy < ymd) o = order::mdy;
      else if (dmy == ymd && dmy < mdy) {
        // A tie is settled by how often the parts change, as days change faster than years. In
        // 13/02/03, 14/02/03, 15/02/03 the first part has 3 runs and the others have 1, so the
        // first is the day.
        const order def = by_default(true, true, false, order::dmy);
        if (C1 == 1) {
          if (C3 != 1) o = C2 > C3 ? order::dmy : C2 < C3 ? order::ymd : def;
          else o = a.last == 1 ? order::dmy : c.last == 1 ? order::ymd : def;
        } else if (C3 == 1) {
          o = C2 < C1 ? order::dmy : C2 > C1 ? order::ymd : def;
        } else {
          o = C1 > C3 ? order::dmy : C1 < C3 ? order::ymd : def;
        }
      } else if (mdy == dmy && mdy < ymd) {
        const order def = by_default(true, false, true, order::mdy);
        if (C1 > 1) {
          // A second part that stays fixed while the first changes is read as the day, so
          // 01/01/2020 and 02/01/2020 are the first days of two months. If both change, the one
          // with more runs is the day.
          o = C2 == 1 ? order::mdy : C2 < C1 ? order::dmy : C2 == C1 ? def : order::mdy;
        } else if (C2 == 1) {
          o = a.last == 1 ? (b.last == 1 ? order::mdy : order::dmy) : (b.last == 1 ? order::mdy : def);
        } else {
          o = timed ? order::mdy : order::dmy;
        }
      } else if (mdy == ymd && mdy < dmy) {
        if (1 < C1 && C1 < C2 && C1 < C3 && P1) o = order::ymd;
        else if (1 < C3 && C3 < C2 && C3 < C1 && P1) o = order::mdy;
        else if (C2 == 1 && 1 < C1 && C3 < C1) o = order::mdy;
        else if (C1 > 1 && C1 < C2 && C3 < C1) o = order::mdy;
        else if (C1 == 1 && 1 < C2 && C3 < C2) o = order::dmy;
        else if (C1 < C2 && C2 < C3) o = order::ymd;
        else o = order::mdy;
      } else {
        // All three costs are equal here, so runs and direction decide. In 01/11/03, 01/12/03,
        // 01/01/04 the parts have 1, 3 and 2 runs and the third one rises: a fixed day, a month
        // and a year.
        if (C1 == 1 && C1 < C3 && C3 < C2 && P3) o = order::dmy;
        else if (C2 == 1 && C2 < C3 && C3 < C1 && P3) o = order::mdy;
        else if (C3 == 1 && C3 < C1 && C1 < C2 && P1) o = order::ymd;
        else if (1 < C2 && C2 < C1 && C3 < C2 && P3) o = order::dmy;
        else if (1 < C1 && C1 < C2 && C3 < C1 && P3) o = order::mdy;
        else if (1 < C2 && C2 < C3 && C1 < C2 && P1) o = order::ymd;
        else o = by_default(true, true, true, order::mdy);
      }
      flags = order_flag(o);
      cost = o == order::dmy ? dmy : o == order::ymd ? ymd : mdy;
    }
  } else if (kind_ == 2) {
    if (!letter_separator_ && separator_ == ':' && a.maximum < 24 &&
        (b.minimum == 0 || (b.maximum >= 12 && b.maximum <= 59))) {
      flags = kLayoutTimeOnly | kLayoutWithTime;
      cost = 0;
    } else {
      const double A = a.maximum, a_min = a.minimum, B = b.maximum, b_min = b.minimum;
      const int32_t C1 = a.changes, C2 = b.changes;
      bool reversed = false;
      // A number above 366 is too large for a period, so it marks the year: 1991 in the first part
      // keeps the order, while 1991 in the second part after 1 to 4 reverses it. Short years are
      // told apart by ranges and runs.
      if (parts_ > 1 && !(A >= 367 && A <= 9999 && b_min != 0 && B < 367) && a.not_numeric >= b.not_numeric) {
        reversed = (a_min != 0 && A <= 366 && B >= 367 && B <= 9999) || a.not_numeric > b.not_numeric ||
                   ((A <= 12 || A >= 99 || a_min >= 13) &&
                    ((B >= 13 && B <= 98 && a_min <= 12) || C2 < C1 || (b_min == 0 && a_min != 0)));
      }
      const date_part_evidence& year = reversed ? b : a;
      const date_part_evidence& period = reversed ? a : b;
      cost = year.not_numeric;
      uint32_t kind_flag = 0;
      if (period.not_numeric == values_ && period.cannot_day == values_ && period.cannot_month == values_) {
        kind_flag = kLayoutYearMonth;
      } else if (period.minimum != 0) {
        // The largest period names the kind. A maximum of 5 to 9 or 13 to 31 fits none of these
        // ranges, so such a column is no date unless a rule below applies.
        const double m = period.maximum;
        kind_flag = m <= 2 ? kLayoutHalfYears : m <= 4 ? kLayoutQuarters : (m >= 10 && m <= 12) ? kLayoutYearMonth
                  : (m >= 32 && m <= 53) ? kLayoutWeeks : (m >= 54 && m <= 366) ? kLayoutDaysOfYear : 0;
        // A frequency letter shared by every value ("2020M01", "1999Q3") names the period
        // itself: a few months stay months although their numbers would fit quarters.
        const char letter = letter_separator_ ? static_cast<char>(std::toupper(static_cast<unsigned char>(separator_))) : 0;
        if (letter == 'M' && m <= 12) kind_flag = kLayoutYearMonth;
        else if (letter == 'Q' && m <= 4) kind_flag = kLayoutQuarters;
        else if ((letter == 'S' || letter == 'H') && m <= 2) kind_flag = kLayoutHalfYears;
        else if (letter == 'W' && m <= 53) kind_flag = kLayoutWeeks;
        // ISO year and month ("2020-01"): a four-digit year, a dash and a two-digit month are
        // months whatever their range, so January to April are no quarters.
        const bool iso_month = !reversed && separator_ == '-' && year.fewest_digits == 4 && year.most_digits == 4 &&
                               period.fewest_digits == 2 && period.most_digits == 2 && m <= 12;
        if (iso_month) kind_flag = kLayoutYearMonth;
      }
      // Within real periods the period changes at least as often as the year. Blank-separated
      // pairs such as 2000 1 and 2001 1 have 1 run against 2 and are taken as plain numbers.
      const bool dull = period.changes < year.changes && period.words == 0 && separator_ == ' ';
      if (kind_flag == 0 || dull) {
        flags = kLayoutNotADate;
        cost = values_;
      } else {
        flags = kind_flag | (reversed ? kLayoutPeriodFirst : 0);
      }
    }
  } else {
    const bool numeric = a.not_numeric < values_;
    if (numeric && ((a.minimum >= 1800 && a.maximum <= 2100) ||
                    (a.minimum >= 47 && a.maximum <= 99) || (a.minimum >= 0 && a.maximum == 99 && values_ < 100))) {
      flags = 0;
      cost = a.not_numeric;
    } else {
      flags = kLayoutNotADate;
      cost = values_;
    }
  }
  // Replaces a failed or mostly conflicting layout when single numbers leave the range checked
  // here. The cost drops to 0, so the call can still succeed with this flag alone.
  if (check_day_numbers && single_seen_ && values_ > failures_ &&
      ((flags & kLayoutNotADate) || 2 * (values_ - cost) < values_) &&
      (single_min_ < 693595 || single_max_ > 766644)) {
    flags = kLayoutOutsideDayNumbers;
    kind_ = 1;
    cost = 0;
  }
  if (!(flags & kLayoutNotADate) && valid_times_ > 0 && !(flags & kLayoutTimeOnly)) {
    // A date of 1, 1, 1 throughout is a mere filler in front of the time, so the layout becomes
    // time only.
    const bool constant_one = a.minimum == 1 && a.maximum == 1 && b.minimum == 1 && b.maximum == 1 &&
                              c.minimum == 1 && c.maximum == 1;
    if (constant_one) {
      flags = kLayoutTimeOnly | kLayoutWithTime;
    } else {
      flags |= kLayoutWithTime;
    }
    if (with_seconds_) flags |= kLayoutWithSeconds;
    else if (with_fractions_) flags |= kLayoutWithFractions;
  }
  if (!(flags & (kLayoutNotADate | kLayoutOutsideDayNumbers))) flags |= kLayoutDate;
  flags_ = flags;
  format_code_ = date_layout_format_code(flags, kind_, decimal_scale_, single_seen_, order_);
  if (format_code) *format_code = format_code_;
  if (inconsistent) *inconsistent = cost + failures_;
  // With 100 values, a cost of 3 and 2 failures the share is 0.95, which still meets x = 0.95.
  return !(flags & kLayoutNotADate) && x <= static_cast<double>(values_ - cost - failures_) / values_;
}

int32_t date_layout_format_code(uint32_t flags, int32_t kind, int32_t decimal_scale, bool flag, int32_t order[3]) {
  order[0] = 0, order[1] = 1, order[2] = 2;
  if (kind == 2) {
    if (flags & kLayoutTimeOnly) return 36;
    if (flags & kLayoutPeriodFirst) order[0] = 1, order[1] = 0;
    const bool scaled = decimal_scale > 1;
    if (flags & kLayoutHalfYears) return scaled ? 29 : flag ? 23 : 22;
    if (flags & kLayoutQuarters) return scaled ? 28 : flag ? 25 : 24;
    if (flags & kLayoutYearMonth) return scaled ? 27 : flag ? 13 : 11;
    if (flags & kLayoutWeeks) return scaled ? 43 : flag ? 43 : 16;
    if (flags & kLayoutDaysOfYear) return scaled ? 26 : flag ? 10 : 9;
    return 43;
  }
  if (kind == 1) {
    if (flags & kLayoutOutsideDayNumbers) return 41;
    if (flags & kLayoutHalfYears) return 29;
    if (flags & kLayoutQuarters) return 28;
    if (flags & kLayoutYearMonth) return 27;
    if (flags & kLayoutDaysOfYear) return 26;
    return 11;
  }
  if (flag) {
    if (flags & kLayoutMonthDayYear) return 15;
    if (flags & kLayoutDayMonthYear) return 14;
    if (flags & kLayoutYearMonthDay) return 13;
    if (flags & kLayoutYearMonth) return 12;
    return 43;
  }
  if (flags & kLayoutMonthDayYear) order[0] = 2, order[1] = 0, order[2] = 1;
  else if (flags & kLayoutDayMonthYear) order[0] = 2, order[1] = 1, order[2] = 0;
  return 11;
}

// With two parts, the first two entries of order must be 0 or 1, because no more elements of p are
// filled.
cal::CalDate date_from_parts(int32_t format_code, int32_t count, const int32_t order[3], const double* parts) {
  const cal::ReprPolicy policy{};
  cal::CalDate d;
  if (count < 1 || count > 7) return cal::CalDate{};
  int p[7];
  for (int32_t i = 0; i < count; ++i) {
    // These checks must come before the cast, as converting a double outside the range of int is
    // undefined. NaN is caught by the comparison with its floor.
    if (parts[i] < 0 || parts[i] >= 2147483648.0 || parts[i] != std::floor(parts[i])) return cal::CalDate{};
    p[i] = static_cast<int>(parts[i]);
  }
  // The parts are already split: packed and fractional kinds build from their integer forms.
  int kind = format_code;
  switch (format_code) {
    case 23: case 29: kind = 22; break;
    case 25: case 28: kind = 24; break;
    case 27: kind = 11; break;
    case 10: case 26: kind = 9; break;
    case 12: case 13: case 14: case 15: kind = 11; break;
    default: break;
  }
  bool ok;
  if (count == 1) {
    ok = kind == 11 ? cal::set_component(d, 11, p[0], 1, 1, true, policy)
                    : cal::date_from_number(d, kind, parts[0], 1.0, 1.0, policy);
  } else if (count == 2) {
    if (kind == 36) {
      // A time alone is placed on day 0, since a default CalDate stands for the missing date.
      d.day = 0;
      ok = cal::set_component(d, 36, p[order[0]], p[order[1]], 0, false, policy);
    } else {
      ok = cal::set_component(d, kind, p[order[0]], p[order[1]], 1, true, policy);
    }
  } else {
    ok = cal::set_component(d, kind == 43 ? 11 : kind, p[order[0]], p[order[1]], p[order[2]], true, policy);
    if (ok && count >= 4) ok = cal::set_component(d, 36, p[3], count > 4 ? p[4] : 0, count > 5 ? p[5] : 0, false, policy);
    if (ok && count == 7) ok = cal::set_component(d, 40, p[6], 0, 0, false, policy);
  }
  return ok ? d : cal::CalDate{};
}

}  // namespace tabrix::common
