#include "tests/e2e/runner/output_comparison.h"

#include <gtest/gtest.h>

namespace tabrix::e2e {
namespace {

using Kind = Token::Kind;

struct TokenCase {
  const char* line;
  std::vector<Token> tokens;
};

TEST(OutputComparison, TokenisesNumbersApartFromWordsAndDates) {
  const TokenCase cases[] = {
      {"Scalar  = -1.5e-03", {{Kind::Text, "Scalar"}, {Kind::Blank, "  "}, {Kind::Text, "="},
                              {Kind::Blank, " "}, {Kind::Number, "-1.5e-03"}}},
      {"+.5 5. 2E7", {{Kind::Number, "+.5"}, {Kind::Blank, " "}, {Kind::Number, "5."},
                      {Kind::Blank, " "}, {Kind::Number, "2E7"}}},
      // digits that are part of a word, a date or a version are text
      {"X2 2000Q1 1.2.3 2e", {{Kind::Text, "X2"}, {Kind::Blank, " "}, {Kind::Text, "2000Q1"},
                              {Kind::Blank, " "}, {Kind::Text, "1.2.3"}, {Kind::Blank, " "},
                              {Kind::Text, "2e"}}},
      // a dash after a digit separates, it is no sign
      {"1990-01-31", {{Kind::Number, "1990"}, {Kind::Text, "-"}, {Kind::Number, "01"},
                      {Kind::Text, "-"}, {Kind::Number, "31"}}},
      {"C(1)*X(-1) - 0.5", {{Kind::Text, "C("}, {Kind::Number, "1"}, {Kind::Text, ")*X("},
                            {Kind::Number, "-1"}, {Kind::Text, ")"}, {Kind::Blank, " "},
                            {Kind::Text, "-"}, {Kind::Blank, " "}, {Kind::Number, "0.5"}}},
      {"(a)-1", {{Kind::Text, "(a)-"}, {Kind::Number, "1"}}},
      // thousands separators and CSV commas split numbers
      {"1,234.5,NA", {{Kind::Number, "1"}, {Kind::Text, ","}, {Kind::Number, "234.5"},
                      {Kind::Text, ",NA"}}},
      {"\t", {{Kind::Blank, "\t"}}},
      {"", {}},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(tokenise_line(c.line), c.tokens) << c.line;
}

struct MatchCase {
  const char* got;
  const char* want;
  bool match;
};

TEST(OutputComparison, NumbersMatchWithinTheTolerance) {
  const MatchCase cases[] = {
      {"0.0820090076151425", "0.0820090076151419", true},  // differs from the 15th digit
      {"1.8284863666636098", "1.8284863666636095", true},
      {"1.0000000001", "1.0000000002", true},              // relative 1e-10
      {"1.00000001", "1.00000002", false},                 // differs in the 9th digit
      {"123456.7", "123456.8", false},
      {"1.5e-03", "0.0015", true},                         // exponent and plain forms
      {"1.5E+3", "1500.0000000001", true},
      {"1e-300", "1.0000000001e-300", true},
      {"2e-300", "1e-300", true},                          // both zero up to noise
      {"3e-12", "1e-12", false},
      {"-0.000", "0.000", true},                           // negative zero
      {"-0", "0", true},
      {"-1e-17", "2e-17", true},
      {"3", "2.99999999999", true},                        // an integer and a decimal
      {"1234567890123", "1234567890124", false},           // integers are exact
      {"01", "1", false},
      {"+5", "5", false},
      {"-2.5", "2.5", false},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(numbers_match(c.got, c.want), c.match) << c.got << " vs " << c.want;
}

TEST(OutputComparison, LinesMatchByNumbersAndText) {
  const MatchCase cases[] = {
      {"Scalar  = 0.027875821340884798", "Scalar  = 0.027875821340884777", true},
      {"Scalar  = 0.0278758213", "Scalar  = 0.0278758214", false},
      {"x NA", "x 0.5", false},                            // NA against a number
      {"x NA", "x NA", true},
      {"NA", "na", false},
      {"Y = C(1) + C(2)*X", "Y = C(1) + C(3)*X", false},
      {"Mean 1.5", "Median 1.5", false},                   // text differs
      {"2000Q1 4.5", "2000Q2 4.5", false},
      {"1990-01-01", "1990-01-02", false},                 // dates compare exactly
      {"1,234", "1,235", false},
      {"a,0.1,b", "a,0.10000000000001,b", true},           // CSV fields
      {"value 2", "value 2 ", false},                      // trailing whitespace
      {"value 2 ", "value 2", false},
      {"obs   X", "obs X", false},                         // layout of a line whose numbers agree
      {"1   2", "1 2", false},
      {"a b", "ab", false},
      {"1 2", "12", false},
      // a number printed one digit shorter shifts the padding of its column
      {"1997   16.4916075313615   -1.49160753136147", "1997   16.4916075313594    -1.4916075313594", true},
      {"  -1.4916075313594", " -1.49160753136147", true},
      {"1.5 2.5", "1.5 2.5 3.5", false},                   // a number more
      {"", "", true},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(lines_match(c.got, c.want), c.match) << "'" << c.got << "' vs '" << c.want << "'";
}

TEST(OutputComparison, ReportsTheLinesThatDifferAndTheMissingOnes) {
  EXPECT_TRUE(compare_outputs("a 1.0000000000001\nb\n", "a 1\nb\n").empty());
  EXPECT_TRUE(compare_outputs("", "").empty());

  const std::vector<LineDifference> changed = compare_outputs("a\nb 2\nc\n", "a\nb 3\nc\n");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].line, 2u);
  EXPECT_EQ(changed[0].got, (OutputLine{"b 2"}));
  EXPECT_EQ(changed[0].want, (OutputLine{"b 3"}));

  const std::vector<LineDifference> shorter = compare_outputs("a\n", "a\nb\n");
  ASSERT_EQ(shorter.size(), 1u);
  EXPECT_EQ(shorter[0].line, 2u);
  EXPECT_FALSE(shorter[0].got.present);
  EXPECT_EQ(shorter[0].want, (OutputLine{"b"}));

  const std::vector<LineDifference> unterminated = compare_outputs("a\nb", "a\nb\n");
  ASSERT_EQ(unterminated.size(), 1u);
  EXPECT_EQ(unterminated[0].got, (OutputLine{"b", true, false}));
}

}  // namespace
}  // namespace tabrix::e2e
