// List texts: names, lags and lag ranges, groups, wildcards, missing names and exclusions; the
// lagged column view of a list.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Each test gets its own ten-row undated page with five numeric series, the alpha series A, the
// value map VM and the group G. The error state lives outside the page, so it is cleared before
// and after a test to keep one test's failure out of the next.
class VarListTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(10);
    for (const char* name : {"X", "Y", "Z", "X1", "X2"}) {
      auto s = std::make_unique<series>(page);
      // Values follow from the first letter of the name and the row: X, X1 and X2 run from 10 to
      // 19, Y from 20 to 29, Z from 30 to 39. The numbers expected in the lag tests rest on this.
      for (int i = 0; i < 10; ++i) s->SetValue(i, 10 * (name[0] - 'W') + i);
      s->SetName(name, false);
      page.AddObject(std::move(s));
    }
    auto a = std::make_unique<seriesAlpha>(page, 4);
    a->SetName("A", false);
    page.AddObject(std::move(a));
    auto map = std::make_unique<ValMap>();
    map->SetName("VM", false);
    page.AddObject(std::move(map));
    // X and Y must be on the page before this parse, which resolves their names against it.
    auto g = std::make_unique<series_list>(&page);
    ListParseOptions o;
    g->Parse("x y(-1)", o);
    g->SetName("G", false);
    page.AddObject(std::move(g));
  }
  void TearDown() override { ClearError(); }
  workfile page;
};

struct ListCase {
  const char* text;
  const char* members;  // the list text after parsing
  int error;
};

TEST_F(VarListTest, TextsBecomeMembers) {
  // A lag range runs from its first lag to its second in either direction, so "2 to 0" gives 2, 1,
  // 0, and a range without a start begins at 0. Members found before a failing word stay in the
  // list, as X does in "x missing".
  const ListCase cases[] = {
      {"y x", "Y X ", 0},
      {"x(-1) x(+2) y", "X(-1) X(2) Y ", 0},
      {"x(-1 to -3)", "X(-1) X(-2) X(-3) ", 0},
      {"x(to 2)", "X X(1) X(2) ", 0},
      {"x(2 to 0)", "X(2) X(1) X ", 0},
      {"x(1+1)", "X(2) ", 0},
      {"(x)", "X ", 0},
      {"x x", "X ", 0},
      {"g", "X Y(-1) ", 0},
      {"g(2)", "Y(-1) ", 0},
      {"g(3)", "", 132},
      {"x y not y", "X ", 0},
      {"x y z and y", "Y ", 0},
      {"x y z and not y", "X Z ", 0},
      {"x1 x2 not x*", "", 0},
      {"missing", "", 6},
      {"x missing", "X ", 6},
      {"x(a)", "", 132},
      {"vm", "", 805},
      {"x*", "", 6},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.text);
    series_list list(&page);
    list.Parse(c.text, ListParseOptions{});
    // The code is compared first and then cleared, so the list text is taken with no error pending
    // and the next case starts from 0.
    EXPECT_EQ(ErrorCode(), c.error);
    ClearError();
    EXPECT_EQ(list.GetText(true, false).str(), c.members);
  }
}

TEST_F(VarListTest, WildcardsSelectSeriesOfThePage) {
  ListParseOptions o;
  o.wildcards = true;
  series_list list(&page);
  ASSERT_TRUE(list.Parse("x* a", o));
  EXPECT_EQ(list.GetText(true, false).str(), "X X1 X2 A ");
  series_list lagged(&page);
  // The "?" stands for exactly one character, so X1 and X2 match and X does not; the lag is
  // applied to both matches.
  ASSERT_TRUE(lagged.Parse("x?(-1)", o));
  EXPECT_EQ(lagged.GetText(true, false).str(), "X1(-1) X2(-1) ");
  EXPECT_FALSE(list.CheckNumeric(true, true));
  EXPECT_EQ(ErrorCode(), 1719);
  ClearError();
}

TEST_F(VarListTest, MissingNamesBecomePlaceholdersOrNewSeries) {
  ListParseOptions link;
  link.linkArgument = true;
  series_list list(&page);
  ASSERT_TRUE(list.Parse("x later later(-1) other", link));
  EXPECT_EQ(list.GetText(true, false).str(), "X LATER LATER(-1) OTHER ");
  // Both missing names share the one placeholder object, yet they stay separate members although
  // duplicates are off, so the object alone does not identify such a member.
  EXPECT_EQ(list.Member(1), page.PlaceholderSeries());
  EXPECT_EQ(list.Member(3), page.PlaceholderSeries());  // another missing name: its own member
  EXPECT_EQ(page.FindObject("LATER", 0, false), nullptr);
  ListParseOptions create;
  create.create = true;
  series_list made(&page);
  ASSERT_TRUE(made.Parse("fresh", create));
  ASSERT_NE(page.FindObject("FRESH", 44, false), nullptr);
  EXPECT_EQ(made.Member(0), page.FindObject("FRESH", 44, false));
  series_list bad(&page);
  EXPECT_FALSE(bad.Parse("9lives", create));
  EXPECT_EQ(ErrorCode(), 17);
  ClearError();
  // The constant is skipped when the list does not take it.
  ListParseOptions noConstant;
  noConstant.includeConstant = false;
  series_list regressors(&page);
  ASSERT_TRUE(regressors.Parse("y c x", noConstant));
  EXPECT_EQ(regressors.GetText(true, false).str(), "Y X ");
}

