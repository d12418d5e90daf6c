#pragma once
// Free-form date parsing: "2024-03-05", "3/5/24", "5 Mar 2024", "2024Q1", "1990:2", "20240305",
// "14:30", "2024-03-05 2:30pm EST", "@now". Besides the date the parse reports the frequency
// unit the text was written in, so that callers can take the start or the end of that period.
#include <cstdint>

#include "libs/common/calendar/freq_grid.h"

namespace tabrix::cal {

// Date hint flags: the order of numeric fields and the meaning of numbers.
enum DateHint : int {
  kHintMonthDayYear = 0x2,
  kHintDayMonthYear = 0x4,
  kHintYearMonthDay = 0x8,
  kHintMonthBeforeDay = 0x10,
  kHintDayBeforeMonth = 0x20,
  kHintYearHalf = 0x40,
  kHintYearQuarter = 0x80,
  kHintYearMonth = 0x100,
  kHintYearWeek = 0x200,
  kHintYearDayOfYear = 0x400,
  kHintPeriodFirst = 0x800,
  kHintDayNumberFallback = 0x4000000,
  kHintTimeOfDay = 0x8000000,
};
inline constexpr int kHintsPeriodMask = 0x7C0;

struct DateTokens {
  int parts = 0;              // 0..7: three date fields, then hour, minute, second, millisecond
  int64_t values[7] = {};
  int digits[7] = {};         // digit count of each part, -1 for a month name
  bool month_name = false;
  char separator = 0;         // the first separator, 0 when fields follow without one
};

// Reads the fields of a date text; returns the position after the last part, or -1.
int tokenize_date(const char* text, int length, bool blank, DateTokens& tokens);

// Offset in minutes east of UTC of a zone designator ("EST", "+01:00", compact "+0100"), or
// kIntNA; used receives its length.
int parse_zone_designator(const char* text, int length, int& used, bool compact);

struct FreeDateResult {
  CalDate date = kMissingDate;
  int unit = FreqNone;
  int count = 1;
  int used = 0;
};

// Parses a date; with want_used the characters used are reported and blank says whether blanks
// (and one comma) may stand between the parts; without it blanks are allowed and only blanks may
// follow. A text without any field gives the missing date as a success.
bool parse_free_date(FreeDateResult& r, const char* text, int length, bool want_used, bool blank,
                     const FreqGrid* spec, int hints, int pivot);
// The same, moved to the last millisecond of the period the text names when end_of_period.
bool parse_date_text(FreeDateResult& r, const char* text, int length, bool want_used, bool blank,
                     bool end_of_period, const FreqGrid* spec, int hints, int pivot);

}  // namespace tabrix::cal
