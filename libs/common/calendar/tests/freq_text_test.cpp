// Text forms of frequency grids and day/time ranges, and the default display patterns.
#include "libs/common/calendar/freq_text.h"

#include "libs/common/calendar/date_text.h"

#include <gtest/gtest.h>

#include <string>

namespace cal = tabrix::cal;

namespace {

constexpr int kHour = 3600000;
const cal::AnchorReading kReading{};

cal::CalDate ymd(int y, int m, int d, int ms = 0) {
  cal::CalDate out{-1, ms};
  cal::date_from_ymd(out, y, m, d, cal::kNoWindow);
  out.ms = ms;
  return out;
}

// The arguments after the anchor match the defaults used throughout: alignment 2 applies unless
// the text has a suffix that names a month or weekday.
bool parse(cal::FreqGrid& g, const char* text, const char* anchor = nullptr, int* out_end = nullptr) {
  return cal::parse_freq_grid(g, text, -1, out_end, anchor, 2, false, kReading);
}

std::string text_of(const cal::FreqGrid& g, bool names = true, bool alignment = true) {
  char buf[300];
  int n = 0;
  EXPECT_TRUE(cal::grid_to_text(g, buf, sizeof buf, &n, names, alignment));
  // The string is built from the returned length, so it does not rely on a terminating zero in the
  // buffer.
  return std::string(buf, n);
}

TEST(FreqText, ParsesUnitsMultipliersAndSuffixes) {
  struct Case { const char* text; int unit; int mult; int alignment; };
  // A bare 5 or 7 names a daily unit and is not a multiplier, while 3 alone is refused below.
  // Month suffixes give 100 plus the month counted from 0, so July is 106. Weekdays give 200 plus
  // the day counted from Monday as 0, so Wednesday is 202, and the second week of a fortnight adds
  // 7: Tue1 is 201, Tue2 is 208.
  const Case cases[] = {
      {"Q", cal::FreqQuarterly, 1, 2},     {"2Q", cal::FreqQuarterly, 2, 2}, {"5", cal::FreqDaily5, 1, 2},
      {"7", cal::FreqDaily7, 1, 2},        {"A(Jul)", cal::FreqAnnual, 1, 106}, {"W(Wed)", cal::FreqWeekly, 1, 202},
      {"F(Tue2)", cal::FreqFortnightly, 1, 208}, {"F(Tue1)", cal::FreqFortnightly, 1, 201},
      {"monthly", cal::FreqMonthly, 1, 2}, {" D5 ", cal::FreqDaily5, 1, 2}, {"U", cal::FreqUndated, 1, 2},
      {"12H", cal::FreqHourly, 12, 2},     {"bi-weekly", cal::FreqFortnightly, 1, 2},
  };
  for (const Case& c : cases) {
    cal::FreqGrid g;
    ASSERT_TRUE(parse(g, c.text)) << c.text;
    EXPECT_EQ(g.unit, c.unit) << c.text;
    EXPECT_EQ(g.mult, c.mult) << c.text;
    EXPECT_EQ(g.alignment, c.alignment) << c.text;
  }
  for (const char* bad : {"3", "", "  ", "A(Foo)", "A(Jul", "X", "Q(Jul)x", "D(Mon,09:00-17:00)", "M(Jan)", "(Q)"}) {
    cal::FreqGrid g;
    // The unit is set beforehand so that the check below proves a failed parse clears the grid and
    // does not just leave it untouched.
    g.unit = cal::FreqMonthly;
    EXPECT_FALSE(parse(g, bad)) << bad;
    EXPECT_EQ(g.unit, cal::FreqNone) << bad;
  }
}

TEST(FreqText, DailyRangesAndIntradayWindows) {
  cal::FreqGrid g;
  ASSERT_TRUE(parse(g, "D(Mon-Fri)"));
  // The written range keeps the seven-day unit with a filter and is not turned into the five-day
  // unit, so the text form can show the range again.
  EXPECT_EQ(g.unit, cal::FreqDaily7);
  EXPECT_EQ(g.inner_keep, 5);
  EXPECT_EQ(g.inner_cycle, 7);
  EXPECT_EQ(text_of(g), "D(Mon-Fri)");
  EXPECT_EQ(text_of(g, false), "D(1-5)");
  ASSERT_TRUE(parse(g, "H(Mon-Fri,09:00-17:59:59)"));
  EXPECT_EQ(g.inner_keep, 9);
  EXPECT_EQ(g.outer_keep, 120);
  EXPECT_EQ(text_of(g), "H(Mon-Fri,9:00-17:59:59)");
  ASSERT_TRUE(parse(g, "D(Mon-Mon,09:00-17:00)"));
  cal::DayTimeRange r;
  ASSERT_TRUE(cal::parse_day_time_range(r, "Mon-Mon,09:00-17:00", -1, nullptr));
  EXPECT_EQ(r.first_ms, 9 * kHour);
  // An end time covers the whole of its last stated part: 17:00 runs to 17:00:59.999, and the bare
  // hour 17 in the next case runs to 17:59:59.999.
  EXPECT_EQ(r.last_ms, 17 * kHour + 59999);
  ASSERT_TRUE(cal::parse_day_time_range(r, "1,5,9-17", -1, nullptr));
  EXPECT_EQ(r, (cal::DayTimeRange{1, 5, 9 * kHour, 18 * kHour - 1}));
  ASSERT_TRUE(cal::parse_day_time_range(r, "Sat-Sun", -1, nullptr));
  EXPECT_EQ(r, (cal::DayTimeRange{6, 7, 0, 86399999}));
  EXPECT_FALSE(cal::parse_day_time_range(r, "Mon-Foo", -1, nullptr));
  EXPECT_FALSE(cal::parse_day_time_range(r, "0-5", -1, nullptr));
  char buf[8];
  int n;
  // The text does not fit in 8 characters, so the call fails but still leaves the part that fits.
  // That part fills the buffer completely, so it has to be read by length.
  EXPECT_FALSE(cal::day_time_range_to_text(cal::DayTimeRange{1, 5, 9 * kHour, 17 * kHour}, buf, 8, &n, true));
  EXPECT_EQ(std::string(buf, n), "Mon-Fri,");
  // A default range has no limits to write, so empty text counts as success.
  EXPECT_TRUE(cal::day_time_range_to_text(cal::DayTimeRange{}, buf, 8, &n, true));
  EXPECT_EQ(n, 0);
  ASSERT_TRUE(cal::day_time_range_from_texts(r, 1, 5, "9:30", "16:00", 30));
  EXPECT_EQ(r.first_ms, 9 * kHour + 30 * 60000);
  EXPECT_FALSE(cal::day_time_range_from_texts(r, 1, 5, "2024-01-01", "16:00", 30));
  // A full date is not accepted as a time of day, and the failure also resets the range filled by
  // the call before.
  EXPECT_EQ(r.first_ms, -1);
}

TEST(FreqText, WritesWhatItReads) {
  // Every frequency is stored as its text and the date of period 0; reading both back gives
  // the same grid. The suffix names the month (weekday) that period 0 starts in.
  struct Case { const char* form; const char* written; };
  // Suffixes can change because the default anchor is 1 January 2001. Half-years from March run
  // March to August and September to February, so period 0 starts in September 2000. Quarters from
  // February put January in the one that starts in November.
  const Case cases[] = {
      {"A", "A"}, {"2A", "2A"}, {"S", "S"}, {"Q", "Q"}, {"M", "M"}, {"BM", "BM"}, {"T", "T"}, {"F", "F"},
      {"W", "W"}, {"D5", "D5"}, {"D7", "D7"}, {"H", "H"}, {"2H", "2H"}, {"Min", "Min"}, {"5Min", "5Min"},
      {"Sec", "Sec"}, {"10Sec", "10Sec"}, {"Msec", "Msec"}, {"U", "U"}, {"A(Jul)", "A(Jul)"},
      {"S(Mar)", "S(Sep)"}, {"Q(Feb)", "Q(Nov)"}, {"W(Wed)", "W(Wed)"}, {"F(Tue2)", "F(Tue2)"},
      {"F(Thu1)", "F(Thu1)"}, {"D(Mon-Fri)", "D(Mon-Fri)"}, {"D(Sat-Sun)", "D(Sat-Sun)"},
      {"H(Mon-Fri)", "H(Mon-Fri)"}, {"H(Mon-Fri,9:00-17:59:59)", "H(Mon-Fri,9:00-17:59:59)"},
      {"30Min(Tue-Thu,8:30-12:29:59)", "30Min(Tue-Thu,8:30-12:29:59)"},
      {"Sec(1-7,0:00-11:59:59)", "Sec(Mon-Sun,0:00-11:59:59)"},
  };
  for (const Case& c : cases) {
    cal::FreqGrid g;
    ASSERT_TRUE(parse(g, c.form)) << c.form;
    std::string written = text_of(g);
    EXPECT_EQ(written, c.written) << c.form;
    cal::CalDate p0 = cal::freq_date_of(g, 0, false);
    char anchor[40];
    int n;
    ASSERT_TRUE(cal::default_date_text(p0.day, p0.ms, anchor, sizeof anchor, &n));
    cal::FreqGrid back;
    // The suffix alone does not say which period is number 0, so its date is passed as the anchor.
    // The undated form takes none, since its unit has no calendar date.
    ASSERT_TRUE(parse(back, written.c_str(), c.form[0] == 'U' ? nullptr : anchor)) << written << " " << anchor;
    for (int i = -5; i <= 5; ++i)
      EXPECT_EQ(cal::freq_date_of(back, i, false), cal::freq_date_of(g, i, false)) << c.form << " " << i;
  }
}

TEST(FreqText, AnchorsInlineAndSeparate) {
  cal::FreqGrid g;
  const char* text = "A 2023-07-01";
  int end = 0;
  // The same string is passed as grid text and as anchor, so the date after the unit is read as
  // the anchor. The end position is 1, just past the unit letter.
  ASSERT_TRUE(parse(g, text, text, &end));
  EXPECT_EQ(end, 1);
  EXPECT_EQ(cal::freq_date_of(g, 0, false), ymd(2023, 7, 1));
  EXPECT_TRUE(g.anchored);
  EXPECT_EQ(text_of(g, true, true), "A(Jul)");
  EXPECT_EQ(text_of(g, true, false), "A");
  ASSERT_TRUE(parse(g, "Q", "2020Q3"));
  // An anchor may itself be a period: the third quarter of 2020 stands for its first day, 1 July.
  EXPECT_EQ(cal::freq_date_of(g, 0, false), ymd(2020, 7, 1));
  EXPECT_FALSE(parse(g, "Q", "not a date"));
  EXPECT_EQ(g.unit, cal::FreqNone);
  ASSERT_TRUE(parse(g, "M"));
  // Without an anchor the grid still starts somewhere, at the default date, but the flag records
  // that nobody chose it.
  EXPECT_FALSE(g.anchored);
  EXPECT_EQ(cal::freq_date_of(g, 0, false), ymd(2001, 1, 1));
  ASSERT_TRUE(parse(g, "D(Mon-Fri)", "2024-01-03"));
  EXPECT_EQ(cal::freq_date_of(g, 0, false), ymd(2024, 1, 3));
  // Anchor given as text to a set-up by unit.
  ASSERT_TRUE(cal::grid_set_with_anchor_text(g, cal::FreqWeekly, 1, nullptr, "2024-03-06", 2, false, kReading));
  EXPECT_EQ(cal::freq_date_of(g, 0, false), ymd(2024, 3, 6));
  EXPECT_FALSE(cal::grid_set_with_anchor_text(g, cal::FreqWeekly, 1, nullptr, "nonsense", 2, false, kReading));
  // Unreadable anchor text makes the call fail and leaves the default origin, while a null text on
  // the next line is accepted.
  EXPECT_EQ(g.origin, cal::kDefaultDatedOrigin);
  EXPECT_TRUE(cal::grid_set_with_anchor_text(g, cal::FreqMonthly, 1, nullptr, nullptr, 2, false, kReading));
}

TEST(FreqText, DisplayNamesAndDefaultPatterns) {
  EXPECT_STREQ(cal::freq_display_name(cal::FreqQuarterly), "Quarterly");
  EXPECT_STREQ(cal::freq_display_name(cal::FreqDaily5), "Daily");
  EXPECT_STREQ(cal::freq_display_name(cal::FreqMillisecond), "");
  cal::FreqGrid a, m, d, h, q, u, shifted;
  parse(a, "A");
  parse(m, "M");
  parse(d, "D7");
  parse(h, "H");
  parse(q, "Q");
  parse(u, "U");
  // Quarters that start in February do not match calendar quarters, so a quarter number would
  // mislead. The default pattern for this grid is therefore a full date, as the table shows.
  parse(shifted, "Q", "2020-02-01");
  struct Case { const cal::FreqGrid* g; int style; int order; const char* pattern; };
  // For full dates, order 0 puts the month first, 1 the day and 2 the year. The other patterns
  // depend on the style and on how fine the unit is.
  const Case cases[] = {
      {&a, 6, 0, ""},           {&m, 6, 0, "PP"},        {&d, 3, 1, "YY"},           {&h, 2, 1, "YYYY HH:MI"},
      {&q, 0, 0, "YYYYFP"},     {&q, 1, 0, "YYFP"},      {&d, 0, 0, "mm/DD/YYYY"},   {&d, 0, 1, "dd/MM/YYYY"},
      {&d, 0, 2, "YYYY/MM/DD"}, {&h, 5, 2, "YY/MM"},     {&h, 2, 2, "YYYY"},         {&u, 4, 0, "p"},
      {&shifted, 0, 1, "dd/MM/YYYY"}, {&m, 4, 0, "YYYYFPP"},
  };
  for (const Case& c : cases) EXPECT_STREQ(cal::freq_default_format(*c.g, c.style, c.order), c.pattern) << c.style;
}

}  // namespace
