/*
 * Converts between the day and millisecond pair of a CalDate and numbered kinds of numeric dates.
 * Day 0 is 0001-01-01, and many kinds are that day count moved by a constant or packed into
 * decimal digits. Reading goes through set_component for integers and date_from_number for
 * doubles; each hands some kinds to the other, so every kind must be worked out in full by one of
 * them or the calls would not end. date_to_number and date_to_double share the writing in the same
 * way.
 */
#include "libs/common/calendar/date_repr.h"

#include <cmath>
#include <ctime>

namespace tabrix::cal {
namespace {

constexpr double kMaxSeconds0001 = 315537897599.0;  // 9999-12-31 23:59:59
// Seconds from day 0 to the two epochs, the day number times 86400: 715509 * 86400 = 61819977600
// and 719162 * 86400 = 62135596800.
constexpr double kSeconds1960 = 61819977600.0;
constexpr double kSeconds1970 = 62135596800.0;
constexpr int kDay19600101 = 715509;
constexpr int kDay18991230 = 693593;
constexpr int kDay18581117 = 678575;
// The Julian day that begins at noon of day 0: 2440588 - 1721426 gives day 719162, which is
// 1970-01-01.
constexpr int kJulianOffset = 1721426;

// Must pass before a double is cast to int, since casting a value the int cannot hold is
// undefined.
bool fits_int(double x) { return !is_na(x) && x >= -2147483648.0 && x <= 2147483647.0; }

// ms of the day from the fraction of a date number, rounded; a rounding that reaches the
// next midnight carries into the day.
void split_fraction(double x, int64_t& day, int32_t& ms) {
  // floor keeps the fraction from going negative: -1.25 becomes day -2 and 0.75 of a day, 64800000
  // ms.
  double f = std::floor(x);
  day = static_cast<int64_t>(f);
  double m = std::floor((x - f) * kMsPerDay + 0.5);
  // 10.999999999 rounds to 86400000 ms, one more than a day can hold, so it becomes day 11 with ms
  // 0.
  if (m >= kMsPerDay) {
    ++day;
    m = 0;
  }
  ms = static_cast<int32_t>(m);
}

bool from_seconds0001(CalDate& d, double s) {
  if (is_na(s) || s < 0 || s > kMaxSeconds0001) return fail_date(d);
  double day = std::floor(s / 86400.0);
  d.day = static_cast<int32_t>(day);
  // Milliseconds are cut, not rounded, so 86399.9999 s stays on its day as 86399999.
  d.ms = static_cast<int32_t>(std::floor((s - day * 86400.0) * 1000.0));
  return true;
}

bool from_tm(CalDate& d, const std::tm& t, int millis) {
  // tm_year counts from 1900 and tm_yday from 0. Year and day of the year fix the date, so month
  // and day of month are not read.
  int day = date_from_ydoy(t.tm_year + 1900, t.tm_yday + 1);
  int ms;
  // tm_sec can be 60 in a leap second; it is taken as 59 so that the reading is not refused.
  if (day < 0 || !hms_to_ms(ms, t.tm_hour, t.tm_min, t.tm_sec > 59 ? 59 : t.tm_sec, millis))
    return fail_date(d);
  d.day = day;
  d.ms = ms;
  return true;
}

bool from_ctime(CalDate& d, double x, const ReprPolicy& p) {
  double hi = p.ctime_unsigned_utc ? 4294967295.0 : 2147483647.0;
  if (is_na(x) || x < 0 || x > hi) return fail_date(d);
  std::time_t t = static_cast<std::time_t>(std::floor(x));
  std::tm parts{};
  if (p.ctime_unsigned_utc ? !gmtime_r(&t, &parts) : !localtime_r(&t, &parts)) return fail_date(d);
  return from_tm(d, parts, 0);
}

double to_ctime(int day, int ms) {
  int y, m, dd, h, mi, s;
  date_ymd(day, y, m, dd);
  ms_to_hms(ms, h, mi, s);
  std::tm parts{};
  parts.tm_year = y - 1900;
  parts.tm_mon = m - 1;
  parts.tm_mday = dd;
  parts.tm_hour = h;
  parts.tm_min = mi;
  parts.tm_sec = s;
  // -1 leaves it to mktime to find out whether daylight saving time applies.
  parts.tm_isdst = -1;
  std::time_t t = mktime(&parts);
  return static_cast<double>(t);
}

// ms / 1000 is an integer division, so the count holds whole seconds only.
double seconds0001(int day, int ms) { return static_cast<double>(day) * 86400.0 + ms / 1000; }

bool set_hms(CalDate& d, int h, int m, int s) {
  int ms;
  // A bad time clears ms but leaves the day alone, which set_component relies on when a time kind
  // fails.
  if (!hms_to_ms(ms, h, m, s, 0)) {
    d.ms = 0;
    return false;
  }
  // A time set on a missing date lands on day 0, which default_date_text shows as a time without a
  // date.
  if (d.day < 0) d.day = 0;
  d.ms = ms;
  return true;
}

// ms stays as it was, so a caller that wants midnight has to set it.
bool set_ydoy(CalDate& d, int year, int doy) {
  int day = date_from_ydoy(year, doy);
  if (day < 0) return fail_date(d);
  d.day = day;
  return true;
}

}  // namespace

CalDate clock_now(bool utc) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm parts{};
  std::time_t t = ts.tv_sec;
  if (utc) gmtime_r(&t, &parts);
  else localtime_r(&t, &parts);
  CalDate d;
  from_tm(d, parts, static_cast<int>(ts.tv_nsec / 1000000));
  return d;
}

