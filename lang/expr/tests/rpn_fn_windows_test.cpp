// Moving-window functions against a direct computation of each window, plus the documented
// edge cases of the whole- and partial-window kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_fn_windows.h"
#include "lang/expr/rpn_interpret.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int kPad = 16;

// A series padded on both sides with a value far from the data: a read outside the page shows up
// as a wrong result.
struct Series {
  std::vector<double> buffer;
  explicit Series(const std::vector<double>& x) : buffer(x.size() + 2 * kPad, 1.0e6) {
    std::copy(x.begin(), x.end(), buffer.begin() + kPad);
  }
  const double* Values() const { return buffer.data() + kPad; }
};

double Window(int op, const MemoryPage& page, const Series& s, int lag, int obs, double n, double v = 0) {
  return rpn_window_value(op, page, s.Values(), lag, obs, n, v);
}

// The statistic of the values present, computed directly (variance by the sum of squares).
double Reference(int base, std::vector<double> x, double requested, double value) {
  const double c = static_cast<double>(x.size());
  double sum = 0, sumsq = 0;
  for (double v : x) {
    sum += v;
    sumsq += v * v;
  }
  const double ssd = sumsq - (c > 0 ? sum * sum / c : 0);
  switch (base) {
    case 25301: return c > 0 ? sum / c : dNA;
    case 25303: return sum;
    case 25304: return c > 1 ? std::sqrt(ssd / (c - 1)) : dNA;
    case 25305: return c > 0 ? std::sqrt(ssd / c) : dNA;
    case 25306: return c > 1 ? std::sqrt(ssd / (c - 1)) : dNA;
    case 25307: return c > 0 ? ssd / c : dNA;
    case 25308: return c > 0 ? ssd / c : dNA;
    case 25309: return c > 1 ? ssd / (c - 1) : dNA;
    case 25310: return c > 0 ? *std::max_element(x.begin(), x.end()) : dNA;
    case 25311: return c > 0 ? *std::min_element(x.begin(), x.end()) : dNA;
    case 25312: return sumsq;
    case 25313:
    case 25314: {
      if (c == 0) return dNA;
      const double mean = sum / c;
      double m2 = 0, m3 = 0, m4 = 0;
      for (double v : x) {
        const double d = v - mean;
        m2 += d * d / c;
        m3 += d * d * d / c;
        m4 += d * d * d * d / c;
      }
      if (m2 <= 1e-300) return dNA;
      return base == 25313 ? m3 / std::pow(m2, 1.5) : m4 / (m2 * m2);
    }
    case 25315: return c;
    case 25316: return requested - c;
    case 25317: {
      if (x.empty()) return dNA;
      std::sort(x.begin(), x.end());
      const size_t m = x.size();
      return m % 2 ? x[m / 2] : (x[m / 2 - 1] + x[m / 2]) / 2;
    }
    case 25422: return IsNA(value) ? 0.0 : static_cast<double>(std::count(x.begin(), x.end(), value));
  }
  return dNA;
}

// The window by its definition: rows obs+lag-n+1 .. obs+lag; the whole kind needs every row in
// the observation's cross-section and no missing value, the partial kind keeps what exists.
double Direct(int op, const MemoryPage& page, const std::vector<double>& x, int lag, int obs, int n, double value) {
  const bool partial = op == 25423 || (op > 25317 && op != 25422);
  const int base = op == 25423 ? 25422 : (op > 25317 && op != 25422 ? op - 17 : op);
  std::vector<double> present;
  int rows = 0;
  for (int r = obs + lag - n + 1; r <= obs + lag; ++r) {
    if (!page.HasObs(obs, r - obs) || IsNA(x[static_cast<size_t>(r)])) {
      if (!partial) return dNA;
      if (page.HasObs(obs, r - obs)) ++rows;
      continue;
    }
    ++rows;
    present.push_back(x[static_cast<size_t>(r)]);
  }
  if (!partial && !page.HasObs(obs, std::max(lag, 0))) return dNA;
  if (rows == 0) return dNA;
  return Reference(base, present, n, value);
}

