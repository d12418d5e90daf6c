/*
 * Checks the derivative and gradient views of a least squares equation: the numbers, the text of
 * their tables and the series made from them. Each test fills an NlsRequest with a specification
 * and coefficient values, runs ComputeNlsDerivativeData over the fixture's page, and passes the
 * resulting data to a table builder, to MakeDerivativeSeries or straight to its checks. X and Y
 * exist twice, as series in the page and as plain vectors, so expected values can be worked out
 * without the engine. The heading test stands apart and needs neither page nor data.
 */
#include "estimation/engine/derivative_views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "output/tables/dense_table.h"
#include "estimation/engine/tests/filled_options.h"

namespace {

// Supplies a page of eight observations with X and Y, and clears the shared error state before and
// after each test so that a code left by one cannot be seen by the next.
class DerivativeViewsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(8);
    for (int i = 0; i < 8; ++i) {
      // X runs from 1 to 4.5. It has to stay positive because the tests raise it to fractional
      // powers and the second derivatives take its logarithm.
      x.push_back(1 + 0.5 * i);
      // The curve has coefficients (1, 2, 1.5); the small sine term keeps the residuals from being
      // zero there, so the fit is not exact.
      y.push_back(1 + 2 * std::pow(x.back(), 1.5) + 0.1 * std::sin(i));
    }
    Add("X", x);
    Add("Y", y);
  }
  void TearDown() override { ClearError(); }
  void Add(const char* name, const std::vector<double>& v) {
    // The series is filled and named before the page takes ownership; after the move, s no longer
    // points to it.
    auto s = std::make_unique<series>(page);
    for (size_t i = 0; i < v.size(); ++i) s->SetValue(static_cast<int>(i), v[i]);
    s->SetName(name, false);
    page.AddObject(std::move(s));
  }
  // Sum of squared residuals for y = c[0] + c[1]*x^c[2], worked out from the vectors alone. The
  // vector c must hold at least three values.
  double Ssr(const std::vector<double>& c) const {
    double s = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      const double e = y[i] - (c[0] + c[1] * std::pow(x[i], c[2]));
      s += e * e;
    }
    return s;
  }
  workfile page;
  std::vector<double> x, y;
};

// At a point away from the optimum the gradient sums are the gradient of the sum of squares
// (against central differences of it) and the derivative series those of the residual.
TEST_F(DerivativeViewsTest, GradientsAndDerivativesAtCurrentValues) {
  NlsRequest request;
  request.specification = vstring("y = c(1) + c(2)*x^c(3)");
  // These values are well away from (1, 2, 1.5), so the gradients are far from zero and a wrong
  // sign or factor would show.
  request.coefValues = {0.5, 1.5, 1.2};
  NlsDerivativeData data;
  ASSERT_TRUE(ComputeNlsDerivativeData(page, request, data));
  ASSERT_EQ(data.coefNames.size(), 3u);
  EXPECT_EQ(data.coefNames[2], "C(3)");
  EXPECT_FALSE(data.anyNumeric);
  // The derivatives are those of the residual y - f, not of the fit f, hence -1 for the constant
  // and the minus sign on x^1.2 below.
  EXPECT_EQ(data.derivativeTexts[0], "-1");
  for (int j = 0; j < 3; ++j) {
    std::vector<double> up = request.coefValues, down = request.coefValues;
    // One coefficient at a time moves by h each way, and the difference is divided by 2h. The
    // error of a central difference shrinks with h squared, while a much smaller h would lose
    // digits in the subtraction.
    const double h = 1e-6;
    up[static_cast<size_t>(j)] += h;
    down[static_cast<size_t>(j)] -= h;
    const double numeric = (Ssr(up) - Ssr(down)) / (2 * h);
    // The tolerance is relative for gradients above 1 in size and absolute below, since finite
    // differences of a large sum cannot match to a fixed number of decimals.
    EXPECT_NEAR(data.gradientSums[static_cast<size_t>(j)], numeric, 1e-5 * std::max(1.0, std::fabs(numeric)));
  }
  for (size_t i = 0; i < x.size(); ++i) {
    // The first index is the coefficient, the second the observation.
    EXPECT_DOUBLE_EQ(data.derivatives[0][i], -1);
    EXPECT_NEAR(data.derivatives[1][i], -std::pow(x[i], 1.2), 1e-12);
  }
  DerivativeTableTexts texts;
  texts.equationName = "eq1";
  texts.methodText = "Least Squares";
  texts.specification = "y = c(1) + c(2)*x^c(3)";
  std::unique_ptr<DenseTable> spec = DerivativeSpecTable(data, texts);
  ASSERT_TRUE(spec);
  // The name was given as "eq1"; the heading shows it in capitals. With the name cleared, the
  // gradient table further down says Untitled.
  EXPECT_EQ(spec->CellText(0, 1, false), "Equation: EQ1");
  texts.equationName.clear();
  std::unique_ptr<DenseTable> grads = GradientSummaryTable(data, texts);
  ASSERT_TRUE(grads);
  const std::vector<std::string> lines = grads->AsText(-1, -1, -1, -1, false);
  EXPECT_EQ(lines[1], "Gradients evaluated at current parameters");
  EXPECT_EQ(lines[2], "Equation: Untitled");
}

