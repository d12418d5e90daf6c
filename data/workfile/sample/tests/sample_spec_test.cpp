// Sample specification texts on pages of every kind: the observations they select (counted by
// hand from the page's calendar), the text they leave, and the errors of invalid texts.
#include <gtest/gtest.h>

#include "data/workfile/sample/tests/sample_test_support.h"
#include "data/workfile/page_structure.h"

namespace {

using sample_test::included;
using sample_test::stretch;

enum class PageKind { Annual, Quarterly, Monthly, Daily5, Undated, Panel };

// InitializeDated takes a frequency code, the first date and the number of observations: 11 years
// from 1990 end in 2000. The page passed in must be a new one.
void make_page(workfile& page, PageKind kind) {
  switch (kind) {
    case PageKind::Annual: page.InitializeDated(10, "1990", 11); break;      // 1990-2000
    case PageKind::Quarterly: page.InitializeDated(12, "1990Q1", 20); break; // 1990Q1-1994Q4
    case PageKind::Monthly: page.InitializeDated(13, "2000M1", 24); break;   // 2000M1-2001M12
    case PageKind::Daily5: page.InitializeDated(18, "1/1/2001", 10); break;  // Mon 1 Jan - Fri 12 Jan
    case PageKind::Undated: page.InitializeUndated(100); break;
    case PageKind::Panel: sample_test::make_panel(page); break;
  }
}

struct SpecCase {
  PageKind page;
  const char* text;
  // Zero-based positions on the page, also where the text counts from 1: "5 5" on the undated page
  // is observation 4.
  std::vector<int> observations;
  const char* specAfter;  // the text left in force
};

// The first list comes by value and is extended as a copy. It must hold the lower observations,
// since the result is compared with an ascending list.
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Date settings are global and decide how a word such as 1/3/2001 is read and written. A test
// therefore starts from the defaults, and the settings found before it are put back afterwards.
class SampleSpecTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    saved_ = CurrentDateSettings();
    CurrentDateSettings() = DateSettings{};
  }
  void TearDown() override {
    CurrentDateSettings() = saved_;
    ClearError();
  }
  DateSettings saved_;
};