bool Same(double a, double b) {
  if (IsNA(a) || IsNA(b)) return IsNA(a) && IsNA(b);
  return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

class WindowFunctionTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

TEST_F(WindowFunctionTest, MatchesDirectComputationOverRandomDataWithNA) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> small(0, 4);
  std::normal_distribution<double> normal(0, 2);
  const std::vector<int> ops = {25303, 25304, 25305, 25306, 25307, 25308, 25309, 25310, 25311, 25312, 25313,
                                25314, 25315, 25316, 25317, 25318, 25320, 25321, 25322, 25323, 25324, 25325,
                                25326, 25327, 25328, 25329, 25330, 25331, 25332, 25333, 25334, 25422, 25423};
  for (int sections : {1, 2}) {
    const int obsCount = 24;
    MemoryPage page(obsCount, sections);
    std::vector<double> x(obsCount);
    // Small integers repeat, so the value counts and medians see ties.
    for (double& v : x) v = small(rng) == 0 ? dNA : (small(rng) < 2 ? small(rng) : normal(rng));
    const Series s(x);
    for (int op : ops)
      for (int lag : {-2, 0, 1})
        for (int n : {1, 2, 3, 5, 30})
          for (int obs = 0; obs < obsCount; ++obs) {
            const double value = op >= 25422 ? static_cast<double>(small(rng)) : 0.0;
            const double got = Window(op, page, s, lag, obs, n, value);
            const double want = Direct(op, page, x, lag, obs, n, value);
            ASSERT_TRUE(Same(got, want)) << "op " << op << " lag " << lag << " n " << n << " obs " << obs
                                         << " sections " << sections << ": " << got << " vs " << want;
          }
  }
}

TEST_F(WindowFunctionTest, WholeWindowNeedsEveryRowPartialUsesWhatExists) {
  MemoryPage page(6);
  const Series s({1, 2, 4, dNA, 8, 16});
  // @MOVSTDEV(x, 3) is NA on the first 2 rows; @MSTDEV(x, 3) has a value once two values exist.
  EXPECT_TRUE(IsNA(Window(25304, page, s, 0, 0, 3)));
  EXPECT_TRUE(IsNA(Window(25304, page, s, 0, 1, 3)));
  EXPECT_NEAR(Window(25304, page, s, 0, 2, 3), std::sqrt(7.0 / 3.0), 1e-12);
  EXPECT_TRUE(IsNA(Window(25321, page, s, 0, 0, 3)));
  EXPECT_NEAR(Window(25321, page, s, 0, 1, 3), std::sqrt(0.5), 1e-12);
  // @MOVNAS is NA over a window holding an NA; @MNAS counts it, and rows before the page too.
  EXPECT_TRUE(IsNA(Window(25316, page, s, 0, 4, 3)));
  EXPECT_EQ(Window(25333, page, s, 0, 4, 3), 1.0);
  EXPECT_EQ(Window(25333, page, s, 0, 0, 3), 2.0);
  EXPECT_EQ(Window(25332, page, s, 0, 0, 3), 1.0);
  // A window longer than the data: the whole kind is NA, the partial kind uses every row so far.
  EXPECT_TRUE(IsNA(Window(25303, page, s, 0, 5, 100)));
  EXPECT_EQ(Window(25320, page, s, 0, 5, 100), 31.0);
  EXPECT_EQ(Window(25333, page, s, 0, 5, 100), 95.0);
}

TEST_F(WindowFunctionTest, CentredAverageHalvesTheEndsOfAnEvenWindow) {
  MemoryPage page(9);
  const Series s({1, 2, 4, 8, 16, 32, 64, 128, 256});
  // @MAVC(x, 4) at row 4: rows 2..6 weighted 0.5, 1, 1, 1, 0.5.
  EXPECT_NEAR(Window(25319, page, s, 0, 4, 4), (0.5 * 4 + 8 + 16 + 32 + 0.5 * 64) / 4.0, 1e-12);
  // Odd n: the plain mean of the n rows centred on the row.
  EXPECT_NEAR(Window(25319, page, s, 0, 4, 3), (8 + 16 + 32) / 3.0, 1e-12);
  // Cut at the end: the new last row counts in full, the first keeps its half weight.
  EXPECT_NEAR(Window(25319, page, s, 0, 8, 4), (0.5 * 64 + 128 + 256) / 2.5, 1e-12);
  // Cut at the start: the first row counts in full.
  EXPECT_NEAR(Window(25319, page, s, 0, 0, 4), (1 + 2 + 0.5 * 4) / 2.5, 1e-12);
  // The whole kind needs all five rows.
  EXPECT_TRUE(IsNA(Window(25302, page, s, 0, 1, 4)));
  EXPECT_NEAR(Window(25302, page, s, 0, 4, 4), (0.5 * 4 + 8 + 16 + 32 + 0.5 * 64) / 4.0, 1e-12);
}

