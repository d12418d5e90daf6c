/*
 * Spells numbers in words, changes case, trims, folds accents, splits words and fills fixed-width
 * fields. Case changes and comparisons rest on two character functions that touch ASCII letters
 * only, so UTF-8 sequences pass through unchanged. The public trims differ only in their set of
 * blanks, except the white space one, which asks isspace. Accent folding depends on a code page
 * shared by the whole process, so setting it affects later calls everywhere.
 */
#include "libs/common/text/text_helpers.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace tabrix::common {
namespace {

int32_t g_code_page = 65001;

// Moves the caller's pointer and length instead of copying; a text of blanks ends with length 0.
void trim_blanks(const char*& text, int32_t& length) {
  while (length > 0 && *text == ' ') {
    ++text;
    --length;
  }
  while (length > 0 && text[length - 1] == ' ') --length;
}

std::string trim_any_of(std::string_view s, std::string_view blanks) {
  const size_t a = s.find_first_not_of(blanks);
  // Without this return, a text of only blanks would reach substr with npos, which throws.
  if (a == std::string_view::npos) return std::string();
  return std::string(s.substr(a, s.find_last_not_of(blanks) - a + 1));
}

// Writes pieces into a fixed buffer without a NUL. After the first piece that does not fit, ok
// stays false and later ones are dropped, so a shorter piece cannot slip in behind a gap.
struct appender {
  char* out;
  int32_t size;
  int32_t used = 0;
  bool ok = true;
  void put(std::string_view s) {
    if (!ok) return;
    if (used + static_cast<int32_t>(s.size()) > size) {
      ok = false;
      return;
    }
    std::memcpy(out + used, s.data(), s.size());
    used += static_cast<int32_t>(s.size());
  }
};

constexpr const char* kSmall[] = {"zero",    "one",     "two",       "three",    "four",     "five",   "six",
                                  "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve", "thirteen",
                                  "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
// Indexed by the tens digit. The first two entries are empty because numbers below 20 come from
// kSmall.
constexpr const char* kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

}  // namespace

int32_t number_words(char* destination, int32_t size, uint32_t value) {
  appender out{destination, size};
  if (value == 0) {
    out.put("zero");
    return out.ok ? out.used : 0;
  }
  // 4294967295 splits into 4, 294, 967 and 295. The billions need no remainder, as a 32-bit value
  // has at most 4 of them.
  const uint32_t groups[4] = {value / 1000000000u, value / 1000000u % 1000, value / 1000u % 1000, value % 1000};
  static constexpr const char* kNames[4] = {" billion", " million", " thousand", ""};
  bool first = true;
  for (int g = 0; g < 4; ++g) {
    const uint32_t n = groups[g];
    if (n == 0) continue;
    // The last group is joined with "and" only when it has no hundreds: 1000005 is "one million
    // and five". With hundreds, as in 1234, the "and" comes inside the group.
    if (!first) out.put(g == 3 && n < 100 ? " and " : " ");
    first = false;
    const uint32_t hundreds = n / 100, rest = n % 100;
    if (hundreds) {
      out.put(kSmall[hundreds]);
      out.put(" hundred");
      if (rest) out.put(" and ");
    }
    if (rest >= 20) {
      out.put(kTens[rest / 10]);
      if (rest % 10) {
        out.put("-");
        out.put(kSmall[rest % 10]);
      }
    } else if (rest) {
      out.put(kSmall[rest]);
    }
    out.put(kNames[g]);
  }
  return out.ok ? out.used : 0;
}

char char_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char char_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char_upper(c);
  return out;
}

char* str_lower_inplace(char* text) {
  for (char* p = text; *p; ++p) *p = char_lower(*p);
  return text;
}

char* str_upper_inplace(char* text) {
  for (char* p = text; *p; ++p) *p = char_upper(*p);
  return text;
}

int32_t ansi_code_page() { return g_code_page; }
void set_ansi_code_page(int32_t code_page) { g_code_page = code_page; }