// On the panel a range is applied inside each country: "2002 2003" gives observations 2-3 and 7-8.
// @FIRSTMAX is the later of the two starts, 2001, and @LASTMIN the earlier of the two ends, 2005.
// That leaves 1-5 in country 1 and 6-10 in country 2.
TEST_F(SampleSpecTest, TextsSelectTheirObservations) {
  // The text left in force is in upper case, has two blanks between pairs and sums up offsets, so
  // "- 2*2" becomes -4. It is not cut to the page: "1980 2010" stays as written though it selects
  // 1990-2000. A word finer than the page means the period it falls in, so 1990q3 is observation 0
  // of the annual page. A Saturday as start on a five-day page moves on to Monday: 1/6/2001 starts
  // at observation 5.
  const SpecCase cases[] = {
      // Annual 1990-2000: observation 0 is 1990.
      {PageKind::Annual, "@all", stretch(0, 10), "@ALL"},
      {PageKind::Annual, "1992 1995", stretch(2, 5), "1992 1995"},
      {PageKind::Annual, "1990 1992 1995 1996", join(stretch(0, 2), stretch(5, 6)), "1990 1992  1995 1996"},
      {PageKind::Annual, "@first+2 @last-2", stretch(2, 8), "@FIRST+2 @LAST-2"},
      {PageKind::Annual, "@first +2 @last - 2*2", stretch(2, 6), "@FIRST+2 @LAST-4"},
      {PageKind::Annual, "1995 @last", stretch(5, 10), "1995 @LAST"},
      {PageKind::Annual, "1980 2010", stretch(0, 10), "1980 2010"},
      {PageKind::Annual, "1990q3 1991q2", stretch(0, 1), "1990Q3 1991Q2"},
      {PageKind::Annual, "\"1993 1994\"", stretch(3, 4), "1993 1994"},
      // Quarterly 1990Q1-1994Q4: a year names its four quarters.
      {PageKind::Quarterly, "1991 1991", stretch(4, 7), "1991 1991"},
      {PageKind::Quarterly, "1990q2 1990q4", stretch(1, 3), "1990Q2 1990Q4"},
      {PageKind::Quarterly, "1990:2 1991:1", stretch(1, 4), "1990:2 1991:1"},
      {PageKind::Quarterly, "1992q1 1992q1+4", stretch(8, 12), "1992Q1 1992Q1+4"},
      {PageKind::Quarterly, "@last-3 @last", stretch(16, 19), "@LAST-3 @LAST"},
      // Monthly 2000M1-2001M12: an offset in months of another word counts the same.
      {PageKind::Monthly, "2000m1 2000m1+3m", stretch(0, 3), "2000M1 2000M1+3M"},
      {PageKind::Monthly, "2000m1 2000m1+3", stretch(0, 3), "2000M1 2000M1+3"},
      {PageKind::Monthly, "2001 2001", stretch(12, 23), "2001 2001"},
      {PageKind::Monthly, "2000m12 2001m2", stretch(11, 13), "2000M12 2001M2"},
      {PageKind::Monthly, "2000m1 2000m1+1q", stretch(0, 3), "2000M1 2000M1+1Q"},
      // Five-day weeks from Monday 1 January 2001: observation 5 is Monday 8 January.
      {PageKind::Daily5, "1/3/2001 1/9/2001", stretch(2, 6), "1/3/2001 1/9/2001"},
      {PageKind::Daily5, "1/6/2001 1/8/2001", stretch(5, 5), "1/6/2001 1/8/2001"},
      {PageKind::Daily5, "@first @first+6", stretch(0, 6), "@FIRST @FIRST+6"},
      // Undated: observation numbers from 1.
      {PageKind::Undated, "1 10", stretch(0, 9), "1 10"},
      {PageKind::Undated, "@first+10 @last-10", stretch(10, 89), "@FIRST+10 @LAST-10"},
      {PageKind::Undated, "5 5", stretch(4, 4), "5 5"},
      {PageKind::Undated, "1 10 21 30", join(stretch(0, 9), stretch(20, 29)), "1 10  21 30"},
      // Panel: country 1 is 2000-2005 (0-5), country 2 is 2001-2006 (6-11).
      {PageKind::Panel, "@all", stretch(0, 11), "@ALL"},
      {PageKind::Panel, "2002 2003", {2, 3, 7, 8}, "2002 2003"},
      {PageKind::Panel, "2000 2000", {0}, "2000 2000"},
      // The sections start and end on different dates: @FIRST and @LAST apply inside each.
      {PageKind::Panel, "@first @first+1", {0, 1, 6, 7}, "@FIRST @FIRST+1"},
      {PageKind::Panel, "@last-1 @last", {4, 5, 10, 11}, "@LAST-1 @LAST"},
      {PageKind::Panel, "@firstmax @lastmin", join(stretch(1, 5), stretch(6, 10)), "@FIRSTMAX @LASTMIN"},
  };
  for (const SpecCase& c : cases) {
    // Names the text of the case in failure output, as the loop shares its checks.
    SCOPED_TRACE(c.text);
    // A new page per case keeps the sample of one text from influencing the next.
    workfile page;
    make_page(page, c.page);
    // Stops here if the page itself could not be built, since the observation numbers below would
    // mean nothing.
    ASSERT_EQ(ErrorCode(), 0);
    sample s(&page);
    EXPECT_TRUE(s.Set(c.text, 0, true));
    EXPECT_EQ(ErrorCode(), 0) << ErrorMessage().str();
    ClearError();
    EXPECT_EQ(included(s), c.observations);
    EXPECT_EQ(s.Count(), static_cast<int>(c.observations.size()));
    EXPECT_EQ(s.Spec().str(), c.specAfter);
  }
}

