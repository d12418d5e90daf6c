// Resizing regular pages by dates and by sample, the page recalculation and the refresh batch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_recalculation.h"
#include "data/workfile/page_resize.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/update_batch.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Checks how a page changes length and what has to follow along: series, texts, labels, helper
// series and samples. Answering registers itself as the object environment for its lifetime and
// records the questions, so tests can compare the wording as well as the count. The resize
// functions return 1 when the page changed and 0 when it did not, and the error code tells a
// refusal from a plain no-change. The last tests swap in process-wide callbacks to watch update
// batches and page recalculation, and take them out again at the end.
class Answering : public ObjectEnvironment {
public:
  Answering() { set_object_environment(this); }
  ~Answering() override { set_object_environment(nullptr); }
  int AskYesNo(const vstring& q) override {
    questions.push_back(q.str());
    return answer;
  }
  int answer = 6;
  std::vector<std::string> questions;
};

// A quarterly page 1990Q1-1999Q4 whose series X holds the observation number and whose alpha
// series holds it as text.
class PageResize : public ::testing::Test {
protected:
  // Since the value equals the original row number, a value read after a resize tells which old
  // row it came from.
  void SetUp() override {
    ClearError();
    ASSERT_TRUE(page.InitializeDated(12, "1990Q1", 40));
    auto s = std::make_unique<series>(page);
    s->SetName("X", false);
    x = s.get();
    page.AddObject(std::move(s));
    auto a = std::make_unique<seriesAlpha>(page, 4);
    a->SetName("LABELS", false);
    alpha = a.get();
    page.AddObject(std::move(a));
    for (int i = 0; i < 40; ++i) {
      x->SetValue(i, i);
      alpha->SetText(i, vstring(std::to_string(i)));
    }
  }
  void TearDown() override { ClearError(); }
  workfile page;
  series* x = nullptr;
  seriesAlpha* alpha = nullptr;
};

// Going back from 1990Q1 to 1989Q1 adds four quarters, so 40 observations become 44 and old row 0
// lands in row 4. The new rows are NA in X, while the page's constant series is 1 there too.
TEST_F(PageResize, EarlierStartInsertsObservationsBeforeTheData) {
  Answering env;
  EXPECT_EQ(resize_page_by_dates(page, "1989Q1", "1999Q4", true), 1);
  ASSERT_EQ(env.questions.size(), 1u);
  EXPECT_EQ(env.questions[0], "Resize involves inserting 4 observations.\n\nContinue ?");
  ASSERT_EQ(page.ObsCount(), 44);
  EXPECT_EQ(page.ObsText(0).str(), "1989:1");
  EXPECT_EQ(page.ObsText(43).str(), "1999:4");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(IsNA(x->Value(i))) << i;
  EXPECT_EQ(x->Value(4), 0);
  EXPECT_EQ(x->Value(43), 39);
  EXPECT_EQ(alpha->Get(4).str(), "0");
  EXPECT_EQ(page.ConstantSeries()->Value(0), 1.0);
}

// Four quarters go at the front and four come at the end, so the count stays 40 although every row
// has moved: row 0 holds old row 4, row 35 holds old row 39, and rows from 36 on are new. The
// start date may come in quotes.
TEST_F(PageResize, LaterStartAndEndInsertAndRemove) {
  Answering env;
  EXPECT_EQ(resize_page_by_dates(page, "\"1991Q1\"", "2000Q4", true), 1);
  ASSERT_EQ(env.questions.size(), 1u);
  EXPECT_EQ(env.questions[0], "Resize involves inserting 4 and removing 4 observations.\n\nContinue ?");
  ASSERT_EQ(page.ObsCount(), 40);
  EXPECT_EQ(page.ObsText(0).str(), "1991:1");
  EXPECT_EQ(x->Value(0), 4);
  EXPECT_EQ(x->Value(35), 39);
  EXPECT_TRUE(IsNA(x->Value(36)));
  EXPECT_EQ(alpha->Get(0).str(), "4");
  EXPECT_EQ(alpha->Get(36).str(), "");
}

