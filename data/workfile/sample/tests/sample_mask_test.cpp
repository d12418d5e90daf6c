// The mask of a sample: counts, gaps and runs, ranges from sliders and index vectors, and the
// calendar base (frequency tables, observation texts).
#include <gtest/gtest.h>

#include "core/base/random_generators.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/sample/sample_index.h"
#include "data/workfile/sample/tests/sample_test_support.h"

namespace {

using sample_test::included;
using sample_test::stretch;

// The fixture gives a page of ten undated observations, numbered 0 to 9 in the mask and 1 to 10 in
// texts. The error state is global, so it is cleared on both sides of a test.
class SampleMaskTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(10);
  }
  void TearDown() override { ClearError(); }
  // Writes the bytes straight into the mask from observation 0 and leaves observations beyond the
  // list as they were. The list may not be longer than the page. ClearMask follows the raw write
  // so that counts, ends and gaps are read from the new bytes.
  void SetMask(sample& s, const std::vector<int>& bytes) {
    uint8_t* m = s.MutableMask();
    for (size_t i = 0; i < bytes.size(); ++i) m[i] = static_cast<uint8_t>(bytes[i]);
    s.ClearMask(true, true);
  }
  workfile page;
};

TEST_F(SampleMaskTest, CountsGapsAndRuns) {
  sample s(&page);
  EXPECT_EQ(s.First(), 0);
  EXPECT_EQ(s.Last(), 9);
  EXPECT_EQ(s.Count(), 10);
  EXPECT_EQ(s.Gaps(), 0);
  EXPECT_EQ(s.Spec().str(), "@ALL");
  // Observations 0 and 2 are in, with one hole between them. The zeros after observation 2 lie
  // outside First to Last and are no gap.
  SetMask(s, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(s.Count(), 2);
  EXPECT_EQ(s.Gaps(), 1);
  EXPECT_EQ(s.LongestRun(), 1);
  EXPECT_EQ(s.Last(), 2);
  // The runs are 1-2 and 4-6, so the longest has three observations.
  SetMask(s, {0, 1, 1, 0, 1, 1, 1, 0, 0, 0});
  EXPECT_EQ(s.LongestRun(), 3);
  EXPECT_EQ(*s.GetIndex(), std::vector<int>({1, 2, 4, 5, 6}));
  // The index vector holds the same zero-based numbers as GetIndex: its third entry is observation
  // 4.
  const IntVector index = sample_index_vector(s);
  ASSERT_EQ(index.count, 5);
  EXPECT_EQ(index[2], 4);
  EXPECT_EQ(index[4], 6);
  // An empty mask keeps First one above Last, so a loop from First to Last does not run.
  SetMask(s, std::vector<int>(10, 0));
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.First(), s.Last() + 1);
}

TEST_F(SampleMaskTest, EmptyPageAndEmptySamples) {
  workfile none;
  none.InitializeUndated(0);
  sample s(&none);
  s.ClearMask(true, true);
  EXPECT_EQ(s.First(), 1);
  EXPECT_EQ(s.Last(), 0);
  EXPECT_EQ(s.Count(), 0);
  sample t(&page);
  // An empty sample can still have a position: First stays at 5 and Last falls to 4, one below it.
  t.SetEmptyAt(5, 2);
  EXPECT_EQ(t.First(), 5);
  EXPECT_EQ(t.Last(), 4);
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.Spec().str(), "1 1");
}

