/*
 * Checks the residuals and the sum of squares from ThreadedMakeSResid against values that are
 * exact in floating point, so equality can be tested without a tolerance. The fixture owns a page
 * on which each test places its series before parsing lists and building samples over them. The
 * tests cover the division into chunks, the two layouts of the target array and the two kinds of
 * weights.
 */
#include "estimation/engine/threaded_resid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/errors/error_state.h"
#include "core/matrix/threaded_range.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

class ThreadedResidTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override {
    // Undoes the thread count a test has set, so that it does not carry over to later tests.
    set_worker_threads(1);
    ClearError();
  }
  series* AddSeries(const char* name, const std::vector<double>& values) {
    // The first series sets the length of the page, so the series added after it should have as
    // many values.
    if (page.ObsCount() == 0) page.InitializeUndated(static_cast<int>(values.size()));
    auto s = std::make_unique<series>(page);
    for (size_t i = 0; i < values.size(); ++i) s->SetValue(static_cast<int>(i), values[i]);
    s->SetName(name, false);
    // Taken before the move, because the page owns the series afterwards.
    series* raw = s.get();
    page.AddObject(std::move(s));
    return raw;
  }
  series_list List(const char* text) {
    series_list list(&page);
    list.Parse(text, ListParseOptions{});
    return list;
  }
  workfile page;
};

// y = 1 + 2x + e with e = +-1 and integer x: every residual and the sum are exact, so any
// division into chunks must give the same total n.
TEST_F(ThreadedResidTest, ChunksGiveTheSerialResult) {
  const int n = 20000;
  std::vector<double> x(n), y(n), one(n, 1.0);
  for (int t = 0; t < n; ++t) {
    x[t] = t % 97;
    y[t] = 1 + 2 * x[t] + (t % 2 ? 1 : -1);
  }
  AddSeries("Y", y);
  AddSeries("X", x);
  AddSeries("ONE", one);
  series_list list = List("y one x");
  const double b[2] = {1, 2};
  // In the order of the list after Y: cells[0] belongs to ONE and cells[1] to X.
  const double* cells[2] = {&b[0], &b[1]};
  sample all(&page);
  std::vector<double> out(n, 0.0);
  for (int threads : {1, 8}) {
    set_worker_threads(threads);
    ThreadedMakeSResid task(list, cells, all, nullptr, nullptr, 0, out.data(), true);
    EXPECT_EQ(task.ChunkCount(), threads);  // 20000 / (20000 / 8) chunks with eight threads
    EXPECT_EQ(task.Run(), n);
    // Observation 0 is even and has e = -1, and the last one, 19999, is odd and has e = 1.
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(out[n - 1], 1);
  }
  // Fewer observations than one chunk run in the calling thread.
  sample few(&page, "1 100");
  ThreadedMakeSResid small(list, cells, few, nullptr, nullptr, 0, out.data(), true);
  // The chunk size is 20000 / (3 + 5) = 2500 and 100 / 2500 is 0, which is raised to one chunk.
  EXPECT_EQ(small.ChunkCount(), 1);
  EXPECT_EQ(small.Run(), 100);
}

TEST_F(ThreadedResidTest, PackedAndPositionedTargets) {
  AddSeries("Y", {3, 5, 7, 9, 11});
  series_list list = List("y");  // the dependent variable alone: e = y
  sample s(&page);
  // Observation 2 is left out so that the position in the sample and the observation number differ
  // from there on.
  ASSERT_TRUE(s.SetFromIndex({0, 1, 3, 4}));
  ASSERT_EQ(s.Count(), 4);
  // The -1 marks cells that the run must leave alone.
  std::vector<double> positioned(5, -1.0), packed(5, -1.0);
  // With no regressors no coefficient is read, so the null cell table is never followed.
  EXPECT_EQ(ThreadedMakeSResid(list, nullptr, s, nullptr, nullptr, 0, positioned.data(), true).Run(),
            9 + 25 + 81 + 121);
  EXPECT_EQ(positioned, std::vector<double>({3, 5, -1, 9, 11}));
  ThreadedMakeSResid(list, nullptr, s, nullptr, nullptr, 0, packed.data(), false).Run();
  EXPECT_EQ(packed, std::vector<double>({3, 5, 9, 11, -1}));
}

TEST_F(ThreadedResidTest, WeightsNeedBitZeroFrequencyWeightsAlwaysApply) {
  AddSeries("Y", {1, 2, 3});
  AddSeries("W", {4, 1, 9});
  AddSeries("F", {1, 2, 3});
  series_list list = List("y");
  series_list weighting = List("w");
  var_list freq(&page);
  freq.Parse("f", ListParseOptions{});
  sample s(&page);
  std::vector<double> out(3);
  struct Row {
    int flags;
    bool withFreq;
    double sum;
    std::vector<double> stored;
  };
  // Analytic weights scale the stored residual by their square root: 9 turns 3 into 9. Frequency
  // weights change the sum alone, as in the third row. The last row uses both, with products 4 *
  // 1, 1 * 2 and 9 * 3. The weighting list is passed in all rows, so flags 0 shows that it is then
  // ignored.
  const Row rows[] = {
      {0, false, 1 + 4 + 9, {1, 2, 3}},
      {1, false, 4 * 1 + 1 * 4 + 9 * 9, {2, 2, 9}},
      {0, true, 1 + 2 * 4 + 3 * 9, {1, 2, 3}},
      {1, true, 4 * 1 + 2 * 4 + 27 * 9, {2, 2, 9}},
  };
  for (const Row& r : rows) {
    const double sum =
        ThreadedMakeSResid(list, nullptr, s, &weighting, r.withFreq ? &freq : nullptr, r.flags, out.data(), true)
            .Run();
    EXPECT_EQ(sum, r.sum) << r.flags << r.withFreq;
    EXPECT_EQ(out, r.stored) << r.flags << r.withFreq;
  }
}

}  // namespace