// Both cases return 0 with no error, but unchanged bounds don't even raise the question.
TEST_F(PageResize, UnchangedBoundsOrANoAnswerLeaveThePage) {
  Answering env;
  EXPECT_EQ(resize_page_by_dates(page, "1990Q1", "1999Q4", true), 0);
  EXPECT_TRUE(env.questions.empty());
  env.answer = 7;
  EXPECT_EQ(resize_page_by_dates(page, "1990Q1", "1995Q4", true), 0);
  EXPECT_EQ(env.questions.size(), 1u);
  EXPECT_EQ(page.ObsCount(), 40);
  EXPECT_EQ(ErrorCode(), 0);
  // The answer is still 7, so this goes through only because the last argument turns the question
  // off. 1990Q1 to 1995Q4 is six years, or 24 quarters.
  EXPECT_EQ(resize_page_by_dates(page, "1990Q1", "1995Q4", false), 1);
  EXPECT_EQ(page.ObsCount(), 24);
  EXPECT_EQ(x->Value(23), 23);
}

// An unreadable date gives 39 at either end, and a start after the end gives 41. The page keeps
// its 40 observations in all three cases.
TEST_F(PageResize, BadDatesAndReversedBoundsAreErrors) {
  Answering env;
  struct Case {
    const char* start;
    const char* end;
    int error;
  } cases[] = {{"later", "1999Q4", 39}, {"1990Q1", "nonsense", 39}, {"1999Q1", "1990Q1", 41}};
  for (const Case& c : cases) {
    ClearError();
    EXPECT_EQ(resize_page_by_dates(page, c.start, c.end, false), 0);
    EXPECT_EQ(ErrorCode(), c.error) << c.start << " " << c.end;
    EXPECT_EQ(page.ObsCount(), 40);
  }
}

// Both helpers are requested before the resize, so they exist at the old length of 40. Fifteen
// years of quarters make 60, and the zero series must hold zeros up to the last new row.
TEST_F(PageResize, PageHelpersFollowTheNewLength) {
  ASSERT_NE(page.ScratchSeries(true), nullptr);
  ASSERT_NE(page.ZeroSeries(true), nullptr);
  EXPECT_EQ(resize_page_by_dates(page, "1985Q1", "1999Q4", false), 1);
  EXPECT_EQ(page.ScratchSeries(false)->Length(), 60);
  ASSERT_NE(page.ZeroSeries(true), nullptr);
  EXPECT_EQ(page.ZeroSeries(false)->Length(), 60);
  EXPECT_EQ(page.ZeroSeries(false)->Value(59), 0.0);
}

// A range inside the page changes nothing. One that reaches past both ends adds two quarters
// before and two after, giving 44 rows with old row 0 in row 2.
TEST_F(PageResize, BySampleOnlyGrows) {
  EXPECT_EQ(resize_page_by_sample(page, "1992Q1", "1995Q4"), 0);
  EXPECT_EQ(page.ObsCount(), 40);
  EXPECT_EQ(resize_page_by_sample(page, "1989Q3", "2000Q2"), 1);
  ASSERT_EQ(page.ObsCount(), 44);
  EXPECT_EQ(page.ObsText(0).str(), "1989:3");
  EXPECT_EQ(x->Value(2), 0);
  EXPECT_EQ(page.ObsText(43).str(), "2000:2");
}

