// Row functions across the members of a group against a naive reference over random data with
// missing values, member lags, the small-count rules and the argument errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/base/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int kRows = 40;

class RowFunctionTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    std::mt19937 gen(1219);
    std::uniform_real_distribution<double> u(-3, 3);
    std::uniform_real_distribution<double> coin(0, 1);
    for (const char* name : {"A", "B", "C", "D"}) {
      std::vector<double> v(kRows);
      for (double& x : v) x = coin(gen) < 0.2 ? dNA : std::round(u(gen) * 10) / 10;
      page.AddSeries(name, v);
    }
    page.AddGroup("G", {{"A", 0}, {"B", 0}, {"C", -1}, {"D", 0}});
  }
  void TearDown() override { ClearError(); }

  // Member values present at row t (the third member one row back).
  std::vector<double> Present(int t) {
    std::vector<double> out;
    const char* names[] = {"A", "B", "C", "D"};
    const int lags[] = {0, 0, -1, 0};
    for (int i = 0; i < 4; ++i) {
      const int r = t + lags[i];
      if (r < 0) continue;
      const double v = page.Series(names[i])[static_cast<size_t>(r)];
      if (!IsNA(v)) out.push_back(v);
    }
    return out;
  }
  std::vector<double> Values(const std::string& text) {
    ClearError();
    RPNequation eq(&page);
    rpn_compile(eq, text, 0);
    EXPECT_EQ(ErrorCode(), 0) << text;
    std::vector<double> out(kRows, -999);
    if (ErrorCode() != 0) return out;
    eq.BindData(true);
    for (int t = 0; t < kRows; ++t) out[static_cast<size_t>(t)] = eq.EvalAt(t);
    ClearError();
    return out;
  }
  int CompileError(const std::string& text) {
    ClearError();
    RPNequation eq(&page);
    rpn_compile(eq, text, 0);
    const int code = ErrorCode();
    ClearError();
    return code;
  }
  MemoryPage page{kRows};
};

TEST_F(RowFunctionTest, StatisticsMatchNaiveReference) {
  auto mean = [](const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s / static_cast<double>(v.size());
  };
  auto var = [&](const std::vector<double>& v, int d) {
    if (static_cast<int>(v.size()) - d <= 0) return dNA;
    const double m = mean(v);
    double s = 0;
    for (double x : v) s += (x - m) * (x - m);
    return s / static_cast<double>(static_cast<int>(v.size()) - d);
  };
  const struct {
    const char* text;
    std::function<double(const std::vector<double>&)> f;
  } cases[] = {
      {"@robs(g)", [](const std::vector<double>& v) { return static_cast<double>(v.size()); }},
      {"@rnas(g)", [](const std::vector<double>& v) { return 4.0 - static_cast<double>(v.size()); }},
      {"@rsum(g)", [&](const std::vector<double>& v) { return v.empty() ? dNA : mean(v) * static_cast<double>(v.size()); }},
      {"@rmean(g)", [&](const std::vector<double>& v) { return v.empty() ? dNA : mean(v); }},
      {"@rmax(g)", [](const std::vector<double>& v) { return v.empty() ? dNA : *std::max_element(v.begin(), v.end()); }},
      {"@rmin(g)", [](const std::vector<double>& v) { return v.empty() ? dNA : *std::min_element(v.begin(), v.end()); }},
      {"@rvar(g)", [&](const std::vector<double>& v) { return var(v, 0); }},
      {"@rvars(g)", [&](const std::vector<double>& v) { return var(v, 1); }},
      {"@rstdev(g)", [&](const std::vector<double>& v) { return IsNA(var(v, 1)) ? dNA : std::sqrt(var(v, 1)); }},
      {"@rstdevp(g)", [&](const std::vector<double>& v) { return IsNA(var(v, 0)) ? dNA : std::sqrt(var(v, 0)); }},
      {"@rmedian(g)", [](std::vector<double> v) {
         if (v.empty()) return dNA;
         std::sort(v.begin(), v.end());
         const size_t n = v.size();
         return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
       }},
      {"@rfirst(g) + 0", [](const std::vector<double>& v) { return v.empty() ? dNA : v.front(); }},
      {"@rlast(g)", [](const std::vector<double>& v) { return v.empty() ? dNA : v.back(); }},
  };
  for (const auto& c : cases) {
    const std::vector<double> got = Values(c.text);
    for (int t = 0; t < kRows; ++t) {
      const double want = c.f(Present(t));
      if (IsNA(want)) EXPECT_TRUE(IsNA(got[static_cast<size_t>(t)])) << c.text << " row " << t;
      else EXPECT_NEAR(got[static_cast<size_t>(t)], want, 1e-12) << c.text << " row " << t;
    }
  }
  EXPECT_EQ(Values("@columns(g)")[5], 4);
}

TEST_F(RowFunctionTest, PositionsCountsAndSmallRows) {
  MemoryPage p(2);
  p.AddSeries("X", {1, dNA});
  p.AddSeries("Y", {5, dNA});
  p.AddSeries("Z", {5, 7});
  p.AddGroup("H", {{"X", 0}, {"Y", 0}, {"Z", 0}});
  p.AddGroup("ONE", {{"Z", 0}});
  auto at = [&](const std::string& text, int row) {
    ClearError();
    RPNequation eq(&p);
    rpn_compile(eq, text, 0);
    EXPECT_EQ(ErrorCode(), 0) << text;
    eq.BindData(true);
    const double v = eq.EvalAt(row);
    ClearError();
    return v;
  };
  EXPECT_EQ(at("@rmaxi(h)", 0), 2);
  EXPECT_EQ(at("@rmini(h)", 0), 1);
  EXPECT_EQ(at("@rifirst(h)", 1), 3);
  EXPECT_EQ(at("@rilast(h)", 0), 3);
  EXPECT_EQ(at("@rvalcount(h, 5)", 0), 2);
  EXPECT_EQ(at("@rvalcount(h, na)", 1), 2);
  EXPECT_EQ(at("@rquantile(h, 0.5)", 0), 5);
  EXPECT_TRUE(IsNA(at("@rstdev(one)", 0)));
  EXPECT_EQ(at("@rstdevp(one)", 0), 0);
  EXPECT_EQ(at("@rprod(h)", 0), 25);
  EXPECT_EQ(at("@rsumsq(h)", 1), 49);
  EXPECT_EQ(at("h(3) + h(1)", 0), 6);
}

TEST_F(RowFunctionTest, ArgumentErrors) {
  EXPECT_EQ(CompileError("@rsum(a)"), 156);
  EXPECT_EQ(CompileError("g + 1"), 484);
  EXPECT_EQ(CompileError("g(5)"), 485);
  EXPECT_EQ(CompileError("@rsum(g, 2)"), 863);
}

}  // namespace
