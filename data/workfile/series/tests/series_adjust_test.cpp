// ADJUST: operators and value lists over a sample, on levels and on percentage changes.
#include <gtest/gtest.h>

#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series_adjust.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

class SeriesAdjustTest : public ::testing::Test {
protected:
  // ErrorCode() reads a state that outlives a single call, so it is cleared on both sides of a
  // test. A code left behind would upset the checks that expect 0.
  void SetUp() override {
    ClearError();
    page.InitializeUndated(6);
  }
  void TearDown() override { ClearError(); }
  // 1, 2, ..., 6.
  std::unique_ptr<series> Rising() {
    auto s = std::make_unique<series>(page);
    for (int i = 0; i < 6; ++i) s->SetValue(i, i + 1);
    return s;
  }
  workfile page;
};

// The plain forms touch just the chosen observations, while the "_" forms also move what follows.
// With "=_ 10 @ 2 3" observation 3 goes from 3 to 10, a change of +7, so 4 becomes 11. After "*_",
// "/_" and "^_" the later values are scaled instead: "*_ 2 @ 3 3" doubles 3 to 6, and 4 becomes 8.
// For "=% 10 @ 2 2" the level is 1 * 1.1 = 1.1, and observation 3 keeps its 50% growth, giving
// 1.65.
TEST_F(SeriesAdjustTest, OperatorsAndListsOverTheSample) {
  const double na = dNA;
  struct Case {
    const char* text;
    std::vector<double> expected;
  } cases[] = {
      {"= 0 @ 2 3", {1, 0, 0, 4, 5, 6}},
      {"+ 10", {11, 12, 13, 14, 15, 16}},
      {"* 2 @ 5", {1, 2, 3, 4, 10, 12}},  // one word runs to the last observation
      {"= 7 8 @ 1 3", {7, 8, 3, 4, 5, 6}},  // past the list's end nothing changes
      {"- 1, 2, 3", {0, 0, 0, 4, 5, 6}},
      {"/ 0 @ 6", {1, 2, 3, 4, 5, na}},
      {"^ 2 @ 2 3", {1, 4, 9, 4, 5, 6}},
      {"= na @ 4 4", {1, 2, 3, na, 5, 6}},
      // The % change at observation 2 becomes 10 and later levels keep their own changes.
      {"=% 10 @ 2 2", {1, 1.1, 1.65, 2.2, 2.75, 3.3}},
      {"+% 5 @ 2 2", {1, 2.05, 3.075, 4.1, 5.125, 6.15}},
      // "_" forms: the change at the sample's last observation carries on to later ones.
      {"=_ 10 @ 2 3", {1, 10, 10, 11, 12, 13}},
      {"+_ 1 @ 2 2", {1, 3, 4, 5, 6, 7}},
      {"-_ 1, 2 @ 1 2", {0, 0, 1, 2, 3, 4}},
      {"*_ 2 @ 3 3", {1, 2, 6, 8, 10, 12}},
      {"/_ 4 @ 4 4", {1, 2, 3, 1, 1.25, 1.5}},
      {"^_ 2 @ 2 2", {1, 4, 6, 8, 10, 12}},
      {"=_ na @ 3 3", {1, 2, na, 4, 5, 6}},  // no change to carry: later values stay
      {"*_ 3 @ 6", {1, 2, 3, 4, 5, 18}},     // nothing after the page's end
  };
  for (const Case& c : cases) {
    // series_adjust works in place, so a case needs its own 1..6 or it would start from the
    // previous result.
    auto x = Rising();
    ASSERT_TRUE(series_adjust(*x, vstring(c.text), nullptr)) << c.text << " error " << ErrorCode();
    for (int i = 0; i < 6; ++i) {
      if (IsNA(c.expected[static_cast<size_t>(i)])) EXPECT_TRUE(IsNA(x->Value(i))) << c.text << " obs " << i;
      else EXPECT_NEAR(x->Value(i), c.expected[static_cast<size_t>(i)], 1e-12) << c.text << " obs " << i;
    }
  }
}

TEST_F(SeriesAdjustTest, UsesTheGivenOrCurrentSample) {
  auto x = Rising();
  // Observations 5 and 6 are indexes 4 and 5, so index 3 must keep its 4. The page's own sample
  // still covers all six here, which shows that the argument wins.
  sample given(&page, vstring("5 6"));
  ASSERT_TRUE(series_adjust(*x, "= 0", &given));
  EXPECT_EQ(x->Value(3), 4);
  EXPECT_EQ(x->Value(4), 0);
  // With a null sample the page's current one applies, now indexes 0 and 1: 1 + 1 = 2 at index 0,
  // and index 2 stays 3.
  page.CurrentSample()->Set("1 2", 0, false);
  ASSERT_TRUE(series_adjust(*x, "+ 1", nullptr));
  EXPECT_EQ(x->Value(0), 2);
  EXPECT_EQ(x->Value(2), 3);
}

TEST_F(SeriesAdjustTest, RejectsBadSpecificationsAndTexts) {
  auto x = Rising();
  for (const char* text : {"", "3", "x 3", "+", "+ abc", "* 2 3x", "@ 1 2"}) {
    EXPECT_FALSE(series_adjust(*x, vstring(text), nullptr)) << text;
    EXPECT_EQ(ErrorCode(), kErrAdjustmentSpec) << text;
    // Cleared so that the next text has to raise the code itself.
    ClearError();
  }
  // A refused text must leave the values as they were, even when part of it could be read, as in
  // "* 2 3x".
  for (int i = 0; i < 6; ++i) EXPECT_EQ(x->Value(i), i + 1);
  // The text "= 1" is well formed, so the different code comes from the kind of series.
  seriesAlpha a(page, 4);
  EXPECT_FALSE(series_adjust(a, "= 1", nullptr));
  EXPECT_EQ(ErrorCode(), kErrMayNotModify);
}

TEST_F(SeriesAdjustTest, ReachedThroughTheSeriesKeywordTable) {
  auto x = Rising();
  int code = x->ViewCodeByName("adj");
  ASSERT_EQ(code, 225);
  // The outcome is read from the error state and the values: 6 * 3 = 18 at index 5, with its
  // neighbour unchanged.
  run_object_method(*x, code, "METHOD", {}, vstring("* 3 @ 6 6"));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(x->Value(5), 18);
  EXPECT_EQ(x->Value(4), 5);
}

}  // namespace
