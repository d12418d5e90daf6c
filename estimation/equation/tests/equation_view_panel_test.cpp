/*
 * Checks the default layout, titles and keywords for the equation's view panel, then takes one
 * panel through a failed build, a two-pane build, an added pane and a sample change. Panel and
 * test work on the same Equation, so an estimate made on the equation feeds the panes and a sample
 * set through the panel shows in the equation. The test calls Build again after estimating or
 * editing the layout, whereas SampleChanged refreshes the panes itself.
 */
#include "estimation/equation/equation_view_panel.h"

#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/tests/equation_fixture.h"

namespace {

class ViewPanelTest : public EquationPageTest {
protected:
  void SetUp() override {
    EquationPageTest::SetUp();
    AddSeries("Y", {3.1, 4.9, 5.2, 7.8, 8.1, 10.4, 11.2, 13.9, 14.1, 16.8});
    AddSeries("X", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  }
};

TEST(EqViewLayoutTest, DefaultsTitlesAndKeywords) {
  EqViewLayout layout;
  EXPECT_EQ(layout.rows, 1);
  EXPECT_EQ(layout.cols, 0);
  EXPECT_EQ(layout.paneTypes, (std::vector<int>{0, 2}));
  EXPECT_EQ(layout.paneKeys, (std::vector<std::string>{"OUTPUT", "RESIDS(G)"}));
  EXPECT_EQ(layout.rowSplit1, 50);
  EXPECT_EQ(layout.colSplit1, 100);
  const std::vector<std::string> titles = EqViewTitles();
  ASSERT_EQ(titles.size(), 9u);
  EXPECT_EQ(titles[0], "Equation results");
  EXPECT_EQ(titles[8], "Variance inflation factors");
  EXPECT_EQ(EqViewKeyword(layout, 7), "CVARDECOMP");
  // A code without a keyword gives an empty string.
  EXPECT_EQ(EqViewKeyword(layout, 10), "");
}

TEST_F(ViewPanelTest, PanesFollowTheSampleSlider) {
  auto owned = std::make_unique<Equation>();
  owned->SetName("EQ1", false);
  // Taken before ownership passes to the page; moving the unique_ptr leaves the Equation at the
  // same address.
  Equation& eq = *owned;
  ASSERT_TRUE(page.AddObject(std::move(owned)));
  EqViewPanel panel(eq);
  EXPECT_FALSE(panel.Build());
  EXPECT_EQ(ErrorCode(), 53);
  ClearError();
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c x", ""));
  ASSERT_TRUE(panel.Build());
  ASSERT_EQ(panel.PaneCount(), 2);
  EXPECT_NE(TextOf(panel.Pane(0)).find("Dependent Variable: Y"), std::string::npos);
  ASSERT_NE(panel.Pane(1), nullptr);
  // A pane whose view this build has no keyword for stays empty.
  eq.ViewLayout().paneKeys.push_back("HIST");
  ASSERT_TRUE(panel.Build());
  EXPECT_EQ(panel.PaneCount(), 3);
  EXPECT_EQ(panel.Pane(2), nullptr);
  EXPECT_EQ(ErrorCode(), 0);
  ASSERT_TRUE(panel.SampleChanged("3 10"));
  EXPECT_EQ(eq.SampleText(), "3 10");
  // Observations 3 to 10 are 10 - 3 + 1 = 8, so the equation has been estimated again on the new
  // sample.
  EXPECT_DOUBLE_EQ(eq.Results().summary.Get(kStatObservations), 8);
  EXPECT_NE(TextOf(panel.Pane(0)).find("Included observations: 8"), std::string::npos);
}

}  // namespace
