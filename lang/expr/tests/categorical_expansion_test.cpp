// @EXPAND terms against dummies built by hand: one member per category combination in ascending
// order, the drop options, products with an expression, alpha categories, captions, the quoted
// sample, and the errors of bad arguments and non-integer values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/categorical_expansion.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "lang/expr/expression_series_fill.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int kRows = 8;
const double kG[kRows] = {3, 1, 2, 1, 3, 3, 2, 1};
const double kX[kRows] = {0.5, 1, 2, 3, 4, 5, 6, 7};
const char* const kS[kRows] = {"M", "F", "M", "", "F", "M", "M", "F"};

class Expand : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    register_expression_series_filler();
    page.InitializeUndated(kRows);
    Add("G", kG);
    Add("X", kX);
    auto s = std::make_unique<seriesAlpha>(page, 4);
    for (int i = 0; i < kRows; ++i) s->SetText(i, vstring(kS[i]));
    s->SetName("S", false);
    page.AddObject(std::move(s));
  }
  void TearDown() override {
    set_expression_series_filler(nullptr);
    ClearError();
  }
  void Add(const char* name, const double* values) {
    auto s = std::make_unique<series>(page);
    for (int i = 0; i < kRows; ++i) s->SetValue(i, values[i]);
    s->SetName(name, false);
    page.AddObject(std::move(s));
  }
  // The list made from a specification text; its member names.
  std::vector<std::string> Members(const std::string& spec, series_list& list) {
    ListParseOptions o;
    o.linkMode = 1;
    list.Parse(vstring(spec), o);
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.ItemName(i).str());
    return out;
  }
  workfile page;
};

using Names = std::vector<std::string>;

TEST_F(Expand, NumericCategoriesGiveOneDummyPerValueInAscendingOrder) {
  struct Case {
    const char* spec;
    Names members;
  } cases[] = {
      {"@expand(g)", {"G=1", "G=2", "G=3"}},
      {"@expand(g, @dropfirst)", {"G=2", "G=3"}},
      {"@expand(g, @droplast)", {"G=1", "G=2"}},
      {"@expand(g, @drop(2))", {"G=1", "G=3"}},
      {"x*@expand(g)", {"X*(G=1)", "X*(G=2)", "X*(G=3)"}},
      {"log(@expand(g))", {"LOG(G=1)", "LOG(G=2)", "LOG(G=3)"}},
  };
  for (const Case& c : cases) {
    series_list list(&page);
    EXPECT_EQ(Members(c.spec, list), c.members) << c.spec;
    EXPECT_EQ(ErrorCode(), 0) << c.spec;
    ClearError();
  }
}

TEST_F(Expand, DummiesEqualHandBuiltIndicators) {
  series_list list(&page);
  ASSERT_EQ(Members("x*@expand(g, @dropfirst)", list), (Names{"X*(G=2)", "X*(G=3)"}));
  for (int t = 0; t < kRows; ++t) {
    EXPECT_EQ(list.ValueAt(0, t), kG[t] == 2 ? kX[t] : 0.0) << t;
    EXPECT_EQ(list.ValueAt(1, t), kG[t] == 3 ? kX[t] : 0.0) << t;
  }
  EXPECT_EQ(list.GetMemberCaption(0), "X*(G=2)");
}

TEST_F(Expand, AlphaCategoriesCompareTextsAndCaptionEmptyValues) {
  series_list list(&page);
  // An empty text is a missing value: the sample made for the term leaves its row out.
  ASSERT_EQ(Members("@expand(s)", list), (Names{"S=\"F\"", "S=\"M\""}));
  EXPECT_EQ(list.GetMemberCaption(1), "S=M");
  // A comparison with the empty (missing) text is missing.
  for (int t = 0; t < kRows; ++t) {
    const double expected = *kS[t] == '\0' ? dNA : (std::string(kS[t]) == "M" ? 1.0 : 0.0);
    EXPECT_TRUE(list.ValueAt(1, t) == expected || (IsNA(expected) && IsNA(list.ValueAt(1, t)))) << t;
  }
  // Over a given sample the empty text is a category of its own, first in order.
  series_list all(&page);
  sample whole(&page);
  ASSERT_TRUE(all.ExpandCategories("@EXPAND(S)", &whole));
  ASSERT_EQ(all.Count(), 3);
  EXPECT_EQ(all.ItemName(0), "S=\"\"");
  EXPECT_EQ(all.GetMemberCaption(0), "S=<blank>");
}

