// Day of the year of the first day of the Chinese lunisolar year, 1900 to 2099.
#include "libs/common/holidays/holiday_rules.h"

#include "libs/common/calendar/calendar_core.h"

namespace tabrix::cal {

namespace {
// Entry 0 belongs to 1900, and January 1 is day 1. For 2024 the index is 124 and the entry 41: 31
// days of January and 10 more give February 10. The entries run from 21 to 51, before any leap
// day, so they read alike in leap years.
constexpr signed char kNewYearDayOfYear[kChineseNewYearLast - kChineseNewYearFirst + 1] = {
    31, 50, 39, 29, 47, 35, 25, 44, 33, 22, 41, 30, 49, 37, 26, 45, 34, 23, 42, 32,
    51, 39, 28, 47, 36, 24, 44, 33, 23, 41, 30, 48, 37, 26, 45, 35, 24, 42, 31, 50,
    39, 27, 46, 36, 25, 44, 33, 22, 41, 29, 48, 37, 27, 45, 34, 24, 43, 31, 49, 39,
    28, 46, 36, 25, 44, 33, 21, 40, 30, 48, 37, 27, 46, 34, 23, 42, 31, 49, 38, 28,
    47, 36, 25, 44, 33, 51, 40, 29, 48, 37, 27, 46, 35, 23, 41, 31, 50, 38, 28, 47,
    36, 24, 43, 32, 22, 40, 29, 49, 38, 26, 45, 34, 23, 41, 31, 50, 39, 28, 47, 36,
    25, 43, 32, 22, 41, 29, 48, 37, 26, 44, 34, 23, 42, 31, 50, 39, 28, 46, 35, 24,
    43, 32, 22, 41, 30, 48, 37, 26, 45, 33, 23, 42, 32, 50, 39, 28, 46, 35, 24, 43,
    33, 21, 40, 29, 48, 36, 26, 45, 34, 23, 42, 31, 50, 38, 27, 46, 36, 24, 43, 33,
    22, 40, 29, 48, 37, 26, 45, 34, 24, 41, 30, 49, 38, 27, 46, 36, 25, 43, 32, 21,
};
}  // namespace

// The range check must come before the lookup, as year minus 1900 is used as the index unchecked.
int chinese_new_year_day(int year) {
  if (year < kChineseNewYearFirst || year > kChineseNewYearLast) return -1;
  return date_from_ydoy(year, kNewYearDayOfYear[year - kChineseNewYearFirst]);
}

}  // namespace tabrix::cal
