// Row functions across the members of a group against a naive reference over random data with
// missing values, member lags, the small-count rules and the argument errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/tests/eval_scalar.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Evaluates row functions over groups, moving-window functions and value maps on small in-memory
// pages, and compares each result with a naive recomputation or values worked out by hand. The
// random page has four series with gaps and a group whose third member is lagged; Present rebuilds
// what that group holds at a row, and the reference functions work on that vector. Later tests
// build their own pages and turn text results into 1 or 0 by comparing them inside the expression.
// The error state is shared by all of them, so it is cleared around compilations.
constexpr int kRows = 40;

// A new fixture object is made for each test, so the page is filled afresh and changes made by one
// test do not reach another.
class RowFunctionTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    // The fixed seed gives the same data on every run with the same standard library, so a failing
    // row can be found again.
    std::mt19937 gen(1219);
    std::uniform_real_distribution<double> u(-3, 3);
    std::uniform_real_distribution<double> coin(0, 1);
    for (const char* name : {"A", "B", "C", "D"}) {
      std::vector<double> v(kRows);
      // About one value in five is NA. The rest are rounded to tenths, which leaves 61 possible
      // values and so allows ties. A missing value skips the second draw, so changing the share
      // 0.2 also changes the numbers that follow.
      for (double& x : v) x = coin(gen) < 0.2 ? dNA : std::round(u(gen) * 10) / 10;
      page.AddSeries(name, v);
    }
    page.AddGroup("G", {{"A", 0}, {"B", 0}, {"C", -1}, {"D", 0}});
  }
  void TearDown() override { ClearError(); }

  // Member values present at row t (the third member one row back).
  std::vector<double> Present(int t) {
    std::vector<double> out;
    // Names and lags must repeat the members of G in the same order: @rfirst and @rlast are
    // checked against the front and back of the result.
    const char* names[] = {"A", "B", "C", "D"};
    const int lags[] = {0, 0, -1, 0};
    for (int i = 0; i < 4; ++i) {
      const int r = t + lags[i];
      // At row 0 the lagged member would come from row -1. It counts as missing there, so @rnas is
      // at least 1 in that row.
      if (r < 0) continue;
      const double v = page.Series(names[i])[static_cast<size_t>(r)];
      if (!IsNA(v)) out.push_back(v);
    }
    return out;
  }
  std::vector<double> Values(const std::string& text) { return EvalRows(page, text, kRows); }
  int CompileError(const std::string& text) { return CompileErrorOf(page, text); }
  MemoryPage page{kRows};
};

TEST_F(RowFunctionTest, StatisticsMatchNaiveReference) {
  auto mean = [](const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s / static_cast<double>(v.size());
  };
  auto var = [&](const std::vector<double>& v, int d) {
    // d is 0 for the population and 1 for the sample form. A single value gives variance 0 with d
    // = 0 but NA with d = 1. An empty vector stops here in both forms, before mean would divide by
    // zero.
    if (static_cast<int>(v.size()) - d <= 0) return dNA;
    const double m = mean(v);
    double s = 0;
    for (double x : v) s += (x - m) * (x - m);
    return s / static_cast<double>(static_cast<int>(v.size()) - d);
  };
  // In an empty row @robs is 0 and @rnas is 4, while the other statistics are NA. The plain names
  // do not share a divisor: @rvar divides by n and @rvars by n - 1, but @rstdev divides by n - 1
  // and @rstdevp by n.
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
         // Works on its own copy, because sorting would disturb the member order. An even count
         // averages the middle pair: 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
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
  // Counts the members of the group whether or not they have a value in that row.
  EXPECT_EQ(Values("@columns(g)")[5], 4);
}

