#pragma once
// Multi-precision integers: n 32-bit words owned by the caller, least significant first, read as
// unsigned or as two's-complement signed; the decimal scale s (value x 10^-s) is kept by the
// caller beside them. Decimal columns, ODBC numerics and packed or zoned decimal fields that do
// not fit a double without loss pass through here. Nothing allocates, locks or throws: every
// operation reports failure through its result. Operations marked "consumes" leave the words
// changed (divided down to zero or negated); convert a copy to keep the value.
#include <cstddef>
#include <cstdint>

namespace tabrix::common {

// Arithmetic and tests.
bool mpint_is_negative(const uint32_t* words, int n);
bool mpint_is_zero(const uint32_t* words, int n);
void mpint_negate(uint32_t* words, int n);
void mpint_set_max(uint32_t* words, int n);       // the signed maximum
void mpint_set_all_ones(uint32_t* words, int n);  // the unsigned overflow value
// 1 when the carry runs out of the top word (n <= 0 returns a).
uint32_t mpint_add_small(uint32_t* words, int n, uint32_t a);
// The carry word that did not fit (0: no overflow); m >= 1.
uint32_t mpint_mul_small(uint32_t* words, int n, uint32_t m);
// The remainder; d >= 1.
uint32_t mpint_div_small(uint32_t* words, int n, uint32_t d);
// The word the shift pushes just above the top.
uint32_t mpint_shift_left(uint32_t* words, int n, int bits);
void mpint_shift_right(uint32_t* words, int n, int bits);
// Unsigned value times 10^e, rounding half up on the last division; 1 on overflow (all ones).
int mpint_scale_pow10(uint32_t* words, int n, int e);
// Decimal digits of the unsigned value (0 for zero); consumes.
int mpint_decimal_digits(uint32_t* words, int n);
// Words for p decimal digits, p in 1..80 (0 outside).
int mpint_words_for_digits(int p);
int mpint_words_for_signed_digits(int p);
// Index of the highest set bit; 255 for 0.
int floor_log2(uint32_t word);
// x times 10^e without intermediate overflow of the power.
double scale_by_pow10(double x, int e);

// Decimal text: characters consumed, 0 on overflow.
size_t mpint_from_decimal(uint32_t* words, int n, const char* text, size_t length, int scale);
size_t mpint_from_signed_decimal(uint32_t* words, int n, const char* text, size_t length, int scale);
// Characters written, 0 when they do not fit (nothing is written past the capacity); consumes.
size_t mpint_to_decimal(uint32_t* words, int n, char* buffer, size_t capacity, int scale);
size_t mpint_to_signed_decimal(uint32_t* words, int n, char* buffer, size_t capacity, int scale);

// Power-of-two bases 2^k, k in 1..6.
size_t mpint_from_radix(uint32_t* words, int n, const char* text, size_t length, int k);
size_t mpint_to_radix(const uint32_t* words, int n, char* buffer, size_t capacity, int k);

// Byte images; order 1 little-endian, anything else big-endian; fill 0 or -1.
bool mpint_from_bytes(uint32_t* words, int n, const uint8_t* bytes, size_t length, int order, int fill);
bool mpint_from_signed_bytes(uint32_t* words, int n, const uint8_t* bytes, size_t length, int order);
bool mpint_to_bytes(const uint32_t* words, int n, uint8_t* buffer, size_t length, int order, int fill);
bool mpint_to_signed_bytes(const uint32_t* words, int n, uint8_t* buffer, size_t length, int order);

// Doubles: x times 10^scale rounded half up; the signed form of to_double consumes a negative value.
bool mpint_from_double(uint32_t* words, int n, double x, int scale);
bool mpint_from_signed_double(uint32_t* words, int n, double x, int scale);
bool mpint_to_double(const uint32_t* words, int n, double* out, int scale);
bool mpint_to_signed_double(uint32_t* words, int n, double* out, int scale);

// Packed decimal (two digits a byte) and zoned decimal (one digit a byte), with the sign
// placement codes 0 none, 1 first nibble or zone, 2 last, 3 leading sign byte, 4 trailing.
bool mpint_from_packed(uint32_t* words, int n, const uint8_t* bytes, size_t length, int code, bool checkSign);
bool mpint_from_signed_packed(uint32_t* words, int n, const uint8_t* bytes, size_t length, int code);
bool mpint_to_packed(uint32_t* words, int n, uint8_t* buffer, size_t length, int code, int signNibble);
bool mpint_to_signed_packed(uint32_t* words, int n, uint8_t* buffer, size_t length, int code);
bool mpint_from_zoned(uint32_t* words, int n, const uint8_t* bytes, size_t length, int code, bool checkSign);
bool mpint_from_signed_zoned(uint32_t* words, int n, const uint8_t* bytes, size_t length, int code);
bool mpint_to_zoned(uint32_t* words, int n, uint8_t* buffer, size_t length, int code, int signZone);
bool mpint_to_signed_zoned(uint32_t* words, int n, uint8_t* buffer, size_t length, int code);

}  // namespace tabrix::common
