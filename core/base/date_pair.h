#pragma once
// DatePair: a date as a day number (0 = Monday 0001-01-01, 3652058 = 9999-12-31) and the
// milliseconds of that day; (-1, -1) is the missing date, a negative day with ms >= 0 a
// time-only value (an undated observation number). The calendar computations come from the
// common calendar kernel; the members add the program's settings (the two-digit-year pivot).
#include <cstdint>

#include "libs/common/calendar/calendar_core.h"
#include "libs/common/calendar/date_repr.h"

struct FreqSpec;

struct DatePair : tabrix::cal::CalDate {
  constexpr DatePair() : CalDate{-1, -1} {}
  constexpr DatePair(int32_t d, int32_t m) : CalDate{d, m} {}
  constexpr DatePair(const CalDate& c) : CalDate(c) {}

  bool IsMissing() const { return day == -1 && ms == -1; }
  // Shifts by whole seconds (less than one day), carrying into or borrowing from the day.
  void AddSeconds(int seconds);
  // Moves the date by n units of a frequency unit (date_shift in calendar_arith.h).
  bool Shift(int unit, int n, bool roll = false);
  // Sets the pair from integers of a representation kind (DateRepr); window turns on
  // two-digit-year windowing for the kinds that take a year.
  bool SetComponent(int kind, int a, int b, int c, bool window);
  // Free-form parse (see date_parse.h); reports the unit the text was written in and its count.
  bool Parse(int& unit, int& count, const char* text, int length, int* used, bool blank,
             const FreqSpec* spec, int hints);
};

inline constexpr DatePair kMissingDatePair{-1, -1};

using tabrix::cal::business_day_of;
using tabrix::cal::copy_with_case;
using tabrix::cal::date_from_business_day;
using tabrix::cal::date_from_iso_week;
using tabrix::cal::date_from_iso_week_date;
using tabrix::cal::date_from_week;
using tabrix::cal::date_from_ydoy;
using tabrix::cal::date_ymd;
using tabrix::cal::day_of_year_from_ymd;
using tabrix::cal::days_in_month;
using tabrix::cal::format_uint;
using tabrix::cal::fortnight_day;
using tabrix::cal::hms_to_ms;
using tabrix::cal::is_leap_year;
using tabrix::cal::iso_week_date_of;
using tabrix::cal::iso_week_of;
using tabrix::cal::month_and_day;
using tabrix::cal::month_name;
using tabrix::cal::ms_between;
using tabrix::cal::ms_to_hms;
using tabrix::cal::parse_digits;
using tabrix::cal::parse_month_name;
using tabrix::cal::parse_week_number;
using tabrix::cal::parse_weekday_name;
using tabrix::cal::parse_weekday_range;
using tabrix::cal::simple_week_of;
using tabrix::cal::weekday_name;
using tabrix::cal::weekday_of;
using tabrix::cal::year_and_day_of_year;

// A year below 100 becomes 2000 + y below the settings' pivot and 1900 + y from it.
int window_two_digit_year(int year);
// Sets date.day from year, month and day (a year below 100 windowed when window is set); a day
// beyond the month's end is clipped to it and reported by false.
bool date_from_ymd(DatePair& date, int year, int month, int day_of_month, bool window);
