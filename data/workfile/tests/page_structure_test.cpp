// Page structures: labels and dates of observations for every kind of frequency, the
// observation of a date, and pages structured by identifier series (dated irregular, panel,
// indexed).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/date_settings.h"
#include "core/errors/error_state.h"
#include "core/base/obs_date_format.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"

namespace {

// Goes through a DatePair and keeps only its day part, so any time of day is dropped. The result
// is a double because that is what a series stores: it can go straight into a date identifier,
// while tests that build a DatePair cast it back to int.
double day_number(int y, int m, int d) {
  DatePair p;
  date_from_ymd(p, y, m, d, false);
  return p.day;
}

// Observations count from 0, so label(s, 2) is the text of the third period.
std::string label(const WFStructure& s, int i) { return s.ObsLabel(i, 0).str(); }

class PageStructureTest : public ::testing::Test {
protected:
  // Labels depend on process-wide date settings, so each test starts from default ones. The
  // settings found are saved first, and the error state is emptied so that an error left by an
  // earlier test cannot be taken for one of this test.
  void SetUp() override {
    ClearError();
    saved_ = CurrentDateSettings();
    CurrentDateSettings() = DateSettings{};
  }
  // Runs even when an ASSERT has ended the test body early, so changed settings do not reach the
  // next test.
  void TearDown() override {
    CurrentDateSettings() = saved_;
    ClearError();
  }
  DateSettings saved_;
};

// One row of the table below. The labels are those of observations 0, 2 and obs - 1, so in a row
// of three observations the third and the last are the same text.
struct RegularCase {
  int code;
  const char* start;
  int obs;
  const char* first;
  const char* third;
  const char* last;
  const char* range;  // the first period's start and the last period's end
};

TEST_F(PageStructureTest, RegularPagesLabelEveryFrequency) {
  // Index 2 shows whether stepping carries over correctly. Four half-years from 1990S2 are 1990:2,
  // 1991:1, 1991:2 and 1992:1, so index 2 gives "1991:2". For five-day weeks 1/5/2001 is a Friday:
  // index 1 is Monday 1/8 and index 2 is Tuesday 1/9, whereas seven-day weeks reach only 1/7.
  const RegularCase cases[] = {
      {10, "1990", 11, "1990", "1992", "2000", "1990 2000"},
      {11, "1990S2", 4, "1990:2", "1991:2", "1992:1", "1990:2 1992:1"},
      {12, "1990Q1", 8, "1990:1", "1990:3", "1991:4", "1990:1 1991:4"},
      {13, "1990M11", 4, "1990:11", "1991:01", "1991:02", "1990:11 1991:02"},
      // Weekly: the last week ends on its Sunday.
      {17, "1/1/2001", 3, "1/01/2001", "1/15/2001", "1/15/2001", "1/01/2001 1/21/2001"},
      // Five-day from a Friday: Monday and Tuesday follow.
      {18, "1/5/2001", 3, "1/05/2001", "1/09/2001", "1/09/2001", "1/05/2001 1/09/2001"},
      {19, "1/5/2001", 3, "1/05/2001", "1/07/2001", "1/07/2001", "1/05/2001 1/07/2001"},
      {39, "1", 5, "1", "3", "5", "1 5"},
  };
  for (const RegularCase& c : cases) {
    SCOPED_TRACE(c.code);
    workfile page;
    // Code 39 has no calendar, so its page is built from the count alone and no start text is
    // parsed.
    if (c.code == 39) ASSERT_TRUE(page.InitializeUndated(c.obs));
    else ASSERT_TRUE(page.InitializeDated(c.code, c.start, c.obs));
    const WFStructure& s = *page.Structure();
    EXPECT_EQ(s.Range(), c.obs);
    EXPECT_EQ(page.FrequencyCode(), c.code);
    EXPECT_EQ(label(s, 0), c.first);
    EXPECT_EQ(label(s, 2), c.third);
    EXPECT_EQ(label(s, c.obs - 1), c.last);
    EXPECT_EQ(s.RangeText().str(), c.range);
    EXPECT_EQ(s.Describe().str(), c.range);
    // Date to observation and back, for every observation and both directions.
    for (int i = 0; i < c.obs; ++i) {
      // The flag of ObsDate picks the start (false) or the end (true) of the period. Both ends lie
      // inside the same period, so both must map back to observation i.
      EXPECT_EQ(s.ObsOfDate(s.ObsDate(i, false), false), i);
      EXPECT_EQ(s.ObsOfDate(s.ObsDate(i, true), false), i);
    }
    EXPECT_FALSE(s.IsPanel());
    // The second argument is an offset from the first, and the sum has to lie from 0 to obs - 1.
    // With 11 observations 0 + 10 exists, while 0 + 11 and 0 - 1 do not.
    EXPECT_TRUE(s.HasObs(0, c.obs - 1));
    EXPECT_FALSE(s.HasObs(0, c.obs));
    EXPECT_FALSE(s.HasObs(0, -1));
  }
}

TEST_F(PageStructureTest, FrequencyLetterAndDayFirstSettings) {
  workfile page;
  ASSERT_TRUE(page.InitializeDated(12, "1990Q3", 4));
  const WFStructure& s = *page.Structure();
  // The last argument chooses between the letter form "1990Q3" and the colon form. Counting from
  // 1990Q3, observation 2 is two quarters on, which crosses the year end and gives 1991:1.
  EXPECT_EQ(FormatObsDate(s.Frequency(), s.ObsDate(0, false), 0, 0, true).str(), "1990Q3");
  EXPECT_EQ(FormatObsDate(s.Frequency(), s.ObsDate(2, false), 0, 0, false).str(), "1991:1");
  workfile daily;
  ASSERT_TRUE(daily.InitializeDated(19, "3/5/2001", 2));
  // The start text is read month first, as 5 March. A 1 as fourth argument writes the day before
  // the month, so the same date comes out as "5/03/2001".
  EXPECT_EQ(FormatObsDate(daily.Frequency(), daily.Structure()->ObsDate(0, false), 0, 1, false).str(), "5/03/2001");
  // A missing date formats as an empty text, so callers need no test of their own before
  // formatting.
  EXPECT_EQ(FormatObsDate(daily.Frequency(), kMissingDatePair, 0, 0, false).str(), "");
}

TEST_F(PageStructureTest, IntradayPageStepsByItsInterval) {
  workfile page;
  ASSERT_TRUE(page.InitializeDated(20, "1/1/2001", 4));  // 12-hour periods
  const WFStructure& s = *page.Structure();
  // Steps of 12 hours from midnight put observation 1 at noon of the same day and observation 2 at
  // midnight of the next, so the day has to advance with the time.
  EXPECT_EQ(label(s, 1), "1/01/2001 12:00");
  EXPECT_EQ(label(s, 2), "1/02/2001 00:00");
  const DatePair end = s.ObsDate(0, true);
  // A period's end is inclusive: it is the last millisecond before the next period starts, here
  // 43200000 - 1 = 43199999.
  EXPECT_EQ(end.ms, 12 * 3600000 - 1);
}

// A page whose observations are dated by a series (annual, with gaps and two cross-sections).
class IdPage {
public:
  // Builds an undated page with one observation per element of years and two series that can serve
  // as identifiers; nothing is structured until Structure is called. An empty section list gives
  // every observation section 1; otherwise it needs at least as many elements as years. Dates are
  // 1 January of each year.
  IdPage(const std::vector<double>& section, const std::vector<int>& years, int freqCode = 10) {
    page.InitializeUndated(static_cast<int>(years.size()));
    auto ids = std::make_unique<series>(page);
    auto dates = std::make_unique<series>(page);
    for (size_t i = 0; i < years.size(); ++i) {
      ids->SetValue(static_cast<int>(i), section.empty() ? 1 : section[i]);
      dates->SetValue(static_cast<int>(i), day_number(years[i], 1, 1));
    }
    ids->SetName("CROSSID", false);
    dates->SetName("DATEID", false);
    // The raw pointers are taken before the moves below empty the unique_ptrs. From then on the
    // page owns the series, so the pointers are good only as long as the page keeps them.
    crossId = ids.get();
    dateId = dates.get();
    page.AddObject(std::move(ids));
    page.AddObject(std::move(dates));
    freq_spec_for_code(freq, freqCode, DatePair());
  }
  // The date identifier goes last, after the cross-section identifier if there is one. The true
  // flag and the frequency belong to a date identifier; the indexed page further down passes false
  // and nullptr instead.
  bool Structure(bool panel) {
    std::vector<IdSeriesRef> refs;
    if (panel) refs.push_back({crossId, "CROSSID"});
    refs.push_back({dateId, "DATEID"});
    return page.StructureByIds(refs, true, &freq);
  }
  workfile page;
  series* crossId = nullptr;
  series* dateId = nullptr;
  // Read when Structure runs, not when the page is built, so a test may replace it in between.
  FreqSpec freq;
};

TEST_F(PageStructureTest, DatedIrregularPageMapsDatesBothWays) {
  IdPage p({}, {1990, 1992, 1993, 1997});
  ASSERT_TRUE(p.Structure(false));
  const WFStructure& s = *p.page.Structure();
  EXPECT_TRUE(s.IsDatedIrregular());
  EXPECT_EQ(s.SectionCount(), 1);
  EXPECT_EQ(label(s, 0), "1990");
  EXPECT_EQ(label(s, 3), "1997");
  EXPECT_EQ(s.Describe().str(), "1990 1997 (irregular)");
  // Before and after the page the grid continues by periods of the frequency.
  EXPECT_EQ(FormatObsDate(s.Frequency(), s.ObsDate(-1, false)).str(), "1989");
  EXPECT_EQ(FormatObsDate(s.Frequency(), s.ObsDate(4 + 2, false)).str(), "2000");
  // Observation 1 is 1992, two years after 1990: the year 1991 counts as a period although no
  // observation has it.
  EXPECT_EQ(s.ObsPeriod(1), 2);
  auto date = [](int y) { return DatePair(static_cast<int>(day_number(y, 1, 1)), 0); };
  // For a date in a gap the flag picks the neighbour: false gives the last observation before it,
  // true the first one after it. So 1991 gives 0 or 1. Outside the page the results run one past
  // either end, -1 before the first observation and 4 after the last, and callers must be ready
  // for both.
  EXPECT_EQ(s.ObsOfDate(date(1991), false), 0);
  EXPECT_EQ(s.ObsOfDate(date(1991), true), 1);
  EXPECT_EQ(s.ObsOfDate(date(1985), false), -1);
  EXPECT_EQ(s.ObsOfDate(date(1985), true), 0);
  EXPECT_EQ(s.ObsOfDate(date(2005), false), 3);
  EXPECT_EQ(s.ObsOfDate(date(2005), true), 4);
  EXPECT_FALSE(s.IsRegularDated());
}

TEST_F(PageStructureTest, PanelBoundsSectionsAndLabels) {
  // Two countries: 2000-2005 and 2001-2006.
  std::vector<double> ids;
  std::vector<int> years;
  // The comma operator puts both pushes into the loop body, which keeps the two vectors equally
  // long.
  for (int y = 2000; y <= 2005; ++y) ids.push_back(1), years.push_back(y);
  for (int y = 2001; y <= 2006; ++y) ids.push_back(2), years.push_back(y);
  IdPage p(ids, years);
  ASSERT_TRUE(p.Structure(true));
  const WFStructure& s = *p.page.Structure();
  ASSERT_TRUE(s.IsPanel());
  EXPECT_TRUE(p.page.IsPanel());
  EXPECT_EQ(s.SectionCount(), 2);
  // Periods are counted over the whole page, from 2000 to 2006, although each section has only six
  // of them.
  EXPECT_EQ(s.Irregular()->PeriodCount(), 7);
  // Regular means no gap inside a section; the sections may start and end in different years.
  EXPECT_TRUE(s.Irregular()->IsRegularPanel());
  const FreqSpec& f = s.Frequency();
  // The four bounds are the earliest and latest first date and the earliest and latest last date
  // over the sections: starts in 2000 and 2001, ends in 2005 and 2006.
  EXPECT_EQ(FormatObsDate(f, s.FirstMin()).str(), "2000");
  EXPECT_EQ(FormatObsDate(f, s.FirstMax()).str(), "2001");
  EXPECT_EQ(FormatObsDate(f, s.LastMin()).str(), "2005");
  EXPECT_EQ(FormatObsDate(f, s.LastMax()).str(), "2006");
  // The last bound is the end of its period, so it carries the final millisecond of the day, 24 *
  // 3600000 - 1.
  EXPECT_EQ(s.LastMax().ms, 86399999);
  EXPECT_EQ(s.Describe().str(), "2000 2006 x 2");
  // Section 2 starts at observation 6 with 2001, so observation 7 is its second year.
  EXPECT_EQ(label(s, 7), "2 - 2002");
  EXPECT_EQ(s.ObsIdText(1).str(), "2");
  int first = 0, last = 0;
  // Section numbers count from 0 and the range includes both ends. Section 2 does not exist and
  // makes the call fail, while -1 stands for the whole page.
  ASSERT_TRUE(s.SectionRange(1, first, last));
  EXPECT_EQ(first, 6);
  EXPECT_EQ(last, 11);
  EXPECT_FALSE(s.SectionRange(2, first, last));
  ASSERT_TRUE(s.SectionRange(-1, first, last));
  EXPECT_EQ(last, 11);
  // Lags never cross cross-sections.
  EXPECT_TRUE(s.HasObs(6, 5));
  EXPECT_FALSE(s.HasObs(6, -1));
  EXPECT_FALSE(s.HasObs(5, 1));
  EXPECT_FALSE(s.HasObs(11, 1));
}

TEST_F(PageStructureTest, PanelWithGapIsNotRegular) {
  // Section 1 skips 2002, which section 2 has. The page therefore still spans four periods, 2000
  // to 2003, but the gap inside one section is enough to make the panel irregular.
  IdPage p({1, 1, 1, 2, 2, 2}, {2000, 2001, 2003, 2000, 2001, 2002});
  ASSERT_TRUE(p.Structure(true));
  EXPECT_FALSE(p.page.Structure()->Irregular()->IsRegularPanel());
  EXPECT_EQ(p.page.Structure()->Irregular()->PeriodCount(), 4);
}

TEST_F(PageStructureTest, SingleDateIdentifierHasOneSection) {
  IdPage p({}, {2000, 2001, 2002});
  ASSERT_TRUE(p.Structure(false));
  const WFIrregular& irr = *p.page.Structure()->Irregular();
  EXPECT_EQ(irr.SectionCount(), 1);
  EXPECT_EQ(irr.SectionEnd(0), 2);
  // Without a second identifier there is no panel to be regular, yet the years follow each other
  // without a gap, so the page counts as regularly dated.
  EXPECT_FALSE(irr.IsRegularPanel());
  EXPECT_TRUE(p.page.Structure()->IsRegularDated());
}

TEST_F(PageStructureTest, IndexedPageIsUndatedWithIntegerBounds) {
  workfile page;
  ASSERT_TRUE(page.InitializeUndated(4));
  auto id = std::make_unique<series>(page);
  for (int i = 0; i < 4; ++i) id->SetValue(i, 10 * (i + 1));
  series* idSeries = id.get();
  id->SetName("CODE", false);
  page.AddObject(std::move(id));
  ASSERT_TRUE(page.StructureByIds({{idSeries, "CODE"}}, false, nullptr));
  const WFStructure& s = *page.Structure();
  EXPECT_EQ(s.Describe().str(), "1 4 (indexed)");
  // The label comes from the identifier's value (10, 20, 30, 40), while the range text counts
  // observations from 1 to 4.
  EXPECT_EQ(s.ObsLabel(2, 0).str(), "30");
  EXPECT_FALSE(page.IsDated());
}

}  // namespace

