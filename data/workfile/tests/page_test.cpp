// Page lookups, free names, pattern lists and observation texts.
#include <gtest/gtest.h>

#include <memory>

#include "core/base/date_settings.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/tests/page_series.h"

namespace {

// Each test gets its own undated page of ten observations. Add leaves the series in the ownership
// of the page and returns a plain pointer for comparison.
class PageTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(10);
  }
  void TearDown() override { ClearError(); }
  series* Add(const char* name) { return add_page_series(page, name); }
  workfile page;
};

TEST_F(PageTest, FindsObjectsByUpperCaseNameAndType) {
  series* gdp = Add("GDP");
  EXPECT_EQ(page.FindObject("gdp", 0, false), gdp);
  // The second argument filters by type code, and 0 lets everything through. One series answers to
  // several codes, 44, 36 and 12, but not to 1. The last argument decides whether a miss is
  // reported: with false the error code stays 0, with true it becomes 6.
  EXPECT_EQ(page.FindObject("GDP", 44, false), gdp);
  EXPECT_EQ(page.FindObject("GDP", 36, false), gdp);
  EXPECT_EQ(page.FindObject("GDP", 12, false), gdp);
  EXPECT_EQ(page.FindObject("GDP", 1, false), nullptr);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(page.FindObject("NOPE", 0, true), nullptr);
  EXPECT_EQ(ErrorCode(), 6);
  ClearError();
  // "_THIS" is the active object of this page, under the same type filter.
  EXPECT_EQ(page.FindObject("_THIS", 0, false), nullptr);
  page.SetActiveObject(gdp);
  EXPECT_EQ(page.FindObject("_THIS", 44, false), gdp);
  EXPECT_EQ(page.FindObject("_THIS", 3, false), nullptr);
}

// An active object that leaves the list by any path (deleted, or taken back out) stops being
// "_THIS" instead of leaving a pointer to an object that may be gone.
TEST_F(PageTest, ActiveObjectOnlyWhileListed) {
  series* x = Add("X");
  page.SetActiveObject(x);
  ASSERT_TRUE(page.RemoveFromList(*x, ObjectHolder::List::Main));
  // RemoveFromList hands the object back without deleting it, so the test has to take ownership
  // here or it would leak.
  std::unique_ptr<series> taken(x);
  EXPECT_EQ(page.ActiveObject(), nullptr);
  EXPECT_EQ(page.FindObject("_THIS", 0, false), nullptr);
  series* y = Add("Y");
  page.SetActiveObject(y);
  EXPECT_EQ(page.DeleteObject("Y", 0, false), 1);
  EXPECT_EQ(page.ActiveObject(), nullptr);
}

TEST_F(PageTest, BuiltinsAreNeitherReplaceableNorDeletable) {
  // A new page already has its residual series, so nothing needs to be added before testing the
  // protection. Each refusal has its own error code, 481 for replacing and 11 for deleting, and
  // DeleteObject returns the number of objects deleted, here 0.
  ASSERT_NE(page.ResidSeries(), nullptr);
  EXPECT_EQ(page.FindReplaceable("RESID", 0, false), nullptr);
  EXPECT_EQ(ErrorCode(), 481);
  ClearError();
  EXPECT_EQ(page.DeleteObject("RESID", 0, false), 0);
  EXPECT_EQ(ErrorCode(), 11);
  ClearError();
  Add("X");
  EXPECT_EQ(page.DeleteObject("x", 0, true), 1);
  EXPECT_EQ(page.FindObject("X", 0, false), nullptr);
  EXPECT_EQ(page.ConstantSeries()->Value(9), 1.0);
}

TEST_F(PageTest, LookupNameGivesTheNextFreeNumber) {
  Add("SER01");
  Add("SER02");
  // The number has at least two digits and the name is put in upper case; an empty base becomes
  // VAR. With a counter the search goes on from its value, and the number found is written back: 2
  // goes in and 3 comes out.
  EXPECT_EQ(page.LookupName("ser").str(), "SER03");
  EXPECT_EQ(page.LookupName("").str(), "VAR01");
  int counter = 2;
  EXPECT_EQ(page.LookupName("ser", &counter).str(), "SER03");
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(page.ResolveName("new", true).str(), "NEW");
  // A free name is kept as given, in upper case. A taken one gets a number behind the whole name,
  // so SER01 becomes SER0101 and not SER02.
  EXPECT_EQ(page.ResolveName("ser01", true).str(), "SER0101");
}

TEST_F(PageTest, PatternListsLeaveOutBuiltinsUnlessNamed) {
  Add("X1");
  Add("X2");
  Add("Y");
  std::vector<nobject*> out;
  page.MatchObjects(out, "*", false, false, true);
  EXPECT_EQ(out.size(), 3u);
  // Each call replaces the contents of the list: this one gives 2, not the 3 of the call before
  // plus 2.
  page.MatchObjects(out, "x?", true, false, true);
  EXPECT_EQ(out.size(), 2u);
  page.MatchObjects(out, "resid", false, false, true);
  EXPECT_EQ(out.size(), 1u);
  page.MatchObjects(out, "*", false, true, true);
  EXPECT_EQ(out.size(), 5u);  // C and RESID too; the constant series is never listed
}

