// Cumulative, by-group and transformation functions against naive references over random data
// with missing values (fixed seed), on a plain page and on a panel; serial and parallel
// evaluation of the records agree bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// 120 divides evenly by 3, so a panel of equal sections holds 40 rows in each.
constexpr int kRows = 120;
constexpr int kSections = 3;

std::vector<double> RandomData(std::mt19937& gen, int n, double naShare) {
  std::uniform_real_distribution<double> u(-5, 5);
  std::uniform_real_distribution<double> coin(0, 1);
  std::vector<double> x(static_cast<size_t>(n));
  for (double& v : x) v = coin(gen) < naShare ? dNA : std::round(u(gen) * 100) / 100;
  return x;
}

// The values of an expression at every row; the compile must succeed.
std::vector<double> Values(MemoryPage& page, const std::string& text) {
  // An error left pending by an earlier expression would be taken for a failure of this compile.
  ClearError();
  RPNequation eq(&page);
  rpn_compile(eq, text, 0);
  EXPECT_EQ(ErrorCode(), 0) << text;
  // -999 marks rows that were not evaluated. The vector keeps its full length even if the compile
  // fails, so ExpectSame can still compare it row by row.
  std::vector<double> out(static_cast<size_t>(page.ObsCount()), -999);
  if (ErrorCode() != 0) return out;
  // Data is bound after a successful compile and before the first EvalAt.
  eq.BindData(true);
  for (int t = 0; t < page.ObsCount(); ++t) out[static_cast<size_t>(t)] = eq.EvalAt(t);
  ClearError();
  return out;
}

// Missing values are matched through IsNA, numbers with a tolerance that grows with the expected
// size: 1e-9 up to a magnitude of 1, 2e-7 for 200. The ASSERT on the sizes leaves just this
// helper, so the calling test continues.
void ExpectSame(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t t = 0; t < got.size(); ++t) {
    if (IsNA(want[t])) {
      EXPECT_TRUE(IsNA(got[t])) << what << " row " << t << " got " << got[t];
    } else {
      EXPECT_NEAR(got[t], want[t], 1e-9 * std::max(1.0, std::fabs(want[t]))) << what << " row " << t;
    }
  }
}

using Reduce = std::function<double(const std::vector<double>&)>;

// An empty set sums to NA, not 0, so a running sum is missing until the first present value.
double Sum(const std::vector<double>& v) {
  if (v.empty()) return dNA;
  double s = 0;
  for (double x : v) s += x;
  return s;
}
double Mean(const std::vector<double>& v) { return v.empty() ? dNA : Sum(v) / static_cast<double>(v.size()); }
// Returns 0 for an empty set, since the loop does not run; VarN and StdevN1 therefore check the
// size before dividing.
double Squares(const std::vector<double>& v) {
  const double m = Mean(v);
  double s = 0;
  for (double x : v) s += (x - m) * (x - m);
  return s;
}
// Divides by n, so a single value has variance 0, whereas StdevN1 needs two values.
double VarN(const std::vector<double>& v) { return v.empty() ? dNA : Squares(v) / static_cast<double>(v.size()); }
// Divides by n - 1: for 2, 2, 2, 5 the mean is 2.75, the squares add up to 6.75, and the result is
// sqrt(6.75 / 3) = 1.5.
double StdevN1(const std::vector<double>& v) {
  return v.size() < 2 ? dNA : std::sqrt(Squares(v) / static_cast<double>(v.size() - 1));
}
// The empty check must come first, because max_element would return end(), which may not be
// dereferenced.
double Max(const std::vector<double>& v) { return v.empty() ? dNA : *std::max_element(v.begin(), v.end()); }
double Min(const std::vector<double>& v) { return v.empty() ? dNA : *std::min_element(v.begin(), v.end()); }
// Takes its argument by value because it sorts it. An even count averages the two middle values:
// 1, 2, 4, 5 gives (2 + 4) / 2 = 3.
double Median(std::vector<double> v) {
  if (v.empty()) return dNA;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
// Unlike the other reductions, an empty set gives a number here, 0.
double Count(const std::vector<double>& v) { return static_cast<double>(v.size()); }

// Both pages carry the same X and G; they differ just in their division into sections. The tests
// compare page results with references computed from the vectors x and g, so these must stay equal
// to the stored series.
class RunningTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    // x and g come from one generator in this order; swapping the two calls or changing kRows
    // changes the data of the tests that use them.
    std::mt19937 gen(20261219);
    x = RandomData(gen, kRows, 0.15);
    g = RandomData(gen, kRows, 0.0);
    // Dropping sign and fraction puts -3.27 and 3.8 in the same group, 3. No key is missing, as g
    // was drawn with a share of 0.
    for (double& v : g) v = std::floor(std::fabs(v)) ;  // 0..4: a handful of groups
    plain.AddSeries("X", x);
    plain.AddSeries("G", g);
    panel.AddSeries("X", x);
    panel.AddSeries("G", g);
  }
  void TearDown() override { ClearError(); }

  // The reference of a running statistic: values present from the start of the row's section
  // (or of the page) to the row, forward or backward.
  std::vector<double> Running(const MemoryPage& page, const Reduce& f, bool backward, bool restart, bool countNA) {
    // Recollects the whole window for each row instead of updating a total. This is quadratic in
    // kRows but shares no running state with the functions under test.
    std::vector<double> out(static_cast<size_t>(kRows), dNA);
    for (int t = 0; t < kRows; ++t) {
      std::vector<double> seen;
      double nas = 0;
      const int section = page.SectionOf(t);
      for (int s = 0; s < kRows; ++s) {
        // Row t belongs to its own window in both directions: for t = 2 the forward window is rows
        // 0 to 2, the backward one row 2 to the last.
        if (backward ? s < t : s > t) continue;
        // Without restart the window runs across section borders.
        if (restart && page.SectionOf(s) != section) continue;
        if (IsNA(x[static_cast<size_t>(s)])) nas += 1;
        else seen.push_back(x[static_cast<size_t>(s)]);
      }
      // With countNA the reduction is ignored and the number of missing values is returned, which
      // is 0 rather than NA when there are none.
      out[static_cast<size_t>(t)] = countNA ? nas : f(seen);
    }
    return out;
  }

  std::vector<double> x;
  std::vector<double> g;
  MemoryPage plain{kRows};
  MemoryPage panel{kRows, kSections};
};

