#pragma once
// Binary, base-4, octal and hexadecimal digit text of byte strings, and the compact base-30 text
// form of doubles.
#include <cstdint>

namespace tabrix::common {

// bits per digit 1, 2, 3 or 4: 8, 4, 3 or 2 digits per byte, most significant first.
int32_t bytes_to_digits(char* destination, int32_t length, const uint8_t* bytes, int32_t byte_count,
                        int bits_per_digit);
// Returns the characters read.
int32_t digits_to_bytes(uint8_t* destination, int32_t size, const char* text, int32_t text_length,
                        int bits_per_digit, bool allow_partial);

// Writes at most 1 + 12 + 1 + 3 characters and a NUL; returns the length.
int32_t base30_format(char* destination, double value, int significant_digits);
// Returns the characters read.
int32_t base30_parse(double* value, const char* text);
double scale_pow30(double value, int n);

}  // namespace tabrix::common