// A double quote inside a category text stays part of the compared text instead of ending the
// literal and turning the rest of the value into expression.
TEST_F(Expand, QuotesInsideACategoryTextStayInTheText) {
  auto q = std::make_unique<seriesAlpha>(page, 16);
  const char* const texts[kRows] = {"a\" + 1 + \"", "b", "a\" + 1 + \"", "b", "b", "b", "b", "b"};
  for (int i = 0; i < kRows; ++i) q->SetText(i, vstring(texts[i]));
  q->SetName("Q", false);
  page.AddObject(std::move(q));
  series_list list(&page);
  ASSERT_EQ(Members("@expand(q)", list), (Names{"Q=\"a\" + @CHR(34) + \" + 1 + \" + @CHR(34) + \"\"", "Q=\"b\""}));
  EXPECT_EQ(ErrorCode(), 0);
  for (int t = 0; t < kRows; ++t) EXPECT_EQ(list.ValueAt(0, t), t == 0 || t == 2 ? 1.0 : 0.0) << t;
}

TEST_F(Expand, TwoCategoriesCrossOnlyTheCombinationsThatOccur) {
  series_list list(&page);
  // Without the blank row: G=1 meets F; G=2 only M; G=3 F and M.
  EXPECT_EQ(Members("@expand(g, s)", list),
            (Names{"G=1 AND S=\"F\"", "G=2 AND S=\"M\"", "G=3 AND S=\"F\"", "G=3 AND S=\"M\""}));
  series_list dropped(&page);
  EXPECT_EQ(Members("@expand(g, s, @drop(*, \"M\"))", dropped), (Names{"G=1 AND S=\"F\"", "G=3 AND S=\"F\""}));
  EXPECT_EQ(dropped.GetMemberCaption(0), "G=1,S=F");
  for (int t = 0; t < kRows; ++t)
    EXPECT_EQ(dropped.ValueAt(1, t), kG[t] == 3 && std::string(kS[t]) == "F" ? 1.0 : 0.0) << t;
}

TEST_F(Expand, AQuotedSampleRestrictsOnlyItsOwnExpansion) {
  series_list list(&page);
  // Row 2 alone holds G=1; the second term sees the whole page again.
  EXPECT_EQ(Members("@expand(g, \"2 2\") @expand(g, @dropfirst)", list), (Names{"G=1", "G=2", "G=3"}));
  series_list only(&page);
  EXPECT_EQ(Members("@expand(g, \"2 2\")", only), (Names{"G=1"}));
}

TEST_F(Expand, MissingValuesAreLeftOutOfTheSampleAndBadArgumentsFail) {
  series_list fractional(&page);
  Members("@expand(x)", fractional);  // X holds 0.5 at row 0
  EXPECT_EQ(ErrorCode(), kErrNonIntegerExpand);
  ClearError();
  static_cast<series*>(page.FindObject("X", 0, false))->SetValue(0, dNA);
  series_list withNA(&page);
  EXPECT_EQ(Members("@expand(x, @drop(3))", withNA), (Names{"X=1", "X=2", "X=4", "X=5", "X=6", "X=7"}));
  EXPECT_EQ(ErrorCode(), 0);
  struct Case {
    const char* spec;
    int32_t error;
  } cases[] = {
      {"@expand(@dropfirst)", kErrIllegalExpandArguments},
      {"@expand(g, s, @drop(1))", kErrTooFewDropArguments},
      {"@expand g", 14},
      {"@expand(g", 14},
  };
  for (const Case& c : cases) {
    series_list list(&page);
    Members(c.spec, list);
    EXPECT_EQ(ErrorCode(), c.error) << c.spec;
    ClearError();
  }
  std::string many = "@expand(";
  for (int i = 0; i < kMaxExpandCategories + 1; ++i) many += i ? ", g(-" + std::to_string(i) + ")" : "g";
  series_list tooMany(&page);
  Members(many + ")", tooMany);
  EXPECT_EQ(ErrorCode(), kErrTooManyIndexSeries);
}

