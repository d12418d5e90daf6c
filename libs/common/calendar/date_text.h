#pragma once
// Date format patterns in both directions: format_date writes a date by a pattern such as
// "YYYY-MM-DD hh:MI" or "YYYY[Q]Q", scan_date reads one. Tokens are case-sensitive: upper case
// pads numbers with zeros and writes upper-case names, lower case does not pad and, when
// scanning, skips leading blanks. Results are status codes; callers decide what to report.
#include <cstdint>

#include "libs/common/calendar/freq_grid.h"

namespace tabrix::cal {

enum class DateTextStatus {
  kOk,
  kBufferFull,   // the text did not fit (cut back after the last complete field)
  kNoMatch,      // the input or a field did not match, or a malformed token
  kNeedsFreq,    // a token that needs a frequency grid was given none
  kBadPattern,   // a letter that starts no token
};

DateTextStatus format_date(int day, int ms, const char* pattern, char* buffer, int length, int* used,
                           const FreqGrid* spec, bool freq_delimiter);
// length -1: up to the NUL. With used, the characters consumed are reported and trailing text
// is allowed; without it only blanks may follow. out is missing unless the result is kOk.
DateTextStatus scan_date(CalDate& out, const char* pattern, const char* text, int length, int* used,
                         const FreqGrid* spec, int pivot);
// "YYYY-MM-DD" (or "YYYY-MM" / "YY-MM" in short buffers) and the time in its shortest exact
// form; a time of day without date (day 0) writes the time alone.
bool default_date_text(int day, int ms, char* buffer, int length, int* used);
// One numeric part of the date by a code ("YYYY", "MM", "WI", "P" ...), -1 when none;
// trailing reports characters other than blanks after the code.
int date_component_of(CalDate date, const char* code, const FreqGrid* spec, bool* trailing);

}  // namespace tabrix::cal
