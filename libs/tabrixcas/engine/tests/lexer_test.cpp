/*
 * Feeds short texts to the lexer and checks the kind and payload of the tokens that come out. Two
 * helpers run a lexer to its end, one keeping whole tokens and the other only their kinds. The
 * cases concentrate on places where one character can change the reading, such as a colon, a
 * letter after a number or a space inside an operator.
 */
#include "libs/tabrixcas/engine/lexer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tabrix::cas {
namespace {

std::vector<Token> tokens(const std::string& text) {
  StringLexer lexer;
  lexer.set_text(common::work_string(text));
  std::vector<Token> out;
  for (;;) {
    Token t = lexer.next_token();
    out.push_back(t);
    // The closing TK_END or TK_BAD_CHAR is kept in the list, so sizes include it. The limit stops
    // the loop at 51 tokens if no end ever comes.
    if (t.kind == TK_END || t.kind == TK_BAD_CHAR || out.size() > 50) break;
  }
  return out;
}

std::vector<int32_t> kinds(const std::string& text) {
  std::vector<int32_t> k;
  for (const Token& t : tokens(text)) k.push_back(t.kind);
  return k;
}

TEST(LexerTest, OperatorsIncludingSpacedComparisons) {
  auto t = tokens("x==y");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[1].int_value, OP_EQEQ);
  // A space between the two characters still gives one comparison operator.
  EXPECT_EQ(tokens("a < = b")[1].int_value, OP_LE);
  EXPECT_EQ(tokens("a<>b")[1].int_value, OP_NEQ);
  EXPECT_EQ(tokens("a :=b")[1].int_value, OP_ASSIGN);
  EXPECT_EQ(tokens("a:=b")[0].text.str(), "a:");  // a colon continues a name
  EXPECT_EQ(tokens("a and b")[1].int_value, OP_AND);
  EXPECT_EQ(tokens("a OR b")[1].int_value, OP_OR);
}

TEST(LexerTest, KeywordsAndSpecialValues) {
  EXPECT_EQ(tokens("TRUE")[0].kind, TK_BOOL);
  EXPECT_EQ(tokens("False")[0].int_value, 0);
  EXPECT_TRUE(std::isnan(tokens("NA")[0].real_value));
  EXPECT_TRUE(std::isnan(tokens("na")[0].real_value));
  Token inf = tokens("@INF")[0];
  EXPECT_EQ(inf.kind, TK_REAL);
  EXPECT_TRUE(std::isinf(inf.real_value));
  // A keyword must match the whole name: @info is not read as @INF with a rest.
  EXPECT_EQ(tokens("@info")[0].kind, TK_NAME);
}

TEST(LexerTest, Numbers) {
  struct Case {
    const char* text;
    int32_t kind;
    // Expected values are doubles for both kinds, which hold any 32-bit integer exactly.
    double value;
  } cases[] = {{".5", TK_REAL, 0.5},        {"5.", TK_REAL, 5.0},     {"1d3", TK_REAL, 1000.0},
               {"2.5E-1", TK_REAL, 0.25},   {"0x1F", TK_INT, 31},     {"2147483647", TK_INT, 2147483647.0},
               {"2147483648", TK_REAL, 2147483648.0}, {"3.0", TK_REAL, 3.0}, {"42", TK_INT, 42}};
  for (const Case& c : cases) {
    Token t = tokens(c.text)[0];
    EXPECT_EQ(t.kind, c.kind) << c.text;
    double v = t.kind == TK_INT ? t.int_value : t.real_value;
    EXPECT_EQ(v, c.value) << c.text;
  }
  // A dot without digits is still a real token, with NaN as its value.
  Token dot = tokens(".")[0];
  EXPECT_EQ(dot.kind, TK_REAL);
  EXPECT_TRUE(std::isnan(dot.real_value));
}

TEST(LexerTest, DateLiterals) {
  Token m = tokens("1990M1")[0];
  ASSERT_EQ(m.kind, TK_DATE);
  // The third field is -1 when the literal has no third part, and the last one keeps the
  // separator.
  EXPECT_EQ(m.date, (DateValue{1990, 1, -1, 'M'}));
  EXPECT_EQ(tokens("1990Q4")[0].date, (DateValue{1990, 4, -1, 'Q'}));
  EXPECT_EQ(tokens("2001S2")[0].date, (DateValue{2001, 2, -1, 'S'}));
  EXPECT_EQ(tokens("1990:2")[0].date, (DateValue{1990, 2, -1, ':'}));
  EXPECT_EQ(tokens("1990:2:3")[0].date, (DateValue{1990, 2, 3, ':'}));
  // The period letter must be upper case and a known one; otherwise the text falls apart into an
  // integer and a name. A colon followed by = is likewise left for the assignment operator.
  EXPECT_EQ(kinds("1990m1"), (std::vector<int32_t>{TK_INT, TK_NAME, TK_END}));
  EXPECT_EQ(kinds("1990O1"), (std::vector<int32_t>{TK_INT, TK_NAME, TK_END}));
  EXPECT_EQ(kinds("1:=2"), (std::vector<int32_t>{TK_INT, TK_OPERATOR, TK_INT, TK_END}));
}

TEST(LexerTest, NamesStringsWildcardsAndComments) {
  // The minus sign is a token of its own, so the lexer produces no negative numbers here.
  EXPECT_EQ(kinds("x(-1)"), (std::vector<int32_t>{TK_NAME, TK_OPERATOR, TK_OPERATOR, TK_INT,
                                                  TK_OPERATOR, TK_END}));
  auto name = tokens("a.b:c$d");
  ASSERT_EQ(name.size(), 2u);
  EXPECT_EQ(name[0].text.str(), "a.b:c$d");
  // Inside a string a doubled quote stands for one quote character.
  Token s = tokens("\"say \"\"hi\"\"\"")[0];
  EXPECT_EQ(s.kind, TK_STRING);
  EXPECT_EQ(s.text.str(), "say \"hi\"");
  auto w = tokens("#3 #S3");
  // A wildcard arrives as two tokens, its class and then its number. The class is 0 when no letter
  // follows the #.
  EXPECT_EQ(w[0].kind, TK_WILDCARD_CLASS);
  EXPECT_EQ(w[0].wildcard_class, 0);
  EXPECT_EQ(w[1].int_value, 3);
  EXPECT_EQ(w[2].wildcard_class, 'S');
  EXPECT_EQ(kinds("/* a * b / c */ x"), (std::vector<int32_t>{TK_NAME, TK_END}));
  auto line = tokens("// note\ny");
  EXPECT_EQ(line[0].text.str(), "y");
  // A $ may continue a name, as in a.b:c$d above, but cannot start one.
  EXPECT_EQ(tokens("$")[0].kind, TK_BAD_CHAR);
  std::string long_name(400, 'q');
  auto cut = tokens(long_name);
  EXPECT_EQ(cut[0].text.length(), 300u);
  // The name is cut after 300 characters and the other 100 start a new name token, so nothing is
  // dropped.
  EXPECT_EQ(cut[1].kind, TK_NAME);
}

TEST(LexerTest, EndRepeats) {
  StringLexer lexer;
  lexer.set_text(common::work_string("x"));
  EXPECT_EQ(lexer.next_token().kind, TK_NAME);
  EXPECT_EQ(lexer.next_token().kind, TK_END);
  // Reading past the end is allowed and keeps returning TK_END.
  EXPECT_EQ(lexer.next_token().kind, TK_END);
}

}  // namespace
}  // namespace tabrix::cas