TEST_F(RunningTest, CumulativeStatisticsMatchNaiveReference) {
  // The Count given for @cumnas is a filler, because countNA bypasses it. @cumvar is checked with
  // divisor n but @cumstdev with n - 1. @cummedian is the one entry without restart, so its panel
  // reference continues across sections.
  const struct {
    const char* name;
    Reduce f;
    bool countNA;
    bool restart;
  } cases[] = {
      {"@cumsum", Sum, false, true},       {"@cummean", Mean, false, true},   {"@cumvar", VarN, false, true},
      {"@cumstdev", StdevN1, false, true}, {"@cummax", Max, false, true},     {"@cummin", Min, false, true},
      {"@cumobs", Count, false, true},     {"@cumnas", Count, true, true},    {"@cummedian", Median, false, false},
  };
  for (MemoryPage* page : {&plain, &panel}) {
    for (const auto& c : cases) {
      for (bool backward : {false, true}) {
        std::string name = c.name;
        // Position 4 is just after "@cum", so @cumsum becomes @cumbsum, the backward form.
        if (backward) name.insert(4, "b");
        const std::string text = name + "(x)";
        std::vector<double> want = Running(*page, c.f, backward, c.restart, c.countNA);
        // Running results exist only where the value is missing if something came before.
        ExpectSame(Values(*page, text), want, text + (page == &panel ? " panel" : " plain"));
      }
    }
  }
}

TEST_F(RunningTest, CumulativeEdgeRules) {
  MemoryPage p(6);
  p.AddSeries("C", {2, 2, 2, 5, dNA, 1});
  const std::vector<double> stdev = Values(p, "@cumstdev(c)");
  EXPECT_TRUE(IsNA(stdev[0]));
  EXPECT_EQ(stdev[1], 0.0);  // exactly 0 while all values are equal
  EXPECT_EQ(stdev[2], 0.0);
  // The values 2, 2, 2, 5 have squared deviations of 6.75, and sqrt(6.75 / 3) is 1.5.
  EXPECT_NEAR(stdev[3], 1.5, 1e-12);
  // With divisor n one value is enough and gives 0, where @cumstdev above is still NA.
  EXPECT_EQ(Values(p, "@cumvar(c)")[0], 0.0);
  EXPECT_EQ(Values(p, "@cumstdevp(c)")[0], 0.0);
  const std::vector<double> mean = Values(p, "@cummean(c)");
  EXPECT_EQ(mean[4], mean[3]);  // a missing value carries the previous result
  ExpectSame(Values(p, "@cumvalcount(c, 2)"), {1, 2, 3, 3, 3, 3}, "valcount");
  // Asking for NA does not count the missing value in row 4; that is the task of @cumnas.
  ExpectSame(Values(p, "@cumvalcount(c, na)"), {0, 0, 0, 0, 0, 0}, "valcount NA");
  // Sample bounds count from 1, so "3 5" covers indexes 2 to 4: 2, then 2 + 5 = 7, then 7 carried
  // over the missing value. Rows outside the sample are NA.
  ExpectSame(Values(p, "@cumsum(c, \"3 5\")"), {dNA, dNA, 2, 7, 7, dNA}, "sample");
  // Accumulation starts at the last row: 1, carried over the missing value, then 1 + 5 = 6, and so
  // on up to 12.
  ExpectSame(Values(p, "@cumbsum(c)"), {12, 10, 8, 6, 1, 1}, "backward");
  ExpectSame(Values(p, "@cumquantile(c, 0.5)"), Values(p, "@cummedian(c)"), "quantile 0.5 is the median");
  // A difference reads the running result at the previous row through a lag-shifted copy.
  ExpectSame(Values(p, "d(@cumsum(c))"), {dNA, 2, 2, 5, 0, 1}, "lagged record");
}