struct BadCase {
  const char* text;
  // Printed with a mismatch, to tell which cause was expected. ErrorCode itself holds 1054.
  int code;             // the error underneath 1054
  const char* message; // the message of the 1054 error
};

TEST_F(SampleSpecTest, InvalidTextsAreErrorsInSample) {
  // Words must come in pairs, so a lone "1990" fails. Pairs must ascend without overlap: 1993
  // starts before the first pair has ended in 1995. "2005 2010" fails because no part of it lies
  // on the page.
  const BadCase cases[] = {
      {"", 41, "Error in Sample:  Illegal sample specification."},
      {"@all 1990", 41, "Error in Sample:  Illegal sample specification."},
      {"1990 1995 1993 2000", 7, "Error in Sample:  Range Error."},
      {"1995 1990", 7, "Error in Sample:  Range Error."},
      {"1990", 7, "Error in Sample:  Range Error."},
      {"2005 2010", 59,
       "Error in Sample:  Attempt to set sample outside of workfile range.\n\nStructure/Resize (from "
       "\\WORKFILE\\PROC menu) can expand the workfile range."},
      {"1990 abc", 39, "Error in Sample:  Illegal date ABC."},
      {"@foo 1995", 39, "Error in Sample:  Illegal date @FOO."},
      {"1990 1995+3x", 39, "Error in Sample:  Illegal date 1995+3X."},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    workfile page;
    make_page(page, PageKind::Annual);
    sample s(&page);
    // A valid text goes in first, so that the failing one has something it must leave untouched:
    // observations 2 to 5.
    ASSERT_TRUE(s.Set("1992 1995", 0, false));
    // Without retry the observations and the text in force stay together.
    EXPECT_FALSE(s.Set(c.text, 0, false));
    EXPECT_EQ(ErrorCode(), 1054);
    EXPECT_EQ(ErrorMessage().str(), c.message) << "underlying error " << c.code;
    EXPECT_EQ(s.Spec().str(), "1992 1995");
    EXPECT_EQ(included(s), stretch(2, 5));
    ClearError();
    // With retry the previous specification is in force again.
    EXPECT_FALSE(s.Set(c.text, 0, true));
    EXPECT_EQ(ErrorCode(), 1054);
    ClearError();
    EXPECT_EQ(s.Spec().str(), "1992 1995");
    EXPECT_EQ(s.Count(), 4);
  }
}

TEST_F(SampleSpecTest, FailedRetryFallsBackToTheWholePageWithItsOwnText) {
  sample_test::ScriptedCompiler compiler;
  // The compiler is asked with the text in upper case, so "x>0" in the sample is found under
  // "X>0". There is one value for each of the 11 years.
  compiler.conditions["X>0"] = std::vector<double>(11, 1.0);
  workfile page;
  make_page(page, PageKind::Annual);
  sample s(&page);
  ASSERT_TRUE(s.Set("1998 2000 if x>0", 0, false));
  compiler.conditions.clear();  // the previous text no longer applies either
  // Created after the first Set, so the only line it can catch comes from the fallback.
  sample_test::RecordingStatus status;
  // The new text is out of order and fails. The retry with the previous text fails as well,
  // because the compiler no longer knows X>0. What remains is the whole page under "@ALL", and the
  // call still reports the first failure.
  EXPECT_FALSE(s.Set("1995 1990", 0, true));
  EXPECT_EQ(ErrorCode(), 1054);
  ClearError();
  EXPECT_EQ(s.Spec().str(), "@ALL");
  EXPECT_EQ(s.Count(), 11);
  ASSERT_EQ(status.Texts().size(), 1u);
  // The status line names the text that was lost, which the sample itself no longer shows.
  EXPECT_NE(status.Texts()[0].find("1998 2000 IF X>0"), std::string::npos);
}

