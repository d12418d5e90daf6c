/*
 * Converts between a sign-and-magnitude structure and text, doubles or two's-complement words. The
 * readers copy the 16 magnitude bytes into four local words, so the multi-precision routines that
 * destroy their input never touch the caller's structure. The sign travels apart from the
 * magnitude: it is split off before an unsigned conversion and put back after it. The caller must
 * set the scale before calling a writer, because the writers read it to place the decimal point.
 */
#include "libs/common/mpint/odbc_numeric.h"

#include <cmath>

#include "libs/common/mpint/mpint.h"

namespace tabrix::common {

namespace {

constexpr int kMagnitudeWords = 4;
constexpr int kLittleEndian = 1;

// Four words hold exactly the 16 bytes, so nothing can be cut off and the result needs no test.
void magnitude_words(const OdbcNumeric& numeric, uint32_t* words) {
  mpint_from_bytes(words, kMagnitudeWords, numeric.magnitude, sizeof numeric.magnitude, kLittleEndian, 0);
}

void store_magnitude(OdbcNumeric& numeric, const uint32_t* words) {
  mpint_to_bytes(words, kMagnitudeWords, numeric.magnitude, sizeof numeric.magnitude, kLittleEndian, 0);
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

size_t odbc_numeric_from_text(OdbcNumeric& numeric, const char* text, size_t length) {
  size_t i = 0;
  while (i < length && is_space(text[i])) ++i;
  numeric.sign = 1;
  if (i < length && text[i] == '-') {
    numeric.sign = 0;
    ++i;
  }
  uint32_t words[kMagnitudeWords];
  const size_t used = mpint_from_decimal(words, kMagnitudeWords, text + i, length - i, numeric.scale);
  // Blank text or a lone '-' also ends here, with the old magnitude still in place.
  if (used == 0) return 0;
  store_magnitude(numeric, words);
  return i + used;
}

void odbc_numeric_from_double(OdbcNumeric& numeric, double x) {
  numeric.sign = x >= 0 ? 1 : 0;  // -0.0 counts as positive, NaN as negative
  uint32_t words[kMagnitudeWords];
  // The unsigned conversion rejects negative input, hence the absolute value.
  mpint_from_double(words, kMagnitudeWords, std::fabs(x), numeric.scale);
  store_magnitude(numeric, words);
}

bool odbc_numeric_from_mpint(OdbcNumeric& numeric, const uint32_t* words, int n, int scale) {
  constexpr int kMaxWords = 8;
  uint32_t copy[kMaxWords] = {};
  if (n < 1 || n > kMaxWords) return false;
  for (int i = 0; i < n; ++i) copy[i] = words[i];
  numeric.sign = 1;
  if (mpint_is_negative(copy, n)) {
    mpint_negate(copy, n);
    numeric.sign = 0;
  }
  // Going from scale 0 to 2 multiplies by 10^2, so 7 becomes 700; a smaller target scale divides
  // and rounds.
  mpint_scale_pow10(copy, n, numeric.scale - scale);
  // The low 16 bytes become the magnitude.
  uint32_t low[kMagnitudeWords] = {};
  for (int i = 0; i < kMagnitudeWords && i < n; ++i) low[i] = copy[i];
  store_magnitude(numeric, low);
  return true;
}

size_t odbc_numeric_to_text(const OdbcNumeric& numeric, char* buffer, size_t capacity) {
  size_t start = 0;
  if (numeric.sign != 1) {
    if (capacity == 0) return 0;
    buffer[start++] = '-';
  }
  uint32_t words[kMagnitudeWords];
  magnitude_words(numeric, words);
  const size_t written = mpint_to_decimal(words, kMagnitudeWords, buffer + start, capacity - start, numeric.scale);
  if (written == 0) return 0;
  const size_t total = start + written;
  // The terminator is optional: text that fills the buffer exactly has none, so callers must use
  // the returned length.
  if (total < capacity) buffer[total] = '\0';
  return total;
}

double odbc_numeric_to_double(const OdbcNumeric& numeric) {
  uint32_t words[kMagnitudeWords];
  magnitude_words(numeric, words);
  double value = 0.0;
  mpint_to_double(words, kMagnitudeWords, &value, numeric.scale);
  return numeric.sign != 1 ? -value : value;
}

bool odbc_numeric_to_mpint(const OdbcNumeric& numeric, uint32_t* words, int n, int targetScale) {
  if (!mpint_from_bytes(words, n, numeric.magnitude, sizeof numeric.magnitude, kLittleEndian, 0)) return false;
  mpint_scale_pow10(words, n, targetScale - numeric.scale);
  // An overflow in the scaling leaves all ones, whose top bit is set, so this one test catches it
  // as well as a magnitude too large for n signed words.
  if (mpint_is_negative(words, n)) {
    mpint_set_max(words, n);
    return false;
  }
  if (numeric.sign != 1) mpint_negate(words, n);
  return true;
}

int odbc_numeric_digits(const OdbcNumeric& numeric) {
  uint32_t words[kMagnitudeWords];
  magnitude_words(numeric, words);
  return mpint_decimal_digits(words, kMagnitudeWords);
}

}  // namespace tabrix::common