TEST_F(RunningTest, CumulativeChangesFromAStartDate) {
  MemoryPage p(8, 1, 1);
  p.startYear = 2000;
  p.AddSeries("X", {1, 3, 2, 2, 5, dNA, 4, 6});
  // Changes: +2, -1, 0, +3, NA, NA, +2 from 2001 on.
  ExpectSame(Values(p, "@cumdp(x, \"1\")"), {dNA, 2, 2, 2, 5, 5, 5, 7}, "positive changes");
  // The single fall, from 3 to 2, contributes -1 with its sign and stays in the total.
  ExpectSame(Values(p, "@cumdn(x, \"1\")"), {dNA, 0, -1, -1, -1, -1, -1, -1}, "negative changes");
  ExpectSame(Values(p, "@cumdz(x, \"1\")"), {dNA, 0, 0, 0, 0, 0, 0, 0}, "zero changes");
  // The change into the start row counts already: at observation 3 it is 2 - 3 = -1, which adds 0
  // to the positive changes.
  ExpectSame(Values(p, "@cumdp(x, \"3\")"), {dNA, dNA, 0, 0, 3, 3, 3, 5}, "later start");
  // Just the change of +3 exceeds 2.5; both changes of +2 are left out.
  ExpectSame(Values(p, "@cumdp(x, \"1\", 2.5)"), {dNA, 0, 0, 0, 3, 3, 3, 3}, "threshold");
  // The changes before the sample count toward its first result.
  ExpectSame(Values(p, "@cumdp(x, \"1\", \"5 8\")"), {dNA, dNA, dNA, dNA, 5, 5, 5, 7}, "sample");
  // These are the differences of the first result above. Index 1 is NA because its predecessor is,
  // and index 4 gives 5 - 2 = 3.
  ExpectSame(Values(p, "@dcumdp(x, \"1\")"), {dNA, dNA, 0, 0, 3, 0, 0, 2}, "differenced");
  ClearError();
  RPNequation eq(&p);
  // Leaving out the start date is a compile error, not a default to the first row.
  rpn_compile(eq, "@cumdp(x)", 0);
  EXPECT_EQ(ErrorCode(), 863);
  ClearError();
}

TEST_F(RunningTest, CumulativeAlphaForms) {
  MemoryPage p(5);
  p.AddAlpha("A", {"pear", "", "apple", "Zebra", "fig"});
  ClearError();
  RPNequation eq(&p);
  // With kCompileTargetByResult the target kind follows the expression, so the maximum of an alpha
  // series must yield the kind checked below.
  rpn_compile(eq, "@cummax(a)", kCompileTargetByResult);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(eq.targetKind, 25011);
  // The empty string counts as missing: it raises @cumnas at index 1 and leaves @cumobs at 1.
  ExpectSame(Values(p, "@cumnas(a)"), {0, 1, 1, 1, 1}, "alpha nas");
  ExpectSame(Values(p, "@cumobs(a)"), {1, 1, 2, 3, 4}, "alpha obs");
  // The match ignores case, so "APPLE" finds "apple".
  ExpectSame(Values(p, "@cumvalcount(a, \"APPLE\")"), {0, 0, 1, 1, 1}, "alpha valcount");
  // The order ignores case too: by character codes "Zebra" would sort before "pear" and could not
  // be the maximum, nor could "apple" be the minimum below.
  EXPECT_EQ(Values(p, "@cummax(a) = \"Zebra\"")[3], 1);
  EXPECT_EQ(Values(p, "@cummin(a) = \"apple\"")[4], 1);
  ClearError();
  RPNequation bad(&p);
  rpn_compile(bad, "@cumsum(a)", 0);
  EXPECT_EQ(ErrorCode(), 858);
  ClearError();
}

