// The statistics operations of data objects and the views built on them. Reference values come
// from numpy and scipy (skew and kurtosis with bias, kurtosis not excess, Jarque-Bera p-value from
// chi2(2)); the cross correlations from numpy sums of products of deviations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "analysis/tabulate/cross_correlogram.h"
#include "analysis/tabulate/descriptive_stats_table.h"
#include "analysis/tabulate/hist_graph.h"
#include "analysis/tabulate/object_stats.h"
#include "analysis/tabulate/statistics_views.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/obs_index_list.h"
#include "core/matrix/vectors.h"
#include "core/objects/object_method.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "output/tables/dense_table.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Base fixture for the statistics of series, groups, matrices and vectors and for the tables and
// graphs made from them. Tests build a page, fill series through the helper, gather them in a list
// where a group is needed, and compare the results with reference numbers. Failures are reported
// through the shared error state, which is cleared around each test and between failing steps
// inside a test.
class StatisticsViews : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }

  // Stores the values from position 0 on. The returned reference stays valid when more series are
  // added, because the vector moves only the pointers and not the series.
  series& Series(workfile& page, const std::vector<double>& values) {
    owned.push_back(std::make_unique<series>(page));
    for (size_t i = 0; i < values.size(); ++i) owned.back()->SetValue(static_cast<int>(i), values[i]);
    return *owned.back();
  }
  static void ExpectNear(double got, double want) {
    EXPECT_NEAR(got, want, 1e-12 * std::max(1.0, std::fabs(want)));
  }

  // Owns the series made by the helper; the lists in the tests are given plain pointers to them.
  std::vector<std::unique_ptr<series>> owned;
};

// Two members with a missing value each, at different observations.
class GroupTable : public StatisticsViews {
protected:
  // The page must have its range before the series are filled. X lacks observation 7 and Y
  // observation 3, so each has 9 values and the common sample has 8.
  void SetUp() override {
    StatisticsViews::SetUp();
    page.InitializeUndated(10);
    x = &Series(page, {1.5, 2.0, 3.5, 2.5, 6.0, 4.0, dNA, 5.5, 3.0, 7.0});
    y = &Series(page, {10, 12, dNA, 11, 15, 14, 13, 18, 16, 17});
    list.Add(x, 0, vstring("X"), true, -1, false);
    list.Add(y, 0, vstring("Y"), true, -1, false);
  }
  // Declared before the list, which is constructed with its address.
  workfile page;
  series* x = nullptr;
  series* y = nullptr;
  series_list list{&page};
};

// Rows under the member names: mean 4, median 5, ... observations 19 (heading on row 3).
struct Cell {
  // The table row, then the values expected in columns 1 and 2.
  int row;
  double x, y;
};