// The time kinds change only ms when d already has a day, so a date and then a time can be put
// into the same d by two calls.
bool set_component(CalDate& d, int kind, int a, int b, int c, bool window, const ReprPolicy& p) {
  if (d.ms == -1) d.ms = 0;
  const int pivot = window ? p.pivot : kNoWindow;
  bool ok = true;
  switch (kind) {
    case kReprDayNumber: ok = store_day(d, a); break;
    case kReprJulianDay:
      // Widened to 64 bits first, because an a near the int limits would overflow in the
      // subtraction.
      ok = store_day(d, int64_t{a} - kJulianOffset);
      // Julian days begin at noon, so a whole number means 12:00.
      if (ok) d.ms = kMsPerDay / 2;
      break;
    case kReprModifiedJulian: ok = store_day(d, int64_t{a} + kDay18581117); break;
    case kReprDays1900: ok = store_day(d, int64_t{a} + kDay19000101); break;
    case kReprDays1960: ok = store_day(d, int64_t{a} + kDay19600101); break;
    case kReprDays2001: ok = store_day(d, int64_t{a} + kDay20010101); break;
    // Serials 59 and 60 both give day 693653, 1900-02-28. The scheme counts a 29 February 1900
    // that did not exist, so the offset is one less from 60 on and 61 is 1 March.
    case kReprSerial1900: ok = store_day(d, int64_t{a} + (a > 59 ? 693593 : 693594)); break;
    case kReprDaysInYear: {
      // b is the year and a counts from 0, so a = 0 is 1 January.
      int j = date_from_ydoy(b, 1);
      ok = j >= 0 ? store_day(d, int64_t{j} + a) : fail_date(d);
      break;
    }
    case kReprSerial18991230: ok = store_day(d, int64_t{a} + kDay18991230); break;
    case kReprYearDoy: ok = set_ydoy(d, window_year(a, pivot), b); break;
    case kReprPackedYyyyddd: ok = set_ydoy(d, window_year(a / 1000, pivot), a % 1000); break;
    case kReprYmd: ok = date_from_ymd(d, a, b, c, pivot); break;
    case kReprPackedYyyymmDay: ok = date_from_ymd(d, a / 100, a % 100, b, pivot); break;
    case kReprPackedYyyymmdd: ok = date_from_ymd(d, a / 10000, (a % 10000) / 100, a % 100, pivot); break;
    case kReprPackedDdmmyy:
      // Below 1000000 the year has two digits and goes through the policy pivot whatever window
      // says: 311299 is day 31, month 12, year 99. From there up the year has four digits, as in
      // 31121999, and is not windowed.
      ok = a < 1000000 ? date_from_ymd(d, a % 100, (a % 10000) / 100, a / 10000, p.pivot)
                       : date_from_ymd(d, a % 10000, (a % 1000000) / 10000, a / 1000000, kNoWindow);
      break;
    case kReprPackedMmddyy:
      ok = a < 1000000 ? date_from_ymd(d, a % 100, a / 10000, (a % 10000) / 100, p.pivot)
                       : date_from_ymd(d, a % 10000, a / 1000000, (a % 1000000) / 10000, kNoWindow);
      break;
    case kReprYearWeekday: ok = date_from_week(d, window_year(a, pivot), b, c); break;
    case kReprPackedYyyynnDay: ok = date_from_week(d, window_year(a / 100, pivot), a % 100, b); break;
    case kReprPackedYyyynnd:
      ok = date_from_week(d, window_year(a / 1000, pivot), (a % 1000) / 10, a % 10);
      break;
    case kReprIsoWeekDate: ok = date_from_iso_week_date(d, window_year(a, pivot), b, c); break;
    case kReprPackedIsoYyyywwDay:
      ok = date_from_iso_week_date(d, window_year(a / 100, pivot), a % 100, b);
      break;
    case kReprPackedIsoYyyywwd:
      ok = date_from_iso_week_date(d, window_year(a / 1000, pivot), (a % 1000) / 10, a % 10);
      break;
    // Halves start in month 6 * b - 5, which is 1 or 7; the quarters below use 3 * b - 2, which
    // gives 1, 4, 7 and 10.
    case kReprYearHalfDay: ok = date_from_ymd(d, a, 6 * b - 5, c, pivot); break;
    case kReprPackedYyyys: ok = date_from_ymd(d, a / 10, 6 * (a % 10) - 5, 1, pivot); break;
    case kReprYearQuarterDay: ok = date_from_ymd(d, a, 3 * b - 2, c, pivot); break;
    case kReprPackedYyyyq: ok = date_from_ymd(d, a / 10, 3 * (a % 10) - 2, 1, pivot); break;
    case kReprYearDotDoy: break;
    case kReprYearDotMonth:
    case kReprYearDotQuarter:
    case kReprYearDotHalf:
      return date_from_number(d, kind, window_year(a, pivot), b, c, p);
    case kReprSeconds0001:
    case kReprSeconds1960:
    case kReprSeconds1970:
    case kReprCTime:
      // Worked out in double, because the epoch offsets are far beyond the int range.
      return date_from_number(d, kind, a, 1, 1, p);
    case kReprSecondsInYear: return date_from_number(d, kind, a, b, 1, p);
    case kReprSecondsOfDay:
      if (a < 0 || a > 86399) {
        d.ms = 0;
        return false;
      }
      d.ms = a * 1000;
      break;
    case kReprHms: ok = set_hms(d, a, b, c); break;
    case kReprPackedHhmmSec: ok = set_hms(d, a / 100, a % 100, b); break;
    case kReprPackedHhmmss: ok = set_hms(d, a / 10000, (a / 100) % 100, a % 100); break;
    case kReprMsOfDay:
      if (a < 0 || a >= kMsPerDay) {
        d.ms = 0;
        return false;
      }
      d.ms = a;
      break;
    case kReprMsOfSecond:
      if (a < 0 || a > 999) return false;
      // Replaces only the part below the second: 12345 with a = 7 becomes 12007.
      d.ms = (d.ms / 1000) * 1000 + a;
      break;
    case kReprUndated:
      if (a < 0 || a >= kMsPerDay) return false;
      // Day -1 with ms of 0 or more stands for a time without a date. It returns here because the
      // range check after the switch is for real days.
      d.day = -1;
      d.ms = a;
      return true;
    case kReprNowLocal: d = clock_now(false); break;
    case kReprTodayLocal:
      d = clock_now(false);
      d.ms = 0;
      break;
    case kReprNowUtc: d = clock_now(p.now_kind45_utc); break;
    default: return fail_date(d);
  }
  if (!ok) {
    // A date that cannot be formed (also a day clipped to the month's end) is missing; the
    // time kinds keep the day and leave ms 0.
    if (kind < kReprSecondsOfDay || d.day < 0 || d.day > kMaxDay) d = kMissingDate;
    return false;
  }
  if (!day_in_range(d.day)) return fail_date(d);
  return true;
}

