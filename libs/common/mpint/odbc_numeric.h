#pragma once
// The ODBC numeric structure (19 bytes: precision, scale, sign, 16-byte little-endian magnitude)
// and its conversions, built on the multi-precision integers. Every conversion uses the scale
// stored in the structure and leaves its precision alone.
#include <cstddef>
#include <cstdint>

namespace tabrix::common {

struct OdbcNumeric {
  uint8_t precision = 0;
  int8_t scale = 0;
  uint8_t sign = 1;  // 1 positive, anything else negative; writers store 1 or 0
  uint8_t magnitude[16] = {};
};
static_assert(sizeof(OdbcNumeric) == 19);

size_t odbc_numeric_from_text(OdbcNumeric& numeric, const char* text, size_t length);
void odbc_numeric_from_double(OdbcNumeric& numeric, double x);
// n in 1..8 words with their own decimal scale.
bool odbc_numeric_from_mpint(OdbcNumeric& numeric, const uint32_t* words, int n, int scale);
size_t odbc_numeric_to_text(const OdbcNumeric& numeric, char* buffer, size_t capacity);
double odbc_numeric_to_double(const OdbcNumeric& numeric);
bool odbc_numeric_to_mpint(const OdbcNumeric& numeric, uint32_t* words, int n, int targetScale);
int odbc_numeric_digits(const OdbcNumeric& numeric);

}  // namespace tabrix::common
