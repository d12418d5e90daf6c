#pragma once
// Compares what a program printed with what it should print: numbers within a relative tolerance,
// since the last digits of floating-point results move with the BLAS kernel a CPU picks, and
// everything else as text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tabrix::e2e {

// A piece of a line: a number, a run of blanks (spaces and tabs), or other text.
struct Token {
  enum class Kind { Number, Blank, Text };
  Kind kind;
  std::string_view text;
  bool operator==(const Token&) const = default;
};

// Splits a line into tokens. A number is an optional sign, digits with an optional decimal point
// (or a point and digits) and an optional exponent; it must stand apart from words, so the digits
// of "X2", "2000Q1" or "1.2.3" are text. A sign belongs to the number unless a digit, letter or
// closing bracket comes right before it ("1990-01-01" is 1990, "-", 01, "-", 01). Thousands
// separators split numbers ("1,234" is 1, ",", 234), which suits comma-separated output.
std::vector<Token> tokenise_line(std::string_view line);

// Whether two number tokens agree. Integers (no point, no exponent) on both sides are counts,
// years or identifiers and must be the same text (a zero may differ in sign). Otherwise the values
// agree when |a - b| <= kRelativeTolerance * max(|a|, |b|), or when |a - b| <= kAbsoluteTolerance
// for values that are zero up to rounding noise.
inline constexpr double kRelativeTolerance = 1e-9;
inline constexpr double kAbsoluteTolerance = 1e-12;
bool numbers_match(std::string_view got, std::string_view want);

// Whether two lines agree: the same text, or the same sequence of numbers and texts with every
// number pair matching and at least one of them printed differently. Only then may the blanks
// differ, since a number printed one digit shorter shifts the padding of aligned columns; a line
// whose numbers print the same must be the same to the last blank.
bool lines_match(std::string_view got, std::string_view want);

// One line of an output as a difference shows it.
struct OutputLine {
  std::string text;         // without its newline
  bool present = true;      // false: this side has fewer lines
  bool terminated = true;   // false: the output ends without a newline after this line
  bool operator==(const OutputLine&) const = default;
};

struct LineDifference {
  std::size_t line;  // 1-based
  OutputLine got;
  OutputLine want;
};

// The lines of two outputs that do not match, in order, pairing the n-th line of each side. A last
// line without its newline differs from the same line with one.
std::vector<LineDifference> compare_outputs(std::string_view got, std::string_view want);

}  // namespace tabrix::e2e
