// Id texts, frequency records, date classes and the detection of date identifiers.
#include <gtest/gtest.h>

#include "data/merge/import_ids.h"
#include "data/merge/tests/import_test_pages.h"

namespace {

using namespace import_test;

// Checks import ids from plain text up to whole pages. The plain tests pass strings and day
// numbers straight to the parsing, joining and classifying functions. The fixture tests build a
// page of columns, offer some of them to detect_date_ids, and compare the id text in answer and
// the frequency in f. The last ones check related steps alone, such as reading dates from
// arguments.
TEST(ImportIds, ParseAndJoin) {
  struct Case {
    const char* text;
    bool ok;
    const char* names;
    int position;
    const char* args;
    int count;
  };
  // The position counts the names ahead of the date term: "country @date" gives 1, "@date(y, m)
  // firm" gives 0, and -1 means there is no term. Arguments come back parted by a blank instead of
  // a comma. A second term, an unclosed bracket and the longer word @dates are refused, while an
  // empty text is valid.
  const Case cases[] = {
      {"country year", true, "country year", -1, "", 2},
      {"country @date", true, "country", 1, "", 1},
      {"@date(y, m) firm", true, "firm", 0, "y m", 1},
      {"@date", true, "", 0, "", 0},
      {"@date @date", false, "", -1, "", 0},
      {"a @date(x) @date", false, "", -1, "", 0},
      {"@dates", false, "", -1, "", 0},
      {"@date(x", false, "", -1, "", 0},
      {"", true, "", -1, "", 0},
  };
  for (const Case& c : cases) {
    ParsedImportIds p;
    EXPECT_EQ(parse_import_ids(c.text, p), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(p.names.str(), c.names) << c.text;
    EXPECT_EQ(p.datePosition, c.position) << c.text;
    EXPECT_EQ(p.dateArguments.str(), c.args) << c.text;
    EXPECT_EQ(p.nameCount, c.count) << c.text;
  }
  // Joining goes the other way: the position places the term among the names, and blanks between
  // arguments become commas. With -1 there is no term, so the argument x is left out.
  EXPECT_EQ(join_import_ids("firm", 1, "y m").str(), "firm @date(y,m)");
  EXPECT_EQ(join_import_ids("", 0, "").str(), "@date");
  EXPECT_EQ(join_import_ids(" a b ", -1, "x").str(), "a b");
  EXPECT_TRUE(is_date_only_ids(" @DATE "));
  EXPECT_FALSE(is_date_only_ids("@date(x)"));
}

TEST(ImportIds, FrequencyRecord) {
  // One record serves all these parses, so each has to overwrite what the last one left: plain "a"
  // must clear the start that "q 1990q2" set.
  ImportFrequency f;
  EXPECT_TRUE(parse_import_frequency("q 1990q2", f));
  EXPECT_EQ(f.spec.unit, FreqQuarterly);
  EXPECT_TRUE(f.hasStart);
  EXPECT_EQ(import_frequency_text(f).str(), "Q 1990:2");
  EXPECT_TRUE(parse_import_frequency("a", f));
  EXPECT_FALSE(f.hasStart);
  EXPECT_TRUE(parse_import_frequency("", f));
  EXPECT_TRUE(f.IsEmpty());
  EXPECT_FALSE(parse_import_frequency("zz 1990", f));
  EXPECT_TRUE(f.IsEmpty());
}

TEST(ImportIds, DateClasses) {
  // The window runs from 1 January 1800 through the whole of 31 December 2099, so half a day past
  // that last midnight still counts. Being negative does not make a value undated: -2.75 is, -50
  // is not.
  EXPECT_EQ(classify_date_value(day_of(1800, 1, 1)), kDateClassDate);
  EXPECT_EQ(classify_date_value(day_of(2099, 12, 31) + 0.5), kDateClassDate);
  EXPECT_EQ(classify_date_value(day_of(1799, 12, 31)), kDateClassOther);
  EXPECT_EQ(classify_date_value(day_of(2100, 1, 1)), kDateClassOther);
  EXPECT_EQ(classify_date_value(-3 + 0.25), kDateClassUndated);
  EXPECT_EQ(classify_date_value(-50), kDateClassOther);
  EXPECT_EQ(classify_date_value(dNA), kDateClassNA);
  EXPECT_EQ(classify_date_value(42), kDateClassOther);
}

class DateIdDetection : public ImportFixture {};

TEST_F(DateIdDetection, AlphaDatesOfOneFrequency) {
  auto page = undated_page(4);
  // These days lie a month apart, which gives the monthly frequency. X is offered too but stays
  // out of the answer.
  seriesAlpha* when = alpha(*page, "WHEN", {"2001-01-01", "2001-02-01", "2001-03-01", "2001-04-01"});
  series* x = numeric(*page, "X", {1, 2, 3, 4});
  vstring answer;
  ImportFrequency f;
  ASSERT_TRUE(detect_date_ids(answer, f, *page, {when, x}, false));
  EXPECT_EQ(answer.str(), "@date(when)");
  EXPECT_EQ(f.spec.unit, FreqMonthly);
  ASSERT_TRUE(detect_date_ids(answer, f, *page, {when, x}, true));
  EXPECT_EQ(answer.str(), "when");
}

TEST_F(DateIdDetection, NumbersOneToHundredAreNoDates) {
  auto page = undated_page(100);
  auto s = std::make_unique<series>(*page);
  s->SetName("N", false);
  for (int i = 0; i < 100; ++i) s->SetValue(i, i + 1);
  series* n = s.get();
  page->AddObject(std::move(s));
  // The text set beforehand shows that a failed detection clears the answer.
  vstring answer("x");
  ImportFrequency f;
  EXPECT_FALSE(detect_date_ids(answer, f, *page, {n}, false));
  EXPECT_TRUE(answer.isNull());
  EXPECT_TRUE(f.IsEmpty());
  EXPECT_EQ(classify_date_values(*n, 0), kDateClassOther);
}

TEST_F(DateIdDetection, CrossSectionWithDatesGivesThePanelForm) {
  auto page = undated_page(6);
  series* firm = numeric(*page, "FIRM", {1, 1, 1, 2, 2, 2});
  const double y0 = day_of(2000, 1, 1), y1 = day_of(2001, 1, 1), y2 = day_of(2002, 1, 1);
  // The same three dates come back for both firms, so a date alone does not tell the rows apart;
  // firm and date together do.
  series* year = numeric(*page, "YEAR", {y0, y1, y2, y0, y1, y2});
  vstring answer;
  ImportFrequency f;
  ASSERT_TRUE(detect_date_ids(answer, f, *page, {firm, year}, false));
  EXPECT_EQ(answer.str(), "firm @date(year)");
  EXPECT_EQ(f.spec.unit, FreqAnnual);
}

TEST_F(DateIdDetection, YearAndMonthColumnsMakeOneDate) {
  auto page = undated_page(24);
  auto year = std::make_unique<series>(*page);
  auto month = std::make_unique<series>(*page);
  year->SetName("YEAR", false);
  month->SetName("MONTH", false);
  for (int i = 0; i < 24; ++i) {
    // Integer division moves the year on after twelve rows: row 13 gets 2000 + 1 and month 1 + 1,
    // the 1 February 2001 checked below.
    year->SetValue(i, 2000 + i / 12);
    month->SetValue(i, 1 + i % 12);
  }
  series* y = year.get();
  series* m = month.get();
  page->AddObject(std::move(year));
  page->AddObject(std::move(month));
  series* x = numeric(*page, "X", {1.5});
  vstring answer;
  ImportFrequency f;
  ASSERT_TRUE(detect_date_ids(answer, f, *page, {y, m, x}, false));
  EXPECT_EQ(answer.str(), "@date(year,month)");
  EXPECT_EQ(f.spec.unit, FreqMonthly);
  double share = 0;
  const std::vector<double> dates = dates_from_parts({y, m}, 24, &share);
  EXPECT_DOUBLE_EQ(share, 1.0);
  EXPECT_DOUBLE_EQ(dates[13], day_of(2001, 2, 1));
}

TEST_F(DateIdDetection, StructuredPageAnswersFromItsIds) {
  auto page = dated_page(12, "1990Q1", 8);
  // No candidate series are passed, so the answer has to come from the page's own structure, first
  // dated and then with panel ids.
  vstring answer("?");
  ImportFrequency f;
  ASSERT_TRUE(detect_date_ids(answer, f, *page, {}, false));
  EXPECT_EQ(answer.str(), "@date");
  EXPECT_EQ(f.spec.unit, FreqQuarterly);
  page->MakePanelIds(2);
  ASSERT_TRUE(detect_date_ids(answer, f, *page, {}, false));
  EXPECT_EQ(answer.str(), "CROSSID @date(DATEID)");
}

TEST_F(DateIdDetection, SeriesFitsFrequency) {
  auto page = undated_page(3);
  // Neither the NA in the middle nor two dates within one year stop D from fitting. An empty
  // frequency is refused even for these dates.
  series* dates = numeric(*page, "D", {day_of(2000, 1, 1), dNA, day_of(2000, 6, 1)});
  series* plain = numeric(*page, "P", {1, 2, 3});
  ImportFrequency annual;
  parse_import_frequency("a 2000", annual);
  EXPECT_TRUE(series_fits_frequency(*dates, annual.spec));
  EXPECT_FALSE(series_fits_frequency(*plain, annual.spec));
  EXPECT_FALSE(series_fits_frequency(*dates, FreqSpec{}));
}

// What the arguments of an @date term come to: their own values, a sum of days and times, or
// dates read from years, parts or texts (NA where a row does not read).
TEST_F(DateIdDetection, DateArgumentValues) {
  auto page = undated_page(3);
  series* shown = numeric(*page, "SHOWN", {day_of(2000, 1, 1), dNA, day_of(2002, 1, 1)});
  shown->SetFormatCode(0x70);
  series* days = numeric(*page, "DAYS", {day_of(2000, 1, 1), day_of(2001, 1, 1), day_of(2002, 1, 1)});
  series* years = numeric(*page, "YEARS", {2000, 2001, dNA});
  series* months = numeric(*page, "MONTHS", {1, 2, 13});
  series* counts = numeric(*page, "COUNTS", {1, 2, 3});
  series* times = numeric(*page, "TIMES", {0.5, 0.25, 0});
  times->SetFormatCode(0x70);
  series* texts = alpha(*page, "TEXTS", {"2000-03-01", "", "not a date"});
  const double y0 = day_of(2000, 1, 1), y1 = day_of(2001, 1, 1), y2 = day_of(2002, 1, 1);
  // With one day number in three rows and no format code, the value y1 is still handed back, but
  // own is false and share is 0. Callers have to look at those two before they use the values as
  // dates.
  series* single = numeric(*page, "SINGLE", {y1, dNA, dNA});
  struct Case {
    const char* label;
    std::vector<const series*> args;
    bool own;
    double share;
    std::vector<double> values;
  };
  // An NA year counts against the share, so two years in three rows give 2/3. An empty text does
  // not: one date and one unreadable text give 1/2. Days and times add up row by row, and NA plus
  // 0.25 stays NA.
  const Case cases[] = {
      {"date-formatted", {shown}, true, 1, {y0, dNA, y2}},
      {"day numbers", {days}, true, 1, {y0, y1, y2}},
      {"days and times of day", {shown, times}, false, 1, {y0 + 0.5, dNA, y2}},
      {"year numbers", {years}, false, 2.0 / 3, {y0, y1, dNA}},
      {"years and months", {years, months}, false, 2.0 / 3, {y0, day_of(2001, 2, 1), dNA}},
      {"counts are no dates", {counts}, false, 0, {dNA, dNA, dNA}},
      {"one day number is too few to claim", {single}, false, 0, {y1, dNA, dNA}},
      {"texts", {texts}, false, 0.5, {day_of(2000, 3, 1), dNA, dNA}},
  };
  for (const Case& c : cases) {
    const DateArgumentValues got = date_argument_values(c.args, 3);
    EXPECT_EQ(got.own, c.own) << c.label;
    EXPECT_NEAR(got.share, c.share, 1e-12) << c.label;
    expect_values(got.values, c.values, c.label);
  }
}

// Repeated dates (one per cross-section) still show one regular frequency; a gap in the dates or
// a missing one does not.
TEST_F(DateIdDetection, FrequencyOfRepeatedDates) {
  const double y0 = day_of(2000, 1, 1), y1 = day_of(2001, 1, 1), y2 = day_of(2002, 1, 1);
  ImportFrequency f;
  // Order does not matter: once sorted and stripped of repeats, the dates lie a year apart.
  ASSERT_TRUE(detect_date_frequency({y1, y0, y2, y0, y1, y2}, f));
  EXPECT_EQ(f.spec.unit, FreqAnnual);
  EXPECT_FALSE(detect_date_frequency({y0, dNA, y1}, f));
  EXPECT_FALSE(detect_date_frequency({}, f));
  EXPECT_FALSE(detect_date_frequency({y0, 5.0}, f)) << "a day number and a plain number";
}

}  // namespace
