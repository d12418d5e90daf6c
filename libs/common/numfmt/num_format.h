#pragma once
// The number-to-text and text-to-number engine: a short format text ("f.2", "g(.3)", "ft..2%",
// "h08", "r.2") is parsed once into a NumFormatSpec; num_format writes a double under it into a
// caller's buffer of fixed size, num_scan reads text back. No allocation, no locale: digits come
// from a decimal mantissa of a fixed number of significant digits, rounded half up on those
// decimal digits. Nothing is ever written beyond the given size.
#include <cstdint>

namespace tabrix::common {

// Flag bits of NumFormatSpec::flags.
enum NumFormatFlag : int {
  kNumPlus = 0x000001,         // '+' on non-negative numbers
  kNumSpace = 0x000002,        // ' ' where a plus sign would go
  kNumParens = 0x000004,       // negatives in parentheses, a blank after non-negatives
  kNumDollar = 0x000008,       // '$' after the sign
  kNumZeroPad = 0x000010,      // pad with zeros after sign and '$'
  kNumDecimalComma = 0x000020, // ',' is the decimal mark and '.' the thousands separator
  kNumKeepPoint = 0x000040,    // '#': keep the decimal mark with no decimals
  kNumOrdinal = 0x000080,      // integer writers: ordinal suffix
  kNumBlankIsZero = 0x000100,  // scanning: a blank inside the digits counts as '0'
  kNumFixedDenominator = 0x000200,
  kNumReduceFraction = 0x000400,
  kNumSpaceThousands = 0x000800,
  kNumPercent = 0x001000,
  kNumPadRight = 0x002000,
  kNumKeepZeros = 0x004000,
  kNumThousands = 0x008000,
  kNumTruncate = 0x010000,
  kNumRoundAway = 0x020000,
  kNumExponentForm = 0x100000,
  kNumBaseForm = 0x200000,
  kNumFractionForm = 0x400000,
  kNumGeneralForm = 0x800000,
};

inline constexpr int kNumPrecisionAbsent = 999;

struct NumFormatSpec {
  char conv = 'g';   // b c e f g h i o p r s z, case kept
  char align = '>';  // '<', '=' or '>'
  int flags = 0;
  int width = 0;     // 0: none
  int precision = kNumPrecisionAbsent;
};

// Result codes of num_format.
enum : int { kNumWritten = 0, kNumBadConversion = 3, kNumNoRoom = 5, kNumFewerDigits = 8, kNumNotFinite = 9 };
// Result codes of num_scan.
enum : int { kScanClean = 0, kScanStyleMismatch = 1, kScanBadConversion = 3, kScanNoNumber = 4 };

// Parses a format text; false when anything is left over or the text is inconsistent.
bool numfmt_parse_type(const char* text, NumFormatSpec* spec, int initialFlags);
// The text form of a spec; false (and an empty text) when it does not fit with its terminator.
bool numfmt_to_text(const NumFormatSpec& spec, char* buffer, int size, int* length);

// Significant-digit limit of the decimal mantissa. 15 and 17 are the two limits in use; 0 means
// "by the call's precision": 17 when it is 17 or more (not given included), else 15.
inline constexpr int kDigitLimitByPrecision = 0;

// Writes x under the spec into buf (at most size characters, a NUL when there is room).
// Returns 0, 8 (fewer digits than asked), 3 (unknown conversion), 5 (no room, '#' over the room)
// or 9 (not finite: blanks). status: 0, 1 (unknown conversion), 5/6 (no room, 6 for negative x),
// 7 (+inf), 8 (-inf), 9 (NaN). length: characters written.
int num_format(double x, const NumFormatSpec& spec, char* buf, int size, int* status, int* length,
               int digitLimit);
// Builds a spec from the pieces (alignment '>'), formats and returns the length.
int num_format_length(char* buf, int size, double x, char conv, int flags, int precision, int width,
                      int digitLimit);

// Reads a number under the spec. length < 0: up to the NUL. With used, the characters read are
// reported and trailing text is allowed; without it only blanks may follow. Returns 0 (clean),
// 1 (read, style mismatch), 3 (unknown conversion) or 4 (no number; *value NA, *failed 1).
// Overflow gives +-infinity and errno ERANGE.
int num_scan(const NumFormatSpec& spec, const char* text, int length, int* used, double* value, int* failed);

// num_scan under a spec built from its pieces (conversion letter, flags, precision), trailing
// text allowed: the characters read (0 when no number; *out then NA).
int text_to_double(double* out, const char* text, int length, char conv, int flags, int precision);

// Integer scanners: characters used (0 when nothing was read).
int scan_u32(unsigned* out, const char* text, int length, int base, int flags);
int scan_u64(uint64_t* out, const char* text, int length, int base, int flags);
int scan_int(int* out, const char* text, int length, int base, int flags);
int num_scan_base(double* out, const char* text, int length, int base);
int scan_fraction(double* out, const char* text, int length);
int roman_scan(unsigned* out, const char* text, int length);

// Integer writers: the length written (no terminator), 0 and '#' over size when it does not fit.
int format_uint_digits(char* dst, int size, unsigned v, int base, int minWidth, int flags);
int format_int_base(char* dst, int size, int v, int base, int minWidth, int flags);
int format_whole_base(char* dst, int size, double v, int base, int minWidth, int flags);

// Fractions: 'whole num/den' with denominators up to maxDenominator; the general 16-digit form
// when it does not fit, the whole part exceeds 2^53 or the error is not below limit.
int format_fraction(char* dst, int size, int* length, double x, double maxDenominator, int flags, double limit,
                    int digitLimit);
// Returns the remaining error f - num/den.
double fraction_approx(double* whole, double* num, double* den, double x, double maxDenominator, int flags);

// Roman numerals 1..3999: length written, 0 when out of range or without room.
int roman_format(char* dst, int size, int v, bool lower);

// Decimal powers and exponents.
double pow10(int n);
double pow10_scale(double x, int n);
int decimal_exponent(double x);
// |x| scaled to `digits` significant digits (sign kept) and the digits before the point.
// Returns true for a non-finite x.
bool decimal_normalize(double* mantissa, int* count, double x, int digits);

// The shortest general-form text of hi = max(a, b) with minDigits..maxDigits significant digits
// that reads back above lo = min(a, b). Returns false when even maxDigits did not separate them
// (the text then holds the maxDigits form).
bool interval_text_into(char* buf, int size, double a, double b, int minDigits, int maxDigits, int digitLimit);

// The class of a column type code 0..36.
int type_code_class(int n);

}  // namespace tabrix::common