TEST_F(GroupTable, CommonAndIndividualSamples) {
  // Over the common sample X loses its 3.5 at observation 3, so its mean is 31.5 / 8 = 3.9375;
  // over its own sample it is 35 / 9 = 3.8889.
  sample all(&page, vstring("1 10"));
  const struct {
    bool common;
    std::vector<Cell> cells;
  } cases[] = {
      {true,
       {{4, 3.9375, 14.125},
        {5, 3.5, 14.5},
        {6, 7, 18},
        {7, 1.5, 10},
        {8, 2.025506991207034, 2.9001231500945415},
        {9, 0.28966783116241135, -0.1320694617279243},
        {10, 1.614563068860627, 1.643325625109876},
        {12, 0.7516884332687416, 0.6367782434559744},
        {13, 0.6867093025964134, 0.7273197174383849},
        {15, 31.5, 113},
        {16, 152.75, 1655},
        {17, 28.71875, 58.875},
        {19, 8, 8}}},
      {false,
       {{4, 3.888888888888889, 14},
        {8, 1.9002923751652299, 2.7386127875258306},
        {9, 0.3843287809747351, 0},
        {10, 1.8327403846153851, 1.77},
        {12, 0.7324985464687285, 0.5673375000000003},
        {13, 0.6933299510678095, 0.7530160399610637},
        {16, 165, 1824},
        {17, 28.888888888888886, 60},
        {19, 9, 9}}},
  };
  for (const auto& c : cases) {
    vstring name;
    std::unique_ptr<DenseTable> t = series_list_descriptive_stats(list, &all, c.common, &name, false);
    ASSERT_TRUE(t) << ErrorCode();
    // Table cells are addressed by column first, then row.
    EXPECT_EQ(t->CellText(1, 3, false), "X");
    EXPECT_EQ(t->CellText(0, 4, false), " Mean");
    EXPECT_EQ(t->CellText(0, 19, false), " Observations");
    for (const Cell& cell : c.cells) {
      SCOPED_TRACE(cell.row);
      EXPECT_NEAR(t->GetNumber(1, cell.row), cell.x, 1e-12 * std::max(1.0, std::fabs(cell.x)));
      EXPECT_NEAR(t->GetNumber(2, cell.row), cell.y, 1e-12 * std::max(1.0, std::fabs(cell.y)));
    }
    // The command text written to name must repeat the choice of sample: the common sample is the
    // default and adds no option, the individual one adds (i).
    EXPECT_EQ(name.str(), c.common ? "{%group}.stats" : "{%group}.stats(i)");
  }
}

TEST_F(GroupTable, EmptyCommonSampleIsAnError) {
  // At observation 3 X is 3.5 and Y is NA, so no observation has both values and the common sample
  // is empty.
  sample two(&page, vstring("3 3"));
  EXPECT_FALSE(series_list_descriptive_stats(list, &two, true, nullptr, false));
  EXPECT_EQ(ErrorCode(), kErrTooFewObservations);
  ClearError();
  // Over individual samples the same observation still has a value of Y.
  EXPECT_TRUE(series_list_descriptive_stats(list, &two, false, nullptr, false));
}

TEST_F(GroupTable, ObjectStatisticsOperations) {
  sample all(&page, vstring("1 10"));
  // With lag -1 position t reads t - 1: nine values of X, the first NA dropped.
  DescStats lagged;
  // The ten positions read one place before the page and then X up to observation 9. The missing
  // place and the NA at observation 7 make 2 NAs, and the other 8 values add up to 35 - 7 = 28.
  series_compute_stats(*x, DS_OBS | DS_NAS | DS_SUM, lagged, &all, -1, false);
  EXPECT_EQ(lagged.obs, 8);
  EXPECT_EQ(lagged.nas, 2);
  EXPECT_EQ(lagged.sum, 28);

  DescStats member;
  // Members are numbered from 0, so 1 is Y with 126 / 9 = 14, and 2 is already out of range.
  member_compute_stats(list, 1, DS_MEAN, member, &all, false);
  ExpectNear(member.mean, 14);
  member_compute_stats(list, 2, DS_MEAN, member, &all, false);
  EXPECT_EQ(ErrorCode(), kErrBadIndex);
  ClearError();

  Matrix m(3, 2);  // 3 columns, 2 rows
  const double values[] = {1, 2, 3, 4, 5, 60};
  // Element takes the column first, so the columns are {1, 2}, {3, 4} and {5, 60}.
  for (int i = 0; i < 6; ++i) *m.Element(i / 2, i % 2) = values[i];
  // Arguments -1 and 0 both cover the whole matrix (75). Arguments 1 and 2 select the columns with
  // those zero-based numbers, 3 + 4 = 7 and 5 + 60 = 65; anything below -1 or past the last column
  // is an index error.
  const struct {
    int column;
    double sum;
    int error;
  } cases[] = {{-1, 75, 0}, {0, 75, 0}, {1, 7, 0}, {2, 65, 0}, {3, 0, kErrBadIndex}, {-2, 0, kErrBadIndex}};
  for (const auto& c : cases) {
    DescStats st;
    matrix_compute_stats(m, DS_SUM, st, c.column, false);
    EXPECT_EQ(ErrorCode(), c.error) << c.column;
    if (!c.error) {
      EXPECT_EQ(st.sum, c.sum) << c.column;
    }
    ClearError();
  }
  // A symmetric matrix counts both triangles, as its full square form.
  TriangularMatrix sym(2);
  *sym.Element(0, 0) = 1;
  *sym.Element(0, 1) = 5;
  *sym.Element(1, 1) = 2;
  DescStats symStats;
  // The off-diagonal 5 counts twice: 1 + 5 + 5 + 2 = 13 over 4 elements.
  matrix_compute_stats(sym, DS_OBS | DS_SUM, symStats, -1, false);
  EXPECT_EQ(symStats.obs, 4);
  EXPECT_EQ(symStats.sum, 13);

  double lo = 0, hi = 0;
  object_min_max(m, lo, hi, nullptr, 0, false);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 60);
}

