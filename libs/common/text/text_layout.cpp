/*
 * Measures UTF-8 text in terminal-style columns, pads it to a column count and unifies line
 * breaks. The width of a text is found by cutting off one character at a time, decoding it and
 * looking it up in two range tables. Malformed bytes are taken singly and count as one column, so
 * any input can be measured. Padding relies on that width, not on the number of bytes.
 */
#include "libs/common/text/text_layout.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tabrix::common {

namespace {

// Both ends are inclusive. The tables must stay sorted and free of overlaps, because the lookup is
// a binary search.
struct Range {
  char32_t first, last;
};

// East Asian Wide (W) and Fullwidth (F) blocks of Unicode 15.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440},
    {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A},
    {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
    {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC},
    {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF},
    {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Combining marks and the zero-width characters that join or shape their neighbours.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2060, 0x2064}, {0x20D0, 0x20FF},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

template <size_t N>
bool in(const Range (&ranges)[N], char32_t c) {
  // Finds the first range that starts after c, so only the one before it can contain c. For 0x303F
  // that is 0x2E80 to 0x303E, which ends too early, so the answer is no.
  const Range* it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                     [](char32_t value, const Range& r) { return value < r.first; });
  return it != std::begin(ranges) && c <= (it - 1)->last;
}

// The code point of a well-formed character, or -1.
long code_point(std::string_view character) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(character[i]); };
  switch (character.size()) {
    // A lone byte from 0x80 up is no character by itself. The longer cases do not check their
    // bytes and depend on utf8_char_length having done so.
    case 1: return b(0) < 0x80 ? b(0) : -1;
    // C3 BC gives (3 << 6) | 0x3C = 0xFC, the letter ü.
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default: return -1;
  }
}

}  // namespace

std::string with_line_ends(std::string_view text, const char* end) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // Takes CR LF as one break. In CR CR LF the first CR stands alone, which makes two breaks.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += end;
    } else if (text[i] == '\n') {
      out += end;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Returns 0 only at or past the end. Malformed or cut sequences give 1, so a caller stepping by
// the result always moves on.
size_t utf8_char_length(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  const auto lead = static_cast<uint8_t>(text[at]);
  // Continuation bytes and leads from 0xF8 up match none of the patterns and fall through to 1.
  const size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
  if (n == 1 || at + n > text.size()) return 1;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<uint8_t>(text[at + i]) & 0xC0) != 0x80) return 1;
  return n;
}

int char_display_width(std::string_view character) {
  const long c = code_point(character);
  if (c < 0) return 1;
  if (in(kZeroWidth, static_cast<char32_t>(c))) return 0;
  return in(kWide, static_cast<char32_t>(c)) ? 2 : 1;
}

// A combining mark adds 0, so e followed by U+0301 measures one column.
size_t display_width(std::string_view text) {
  size_t width = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t n = utf8_char_length(text, at);
    width += static_cast<size_t>(char_display_width(text.substr(at, n)));
    at += n;
  }
  return width;
}

std::string pad_to_width(std::string_view text, size_t width, bool right) {
  const size_t used = display_width(text);
  // Text that is already wide enough is returned whole, never cut.
  if (used >= width) return std::string(text);
  // The character 東 has three bytes but two columns, so a width of 4 needs two blanks; counting
  // bytes would give one.
  const std::string blanks(width - used, ' ');
  return right ? blanks + std::string(text) : std::string(text) + blanks;
}

}  // namespace tabrix::common