TEST_F(WindowFunctionTest, PanelWindowsStayInTheirCrossSection) {
  MemoryPage page(8, 2);
  const Series s({1, 2, 3, 4, 10, 20, 30, 40});
  EXPECT_TRUE(IsNA(Window(25303, page, s, 0, 5, 3)));
  EXPECT_EQ(Window(25320, page, s, 0, 5, 3), 30.0);
  EXPECT_EQ(Window(25333, page, s, 0, 4, 3), 2.0);
  EXPECT_EQ(Window(25303, page, s, 0, 6, 3), 60.0);
}

TEST_F(WindowFunctionTest, LengthBelowOneOrNAGivesNA) {
  MemoryPage page(4);
  const Series s({1, 2, 3, 4});
  for (double n : {0.0, -2.0, 0.9, dNA}) {
    EXPECT_TRUE(IsNA(Window(25320, page, s, 0, 3, n))) << n;
    EXPECT_TRUE(IsNA(Window(25303, page, s, 0, 3, n))) << n;
  }
  // n is cut toward zero.
  EXPECT_EQ(Window(25303, page, s, 0, 3, 2.9), 7.0);
  // The value count of NA is 0.
  EXPECT_EQ(Window(25422, page, s, 0, 3, 4, dNA), 0.0);
}

TEST_F(WindowFunctionTest, VarianceTypesAreNAWhileAnErrorIsPending) {
  MemoryPage page(4);
  const Series s({1, 2, 3, 4});
  SetError(66);
  EXPECT_TRUE(IsNA(Window(25307, page, s, 0, 3, 4)));
  EXPECT_EQ(Window(25303, page, s, 0, 3, 4), 10.0);
}

// Compiled expressions: the series is passed by reference, lags apply to the window.
class CompiledWindowTest : public WindowFunctionTest {
protected:
  std::vector<double> Values(const std::string& text, int* error) {
    ClearError();
    RPNequation eq(&page);
    rpn_compile(eq, text, kCompileTargetByResult);
    std::vector<double> out;
    *error = ErrorCode();
    if (*error != 0) return out;
    eq.BindData(true);
    for (int t = 0; t < page.ObsCount(); ++t) out.push_back(eq.EvalAt(t));
    *error = ErrorCode();
    return out;
  }
  MemoryPage page{5};
};

TEST_F(CompiledWindowTest, WindowFunctionsEvaluateOverTheSeries) {
  page.AddSeries("X", {1, 2, 4, dNA, 8});
  int error = -1;
  std::vector<double> v = Values("@msum(x, 2)", &error);
  ASSERT_EQ(error, 0);
  const std::vector<double> msum = {1, 3, 6, 4, 8};
  for (size_t i = 0; i < msum.size(); ++i) EXPECT_EQ(v[i], msum[i]) << i;
  v = Values("@movmax(x(-1), 2) + 1", &error);
  ASSERT_EQ(error, 0);
  EXPECT_TRUE(IsNA(v[0]) && IsNA(v[1]));
  EXPECT_EQ(v[2], 3.0);
  EXPECT_EQ(v[3], 5.0);
  EXPECT_TRUE(IsNA(v[4]));
}

TEST_F(CompiledWindowTest, ArgumentErrors) {
  page.AddSeries("X", {1, 2, 3, 4, 5});
  struct Case {
    const char* text;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"@movstdev(3, 2)", 14, "Syntax error"},
      {"@mstdev(x, \"a\")", 859, "String argument passed to numeric"},
      {"@mstdev(x + 1, 2)", 858, "Numeric operator applied to string data"},
      {"@mstdev(x)", 863, "Incorrect number of arguments for"},
      {"@mstdev(x, 2, 3)", 863, "Incorrect number of arguments for"},
      {"@mmax 3", 863, "Incorrect number of arguments for"},
  };
  for (const Case& c : cases) {
    RPNequation eq(&page);
    ClearError();
    rpn_compile(eq, c.text, kCompileTargetByResult);
    EXPECT_EQ(ErrorCode(), c.code) << c.text;
    EXPECT_NE(ErrorMessage(false).str().find(c.message), std::string::npos) << c.text << ": " << ErrorMessage(false).str();
  }
}

}  // namespace
