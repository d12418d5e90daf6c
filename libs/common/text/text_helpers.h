#pragma once
// English number words, case and accent folding, byte hex text and quoted fixed-width fields of
// foreign data files (Roman numerals are numfmt's roman_format and roman_scan). Texts written into
// caller buffers get no NUL.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabrix::common {

// 0 when a piece does not fit (the pieces written so far remain).
int32_t number_words(char* destination, int32_t size, uint32_t value);

// Texts are UTF-8 inside: case changes touch ASCII letters only, so multi-byte characters stay
// intact, whatever the locale.
char char_upper(char c);
char char_lower(char c);
char* str_lower_inplace(char* text);
char* str_upper_inplace(char* text);
// A copy with the ASCII letters upper-cased.
std::string upper_ascii(std::string_view text);

// The code page of 8-bit texts: 65001 (UTF-8) unless a caller sets 1252 for such data.
int32_t ansi_code_page();
void set_ansi_code_page(int32_t code_page);
// The unaccented letter of a code page 1252 character, when that is the code page.
unsigned char fold_accent_1252(unsigned char c);

std::string hex_byte_text(uint8_t value);

// Equality of two texts with ASCII letters compared without case (keywords, names of options,
// sections and drivers).
bool equal_ignoring_case(std::string_view a, std::string_view b);
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);
// The text without leading and trailing white space (isspace), or without leading and trailing
// spaces and tabs only (protocol lines, where other control bytes are kept), or spaces, tabs,
// carriage returns and line feeds (a line with its ending), or spaces only (fixed-width fields,
// where a tab is data).
std::string trim_white_space(std::string_view s);
std::string trim_spaces_and_tabs(std::string_view s);
std::string trim_blanks_and_line_ends(std::string_view s);
std::string trim_spaces(std::string_view s);
std::string lower_ascii(std::string_view text);
// The text with its letters outside double-quoted parts in upper (lower) case; what is quoted
// stays as written.
std::string upper_outside_quotes(std::string_view text);
std::string lower_outside_quotes(std::string_view text);

// The words of a text: runs between white space (and commas when commas is set). Inside double
// quotes (quotes) or parentheses (parentheses) separators are part of the word; the quotes and
// parentheses stay in it.
struct WordRules {
  bool quotes = false;
  bool parentheses = false;
  bool commas = false;
};
std::vector<std::string> split_words(std::string_view text, WordRules rules = {});

void quote_field(char* destination, int32_t width, const char* text, int32_t length, char quote, bool trim);
void unquote_field(char* destination, int32_t width, const char* text, int32_t length, bool trim);

}  // namespace tabrix::common
