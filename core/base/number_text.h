#pragma once
// The number-to-text conversions of commands and views, and time stamps in the user's date order.
// Results are scratch strings of the calling thread (temp_vstring): copy them to keep them.
#include <ctime>

#include "platform/tabrixcommon/vstring.h"

// Under a format text ("g.10" when null); NA gives "NA". A text that does not parse sets error
// 1082 and gives the empty text; a number that does not fit gives the '#' text.
vstring& number_to_text(double x, const char* format);
// The same for long formats (the thread's scratch text); NA gives the empty text.
vstring& number_to_text_wide(double x, const char* format);
// d digits (d >= 0: a field of width 10 with min(d, 9) decimals; d < 0: |d| characters), trimmed.
vstring& number_to_text_digits(double x, int d);
// Under a printf format with exactly one floating conversion (%e %f %g %E %G %a %A with flags,
// width and precision); any other format is refused with error 1082 and the empty text.
vstring& number_to_text_printf(double x, const char* format);
// At least width digits, zero-padded (a negative v unpadded).
vstring& format_int_padded(int v, int width);
vstring& repeat_char(char c, int n);
vstring& blanks(int n);
// "NA" (any case) or a number.
bool str_is_number_or_na(const char* text);
// The first run of digits of text as a number; text is cut after the character that ends it.
int pop_int(vstring& text);

// The text of a symbolic expression through the writer that the symbolic-expression layer
// registers at start-up (it writes into a buffer and reports the size it needs).
using MathExprTextWriter = void (*)(const void* expression, char* buffer, int capacity, int* needed, int flags);
void set_mathexpr_text_writer(MathExprTextWriter writer);
vstring& mathexpr_text(const void* expression, int flags);

// Stamps of a time (seconds since 1970, 0: now) in local time, by the date order setting.
vstring& date_stamp(std::time_t t);
vstring& date_time_stamp(std::time_t t);
vstring& time_stamp_hm(std::time_t t);
vstring& time_stamp_hms(std::time_t t);
// "Last updated: %m/%d/%y - %H:%M" ("Last updated: unknown" when t cannot be shown).
vstring& last_updated_text(std::time_t t);
// Month, day, year, hour, minute read with pop_int, as local time (seconds set to 1).
std::time_t parse_time_words(const char* text);