TEST_F(PageTest, SelectionByTypeWords) {
  Add("X1");
  Add("Y");
  auto a = std::make_unique<seriesAlpha>(page, 3);
  a->SetName("XA", false);
  page.AddObject(std::move(a));
  auto s = std::make_unique<sample>(&page);
  s->SetName("XS", false);
  page.AddObject(std::move(s));
  auto f = std::make_unique<series>(page, kSeriesExpression);
  f->SetName("XF", false);
  page.AddObject(std::move(f));
  // A series made from an expression still counts as a series, so XF is listed here too, while the
  // sample XS is not.
  EXPECT_EQ(object_names_text(page, "x*", "series,alpha", false).str(), "x1 xa xf ");
  EXPECT_EQ(object_names_text(page, "x*", "sample", false).str(), "xs ");
  // Names come pattern by pattern: Y was added second but is listed last, because its pattern
  // stands last. Each name is followed by a blank, the last one too.
  EXPECT_EQ(object_names_text(page, "x* y", "*", false).str(), "x1 xa xs xf y ");
  EXPECT_EQ(object_names_text(page, "*", "formula", false).str(), "xf ");
  EXPECT_EQ(object_names_text(page, "resid", "series", false).str(), "resid ");
  // One unknown type word spoils the whole selection, even beside a valid one. The result is
  // empty, and the error detail quotes the word.
  EXPECT_EQ(object_names_text(page, "*", "series nonsense", false).str(), "");
  EXPECT_EQ(ErrorCode(), 1559);
  EXPECT_EQ(CurrentErrorState().detail.str(), "\"nonsense\"");
  ClearError();
}

TEST_F(PageTest, ObservationTextsOfAnUndatedPage) {
  // Texts count from 1 and indexes from 0. The text "11" on a page of ten is still accepted as the
  // position just behind the end, index 10; "12" is an error and gives -1.
  EXPECT_EQ(page.ObsIndexOf("5"), 4);
  EXPECT_EQ(page.ObsIndexOf("11"), 10);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(page.ObsIndexOf("12"), -1);
  EXPECT_EQ(ErrorCode(), 2068);
  ClearError();
  EXPECT_EQ(page.ObsText(0).str(), "1");
  EXPECT_EQ(page.ObsText(11).str(), "");
  EXPECT_EQ(ErrorCode(), 2068);
  ClearError();
}

TEST_F(PageTest, LivePagesAreRegistered) {
  const workfile* gone = nullptr;
  {
    // Lives only inside this block, so its entry in the register has to go with it while its
    // address is kept for the question afterwards.
    workfile other;
    gone = &other;
    EXPECT_TRUE(page_is_alive(gone));
  }
  EXPECT_FALSE(page_is_alive(gone));
  EXPECT_TRUE(page_is_alive(&page));
  EXPECT_FALSE(page_is_alive(nullptr));
}

TEST_F(PageTest, LagTestServesTheMatrixLibrary) {
  const ILagValidity& test = page;
  // The second argument is added to the first and the sum must be an observation from 0 to 9: 3 -
  // 3 = 0 passes, while 3 - 4 = -1 and 9 + 1 = 10 do not.
  EXPECT_TRUE(test.Accepts(3, -3));
  EXPECT_FALSE(test.Accepts(3, -4));
  EXPECT_FALSE(test.Accepts(9, 1));
}

TEST_F(PageTest, ObservationTextsOfADatedPage) {
  workfile q;
  ASSERT_TRUE(q.InitializeDated(12, "1990Q1", 8));
  // Both spellings of a quarter are understood. From 1990Q1, the third quarter is index 2 and
  // 1991:4 is index 4 + 3 = 7.
  EXPECT_EQ(q.ObsIndexOf("1990Q3"), 2);
  EXPECT_EQ(q.ObsIndexOf("1991:4"), 7);
  EXPECT_EQ(q.ObsText(4).str(), "1991:1");
  EXPECT_TRUE(q.IsDated());
  EXPECT_EQ(q.FreqMultiplier(), 1);
}

TEST_F(PageTest, HelperSeriesAreMadeOnDemand) {
  // With false the call only looks, with true it makes the series if there is none. A second true
  // must return the same series, and dropping it brings back the null.
  EXPECT_EQ(page.ZeroSeries(false), nullptr);
  series* zero = page.ZeroSeries(true);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->Value(9), 0.0);
  EXPECT_EQ(page.ZeroSeries(true), zero);
  series_list* group = page.ScratchGroup(true);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Member(0), page.ScratchSeries(false));
  // Helper series stay outside the page's own object list, so they do not show up among its
  // objects.
  EXPECT_FALSE(page.Contains(*zero));
  page.DropZeroSeries();
  EXPECT_EQ(page.ZeroSeries(false), nullptr);
}

TEST_F(PageTest, ResizeRebasesSeriesAndKeepsSamples) {
  // The value sits in the last old observation, the one most easily lost when ten observations
  // grow to twelve. The new ones, 10 and 11, start as NA in ordinary series and as 1 in the
  // constant series, and the sample in force grows to cover them.
  series* x = Add("X");
  x->SetValue(9, 3.0);
  ASSERT_TRUE(page.Resize(12));
  EXPECT_EQ(x->Length(), 12);
  EXPECT_EQ(x->Value(9), 3.0);
  EXPECT_TRUE(IsNA(x->Value(11)));
  EXPECT_EQ(page.CurrentSample()->Count(), 12);
  EXPECT_EQ(page.ConstantSeries()->Value(11), 1.0);
}

}  // namespace