TEST_F(StatisticsViews, GroupMedianQuantilesAndCuts) {
  workfile page;
  page.InitializeUndated(8);
  series& s = Series(page, {8, 3, 5, 1, 7, 2, 6, 4});
  ObsIndexList all(8, false);
  const DblVector values(const_cast<double*>(s.Values()), 8);
  ExpectNear(group_median(values, all, 0, 8), 4.5);
  // The last two arguments are a start position and a count, not a first and last position.
  ExpectNear(group_median(values, all, 1, 3), 3);  // 3, 5, 1
  // A count of 0 gives NA without an error, whereas a range that runs past the index (6 + 3 > 8)
  // gives NA and an error.
  EXPECT_TRUE(IsNA(group_median(values, all, 0, 0)));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(IsNA(group_median(values, all, 6, 3)));
  EXPECT_EQ(ErrorCode(), kErrBadIndex);
  ClearError();

  // Definition 5 is numpy's default (linear) quantile.
  DblVector cuts;
  // Four groups need three cuts. The sorted values are 1 to 8, so the first cut lies at position 7
  // * 0.25 = 1.75 counted from 0, which interpolates to 2.75. A single group has no cut and is
  // refused below.
  series_quantile_cuts(s, cuts, 4, 5, all, 0, 8);
  ASSERT_EQ(cuts.count, 3);
  ExpectNear(cuts[0], 2.75);
  ExpectNear(cuts[1], 4.5);
  ExpectNear(cuts[2], 6.25);
  series_quantile_cuts(s, cuts, 1, 5, all, 0, 8);
  EXPECT_EQ(ErrorCode(), kErrIllegalSpecification);
}

TEST_F(StatisticsViews, CrossCorrelationsMatchReference) {
  workfile page;
  page.InitializeUndated(12);
  series& x = Series(page, {1.5, 2.0, 3.5, 2.5, 6.0, 4.0, 4.5, 5.5, 3.0, 7.0, 6.5, 8.0});
  series& y = Series(page, {10, 12, 11.5, 11, 15, 14, 13, 18, 16, 17, 19, 18.5});
  series_list list(&page);
  list.Add(&x, 0, vstring("X"), true, -1, false);
  list.Add(&y, 0, vstring("Y"), true, -1, false);
  sample all(&page, vstring("1 12"));
  CrossCorrelations c;
  ASSERT_TRUE(compute_cross_correlations(list, &all, 3, c));
  EXPECT_EQ(c.observations, 12);
  const double lags[] = {0.8485928888393887, 0.43988284441878517, 0.3954327407176743, 0.2210959703574733};
  const double leads[] = {0.8485928888393887, 0.48202385182373436, 0.2834415703538366, 0.22744598517191786};
  // Three lags give four entries, because entry 0 is the correlation of the same observations; it
  // is therefore equal in lags and leads.
  ASSERT_EQ(c.lags.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    ExpectNear(c.lags[i], lags[i]);
    ExpectNear(c.leads[i], leads[i]);
  }
  std::unique_ptr<DenseTable> t = series_list_cross_correlogram(list, &all, 3, nullptr);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Title(), "Cross Correlogram of X and Y");

  // A request for a single lag is refused even with 12 observations, while the panel test below
  // passes with 2.
  EXPECT_FALSE(compute_cross_correlations(list, &all, 1, c));
  EXPECT_EQ(ErrorCode(), kErrTooFewObservations);
  ClearError();
  series_list one(&page);
  one.Add(&x, 0, vstring("X"), true, -1, false);
  EXPECT_FALSE(series_list_cross_correlogram(one, &all, 0, nullptr));
  EXPECT_EQ(ErrorCode(), kErrNeedsTwoSeries);
}