TEST_F(SampleMaskTest, SliderRanges) {
  sample s(&page);
  // The upper end is left out here: 2 and 5 keep observations 2, 3 and 4.
  s.KeepIncludedRange(2, 5);
  EXPECT_EQ(included(s), stretch(2, 4));
  sample e(&page);
  SetMask(e, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0});
  // Three steps down from observation 1 would pass the start of the page, so the range stops at 0.
  e.ExtendRange(3, 0);
  EXPECT_EQ(included(e), stretch(0, 2));
  sample f(&page);
  f.SetRange(3, 5);
  f.ExtendRange(1, 1);
  EXPECT_EQ(included(f), stretch(2, 6));
  f.ExtendRange(6, 5);
  EXPECT_EQ(f.Count(), 0);
  sample g(&page);
  // Two observations go at the start and three at the end, which turns 0-9 into 2-6.
  g.TrimIncluded(2, 3);
  EXPECT_EQ(included(g), stretch(2, 6));
  // The new range is cut with what is already included, so the 20 past the page adds nothing.
  g.RestrictRange(4, 20);
  EXPECT_EQ(included(g), stretch(4, 6));
  sample h(&page);
  // A start below the page is pulled up to 0, while the reversed pair 6 and 4 further down gives
  // an empty sample and is not swapped.
  h.SetRange(-3, 2);
  EXPECT_EQ(included(h), stretch(0, 2));
  h.SetRange(6, 4);
  EXPECT_EQ(h.Count(), 0);
}

TEST_F(SampleMaskTest, IndexVectors) {
  sample s(&page);
  // The text names only the ends, counted from 1: observations 2 and 7 become "3 8", and the hole
  // between 3 and 7 shows in the mask alone.
  ASSERT_TRUE(s.SetFromIndex({2, 3, 7}));
  EXPECT_EQ(included(s), std::vector<int>({2, 3, 7}));
  EXPECT_EQ(s.Spec().str(), "3 8");
  // Index 10 is one past the last observation of the page, which fails the call with error 7.
  EXPECT_FALSE(s.SetMaskFromIndex({1, 10}));
  EXPECT_EQ(ErrorCode(), 7);
}

TEST_F(SampleMaskTest, CopiesAndComparisons) {
  sample s(&page);
  ASSERT_TRUE(s.Set("3 6", 0, false));
  sample copy(s);
  EXPECT_TRUE(copy.Equals(s));
  EXPECT_EQ(copy.Spec().str(), "3 6");
  // The text "3 6" selected observations 2-5. Taking 4 out of the copy must not touch the mask of
  // s, or the comparison below would still hold.
  copy.MutableMask()[4] = 0;
  copy.ClearMask(true, true);
  EXPECT_FALSE(copy.Equals(s));
  sample both(&page), either(&page);
  // AND keeps what both samples share, so 4 is gone. OR brings it back from s, and a null entry in
  // the list is passed over.
  both.AndMasks({&s, &copy});
  either.OrMasks({&s, &copy, nullptr});
  EXPECT_EQ(included(both), std::vector<int>({2, 3, 5}));
  EXPECT_EQ(included(either), stretch(2, 5));
}

TEST_F(SampleMaskTest, RandomSubsamples) {
  RndGen& gen = rndgen_current();
  // A fixed seed makes the draws repeatable. The checks look at counts only, not at which
  // observations were drawn.
  gen.Seed(7);
  sample exact(&page);
  // With true the number is a count and is met exactly. With false it is not: 1.5 below keeps the
  // ten observations of the page.
  exact.RandomSubsample(true, 3, gen);
  EXPECT_EQ(exact.Count(), 3);
  sample all(&page);
  all.RandomSubsample(false, 1.5, gen);
  EXPECT_EQ(all.Count(), 10);
  sample none(&page);
  // A count of zero is an error and also leaves the sample empty.
  none.RandomSubsample(true, 0, gen);
  EXPECT_EQ(ErrorCode(), 1096);
  EXPECT_EQ(none.Count(), 0);
}

