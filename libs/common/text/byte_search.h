#pragma once
// Fast byte searches for line ends and delimiters, and a small character set.
#include <cstdint>

namespace tabrix::common {

// The first byte equal to `pattern` (or either of a and b), or start + length.
const char* find_byte(const char* start, int64_t length, char pattern);
const char* find_either_byte(const char* start, int64_t length, char a, char b);

struct charset {
  uint64_t bits[4] = {};
  int32_t count = 0;
  unsigned char first[4] = {};
};

void charset_add(charset& set, unsigned char c);
void charset_add_text(charset& set, const char* text);
void charset_add_bytes(uint64_t bits[4], const unsigned char* bytes, int32_t count);
// None added: end; one: its first occurrence; more: the first occurrence of any member.
const char* charset_find(const charset& set, const char* text, const char* end, const char* start);
const char* charset_span(const uint64_t bits[4], const char* text, const char* end, const char* start);

}  // namespace tabrix::common
