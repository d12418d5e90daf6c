#pragma once
// Annual rules and holidays of the program: a month and a fixed day or n-th weekday with an
// optional time of day ("Mar2Sun 2:00", "Dec25"), the holiday keywords and the per-year
// movable feasts. The computations are the common holiday kernel's; this layer keeps the
// program's record and result conventions (month -1 marks a rule that did not read).
#include <cstdint>

#include "core/base/date_pair.h"

struct AnnualRule {
  int32_t month = -1;
  int32_t weekday = 0;
  int32_t n = 0;
  int32_t time = 0;  // ms of the day at which the rule takes effect
};

// Holiday kinds of parse_holiday_rule.
inline constexpr int kHolidayNone = -1;
inline constexpr int kHolidayAnnualRule = 0;
inline constexpr int kHolidayEaster = 1;
inline constexpr int kHolidayLunarNewYear = 2;
inline constexpr int kHolidayEasterLegacy = 3;
inline constexpr int kHolidayOrthodoxEaster = 4;

bool annual_rule_date(DatePair& out, int year, int month, int weekday, int n);
bool parse_month_rule(AnnualRule& rule, const char* text, int length, int* used);
int parse_holiday_rule(AnnualRule& rule, const char* text, int length, int& flags, int* offset, int* used);
// A month rule or "christmas"/"thanks" with an optional time of day.
bool parse_annual_rule(AnnualRule& rule, const char* text, int length, int* used);
bool format_annual_rule(const AnnualRule& rule, char* buffer, int length, int* used);

int lunar_new_year(int year);
int easter_date(int year);
int easter_legacy_date(int year);
int orthodox_easter_date(int year);