// Handles the kinds whose fraction or size needs a double; the default drops the fractions and
// passes the integers to set_component with windowing on.
bool date_from_number(CalDate& d, int kind, double x, double a, double b, const ReprPolicy& p) {
  int64_t day;
  int32_t ms;
  switch (kind) {
    case kReprDayNumber:
    case kReprDays1900:
    case kReprDays1960:
    case kReprDays2001:
    case kReprSerial18991230: {
      if (!fits_int(x)) return fail_date(d);
      // Indexed by kind, so it must grow if a kind above 8 joins this case. The entries for 1, 2,
      // 6 and 7 are never read.
      static constexpr int kOffsets[9] = {0, 0, 0, kDay19000101, kDay19600101, kDay20010101, 0, 0, kDay18991230};
      split_fraction(x, day, ms);
      if (!day_in_range(day + kOffsets[kind])) return fail_date(d);
      d.day = static_cast<int32_t>(day + kOffsets[kind]);
      d.ms = ms;
      return true;
    }
    case kReprSerial1900: {
      if (!fits_int(x)) return fail_date(d);
      split_fraction(x, day, ms);
      day += day < 60 ? 693594 : 693593;
      if (!day_in_range(day)) return fail_date(d);
      d.day = static_cast<int32_t>(day);
      d.ms = ms;
      return true;
    }
    case kReprYearDotDoy:
    case kReprYearDotMonth:
    case kReprYearDotQuarter:
    case kReprYearDotHalf: {
      if (!fits_int(x) || (kind == kReprYearDotMonth && !fits_int(a))) return fail_date(d);
      // The digits after the point are a number of fixed width: 2024.06 is day 60 of the year by
      // kReprYearDotDoy, and 2024.1 is month 10 by kReprYearDotMonth. The rounding is needed
      // because such fractions are not exact in binary and can fall just under the whole number.
      double y = std::floor(x), f = x - y;
      int year = window_year(static_cast<int>(y), p.pivot);
      d.ms = 0;
      bool ok;
      if (kind == kReprYearDotDoy) ok = set_ydoy(d, year, static_cast<int>(std::floor(f * 1000 + 0.5)));
      else if (kind == kReprYearDotMonth)
        ok = date_from_ymd(d, year, static_cast<int>(std::floor(f * 100 + 0.5)), static_cast<int>(std::floor(a)), kNoWindow);
      else if (kind == kReprYearDotQuarter)
        ok = date_from_ymd(d, year, 3 * static_cast<int>(std::floor(f * 10 + 0.5)) - 2, 1, kNoWindow);
      else ok = date_from_ymd(d, year, 6 * static_cast<int>(std::floor(f * 10 + 0.5)) - 5, 1, kNoWindow);
      if (!ok) return fail_date(d);
      return true;
    }
    case kReprSeconds0001: return from_seconds0001(d, x);
    case kReprSeconds1960: return from_seconds0001(d, x + kSeconds1960);
    case kReprSeconds1970: return from_seconds0001(d, x + kSeconds1970);
    case kReprCTime: return from_ctime(d, x, p);
    case kReprSecondsInYear: {
      if (!fits_int(a)) return fail_date(d);
      int j = date_from_ydoy(static_cast<int>(std::floor(a)), 1);
      if (j < 0 || is_na(x)) return fail_date(d);
      return from_seconds0001(d, x + static_cast<double>(j) * 86400.0);
    }
    default:
      break;
  }
  // a and b are checked even for kinds that do not use them, since all three are cast.
  if (!fits_int(x) || !fits_int(a) || !fits_int(b)) return fail_date(d);
  bool ok = set_component(d, kind, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(a)),
                          static_cast<int>(std::floor(b)), true, p);
  return ok && !(d == kMissingDate);
}