TEST_F(RunningTest, ByGroupStatisticsMatchNaiveReference) {
  const struct {
    const char* name;
    Reduce f;
  } cases[] = {{"@meansby", Mean}, {"@sumsby", Sum}, {"@maxsby", Max}, {"@minsby", Min}, {"@mediansby", Median},
               {"@varsby", VarN}, {"@stdevsby", StdevN1}, {"@obsby", Count}};
  for (const auto& c : cases) {
    std::vector<double> want(static_cast<size_t>(kRows));
    for (int t = 0; t < kRows; ++t) {
      std::vector<double> members;
      for (int s = 0; s < kRows; ++s) {
        // Comparing doubles with == is exact here because the keys are whole numbers from floor.
        if (g[static_cast<size_t>(s)] == g[static_cast<size_t>(t)] && !IsNA(x[static_cast<size_t>(s)])) {
          members.push_back(x[static_cast<size_t>(s)]);
        }
      }
      // The group is gathered from the whole page, so rows with the same key share one value,
      // whether they come earlier or later, and a row with a missing x still receives it.
      want[static_cast<size_t>(t)] = c.f(members);
    }
    ExpectSame(Values(plain, std::string(c.name) + "(x, g)"), want, c.name);
  }
  // Group numbers start at 1 in ascending key order, so key 0 gets 1 and key 3 gets 4.
  const std::vector<double> id = Values(plain, "@groupid(g)");
  for (int t = 0; t < kRows; ++t) EXPECT_EQ(id[static_cast<size_t>(t)], g[static_cast<size_t>(t)] + 1);
  const std::vector<double> varss = Values(plain, "@varssby(x, g)");
  const std::vector<double> stdevs = Values(plain, "@stdevsby(x, g)");
  std::vector<double> squared = stdevs;
  // NA is passed on explicitly, so the reference does not depend on what multiplying NA yields.
  for (double& v : squared) v = IsNA(v) ? dNA : v * v;
  ExpectSame(varss, squared, "@varssby is the square of @stdevsby");
}

TEST_F(RunningTest, ByGroupShapesAndErrors) {
  MemoryPage p(6);
  p.AddSeries("V", {5, 1, 3, dNA, 2, 8});
  p.AddSeries("K", {1, 2, 1, 2, 1, 2});
  p.AddSeries("K2", {0, 0, 1, 1, 0, 0});
  p.AddAlpha("W", {"b", "c", "a", "", "d", "e"});
  p.AddSample("HALF", "1 3");
  // The result is an observation number counted from 1 over the page, not within the group: key 1
  // has its maximum 5 at observation 1, key 2 its maximum 8 at observation 6.
  ExpectSame(Values(p, "@imaxsby(v, k)"), {1, 6, 1, 6, 1, 6}, "index of maximum");
  ExpectSame(Values(p, "@ifirstsby(v, k)"), {1, 2, 1, 2, 1, 2}, "index of first");
  ExpectSame(Values(p, "@nasby(v, k)"), {0, 1, 0, 1, 0, 1}, "NA count");
  // Pairs are numbered in order of the first key, then the second: (1,0), (1,1), (2,0), (2,1)
  // become 1 to 4.
  ExpectSame(Values(p, "@groupid(k, k2)"), {1, 3, 2, 4, 1, 3}, "two keys");
  ExpectSame(Values(p, "@valcountby(v, k, 3)"), {1, 0, 1, 0, 1, 0}, "value count");
  // HALF is taken as a sample, not as another key. Within observations 1 to 3, key 1 averages 5
  // and 3 to 4 and key 2 has just 1; rows outside are NA.
  ExpectSame(Values(p, "@meansby(v, k, half)"), {4, 1, 4, dNA, dNA, dNA}, "sample object as last argument");
  ExpectSame(Values(p, "@quantilesby(v, k, 0.5)"), Values(p, "@mediansby(v, k)"), "quantile 0.5");
  EXPECT_EQ(Values(p, "@maxsby(w, k) = \"e\"")[1], 1);
  EXPECT_EQ(Values(p, "@minsby(w, k) = \"a\"")[0], 1);
  // Ten keys are too many and give an error of their own, different from the one for a missing key
  // below.
  std::string many = "@meansby(v";
  for (int i = 0; i < 10; ++i) many += ", k";
  many += ")";
  ClearError();
  RPNequation eq(&p);
  rpn_compile(eq, many, 0);
  EXPECT_EQ(ErrorCode(), 216);
  ClearError();
  RPNequation few(&p);
  rpn_compile(few, "@meansby(v)", 0);
  EXPECT_EQ(ErrorCode(), 863);
  ClearError();
}

