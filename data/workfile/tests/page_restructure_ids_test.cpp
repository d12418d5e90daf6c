// Restructuring pages by identifier series: before/after pages checked value by value, the
// identifier checks and their errors, and the range points.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_restructure.h"
#include "data/workfile/page_restructure_range.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/tests/workfile_test_pages.h"
#include "platform/tabrixcommon/na.h"

namespace {

using workfile_test::day_of;

// Registers itself as the object environment for as long as it lives, so restructuring code asks
// this object whether a program is running and what the user answers. AskYesNo keeps each question
// text, which lets a test check both the wording and the number of questions.
class Environment : public ObjectEnvironment {
public:
  Environment() { set_object_environment(this); }
  ~Environment() override { set_object_environment(nullptr); }
  bool ProgramRunning() const override { return program; }
  int AskYesNo(const vstring& q) override {
    questions.push_back(q.str());
    return answer;
  }
  // With true, identifier problems end in an error code. Tests that expect a question set it to
  // false first.
  bool program = true;
  // 6 lets the restructure go on. Tests that cancel set 7 and then expect error 999.
  int answer = 6;
  std::vector<std::string> questions;
};

class RestructureByIds : public ::testing::Test {
protected:
  // The error code is read through free functions and outlives a single page, so it is cleared on
  // both sides of a test.
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }

  // Stores values[i] at observation i, so callers first initialize the page with as many
  // observations as there are values. The raw pointer is taken before the move, which empties s;
  // the page owns the series from then on.
  series* Numeric(const char* name, const std::vector<double>& values) {
    auto s = std::make_unique<series>(page);
    s->SetName(name, false);
    for (size_t i = 0; i < values.size(); ++i) s->SetValue(static_cast<int>(i), values[i]);
    series* raw = s.get();
    page.AddObject(std::move(s));
    return raw;
  }
  seriesAlpha* Alpha(const char* name, const std::vector<std::string>& values) {
    auto s = std::make_unique<seriesAlpha>(page, 8);
    s->SetName(name, false);
    for (size_t i = 0; i < values.size(); ++i) s->SetText(static_cast<int>(i), vstring(values[i]));
    seriesAlpha* raw = s.get();
    page.AddObject(std::move(s));
    return raw;
  }
  // Gives null for a name that is not on the page. The cast is unchecked, so the name must belong
  // to a series.
  series* Get(const char* name) { return static_cast<series*>(page.FindObject(name, 0, false)); }
  // Reads ObsCount at the time of the call, so after a restructure the length of the result also
  // shows how many observations were removed or inserted. The series must exist, since s is used
  // without a null test.
  std::vector<double> Values(const char* name) {
    series* s = Get(name);
    std::vector<double> out;
    for (int i = 0; i < page.ObsCount(); ++i) out.push_back(s->Value(i));
    return out;
  }
  // Two countries: 1 observed 2000-2005, 2 observed 2002-2007; X = country * 100 + year - 2000.
  void TwoCountries() {
    // Country 1 goes in backwards, from 2005 down to 2000, so X starts 105, 104 and so on to 100,
    // followed by 202 to 207. A test can therefore tell a sorted page from an untouched one.
    std::vector<double> country, year, x;
    for (int y = 2005; y >= 2000; --y) country.push_back(1), year.push_back(day_of(y, 1, 1)), x.push_back(100 + y - 2000);
    for (int y = 2002; y <= 2007; ++y) country.push_back(2), year.push_back(day_of(y, 1, 1)), x.push_back(200 + y - 2000);
    ASSERT_TRUE(page.InitializeUndated(12));
    Numeric("COUNTRY", country);
    Numeric("YEAR", year);
    Numeric("X", x);
  }

  // Declared before page because members are destroyed in reverse order: the page goes away while
  // the environment is still registered.
  Environment env;
  workfile page;
};

const double NA = dNA;

