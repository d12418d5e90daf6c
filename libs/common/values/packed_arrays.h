#pragma once
// Packed value arrays: columns of doubles or fixed-width texts stored as small unsigned codes,
// with run-length coding of repeats, either as offsets from a base in a decimal scale or as
// indexes into a table of distinct values. Stored in database records: the layout is fixed.
//   word 0: header (bit 31 missing code, bit 30 table form, bits 22-27 run digits,
//           bits 16-21 bits per code, bits 0-15 decimal scale); word 1: base or code-word count;
//   then the code words, then (table form) the distinct values.
#include <cstdint>

namespace tabrix::common {

// Bytes written, or -1 when the values cannot be packed. The destination must hold
// 8 + 4 * count + 8 * min(count / 2, 1000) bytes.
int32_t packed_doubles_encode(uint32_t* destination, const double* values, int32_t count);
// Bytes written, or -1 for more than min(count / 2, 1000) distinct texts. The destination must hold
// 8 + 4 * count + width * min(count / 2, 1000) bytes.
int32_t packed_strings_encode(uint32_t* destination, const char* texts, int32_t width, int32_t count);
void packed_doubles_decode(const uint32_t* packed, double* destination, int32_t count);
void packed_strings_decode(const uint32_t* packed, char* destination, int32_t width, int32_t count);
void packed_ints_decode(int32_t run_digits, int32_t bits, int32_t base, const uint32_t* codes, int32_t* destination,
                        int32_t count);

// Packs codes (non-negative; -1 missing) in place; returns the code words.
int32_t pack_codes(int32_t* run_digits, int32_t* bits, int32_t* minimum, int32_t* codes, int32_t count);
uint32_t get_code(const uint32_t* words, int32_t bits, int64_t index);
void put_code(uint32_t* words, int32_t bits, int64_t index, uint32_t code);

}  // namespace tabrix::common