TEST_F(RunningTest, TransformationsAgainstHandComputation) {
  MemoryPage p(6);
  p.AddSeries("V", {1, 2, dNA, 4, 5, 6});
  p.AddSeries("K", {1, 1, 2, 2, dNA, dNA});
  p.AddSeries("C", {3, 3, 3, 3, 3, 3});
  // Mean of 1, 2, 4, 5, 6 is 3.6; the divisor n - 1 variance is 4.3.
  const double sd = std::sqrt(4.3);
  ExpectSame(Values(p, "@stdize(v)"), {(1 - 3.6) / sd, (2 - 3.6) / sd, dNA, (4 - 3.6) / sd, (5 - 3.6) / sd, (6 - 3.6) / sd},
             "stdize");
  ExpectSame(Values(p, "@demean(v)"), {-2.6, -1.6, dNA, 0.4, 1.4, 2.4}, "demean");
  // A constant has no spread to divide by, so the result is NA, while demeaning it gives plain
  // zeros.
  ExpectSame(Values(p, "@stdize(c)"), {dNA, dNA, dNA, dNA, dNA, dNA}, "stdize of a constant");
  ExpectSame(Values(p, "@demean(c)"), {0, 0, 0, 0, 0, 0}, "demean of a constant");
  // The rows with a missing key form one group: 5 and 6 have mean 5.5, giving -0.5 and 0.5.
  ExpectSame(Values(p, "@demeanby(v, k)"), {-0.5, 0.5, dNA, 0, -0.5, 0.5}, "demeanby with a missing-key group");
  // The line through (0,1) (1,2) (3,4) (4,5) (5,6) is exactly 1 + t.
  ExpectSame(Values(p, "@detrend(v)"), {0, 0, dNA, 0, 0, 0}, "detrend");
  // Read at the row where v is missing: the coefficient belongs to the whole fit and is present
  // there too.
  EXPECT_NEAR(Values(p, "@trendcoef(v)")[2], 1.0, 1e-12);
  EXPECT_NEAR(Values(p, "@intercept(v)")[5], 1.0, 1e-12);
  // The gap takes 2, the value before it, and not 3, the midpoint between its neighbours.
  ExpectSame(Values(p, "@bridge(v)"), {1, 2, 2, 4, 5, 6}, "bridge");
  // (1 - L)^1 is the first difference from the start; (1 - L)^0.5 has weights 1, -0.5, -0.125.
  ExpectSame(Values(p, "@fracdiff(c, 1)"), {3, 0, 0, 0, 0, 0}, "fracdiff 1");
  // As c is constant, each result is 3 times the sum of the weights so far: 3 * (1 - 0.5 - 0.125)
  // = 1.125 at index 2.
  ExpectSame(Values(p, "@fracdiff(c, 0.5)"), {3, 1.5, 1.125, 0.9375, 0.8203125, 0.73828125}, "fracdiff 0.5");
  // The sum restarts when the key changes, and a missing value adds 0. Unlike in @demeanby, rows
  // with missing keys are not joined: the last is 6, not 11.
  ExpectSame(Values(p, "@periodtodate(v, k)"), {1, 3, 0, 4, 5, 6}, "period to date");
  ClearError();
  RPNequation eq(&p);
  rpn_compile(eq, "@fracdiff(v, -1)", 0);
  EXPECT_EQ(ErrorCode(), 420);
  ClearError();
}

TEST_F(RunningTest, PanelTrendsAndYearToDate) {
  MemoryPage p(8, 2);
  p.AddSeries("V", {1, 3, 5, 7, 10, 8, 6, 4});
  // The line is fitted per section of four rows: 1, 3, 5, 7 rises by 2 and 10, 8, 6, 4 falls by 2.
  // One line over both would give a single slope.
  ExpectSame(Values(p, "@trendcoef(v)"), {2, 2, 2, 2, -2, -2, -2, -2}, "panel slope");
  ExpectSame(Values(p, "@detrend(v)"), {0, 0, 0, 0, 0, 0, 0, 0}, "panel detrend");
  ExpectSame(Values(p, "@bridge(v)"), {1, 3, 5, 7, 10, 8, 6, 4}, "panel bridge");
  MemoryPage monthly(15, 1, 12);
  monthly.startYear = 2000;
  monthly.AddSeries("M", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, dNA, 1, 1, 1});
  // The missing December keeps the total at 11, and index 12, the first month of 2001, starts
  // again at 1.
  ExpectSame(Values(monthly, "@ytd(m)"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 1, 2, 3}, "year to date");
}

