// Trimming samples for lags, leads and missing values before procedures.
#include <gtest/gtest.h>

#include "data/workfile/sample/tests/sample_test_support.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/var_list.h"

namespace {

using sample_test::included;
using sample_test::stretch;

// Gives each test an undated page of 10 observations on which X and Y hold their own zero-based
// index. The error state is shared by the whole program, so it is cleared before and after each
// test.
class SampleAdjustTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(10);
    x = AddSeries("X");
    y = AddSeries("Y");
  }
  void TearDown() override { ClearError(); }
  series* AddSeries(const char* name) {
    auto s = std::make_unique<series>(page);
    for (int i = 0; i < page.ObsCount(); ++i) s->SetValue(i, i);
    s->SetName(name, false);
    // The pointer is taken before ownership moves to the page; moving a unique_ptr leaves the
    // object where it is.
    series* raw = s.get();
    page.AddObject(std::move(s));
    return raw;
  }
  series_list List(const char* text) {
    series_list list(&page);
    list.Parse(text, ListParseOptions{});
    return list;
  }
  workfile page;
  series* x = nullptr;
  series* y = nullptr;
};

TEST_F(SampleAdjustTest, LagsAndLeadsStayInsideThePage) {
  sample s(&page);
  // A lag of two needs t-2 to be at least 0, so the sample starts at 2. The lead below needs t+1
  // to be at most 9 and ends it at 8.
  s.AdjustForList(List("x(-2)"), 0);
  EXPECT_EQ(included(s), stretch(2, 9));
  sample t(&page);
  t.AdjustForList(List("x y(1)"), 0);
  EXPECT_EQ(included(t), stretch(0, 8));
  sample u(&page);
  u.TrimForLeadLag(-1, 2);
  EXPECT_EQ(included(u), stretch(1, 7));
}

TEST_F(SampleAdjustTest, MissingValuesAndTheirPreviousValues) {
  x->SetValue(5, dNA);
  sample s(&page);
  // With two previous values required, 0 and 1 lack them, and the gap at 5 also rules out 6 and 7.
  s.AdjustForList(List("x"), 2);
  EXPECT_EQ(included(s), std::vector<int>({2, 3, 4, 8, 9}));
  sample any(&page);
  y->SetValue(5, dNA);
  y->SetValue(6, dNA);
  any.AdjustForAnyOf(List("x y"), 0);
  // Observation 6 has X, observation 5 has neither.
  EXPECT_EQ(included(any), std::vector<int>({0, 1, 2, 3, 4, 6, 7, 8, 9}));
}

TEST_F(SampleAdjustTest, AlphaMembersExcludeEmptyTexts) {
  auto a = std::make_unique<seriesAlpha>(page, 3);
  for (int i = 0; i < 10; ++i) a->SetText(i, i == 4 ? "" : "ab");
  a->SetName("A", false);
  page.AddObject(std::move(a));
  sample s(&page);
  s.AdjustForList(List("x a"), 0);
  EXPECT_EQ(included(s), std::vector<int>({0, 1, 2, 3, 5, 6, 7, 8, 9}));
}

TEST_F(SampleAdjustTest, PanelLagsNeverCrossSections) {
  workfile panel;
  sample_test::make_panel(panel);
  auto v = std::make_unique<series>(panel);
  for (int i = 0; i < 12; ++i) v->SetValue(i, i);
  v->SetName("V", false);
  panel.AddObject(std::move(v));
  series_list list(&panel);
  ASSERT_TRUE(list.Parse("v(-1)", ListParseOptions{}));
  sample s(&panel);
  s.AdjustForList(list, 0);
  // Observations 0 and 6 each open a section, so their lag would come from outside it.
  EXPECT_EQ(included(s), std::vector<int>({1, 2, 3, 4, 5, 7, 8, 9, 10, 11}));
}

TEST_F(SampleAdjustTest, ContinuousStretchesAndBinaryValues) {
  workfile six;
  six.InitializeUndated(6);
  sample_test::RecordingStatus status;
  sample s(&six);
  uint8_t* m = s.MutableMask();
  // The hole leaves the stretches 0 to 1 and 3 to 5, of which the second is kept; its text counts
  // from 1, hence "4 6".
  m[2] = 0;
  s.ClearMask(true, true);
  EXPECT_TRUE(s.MakeContinuous(true));
  EXPECT_EQ(included(s), stretch(3, 5));
  EXPECT_EQ(s.Spec().str(), "4 6");
  ASSERT_EQ(status.Texts().size(), 1u);
  EXPECT_EQ(status.Texts()[0], "Procedure requires continuous Sample - Adjusting");
  EXPECT_FALSE(s.MakeContinuous(true));
  x->SetValue(0, 0);
  x->SetValue(1, 1);
  x->SetValue(2, dNA);
  sample b(&page);
  // The missing value at 2 is kept beside 0 and 1, while the values from 3 upwards are excluded.
  b.KeepBinary(*x);
  EXPECT_EQ(included(b), stretch(0, 2));
}

}  // namespace