// The sample keeps its dates, not its row numbers. 1995Q1 was row 20 when the page began in 1990Q1
// and is row 8 once it begins in 1993Q1, so the included rows become 8 to 27.
TEST_F(PageResize, SamplesFollowTheNewRange) {
  ASSERT_TRUE(page.CurrentSample()->Set(vstring("1995Q1 1999Q4"), 0, false));
  EXPECT_EQ(resize_page_by_dates(page, "1993Q1", "2001Q4", false), 1);
  const sample& smpl = *page.CurrentSample();
  EXPECT_FALSE(smpl.IsIncluded(7));
  EXPECT_TRUE(smpl.IsIncluded(8));   // 1995Q1
  EXPECT_TRUE(smpl.IsIncluded(27));  // 1999Q4
  EXPECT_FALSE(smpl.IsIncluded(28));
}

// On an undated page the bounds are read as observation numbers, so "1" to "100" gives 100 rows
// and no date error.
TEST(PageResizeUndated, NumbersAreObservations) {
  ClearError();
  workfile page;
  ASSERT_TRUE(page.InitializeUndated(10));
  EXPECT_EQ(resize_page_by_dates(page, "1", "100", false), 1);
  EXPECT_EQ(page.ObsCount(), 100);
  EXPECT_EQ(ErrorCode(), 0);
}

// Six annual observations split into two sections of three, where a single pair of bounds is
// refused with an error and a return of 0.
TEST(PageResizePanel, IdentifierPagesAreRefused) {
  ClearError();
  workfile page;
  ASSERT_TRUE(page.InitializeDated(10, "2000", 6));
  ASSERT_TRUE(page.MakePanelIds(2));
  EXPECT_EQ(resize_page_by_dates(page, "2000", "2010", false), 0);
  EXPECT_EQ(ErrorCode(), kErrNeedsRegular);
  ClearError();
}

// The callbacks are free functions, so they report through these shared variables. A test must
// reset them before it installs its callback.
std::vector<std::vector<nobject*>> refreshed;
void record_refresh(const std::vector<nobject*>& objects) { refreshed.push_back(objects); }
int recalculated = 0;
void count_recalculation(workfile&) { ++recalculated; }

// The inner frame closes without a refresh and passes what it collected to the outer one. Adding a
// twice still leaves one entry, and b is removed before the outer frame closes, so the single
// refresh gets only a.
TEST(UpdateBatchTest, NestedFramesRefreshOnceWhenTheOutermostCloses) {
  ClearError();
  workfile page;
  ASSERT_TRUE(page.InitializeUndated(3));
  series a(page), b(page);
  set_update_batch_refresher(record_refresh);
  refreshed.clear();
  EXPECT_FALSE(update_batch_is_active());
  EXPECT_FALSE(update_batch_add(a));  // no frame: nothing collects
  {
    UpdateBatch outer;
    EXPECT_TRUE(update_batch_is_active());
    EXPECT_TRUE(update_batch_add(a));
    {
      UpdateBatch inner;
      EXPECT_TRUE(update_batch_add(b));
      EXPECT_TRUE(update_batch_add(a));  // once only
    }
    EXPECT_TRUE(refreshed.empty());
    update_batch_remove(b);
  }
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(refreshed[0], std::vector<nobject*>{&a});
  // With deferral off, an open frame collects nothing and the add returns false, just as with no
  // frame at all. Both settings outlive the test, so they are put back below.
  set_update_deferral(false);
  {
    UpdateBatch off;
    EXPECT_FALSE(update_batch_add(a));
  }
  set_update_deferral(true);
  set_update_batch_refresher(nullptr);
}

// The callback goes in after the page is set up, so the count covers the resize alone. The depth
// must be back at 0 afterwards, showing that the recalculation has been left.
TEST(PageRecalculationTest, ResizeRecalculatesThePage) {
  ClearError();
  workfile page;
  ASSERT_TRUE(page.InitializeUndated(5));
  recalculated = 0;
  set_page_recalculator(count_recalculation);
  EXPECT_EQ(resize_page(page, 0, 8), 1);
  EXPECT_EQ(recalculated, 1);
  EXPECT_EQ(page_recalculation_depth(), 0);
  set_page_recalculator(nullptr);
}

}  // namespace