TEST_F(StatisticsViews, CrossCorrelationsStayInsideCrossSections) {
  workfile panel;
  ASSERT_TRUE(panel.InitializeDated(10, "2000", 8));
  auto id = std::make_unique<series>(panel);
  id->SetName("DATEID", false);
  panel.AddObject(std::move(id));
  ASSERT_TRUE(panel.MakePanelIds(2));  // sections of rows 0..3 and 4..7
  series& x = Series(panel, {1, 3, 2, 5, 4, 6, 5, 8});
  series& y = Series(panel, {2, 2, 3, 4, 6, 5, 7, 9});
  series_list list(&panel);
  list.Add(&x, 0, vstring("X"), true, -1, false);
  list.Add(&y, 0, vstring("Y"), true, -1, false);
  sample all(&panel);
  all.SetAll();
  CrossCorrelations c;
  ASSERT_TRUE(compute_cross_correlations(list, &all, 2, c)) << ErrorCode();
  // Entry i of lags pairs X at t with Y at t - i, and the deviations are from the means over all 8
  // rows. At lag 1 the six pairs inside the sections give 19.125 / 39.297 = 0.4867; the pair
  // across the boundary, rows 3 and 4, would raise it to 0.4915.
  const double lags[] = {0.8524835395496931, 0.48667903563844417, 0.15268361902382563};
  const double leads[] = {0.8524835395496931, 0.5057644880164224, 0.34353814280360767};
  ASSERT_EQ(c.lags.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ExpectNear(c.lags[i], lags[i]);
    ExpectNear(c.leads[i], leads[i]);
  }
}