bool date_to_number(int day, int ms, int kind, int* out1, int* out2, int* out3) {
  // Only v1 is tested, as the second and third values are small parts such as a month or a second.
  auto put = [&](int64_t v1, int64_t v2, int64_t v3) {
    bool fits = v1 >= INT32_MIN && v1 <= INT32_MAX;
    if (out1) *out1 = fits ? static_cast<int>(v1) : 0;
    if (out2) *out2 = static_cast<int>(v2);
    if (out3) *out3 = static_cast<int>(v3);
    return fits;
  };
  auto zero = [&]() { return put(0, 0, 0) && false; };
  // These kinds need ms alone, so they are allowed a missing day.
  const bool time_kind = kind >= kReprSecondsOfDay && kind <= kReprMsOfSecond;
  if (kind == kReprUndated) return put(day < 0 && ms >= 0 ? undated_number(CalDate{day, ms}) : 0, 0, 0);
  if (ms < 0 || (day < 0 && !time_kind) || day > kMaxDay) return zero();
  int y = 0, m = 0, dd = 0, doy = 0, h = 0, mi = 0, s = 0;
  if (day >= 0) {
    year_and_day_of_year(day, y, doy);
    month_and_day(y, doy, m, dd);
  }
  ms_to_hms(ms, h, mi, s);
  switch (kind) {
    case kReprDayNumber: return put(day, 0, 0);
    // The Julian number changes at noon: day 719162 gives 2440587 in the morning and 2440588 from
    // 12:00 on.
    case kReprJulianDay: return put(int64_t{day} + (ms < kMsPerDay / 2 ? 1721425 : 1721426), 0, 0);
    case kReprModifiedJulian: return put(int64_t{day} - kDay18581117, 0, 0);
    case kReprDays1900: return put(int64_t{day} - kDay19000101, 0, 0);
    case kReprDays1960: return put(int64_t{day} - kDay19600101, 0, 0);
    case kReprDays2001: return put(int64_t{day} - kDay20010101, 0, 0);
    case kReprSerial1900: {
      // Day 693653 gives 59 and day 693654 gives 61, so 60 is never written.
      int64_t s1 = int64_t{day} - 693594;
      return put(s1 < 60 ? s1 : int64_t{day} - 693593, 0, 0);
    }
    case kReprSerial18991230: return put(int64_t{day} - kDay18991230, 0, 0);
    case kReprYearDoy: return put(y, doy, 0);
    case kReprPackedYyyyddd: return put(int64_t{y} * 1000 + doy, 0, 0);
    case kReprYmd: return put(y, m, dd);
    case kReprPackedYyyymmdd: return put(int64_t{y} * 10000 + m * 100 + dd, 0, 0);
    // The year keeps all its digits, so the result is at least 1000000 and set_component reads it
    // back through its four-digit-year branch.
    case kReprPackedDdmmyy: return put(int64_t{dd} * 1000000 + m * 10000 + y, 0, 0);
    case kReprPackedMmddyy: return put(int64_t{m} * 1000000 + dd * 10000 + y, 0, 0);
    // Weeks are blocks of seven days from 1 January, whatever the weekday: day 60 is in week 59 /
    // 7 + 1 = 9.
    case kReprYearWeekday: return put(y, (doy - 1) / 7 + 1, weekday_of(day));
    case kReprPackedYyyynnd: return put(int64_t{y} * 1000 + ((doy - 1) / 7 + 1) * 10 + weekday_of(day), 0, 0);
    case kReprIsoWeekDate:
    case kReprPackedIsoYyyywwd: {
      int iy, w, wd;
      // The year is that of the ISO week and can differ from y: 2021-01-01 belongs to week 53 of
      // 2020.
      iso_week_date_of(day, iy, w, wd);
      if (kind == kReprIsoWeekDate) return put(iy, w, wd);
      return put(int64_t{iy} * 1000 + w * 10 + wd, 0, 0);
    }
    case kReprSeconds0001:
    case kReprSeconds1960:
    case kReprSeconds1970:
    case kReprCTime: {
      // These kinds are computed there without a call back to here. The result must still fit an
      // int: from 1970, the last second that does is 2038-01-19 03:14:07.
      double v = date_to_double(day, ms, kind);
      if (is_na(v)) return zero();
      return put(static_cast<int64_t>(v), 0, 0);
    }
    case kReprSecondsOfDay: return put(ms / 1000, 0, 0);
    case kReprHms: return put(h, mi, s);
    case kReprPackedHhmmSec: return put(h * 100 + mi, s, 0);
    case kReprPackedHhmmss: return put(h * 10000 + mi * 100 + s, 0, 0);
    case kReprMsOfDay: return put(ms, 0, 0);
    case kReprMsOfSecond: return put(ms % 1000, 0, 0);
    default: return false;  // not offered in this direction: nothing written
  }
}