TEST(CalendarBaseTest, FrequencyTables) {
  ClearError();
  EXPECT_EQ(freq_abbrev(36).str(), "10SEC");
  EXPECT_EQ(freq_abbrev(37).str(), "5SEC");
  EXPECT_EQ(freq_abbrev(12).str(), "Q");
  EXPECT_EQ(ErrorCode(), 0);
  // A code without an abbreviation gives an empty text and error 500.
  EXPECT_EQ(freq_abbrev(40).str(), "");
  EXPECT_EQ(ErrorCode(), 500);
  ClearError();
  // The call returns 150 along with error 2123, so the result alone does not show that the text
  // was refused.
  EXPECT_EQ(freq_code_from_text("d"), 150);
  EXPECT_EQ(ErrorCode(), 2123);
  ClearError();
  EXPECT_EQ(freq_code_from_text("Q"), 12);
  // Code 18 is the five-day week: 52 weeks of five days and one day more make 261.
  EXPECT_EQ(freq_periods_per_year(18), 261);
  EXPECT_EQ(freq_cycle_length(17), 5);
  EXPECT_EQ(freq_class(13), 1);
}

TEST(CalendarBaseTest, RangesAndObservationTexts) {
  ClearError();
  vsample five(5);
  EXPECT_EQ(five.Obs(), 5);
  EXPECT_EQ(five.Last(), 4);
  EXPECT_EQ(five.ObsLabel(0).str(), "1");
  EXPECT_EQ(five.ObsLabel(4).str(), "5");
  vsample ten(10);
  vstring text = "@last-2";
  // ObsIndex also rewrites its text. The last of ten observations is 9, so "@last-2" gives 7, and
  // the text becomes the number counted from 1, "8".
  EXPECT_EQ(ten.ObsIndex(text, 0, true), 7);
  EXPECT_EQ(text.str(), "8");
  text = "@first+3";
  EXPECT_EQ(ten.ObsIndex(text, 0, true), 3);
  FreqSpec q;
  freq_spec_for_code(q, 12, DatePair());
  const DatePair start = parse_date_text(q, "1990q1", true, 0);
  // With false a year stands for its end, with true for its start. "1991" therefore reaches to the
  // fourth quarter, and the range from 1990Q1 has eight quarters.
  const DatePair end = parse_date_text(q, "1991", false, 0);
  vsample quarters(q, start, end);
  EXPECT_EQ(quarters.Obs(), 8);
  EXPECT_EQ(quarters.ObsLabel(7, 0, true).str(), "1991Q4");
  text = "1990q3";
  EXPECT_EQ(quarters.ObsIndex(text, 0, true), 2);
  parse_date_text(q, "nonsense", true, 0);
  EXPECT_EQ(ErrorCode(), 39);
  ClearError();
}

TEST(CalendarBaseTest, PanelDatesDoNotNameOneObservation) {
  ClearError();
  workfile page;
  sample_test::make_panel(page);
  sample s(&page);
  vstring text = "2002";
  // 2002 occurs in both countries, at observations 2 and 7. The result 0 is also a valid index, so
  // only the error code tells the two apart.
  EXPECT_EQ(s.ObsIndex(text, 0, true), 0);
  EXPECT_EQ(ErrorCode(), 1718);
  ClearError();
}

}  // namespace

