#pragma once
// Display-format codes: the 16-bit FormatCode through which every shown number or date becomes
// text.
//  bits 0-3  digits (numeric kinds: a digit count; date kinds: a pattern index)
//  bits 4-7  kind: 0x10 fixed characters, 0x20 significant digits, 0x30 fixed decimal,
//            0x40 scientific, 0x50 percentage, 0x60 fraction (numeric); 0x70 period, 0x80 day,
//            0x90 day-time, 0xA0 time (dates: day number plus the fraction of the day)
//  0x0100    dates: two-digit year
//  0x0800    numbers: always a sign     0x1000 numbers: thousands separators
//  0x2000    numbers: decimal comma; dates: day before month
//  0x4000    numbers: negatives in parentheses     0x8000 numbers: trailing '%'
// Result texts live in a buffer of the calling thread (30 characters) until its next call.
#include <cstdint>

#include "core/base/date_pair.h"
#include "core/matrix/number_format.h"
#include "platform/tabrixcommon/vstring.h"

struct FreqSpec;

using FormatCode = uint16_t;

inline constexpr int kFormatKindFixedChars = 0x10;
inline constexpr int kFormatKindSignificant = 0x20;
inline constexpr int kFormatKindFixedDecimal = 0x30;
inline constexpr int kFormatKindScientific = 0x40;
inline constexpr int kFormatKindPercent = 0x50;
inline constexpr int kFormatKindFraction = 0x60;
inline constexpr int kFormatKindPeriod = 0x70;
inline constexpr int kFormatKindDay = 0x80;
inline constexpr int kFormatKindDayTime = 0x90;
inline constexpr int kFormatKindTime = 0xA0;

inline constexpr FormatCode kFormatTwoDigitYear = 0x0100;
inline constexpr FormatCode kFormatSign = 0x0800;
inline constexpr FormatCode kFormatThousands = 0x1000;
inline constexpr FormatCode kFormatCommaOrDayFirst = 0x2000;
inline constexpr FormatCode kFormatParens = 0x4000;
inline constexpr FormatCode kFormatPercent = 0x8000;

// The current workfile page as the display formats need it; the workfile layer registers a
// source at start-up. Without one, dates show as full dates.
class IDisplayPage {
public:
  virtual ~IDisplayPage() = default;
  virtual bool IsUndated() const = 0;
  virtual int FrequencyCode() const = 0;  // 10 annual ... 13 monthly, 17 weekly, 18/19 daily
  virtual const FreqSpec* Spec() const = 0;
  // The page structure's own label of the observation at a date.
  virtual vstring ObservationLabel(DatePair date, bool dayFirst, bool periodLetter) const = 0;
};
using DisplayPageSource = const IDisplayPage* (*)();
void set_display_page_source(DisplayPageSource source);

// A series' value map: the label of a value, and the value of a label.
class IValueLabels {
public:
  virtual ~IValueLabels() = default;
  virtual bool LabelOf(double x, vstring& label) const = 0;
  virtual bool ValueOf(const char* text, int length, double* value) const = 0;
};

// ---- code manipulation ----
void format_code_set_digits(FormatCode& code, int n);
void format_code_set_precision(FormatCode& code, int n);
void format_code_set_kind(FormatCode& code, int k);
void format_code_set_kind_bits(FormatCode& code, int k);
void format_code_set_flag_byte(FormatCode& code, int f);
inline int format_code_style(FormatCode code) { return code & 0xFFF0; }
inline int format_code_kind(FormatCode code) { return code & 0x00F0; }
inline bool format_code_equal(FormatCode a, FormatCode b) { return a == b; }
inline bool format_code_differs(FormatCode a, FormatCode b) { return a != b; }
// 0x90 for date type 2 (a date with a time of day), else 0x80; 0x2000 added when dates show day
// first.
void format_code_default(FormatCode& code, int dateType);

// ---- output ----
const char* format_value(double x, const FormatCode* code, bool full);
const char* format_value_labeled(double x, const FormatCode* code, bool full, const IValueLabels* labels);
void format_code_to_spec(const FormatCode* code, NumFormatSpec* spec);
vstring format_code_text(const FormatCode* code, const char* separator);
int format_kind_from_name(const char* name);
vstring format_kind_name(int kind);

// ---- input ----
inline constexpr int kParseNumber = 0x2000000;
inline constexpr int kParseDecimalComma = 0x100000;
inline constexpr int kParseDate = 0x4000000;
inline constexpr int kParseDateTime = 0x10000;
inline constexpr int kParseTimeOnly = 0x8000000;
int format_code_parse_flags(const FormatCode* code);
double parse_value_by_code(const char* text, const FormatCode* code);
double parse_value_text(const char* text, int length, int parseFlags, const FreqSpec* hint,
                        const IValueLabels* labels);

// ---- numbers without a code ----
// precision 0: "%.12g"; w.d (> 1): fixed, width w, d decimals; (0, 1]: scientific with
// p × 100 digits; negative: format_fixed(x, p).
const char* format_number(double x, float precision, int flags);
// d >= 0: d decimals; d < 0: |d| characters; d < -999: scientific with -d - 1000 digits.
const char* format_fixed(double x, int digits, int flags);