double date_to_double(int day, int ms, int kind) {
  if (kind == kReprUndated) return day < 0 && ms >= 0 ? static_cast<double>(undated_number(CalDate{day, ms})) : 0.0;
  if (day < 0 || ms < 0) return na_double();
  const double frac = static_cast<double>(ms) / kMsPerDay;
  switch (kind) {
    case kReprDayNumber: return day + frac;
    // Midnight of day 719162 is 2440587.5, half a day before the Julian day that begins at its
    // noon.
    case kReprJulianDay: return day + 1721425.5 + frac;
    case kReprModifiedJulian: return day - double{kDay18581117} + frac;
    case kReprDays1900: return day - double{kDay19000101} + frac;
    case kReprDays1960: return day - double{kDay19600101} + frac;
    case kReprDays2001: return day - double{kDay20010101} + frac;
    case kReprSerial1900:
      // Day 0 stands for a time alone here, so only the fraction is returned.
      if (day == 0) return frac;
      if (day < 693594) return na_double();
      return (day - 693594 < 60 ? day - 693594.0 : day - 693593.0) + frac;
    case kReprSerial18991230: return day == 0 ? frac : day - double{kDay18991230} + frac;
    case kReprSeconds0001: return seconds0001(day, ms);
    case kReprSeconds1960: return seconds0001(day, ms) - kSeconds1960;
    case kReprSeconds1970: return seconds0001(day, ms) - kSeconds1970;
    case kReprCTime: return to_ctime(day, ms);
    default: break;
  }
  int o1 = 0;
  // The remaining kinds give their first integer only, such as the year for kReprYmd, and a
  // failure gives 0.0 and not NA.
  if (!date_to_number(day, ms, kind, &o1, nullptr, nullptr)) return 0.0;
  return o1;
}

CalDate date_split_ms(double x) {
  // Small negative numbers pass: -0.5 becomes day -1 with ms 43200000, the form of a time without
  // a date.
  if (is_na(x) || x < -50.0 || x >= 3652059.0) return kMissingDate;
  int64_t day;
  int32_t ms;
  split_fraction(x, day, ms);
  // Checked after the split because rounding can carry a value just under 3652059 up to that day.
  if (day > kMaxDay) return kMissingDate;
  return CalDate{static_cast<int32_t>(day), ms};
}

}  // namespace tabrix::cal
