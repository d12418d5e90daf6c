/*
 * Picks a display format by scanning the values themselves. auto_format_code first lets
 * test_day_numbers turn a number code into the default day-date code, then asks for the kind
 * again, so values just recognised as days go on to date_format and the rest to number_format. The
 * helpers change the code in place, and an early return from the two number helpers leaves it as
 * it was. series_auto_format runs this on the series' current code and stores the result back.
 */
#include "data/datasets/series_auto_format.h"

#include <cmath>
#include <limits>

#include "core/base/date_repr.h"
#include "data/workfile/series/series.h"
#include "libs/common/calendar/calendar_core.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr double kRelativeTolerance = 6.661338147750939e-16;
constexpr double kFirstDay = 693595;   // 1900-01-01
constexpr double kLastDay = 766044;    // 2098-05-11
constexpr double kEpochDay = 719162;   // 1970-01-01
constexpr double kLastFractionDay = 741441;  // 2030-12-31
constexpr int kMaxDigits = 9;

// Relies on the numeric kinds being ordered below kFormatKindPeriod; a code of any other kind is
// handled as a date.
bool is_number_kind(FormatCode code) { return format_code_kind(code) < kFormatKindPeriod; }

// Whether the values are day numbers; sets the default day-date code when they are.
void test_day_numbers(const double* values, int count, FormatCode& code) {
  int valid = 0, fractional = 0;
  double smallest = std::numeric_limits<double>::infinity(), largest = -smallest;
  for (int i = 0; i < count; ++i) {
    const double v = values[i];
    if (IsNA(v)) continue;
    // One value outside the range, an infinity included, vetoes the whole array.
    if (v < kFirstDay || v > kLastDay) return;
    ++valid;
    if (v != std::floor(v)) ++fractional;
    smallest = std::min(smallest, v);
    largest = std::max(largest, v);
  }
  // Ten non-missing values are the minimum, so a few plain numbers that fall in the range stay
  // numbers.
  if (valid <= 9) return;
  if (fractional && !(smallest >= kEpochDay && largest <= kLastFractionDay)) return;
  if (fractional) {
    for (int i = 0; i < count; ++i) {
      if (IsNA(values[i])) continue;
      const tabrix::cal::CalDate d = tabrix::cal::date_split_ms(values[i]);
      const int ms = d.ms % 1000;
      // 999 is accepted beside 0 as a whole second that came out one millisecond short.
      if (ms != 0 && ms != 999) return;
    }
  }
  format_code_default(code, 0);
}

// The decimal scale s of one value: the largest power of ten whose multiple the value is, with
// at most nine significant digits; false when there is none.
bool value_scale(double x, int* scale) {
  // Zero fits every scale and has no logarithm, so the caller skips it.
  if (x == 0) return false;
  const double a = std::fabs(x);
  const int top = static_cast<int>(std::floor(std::log10(a)));
  // Tries the leading digit's power first, then eight lower ones. 1250 starts at 3 and stops at 1
  // (125 x 10); 0.25 starts at -1 and stops at -2 (25 x 0.01).
  for (int s = top; s >= top - (kMaxDigits - 1); --s) {
    const double m = s >= 0 ? a / std::pow(10.0, s) : a * std::pow(10.0, -s);
    if (std::fabs(m - std::nearbyint(m)) <= kRelativeTolerance * 4 * m) {
      *scale = s;
      return true;
    }
  }
  *scale = std::numeric_limits<int>::min();
  // True with the lowest int means too many digits, which the caller must tell apart from the
  // false of a zero.
  return true;
}

