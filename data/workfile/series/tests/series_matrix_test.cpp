// Matrix views over a quarterly page: a list with lags as a group matrix, the rows its lags and
// NA values leave inside a sample, and the sample's rows themselves.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_matrix.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// 1990Q1..1991Q4. X = 1..8 with X(4) NA, Y = 10..80 with Y(2) NA, Z = 100..800.
class SeriesMatrixTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeDated(12, "1990Q1", 8);
    x = Add("X", 1);
    y = Add("Y", 10);
    z = Add("Z", 100);
    x->SetValue(4, dNA);
    y->SetValue(2, dNA);
    list = std::make_unique<series_list>(&page);
    ListParseOptions o;
    ASSERT_TRUE(list->Parse("x y(-1) z(-2)", o));
    ASSERT_EQ(list->Count(), 3);
  }
  void TearDown() override { ClearError(); }
  series* Add(const char* name, double step) {
    auto s = std::make_unique<series>(page);
    for (int i = 0; i < 8; ++i) s->SetValue(i, step * (i + 1));
    s->SetName(name, false);
    series* raw = s.get();
    page.AddObject(std::move(s));
    return raw;
  }
  std::vector<int> rows_of(const IntVector& v) {
    std::vector<int> r;
    for (int i = 0; i < v.count; ++i) r.push_back(v[i]);
    return r;
  }
  // Observations 1, 2, 3, 4 and 6 (1990Q2..1991Q1 and 1991Q3).
  void UseSample(sample& s) { ASSERT_TRUE(s.SetMaskFromIndex({1, 2, 3, 4, 6})); }

  workfile page;
  series* x = nullptr;
  series* y = nullptr;
  series* z = nullptr;
  std::unique_ptr<series_list> list;
};

TEST_F(SeriesMatrixTest, ViewsReadTheSeriesInPlace) {
  const DblVector v = series_dbl_vector(*z);
  EXPECT_EQ(v.count, 8);
  EXPECT_EQ(v.data, z->Values());

  const GroupMatrix g = group_matrix_from_list(*list);
  ASSERT_EQ(g.rows, 8);
  ASSERT_EQ(g.cols, 3);
  EXPECT_EQ(g.at(1, 1), 20);  // no lags in the plain view
  EXPECT_EQ(g.at(7, 2), 800);

  const GroupMatrixL l = group_matrix_l_from_list(*list);
  ASSERT_EQ(l.cols, 3);
  EXPECT_EQ(l.lags[0], 0);
  EXPECT_EQ(l.lags[1], -1);
  EXPECT_EQ(l.lags[2], -2);
  EXPECT_EQ(l.minLag, -2);
  EXPECT_EQ(l.maxLag, 0);
  EXPECT_EQ(l.workfile, &page);
  // Row 6 (1991Q3): X(t) = 7, Y(t-1) = 60, Z(t-2) = 500.
  EXPECT_EQ(l.at(6, 0), 7);
  EXPECT_EQ(l.at(6, 1), 60);
  EXPECT_EQ(l.at(6, 2), 500);
  EXPECT_FALSE(l.RowAvailable(1, -2));
}

TEST_F(SeriesMatrixTest, SampleRows) {
  sample s(&page);
  UseSample(s);
  struct Case {
    int range[2];
    std::vector<int> rows;
  } cases[] = {
      {{0, 7}, {1, 2, 3, 4, 6}},
      {{3, 5}, {3, 4}},
      {{7, 9}, {}},  // past the sample's last member
  };
  for (const Case& c : cases) {
    IntVector out;
    const int n = int_vector_from_sample(out, s, c.range);
    EXPECT_EQ(n, static_cast<int>(c.rows.size()));
    EXPECT_EQ(rows_of(out), c.rows) << c.range[0] << ".." << c.range[1];
  }
}