TEST_F(VarListTest, DuplicatesAndTextForms) {
  ListParseOptions dup;
  dup.allowDuplicate = true;
  series_list list(&page);
  ASSERT_TRUE(list.Parse("x x y", dup));
  EXPECT_EQ(list.GetText(true, false).str(), "X X Y ");
  EXPECT_EQ(list.GetText(true, true).str(), "X Y ");
  // A caption with a blank in it is written in parentheses, which keeps it readable as one member
  // in the blank-separated text.
  list.Add(page.FindObject("Z", 0, false), 0, "A B", true, -1, false);
  EXPECT_EQ(list.GetText(true, false).str(), "X X Y (A B) ");
  list.Remove(0);
  EXPECT_EQ(list.IndexOf("Y"), 1);
  // Three members are left, so index 7 is out of range: the caption is empty and the error is 132.
  EXPECT_EQ(list.GetMemberCaption(7).str(), "");
  EXPECT_EQ(ErrorCode(), 132);
  ClearError();
}

TEST_F(VarListTest, ListTextsNeverDropMembers) {
  series_list list(&page);
  nobject* x = page.FindObject("X", 0, false);
  const std::string longName(299, 'N');
  // Members up to just past the list text limit: all of them, or an error.
  const size_t perMember = longName.size() + 1;
  // This is the smallest count whose text exceeds the limit. With a limit of 1000 bytes and 300
  // per member it would be 1000 / 300 + 1 = 4, or 1200 bytes; removing one member gives 900, which
  // fits.
  const size_t members = kMaxListTextBytes / perMember + 1;
  for (size_t i = 0; i < members; ++i) list.Add(x, 0, vstring(longName), true, -1, false);
  const vstring text = list.GetText(true, false);
  EXPECT_EQ(ErrorCode(), 4);
  EXPECT_TRUE(text.isNull());
  ClearError();
  list.Remove(0);
  const vstring fits = list.GetText(true, false);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(fits.str().size(), (members - 1) * perMember);
}

TEST_F(VarListTest, OutputListsByNameAndPattern) {
  series_list out(&page);
  EXPECT_EQ(out.AddByName("resid01", 44, true, 0), 0);
  EXPECT_NE(page.FindObject("RESID01", 44, false), nullptr);
  EXPECT_EQ(out.AddByName("a", 15, false, 12), 1);
  EXPECT_EQ(static_cast<seriesAlpha*>(page.FindObject("A", 15, false))->Width(), 12);
  // The result is the index of the last member added: X and Y(-1) take positions 2 and 3 behind
  // RESID01 and A.
  EXPECT_EQ(out.AddByName("g", 44, false, 0), 3);  // a group adds its members
  EXPECT_EQ(out.AddByName("x", 15, false, 1), -1);
  EXPECT_EQ(ErrorCode(), 72);
  ClearError();
  EXPECT_EQ(out.AddByName("none", 44, false, 0), -1);
  EXPECT_EQ(ErrorCode(), 6);
  ClearError();
  series_list pairs(&page);
  EXPECT_FALSE(pairs.AddPatternPairs("1 2", "X*", "Y"));  // both patterns need a "*"
  EXPECT_EQ(ErrorCode(), 1099);
  ClearError();
  series_list pairs2(&page);
  EXPECT_FALSE(pairs2.AddPatternPairs("1 2", "X", ""));
  EXPECT_EQ(ErrorCode(), 1099);
  ClearError();
  series_list pairs3(&page);
  ASSERT_TRUE(pairs3.AddPatternPairs("1 2", "X*", ""));
  EXPECT_EQ(pairs3.GetText(true, false).str(), "X1 X2 ");
}

TEST_F(VarListTest, LaggedColumnsCheckEveryAccess) {
  series_list list(&page);
  ASSERT_TRUE(list.Parse("x(-3) y(2) a", ListParseOptions{}));
  EXPECT_EQ(list.SmallestLag(), -3);
  EXPECT_EQ(list.LargestLag(), 2);
  EXPECT_EQ(list.LargestAbsLag(), 3);
  EXPECT_TRUE(list.HasLags());
  EXPECT_TRUE(list.HasLeads());
  const std::vector<LaggedColumn> columns = list.ColumnTable();
  ASSERT_EQ(columns.size(), 3u);
  // A column adds its lag to the row asked for. X(-3) at row 2 would need row -1, so it is NA, and
  // row 3 reads row 0; Y(2) at row 7 reads row 9, and row 8 would need row 10, past the end.
  EXPECT_TRUE(IsNA(columns[0].At(2)));
  EXPECT_EQ(columns[0].At(3), 10.0);   // X at 0
  EXPECT_EQ(columns[1].At(7), 29.0);   // Y at 9
  EXPECT_TRUE(IsNA(columns[1].At(8)));
  EXPECT_TRUE(IsNA(columns[1].At(-2147483647)));
  EXPECT_TRUE(IsNA(columns[2].At(0)));  // alpha: the read-only NA values
  // Member 0 is X(-3), so row 9 reads X at row 6, which is 16. Member 5 does not exist and gives
  // NA instead of an error.
  EXPECT_EQ(list.ValueAt(0, 9), 16.0);
  EXPECT_TRUE(IsNA(list.ValueAt(5, 0)));
}

TEST_F(VarListTest, TransformationsFollowThePageFrequency) {
  series_list list(&page);
  ASSERT_TRUE(list.Parse("x", ListParseOptions{}));
  EXPECT_EQ(list.GetTransform(0), kTransformDefault);
  list.SetTransform(0, 5);
  EXPECT_EQ(list.GetTransform(0), 3);  // undated: year % change reads as % change
  // The lag goes to the innermost name, inside the function call, and a zero lag adds nothing to
  // the text.
  EXPECT_EQ(lagged_name_text("D(X)", -1).str(), "D(X(-1))");
  EXPECT_EQ(lagged_name_text("X", 0).str(), "X");
}

}  // namespace
