#pragma once
// Annual date rules ("Dec25", "Nov4Thu", "May-1Mon", "christmas~", "easter(-2)") and the movable
// feasts they name. Day numbers are those of the calendar kernel (0 = 0001-01-01); failures are
// reported by result: false, -1 or the code -1, never by an error state.
#include <cstdint>

namespace tabrix::cal {

// Movable-feast codes of a rule.
inline constexpr int kFeastNone = -1;
inline constexpr int kFeastDateRule = 0;
inline constexpr int kFeastEaster = 1;
inline constexpr int kFeastChineseNewYear = 2;
inline constexpr int kFeastEasterLegacy = 3;
inline constexpr int kFeastOrthodoxEaster = 4;

// Flag bit of a rule moved off a weekend ("~"): Saturday to Friday, Sunday to Monday.
inline constexpr int kRuleObserved = 1;

struct DateRule {
  int month = -1;    // 1..12; -1 when the rule did not read
  int weekday = 0;   // 0 fixed day of the month, else 1 = Monday .. 7 = Sunday
  int n = 0;         // the day of the month, or the occurrence (1 first, -1 last, -2 ...)
};

// The rule at the start of text (length -1: up to the NUL). Returns the feast code or -1.
// With offset, a "(n)" after the rule gives a day offset (0 when absent); with used, the
// characters read are reported, without it only blanks may follow.
int holiday_name_parse(DateRule& rule, int& flags, int* offset, const char* text, int length,
                       int* used);
bool month_day_rule_parse(DateRule& rule, const char* text, int length, int* used);

// The day of a rule text in a year, observed flag and offset applied.
bool holiday_date_parse(int& day, int year, const char* text, int length, int* used);
// One rule (first == last) or two rules separated by blanks (a range of days).
bool holiday_range_parse(int& first, int& last, int year, const char* text, int length, int* used);

bool holiday_day(int& day, int code, int year);
int easter_day(int year);              // Gregorian computus
int easter_legacy_day(int year);       // paschal full moon table (exact for 1900..2199)
int orthodox_easter_day(int year);     // Julian computus, shown as a Gregorian date
// The first day of the Chinese lunisolar year; -1 for years outside the table.
int chinese_new_year_day(int year);
inline constexpr int kChineseNewYearFirst = 1900;
inline constexpr int kChineseNewYearLast = 2099;

// The n-th (n >= 1) or n-th from last (n <= -1) weekday of a month, or the fixed day n
// (weekday 0). An occurrence past the month's end runs into the next month.
bool nth_weekday_of_month(int& day, int year, int month, int weekday, int n);
bool nth_weekday_of_month(int& day, int year, const DateRule& rule);

// "Mar2Sun", "Dec25~", with with_count "(n)" after it. Without written a NUL ends the text.
bool month_day_rule_to_text(char* buffer, int size, int* written, const DateRule& rule, int flags,
                            bool with_count);

}  // namespace tabrix::cal