// Rows of the sample where x, y(-1), z(-2) and the window before them hold no NA:
// lag -2 needs t >= 2; row 3 reads Y(2) = NA, row 4 reads X(4) = NA.
TEST_F(SeriesMatrixTest, ListLagsAndNAWindowOverSample) {
  sample s(&page);
  UseSample(s);
  const int all[2] = {0, 7};
  struct Case {
    int window[2];
    int dropped;
    std::vector<int> rows;
  } cases[] = {
      {{0, 0}, 3, {2, 6}},   // 1 by the lags, 3 and 4 by NA
      {{0, -1}, 4, {6}},     // the window reaches t-3: 1, 2 by range, 3, 4 by NA; row 5 is clean
  };
  for (const Case& c : cases) {
    IntVector in, out;
    int_vector_from_sample(in, s, all);
    const int dropped = filter_list_lags(out, in, *list, c.window, &page);
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_EQ(dropped, c.dropped) << c.window[1];
    EXPECT_EQ(rows_of(out), c.rows) << c.window[1];
  }
  // The values a regression would read at the kept rows.
  const GroupMatrixL g = group_matrix_l_from_list(*list);
  EXPECT_EQ(g.at(2, 0), 3);
  EXPECT_EQ(g.at(2, 1), 20);
  EXPECT_EQ(g.at(2, 2), 100);
}

TEST_F(SeriesMatrixTest, RestrictToListLags) {
  series_list lags(&page);
  ListParseOptions o;
  ASSERT_TRUE(lags.Parse("x(-1) y(-4)", o));
  IntVector in(IndexRange{0, 7}), out;
  const int none[2] = {0, 0};
  EXPECT_EQ(restrict_to_list_lags(out, in, false, lags, none, &page, false), 4);
  EXPECT_EQ(rows_of(out), (std::vector<int>{4, 5, 6, 7}));

  // A list on a page without the page's shift test: nothing done.
  IntVector untouched;
  EXPECT_EQ(restrict_to_list_lags(untouched, in, false, lags, none, nullptr, false), 0);
  EXPECT_EQ(untouched.count, 0);

  // No members: no lags, so only the extra offsets restrict.
  series_list empty(&page);
  const int lead[2] = {1, 0};
  IntVector led;
  EXPECT_EQ(restrict_to_list_lags(led, in, false, empty, lead, &page, false), 1);
  EXPECT_EQ(led.count, 7);
}

TEST_F(SeriesMatrixTest, ObsOfObject) {
  sample s(&page);
  UseSample(s);
  IntVector out;
  EXPECT_EQ(obs_of_object(out, 8, true, &s, -1), 5);
  EXPECT_EQ(rows_of(out), (std::vector<int>{1, 2, 3, 4, 6}));

  // No sample and no active page: every row of the object.
  {
    CurrentWorkfileScope none(nullptr);
    EXPECT_EQ(obs_of_object(out, 3, true, nullptr, -1), 3);
    EXPECT_EQ(rows_of(out), (std::vector<int>{0, 1, 2}));
  }
  // No sample, page data, an active page: the page's sample (all 8 by default).
  CurrentWorkfileScope active(&page);
  ASSERT_NE(page.CurrentSample(), nullptr);
  EXPECT_EQ(obs_of_object(out, 8, true, nullptr, -1), page.CurrentSample()->Count());
  // A matrix object ignores the page.
  EXPECT_EQ(obs_of_object(out, 2, false, nullptr, -1), 2);

  // 2 of 100 observations: the storage shrinks to the count.
  workfile big;
  big.InitializeUndated(100);
  sample sparse(&big);
  ASSERT_TRUE(sparse.SetMaskFromIndex({10, 90}));
  EXPECT_EQ(obs_of_object(out, 100, true, &sparse, -1), 2);
  EXPECT_EQ(rows_of(out), (std::vector<int>{10, 90}));
}

TEST(SeriesMatrixPanel, ObsOfObjectOneUnit) {
  ClearError();
  workfile panel;
  ASSERT_TRUE(panel.InitializeDated(10, "2000", 6));
  auto id = std::make_unique<series>(panel);
  id->SetName("DATEID", false);
  panel.AddObject(std::move(id));
  ASSERT_TRUE(panel.MakePanelIds(2));  // units 0: rows 0..2, 1: rows 3..5
  sample s(&panel);
  ASSERT_TRUE(s.SetMaskFromIndex({1, 2, 4, 5}));
  IntVector out;
  EXPECT_EQ(obs_of_object(out, 6, true, &s, 1), 2);
  EXPECT_EQ((std::vector<int>{out[0], out[1]}), (std::vector<int>{4, 5}));
  EXPECT_EQ(obs_of_object(out, 6, true, &s, 0), 2);
  EXPECT_EQ(out[0], 1);
  ClearError();
}

}  // namespace
