/*
 * Runs command lines through the scanner and compares what comes out with expected token text,
 * pending error codes and symbol records. The tables and short tests use the fixture's Tokens,
 * which renders a whole line as one string; tests that need token values or another MyScan call
 * SetLine, Reset and then NextToken themselves. The flag given with a line selects preparation,
 * which changes the text before it is scanned: braces are replaced and a leading minus before a
 * power is rewritten. That rewrite also has a table of its own that needs no scanner.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "lang/command/line_rewrites.h"
#include "lang/command/tests/language_fixture.h"

namespace {

class ScannerTest : public LanguageTest {
protected:
  // M must be registered for "M = 1" to scan, since assigning to an unknown name gives error 169.
  // Names are registered in upper case, the form in which tokens report them.
  void SetUp() override {
    LanguageTest::SetUp();
    env.AddObject("M", 41);
    env.AddObject("EQ1", 3);
    env.AddObject("S", 11);
  }
};

// The expected tokens form one string separated by blanks. Failing lines also finish with EOL END,
// so an error must not swallow the end marks.
struct ScanCase {
  const char* text;
  const char* tokens;
  int error;  // pending error code after the scan
};

// The parameter interface is mixed in because ScannerTest already brings the test base class;
// TestWithParam would add a second one.
class ScannerCases : public ScannerTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScannerCases, TokensAndError) {
  EXPECT_EQ(Tokens(GetParam().text), GetParam().tokens) << GetParam().text;
  // Read after the scan, because scanning sets the pending code. A line such as "= ((1)" yields
  // its full token list and still leaves error 23, so neither check replaces the other.
  EXPECT_EQ(ErrorCode(), GetParam().error) << GetParam().text;
}

// The first "=" of a statement is DISPLAY, later ones are plain "=". A number takes only what
// completes it: "= 1e" gives NUM(1) and the name E, while 1e5 is one number. An unexpected
// character gives ERR(280) with error 14 and drops the rest of the line, as in "M = 1; y = 2",
// whereas the 169 of "x = 1" lets the scan go on. A word's class can depend on what follows:
// "matrix(2) = 5" makes MATRIX a name, but "if (1) = 1 then" keeps IF a keyword.
INSTANTIATE_TEST_SUITE_P(
    Statements, ScannerCases,
    ::testing::Values(
        ScanCase{"", "EOL END", 0},
        ScanCase{"M = 1", "NAME(M) = NUM(1) EOL END", 0},
        ScanCase{"!x=1", "NAME(!X) = NUM(1) EOL END", 0},
        // Assigning to a name that is neither an object nor a variable.
        ScanCase{"x = 1", "ERR(169) = NUM(1) EOL END", 169},
        ScanCase{"= \"ab\"\"c\"", "DISPLAY STR(ab\"c) EOL END", 0},
        ScanCase{"= \"\"", "DISPLAY STR() EOL END", 0},
        ScanCase{"= \"abc", "DISPLAY STR(abc) EOL END", 102},
        ScanCase{"= ((1)", "DISPLAY ( ( NUM(1) ) EOL END", 23},
        ScanCase{"= 1)", "DISPLAY NUM(1) ) EOL END", 23},
        ScanCase{"= na", "DISPLAY NUM(NA) EOL END", 0},
        ScanCase{"= NA+1", "DISPLAY NUM(NA) + NUM(1) EOL END", 0},
        ScanCase{"= nab", "DISPLAY NAME(NAB) EOL END", 0},
        ScanCase{"= na.x", "DISPLAY NAME(NA) . NAME(X) EOL END", 0},
        ScanCase{"= 1e5", "DISPLAY NUM(100000) EOL END", 0},
        ScanCase{"= 1e", "DISPLAY NUM(1) NAME(E) EOL END", 0},
        ScanCase{"= 2.5E-3", "DISPLAY NUM(0.0025) EOL END", 0},
        ScanCase{"= .5", "DISPLAY NUM(0.5) EOL END", 0},
        ScanCase{"= 1. ", "DISPLAY NUM(1) ERR(280) EOL END", 14},
        ScanCase{"= eq1.@coefs(2)", "DISPLAY NAME(EQ1) . MMEMBER(@COEFS) ( NUM(2) ) EOL END", 0},
        ScanCase{"= eq1.@r2.x", "DISPLAY NAME(EQ1) . SMEMBER(@R2) ERR(280) EOL END", 14},
        ScanCase{"= eq1. @r2", "DISPLAY NAME(EQ1) . SMEMBER(@R2) EOL END", 0},
        // A line set without preparation that begins with an @-name is skipped.
        ScanCase{"@abs(1)", "EOL END", 0},
        ScanCase{"  @anything \"at all", "EOL END", 0},
        ScanCase{"FOR %s a b", "FOR STR(%s) STR(a b) EOL END", 0},
        ScanCase{"for %a %b  x \"y z\" ' note", "FOR STR(%a %b) STR(x \"y z\") EOL END", 0},
        ScanCase{"FOR %s", "FOR STR(%s) EOL END", 0},
        // After other tokens the string loop form is recognised again.
        ScanCase{"= 1 for %s a", "DISPLAY NUM(1) FOR STR(%s) STR(a) EOL END", 0},
        // With a blank before FOR the string loop form is not recognised.
        ScanCase{" FOR %s a b", "FOR NAME(%S) NAME(A) NAME(B) EOL END", 0},
        ScanCase{"FOR !i = 1 TO 10 STEP 2", "FOR NAME(!I) = NUM(1) TO NUM(10) STEP NUM(2) EOL END", 0},
        ScanCase{"M = 1; y = 2", "NAME(M) = NUM(1) ERR(280) EOL END", 14},
        ScanCase{"= x#", "DISPLAY ERR(280) EOL END", 14},
        ScanCase{"MATRIX(2,3) m", "DECL(1406) ( NUM(2) , NUM(3) ) NAME(M) EOL END", 0},
        ScanCase{"IF x > 0 THEN", "IF NAME(X) GT NUM(0) THEN EOL END", 0},
        ScanCase{"CALL f(1, 2)", "CALL NAME(F) ( NUM(1) , NUM(2) ) EOL END", 0},
        ScanCase{"else", "BLOCK(1201) EOL END", 0},
        ScanCase{"Next", "BLOCK(1206) EOL END", 0},
        ScanCase{"rnorm(m)", "PROC(626) ( NAME(M) ) EOL END", 0},
        // A declaration word followed by "(...) =" is an element assignment to that name.
        ScanCase{"matrix(2) = 5", "NAME(MATRIX) ( NUM(2) ) = NUM(5) EOL END", 0},
        ScanCase{"if (1) = 1 then", "IF ( NUM(1) ) = NUM(1) THEN EOL END", 0},
        ScanCase{"= 1 ' note", "DISPLAY NUM(1) EOL END", 0},
        ScanCase{"' only a comment", "EOL END", 0},
        ScanCase{"= a >= b <= c == d <> e >< f > g < h",
                 "DISPLAY NAME(A) GE NAME(B) LE NAME(C) EQEQ NAME(D) NE NAME(E) NE NAME(F) GT NAME(G) LT NAME(H) "
                 "EOL END",
                 0},
        ScanCase{"==1", "EQEQ NUM(1) EOL END", 0},
        ScanCase{"  = 1", "DISPLAY NUM(1) EOL END", 0},
        ScanCase{"= not a and b or c", "DISPLAY NOT NAME(A) AND NAME(B) OR NAME(C) EOL END", 0},
        ScanCase{"= @pi*@sqrt(2)", "DISPLAY FUNC0(845) * FUNC(837) ( NUM(2) ) EOL END", 0},
        ScanCase{"= @cov(m)", "DISPLAY FUNC(1529) ( NAME(M) ) EOL END", 0},
        ScanCase{"= @coefs", "DISPLAY MMEMBER(@COEFS) EOL END", 0},
        ScanCase{"= x{%a}y + !i - {%b}", "DISPLAY NAME(X{%A}Y) + NAME(!I) - NAME({%B}) EOL END", 0},
        ScanCase{"= x}", "DISPLAY ERR(280) EOL END", 14},
        ScanCase{"= 1,-2^3/4", "DISPLAY NUM(1) , - NUM(2) ^ NUM(3) / NUM(4) EOL END", 0}));

TEST_F(ScannerTest, OverlongNamesFailWith17BeforeAnEqualsAnd201After) {
  const std::string name(301, 'a');
  // While the error is pending every later name fails too.
  EXPECT_EQ(Tokens(name + " y"), "ERR(17) ERR(17) EOL END");
  // The pending 17 would make the next name fail as well, so it has to go before the second scan
  // can show its own error.
  ClearError();
  EXPECT_EQ(Tokens("= " + name), "DISPLAY ERR(201) EOL END");
  EXPECT_EQ(ErrorCode(), kErrUnknownName);
}

// The object name before the dot still scans; only the member after it turns into the error token.
TEST_F(ScannerTest, MemberWithoutWorkfileIsError20) {
  env.workfile = false;
  EXPECT_EQ(Tokens("= eq1.@r2"), "DISPLAY NAME(EQ1) . ERR(20) EOL END");
  EXPECT_EQ(ErrorCode(), kErrNoWorkfile);
}

TEST_F(ScannerTest, MemberClassComesFromTheObjectFirst) {
  // Keys join object and member with a dot, both in upper case.
  env.members["EQ1.@COV"] = kTokSMember;  // the object's own answer wins over the equation table
  EXPECT_EQ(Tokens("= eq1.@cov"), "DISPLAY NAME(EQ1) . SMEMBER(@COV) EOL END");
  // M has no entry of its own for @COEFS, so the table decides, although M was added with a
  // different type number from EQ1.
  EXPECT_EQ(Tokens("= m.@coefs"), "DISPLAY NAME(M) . MMEMBER(@COEFS) EOL END");
}

// Equal texts must share one symbol record, so the test compares pointers, not contents. "Ab" and
// "ab" differ in case only and must get separate records.
TEST_F(ScannerTest, StringLiteralsAreStoredOncePerTextAndKeepTheirCase) {
  scanner.SetLine(vstring("= \"Ab\" + \"Ab\" + \"ab\""), false);
  scanner.Reset();
  SymbolRecord* seen[3] = {};
  int n = 0;
  for (int t = scanner.NextToken(); t != kTokEnd; t = scanner.NextToken()) {
    // Value() belongs to the token just returned, so the pointer is saved before the next call.
    // The records must outlive the scan, since they are compared afterwards.
    if (t == kTokString) seen[n++] = scanner.Value().symbol;
  }
  // Fatal on purpose: with fewer literals the dereferences below would hit null entries.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_NE(seen[0], seen[2]);
  EXPECT_EQ(seen[0]->name, "SLITERAL*Ab*");
  EXPECT_EQ(seen[2]->LiteralText(), "ab");
}

// The value list is one string token that keeps its values in source form, quotes included. The
// inner quote must stay doubled there, or it would read as the closing one; an ordinary literal
// such as "ab""c" is stored with a single quote instead.
TEST_F(ScannerTest, ForValueListWritesEscapedQuotesDoubled) {
  EXPECT_EQ(Tokens("FOR %s \"a\"\"b\" c"), "FOR STR(%s) STR(\"a\"\"b\" c) EOL END");
}

// Preparation puts DISPLAY before a line that starts with an @-name; unprepared, the same line
// yields no tokens but the end marks. The last three lines show the power rewrite: "= -2^2" gains
// a zero, the minus after "*" is left alone, and without preparation nothing is added.
TEST_F(ScannerTest, PreparedLines) {
  EXPECT_EQ(Tokens("@abs(1)", true), "DISPLAY FUNC(700) ( NUM(1) ) EOL END");
  EXPECT_EQ(Tokens("\x91 quoted comment", true), "EOL END");
  EXPECT_EQ(Tokens("= -2^2", true), "DISPLAY NUM(0) - NUM(2) ^ NUM(2) EOL END");
  EXPECT_EQ(Tokens("=3*-2^2", true), "DISPLAY NUM(3) * - NUM(2) ^ NUM(2) EOL END");
  EXPECT_EQ(Tokens("= -2^2", false), "DISPLAY - NUM(2) ^ NUM(2) EOL END");
}

// SetLine returns 1 when preparation replaced a brace and 0 when the line was not prepared. The
// lookup key includes the braces themselves.
TEST_F(ScannerTest, PreparedLineSubstitutesBracesAndReportsThem) {
  env.braceValues["{%N}"] = "5";
  EXPECT_EQ(scanner.SetLine(vstring("= {%N}+1"), true), 1);
  EXPECT_EQ(scanner.SetLine(vstring("= {%N}+1"), false), 0);
  EXPECT_EQ(Tokens("= {%N}+1", true), "DISPLAY NUM(5) + NUM(1) EOL END");
}

TEST_F(ScannerTest, LastErrorIsForgottenUnlessTheLineNamesIt) {
  // The log is one shared object, so the test sets its state by hand and follows it through three
  // lines; only the last one, prepared and without @lasterrstr, may clear it.
  ErrorLog& log = ErrorLog::Get();
  log.lastErrorCode = 169;
  log.lastErrorText = "X is not defined";
  scanner.SetLine(vstring("= @lasterrstr"), true);
  EXPECT_EQ(log.lastErrorCode, 169);
  scanner.SetLine(vstring("= 1"), false);  // without preparation nothing happens
  EXPECT_EQ(log.lastErrorCode, 169);
  scanner.SetLine(vstring("= 1"), true);
  EXPECT_EQ(log.lastErrorCode, 0);
  EXPECT_TRUE(log.lastErrorText.isNull());
}

// The newline gives its own EOL and resets the statement start, so the second "=" is DISPLAY again
// and not a plain equals sign.
TEST_F(ScannerTest, StatementStartAgainAfterAnEmbeddedNewline) {
  EXPECT_EQ(Tokens("= 1\n= 2"), "DISPLAY NUM(1) EOL DISPLAY NUM(2) EOL END");
}

// The name has 26 letters and the requested buffer size is 4, so the scanner has to make room
// without cutting or splitting the token.
TEST_F(ScannerTest, SmallBufferStillTakesLongTokens) {
  MyScan small(symbols, 4);
  small.SetLine(vstring("= abcdefghijklmnopqrstuvwxyz"), false);
  small.Reset();
  EXPECT_EQ(small.NextToken(), kTokDisplay);
  EXPECT_EQ(small.NextToken(), kTokName);
  EXPECT_EQ(small.Value().symbol->name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST_F(ScannerTest, BufferThatCannotBeHadIsReportedNotFatal) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer stops the process on an impossible request";
#endif
  // The cast makes the shift 64 bits wide; a plain int cannot be shifted by 50.
  MyScan huge(symbols, size_t(1) << 50);
  EXPECT_FALSE(huge.Usable());
  EXPECT_EQ(ErrorCode(), kErrOutOfMemory);
  // The out-of-memory error is cleared so that what follows depends on the scanner's own state.
  // SetLine and Reset must tolerate a scanner without a buffer; the failure then shows as
  // kLexFatal and as a parse result of 1.
  ClearError();
  huge.SetLine(vstring("= 1"), false);
  huge.Reset();
  EXPECT_EQ(huge.NextToken(), kLexFatal);
  EXPECT_EQ(parser.Parse(&huge), 1);
}

struct RewriteCase {
  const char* text;
  const char* rewritten;
};

class MinusPowerRewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(MinusPowerRewrite, Rewrites) {
  vstring text(GetParam().text);
  // The text is rewritten in place, so the case's constant is first copied into a vstring.
  minus_power_rewrite(text);
  EXPECT_EQ(text, GetParam().rewritten);
}

// A minus that opens an expression, after "=", "(" or a comparison, becomes "0-" when its operand
// is raised to a power. In "=-x*y^2" the minus applies to x, which has no power, so the line
// stays. After "*" the zero would change the result: 3*0-2^2 is -4, while the line left alone
// parses as 3*(-2)^2, or 12.
INSTANTIATE_TEST_SUITE_P(Lines, MinusPowerRewrite,
                         ::testing::Values(RewriteCase{"= -2^2", "= 0-2^2"}, RewriteCase{"x=(-2^2)", "x=(0-2^2)"},
                                           RewriteCase{"= -(a+b)^2", "= 0-(a+b)^2"},
                                           RewriteCase{"x >= -a^2", "x >= 0-a^2"},
                                           RewriteCase{"=-x*y^2", "=-x*y^2"}, RewriteCase{"=(-x)^2", "=(-x)^2"},
                                           RewriteCase{"=3*-2^2", "=3*-2^2"},
                                           RewriteCase{"= @f(1, -2^2)", "= @f(1, -2^2)"},
                                           // Text inside quotes is data, not arithmetic.
                                           RewriteCase{"= \"(-2^2)\"", "= \"(-2^2)\""}));

}  // namespace
