#pragma once
// Compact encoding of series values in workfile data blocks. Typical data have few significant
// decimal digits, narrow ranges, runs or few distinct values; the block stores B-bit codes
// (optionally run-length coded) over either a common decimal exponent or a dictionary of the
// distinct values. Every block layout here is part of the workfile format (little-endian):
//
//  numeric: u32 header (bits 0-15 exponent E, 16-21 code width B, 22-27 run groups G, 30
//           dictionary form, 31 NA present), i32 base (decimal: smallest mantissa; dictionary:
//           packed word count W), the packed code words, then (dictionary form) the doubles.
//  alpha:   u32 header (B, G), u32 W, the packed words, then one width-byte slot per text.
//
// Encoding is exact: a block decodes to the same bits as the values it was made from (values
// that could not be reproduced, such as -0 or NaNs other than NA, make the encoder decline).
#include <cstdint>

// Room the caller provides for an encoded numeric block of n values.
inline int64_t numeric_block_room(int n) { return 12LL * n + 8; }
inline int64_t alpha_block_room(int n, int width) { return static_cast<int64_t>(width + 4) * n + 8; }

// Block length in bytes, or -1 when the values cannot be encoded (store them plainly).
int encode_numeric_block(uint8_t* block, const double* values, int n);
int encode_alpha_block(uint8_t* block, const char* texts, int width, int n);
// Decode n values from a block of blockLength bytes; false (nothing trusted) for a block that is
// inconsistent with its length or with n.
bool decode_numeric_block(const uint8_t* block, int64_t blockLength, double* out, int n);
bool decode_alpha_block(const uint8_t* block, int64_t blockLength, char* out, int width, int n);

// Packs n codes in place (0xFFFFFFFF stands for NA when hasNA); returns the packed word count and
// the run groups G, the code width B and the smallest code.
int pack_codes(int* groups, int* bits, int* base, uint32_t* codes, int n, bool hasNA);
uint32_t bit_get(const uint32_t* words, int B, int64_t k);
void bit_put(uint32_t* words, int B, int64_t k, uint32_t code);
int bit_length(uint32_t v);

// x = mantissa × 10^exponent + returned error (nine significant digits at most).
double decimal_split(int* mantissa, int* exponent, double x);
// Takes mantissa × 10^e into the range [lo, hi] at the common exponent; false when the range
// would need more than nine decimal rescaling steps or leave the 32-bit range.
bool decimal_range_add(int* lo, int* hi, int* exponent, int mantissa, int e);
bool decimal_range_check(bool* na, int* lo, int* hi, int* exponent, double x, double tolerance);

// A single-precision value widened to the nearest decimal of seven significant digits.
double float_to_decimal7(float x);
