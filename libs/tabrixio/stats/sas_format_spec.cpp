/*
 * Splits a format specification into name, width and decimals, and fills in the informat code of
 * the name. Parsing ends in make_sas_format_spec, so parsed and assembled specifications get the
 * same cutting and clamping.
 */
#include "libs/tabrixio/stats/sas_format_spec.h"

#include <algorithm>
#include <cctype>

#include "libs/tabrixio/stats/sas_informats.h"

namespace tabrix::io {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Digits from `at` on, as a number held to the int16 range; `at` moves past them.
int32_t read_digits(const std::string& text, size_t& at) {
  int32_t value = 0;
  // Capped at each step, so a long run of digits cannot overflow: the product stays below 327680.
  for (; at < text.size() && is_digit(text[at]); ++at) value = std::min(value * 10 + (text[at] - '0'), 32767);
  return value;
}

}  // namespace

sas_format_spec make_sas_format_spec(const std::string& name, int32_t width, int32_t decimals) {
  sas_format_spec f;
  f.name = name.substr(0, 8);
  f.code = informat_code(f.name);
  f.width = static_cast<int16_t>(std::clamp(width, 0, 32767));
  f.decimals = static_cast<int16_t>(std::clamp(decimals, 0, 32767));
  return f;
}

sas_format_spec parse_sas_format_spec(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  std::string name;
  if (at < text.size() && (text[at] == '$' || std::isalpha(static_cast<unsigned char>(text[at])) || text[at] == '_')) {
    const size_t start = at++;
    while (at < text.size() && is_name_char(text[at])) ++at;
    while (at > start + 1 && is_digit(text[at - 1])) --at;
    name = text.substr(start, at - start);
  }
  // The name gave back its trailing digits, so `at` stands on the width: "COMMA10.2" gives COMMA,
  // 10 and 2. "8.2" has the empty name, which is code 43 in the table.
  const int32_t width = read_digits(text, at);
  int32_t decimals = 0;
  if (at < text.size() && text[at] == '.') decimals = read_digits(text, ++at);
  return make_sas_format_spec(name, width, decimals);
}

}  // namespace tabrix::io