void number_format(const double* values, int count, FormatCode& code) {
  int finite = 0;
  bool anyScale = false;
  int scale = std::numeric_limits<int>::max();
  double largest = 0;
  for (int i = 0; i < count; ++i) {
    const double v = values[i];
    if (IsNA(v) || !std::isfinite(v)) continue;
    ++finite;
    int s = 0;
    if (!value_scale(v, &s)) continue;
    if (s == std::numeric_limits<int>::min()) return;  // more than nine significant digits
    anyScale = true;
    // The finest scale wins: 1250 (1) and 0.25 (-2) together give -2, hence two fixed decimals.
    scale = std::min(scale, s);
    largest = std::max(largest, std::fabs(v));
  }
  if (finite == 0) return;
  // All finite values were zero, so scale still holds its start value and would match no branch.
  if (!anyScale) scale = 0;
  if (scale >= 0 && scale <= 4) {
    // Counts the digits before the point: 1234567890000 has scale 4 but 13 digits, more than the
    // precision of 12 set below.
    if (largest > 0 && std::floor(std::log10(largest)) + 1 > 12) return;
    format_code_set_kind_bits(code, kFormatKindSignificant);
    format_code_set_precision(code, 12);
  } else if (scale >= -4 && scale <= -1) {
    format_code_set_kind_bits(code, kFormatKindFixedDecimal);
    format_code_set_precision(code, -scale);
  }
}

void date_format(const double* values, int count, FormatCode& code, int* width) {
  if (count == 0) {
    format_code_set_kind(code, kFormatKindPeriod);
    format_code_set_precision(code, 1);
    return;
  }
  bool days = false, notMonthStarts = false, notQuarterStarts = false, notHalfStarts = false, notYearStarts = false;
  bool times = false, seconds = false, millis = false;
  for (int i = 0; i < count && !millis; ++i) {
    if (IsNA(values[i])) continue;
    const tabrix::cal::CalDate d = tabrix::cal::date_split_ms(values[i]);
    if (d.day < 0) continue;
    // Day 0 carries no date, so an array of pure times leaves days false and gets a time format.
    if (d.day > 0) {
      days = true;
      int y = 0, m = 0, dd = 0;
      tabrix::cal::date_ymd(d.day, y, m, dd);
      if (dd != 1) notMonthStarts = true;
      if (m != 1 && m != 4 && m != 7 && m != 10) notQuarterStarts = true;
      // February and the other months that start no quarter are not flagged here, because
      // notQuarterStarts is tested first below.
      if (m == 4 || m == 10) notHalfStarts = true;
      if (m == 7) notYearStarts = true;
    }
    if (d.ms > 0) {
      times = true;
      if (d.ms % 60000 != 0) {
        seconds = true;
        if (d.ms % 1000 != 0) millis = true;
      }
    }
  }
  // The coarsest format is the start, and the chain tests from fine to coarse. Dates on 1 January
  // alone keep precision 1, adding 1 July gives 3, 1 April 5 and 1 February 7.
  int kind = kFormatKindPeriod, precision = 1;
  if (times && days) {
    kind = kFormatKindDayTime;
    precision = millis ? 8 : seconds ? 7 : 6;
    if (width) *width = millis ? 240 : seconds ? 200 : 170;
  } else if (times) {
    kind = kFormatKindTime;
    precision = millis ? 2 : seconds ? 1 : 0;
  } else if (notMonthStarts) {
    kind = kFormatKindDay;
    precision = 3;
  } else if (notQuarterStarts) {
    precision = 7;
  } else if (notHalfStarts) {
    precision = 5;
  } else if (notYearStarts) {
    precision = 3;
  }
  format_code_set_kind(code, kind);
  format_code_set_precision(code, precision);
}

}  // namespace

void auto_format_code(const double* values, int count, bool testDayNumbers, FormatCode& code, int* width) {
  if (testDayNumbers && is_number_kind(code)) test_day_numbers(values, count, code);
  if (is_number_kind(code)) number_format(values, count, code);
  else date_format(values, count, code, width);
}

void series_auto_format(series& s, bool testDayNumbers) {
  if (s.IsAlpha() || !s.Values()) return;
  FormatCode code = s.FormatCode();
  auto_format_code(s.Values(), s.Length(), testDayNumbers, code, nullptr);
  s.SetFormatCode(code);
}