TEST_F(SampleSpecTest, OutsideWordsWarnOrFail) {
  workfile page;
  make_page(page, PageKind::Annual);
  sample s(&page);
  // With 2 as second argument a word outside the page is an error, and it arrives as 59 and not
  // wrapped in 1054. With 0, below, such a word is cut to the page: 1985 becomes 1990, observation
  // 0.
  EXPECT_FALSE(s.Set("1980 1995", 2, false));
  EXPECT_EQ(ErrorCode(), 59);
  ClearError();
  EXPECT_TRUE(s.Set("1985 1995", 0, false));
  EXPECT_EQ(included(s), stretch(0, 5));
}

TEST_F(SampleSpecTest, PageChangeThatWidensTheSampleIsReported) {
  workfile page;
  make_page(page, PageKind::Annual);
  sample_test::RecordingStatus status;
  // The page's own sample is used because Resize applies its text again. The pointer stays in use
  // across both calls.
  sample* current = page.CurrentSample();
  ASSERT_TRUE(current->Set("1996 2000", 0, false));
  ASSERT_TRUE(page.Resize(20));  // 1990-2009: the text still applies
  EXPECT_EQ(current->Spec().str(), "1996 2000");
  EXPECT_EQ(current->Count(), 5);
  EXPECT_TRUE(status.Texts().empty());
  // 1996 now lies past the last year, so the text selects nothing. Resize still succeeds without
  // an error. The sample becomes "@ALL" with four years, and only the status line tells the user.
  ASSERT_TRUE(page.Resize(4));  // 1990-1993: no longer
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(current->Spec().str(), "@ALL");
  EXPECT_EQ(current->Count(), 4);
  ASSERT_EQ(status.Texts().size(), 1u);
  EXPECT_NE(status.Texts()[0].find("1996 2000"), std::string::npos);
}

TEST_F(SampleSpecTest, ConditionsExcludeNaAndZero) {
  sample_test::ScriptedCompiler compiler;
  // Zero at observations 1 and 6 and NA at 2 exclude. Other values include, not just 1.
  compiler.conditions["X>0"] = {1, 0, dNA, 2, 5, 3, 0, 1, 1, 1};
  workfile page;
  page.InitializeUndated(10);
  sample a(&page), b(&page), c(&page);
  // A condition without a range applies to the whole page, so a and b must end up with the same
  // mask, and the text gains "@ALL".
  ASSERT_TRUE(a.Set("if x>0", 0, false));
  ASSERT_TRUE(b.Set("@all if x>0", 0, false));
  EXPECT_TRUE(a.Equals(b));
  EXPECT_EQ(included(a), std::vector<int>({0, 3, 4, 5, 7, 8, 9}));
  EXPECT_EQ(a.Spec().str(), "@ALL IF X>0");
  // The compiler gets the range text as well as the condition.
  EXPECT_EQ(compiler.lastRange, "@ALL");
  // The range gives observations 0-4, and the condition takes out 1 and 2.
  ASSERT_TRUE(c.Set("1 5 if x>0", 0, false));
  EXPECT_EQ(included(c), std::vector<int>({0, 3, 4}));
  EXPECT_EQ(c.Spec().str(), "1 5 IF X>0");
  // A condition that does not compile fails before the sample changes, so the text from the last
  // success stays.
  EXPECT_FALSE(c.Set("if y>0", 0, false));  // the compiler does not know Y
  EXPECT_EQ(ErrorCode(), 1054);
  ClearError();
  EXPECT_EQ(c.Spec().str(), "1 5 IF X>0");
}

