// Parallel evaluation gives the values and the error of the sequential run.
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/obs_selection.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Evaluates large pages with one and with several threads and compares the values, the rows
// written and the final error code. The fixture supplies X with regular NAs and Z with rare zeros,
// so errors arise at scattered rows. Two tests outside the fixture build smaller pages to place a
// user break or a division by zero at a chosen row. The thread count and worker pool outlive a
// test, so they are reset or shut down afterwards.
constexpr int kObs = 1000000;

class ParallelTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    std::vector<double> x(kObs);
    for (int t = 0; t < kObs; ++t) x[static_cast<size_t>(t)] = (t % 97 == 0) ? dNA : 1.0 + (t % 1013) * 0.37;
    std::vector<double> z(kObs);
    // Zeros fall at rows 7, 50028 and so on. At row 7 the term x(3)/z is 4.7/0, which raises the
    // error 66 expected below.
    for (int t = 0; t < kObs; ++t) z[static_cast<size_t>(t)] = (t % 50021 == 7) ? 0.0 : 1.0 + t % 7;
    page.AddSeries("X", x);
    page.AddSeries("Z", z);
  }
  void TearDown() override {
    ClearError();
    expr_set_thread_count(0);
  }
  static void TearDownTestSuite() { expr_thread_pool_shutdown(); }
  MemoryPage page{kObs};
};

TEST_F(ParallelTest, SerialAndParallelAreBitIdentical) {
  const char* text = "y = log(x) - 2*x(-1) + @trend + x(3)/z";
  expr_set_thread_count(1);
  RPNequation serial(&page);
  rpn_genr(serial, text, nullptr);
  const int serialCode = ErrorCode();
  ClearError();
  const std::vector<double> expected = page.Series("Y");
  // Wiping the serial result makes a row that the parallel run fails to write show up as a
  // difference.
  page.Series("Y").assign(kObs, 0.0);

  expr_set_thread_count(8);
  RPNequation parallel(&page);
  rpn_genr(parallel, text, nullptr);
  EXPECT_EQ(ErrorCode(), serialCode);
  EXPECT_EQ(serialCode, 66);
  ClearError();
  const std::vector<double>& got = page.Series("Y");
  // Comparing bytes covers the NA rows too and catches last-bit differences that a tolerance would
  // hide.
  EXPECT_EQ(std::memcmp(got.data(), expected.data(), sizeof(double) * kObs), 0);
}

TEST_F(ParallelTest, ChunksFollowTheIncludedObservations) {
  std::vector<uint8_t> mask(kObs, 0);
  for (int t = 0; t < kObs; t += 3) mask[static_cast<size_t>(t)] = 1;
  const ObsSelection every3 = ObsSelection::FromMask(mask);
  // The value -1 marks untouched rows: x is at least 1 or NA, so x*2 can never produce it.
  page.AddSeries("Y", std::vector<double>(kObs, -1.0));
  RPNequation eq(&page);
  rpn_compile(eq, "y = x * 2", kCompileGenr);
  ASSERT_EQ(ErrorCode(), 0);
  eq.BindData(false);
  expr_set_thread_count(8);
  rpn_solve_threaded(eq, every3, 0, kObs - 1, page.Series("Y").data(), 8);
  EXPECT_EQ(ErrorCode(), 0);
  const std::vector<double>& y = page.Series("Y");
  const std::vector<double>& x = page.Series("X");
  for (int t = 0; t < kObs; ++t) {
    const double want = mask[static_cast<size_t>(t)] ? x[static_cast<size_t>(t)] * 2 : -1.0;
    if (IsNA(want)) ASSERT_TRUE(IsNA(y[static_cast<size_t>(t)]));
    else ASSERT_EQ(y[static_cast<size_t>(t)], want) << t;
  }
}

// A panel-shaped page (so every read is tested) on which a user break arrives while row
// breakRow is evaluated.
class BreakingPage : public MemoryPage {
public:
  BreakingPage(int n, int breakRow, ErrorState* target) : MemoryPage(n, 2), breakRow_(breakRow), target_(target) {}
  bool HasObs(int i, int k) const override {
    // The break goes straight into the target's record, whichever thread evaluates the row, as a
    // break from outside the workers would.
    if (i == breakRow_) target_->code.store(kErrUserBreak);
    return MemoryPage::HasObs(i, k);
  }

private:
  int breakRow_;
  ErrorState* target_;
};

TEST(ParallelBreakTest, UserBreakStopsTheChunksAndWins) {
  ClearError();
  constexpr int n = 400000;
  BreakingPage page(n, 1000, &CurrentErrorState());
  std::vector<double> z(n, 1.0);
  // The lag means that row 300001 is the one dividing by this zero.
  z[300000] = 0.0;  // a division by zero in a later chunk
  page.AddSeries("Z", z);
  page.AddSeries("Y", std::vector<double>(n, -1.0));
  RPNequation eq(&page);
  rpn_compile(eq, "y = 1 / z(-1)", kCompileGenr);
  ASSERT_EQ(ErrorCode(), 0);
  eq.BindData(true);
  eq.SelectEvaluator(true);
  expr_set_thread_count(4);
  rpn_solve_threaded(eq, ObsSelection::Range(0, n - 1), 0, n - 1, page.Series("Y").data(), 4);
  // Even if the later chunk has already raised its division error, the break code must be the one
  // reported.
  EXPECT_EQ(ErrorCode(), kErrUserBreak);
  ClearError();
  // The chunk that saw the break stopped right after it.
  EXPECT_EQ(page.Series("Y")[5000], -1.0);
  expr_set_thread_count(0);
  expr_thread_pool_shutdown();
}

TEST(ParallelErrorTest, ErrorsReachTheThreadThatStartedTheRegion) {
  ClearError();
  constexpr int n = 100000;
  MemoryPage page(n);
  std::vector<double> z(n, 1.0);
  z[70000] = 0.0;
  page.AddSeries("Z", z);
  page.AddSeries("Y", std::vector<double>(n, 0.0));
  RPNequation eq(&page);
  rpn_compile(eq, "y = 1 / z", kCompileGenr);
  ASSERT_EQ(ErrorCode(), 0);
  eq.BindData(false);
  expr_set_thread_count(4);
  int workerCode = 0;
  std::thread starter([&] {
    rpn_solve_threaded(eq, ObsSelection::Range(0, n - 1), 0, n - 1, page.Series("Y").data(), 4);
    // The error record belongs to the thread, so the code must be read here, before the thread
    // ends, and handed out through workerCode.
    workerCode = ErrorCode();
    ClearError();
    expr_thread_pool_shutdown();  // this thread's own team of workers
  });
  starter.join();
  EXPECT_EQ(workerCode, 66);
  EXPECT_EQ(ErrorCode(), 0);  // the interface thread's record is untouched
  EXPECT_TRUE(IsNA(page.Series("Y")[70000]));
  // The error at row 70000 does not stop the run: the last row is still computed.
  EXPECT_EQ(page.Series("Y")[n - 1], 1.0);
  expr_set_thread_count(0);
  expr_thread_pool_shutdown();
}

}  // namespace