// The rows of a table's text form that contain a piece of text.
int count_lines_with(const std::vector<std::string>& lines, const std::string& piece) {
  int n = 0;
  // Each comparison adds 0 or 1, so a line that contains the piece twice still counts once.
  for (const std::string& line : lines) n += line.find(piece) != std::string::npos;
  return n;
}

// Second derivatives of the residual of y - (c1 + c2*x^c3): zero for every pair with c1, and
// -x^c3*log(x) for (c3, c2), shown by coefficient pairs.
TEST_F(DerivativeViewsTest, SecondDerivativeRows) {
  NlsRequest request;
  request.specification = vstring("y = c(1) + c(2)*x^c(3)");
  request.coefValues = {0.5, 1.5, 1.2};
  NlsDerivativeData data;
  // The last argument asks for second derivatives as well; the calls without it need only the
  // first ones.
  ASSERT_TRUE(ComputeNlsDerivativeData(page, request, data, true));
  ASSERT_EQ(data.secondDerivativeTexts.size(), 3u);
  std::unique_ptr<DenseTable> table = DerivativeSpecTable(data, DerivativeTableTexts());
  ASSERT_TRUE(table);
  const std::vector<std::string> lines = table->AsText(-1, -1, -1, -1, false);
  EXPECT_EQ(count_lines_with(lines, "Second Derivative of Specification"), 1);
  // Gives the first line that names the pair, or an empty string when there is none. A missing row
  // then fails the searches below instead of stopping the test. Pairs are written with the higher
  // coefficient first, so three coefficients make six rows.
  auto row_of = [&](const std::string& pair) {
    for (const std::string& line : lines)
      if (line.find(pair) != std::string::npos) return line;
    return std::string();
  };
  for (const char* pair : {"C(1), C(1)", "C(2), C(1)", "C(3), C(1)", "C(2), C(2)"})
    EXPECT_NE(row_of(pair).find(" 0"), std::string::npos) << pair;
  const std::string cross = row_of("C(3), C(2)");
  EXPECT_NE(cross.find("X^C(3)"), std::string::npos) << cross;
  EXPECT_NE(cross.find("LOG(X)"), std::string::npos) << cross;
  EXPECT_NE(cross.find("-"), std::string::npos) << cross;
  // Differentiating -c2*x^c3*log(x) once more by c3 brings out a second log(x), hence the square.
  EXPECT_NE(row_of("C(3), C(3)").find("LOG(X)^2"), std::string::npos);
}