TEST_F(RowFunctionTest, PositionsCountsAndSmallRows) {
  // Row 0 of H holds 1, 5, 5 and row 1 holds NA, NA, 7; the group ONE has a single member.
  MemoryPage p(2);
  p.AddSeries("X", {1, dNA});
  p.AddSeries("Y", {5, dNA});
  p.AddSeries("Z", {5, 7});
  p.AddGroup("H", {{"X", 0}, {"Y", 0}, {"Z", 0}});
  p.AddGroup("ONE", {{"Z", 0}});
  auto at = [&](const std::string& text, int row) { return EvalAtRow(p, text, row); };
  // Positions start at 1, and of the two members tied at 5 the first one wins, so the answer is 2
  // and not 3.
  EXPECT_EQ(at("@rmaxi(h)", 0), 2);
  EXPECT_EQ(at("@rmini(h)", 0), 1);
  EXPECT_EQ(at("@rifirst(h)", 1), 3);
  EXPECT_EQ(at("@rilast(h)", 0), 3);
  EXPECT_EQ(at("@rvalcount(h, 5)", 0), 2);
  // NA as the value to look for counts the missing members, here X and Y.
  EXPECT_EQ(at("@rvalcount(h, na)", 1), 2);
  EXPECT_EQ(at("@rquantile(h, 0.5)", 0), 5);
  // One value has no sample deviation, since the divisor n - 1 is 0, but its population deviation
  // is 0.
  EXPECT_TRUE(IsNA(at("@rstdev(one)", 0)));
  EXPECT_EQ(at("@rstdevp(one)", 0), 0);
  EXPECT_EQ(at("@rprod(h)", 0), 25);
  // Missing members are left out, so only 7 * 7 remains.
  EXPECT_EQ(at("@rsumsq(h)", 1), 49);
  // A number after the group name picks a member by position: 5 from Z plus 1 from X.
  EXPECT_EQ(at("h(3) + h(1)", 0), 6);
  // An inline group with a member lag: Z(-1) at row 1 is 5.
  EXPECT_EQ(at("@rsum(@grp(z, z(-1)))", 1), 12);
  EXPECT_EQ(at("@robs(@grp(x, y, z))", 1), 1);
}

TEST_F(RowFunctionTest, AlphaGroupsGiveTexts) {
  // Row 0 holds three texts and an empty one, row 1 only empty texts. An empty text is a missing
  // value for these functions.
  MemoryPage p(2);
  p.AddAlpha("S1", {"pear", ""});
  p.AddAlpha("S2", {"", ""});
  p.AddAlpha("S3", {"Apple", ""});
  p.AddAlpha("S4", {"fig", ""});
  p.AddGroup("W", {{"S1", 0}, {"S2", 0}, {"S3", 0}, {"S4", 0}});
  auto at = [&](const std::string& text, int row) { return EvalAtRow(p, text, row); };
  EXPECT_EQ(at("@rfirst(w) = \"pear\"", 0), 1);
  EXPECT_EQ(at("@rlast(w) = \"fig\"", 0), 1);
  EXPECT_EQ(at("@rmin(w) = \"Apple\"", 0), 1);
  EXPECT_EQ(at("@rmax(w) = \"pear\"", 0), 1);
  EXPECT_EQ(at("@rmaxi(w)", 0), 1);
  // Positions count the empty member too: Apple is the second text present but the third member.
  EXPECT_EQ(at("@rmini(w)", 0), 3);
  EXPECT_EQ(at("@robs(w)", 0), 3);
  EXPECT_EQ(at("@rnas(w)", 0), 1);
  // The count ignores case, so APPLE finds Apple.
  EXPECT_EQ(at("@rvalcount(w, \"APPLE\")", 0), 1);
  // Texts add nothing to a sum: it is 0 when the row has at least one text and NA when it has
  // none.
  EXPECT_EQ(at("@rsum(w)", 0), 0);
  EXPECT_TRUE(IsNA(at("@rsum(w)", 1)));
  EXPECT_TRUE(IsNA(at("@rifirst(w)", 1)));
  // With no text present the result is an empty text, which equals "" in this comparison.
  EXPECT_EQ(at("@rfirst(w) = \"\"", 1), 1);
}

TEST_F(RowFunctionTest, ArgumentErrors) {
  // The codes tell the causes apart: a series where a group is needed, an unknown name inside an
  // inline group, a whole group used as a number, a position beyond the four members, and a
  // surplus argument.
  EXPECT_EQ(CompileError("@rsum(a)"), 1782);
  EXPECT_EQ(CompileError("@rsum(@grp(a, nosuch))"), 6);
  EXPECT_EQ(CompileError("g + 1"), 484);
  EXPECT_EQ(CompileError("g(5)"), 485);
  EXPECT_EQ(CompileError("@rsum(g, 2)"), 863);
}

}  // namespace