// The view words reach the views through the objects' command dispatch.
TEST_F(GroupTable, ViewsThroughTheObjectDispatch) {
  // The hook is registered once per process, so further calls change nothing.
  register_statistics_views();
  // The recorded code can differ from the requested one: STATS with option i enters as 8 and
  // leaves as 9, so that the view is remembered as the one with individual samples.
  const struct {
    nobject* obj;
    int code;
    std::vector<std::string> options;
    int recorded;
    bool graph;
  } cases[] = {{x, 24, {}, 24, false}, {x, 3, {}, 3, true},    {&list, 8, {}, 8, false},
               {&list, 8, {"i"}, 9, false}, {&list, 6, {"2"}, 6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    int code = c.code;
    // The code is passed by reference and may be rewritten, hence the local copy; the caller owns
    // the returned view.
    std::unique_ptr<object> view(run_object_method(*c.obj, code, "VIEW", c.options, vstring()));
    ASSERT_EQ(ErrorCode(), 0);
    ASSERT_TRUE(view);
    EXPECT_EQ(code, c.recorded);
    EXPECT_EQ(dynamic_cast<HistGraph*>(view.get()) != nullptr, c.graph);
    EXPECT_EQ(dynamic_cast<DenseTable*>(view.get()) != nullptr, !c.graph);
  }
  EXPECT_EQ(list.GetFlagByte(1), 2);  // the lag count stays with the group
  // View words are found whatever their case.
  int code = x->ViewCodeByName(vstring("hist"));
  EXPECT_EQ(code, 3);
  code = x->ViewCodeByName(vstring("STATS"));
  EXPECT_EQ(code, 24);
}

TEST_F(StatisticsViews, CrossCorrelogramLagsAndHeadings) {
  // A request of 0 takes a default that grows with the observations, from 3 lags for 5 to 36 for
  // 100. An explicit request is kept if it fits; 50 lags on 20 observations are cut to 18.
  const struct {
    int requested, observations, lags;
  } lagCases[] = {{0, 25, 12}, {0, 100, 36}, {0, 5, 3}, {0, 45, 20}, {6, 100, 6}, {50, 20, 18}};
  for (const auto& c : lagCases)
    EXPECT_EQ(cross_correlogram_lags(c.requested, c.observations), c.lags) << c.requested << " " << c.observations;
  // An existing lag is merged with the new offset, and a lag of 0 is dropped. The plain flag keeps
  // the parenthesis of LOG(Y) from being read as a lag, so the offset is appended after it.
  const struct {
    const char* name;
    int direction;
    bool plain;
    const char* label;
  } labelCases[] = {{"Y", -1, false, "Y(-i)"},        {"Y", 1, false, "Y(+i)"},   {"Y(-1)", -1, false, "Y(-1-i)"},
                    {"Y(2)", 1, false, "Y(2+i)"},      {"Y(0)", 1, false, "Y(+i)"}, {"LOG(Y)", -1, true, "LOG(Y)(-i)"}};
  for (const auto& c : labelCases) EXPECT_EQ(lag_lead_label(c.name, c.direction, c.plain), c.label) << c.name;
}

TEST_F(StatisticsViews, HistogramBins) {
  // Bins include their left edge, so a maximum that falls on an edge needs a bin of its own: from
  // 0 to 1 with width 0.05 there are 21 bins, the last starting at 1. In the first case bin 29
  // starts at -3.25 + 29 * 0.25 = 4 and holds 4.1.
  const struct {
    double min, max, n, width, start;
    int count;
  } cases[] = {{-3.2, 4.1, 1000, 0.25, -3.25, 30}, {0, 1, 100, 0.05, 0, 21}, {10, 20, 4, 2.5, 10, 5}};
  for (const auto& c : cases) {
    const HistBins b = histogram_bins(c.min, c.max, c.n);
    SCOPED_TRACE(c.n);
    EXPECT_NEAR(b.width, c.width, 1e-15);
    EXPECT_NEAR(b.start, c.start, 1e-12);
    EXPECT_EQ(b.count, c.count);
    EXPECT_EQ(histogram_bin_of(b, c.max), b.count - 1);
    EXPECT_EQ(histogram_bin_of(b, c.min), 0);
  }
}

TEST_F(StatisticsViews, HistogramSampleLine) {
  EXPECT_EQ(histogram_sample_lines("Series: X", "1 100"), "\r\nSample 1 100");
  const std::string longText(320, '9');
  // A text without a blank has no place to break, so it is cut and marked with dots.
  EXPECT_EQ(histogram_sample_lines("Series: X", longText), "\r\nSample " + std::string(33, '9') + " ...");
  // A text wider than the first line breaks at a blank, later lines indented by five.
  const std::string spec = "1990m01 1990m12 IF X>0 AND Y<3 AND ZZZZZZZ<>4 AND W=1";
  const std::string lines = histogram_sample_lines("Series: X", spec);
  EXPECT_EQ(lines.rfind("\r\nSample 1990m01", 0), 0u) << lines;
  EXPECT_NE(lines.find("\r\n     "), std::string::npos) << lines;
}

TEST_F(StatisticsViews, HistogramOfASeries) {
  workfile page;
  page.InitializeUndated(100);
  std::vector<double> z(100);
  // Evenly spaced values from 0 to 1, which give the mean 0.5 and the 21 bins of width 0.05.
  for (int i = 0; i < 100; ++i) z[static_cast<size_t>(i)] = i / 99.0;
  series& s = Series(page, z);
  s.SetNameOverride(vstring("Z"));
  sample all(&page, vstring("1 100"));
  vstring command;
  HistGraph graph(s, &all, nullptr, &command);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(graph.IsSeriesData());
  EXPECT_EQ(graph.Bins().count, 21);
  EXPECT_EQ(std::accumulate(graph.BinCounts().begin(), graph.BinCounts().end(), 0.0), 100);
  EXPECT_EQ(graph.BinCounts().back(), 1);  // the maximum alone in the last bin
  const std::string& text = graph.StatisticsText();
  // The parts are searched as substrings, so a number has to match only in the digits written
  // here.
  for (const char* part : {"Series: Z", "\r\nSample 1 100", "\r\nObservations 100", "\r\n\r\nMean      \t0.5",
                           "\r\nStd. Dev.  \t0.293045373", "\r\nKurtosis  \t1.79975998",
                           "\r\n\r\nJarque-Bera\t6.00240048", "\r\nProbability\t 0.049727"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  // The command text uses the series name in lower case.
  EXPECT_EQ(command.str(), "z.hist");
}

TEST_F(StatisticsViews, HistogramErrors) {
  workfile page;
  page.InitializeUndated(4);
  series& single = Series(page, {dNA, 2, dNA, dNA});
  series& constant = Series(page, {3, 3, 3, 3});
  Matrix m(2, 2);
  Vector withNA(4, true);
  for (int i = 0; i < 4; ++i) withNA[i] = i == 2 ? dNA : i;
  sample all(&page, vstring("1 4"));
  // One valid value is too few, equal values have no variance, and a matrix has no histogram; a
  // vector with an NA among its values is accepted.
  const struct {
    const nobject* data;
    int error;
  } cases[] = {{&single, kErrTooFewObservations}, {&constant, kErrZeroVariance}, {&m, kErrNotForThisType},
               {&withNA, 0}};
  for (const auto& c : cases) {
    // The constructor reports failure only through the error state, so it must be read after each
    // construction and cleared before the next.
    HistGraph graph(*c.data, &all, nullptr, nullptr);
    EXPECT_EQ(ErrorCode(), c.error);
    ClearError();
  }
  HistGraph vectorGraph(withNA, nullptr, nullptr, nullptr);
  EXPECT_FALSE(vectorGraph.IsSeriesData());
  // For a vector the text gives the rows, NA included, apart from the valid observations: 4 and 3.
  EXPECT_NE(vectorGraph.StatisticsText().find("\r\nRows: 4\n\nObservations: 3"), std::string::npos);
}

TEST_F(StatisticsViews, HistogramWithFrequencyWeights) {
  workfile page;
  page.InitializeUndated(4);
  series& s = Series(page, {1, 2, 3, 4});
  series& w = Series(page, {1, 2, 0, 5});
  series_list weights(&page);
  weights.Add(&w, 0, vstring("W"), true, -1, false);
  sample all(&page, vstring("1 4"));
  HistGraph graph(s, &all, &weights, nullptr);
  ASSERT_EQ(ErrorCode(), 0);
  // The bins add up the weights, 1 + 2 + 0 + 5 = 8, not the 4 observations; the value 3 has weight
  // 0 and adds nothing.
  EXPECT_EQ(std::accumulate(graph.BinCounts().begin(), graph.BinCounts().end(), 0.0), 8);
  // numpy: mean of [1, 2, 2, 4, 4, 4, 4, 4] = 3.125.
  EXPECT_NE(graph.StatisticsText().find("Observations 8"), std::string::npos) << graph.StatisticsText();
  EXPECT_NE(graph.StatisticsText().find("Mean      \t3.125"), std::string::npos) << graph.StatisticsText();
}

}  // namespace