// Two NA values at the same position count as equal through IsNA, without relying on how NA
// behaves under ==. NA against a number is a mismatch, and so are different lengths.
bool same(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i] || (IsNA(a[i]) && IsNA(b[i])))) return false;
  return true;
}

// X holds the month number of its date, so 1 to 5 in order proves that values moved together with
// their dates. January to May has no hole, which is why the page can drop the irregular structure
// and use frequency code 13, monthly.
TEST_F(RestructureByIds, DateSeriesWithoutGapsMakesARegularPageInDateOrder) {
  ASSERT_TRUE(page.InitializeUndated(5));
  Numeric("DT", {day_of(2000, 3, 1), day_of(2000, 1, 1), day_of(2000, 2, 1), day_of(2000, 5, 1), day_of(2000, 4, 1)});
  Numeric("X", {3, 1, 2, 5, 4});
  ASSERT_TRUE(restructure_page_by_ids(page, "", "DT", nullptr)) << ErrorCode();
  EXPECT_FALSE(page.Structure()->UseIrregular());
  EXPECT_EQ(page.FrequencyCode(), 13);
  EXPECT_EQ(page.Structure()->ObsDate(0, false).day, day_of(2000, 1, 1));
  EXPECT_TRUE(same(Values("X"), {1, 2, 3, 4, 5}));
  EXPECT_NE(Get("DT"), nullptr);  // the user's date series stays
}

// March is absent. The frequency is still found to be monthly, but the four observations stay
// four, because nothing in this call asks for the missing month to be inserted.
TEST_F(RestructureByIds, DateSeriesWithAGapStaysDatedBySeries) {
  ASSERT_TRUE(page.InitializeUndated(4));
  Numeric("DT", {day_of(2000, 1, 1), day_of(2000, 2, 1), day_of(2000, 4, 1), day_of(2000, 5, 1)});
  Numeric("X", {1, 2, 4, 5});
  ASSERT_TRUE(restructure_page_by_ids(page, "", "DT", nullptr)) << ErrorCode();
  EXPECT_TRUE(page.Structure()->IsDatedIrregular());
  EXPECT_EQ(page.FrequencyCode(), 13);
  EXPECT_EQ(page.ObsCount(), 4);
}

// The plain numbers 2000 to 2002 are taken as years, so observation 0 lands on January 1, 2000
// with frequency code 10, annual.
TEST_F(RestructureByIds, YearSeriesIsReadAsAnnualDates) {
  ASSERT_TRUE(page.InitializeUndated(3));
  Numeric("YR", {2002, 2000, 2001});
  Numeric("X", {2, 0, 1});
  ASSERT_TRUE(restructure_page_by_ids(page, "", "YR", nullptr)) << ErrorCode();
  EXPECT_EQ(page.FrequencyCode(), 10);
  EXPECT_EQ(page.Structure()->ObsDate(0, false).day, day_of(2000, 1, 1));
  EXPECT_TRUE(same(Values("X"), {0, 1, 2}));
  EXPECT_EQ(page.FindObject("DATEID", 0, false), nullptr);  // made for the restructure, gone with it
}

TEST_F(RestructureByIds, LaggedDateMemberReadsTheEarlierObservation) {
  ASSERT_TRUE(page.InitializeUndated(3));
  Numeric("YR", {2000, 2001, 2002});
  Numeric("X", {0, 1, 2});
  // YR(1) at observation i is YR at i + 1: the last observation has no date and is dropped.
  IdRestructureRequest request;
  request.dateIds = "YR(1)";
  // YR(1) yields 2001, 2002 and NA. In a program an NA date without this flag ends in error 1043,
  // as NaDatesNeedDropNaInAProgram shows.
  request.dropNA = true;
  ASSERT_TRUE(restructure_page_by_ids(page, request)) << ErrorCode();
  EXPECT_EQ(page.FrequencyCode(), 10);
  EXPECT_EQ(page.Structure()->ObsDate(0, false).day, day_of(2001, 1, 1));
  EXPECT_TRUE(same(Values("X"), {0, 1}));
}