TEST_F(SampleSpecTest, EvaluationErrorsExcludeAndAreReportedOnce) {
  using sample_test::kEvalError;
  sample_test::ScriptedCompiler compiler;
  // Evaluation fails at observations 1 and 3. Both are excluded, Set still succeeds and the error
  // is cleared, and the two failures share one status line.
  compiler.conditions["LOG(X)>0"] = {1, kEvalError, 1, kEvalError, 1};
  workfile page;
  page.InitializeUndated(5);
  sample_test::RecordingStatus status;
  sample s(&page);
  ASSERT_TRUE(s.Set("if log(x)>0", 0, false));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(included(s), std::vector<int>({0, 2, 4}));
  ASSERT_EQ(status.Texts().size(), 1u);
  EXPECT_NE(status.Texts()[0].find("in sample IF condition."), std::string::npos);
}

TEST_F(SampleSpecTest, StoredSpecificationsKeepTheirConditions) {
  sample_test::ScriptedCompiler compiler;
  compiler.conditions["X>0"] = {1, 0, 1, 1, 1, 1, 1, 1, 1, 1};
  workfile page;
  page.InitializeUndated(10);
  sample s(&page);
  // The range "2 8" is observations 1-7. The condition is zero at 1, which leaves 2-7.
  ASSERT_TRUE(s.SetStored("2 8 if x>0", 0));
  EXPECT_TRUE(s.IsTracked());
  EXPECT_EQ(s.Spec().str(), "2 8 IF X>0");
  EXPECT_EQ(included(s), stretch(2, 7));
  // The series of the condition are gone: nothing is selected, the text stays.
  ASSERT_TRUE(s.SetStored("1 10 if gone>0", 0));
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.Spec().str(), "1 10 IF GONE>0");
  // A syntax error is not tolerated, and the sample stays empty. A later plain text brings the
  // observations back.
  EXPECT_FALSE(s.SetStored("1 10 if #bad", 0));
  EXPECT_EQ(ErrorCode(), 1054);
  ClearError();
  EXPECT_EQ(s.Count(), 0);
  ASSERT_TRUE(s.SetStored("@all", 0));
  EXPECT_EQ(s.Count(), 10);
}

TEST_F(SampleSpecTest, ConditionsWithoutACompilerAreRefused) {
  workfile page;
  page.InitializeUndated(5);
  sample s(&page);
  // No ScriptedCompiler is alive in this test, so nothing can turn the condition into values.
  EXPECT_FALSE(s.Set("if x>0", 0, false));
  EXPECT_EQ(ErrorCode(), 1054);
  ClearError();
  EXPECT_EQ(s.Spec().str(), "@ALL");
}

TEST_F(SampleSpecTest, NamedSampleIsCombinedWithTheCondition) {
  sample_test::ScriptedCompiler compiler;
  compiler.conditions["X>0"] = std::vector<double>(11, 1.0);
  // The key is the exact text the combination produces: the named sample's condition first, each
  // part in parentheses. Zeros at observations 2 and 10 leave 11 - 2 = 9.
  compiler.conditions["(X>0) AND (Y>0)"] = {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0};
  workfile page;
  make_page(page, PageKind::Annual);
  auto s1 = std::make_unique<sample>(&page);
  ASSERT_TRUE(s1->Set("1990 2000 if x>0", 0, false));
  // The name is set before the page takes ownership, because the pointer is empty after the move
  // and "s1" is looked up on the page.
  s1->SetName("S1", false);
  page.AddObject(std::move(s1));
  sample s(&page);
  // The name is replaced by the range and condition behind it. Without a second condition, as
  // further down, the stored one is taken over without parentheses.
  ASSERT_TRUE(s.Set("s1 if y>0", 0, false));
  EXPECT_EQ(s.Spec().str(), "1990 2000 IF (X>0) AND (Y>0)");
  EXPECT_EQ(s.Count(), 9);
  ASSERT_TRUE(s.Set("s1", 0, false));
  EXPECT_EQ(s.Spec().str(), "1990 2000 IF X>0");
}