unsigned char fold_accent_1252(unsigned char c) {
  // In UTF-8 a byte from 0x80 up is part of a longer sequence, and replacing it would break the
  // character.
  if (g_code_page != 1252 || c < 0x80) return c;
  switch (c) {
    case 0x8A: return 'S';
    case 0x8E: return 'Z';
    case 0x9A: return 's';
    case 0x9E: return 'z';
    case 0x9F:
    case 0xDD: return 'Y';
    case 0xC7: return 'C';
    case 0xD1: return 'N';
    case 0xD8: return 'O';
    case 0xDF: return 's';
    case 0xE7: return 'c';
    case 0xF1: return 'n';
    case 0xF8: return 'o';
    case 0xFD:
    case 0xFF: return 'y';
    default: break;
  }
  struct range {
    unsigned char lo, hi;
    char letter;
  };
  static constexpr range kRanges[] = {{0xC0, 0xC5, 'A'}, {0xC8, 0xCB, 'E'}, {0xCC, 0xCF, 'I'}, {0xD2, 0xD6, 'O'},
                                      {0xD9, 0xDC, 'U'}, {0xE0, 0xE5, 'a'}, {0xE8, 0xEB, 'e'}, {0xEC, 0xEF, 'i'},
                                      {0xF2, 0xF6, 'o'}, {0xF9, 0xFC, 'u'}};
  for (const auto& r : kRanges)
    if (c >= r.lo && c <= r.hi) return static_cast<unsigned char>(r.letter);
  // Characters without a single base letter, such as 0xC6, come back unchanged.
  return c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (char_lower(a[i]) != char_lower(b[i])) return false;
  return true;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

std::string trim_white_space(std::string_view s) {
  // The cast to unsigned char is required, since isspace is undefined for negative values other
  // than EOF. The second loop stops at a, so blank text gives an empty result.
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

std::string trim_spaces_and_tabs(std::string_view s) { return trim_any_of(s, " \t"); }
std::string trim_blanks_and_line_ends(std::string_view s) { return trim_any_of(s, " \t\r\n"); }
std::string trim_spaces(std::string_view s) { return trim_any_of(s, " "); }

std::string hex_byte_text(uint8_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02x", value);
  return text;
}

// Writes exactly width bytes: a quote, the text with inner quotes doubled, a quote, then blanks.
// Text that is too long is cut, and width - 1 is kept free for the closing quote.
void quote_field(char* destination, int32_t width, const char* text, int32_t length, char quote, bool trim) {
  if (width <= 0) return;
  if (width == 1) {
    destination[0] = ' ';
    return;
  }
  if (trim) trim_blanks(text, length);
  int32_t p = 0;
  destination[p++] = quote;
  for (int32_t i = 0; i < length && p < width - 1; ++i) {
    if (text[i] == quote) {
      // A doubled quote goes in whole or not at all, as half of it would read as the closing one.
      // With width 4, a"b becomes "a" and one blank.
      if (p + 2 > width - 1) break;
      destination[p++] = quote;
    }
    destination[p++] = text[i];
  }
  destination[p++] = quote;
  while (p < width) destination[p++] = ' ';
}

void unquote_field(char* destination, int32_t width, const char* text, int32_t length, bool trim) {
  if (trim) trim_blanks(text, length);
  int32_t p = 0;
  // A single quote character is not a pair, hence the minimum length of 2. Text without matching
  // ends is copied as it is.
  if (length >= 2 && (text[0] == '\'' || text[0] == '"') && text[length - 1] == text[0]) {
    const char q = text[0];
    const int32_t inner = length - 2;
    for (int32_t i = 1; i <= inner && p < width; ++i) {
      destination[p++] = text[i];
      // Skips the second of two quotes, so 'it''s' gives it's; a lone inner quote is kept.
      if (text[i] == q && i + 1 <= inner && text[i + 1] == q) ++i;
    }
  } else {
    for (; p < length && p < width; ++p) destination[p] = text[p];
  }
  while (p < width) destination[p++] = ' ';
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char_lower(c);
  return out;
}

namespace {

std::string case_outside_quotes(std::string_view text, char (*case_of)(char)) {
  std::string out;
  out.reserve(text.size());
  bool quoted = false;
  for (char c : text) {
    // The quote characters have no case, so it does not matter that the flag flips before they are
    // copied.
    if (c == '"') quoted = !quoted;
    out += quoted ? c : case_of(c);
  }
  return out;
}

}  // namespace

std::string upper_outside_quotes(std::string_view text) { return case_outside_quotes(text, char_upper); }
std::string lower_outside_quotes(std::string_view text) { return case_outside_quotes(text, char_lower); }

// Collects characters into a word until a separator outside quotes and parentheses ends it. An
// unclosed quote or parenthesis makes the rest of the text part of the current word.
std::vector<std::string> split_words(std::string_view text, WordRules rules) {
  std::vector<std::string> out;
  std::string word;
  bool quoted = false;
  int depth = 0;
  for (char c : text) {
    if (rules.quotes && c == '"') quoted = !quoted;
    if (rules.parentheses && !quoted && c == '(') ++depth;
    // A stray ')' must not take the depth below 0, or the test for depth 0 would stop splitting.
    if (rules.parentheses && !quoted && c == ')' && depth > 0) --depth;
    const bool separator = std::isspace(static_cast<unsigned char>(c)) || (rules.commas && c == ',');
    if (separator && !quoted && depth == 0) {
      // Adjacent separators make no empty words: "a,,b" with commas gives two.
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

}  // namespace tabrix::common
