#pragma once
// Writing and reading dates through date format patterns ("YYYY-MM-DD", "mm/dd/yyyy hh:MI",
// "YYYY[Q]Q", ...). Upper-case tokens pad with zeros and write upper-case names; lower-case ones
// do not pad and, when scanning, skip leading blanks. An unknown token letter raises error 1083
// ("Bad date format") with the pattern in single quotes, unless an error is already pending.
#include "core/base/date_pair.h"
#include "platform/tabrixcommon/vstring.h"

struct FreqSpec;

// Writes the pair (day, ms) by the pattern into buffer (length bytes). The text is terminated
// when room remains; *used (may be null) receives the characters written. A missing pair
// writes "?", a time-only pair its observation number. spec (may be null) serves the "P",
// "WW", "F" tokens; freq_delimiter makes "F" write the frequency letter instead of ":".
// A full buffer gives false with the text cut back after the last complete field.
bool date_format(int day, int ms, const char* pattern, char* buffer, int length, int* used,
                 const FreqSpec* spec, bool freq_delimiter);

// Reads a pair by the pattern from text (length -1: up to the NUL). With used, the characters
// consumed are reported and trailing text is allowed; without it only blanks may follow.
// On failure the pair is (-1, -1).
bool date_scan(int* day, int* ms, const char* pattern, const char* text, int length, int* used,
               const FreqSpec* spec);

// The default display of a pair: "YYYY-MM-DD" (or "YYYY-MM", "YY-MM" in shorter buffers) and
// the time of day in the shortest exact form.
bool date_default_text(int day, int ms, char* buffer, int length, int* used);

// A pair as text by pattern, or without one by the date-order setting ("mm/dd/yyyy" or
// "dd/mm/yyyy", with the time when there is one). Empty text on failure.
vstring date_to_string(DatePair date, const char* pattern = nullptr, const FreqSpec* spec = nullptr,
                       bool freq_delimiter = false);

// One numeric part of a date selected by a code ("YYYY", "MM", "DD", "HH", "WI", "P", ...);
// -1 for a code that matches nothing or a pair without a date.
int date_component(DatePair date, const char* code, const FreqSpec* spec);
