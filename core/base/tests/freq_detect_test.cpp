/*
 * Detects the frequency of unsorted dates that are visited through an index list, and checks the
 * counts of duplicates and gaps that come with it.
 */
#include "core/base/freq_detect.h"

#include <gtest/gtest.h>

#include "core/base/obs_index_list.h"
#include "libs/common/calendar/calendar_core.h"

namespace {

double day_of(int y, int m, int d) {
  tabrix::cal::CalDate c{0, 0};
  tabrix::cal::date_from_ymd(c, y, m, d, tabrix::cal::kNoWindow);
  return c.day;
}

// The page-structure code asks for a quarterly page from quarterly dates, with the counts.
TEST(FreqDetectProgram, QuarterlyDatesThroughAnIndexList) {
  const double values[] = {day_of(2000, 4, 1), day_of(2000, 1, 1), day_of(2000, 10, 1), day_of(2001, 1, 1)};
  ObsIndexList list(4, false);
  // The entries are positions in values, so the dates are visited as January, April and October
  // 2000, then January 2001.
  list.entries[0] = 1, list.entries[1] = 0, list.entries[2] = 2, list.entries[3] = 3;  // date order
  FreqSpec spec;
  bool regular = false;
  int duplicates = -1, gaps = -1, minStep = -1, maxStep = -1;
  ASSERT_TRUE(freq_detect_list(spec, values, list, &regular, &duplicates, &gaps, &minStep, &maxStep, true));
  EXPECT_EQ(spec.unit, tabrix::cal::FreqQuarterly);
  EXPECT_TRUE(regular);
  EXPECT_EQ(duplicates, 0);
  EXPECT_EQ(gaps, 1);  // 2000Q3 is missing
  // The steps between neighbours are 1, 2 and 1 quarters; the step of 2 is the gap.
  EXPECT_EQ(minStep, 1);
  EXPECT_EQ(maxStep, 2);
  EXPECT_EQ(spec.anchored, 1);
  const double none[] = {tabrix::cal::na_double()};
  // A lone missing value gives no frequency. The optional results may be null.
  EXPECT_FALSE(freq_detect(spec, 1, none, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false));
}

}  // namespace