// Country 1 was entered backwards and must come out as 100 to 105. Country 2 follows with its own
// years, so the two sections cover different periods and no observation is added.
TEST_F(RestructureByIds, DatedPanelSortedByCountryThenDate) {
  TwoCountries();
  ASSERT_TRUE(restructure_page_by_ids(page, "COUNTRY", "YEAR", nullptr)) << ErrorCode();
  EXPECT_TRUE(page.IsPanel());
  EXPECT_EQ(page.ObsCount(), 12);
  EXPECT_TRUE(same(Values("X"), {100, 101, 102, 103, 104, 105, 202, 203, 204, 205, 206, 207}));
  EXPECT_EQ(page.Structure()->SectionCount(), 2);
}

TEST_F(RestructureByIds, BalancingBothEndsInsertsThePeriodsEachCountryLacks) {
  TwoCountries();
  // The question is put only outside a program; the default answer 6 then lets the insertion go
  // ahead.
  env.program = false;
  IdRestructureRequest request;
  request.crossIds = "country";
  request.dateIds = "year";
  // The earliest date over all sections is 2000 and the latest is 2007, so each country is
  // stretched to 8 years. That makes 16 observations against the existing 12, hence the 4 in the
  // question.
  request.start = "@FIRSTALL";
  request.end = "@LASTALL";
  request.balanceStart = request.balanceEnd = true;
  ASSERT_TRUE(restructure_page_by_ids(page, request)) << ErrorCode();
  ASSERT_EQ(env.questions.size(), 1u);
  EXPECT_EQ(env.questions[0], "Resize involves inserting 4 observations.\n\nContinue?");
  ASSERT_EQ(page.ObsCount(), 16);
  // Country 1 lacks 2006 and 2007 and country 2 lacks 2000 and 2001, so the four NA values sit
  // side by side where the sections meet. The identifier series are filled in for the inserted
  // rows, while X stays NA.
  EXPECT_TRUE(same(Values("X"), {100, 101, 102, 103, 104, 105, NA, NA, NA, NA, 202, 203, 204, 205, 206, 207}));
  EXPECT_TRUE(same(Values("COUNTRY"), {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
  std::vector<double> years;
  for (int c = 0; c < 2; ++c)
    for (int y = 2000; y <= 2007; ++y) years.push_back(day_of(y, 1, 1));
  EXPECT_TRUE(same(Values("YEAR"), years));
  EXPECT_TRUE(page.Structure()->Irregular()->IsRegularPanel());
}

// Both ends are plain years and apply to each section alike: 2003 and 2004 survive in both
// countries, leaving 4 of the 12 observations. No balancing is requested, so nothing is inserted.
TEST_F(RestructureByIds, AbsoluteRangeRemovesObservationsOutsideIt) {
  TwoCountries();
  IdRestructureRequest request;
  request.crossIds = "COUNTRY";
  request.dateIds = "YEAR";
  request.start = "2003";
  request.end = "2004";
  ASSERT_TRUE(restructure_page_by_ids(page, request)) << ErrorCode();
  EXPECT_TRUE(same(Values("X"), {103, 104, 203, 204}));
}

TEST_F(RestructureByIds, SectionOutsideTheRangeIsRemovedOrRebuilt) {
  TwoCountries();
  env.program = false;
  IdRestructureRequest request;
  request.crossIds = "COUNTRY";
  request.dateIds = "YEAR";
  request.start = "2006";
  request.end = "2007";
  ASSERT_TRUE(restructure_page_by_ids(page, request)) << ErrorCode();
  ASSERT_EQ(env.questions.size(), 1u);
  // Country 1 ends in 2005 and loses all 6 observations, which is the one section removed
  // completely. Country 2 loses 2002 to 2005, another 4, giving 10.
  EXPECT_EQ(env.questions[0],
            "Resize involves removing 10 observations (1 cross sections will be removed completely).\nContinue?");
  EXPECT_TRUE(same(Values("X"), {206, 207}));
}

TEST_F(RestructureByIds, FirstPlusTwoDropsTheFirstTwoObservationsOfEachSection) {
  TwoCountries();
  IdRestructureRequest request;
  request.crossIds = "COUNTRY";
  request.dateIds = "YEAR";
  // The offset counts from each section's own first observation, so country 1 starts in 2002 and
  // country 2 in 2004. The end is left at its default and nothing is cut there.
  request.start = "@FIRST+2";
  ASSERT_TRUE(restructure_page_by_ids(page, request)) << ErrorCode();
  EXPECT_TRUE(same(Values("X"), {102, 103, 104, 105, 204, 205, 206, 207}));
}

TEST_F(RestructureByIds, RangeThatRemovesEverythingFailsAndLeavesThePage) {
  TwoCountries();
  IdRestructureRequest request;
  request.crossIds = "COUNTRY";
  request.dateIds = "YEAR";
  request.start = "1990";
  request.end = "1991";
  EXPECT_FALSE(restructure_page_by_ids(page, request));
  EXPECT_EQ(ErrorCode(), kErrRemovesAllData);
  EXPECT_EQ(page.ObsCount(), 12);
  // 105 is the first value as entered, before any sorting. Finding it here shows that the failed
  // call did not even reorder the page.
  EXPECT_EQ(Get("X")->Value(0), 105);
}

// Without a date identifier there is no calendar to continue T past 2, the highest value seen, so
// one step beyond the last is refused.
TEST_F(RestructureByIds, UndatedPanelCannotReachBeyondObservedValues) {
  ASSERT_TRUE(page.InitializeUndated(4));
  Numeric("FIRM", {1, 1, 2, 2});
  Numeric("T", {1, 2, 1, 2});
  IdRestructureRequest request;
  request.crossIds = "FIRM T";
  request.end = "@LAST+1";
  EXPECT_FALSE(restructure_page_by_ids(page, request));
  EXPECT_EQ(ErrorCode(), kErrBeyondObservedIds);
}

// The pair 1, 2000 occurs twice. Without createId this is error 1051 in a program; with it, CELLID
// counts within each pair, giving 1, 2 for the repeated one and 1 for the other two.
TEST_F(RestructureByIds, DuplicateIdentifiersFailOrGetACellId) {
  ASSERT_TRUE(page.InitializeUndated(4));
  Numeric("FIRM", {1, 1, 2, 2});
  Numeric("YR", {2000, 2000, 2000, 2001});
  EXPECT_FALSE(restructure_page_by_ids(page, "FIRM YR", "", nullptr));
  EXPECT_EQ(ErrorCode(), 1051);
  ClearError();
  IdRestructureRequest request;
  request.crossIds = "FIRM YR";
  request.createId = true;
  ASSERT_TRUE(restructure_page_by_ids(page, request)) << ErrorCode();
  EXPECT_TRUE(same(Values("CELLID"), {1, 2, 1, 1}));
  // FIRM, YR and the added CELLID. YR was passed as a cross-section identifier, so the page does
  // not become dated.
  EXPECT_EQ(page.Structure()->Irregular()->IdCount(), 3);
  EXPECT_FALSE(page.Structure()->IsDatedIrregular());
}

// FIRM alone repeats the value 1 once, hence one duplicate. Answering no returns false with code
// 999 rather than the duplicate error 1051 used in a program.
TEST_F(RestructureByIds, DuplicateQuestionNoCancelsSilently) {
  ASSERT_TRUE(page.InitializeUndated(3));
  Numeric("FIRM", {1, 1, 2});
  env.program = false;
  env.answer = 7;
  IdRestructureRequest request;
  request.crossIds = "FIRM";
  EXPECT_FALSE(restructure_page_by_ids(page, request));
  EXPECT_EQ(ErrorCode(), 999);
  ASSERT_EQ(env.questions.size(), 1u);
  EXPECT_EQ(env.questions[0],
            "Indicies do not uniquely identify observations.\n1 duplicate(s) found.\n\nCreate CELLID series to "
            "identify observations?");
}

// The first call must leave all 4 observations in place so that the second can work on the same
// page. With dropNA the row holding 9 goes, and the remaining dates 2000, 2002, 2001 are sorted
// into an annual page.
TEST_F(RestructureByIds, NaDatesNeedDropNaInAProgram) {
  ASSERT_TRUE(page.InitializeUndated(4));
  Numeric("DT", {day_of(2000, 1, 1), NA, day_of(2002, 1, 1), day_of(2001, 1, 1)});
  Numeric("X", {0, 9, 2, 1});
  EXPECT_FALSE(restructure_page_by_ids(page, "", "DT", nullptr));
  EXPECT_EQ(ErrorCode(), 1043);
  EXPECT_EQ(page.ObsCount(), 4);
  ClearError();
  IdRestructureRequest request;
  request.dateIds = "DT";
  request.dropNA = true;
  ASSERT_TRUE(restructure_page_by_ids(page, request)) << ErrorCode();
  EXPECT_EQ(page.FrequencyCode(), 10);
  EXPECT_TRUE(same(Values("X"), {0, 1, 2}));
}

TEST_F(RestructureByIds, DateQuestionCountsNaAndInvalidValues) {
  ASSERT_TRUE(page.InitializeUndated(5));
  // Two NA values and one number that is no valid date, -1000, are counted separately in the
  // question.
  Numeric("DT", {day_of(2000, 1, 1), NA, NA, -1000, day_of(2001, 1, 1)});
  env.program = false;
  env.answer = 7;
  IdRestructureRequest request;
  request.dateIds = "DT";
  EXPECT_FALSE(restructure_page_by_ids(page, request));
  EXPECT_EQ(ErrorCode(), 999);
  ASSERT_FALSE(env.questions.empty());
  EXPECT_EQ(env.questions[0], "Date series has 2 NA's and 1 invalid dates.\n\nRemove these observations and continue?");
}

TEST_F(RestructureByIds, NaCrossSectionIdentifiersDropOrFormAGroup) {
  ASSERT_TRUE(page.InitializeUndated(4));
  Numeric("FIRM", {2, NA, 1, 1});
  Numeric("T", {1, 1, 1, 2});
  Numeric("X", {21, 99, 11, 12});
  ASSERT_TRUE(restructure_page_by_ids(page, "FIRM T", "", nullptr)) << ErrorCode();
  EXPECT_TRUE(same(Values("X"), {11, 12, 21, 99}));  // NA stays, as the last group
  // This second call runs on the page the first one already sorted. Only the row with 99, whose
  // FIRM is NA, is left to disappear.
  IdRestructureRequest request;
  request.crossIds = "FIRM T";
  request.dropNA = true;
  ASSERT_TRUE(restructure_page_by_ids(page, request)) << ErrorCode();
  EXPECT_TRUE(same(Values("X"), {11, 12, 21}));
}

// Each REGION value occurs with just one COUNTRY value, N1 and N2 with N, S1 and S2 with S, so
// COUNTRY adds no dimension. The message names the redundant identifier first.
TEST_F(RestructureByIds, NestedIdentifierIsAnIllegalPanel) {
  ASSERT_TRUE(page.InitializeUndated(4));
  Alpha("REGION", {"N1", "N2", "S1", "S2"});
  Alpha("COUNTRY", {"N", "N", "S", "S"});
  EXPECT_FALSE(restructure_page_by_ids(page, "REGION COUNTRY", "", nullptr));
  EXPECT_EQ(ErrorCode(), 1071);
  EXPECT_EQ(CurrentErrorState().name.str(), "COUNTRY is nested within REGION");
}

TEST_F(RestructureByIds, MonthlyFrequencyOnWeeklyDatesHasDuplicates) {
  ASSERT_TRUE(page.InitializeUndated(3));
  // All three dates fall in January 2001, so at the forced monthly frequency they share one period
  // and fail with error 1060.
  Numeric("DT", {day_of(2001, 1, 1), day_of(2001, 1, 8), day_of(2001, 1, 15)});
  FreqSpec monthly;
  freq_spec_for_code(monthly, 13, DatePair());
  IdRestructureRequest request;
  request.dateIds = "DT";
  request.freq = &monthly;
  EXPECT_FALSE(restructure_page_by_ids(page, request));
  EXPECT_EQ(ErrorCode(), 1060);
}

// A lag is refused in a cross-section identifier, although
// LaggedDateMemberReadsTheEarlierObservation shows a date identifier accepting one.
TEST_F(RestructureByIds, LagsAndUnknownSeriesAreRefused) {
  ASSERT_TRUE(page.InitializeUndated(3));
  Numeric("FIRM", {1, 2, 3});
  EXPECT_FALSE(restructure_page_by_ids(page, "FIRM(-1)", "", nullptr));
  EXPECT_EQ(ErrorCode(), 1040);
  ClearError();
  EXPECT_FALSE(restructure_page_by_ids(page, "NOSUCH", "", nullptr));
  EXPECT_EQ(ErrorCode(), 6);
}

TEST_F(RestructureByIds, OwnDatesSwitchFiveDayToSevenDayInsertsWeekends) {
  ASSERT_TRUE(page.InitializeDated(18, "1/5/2001", 3));  // Friday, Monday, Tuesday
  Numeric("X", {1, 2, 3});
  IdRestructureRequest request;
  request.dateIds = "@DATE";
  FreqSpec daily7;
  freq_spec_for_code(daily7, 19, DatePair());
  // The request holds only a pointer, so daily7 has to stay alive until the call returns.
  request.freq = &daily7;
  // Friday and Monday are neighbours on the five-day page. On the seven-day calendar Saturday and
  // Sunday lie between them, and fillMiddle adds those two as NA, turning 3 observations into 5.
  request.fillMiddle = request.balanceStart = request.balanceEnd = true;
  request.notRegular = false;
  ASSERT_TRUE(restructure_page_by_ids(page, request)) << ErrorCode();
  EXPECT_EQ(page.FrequencyCode(), 19);
  EXPECT_FALSE(page.Structure()->UseIrregular());
  EXPECT_TRUE(same(Values("X"), {1, NA, NA, 2, 3}));
  EXPECT_EQ(page.FindObject("DATEID", 0, false), nullptr);
}

// One input for parse_range_point. When ok is false, type and offset are not compared.
struct PointCase {
  const char* text;
  bool ok;
  int type;
  int offset;
};

// An offset needs a sign directly after the keyword, so a blank or a bare digit is rejected. After
// the sign, digits are read as far as they go: +3abc gives 3 and +a gives 0. Keywords match in
// either case.
TEST(RangePoint, KeywordsAndOffsets) {
  const PointCase cases[] = {
      {"@first", true, kPointFirst, 0},      {"@FIRST+2", true, kPointFirst, 2},
      {"@FIRST 3", false, 0, 0},             {"@FIRST33", false, 0, 0},
      {"@FIRST+3abc", true, kPointFirst, 3}, {"@LAST+a", true, kPointLast, 0},
      {"@LASTALL-1", true, kPointLastAll, -1}, {"@FIRSTALL", true, kPointFirstAll, 0},
      {"2003", false, 0, 0},  // a date needs a frequency
  };
  for (const PointCase& c : cases) {
    // Clears the code left by the previous case, so the check below sees only this one.
    ClearError();
    RangePoint p;
    EXPECT_EQ(parse_range_point(p, vstring(c.text), nullptr, false), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(p.type, c.type) << c.text;
      EXPECT_EQ(p.offset, c.offset) << c.text;
    } else {
      EXPECT_EQ(ErrorCode(), kErrBadRangePoint) << c.text;
    }
  }
  // This test does not use the fixture, so it cleans up the error state itself.
  ClearError();
}

}  // namespace