TEST_F(Expand, RegressorsOfASpecificationAndExpansionOverTheirSample) {
  series_list needed(&page);
  ASSERT_TRUE(needed.ParseRegressors("x @expand(g, s, @dropfirst) x*@expand(g) ar(1) sma(2) @lev(g(-1))"));
  EXPECT_EQ(needed.GetText(true, false), "X G S X*(1) G(-1) ");
  // X is missing wherever G is 3: no dummy for 3 in the estimation sample.
  auto* x = static_cast<series*>(page.FindObject("X", 0, false));
  for (int t = 0; t < kRows; ++t)
    if (kG[t] == 3) x->SetValue(t, dNA);
  series_list list(&page);
  ListParseOptions o;
  ASSERT_TRUE(list.Parse("x", o));
  ASSERT_TRUE(list.ExpandFromList("@expand(g)", "", 0, ""));
  EXPECT_EQ(list.GetText(true, false), "X G=1 G=2 ");
  EXPECT_FALSE(list.ExpandFromList("@expand(g) x", "", 0, ""));
  EXPECT_EQ(ErrorCode(), kErrIllegalExpandArguments);
}

TEST_F(Expand, ConditionTextsOfCategoryCombinations) {
  vstring display;
  EXPECT_EQ(category_conditions(page, "g", "", &display), "(G =1) (G =2) (G =3) ");
  EXPECT_EQ(display, "(G = 1) (G = 2) (G = 3) ");
  EXPECT_EQ(category_conditions(page, "g s", "1 3", &display), "(G =1 AND S =\"F\") (G =2 AND S =\"M\") (G =3 AND S =\"M\") ");
  EXPECT_EQ(display, "(G = 1, S = F) (G = 2, S = M) (G = 3, S = M) ");
  EXPECT_EQ(category_conditions(page, "x", "", nullptr), "");
  EXPECT_EQ(ErrorCode(), kErrNonIntegerExpand);
  ClearError();
  series_list gs(&page);
  ListParseOptions o;
  ASSERT_TRUE(gs.Parse("g", o));
  EXPECT_EQ(category_list(gs, ""), "G=1 G=2 G=3");
  ASSERT_TRUE(gs.Parse("s", o));
  EXPECT_EQ(category_list(gs, "1 3"), "\"G=1 AND S=\"F\"\" \"G=2 AND S=\"M\"\" \"G=3 AND S=\"M\"\"");
}

TEST_F(Expand, SplitWrapsTheOuterPartsOnce) {
  std::string expand, prefix, suffix;
  ASSERT_TRUE(split_expand("X*@EXPAND(G)+1", expand, prefix, suffix));
  EXPECT_EQ(expand, "@EXPAND(G)");
  EXPECT_EQ(prefix, "X*(");
  EXPECT_EQ(suffix, ")+1");
  ASSERT_TRUE(split_expand("LOG(@EXPAND(G, F(1)))", expand, prefix, suffix));
  EXPECT_EQ(expand, "@EXPAND(G, F(1))");
  EXPECT_EQ(prefix, "LOG(");
  EXPECT_EQ(suffix, ")");
  ASSERT_TRUE(split_expand("X", expand, prefix, suffix));
  EXPECT_TRUE(expand.empty());
}

}  // namespace