// A coefficient that does not enter the fit makes the curvature singular: the weighted
// gradient is NA throughout while sums and means are shown.
TEST_F(DerivativeViewsTest, SingularCurvatureLeavesWeightedGradientNA) {
  NlsRequest request;
  // The derivative for C(3) is zero at every observation, which puts a zero row and column in the
  // cross products, so they cannot be inverted.
  request.specification = vstring("y = c(1) + c(2)*x + 0*c(3)");
  request.coefValues = {0.5, 1.5, 1.0};
  NlsDerivativeData data;
  ASSERT_TRUE(ComputeNlsDerivativeData(page, request, data));
  ASSERT_EQ(data.weightedGradient.size(), 3u);
  // One bad coefficient spoils the whole step, so all three entries are NA, not just the third.
  for (double w : data.weightedGradient) EXPECT_TRUE(std::isnan(w));
  EXPECT_FALSE(std::isnan(data.gradientSums[0]));
  std::unique_ptr<DenseTable> table = GradientSummaryTable(data, DerivativeTableTexts());
  ASSERT_TRUE(table);
  EXPECT_EQ(count_lines_with(table->AsText(-1, -1, -1, -1, false), "NA"), 3);
}

// One list of label words with the heading expected for each, matched by position; both lists must
// have the same length.
struct HeadingCase {
  int family;
  bool smooth;
  std::vector<std::string> words;
  std::vector<std::string> headings;  // in order, empty for coefficient words
};

// Section words of switching (23), breakpoint (22) and threshold (43) regressions.
TEST(GradientSectionHeadings, ByFamily) {
  // The same word reads differently by family: @NV is Common for 23, Non-Breaking Variables for 22
  // and Non-Threshold Variables for 43. Family 1 has no sections, so even @SW gives an empty
  // heading.
  const std::vector<HeadingCase> cases = {
      {23, false, {"@SW", "C", "X", "@SW", "C", "X"}, {"Regime 1", "", "", "Regime 2", "", ""}},
      {23, false, {"@NV", "Z", "@PR", "@TR", "@INIT"},
       {"Common", "", "Probabilities Parameters", "Transition Matrix Parameters", "Initial Probabilities Parameters"}},
      {22, false, {"@BR", "C", "@BR", "C", "@NV"},
       {"1990Q1 - 1995Q4 -- 24 obs", "", "1996Q1 - 2000Q4 -- 20 obs", "", "Non-Breaking Variables"}},
      {43, false, {"@BR", "C", "@BR", "@NV"}, {"Y < 2.5 -- 24 obs", "", "2.5 <= Y -- 20 obs", "Non-Threshold Variables"}},
      {43, true, {"@BR", "@BR", "@SLOPE", "@STHRESH"},
       {"Threshold Variables (linear part)", "Threshold Variables (nonlinear part)", "Slopes", "Thresholds"}},
      {1, false, {"@SW", "C"}, {"", ""}},
  };
  for (const HeadingCase& c : cases) {
    GradientSections sections;
    sections.family = c.family;
    sections.smoothThreshold = c.smooth;
    // One break makes two segments, so the lists below hold two entries each. All cases share
    // these values, and a family that does not use them must ignore them.
    sections.breakCount = 1;
    sections.segmentStarts = {"1990Q1", "1996Q1"};
    sections.segmentEnds = {"1995Q4", "2000Q4"};
    sections.segmentObs = {24, 20};
    sections.thresholdRanges = {"y < 2.5", "2.5 <= y"};
    // The counter carries the section number from one call to the next: the first @SW gives Regime
    // 1, the second Regime 2. It restarts for each case, and the words must be asked in order.
    int counter = 0;
    for (size_t i = 0; i < c.words.size(); ++i)
      EXPECT_EQ(GradientSectionHeading(c.words[i], sections, counter), c.headings[i]) << c.family << " " << i;
  }
}

