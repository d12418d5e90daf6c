#pragma once
// Numeric date representations: the kinds of numbers (day numbers, Julian days, spreadsheet
// serials, packed yyyymmdd, week dates, second counts, clock readings ...) that a CalDate is
// converted from and to. Kind numbers 0..45 are shared by every caller.
#include <cstdint>

#include "libs/common/calendar/calendar_core.h"

namespace tabrix::cal {

enum DateRepr : int {
  kReprDayNumber = 0, kReprJulianDay = 1, kReprModifiedJulian = 2, kReprDays1900 = 3,
  kReprDays1960 = 4, kReprDays2001 = 5, kReprSerial1900 = 6, kReprDaysInYear = 7,
  kReprSerial18991230 = 8, kReprYearDoy = 9, kReprPackedYyyyddd = 10, kReprYmd = 11,
  kReprPackedYyyymmDay = 12, kReprPackedYyyymmdd = 13, kReprPackedDdmmyy = 14,
  kReprPackedMmddyy = 15, kReprYearWeekday = 16, kReprPackedYyyynnDay = 17,
  kReprPackedYyyynnd = 18, kReprIsoWeekDate = 19, kReprPackedIsoYyyywwDay = 20,
  kReprPackedIsoYyyywwd = 21, kReprYearHalfDay = 22, kReprPackedYyyys = 23,
  kReprYearQuarterDay = 24, kReprPackedYyyyq = 25, kReprYearDotDoy = 26, kReprYearDotMonth = 27,
  kReprYearDotQuarter = 28, kReprYearDotHalf = 29, kReprSeconds0001 = 30,
  kReprSeconds1960 = 31, kReprSeconds1970 = 32, kReprCTime = 33, kReprSecondsInYear = 34,
  kReprSecondsOfDay = 35, kReprHms = 36, kReprPackedHhmmSec = 37, kReprPackedHhmmss = 38,
  kReprMsOfDay = 39, kReprMsOfSecond = 40, kReprUndated = 41, kReprNowLocal = 42,
  kReprInvalid = 43, kReprTodayLocal = 44, kReprNowUtc = 45
};

// Where callers differ: the two-digit-year pivot, how kind 33 reads a system time, and
// whether kind 45 reads the clock in UTC.
struct ReprPolicy {
  int pivot = kDefaultPivot;
  bool ctime_unsigned_utc = true;  // 0..4294967295 broken down as UTC; else 0..2^31-1 as local
  bool now_kind45_utc = true;
};

// Sets the pair from integers a, b, c of a kind; ms of -1 first becomes 0. window turns on
// two-digit-year windowing for the kinds that take a year.
bool set_component(CalDate& d, int kind, int a, int b, int c, bool window, const ReprPolicy& p);
// Sets the pair from the double x (and a, b) of a kind.
bool date_from_number(CalDate& d, int kind, double x, double a, double b, const ReprPolicy& p);
// Writes the integer parts of a kind (outputs may be null). False, with zeros, when the value
// does not fit 32 bits or the pair has no value of that kind.
bool date_to_number(int day, int ms, int kind, int* out1, int* out2, int* out3);
double date_to_double(int day, int ms, int kind);
// A double date number: day + ms / 86400000; outside -50..3652059 or NA: the missing date.
CalDate date_split_ms(double x);
// The system clock, local or UTC, to the millisecond.
CalDate clock_now(bool utc);

}  // namespace tabrix::cal
