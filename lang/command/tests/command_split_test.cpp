/*
 * Checks the functions that take a command line apart: its first word, the options in parentheses,
 * the words that follow, and an object with its method. Commas and blanks inside quotes or nested
 * parentheses do not split. split_command leaves the raw option words in a CommandParts, and
 * options.Fill then checks them against a table as a separate step. A refused line returns false,
 * and tests that provoke an error clear the global error state afterwards.
 */
#include "lang/command/command_split.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/language_command_options.h"

namespace {

using Words = std::vector<std::string>;

TEST(CommandWord, FirstWordUpToABlankOrTheOptions) {
  // The word is returned in upper case and ends at a blank, a tab or an opening parenthesis.
  EXPECT_EQ(command_word("  show(p) x"), "SHOW");
  EXPECT_EQ(command_word("genr\ty = 1"), "GENR");
  EXPECT_EQ(command_word("DbPassword secret"), "DBPASSWORD");
  EXPECT_EQ(command_word(""), "");
}

TEST(SplitCommand, WordOptionsAndRest) {
  CommandParts parts;
  ASSERT_TRUE(split_command("run(3, v) \"my prog\" a b", parts));
  EXPECT_EQ(parts.word, "RUN");
  ASSERT_EQ(parts.optionWords.size(), 2u);
  // The blank after the comma is trimmed from the option, while the rest keeps its quotes.
  EXPECT_EQ(parts.optionWords[1], "v");
  EXPECT_EQ(parts.rest, "\"my prog\" a b");
  // Quotes and parentheses keep their commas inside one option.
  ASSERT_TRUE(split_command("dbopen(p=\"x,y\", s=(a,b)) d", parts));
  EXPECT_EQ(parts.optionWords, (std::vector<std::string>{"p=\"x,y\"", "s=(a,b)"}));
  ClearError();
  EXPECT_FALSE(split_command("cmd(a, b x", parts));
  EXPECT_EQ(ErrorCode(), kErrSyntax);
  ClearError();
}

TEST(SplitCommand, FillingTheOptionsRefusesMoreThanFifty) {
  std::string options;
  for (int i = 0; i < 51; ++i) options += (i ? "," : "") + std::string("o") + std::to_string(i);
  CommandParts parts;
  ClearError();
  ASSERT_TRUE(split_command("cmd(" + options + ") x", parts));
  EXPECT_EQ(parts.optionWords.size(), 51u);
  // Splitting accepts all 51 options; the limit of fifty is applied only here, when they are
  // filled in.
  EXPECT_FALSE(parts.options.Fill(parts.optionWords, kProgramRunOptions, parts.word));
  EXPECT_EQ(ErrorCode(), kErrSyntax);
  ClearError();
}

TEST(SplitWordOptions, NameAndOptionsOfOneWord) {
  std::string name;
  Words options;
  ASSERT_TRUE(split_word_options("MATRIX(2, 3)", name, options));
  EXPECT_EQ(name, "MATRIX");
  EXPECT_EQ(options, (Words{"2", "3"}));
  ASSERT_TRUE(split_word_options("x", name, options));
  // Unlike the command word, the name keeps its case.
  EXPECT_EQ(name, "x");
  EXPECT_TRUE(options.empty());
  ASSERT_TRUE(split_word_options("f(\"a,b\", (1,2),)", name, options));
  // A comma before the closing parenthesis leaves an empty last option, so there are three.
  EXPECT_EQ(options, (Words{"\"a,b\"", "(1,2)", ""}));
  EXPECT_FALSE(split_word_options("g(2", name, options));
  EXPECT_EQ(options_text(Words{"a", "b=2"}), "a,b=2");
}

TEST(CommandWords, QuotesAndParenthesesStayInOneWord) {
  EXPECT_EQ(command_words("g.ls(a, b) \"x y\"  z"), (Words{"g.ls(a, b)", "\"x y\"", "z"}));
  EXPECT_EQ(rest_after_first_word("  eq1.ls  y c x  "), "y c x");
  EXPECT_EQ(rest_after_first_word("eq1"), "");
}

// One line and its expected parts. The options field holds the option words joined by commas
// without blanks, as options_text gives them, so "(f.3, g)" is expected as "f.3,g".
struct SplitCase {
  const char* line;
  const char* object;
  const char* method;
  const char* options;
  const char* rest;
};
// GoogleTest prints a parameter with this operator, so a failing case shows its command line
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const SplitCase& c) { return out << c.line; }

class MethodSplitTest : public ::testing::TestWithParam<SplitCase> {};

// Not every dot marks a method. 1.5 and 1.5E+3 are numbers and stay whole as the object with an
// empty method, yet S1.3SLS splits although a digit follows the dot. The dot of f.3 lies inside
// the options and is passed over.
TEST_P(MethodSplitTest, SplitsAtTheLastMethodDot) {
  const SplitCase& c = GetParam();
  ObjectMethodParts split;
  ASSERT_TRUE(split_object_method(c.line, split));
  EXPECT_EQ(split.object, c.object);
  EXPECT_EQ(split.method, c.method);
  EXPECT_EQ(options_text(split.optionWords), c.options);
  EXPECT_EQ(split.rest, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MethodSplitTest,
    ::testing::Values(SplitCase{"EQ1.LS(N) Y C X", "EQ1", "LS", "N", "Y C X"},
                      SplitCase{"S1.3SLS", "S1", "3SLS", "", ""}, SplitCase{"1.5", "1.5", "", "", ""},
                      SplitCase{"1.5E+3 x", "1.5E+3", "", "", "x"},
                      SplitCase{"x.label \"A b\"", "x", "LABEL", "", "\"A b\""},
                      SplitCase{"g(2).hist", "g(2)", "HIST", "", ""},
                      SplitCase{"m.setformat(f.3, g)", "m", "SETFORMAT", "f.3,g", ""},
                      SplitCase{"m", "m", "", "", ""}));

TEST(MethodSplit, LeadingDotHasNoObject) {
  ClearError();
  ObjectMethodParts split;
  EXPECT_FALSE(split_object_method(".LS y c x", split));
  EXPECT_EQ(ErrorCode(), kErrNoObjectForMethod);
  ClearError();
}

TEST(MethodSplit, UnclosedMethodOptionsAreRefused) {
  ClearError();
  ObjectMethodParts split;
  EXPECT_FALSE(split_object_method("gr.line(m y x", split));
  // An open parenthesis after a method has its own error code, whereas split_command reports a
  // syntax error.
  EXPECT_EQ(ErrorCode(), kErrUnmatchedParen);
  ClearError();
}

}  // namespace