namespace {

// Moving value counts: @MOVVALCOUNT needs the whole window, @MVALCOUNT uses what exists.
TEST(WindowValueCountTest, CountsAgainstHandComputation) {
  MemoryPage page(6);
  page.AddSeries("X", {2, 2, 1, dNA, 2, 2});
  auto values = [&](const std::string& text) { return EvalRows(page, text, 6); };
  const std::vector<double> whole = values("@movvalcount(x, 3, 2)");
  // Rows 0 and 1 lack a full window of three, and the windows of rows 3 to 5 all contain the NA at
  // row 3. Only row 2 is left, with 2, 2, 1 and so a count of 2.
  EXPECT_TRUE(IsNA(whole[0]) && IsNA(whole[1]) && IsNA(whole[3]) && IsNA(whole[4]) && IsNA(whole[5]));
  EXPECT_EQ(whole[2], 2);
  // The value to count may itself be an expression. Row 3 sees 2, 1, NA and counts 1; row 5 sees
  // NA, 2, 2 and counts 2.
  EXPECT_EQ(values("@mvalcount(x, 3, 1 + 1)"), (std::vector<double>{1, 2, 2, 1, 1, 2}));
  // Unlike @rvalcount, the window count finds nothing when asked for NA, even in windows that hold
  // the missing row 3.
  EXPECT_EQ(values("@mvalcount(x, 2, na)"), (std::vector<double>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(CompileErrorOf(page, "@movvalcount(x, 3)"), 863);
}

}  // namespace

namespace {

// A small map: 1 -> "one", [2,5) -> "low", "a" -> "letter a", NA -> "missing", blank -> "blank".
class TestValueMap : public ExprValueMap {
public:
  // A number without a label returns false and leaves label untouched. The interval is open on the
  // right, so 5 has no label.
  bool LabelOfNumber(double x, std::string& label) const override {
    if (IsNA(x)) label = "missing";
    else if (x == 1) label = "one";
    else if (x >= 2 && x < 5) label = "low";
    else return false;
    return true;
  }
  bool LabelOfText(const std::string& text, std::string& label) const override {
    if (text.empty()) label = "blank";
    else if (text == "a") label = "letter a";
    else return false;
    return true;
  }
  // Only "one" leads back to a number; "low" stands for a whole interval and has no single value
  // to return.
  bool NumberOfLabel(const std::string& label, double& number) const override {
    if (label != "one") return false;
    number = 1;
    return true;
  }
  bool TextOfLabel(const std::string& label, std::string& text) const override {
    if (label == "letter a") text = "a";
    else if (label == "one") text = "1";
    else return false;
    return true;
  }
};

TEST(ValueMapFunctionTest, MapAndUnmap) {
  MemoryPage page(4);
  page.AddSeries("X", {1, 3, dNA, 9});
  page.AddAlpha("A", {"a", "", "b", "  a "});
  page.AddAlpha("L", {"one", "low", "letter a", "x"});
  // The map is stored under a name in capitals, while the expressions refer to it as vm.
  page.valueMaps["VM"] = std::make_shared<TestValueMap>();
  auto texts = [&](const std::string& text) {
    ClearError();
    RPNequation eq(&page);
    rpn_compile(eq, text, 0);
    EXPECT_EQ(ErrorCode(), 0) << text;
    std::vector<double> out;
    eq.BindData(true);
    for (int t = 0; t < 4; ++t) out.push_back(eq.EvalAt(t));
    ClearError();
    return out;
  };
  EXPECT_EQ(texts("@map(x, vm) + \"|\" = \"one|\""), (std::vector<double>{1, 0, 0, 0}));
  EXPECT_EQ(texts("@map(x, vm) + \"|\" = \"missing|\""), (std::vector<double>{0, 0, 1, 0}));
  // The number 9 has no label and yields an empty text of length 0; "one", "low" and "missing"
  // have lengths 3, 3 and 7.
  EXPECT_EQ(texts("@len(@map(x, vm))"), (std::vector<double>{3, 3, 7, 0}));
  // Row 3 holds the letter with blanks around it and still gets its label, although the map itself
  // compares texts exactly.
  EXPECT_EQ(texts("@map(a, vm) + \"|\" = \"letter a|\""), (std::vector<double>{1, 0, 0, 1}));
  EXPECT_EQ(texts("@map(a, vm) + \"|\" = \"blank|\""), (std::vector<double>{0, 1, 0, 0}));
  const std::vector<double> numbers = texts("@unmap(l, vm)");
  EXPECT_EQ(numbers[0], 1);
  // A label without a number gives NA and no error, whether the map knows it, as "low", or not, as
  // "x".
  EXPECT_TRUE(IsNA(numbers[1]) && IsNA(numbers[2]) && IsNA(numbers[3]));
  EXPECT_EQ(texts("@unmaptxt(l, vm) + \"|\" = \"a|\""), (std::vector<double>{0, 0, 1, 0}));
  // An empty label compares as missing, so the texts are compared with a marker appended.
  // A map attached to the series serves @MAP without a second argument.
  page.attachedValueMaps["X"] = "VM";
  EXPECT_EQ(texts("@map(x) + \"|\" = \"low|\""), (std::vector<double>{0, 1, 0, 0}));
  // The first two fail for want of a map: A has none attached, and nomap does not exist. The third
  // passes a numeric series where labels are needed, and the last has no arguments.
  const struct {
    const char* text;
    int code;
  } errors[] = {{"@map(a)", 1716}, {"@map(x, nomap)", 1716}, {"@unmap(x, vm)", 857}, {"@unmaptxt()", 863}};
  for (const auto& e : errors) {
    ClearError();
    RPNequation eq(&page);
    rpn_compile(eq, e.text, 0);
    EXPECT_EQ(ErrorCode(), e.code) << e.text;
  }
  ClearError();
}

}  // namespace

namespace {

// Moving covariances against a naive reference over random data with missing values.
TEST(WindowCovarianceTest, MatchesNaiveReference) {
  constexpr int kN = 30;
  MemoryPage page(kN);
  std::mt19937 gen(31);
  std::uniform_real_distribution<double> u(-2, 2);
  std::uniform_real_distribution<double> coin(0, 1);
  std::vector<double> x(kN), y(kN);
  for (int t = 0; t < kN; ++t) {
    x[static_cast<size_t>(t)] = coin(gen) < 0.15 ? dNA : u(gen);
    y[static_cast<size_t>(t)] = coin(gen) < 0.15 ? dNA : u(gen);
  }
  page.AddSeries("X", x);
  page.AddSeries("Y", y);
  // Has to equal the window length 4 written in the expression text below.
  const int n = 4;
  const struct {
    const char* name;
    int kind;  // 0 cov, 1 covs, 2 cor, 3 inner
  } cases[] = {{"cov", 0}, {"covp", 0}, {"covs", 1}, {"cor", 2}, {"inner", 3}};
  for (const auto& c : cases) {
    for (bool partial : {false, true}) {
      // The prefix selects the rule for gaps: @mcov uses the pairs that exist, while @movcov needs
      // every pair of the window.
      const std::string text = std::string(partial ? "@m" : "@mov") + c.name + "(x, y(-1), 4)";
      ClearError();
      RPNequation eq(&page);
      rpn_compile(eq, text, 0);
      ASSERT_EQ(ErrorCode(), 0) << text;
      eq.BindData(true);
      for (int t = 0; t < kN; ++t) {
        std::vector<double> a, b;
        // The lagged series reaches one row further back than x. At row 3 its window would start
        // at row -1, so row 4 is the first that can be complete.
        bool complete = t - n >= 0;  // the y window reaches row t - 4
        for (int j = 0; j < n; ++j) {
          const int rx = t - j;
          const int ry = t - 1 - j;
          const double xv = rx >= 0 ? x[static_cast<size_t>(rx)] : dNA;
          const double yv = ry >= 0 ? y[static_cast<size_t>(ry)] : dNA;
          // Deletion is by pairs: a gap in either series drops both values, which keeps a and b
          // the same length and aligned.
          if (IsNA(xv) || IsNA(yv)) {
            complete = false;
            continue;
          }
          a.push_back(xv);
          b.push_back(yv);
        }
        double want = dNA;
        if ((partial || complete) && !a.empty()) {
          const double k = static_cast<double>(a.size());
          double mx = 0, my = 0;
          for (size_t i = 0; i < a.size(); ++i) {
            mx += a[i] / k;
            my += b[i] / k;
          }
          double sxy = 0, sxx = 0, syy = 0, inner = 0;
          for (size_t i = 0; i < a.size(); ++i) {
            sxy += (a[i] - mx) * (b[i] - my);
            sxx += (a[i] - mx) * (a[i] - mx);
            syy += (b[i] - my) * (b[i] - my);
            inner += a[i] * b[i];
          }
          // The covariance divides by the number of pairs, the sample form by one less, and the
          // inner product is a plain sum without centring. One pair gives covariance 0, but NA for
          // the sample form and for the correlation, whose variances are then 0.
          if (c.kind == 0) want = sxy / k;
          if (c.kind == 1) want = k < 2 ? dNA : sxy / (k - 1);
          if (c.kind == 2) want = sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : dNA;
          if (c.kind == 3) want = inner;
        }
        const double got = eq.EvalAt(t);
        if (IsNA(want)) EXPECT_TRUE(IsNA(got)) << text << " row " << t;
        else EXPECT_NEAR(got, want, 1e-12) << text << " row " << t;
      }
    }
  }
  ClearError();
}

}  // namespace

namespace {

// Windows over an alpha series: extreme texts and counts; empty texts are missing.
TEST(WindowAlphaTest, TextsAndCounts) {
  MemoryPage page(5);
  page.AddAlpha("A", {"pear", "apple", "", "Zebra", "fig"});
  // Gives numbers only, so text results are compared inside the expression; the appended bar keeps
  // an empty result from being treated as missing.
  auto values = [&](const std::string& text) {
    ClearError();
    RPNequation eq(&page);
    rpn_compile(eq, text, 0);
    EXPECT_EQ(ErrorCode(), 0) << text;
    std::vector<double> out;
    eq.BindData(true);
    for (int t = 0; t < 5; ++t) out.push_back(eq.EvalAt(t));
    ClearError();
    return out;
  };
  EXPECT_EQ(values("@mmax(a, 2) + \"|\" = \"pear|\""), (std::vector<double>{1, 1, 0, 0, 0}));
  // The order ignores case: row 3 sees apple, an empty text and Zebra and must choose apple,
  // whereas an order by character codes would put the capital Z first.
  EXPECT_EQ(values("@mmin(a, 3) + \"|\" = \"apple|\""), (std::vector<double>{0, 1, 1, 1, 0}));
  // A window with a gap, or one that starts before row 0, gives an empty text; that happens at
  // rows 0, 2 and 3.
  EXPECT_EQ(values("@movmax(a, 2) + \"|\" = \"|\""), (std::vector<double>{1, 0, 1, 1, 0}));
  EXPECT_EQ(values("@movmax(a, 2) + \"|\" = \"Zebra|\""), (std::vector<double>{0, 0, 0, 0, 1}));
  EXPECT_EQ(values("@mobs(a, 3)"), (std::vector<double>{1, 2, 2, 2, 2}));
  // Rows before the start count as missing, so row 0 has 2 of them and @mobs and @mnas add up to
  // the window length 3 in every row.
  EXPECT_EQ(values("@mnas(a, 3)"), (std::vector<double>{2, 1, 1, 1, 1}));
  const std::vector<double> whole = values("@movobs(a, 2)");
  EXPECT_TRUE(IsNA(whole[0]) && IsNA(whole[2]) && IsNA(whole[3]));
  EXPECT_EQ(whole[1], 2);
  EXPECT_EQ(whole[4], 2);
  // A moving sum of texts is NA even where both texts are present, unlike @rsum over a group of
  // texts, which is 0.
  EXPECT_TRUE(IsNA(values("@msum(a, 2)")[1]));
  EXPECT_EQ(values("@mvalcount(a, 3, \"APPLE\")"), (std::vector<double>{0, 1, 1, 1, 0}));
  // Empty texts are missing, and looking for one counts nothing, in line with NA in a numeric
  // window.
  EXPECT_EQ(values("@mvalcount(a, 2, \"\")"), (std::vector<double>{0, 0, 0, 0, 0}));
  ClearError();
  RPNequation mixed(&page);
  // The value to count must be of the same kind as the series; a number against texts is refused
  // when compiling.
  rpn_compile(mixed, "@mvalcount(a, 2, 3)", 0);
  EXPECT_EQ(ErrorCode(), 858);
  ClearError();
}

}  // namespace
