// Seasonal graphs: the arrangement by season, the season labels and the errors.
#include <gtest/gtest.h>

#include <cstring>

#include "core/base/date_pair.h"
#include "output/graph/tests/graph_fixture.h"

namespace {

// Builds a sample from January of the first year to the period that holds the first day of
// lastMonth. With "Q", 2001, 2005 and 12 it ends in the fourth quarter of 2005, which makes 5 x 4
// = 20 observations.
vsample Sample(const char* freq, int firstYear, int lastYear, int lastMonth) {
  FreqSpec spec;
  int end = 0;
  EXPECT_TRUE(spec.Parse(freq, static_cast<int>(std::strlen(freq)), &end, nullptr, 0, true, 0));
  DatePair first(0, 0), last(0, 0);
  date_from_ymd(first, firstYear, 1, 1, false);
  date_from_ymd(last, lastYear, lastMonth, 1, false);
  return vsample(spec, first, last);
}

// Each value equals its observation number, so a value read from a rearranged series tells which
// observation landed there.
std::vector<double> Ramp(int n) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  return v;
}

std::vector<int> LabelPositions(const Graph& g) {
  std::vector<int> at;
  for (int i = 0; i < static_cast<int>(g.obsLabels.size()); ++i)
    if (!g.obsLabels[i].empty()) at.push_back(i);
  return at;
}

TEST(SeasonalGraphs, StackedBySeasonWithMeans) {
  ClearError();
  const vsample five = Sample("Q", 2001, 2005, 12);
  ASSERT_EQ(five.Obs(), 20);
  Graph g(0x3000000 | kTypeLine, nullptr, nullptr);
  GraphLayer* layer = g.AddSeasonalLayers(g.TypeWordAt(0), Ramp(20), five, "X");
  ASSERT_NE(layer, nullptr);
  // Four blocks of five years with one empty row between neighbours: 4 x 5 + 3 = 23. Series 0
  // holds the values and series 1 the season means.
  EXPECT_EQ(layer->rows, 23);
  EXPECT_EQ(layer->columns, 2);
  // Blocks start at rows 0, 6, 12 and 18, and the label stands on the middle row, two further on.
  EXPECT_EQ(LabelPositions(g), (std::vector<int>{2, 8, 14, 20}));
  EXPECT_EQ(g.obsLabels[8], "Q2");
  // Season 2 (Q2) of the years: observations 1, 5, 9, 13, 17; their mean is 9.
  EXPECT_DOUBLE_EQ(layer->series[0]->RawValue(6), 1);
  EXPECT_NEAR(layer->series[1]->RawValue(7), 9, 1e-12);
  EXPECT_TRUE(layer->series[0]->IsMissing(5));  // the gap between season blocks

  const vsample six = Sample("Q", 2001, 2006, 12);
  Graph g6(0x3000000 | kTypeLine, nullptr, nullptr);
  ASSERT_NE(g6.AddSeasonalLayers(g6.TypeWordAt(0), Ramp(24), six, "X"), nullptr);
  // Six years make blocks of six rows starting at 0, 7, 14 and 21. An even block has no middle
  // row, so the label goes on the left one of the two central rows, with blanks in front of it.
  EXPECT_EQ(LabelPositions(g6), (std::vector<int>{2, 9, 16, 23}));
  EXPECT_EQ(g6.obsLabels[2], "     Q1");
}

TEST(SeasonalGraphs, SplitBySeason) {
  ClearError();
  const vsample months = Sample("M", 2001, 2003, 12);
  Graph g(0x4000000 | kTypeLine, nullptr, nullptr);
  GraphData data;
  data.columns = {Ramp(36)};
  data.sample = &months;
  // Here the ordinary AddDataLayers call does the arranging, taking the seasons from data.sample:
  // one column for each month and one row for each year.
  GraphLayer* layer = g.AddDataLayers(data);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->columns, 12);
  EXPECT_EQ(layer->rows, 3);
  EXPECT_EQ(layer->LegendText(11), "Dec");
  // December of the third year is observation 2 x 12 + 11 = 35.
  EXPECT_DOUBLE_EQ(layer->series[11]->RawValue(2), 35);
}

TEST(SeasonalGraphs, Errors) {
  ClearError();
  Graph g(0x3000000 | kTypeLine, nullptr, nullptr);
  // January 2001 to November 2002 is 23 months, one short of two full years.
  EXPECT_EQ(g.AddSeasonalLayers(g.TypeWordAt(0), Ramp(23), Sample("M", 2001, 2002, 11), "X"), nullptr);
  EXPECT_EQ(ErrorCode(), 1124);
  // Without clearing, the code of the first failure could be mistaken for that of the second.
  ClearError();
  // Annual data has one period a year, so there are no seasons to arrange, and the error code
  // differs from the one above.
  EXPECT_EQ(g.AddSeasonalLayers(g.TypeWordAt(0), Ramp(10), Sample("A", 2001, 2010, 1), "X"), nullptr);
  EXPECT_EQ(ErrorCode(), 1119);
  ClearError();
}

}  // namespace