namespace {

TEST_F(SampleMaskTest, RunsAndSections) {
  sample s(&page);
  // The runs are pairs of zero-based ends, both included: 0-1, 4-4 and 6-8. RunsText writes the
  // same pairs counted from 1.
  SetMask(s, {1, 1, 0, 0, 1, 0, 1, 1, 1, 0});
  const auto runs = s.RunsMatrix();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1], std::make_pair(4, 4));
  EXPECT_EQ(s.RunsText().str(), "1 2 5 5 7 9");
  workfile panel;
  sample_test::make_panel(panel);
  sample p(&panel);
  // Runs are refused for a panel: the result is empty and error 500 is set.
  EXPECT_TRUE(p.RunsMatrix().empty());
  EXPECT_EQ(ErrorCode(), 500);
  ClearError();
  ASSERT_TRUE(p.Set("2002 2003", 0, false));
  sample one(&panel);
  // Sections count from 0, so 1 is the second country, where 2002 and 2003 are observations 7 and
  // 8.
  p.CopySection(one, 1);
  EXPECT_EQ(included(one), std::vector<int>({7, 8}));
  EXPECT_EQ(p.MaxSectionCount(), 2);
  EXPECT_EQ(included(*p.SectionCopy(0)), std::vector<int>({2, 3}));
  // Section -1 takes both countries together. A section that does not exist, as 5 below, gives an
  // empty sample and not a null pointer.
  EXPECT_EQ(included(*p.SectionCopy(-1)), std::vector<int>({2, 3, 7, 8}));
  EXPECT_EQ(p.SectionCopy(5)->Count(), 0);
  // Country 2 (2001-2006) as a dated sample of its own: 2002 and 2003 included.
  const std::unique_ptr<sample> second = p.SectionSample(1, false);
  // The result stands apart from the page and spans only the included years, so it has two
  // observations although the country has six.
  EXPECT_EQ(second->Page(), nullptr);
  EXPECT_EQ(second->Obs(), 2);
  EXPECT_EQ(second->ObsLabel(0).str(), "2002");
  EXPECT_EQ(second->Count(), 2);
  // Both countries over the periods they span, mapped by date.
  sample q(&panel);
  ASSERT_TRUE(q.Set("2000 2001", 0, false));
  const std::unique_ptr<sample> both = q.SectionSample(0, true);
  // Country 1 has 2000 and 2001, country 2 only 2001. The three included observations fall on two
  // dates, hence two periods.
  EXPECT_EQ(both->Obs(), 2);
  EXPECT_EQ(both->ObsLabel(1).str(), "2001");
  EXPECT_EQ(included(*both), std::vector<int>({0, 1}));
  // The whole stretch of a panel as numbered observations.
  const std::unique_ptr<sample> stretchOf = p.SectionSample(-1, false);
  // The stretch runs from observation 2 to observation 8, holes counted, which makes seven. Its
  // labels start at "3", the page's own number for observation 2.
  EXPECT_EQ(stretchOf->Obs(), 7);
  EXPECT_EQ(stretchOf->ObsLabel(0).str(), "3");
  EXPECT_TRUE(p.SectionHasObs(0));
}

TEST_F(SampleMaskTest, FullDatesFollowTheDateOrderSetting) {
  const DateSettings saved = CurrentDateSettings();
  CurrentDateSettings() = DateSettings{};
  workfile daily;
  ASSERT_TRUE(daily.InitializeDated(19, "3/1/2001", 40));
  sample s(&daily);
  ASSERT_TRUE(s.Set("3/5/2001 3/20/2001", 0, false));
  // The page has weekends too, so 5 to 20 March is 20 - 5 + 1 = 16 days.
  EXPECT_EQ(s.Count(), 16);
  CurrentDateSettings().dateOrder = 1;  // day first from now on
  // The stored text was written month first. Under the new setting 3/5/2001 would be read as 3
  // May, so the text has to be rewritten before it is parsed again.
  s.NormalizeSpec();
  EXPECT_EQ(s.Spec().str(), "5/03/2001 20/03/2001");
  EXPECT_EQ(s.DateStyle(), 1);
  ASSERT_TRUE(s.Set(s.Spec(), 0, false));
  EXPECT_EQ(s.Count(), 16);
  CurrentDateSettings() = saved;
}

}  // namespace

namespace {

TEST(SampleLifetimeTest, CopiesOutliveTheirPage) {
  ClearError();
  std::unique_ptr<sample> copy;
  {
    // The page ends with this block while the copy lives on. The copy must then have dropped its
    // page pointer but kept its own mask and text.
    workfile page;
    page.InitializeUndated(4);
    sample s(&page);
    ASSERT_TRUE(s.Set("2 3", 0, false));
    copy = std::make_unique<sample>(s);
  }
  EXPECT_EQ(copy->Page(), nullptr);
  EXPECT_EQ(copy->Count(), 2);
  EXPECT_EQ(copy->Spec().str(), "2 3");
}

}  // namespace
