#pragma once
// Calendar arithmetic by frequency unit: shifting a date by n units, differences in units with
// a rounding mode, unit multiples in base measures, positions within the year, and unit names.
#include <cstdint>

#include "libs/common/calendar/calendar_core.h"

namespace tabrix::cal {

enum FreqUnit : int {
  FreqNone = 0, FreqAnnual = 1, FreqSemiAnnual = 2, FreqQuarterly = 3, FreqMonthly = 4,
  FreqSemiMonthly = 5, FreqTenDaily = 6, FreqSixthMonthly = 7, FreqFortnightly = 8,
  FreqWeekly = 9, FreqDaily5 = 10, FreqDaily7 = 11, FreqHourly = 12, FreqMinutely = 13,
  FreqSecondly = 14, FreqMillisecond = 15, FreqMsOffset = 16, FreqUndated = 17
};

enum DiffRounding : int { kRoundTowardZero = 0, kRoundAwayFromZero = 1, kRoundDown = 2, kRoundUp = 3 };

// Shifts the pair by n units. A month shift onto a day the target month lacks keeps the month's
// last day and returns false. roll: a weekend start of a business-day shift first moves to
// Monday. Leaving the calendar gives the missing date and false.
bool date_shift(CalDate& d, int unit, int64_t n, bool roll);
bool date_shift_by(CalDate& d, int unit, double x, bool roll);

// first - second in units. weekend (may be null) reports a business-day first date on a
// weekend. Intraday counts beyond 32 bits are clamped and reported by false.
bool date_diff(int& result, const CalDate& first, const CalDate& second, int unit, int rounding,
               bool* weekend, bool roll);
// The same count in 64 bits, never clamped.
bool date_diff64(int64_t& result, const CalDate& first, const CalDate& second, int unit, int rounding,
                 bool* weekend, bool roll);
bool date_diff_real(double& result, const CalDate& first, const CalDate& second, int unit,
                    int rounding, bool* weekend, bool roll);
// Whole months, remaining days and milliseconds of first - second, all of one sign.
void date_calendar_diff(const CalDate& first, const CalDate& second, int& months, int& days, int& ms);

void freq_unit_to_base(int& unit, int64_t& count);
void freq_unit_from_base(int& unit, int64_t& count);
void freq_unit_normalize(int& unit, int64_t& count);
int64_t freq_unit_ms(int unit);         // -1 for calendar-month units and unit 10
int64_t freq_unit_per_day(int unit);    // -1 for units 1..10

// Start of the n-th unit period of the year (1-based); false when it falls after the year.
bool date_of_period_in_year(CalDate& out, int unit, int year, int n);
// The n-th period of the year on the grid of an anchor date.
bool date_of_anchored_period(CalDate& out, int unit, int year, int n, const CalDate& anchor);
// Year of the date and the 0-based count of whole units since its 1 January.
void period_index_in_year(int day, int ms, int unit, int& year, int& index);
double fractional_month(const CalDate& d);
// Days of the working week first_weekday..last_weekday between two dates (negative when the
// second is earlier), the time of day counted in units of ms_per_day.
double custom_week_periods(const CalDate& first, const CalDate& second, int first_weekday,
                           int last_weekday, double ms_per_day);

char freq_letter(int unit);
const char* freq_unit_name(int unit, bool business_as_daily);
int freq_from_name(const char* text, int length);

}  // namespace tabrix::cal