namespace {

TEST_F(PageStructureTest, RegularPageBecomesABalancedPanel) {
  workfile page;
  ASSERT_TRUE(page.InitializeDated(10, "2000", 6));
  // Occupies the name DATEID, so MakePanelIds has to find a free one, DATEID01, for its date
  // series instead of replacing this one.
  auto taken = std::make_unique<series>(page);
  taken->SetName("DATEID", false);
  page.AddObject(std::move(taken));
  ASSERT_TRUE(page.MakePanelIds(2));
  const WFStructure& s = *page.Structure();
  ASSERT_TRUE(s.IsPanel());
  EXPECT_EQ(s.SectionCount(), 2);
  EXPECT_TRUE(s.Irregular()->IsRegularPanel());
  // Six years are cut into two sections of three, and both are dated 2000 to 2002. Observation 4
  // is the second of section 2, hence "2 - 2001".
  EXPECT_EQ(s.Describe().str(), "2000 2002 x 2");
  EXPECT_EQ(s.ObsLabel(4, 0).str(), "2 - 2001");
  EXPECT_NE(page.FindObject("DATEID01", 44, false), nullptr);
  // Identifiers are numbered from the date backwards: 0 is the date series and 1 the cross-section
  // series.
  EXPECT_EQ(page.FindObject("CROSSID", 44, false), s.Irregular()->IdSeries(1));
  EXPECT_EQ(page.FindDateSeries(), s.Irregular()->IdSeries(0));
}

TEST_F(PageStructureTest, FindDateSeriesNeedsEveryObservationDate) {
  workfile page;
  ASSERT_TRUE(page.InitializeDated(10, "1990", 3));
  // A dated page alone is not enough: the function looks for a series that holds the dates.
  EXPECT_EQ(page.FindDateSeries(), nullptr);
  auto d = std::make_unique<series>(page);
  for (int i = 0; i < 3; ++i) d->SetValue(i, day_number(1990 + i, 1, 1));
  series* raw = d.get();
  d->SetName("D", false);
  page.AddObject(std::move(d));
  EXPECT_EQ(page.FindDateSeries(), raw);
  // One day off in one observation disqualifies the series. The second lookup must see the changed
  // value, so an earlier answer may not be reused.
  raw->SetValue(2, day_number(1992, 1, 2));
  EXPECT_EQ(page.FindDateSeries(), nullptr);
}

}  // namespace

namespace {

TEST_F(PageStructureTest, DateIdentifierWithoutFrequencyGivesIntegerDates) {
  IdPage p({}, {1990, 1992, 1993});
  p.freq = FreqSpec();  // no frequency could be determined
  ASSERT_TRUE(p.Structure(false));
  const WFStructure& s = *p.page.Structure();
  // The identifier still structures the page, but without a frequency its dates are plain
  // integers, so the page counts as undated and its range is given as observation numbers.
  EXPECT_TRUE(s.UseIrregular());
  EXPECT_FALSE(s.IsDatedIrregular());
  EXPECT_FALSE(p.page.IsDated());
  EXPECT_EQ(s.RangeText().str(), "1 3");
}

}  // namespace