// The heading words take no coefficient: two regimes of two coefficients give four rows under
// two merged headings.
TEST_F(DerivativeViewsTest, SwitchingSectionsInTheTable) {
  NlsRequest request;
  // The second half repeats the regressors of the first, so the curvature is singular; the test
  // looks only at the layout of rows.
  request.specification = vstring("y = c(1) + c(2)*x + c(3) + c(4)*x");
  request.coefValues = {0.5, 1.5, 0.2, 0.1};
  NlsDerivativeData data;
  ASSERT_TRUE(ComputeNlsDerivativeData(page, request, data));
  DerivativeTableTexts texts;
  // Six labels serve four coefficients: the two @SW words become headings and must not use up a
  // coefficient.
  texts.labels = {"@SW", "C", "X", "@SW", "C", "X"};
  texts.variableLabels = true;
  GradientSections sections;
  sections.family = 23;
  std::unique_ptr<DenseTable> table = GradientSummaryTable(data, texts, sections);
  ASSERT_TRUE(table);
  const std::vector<std::string> lines = table->AsText(-1, -1, -1, -1, false);
  EXPECT_EQ(count_lines_with(lines, "Regime 1"), 1);
  EXPECT_EQ(count_lines_with(lines, "Regime 2"), 1);
  EXPECT_EQ(count_lines_with(lines, "Variable"), 1);
  // The spaces on both sides pick out a label standing alone in its cell, not a letter inside a
  // longer word.
  int coefRows = 0;
  for (const std::string& line : lines)
    if (line.find("  C  ") != std::string::npos || line.find("  X  ") != std::string::npos) ++coefRows;
  EXPECT_EQ(coefRows, 4);
}

TEST_F(DerivativeViewsTest, DerivativeSeriesAreNamedAndFilled) {
  NlsRequest request;
  request.specification = vstring("y = c(1) + c(2)*x^c(3)");
  request.coefValues = {0.5, 1.5, 1.2};
  NlsDerivativeData data;
  ASSERT_TRUE(ComputeNlsDerivativeData(page, request, data));
  std::vector<std::string> made;
  // A given name serves the first coefficient and the rest get default names. Default numbering
  // starts at 01 whatever came before, so DERIV01 belongs to C(2), as the value check below
  // confirms.
  ASSERT_TRUE(MakeDerivativeSeries(page, data, false, "d1", made));
  EXPECT_EQ(made, (std::vector<std::string>{"D1", "DERIV01", "DERIV02"}));
  auto* d2 = dynamic_cast<series*>(page.FindObject(vstring("DERIV01"), 0, false));
  ASSERT_TRUE(d2);
  EXPECT_NEAR(d2->Values()[3], -std::pow(x[3], 1.2), 1e-12);
  // With the flag set, gradient series are made and their default names begin with GRAD.
  ASSERT_TRUE(MakeDerivativeSeries(page, data, true, "", made));
  EXPECT_EQ(made.front(), "GRAD01");
  // Four names for three coefficients are refused.
  EXPECT_FALSE(MakeDerivativeSeries(page, data, true, "a b c d", made));
  EXPECT_EQ(ErrorCode(), 1353);
  ClearError();
  // A group name stands for several series.
  auto group = std::make_unique<series_list>(&page);
  group->AddSpec(vstring("X"), ListParseOptions());
  group->AddSpec(vstring("Y"), ListParseOptions());
  group->SetName("G", false);
  page.AddObject(std::move(group));
  EXPECT_FALSE(MakeDerivativeSeries(page, data, false, "g", made));
  EXPECT_EQ(ErrorCode(), 1353);
  ClearError();
}

// At the estimates the gradient and the Newton step vanish.
TEST_F(DerivativeViewsTest, GradientsVanishAtTheEstimates) {
  NlsRequest request;
  request.specification = vstring("y = c(1) + c(2)*x^c(3)");
  request.coefValues = {1, 1, 1};
  request.options = filled_options({"c=1e-10"}, kNlsOptions);
  class Sink : public EqEstimatesSink {
    void Clear() override {}
    void SetCoefficients(const DblVector&, const vstring&) override {}
    void SetCovariance(const SymmMatrix&) override {}
    void SetSummaryStat(int, double) override {}
    void AddNote(const vstring&) override {}
  } sink;
  NlsResult result;
  ASSERT_TRUE(EstimateNLS(page, request, sink, &result));
  // The derivatives are taken at the values in the request, so the estimates have to be copied
  // back before the second call.
  request.coefValues = result.coefVector;
  NlsDerivativeData data;
  ASSERT_TRUE(ComputeNlsDerivativeData(page, request, data));
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(data.gradientSums[static_cast<size_t>(j)], 0, 1e-7);
    EXPECT_NEAR(data.weightedGradient[static_cast<size_t>(j)], 0, 1e-7);
  }
}

}  // namespace
