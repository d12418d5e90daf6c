#pragma once
// The program's number formatting and parsing over the common number engine
// (libs/common/numfmt). The only difference from the engine's own rule is the significant-digit
// limit: the program fixes it once at start-up (configure_number_digits), so a text never depends
// on which number happened to be formatted first.
#include "libs/common/numfmt/num_format.h"
#include "platform/tabrixcommon/vstring.h"

using tabrix::common::NumFormatSpec;

// Called by application start-up before any worker thread runs; 15 or 17 significant digits
// (any other value is taken as 15). Without a call the limit is kDefaultNumberDigits.
inline constexpr int kDefaultNumberDigits = 15;
void configure_number_digits(int digits);
int number_digit_limit();

// The program-wide default number specification (general form, no precision).
const NumFormatSpec& default_number_spec();

int num_format(double x, const NumFormatSpec* spec, char* buf, int size, int* status, int* length);
int num_format_length(char* buf, int size, double x, char conv, int flags, int precision, int width);
int num_scan(const NumFormatSpec* spec, const char* text, int length, int* used, double* value, int* failed);
int format_fraction(char* dst, int size, int* length, double x, double maxDenominator, int flags, double limit);

using tabrix::common::decimal_exponent;
using tabrix::common::decimal_normalize;
using tabrix::common::format_int_base;
using tabrix::common::format_uint_digits;
using tabrix::common::format_whole_base;
using tabrix::common::fraction_approx;
using tabrix::common::num_scan_base;
using tabrix::common::numfmt_parse_type;
using tabrix::common::numfmt_to_text;
using tabrix::common::pow10;
using tabrix::common::pow10_scale;
using tabrix::common::roman_format;
using tabrix::common::roman_scan;
using tabrix::common::scan_fraction;
using tabrix::common::scan_int;
using tabrix::common::scan_u32;
using tabrix::common::scan_u64;
using tabrix::common::type_code_class;

// The shortest text of max(a, b) with min..max significant digits that reads back above
// min(a, b), written into buf, and the same as a scratch string of the calling thread.
void interval_text_into(char* buf, int size, double a, double b, int minDigits, int maxDigits);
vstring interval_text(double a, double b, int minDigits, int maxDigits);
