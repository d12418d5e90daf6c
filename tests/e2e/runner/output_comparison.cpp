/*
 * Finds the lines in which two texts disagree, allowing for small numeric differences.
 * compare_outputs splits both texts and pairs their lines by position; lines_match accepts
 * identical lines at once and otherwise breaks both into tokens, drops the blanks and compares the
 * rest pair by pair, leaving numbers to numbers_match. Tokens are views into the line they came
 * from, so that text must outlive them.
 */
#include "tests/e2e/runner/output_comparison.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace tabrix::e2e {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_word_char(char c) { return is_digit(c) || is_letter(c) || c == '_'; }
bool is_closing_bracket(char c) { return c == ')' || c == ']' || c == '}'; }

// Moves `at` past the digits and returns how many there were.
size_t digits_from(std::string_view line, size_t& at) {
  const size_t start = at;
  while (at < line.size() && is_digit(line[at])) ++at;
  return at - start;
}

// The length of the number that starts at `at`, or 0 when none does.
size_t number_length(std::string_view line, size_t at) {
  const size_t start = at;
  // The start of the line counts as a blank, so a number may stand there.
  const char before = at > 0 ? line[at - 1] : ' ';
  if (is_word_char(before) || before == '.') return 0;
  if (line[at] == '+' || line[at] == '-') {
    if (is_closing_bracket(before)) return 0;
    ++at;
  }
  size_t digits = digits_from(line, at);
  if (at < line.size() && line[at] == '.') {
    ++at;
    digits += digits_from(line, at);
  }
  // A lone sign or point, as in "a - b", is not a number.
  if (digits == 0) return 0;
  if (at < line.size() && (line[at] == 'e' || line[at] == 'E')) {
    size_t exponent = at + 1;
    if (exponent < line.size() && (line[exponent] == '+' || line[exponent] == '-')) ++exponent;
    // The exponent is taken only when digits follow it. In "2e" the position stays on the "e", and
    // the next check then rejects the whole as a word.
    if (digits_from(line, exponent) > 0) at = exponent;
  }
  // Rejects "2000Q1" at the Q and "1.2.3" at the second point. The later digits fail the check on
  // the character before them, so no part of such a word becomes a number.
  if (at < line.size() && (is_word_char(line[at]) || line[at] == '.')) return 0;
  return at - start;
}

bool is_integer_form(std::string_view number) { return number.find_first_of(".eE") == std::string_view::npos; }

std::optional<double> value_of(std::string_view number) {
  // std::from_chars accepts a leading minus but no plus.
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // A value outside the range of double also ends here, so such numbers match only as identical
  // text.
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

std::vector<Token> without_blanks(std::vector<Token> tokens) {
  std::erase_if(tokens, [](const Token& t) { return t.kind == Token::Kind::Blank; });
  return tokens;
}

std::vector<OutputLine> split_lines(std::string_view text) {
  std::vector<OutputLine> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
    lines.push_back({std::string(text.substr(start, end - start))});
  // Text after the last newline forms an unterminated line: "a\nb" gives two lines, "a\n" one and
  // an empty text none.
  if (start < text.size()) lines.push_back({std::string(text.substr(start)), true, false});
  return lines;
}

}  // namespace

std::vector<Token> tokenise_line(std::string_view line) {
  std::vector<Token> tokens;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = at;
    if (is_blank(line[at])) {
      while (at < line.size() && is_blank(line[at])) ++at;
      tokens.push_back({Token::Kind::Blank, line.substr(start, at - start)});
    } else if (const size_t length = number_length(line, at); length > 0) {
      at += length;
      tokens.push_back({Token::Kind::Number, line.substr(start, length)});
    } else if (!tokens.empty() && tokens.back().kind == Token::Kind::Text) {
      ++at;
      // The new character directly follows the token's last one in the same line, so the view can
      // simply be made one longer.
      tokens.back().text = std::string_view(tokens.back().text.data(), tokens.back().text.size() + 1);
    } else {
      ++at;
      tokens.push_back({Token::Kind::Text, line.substr(start, 1)});
    }
  }
  return tokens;
}

bool numbers_match(std::string_view got, std::string_view want) {
  if (got == want) return true;
  const std::optional<double> a = value_of(got), b = value_of(want);
  if (!a || !b) return false;
  // The texts already differ here, so only zeros such as "-0" and "0" can still agree; "01" and
  // "1" do not.
  if (is_integer_form(got) && is_integer_form(want)) return *a == 0 && *b == 0;
  if (*a == *b) return true;
  const double difference = std::fabs(*a - *b);
  // The relative test accepts 1.0000000001 against 1.0000000002. Near zero it is too strict, as
  // for 2e-300 against 1e-300, and the absolute test decides.
  return difference <= kRelativeTolerance * std::max(std::fabs(*a), std::fabs(*b)) ||
         difference <= kAbsoluteTolerance;
}

bool lines_match(std::string_view got, std::string_view want) {
  if (got == want) return true;
  const std::vector<Token> a = without_blanks(tokenise_line(got));
  const std::vector<Token> b = without_blanks(tokenise_line(want));
  if (a.size() != b.size()) return false;
  bool printedDifferently = false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind) return false;
    if (a[i].text == b[i].text) continue;
    if (a[i].kind != Token::Kind::Number || !numbers_match(a[i].text, b[i].text)) return false;
    printedDifferently = true;
  }
  // Still false when every token had the same text. The lines were not identical, so they differ
  // only in blanks, as "1   2" and "1 2" do, and that counts as a mismatch.
  return printedDifferently;
}

std::vector<LineDifference> compare_outputs(std::string_view got, std::string_view want) {
  const std::vector<OutputLine> a = split_lines(got), b = split_lines(want);
  std::vector<LineDifference> differences;
  // Runs to the end of the longer side, so that each surplus line is reported against a missing
  // one.
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const OutputLine missing{std::string(), false};
    const OutputLine& x = i < a.size() ? a[i] : missing;
    const OutputLine& y = i < b.size() ? b[i] : missing;
    if (x.present && y.present && x.terminated == y.terminated && lines_match(x.text, y.text)) continue;
    differences.push_back({i + 1, x, y});
  }
  return differences;
}

}  // namespace tabrix::e2e
