/*
 * Checks how two frequency grids are brought onto one: the finest frequency both fit, the window
 * covering both, and the axis long enough for both ranges. freq_common and grid_union write their
 * result into the first grid, so the tests build fresh grids for it and look for FreqNone after a
 * failure. Results are mostly verified by turning period indexes back into dates, which tests
 * unit, origin and offset together.
 */
#include "libs/common/calendar/freq_common.h"

#include <gtest/gtest.h>

#include "libs/common/calendar/freq_text.h"

namespace tabrix::cal {
namespace {

CalDate ymd(int y, int m, int d) {
  CalDate out{0, 0};
  EXPECT_TRUE(date_from_ymd(out, y, m, d, kNoWindow));
  return out;
}

FreqGrid parsed(const char* text) {
  FreqGrid g;
  EXPECT_TRUE(parse_freq_grid(g, text, -1, nullptr, nullptr, 2, false, AnchorReading{})) << text;
  return g;
}

// Keeps the parsed unit and multiple but sets the grid again with its origin at the given date.
FreqGrid anchored(const char* text, CalDate at) {
  FreqGrid g = parsed(text);
  EXPECT_TRUE(grid_set(g, g.unit, g.mult, nullptr, at, 2, false)) << text;
  return g;
}

TEST(FreqCommon, FinestSharedFrequency) {
  // A ratio tells how many shared periods make up one period of that side: a quarter holds 3
  // months, an hour 4 quarter-hours. It is -1 where no fixed number exists, as for days in a
  // month. Equal frequencies with shifted origins need a finer unit, so two weekly grids meet in
  // days with 7 and 7.
  struct Case {
    const char* a;
    const char* b;
    int unit, mult, ratio_a, ratio_b;
  } cases[] = {
      {"Q", "M", FreqMonthly, 1, 3, 1},
      {"A", "S", FreqSemiAnnual, 1, 2, 1},
      {"Q", "A", FreqQuarterly, 1, 1, 4},
      {"W", "D", FreqDaily7, 1, 7, 1},
      {"H", "15Min", FreqMinutely, 15, 4, 1},
      {"F", "W", FreqWeekly, 1, 2, 1},
      {"M", "D", FreqDaily7, 1, -1, 1},  // calendar months against fixed lengths: days
      {"W", "W(Wed)", FreqDaily7, 1, 7, 7},  // origins two days apart
      {"Q", "Q(Feb)", FreqMonthly, 1, 3, 3},  // origins eleven months apart
      {"U", "2U", FreqUndated, 1, 1, 2},
      {"5", "5", FreqDaily5, 1, 1, 1},
  };
  for (const auto& c : cases) {
    FreqGrid a = parsed(c.a);
    int ra = 0, rb = 0;
    ASSERT_TRUE(freq_common(a, parsed(c.b), &ra, &rb)) << c.a << " " << c.b;
    EXPECT_EQ(a.unit, c.unit) << c.a << " " << c.b;
    EXPECT_EQ(a.mult, c.mult) << c.a << " " << c.b;
    EXPECT_EQ(ra, c.ratio_a) << c.a << " " << c.b;
    EXPECT_EQ(rb, c.ratio_b) << c.a << " " << c.b;
    EXPECT_EQ(a.offset, 0);
  }
}

TEST(FreqCommon, OriginComesFromTheSideWholePeriodsApart) {
  FreqGrid a = anchored("Q", ymd(2001, 1, 1));
  ASSERT_TRUE(freq_common(a, anchored("M", ymd(1999, 3, 1)), nullptr, nullptr));
  EXPECT_EQ(a.origin, ymd(2001, 1, 1));
  // March 1999 to January 2001 is 22 months, so index -22 lands on the other grid's origin.
  EXPECT_EQ(freq_date_of(a, -22, false), ymd(1999, 3, 1));
}

TEST(FreqCommon, WindowsAreWidenedToCoverBoth) {
  FreqGrid a = parsed("D(Mon-Wed)");
  ASSERT_TRUE(freq_common(a, parsed("D(Thu-Fri)"), nullptr, nullptr));
  EXPECT_EQ(a.unit, FreqDaily5);  // Monday to Friday is business daily

  FreqGrid h = parsed("H(Mon-Fri,9:00-12:59:59)");
  ASSERT_TRUE(freq_common(h, parsed("H"), nullptr, nullptr));  // only a has a window: kept
  DayTimeRange w;
  ASSERT_TRUE(grid_get_bounds(h, w.first_day, w.last_day, w.first_ms, w.last_ms, false));
  EXPECT_EQ(w, (DayTimeRange{1, 5, 9 * kMsPerHour, 13 * kMsPerHour - 1}));

  FreqGrid d = parsed("D");
  ASSERT_TRUE(freq_common(d, parsed("D(Sat-Sun)"), nullptr, nullptr));  // b's window taken
  ASSERT_TRUE(grid_get_bounds(d, w.first_day, w.last_day, w.first_ms, w.last_ms, false));
  EXPECT_EQ(w.first_day, 6);
  EXPECT_EQ(w.last_day, 7);
}

TEST(FreqCommon, FailuresClearTheGrid) {
  struct Case { FreqGrid a, b; } cases[] = {
      {parsed("U"), parsed("A")},
      {parsed("D"), parsed("U")},
      {FreqGrid{}, parsed("A")},
      {parsed("A"), FreqGrid{}},
  };
  // The first grid is cleared even where it was valid before the call, so callers that need it
  // afterwards must keep a copy.
  for (auto& c : cases) {
    EXPECT_FALSE(freq_common(c.a, c.b, nullptr, nullptr));
    EXPECT_EQ(c.a.unit, FreqNone);
  }
}

TEST(FreqWindowUnion, SmallestCyclicCover) {
  constexpr int32_t h = kMsPerHour;
  // Days and times are circular, so the cover may wrap and its first value may exceed its last.
  // Saturday to Tuesday takes 4 days where Monday to Sunday takes 7. Likewise 22:00 to 12:00 is 14
  // hours, shorter than the 17 from 9:00 to 2:00.
  struct Case { DayTimeRange a, b, want; } cases[] = {
      {{1, 2, 0, kMsPerDay - 1}, {6, 7, 0, kMsPerDay - 1}, {6, 2, 0, kMsPerDay - 1}},  // through Sunday
      {{1, 2, 0, kMsPerDay - 1}, {4, 5, 0, kMsPerDay - 1}, {1, 5, 0, kMsPerDay - 1}},
      {{1, 5, 0, kMsPerDay - 1}, {6, 7, 0, kMsPerDay - 1}, {1, 7, 0, kMsPerDay - 1}},  // the whole week
      {{3, 3, 9 * h, 12 * h - 1}, {3, 3, 22 * h, 2 * h - 1}, {3, 3, 22 * h, 12 * h - 1}},  // past midnight
      {{1, 1, 9 * h, 10 * h - 1}, {1, 1, 14 * h, 17 * h - 1}, {1, 1, 9 * h, 17 * h - 1}},
      {{1, 1, 0, 12 * h - 1}, {1, 1, 12 * h, kMsPerDay - 1}, {1, 1, 0, kMsPerDay - 1}},  // the whole day
  };
  for (const auto& c : cases) {
    DayTimeRange u = day_time_range_union(c.a, c.b);
    EXPECT_EQ(u, c.want) << c.a.first_day << "-" << c.a.last_day << " " << c.b.first_day << "-" << c.b.last_day;
    EXPECT_EQ(day_time_range_union(c.b, c.a), c.want);
  }
}

TEST(GridUnion, CoversBothAxes) {
  FreqGrid axis = anchored("A", ymd(1990, 1, 1));
  int count = 5;  // 1990..1994
  // count goes in as periods of the old frequency and comes out as periods of the shared one: 5
  // years are 20 quarters, plus the 4 of 1995.
  ASSERT_TRUE(grid_union(axis, count, anchored("Q", ymd(1995, 1, 1)), 4));
  EXPECT_EQ(axis.unit, FreqQuarterly);
  EXPECT_EQ(count, 24);  // 1990Q1..1995Q4
  EXPECT_EQ(freq_date_of(axis, 0, false), ymd(1990, 1, 1));
  EXPECT_EQ(freq_date_of(axis, 23, false), ymd(1995, 10, 1));

  FreqGrid late = anchored("M", ymd(2001, 6, 1));
  int n = 3;  // June..August 2001
  ASSERT_TRUE(grid_union(late, n, anchored("M", ymd(2001, 1, 1)), 2));
  // The months from March to May, in neither axis, are counted too, since the result is one
  // unbroken range.
  EXPECT_EQ(n, 8);  // January..August
  EXPECT_EQ(freq_date_of(late, 0, false), ymd(2001, 1, 1));
}

TEST(GridUnion, EmptySides) {
  FreqGrid axis;
  int count = 0;
  FreqGrid q = anchored("Q", ymd(2000, 1, 1));
  ASSERT_TRUE(grid_union(axis, count, q, 6));
  EXPECT_EQ(axis.unit, FreqQuarterly);
  EXPECT_EQ(count, 6);

  ASSERT_TRUE(grid_union(axis, count, FreqGrid{}, 3));  // nothing to add
  EXPECT_EQ(count, 6);

  FreqGrid none;
  int n = 2;
  // An axis that claims 2 periods but has no frequency cannot be placed in time, unlike the empty
  // one above.
  EXPECT_FALSE(grid_union(none, n, q, 6));

  FreqGrid u = parsed("U");
  int k = 10;
  EXPECT_FALSE(grid_union(u, k, q, 6));
  EXPECT_EQ(u.unit, FreqNone);
}

TEST(GridParseAt, AlignmentInTextOnlyMovesTheOffset) {
  FreqGrid g;
  ASSERT_TRUE(grid_parse_at(g, "A(Jul)", ymd(2005, 9, 15), 2, false));
  EXPECT_EQ(g.origin, ymd(2000, 7, 1));
  // The origin stays in 2000; the offset makes index 0 the July-based year that holds 15 September
  // 2005.
  EXPECT_EQ(freq_date_of(g, 0, false), ymd(2005, 7, 1));

  ASSERT_TRUE(grid_parse_at(g, "Q", ymd(2005, 5, 1), 2, false));
  EXPECT_EQ(freq_date_of(g, 0, false), ymd(2005, 5, 1));  // quarters from May

  ASSERT_TRUE(grid_parse_at(g, "Q", ymd(2005, 5, 1), 3, false));
  EXPECT_EQ(freq_date_of(g, 0, false), ymd(2005, 4, 1));  // the calendar quarter holding May 1

  EXPECT_FALSE(grid_parse_at(g, "3", ymd(2005, 5, 1), 2, false));
  EXPECT_EQ(g.unit, FreqNone);
}

}  // namespace
}  // namespace tabrix::cal