TEST_F(RunningTest, RanksAndDuplicates) {
  MemoryPage p(5);
  p.AddSeries("R", {1, 3, 3, 7, dNA});
  p.AddSeries("S", {2, 2, 2, 1, 1});
  // The two 3s occupy ranks 2 and 3 and share the average 2.5; the missing value gets no rank and
  // is not counted.
  ExpectSame(Values(p, "@ranks(r)"), {1, 2.5, 2.5, 4, dNA}, "average ties");
  ExpectSame(Values(p, "@ranks(r, a, f)"), {1, 2, 2, 4, dNA}, "first");
  ExpectSame(Values(p, "@ranks(r, a, l)"), {1, 3, 3, 4, dNA}, "last");
  ExpectSame(Values(p, "@ranks(r, a, i)"), {1, 2, 3, 4, dNA}, "consecutive");
  ExpectSame(Values(p, "@ranks(r, d)"), {4, 2.5, 2.5, 1, dNA}, "descending");
  // A percentile is 100 * rank / count of present values: 100 * 2.5 / 4 = 62.5.
  ExpectSame(Values(p, "@pctiles(r)"), {25, 62.5, 62.5, 100, dNA}, "percentiles");
  const std::vector<double> random = Values(p, "@ranks(r, a, r)");
  EXPECT_EQ(random[0], 1);
  // Which of the tied rows gets 2 and which gets 3 is random, so just their sum is fixed.
  EXPECT_EQ(random[1] + random[2], 5);
  // Rows must agree in both series to be duplicates; the row with a missing r still counts itself.
  ExpectSame(Values(p, "@dupsobs(r, s)"), {1, 2, 2, 1, 1}, "dupsobs");
  ExpectSame(Values(p, "@dupsid(s)"), {2, 2, 2, 1, 1}, "dupsid");
  ExpectSame(Values(p, "@dupselem(s)"), {1, 2, 3, 1, 2}, "dupselem");
  ExpectSame(Values(p, "@dupsobs(s, \"1 3\")"), {3, 3, 3, dNA, dNA}, "dupsobs over a sample");
}

TEST_F(RunningTest, SerialAndParallelEvaluationAgree) {
  constexpr int kLarge = 20000;
  MemoryPage big(kLarge, 4);
  std::mt19937 gen(7);
  big.AddSeries("X", RandomData(gen, kLarge, 0.1));
  std::vector<double> keys = RandomData(gen, kLarge, 0.0);
  for (double& v : keys) v = std::floor(std::fabs(v));
  big.AddSeries("G", keys);
  big.AddGroup("GX", {{"X", 0}, {"X", -1}, {"G", 0}});
  const char* text =
      "y = @cumsum(x) + @meansby(x, g) * @stdev(x) - @ranks(x) + d(@cumsum(x)) + @demean(x) + @rstdev(gx) + "
      "@pv(0.01, 10, x)";
  expr_set_thread_count(1);
  RPNequation serial(&big);
  rpn_genr(serial, text, nullptr);
  ClearError();
  // This must be a copy, because the parallel run writes to the same series Y.
  const std::vector<double> expected = big.Series("Y");
  // Wiping the first result ensures that a second run that stores nothing cannot pass.
  big.Series("Y").assign(kLarge, 0.0);
  expr_set_thread_count(8);
  RPNequation parallel(&big);
  rpn_genr(parallel, text, nullptr);
  ClearError();
  // The thread count is not tied to an equation, so it is set to 0 again before other tests run.
  expr_set_thread_count(0);
  // Comparing bytes allows no rounding difference and also covers missing values, for which == may
  // not hold.
  EXPECT_EQ(std::memcmp(big.Series("Y").data(), expected.data(), sizeof(double) * kLarge), 0);
  // Guards against two runs that agree because everything is NA. It needs X to be present at row
  // 100, so another seed or order of draws can break it.
  EXPECT_FALSE(IsNA(expected[100]));
}

}  // namespace
