// Numeric date representations against published epochs (Julian day 2451545 = 2000-01-01 noon,
// MJD 51544 = 2000-01-01, spreadsheet serial 45292 = 2024-01-01) and values from Python.
#include "libs/common/calendar/date_repr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace cal = tabrix::cal;

namespace {

// Converts dates to and from numeric forms such as Julian days, spreadsheet serials, packed digits
// and seconds since an epoch. Numbers come in through set_component or date_from_number and go out
// through date_to_number or date_to_double, and the expected values are literals that do not
// depend on the code under test. Failures matter as much as values, because some reset the output
// and others leave it alone. The last tests cover splitting a fractional day number and reading
// the clock.
constexpr int kDay20000101 = 730119;
// This is 64 days after 1 January 2024, so kDay20240305 - 64 in the table below means that New
// Year's Day.
constexpr int kDay20240305 = 738949;

// The result of set_component is dropped; a refused value shows as kMissingDate in the returned
// date. The window flag affects only kinds that take a separate year.
cal::CalDate from_ints(int kind, int a, int b = 1, int c = 1, bool window = false) {
  cal::CalDate d;
  cal::set_component(d, kind, a, b, c, window, cal::ReprPolicy{});
  return d;
}

TEST(DateRepr, IntegerKindsFromPublishedEpochs) {
  struct Case { int kind, a, b, c; int day, ms; };
  // Julian days begin at noon, hence 43200000 ms for 2451545. Packed forms lose their leading
  // zero, so 50324 is 05-03-24, and 5032024 is the same date with a four-digit year. The tenth
  // Tuesday and the Tuesday of ISO week 10 coincide because 2024 starts on a Monday. The second
  // half-year starts 182 days after 1 January, as 2024 is a leap year.
  const Case cases[] = {
      {cal::kReprDayNumber, 5, 1, 1, 5, 0},
      {cal::kReprJulianDay, 2451545, 1, 1, kDay20000101, 43200000},
      {cal::kReprModifiedJulian, 51544, 1, 1, kDay20000101, 0},
      {cal::kReprDays1900, 0, 1, 1, 693595, 0},
      {cal::kReprDays2001, 0, 1, 1, 730485, 0},
      {cal::kReprSerial1900, 45292, 1, 1, kDay20240305 - 64, 0},
      {cal::kReprSerial1900, 59, 1, 1, 693653, 0},   // 1900-02-28
      {cal::kReprSerial1900, 60, 1, 1, 693653, 0},   // the phantom 29 February
      {cal::kReprSerial1900, 61, 1, 1, 693654, 0},   // 1900-03-01
      {cal::kReprDaysInYear, 64, 2024, 1, kDay20240305, 0},
      {cal::kReprYearDoy, 2024, 65, 1, kDay20240305, 0},
      {cal::kReprPackedYyyyddd, 2024065, 1, 1, kDay20240305, 0},
      {cal::kReprYmd, 2024, 3, 5, kDay20240305, 0},
      {cal::kReprPackedYyyymmDay, 202403, 5, 1, kDay20240305, 0},
      {cal::kReprPackedYyyymmdd, 20240305, 1, 1, kDay20240305, 0},
      {cal::kReprPackedDdmmyy, 50324, 1, 1, kDay20240305, 0},
      {cal::kReprPackedDdmmyy, 5032024, 1, 1, kDay20240305, 0},
      {cal::kReprPackedMmddyy, 30524, 1, 1, kDay20240305, 0},
      {cal::kReprPackedMmddyy, 3052024, 1, 1, kDay20240305, 0},
      {cal::kReprYearWeekday, 2024, 10, 2, kDay20240305, 0},   // the 10th Tuesday of 2024
      {cal::kReprPackedYyyynnd, 2024102, 1, 1, kDay20240305, 0},
      {cal::kReprIsoWeekDate, 2024, 10, 2, kDay20240305, 0},
      {cal::kReprPackedIsoYyyywwd, 2024102, 1, 1, kDay20240305, 0},
      {cal::kReprYearQuarterDay, 2024, 1, 5, kDay20240305 - 64 + 4, 0},
      {cal::kReprPackedYyyyq, 20241, 1, 1, kDay20240305 - 64, 0},
      {cal::kReprPackedYyyys, 20242, 1, 1, kDay20240305 - 64 + 182, 0},
      {cal::kReprSeconds1970, 1709647629, 1, 1, kDay20240305, 50829000},
      {cal::kReprHms, 14, 7, 9, 0, 50829000},   // a missing day becomes day 0
  };
  for (const Case& c : cases) {
    cal::CalDate d = from_ints(c.kind, c.a, c.b, c.c);
    EXPECT_EQ(d, (cal::CalDate{c.day, c.ms})) << "kind " << c.kind << " a " << c.a;
  }
}

TEST(DateRepr, PackedShortFormsAreAlwaysWindowed) {
  // 10203 stands for 01-02-03, which is 1 February 2003 whether or not the caller asks for the
  // window.
  EXPECT_EQ(from_ints(cal::kReprPackedDdmmyy, 10203, 1, 1, false).day, from_ints(cal::kReprYmd, 2003, 2, 1).day);
  EXPECT_EQ(from_ints(cal::kReprPackedDdmmyy, 10203, 1, 1, true).day, from_ints(cal::kReprYmd, 2003, 2, 1).day);
  EXPECT_EQ(from_ints(cal::kReprYmd, 29, 1, 1, true).day, from_ints(cal::kReprYmd, 2029, 1, 1).day);
  EXPECT_EQ(from_ints(cal::kReprYmd, 30, 1, 1, true).day, from_ints(cal::kReprYmd, 1930, 1, 1).day);
  // With the flag off, year 30 is the actual year 30, not 1930.
  EXPECT_EQ(from_ints(cal::kReprYmd, 30, 1, 1, false).day, from_ints(cal::kReprYmd, 30, 1, 1).day);
}

TEST(DateRepr, TimeKindsAndFailures) {
  // The same date runs through the following steps, so their order matters: each expectation
  // builds on the time left by the call before.
  cal::CalDate d{kDay20240305, 0};
  cal::ReprPolicy p;
  EXPECT_TRUE(cal::set_component(d, cal::kReprPackedHhmmss, 140709, 1, 1, false, p));
  EXPECT_EQ(d.ms, 50829000);
  // Only the part below one second is replaced; 14:07:09 stays in place.
  EXPECT_TRUE(cal::set_component(d, cal::kReprMsOfSecond, 250, 1, 1, false, p));
  EXPECT_EQ(d.ms, 50829250);
  EXPECT_FALSE(cal::set_component(d, cal::kReprMsOfSecond, 1000, 1, 1, false, p));
  EXPECT_EQ(d.ms, 50829250);  // unchanged
  EXPECT_FALSE(cal::set_component(d, cal::kReprSecondsOfDay, 86400, 1, 1, false, p));
  // This failure clears the time and keeps the day, while a bad millisecond part above left
  // everything as it was.
  EXPECT_EQ(d, (cal::CalDate{kDay20240305, 0}));
  cal::CalDate none;
  EXPECT_FALSE(cal::set_component(none, cal::kReprMsOfDay, 5, 1, 1, false, p));  // no date to put it on
  EXPECT_EQ(none, cal::kMissingDate);
  // An undated number needs no date to stand on, so it succeeds where the time of day just failed.
  EXPECT_TRUE(cal::set_component(none, cal::kReprUndated, 12, 1, 1, false, p));
  EXPECT_EQ(none, (cal::CalDate{-1, 12}));
  EXPECT_FALSE(cal::set_component(none, cal::kReprInvalid, 1, 1, 1, false, p));
  EXPECT_EQ(from_ints(cal::kReprDayNumber, cal::kMaxDay + 1), cal::kMissingDate);
  // 29 February 2023 becomes the missing date here and is not clipped to the 28th.
  EXPECT_EQ(from_ints(cal::kReprYmd, 2023, 2, 29), cal::kMissingDate);
}

TEST(DateRepr, ToIntegersAndDoubles) {
  int a, b, c;
  const int noon = 43200000;
  EXPECT_TRUE(cal::date_to_number(kDay20000101, noon - 60000, cal::kReprJulianDay, &a, nullptr, nullptr));
  // One minute before noon still belongs to the Julian day that began at noon on 31 December.
  EXPECT_EQ(a, 2451544);
  EXPECT_TRUE(cal::date_to_number(kDay20000101, noon, cal::kReprJulianDay, &a, nullptr, nullptr));
  EXPECT_EQ(a, 2451545);
  EXPECT_DOUBLE_EQ(cal::date_to_double(kDay20000101, noon, cal::kReprJulianDay), 2451545.0);
  EXPECT_DOUBLE_EQ(cal::date_to_double(kDay20000101, 0, cal::kReprModifiedJulian), 51544.0);
  EXPECT_TRUE(cal::date_to_number(693653, 0, cal::kReprSerial1900, &a, nullptr, nullptr));
  EXPECT_EQ(a, 59);
  EXPECT_TRUE(cal::date_to_number(693654, 0, cal::kReprSerial1900, &a, nullptr, nullptr));
  // The serial steps from 59 to 61 between 28 February and 1 March 1900, leaving out the number of
  // the day that did not exist.
  EXPECT_EQ(a, 61);
  // 45292 for 1 January plus 64 days is 45356, and noon adds the half.
  EXPECT_DOUBLE_EQ(cal::date_to_double(kDay20240305, noon, cal::kReprSerial1900), 45356.5);
  EXPECT_TRUE(cal::is_na(cal::date_to_double(693000, 0, cal::kReprSerial1900)));
  // Day 0 is treated as a bare time of day and gives just the fraction, although day 693000, also
  // before the serial's first day, gives NA.
  EXPECT_DOUBLE_EQ(cal::date_to_double(0, noon, cal::kReprSerial1900), 0.5);
  EXPECT_TRUE(cal::date_to_number(kDay20240305, 0, cal::kReprYmd, &a, &b, &c));
  EXPECT_EQ(a * 10000 + b * 100 + c, 20240305);
  EXPECT_TRUE(cal::date_to_number(kDay20240305, 0, cal::kReprIsoWeekDate, &a, &b, &c));
  EXPECT_EQ(a * 1000 + b * 10 + c, 2024102);
  EXPECT_TRUE(cal::date_to_number(kDay20240305, 50829000, cal::kReprSeconds1970, &a, nullptr, nullptr));
  EXPECT_EQ(a, 1709647629);
  // 1960 lies 3653 days before 1970, so this is the 1970 count plus 315619200.
  EXPECT_DOUBLE_EQ(cal::date_to_double(kDay20240305, 50829000, cal::kReprSeconds1960), 2025266829.0);
  // Seconds since year 1 do not fit 32 bits: reported, not wrapped.
  EXPECT_FALSE(cal::date_to_number(kDay20240305, 0, cal::kReprSeconds0001, &a, nullptr, nullptr));
  EXPECT_EQ(a, 0);
  EXPECT_TRUE(cal::date_to_number(-1, 12, cal::kReprUndated, &a, nullptr, nullptr));
  EXPECT_EQ(a, 12);
  // Undated numbers of a full day of milliseconds or more move to lower day values: day -1 holds
  // the number itself, and day -2 adds 86400000 to it.
  EXPECT_DOUBLE_EQ(cal::date_to_double(-2, 5, cal::kReprUndated), 86400005.0);
  EXPECT_TRUE(cal::is_na(cal::date_to_double(-1, 5, cal::kReprDayNumber)));
  // Starting from 7 shows that a failed conversion overwrites all three outputs with zeros.
  a = b = c = 7;
  EXPECT_FALSE(cal::date_to_number(-1, -1, cal::kReprYmd, &a, &b, &c));
  EXPECT_EQ(a + b + c, 0);
}

TEST(DateRepr, FromDoubles) {
  cal::CalDate d;
  cal::ReprPolicy p;
  EXPECT_TRUE(cal::date_from_number(d, cal::kReprSerial1900, 45356.5, 1, 1, p));
  EXPECT_EQ(d, (cal::CalDate{kDay20240305, 43200000}));
  // The digits after the point are the month, and the day comes from the next argument. 2024.03
  // has no exact binary form, so the conversion has to recover the 03 in spite of a small error.
  // The quarter takes one digit and the day of year three, as 2024.2 and 2024.065 show.
  EXPECT_TRUE(cal::date_from_number(d, cal::kReprYearDotMonth, 2024.03, 5, 1, p));
  EXPECT_EQ(d.day, kDay20240305);
  EXPECT_TRUE(cal::date_from_number(d, cal::kReprYearDotQuarter, 2024.2, 1, 1, p));
  EXPECT_EQ(d.day, cal::date_from_ydoy(2024, 92));  // 1 April
  EXPECT_TRUE(cal::date_from_number(d, cal::kReprYearDotDoy, 2024.065, 1, 1, p));
  EXPECT_EQ(d.day, kDay20240305);
  EXPECT_TRUE(cal::date_from_number(d, cal::kReprSeconds1970, 1709647629.5, 1, 1, p));
  EXPECT_EQ(d, (cal::CalDate{kDay20240305, 50829500}));
  EXPECT_TRUE(cal::date_from_number(d, cal::kReprCTime, 1709647629, 1, 1, p));  // broken down as UTC
  EXPECT_EQ(d, (cal::CalDate{kDay20240305, 50829000}));
  EXPECT_TRUE(cal::date_from_number(d, cal::kReprCTime, 4294967295.0, 1, 1, p));  // 2106-02-07 06:28:15
  EXPECT_EQ(d.day, cal::date_from_ydoy(2106, 38));
  // 4294967295 is the largest unsigned 32-bit value and is accepted; one more is refused.
  EXPECT_FALSE(cal::date_from_number(d, cal::kReprCTime, 4294967296.0, 1, 1, p));
  // 3652059 days of 86400 seconds is the first second of year 10000, just past the calendar.
  EXPECT_FALSE(cal::date_from_number(d, cal::kReprSeconds0001, 315537897600.0, 1, 1, p));
  EXPECT_FALSE(cal::date_from_number(d, cal::kReprYmd, cal::na_double(), 1, 1, p));
  // An infinite month is refused although the year is usable, so the later arguments are checked
  // too.
  EXPECT_FALSE(cal::date_from_number(d, cal::kReprYmd, 2024, INFINITY, 1, p));
  // Fractions are cut, not rounded: 2024.7, 3.2 and 5.9 mean 2024, 3 and 5.
  EXPECT_TRUE(cal::date_from_number(d, cal::kReprYmd, 2024.7, 3.2, 5.9, p));
  EXPECT_EQ(d.day, kDay20240305);
  // The local-time conversion back agrees with the C library's own reading of the same fields.
  std::tm parts{};
  // The C structure counts years from 1900 and months from 0, so 124 and 2 are March 2024. The -1
  // in tm_isdst lets the library decide whether summer time applies.
  parts.tm_year = 124;
  parts.tm_mon = 2;
  parts.tm_mday = 5;
  parts.tm_hour = 14;
  parts.tm_isdst = -1;
  // Both sides read the fields as local time, so the check holds in any time zone. The way in,
  // tested above, reads the count as UTC, so a round trip returns the same time only where local
  // time is UTC.
  EXPECT_DOUBLE_EQ(cal::date_to_double(kDay20240305, 14 * 3600000, cal::kReprCTime), static_cast<double>(mktime(&parts)));
}

TEST(DateRepr, SplitDateNumbers) {
  // The split rounds the day down, so -0.5 is noon of day -1 and the time is never negative.
  EXPECT_EQ(cal::date_split_ms(-0.5), (cal::CalDate{-1, 43200000}));
  EXPECT_EQ(cal::date_split_ms(-50.5), cal::kMissingDate);
  EXPECT_EQ(cal::date_split_ms(3652059.0), cal::kMissingDate);
  EXPECT_EQ(cal::date_split_ms(cal::na_double()), cal::kMissingDate);
  EXPECT_EQ(cal::date_split_ms(738949.25), (cal::CalDate{738949, 21600000}));
  // Within half a millisecond of midnight the date carries to the next day.
  EXPECT_EQ(cal::date_split_ms(738949.0 + (86399999.7 / 86400000.0)), (cal::CalDate{738950, 0}));
}

TEST(DateRepr, ClockReadings) {
  cal::CalDate now = cal::clock_now(true);
  std::time_t t = std::time(nullptr);
  // 719162 is the day number of 1 January 1970, so this rebuilds seconds since that date from the
  // UTC reading. The tolerance of 2 covers the gap between the two clock calls and the fraction
  // that std::time leaves out.
  double seconds = (static_cast<double>(now.day) - 719162.0) * 86400.0 + now.ms / 1000.0;
  EXPECT_NEAR(seconds, static_cast<double>(t), 2.0);
  cal::CalDate today;
  EXPECT_TRUE(cal::set_component(today, cal::kReprTodayLocal, 0, 0, 0, false, cal::ReprPolicy{}));
  EXPECT_EQ(today.ms, 0);
  // The local date can be one day ahead of or behind the UTC date, depending on the zone and the
  // hour.
  EXPECT_NEAR(today.day, now.day, 1);
}

}  // namespace
