/*
 * Translates bytes through two 256-entry tables that are built together on the first call and then
 * shared by both directions. Each output byte depends on the input byte at the same index alone,
 * so lengths stay equal and one buffer may serve as both source and destination. The mapping loses
 * information: several inputs can share one output, so a round trip need not restore the original
 * bytes.
 */
#include "libs/common/encodings/ebcdic.h"

#include <array>

namespace tabrix::common {
namespace {

struct tables {
  std::array<uint8_t, 256> to_ebcdic{};
  std::array<uint8_t, 256> to_ascii{};
};

tables build_tables() {
  // EBCDIC codes of the printable ASCII characters 0x20 to 0x7E, in order.
  static constexpr uint8_t kPrintable[95] = {
      0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,  // ' ' to '/'
      0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,                                      // '0' to '9'
      0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F, 0x7C,                                                        // ':' to '@'
      0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4,                    // 'A' to 'M'
      0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9,                    // 'N' to 'Z'
      0xAD, 0xE0, 0xBD, 0x5F, 0x6D, 0x7D,                                                              // '[' to '`'
      0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94,                    // 'a' to 'm'
      0x95, 0x96, 0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9,                    // 'n' to 'z'
      0xC0, 0x6A, 0xD0, 0xA1};                                                                         // '{' to '~'
  tables t;
  // Codes that no later step assigns read back as a period, so this fill has to come first.
  t.to_ascii.fill('.');
  for (int c = 0; c < 0x20; ++c) t.to_ebcdic[c] = t.to_ascii[c] = static_cast<uint8_t>(c);
  // These codes pass through unchanged, so 0x25 reads as '%'; the next line takes three of them
  // back out.
  for (int c = 0x20; c < 0x40; ++c) t.to_ascii[c] = static_cast<uint8_t>(c);
  t.to_ascii[0x30] = t.to_ascii[0x31] = t.to_ascii[0x3E] = '.';
  // 0x4B is the EBCDIC period, so a non-ASCII byte such as 0xE9 becomes '.'.
  for (int c = 0x7F; c < 256; ++c) t.to_ebcdic[c] = 0x4B;
  for (int i = 94; i >= 0; --i) {  // backwards, so that 7D reads back as the apostrophe
    t.to_ebcdic[0x20 + i] = kPrintable[i];
    t.to_ascii[kPrintable[i]] = static_cast<uint8_t>(0x20 + i);
  }
  // A second code for the bar: 0x4F and 0x6A both read as '|', but '|' is written as 0x6A.
  t.to_ascii[0x4F] = '|';
  return t;
}

const tables& the_tables() {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const tables t = build_tables();
  return t;
}

}  // namespace

void ascii_to_ebcdic(uint8_t* destination, const uint8_t* source, int32_t length) {
  const auto& map = the_tables().to_ebcdic;
  for (int32_t i = 0; i < length; ++i) destination[i] = map[source[i]];
}

void ebcdic_to_ascii(uint8_t* destination, const uint8_t* source, int32_t length) {
  const auto& map = the_tables().to_ascii;
  for (int32_t i = 0; i < length; ++i) destination[i] = map[source[i]];
}

}  // namespace tabrix::common