TEST_F(SampleSpecTest, DisplayFormsResolveTheWords) {
  workfile page;
  make_page(page, PageKind::Quarterly);
  sample s(&page);
  // A new sample has the text "@ALL", which the display form turns into the first and last
  // quarter.
  EXPECT_EQ(s.GetSpec(true).str(), "1990:1 1994:4");
  ASSERT_TRUE(s.Set("@first+2 @last-2", 0, false));
  // Two quarters after 1990:1 is 1990:3, and two before 1994:4 is 1994:2.
  EXPECT_EQ(s.GetSpec(true).str(), "1990:3 1994:2");
  // Words written with a point or a Q both come out with the delimiter of the current settings.
  EXPECT_EQ(s.DisplaySpec(false, "1990.1 1991Q2").str(), "1990:1 1991:2");
  CurrentDateSettings().frequencyDelimiter = 1;
  // Text outside quotes is put in lower case, but the quoted "A" keeps its case, since it is a
  // value to compare with.
  EXPECT_EQ(s.DisplaySpec(true, "1990:1 1991:2 IF X>\"A\"").str(), "1990Q1 1991Q2 if x>\"A\"");
}

TEST_F(SampleSpecTest, HeaderLinesShowTheAdjustedRange) {
  workfile page;
  make_page(page, PageKind::Annual);
  sample s(&page);
  ASSERT_TRUE(s.Set("1990 2000", 0, false));
  uint8_t* mask = s.MutableMask();
  // The mask loses 1990 and 1991 after the text was set. The header compares the two: the included
  // range now starts in 1992, so it returns 1 and says adjusted.
  mask[0] = mask[1] = 0;
  s.ClearMask(true, true);
  vstring line1, line2;
  EXPECT_EQ(s.DescribeHeader(&line1, &line2, false), 1);
  EXPECT_EQ(line1.str(), "Sample (adjusted): 1992 2000");
  EXPECT_EQ(line2.str(), "Included observations: 9 after adjustments");
  sample t(&page);
  ASSERT_TRUE(t.Set("1990 2000", 0, false));
  // A hole in the middle leaves both ends in place, so nothing counts as adjusted although the
  // number falls to 10. The last argument changes the word to cases.
  t.MutableMask()[5] = 0;
  t.ClearMask(true, true);
  EXPECT_EQ(t.DescribeHeader(&line1, &line2, true), 0);
  EXPECT_EQ(line1.str(), "Sample: 1990 2000");
  EXPECT_EQ(line2.str(), "Included cases: 10");
}

TEST_F(SampleSpecTest, PanelHeaderLinesSpanTheSections) {
  workfile page;
  make_page(page, PageKind::Panel);
  sample s(&page);
  vstring line1, line2;
  // The range goes from the earliest start to the latest end of the two countries, 2000 to 2006,
  // although neither of them covers it alone.
  EXPECT_EQ(s.DescribeHeader(&line1, &line2, false), 0);
  EXPECT_EQ(line1.str(), "Sample: 2000 2006");
  EXPECT_EQ(line2.str(), "Included observations: 12");
  sample t(&page);
  ASSERT_TRUE(t.Set("2000 2006", 0, false));
  t.MutableMask()[0] = 0;   // country 1 loses 2000
  t.MutableMask()[11] = 0;  // country 2 loses 2006
  // Both countries now cover 2001-2005, so the common range is narrower than the text: 12
  // observations less the two removed.
  t.ClearMask(true, true);
  EXPECT_EQ(t.DescribeHeader(&line1, &line2, false), 1);
  EXPECT_EQ(line1.str(), "Sample (adjusted): 2001 2005");
  EXPECT_EQ(line2.str(), "Included observations: 10 after adjustments");
  sample u(&page);
  // @first+1 is 2001 in one country and 2002 in the other, so the header shows the words and not a
  // date.
  ASSERT_TRUE(u.Set("@first+1 @last", 0, false));
  EXPECT_EQ(u.DescribeHeader(&line1, &line2, false), 0);
  EXPECT_EQ(line1.str(), "Sample: @first+1 @last");
}

}  // namespace
