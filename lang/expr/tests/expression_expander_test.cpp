// The expression text expander: lag shifts, formula series, groups, scalar and coefficient
// values, and the parts of a text it must leave as written.
#include <gtest/gtest.h>

#include <string>

#include "core/errors/error_state.h"
#include "lang/expr/expression_expander.h"
#include "lang/expr/tests/memory_page.h"

namespace {

// The tests compare texts only, so the series need no values. F has a formula that is a sum, which
// shows when parentheses are needed, and S is negative, which shows how signs merge.
class ExpanderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.AddSeries("X", {});
    page.AddSeries("Y", {});
    page.AddSeries("Z", {});
    page.AddSeries("F", {});
    page.SetFormula("F", "LOG(X)+Y(-1)");
    page.AddScalar("S", -2);
    page.AddScalar("T", 0.5);
    std::vector<double>& c = page.AddCoefs("C", 2);
    c[0] = 1.5;
    c[1] = -4;
    // The second member carries its own lag, so G(2) must come out as Y(-1).
    page.AddGroup("G", {{"X", 0}, {"Y", -1}, {"F", 0}});
  }
  std::string Expand(const std::string& text, ExpansionOptions options, bool* changed = nullptr) {
    std::string out;
    const bool c = expand_expression_text(page, text, out, options);
    if (changed) *changed = c;
    return out;
  }
  MemoryPage page{5};
};

// A shift of 1 is added to the lag already there, and a lag that reaches 0 loses its parentheses,
// as X(-1) becomes X. Coefficient indices, the bracketed AR term and the argument of @MEAN are not
// shifted.
TEST_F(ExpanderTest, LagShift) {
  ExpansionOptions shift;
  shift.lagShift = 1;
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"X", "X(1)"},
      {"X(-1)", "X"},
      {"X(K)", "X((K)+1)"},
      {"@TREND(1990)", "@TREND(1990,1)"},
      {"@TREND", "@TREND(,1)"},
      {"@TREND(1990,-1)", "@TREND(1990)"},
      {"@YEAR(-1)", "@YEAR"},
      {"@YEAR", "@YEAR(1)"},
      {"Y = C(1) + C(2)*X [AR(1)=0.5]", "Y(1) = C(1) + C(2)*X(1) [AR(1)=0.5]"},
      {"X + @MEAN(X(-1))", "X(1) + @MEAN(X(-1))"},
      {"LOG(X) + D(Y)", "LOG(X(1)) + D(Y(1))"},
      {"X\r\n\r\nY(2)", "X(1)\r\n\r\nY(3)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.in, shift), c.out) << c.in;
}

TEST_F(ExpanderTest, FormulasGroupsAndValues) {
  ExpansionOptions all;
  all.expandFormulas = true;
  all.expandCoefficients = true;
  all.expandOther = true;
  bool changed = false;
  // The formula is a sum inside a product, so it is wrapped; in the next case it is only added and
  // stays bare.
  EXPECT_EQ(Expand("Z*F", all, &changed), "Z*(LOG(X)+Y(-1))");
  EXPECT_TRUE(changed);
  EXPECT_EQ(Expand("F + Z", all), "LOG(X)+Y(-1) + Z");
  EXPECT_EQ(Expand("F(-1)", all), "LOG(X(-1))+Y(-2)");
  EXPECT_EQ(Expand("G(2)", all), "Y(-1)");
  EXPECT_EQ(Expand("G(1)*2", all), "X*2");
  // G has three members, so index 4 stays as written and raises no error.
  EXPECT_EQ(Expand("G(4)", all, &changed), "G(4)");
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Expand("C(1)*X + C(2)", all), "1.5*X - 4");
  // S is -2, so minus S becomes plus 2 and no double sign is left.
  EXPECT_EQ(Expand("Y - S*X", all, &changed), "Y + 2*X");
  EXPECT_FALSE(changed);  // a scalar alone is no replacement
  EXPECT_EQ(Expand("Y*-S", all), "Y*2");
  EXPECT_EQ(Expand("Y + S", all), "Y - 2");
  EXPECT_EQ(Expand("Y + T", all), "Y + 0.5");
  std::vector<std::string> only{"X"};
  ExpansionOptions restricted = all;
  restricted.restriction = &only;
  // F is not in the restriction list, so its formula is not put in, although expandFormulas is on.
  EXPECT_EQ(Expand("F", restricted), "F");
}

TEST_F(ExpanderTest, LeavesUnknownWordsAndMembersAsWritten) {
  ExpansionOptions none;
  EXPECT_EQ(Expand("C(1)*X + S + EQ1.@COEFS(2)", none), "C(1)*X + S + EQ1.@COEFS(2)");
  // Even with no option set the text is not copied exactly: a blank is added before AND.
  EXPECT_EQ(Expand("(X>1)AND(Y<2)", none), "(X>1) AND(Y<2)");
  EXPECT_EQ(Expand("\"a b\" + UNKNOWN(3)", none), "\"a b\" + UNKNOWN(3)");
  ExpansionOptions foreign;
  foreign.foreignAsSeries = true;
  foreign.lagShift = -1;
  EXPECT_EQ(Expand("UNKNOWN + DB::GDP", foreign), "UNKNOWN(-1) + DB::GDP(-1)");
}

}  // namespace
