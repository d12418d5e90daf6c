// @FIRST/@LAST on regular and panel pages, and the names @DEPENDS lists for series and groups.
#include "data/workfile/series/series_members.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

series* add_series(workfile& page, const char* name, std::vector<double> values) {
  auto s = std::make_unique<series>(page);
  for (size_t i = 0; i < values.size(); ++i) s->SetValue(static_cast<int>(i), values[i]);
  s->SetName(name, false);
  series* raw = s.get();
  page.AddObject(std::move(s));
  return raw;
}

TEST(SeriesFirstLast, RegularPageSkipsMissingAtBothEnds) {
  ClearError();
  workfile page;
  ASSERT_TRUE(page.InitializeDated(10, "2000", 5));
  series* x = add_series(page, "X", {dNA, 2, dNA, 4, dNA});
  EXPECT_EQ(series_first_last(*x, false, false).str(), "2001");
  EXPECT_EQ(series_first_last(*x, true, false).str(), "2003");
  EXPECT_EQ(series_first_last(*x, false, true).str(), "2001");  // the all flag makes no difference
  series* empty = add_series(page, "E", {dNA, dNA, dNA, dNA, dNA});
  EXPECT_EQ(series_first_last(*empty, false, false).str(), "None");
  EXPECT_EQ(series_first_last(*empty, true, true).str(), "None");
}

// Two cross-sections over 2000-2002 (rows 0-2 and 3-5). X has values in section 1 at 2001 and
// 2002 (rows 1, 2) and in section 2 at 2000 and 2001 (rows 3, 4).
class PanelFirstLast : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    ASSERT_TRUE(page.InitializeDated(10, "2000", 6));
    ASSERT_TRUE(page.MakePanelIds(2));
    x = add_series(page, "X", {dNA, 1, 2, 3, 4, dNA});
  }
  void TearDown() override { ClearError(); }
  workfile page;
  series* x = nullptr;
};

TEST_F(PanelFirstLast, PeriodsWithSomeOrAllSections) {
  ASSERT_TRUE(page.IsPanel());
  struct Case {
    bool last, all;
    int row;
  };
  const Case cases[] = {
      {false, false, 3},  // 2000: only section 2, first observation of that period is row 3
      {false, true, 1},   // 2001: both sections; row 1 comes first in page order
      {true, false, 2},   // 2002: only section 1
      {true, true, 1},    // 2001 again from the end
  };
  for (const Case& c : cases)
    EXPECT_EQ(series_first_last(*x, c.last, c.all).str(), page.ObsText(c.row).str()) << c.last << c.all;
}

TEST_F(PanelFirstLast, NoPeriodWithAllSectionsGivesNone) {
  series* y = add_series(page, "Y", {1, dNA, dNA, dNA, dNA, 2});
  EXPECT_EQ(series_first_last(*y, false, true).str(), "None");
  EXPECT_EQ(series_first_last(*y, true, true).str(), "None");
  EXPECT_EQ(series_first_last(*y, false, false).str(), page.ObsText(0).str());
  EXPECT_EQ(series_first_last(*y, true, false).str(), page.ObsText(5).str());
}

TEST(SeriesDepends, LeavesOfTheDependencyChains) {
  ClearError();
  workfile page;
  ASSERT_TRUE(page.InitializeUndated(3));
  add_series(page, "A", {1, 2, 3});
  add_series(page, "B", {1, 2, 3});
  series* c = add_series(page, "CC", {});
  series* d = add_series(page, "DD", {});
  series* plain = add_series(page, "P", {1, 2, 3});
  ASSERT_TRUE(set_series_formula_text(*c, "a+b"));
  set_series_formula_sources(*c, {"A", "B"});
  ASSERT_TRUE(set_series_formula_text(*d, "c*a+z"));
  set_series_formula_sources(*d, {"CC", "A", "Z"});
  EXPECT_EQ(series_depends_text(*c).str(), "A B ");
  EXPECT_EQ(series_depends_text(*d).str(), "A B Z ");  // CC gives its leaves; A once; Z not made yet
  EXPECT_EQ(series_depends_text(*plain).str(), "");
}

TEST(SeriesDepends, CycleEnds) {
  ClearError();
  workfile page;
  ASSERT_TRUE(page.InitializeUndated(2));
  series* p = add_series(page, "P", {});
  series* q = add_series(page, "Q", {});
  ASSERT_TRUE(set_series_formula_text(*p, "q"));
  set_series_formula_sources(*p, {"Q"});
  ASSERT_TRUE(set_series_formula_text(*q, "p+r"));
  set_series_formula_sources(*q, {"P", "R"});
  EXPECT_EQ(series_depends_text(*p).str(), "R ");
}

// Members X, X(-1), an expression member named by its text "LOG(Z)+X*@ABS(\"W\")" and a
// formula series F (a page object: it names itself, not its sources).
TEST(GroupDepends, PageObjectsOnceAndTheOperandsOfExpressionMembers) {
  ClearError();
  workfile page;
  ASSERT_TRUE(page.InitializeUndated(3));
  series* x = add_series(page, "X", {1, 2, 3});
  add_series(page, "Z", {1, 2, 3});
  add_series(page, "W", {1, 2, 3});
  series* f = add_series(page, "F", {});
  ASSERT_TRUE(set_series_formula_text(*f, "x+z"));
  set_series_formula_sources(*f, {"X", "Z"});
  series expression(page);
  expression.SetNameOverride(vstring("LOG(Z)+X*@ABS(\"W\")+2.5E3"));
  var_list list(&page);
  list.Add(x, 0, vstring(), true, -1, false);
  list.Add(x, -1, vstring(), true, -1, false);
  list.Add(&expression, 0, vstring(), true, -1, false);
  list.Add(f, 0, vstring(), true, -1, false);
  ASSERT_EQ(list.Count(), 4);
  // The quoted W is a text, not an operand; LOG and @ABS are functions.
  EXPECT_EQ(group_depends_text(list).str(), "X Z F ");
  var_list empty(&page);
  EXPECT_EQ(group_depends_text(empty).str(), "");
}

}  // namespace
