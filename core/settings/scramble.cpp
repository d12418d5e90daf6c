/*
 * Turns a settings value into hexadecimal text and back by XORing its bytes with a repeating key
 * fixed at build time. XOR undoes itself, so both directions use the same key position for the
 * same byte, and a value can be read back only with the key that wrote it.
 */
#include "core/settings/scramble.h"

#include <cstdint>

#ifndef TABRIX_SCRAMBLE_KEY
#error "TABRIX_SCRAMBLE_KEY (8 characters) must be defined by the build"
#endif

namespace {

constexpr char kKey[] = TABRIX_SCRAMBLE_KEY;
// The size includes the terminating null, hence 9 for 8 characters.
static_assert(sizeof(kKey) == 9, "the scrambling key has 8 characters");

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string scramble_setting(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) ^ static_cast<uint8_t>(kKey[i % 8]));
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string unscramble_setting(std::string_view hex) {
  std::string out;
  const size_t count = hex.size() / 2;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const int hi = hex_digit(hex[2 * i]), lo = hex_digit(hex[2 * i + 1]);
    // A bad pair still fills its position, so later bytes keep their key characters.
    const uint8_t b = (hi < 0 || lo < 0) ? 0 : static_cast<uint8_t>(hi * 16 + lo);
    out += static_cast<char>(b ^ static_cast<uint8_t>(kKey[i % 8]));
  }
  return out;
}
