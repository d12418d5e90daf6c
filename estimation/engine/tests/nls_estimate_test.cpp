// Nonlinear least squares against the certified values of the NIST StRD nonlinear regression
// problems (both starting points) and against a fit computed once with Python's scipy.
#include "estimation/engine/nls_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "estimation/engine/eq_handler.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/engine/tests/filled_options.h"

namespace {

// Receives what EstimateNLS publishes and keeps it for the tests to compare. Of the covariance it
// keeps just the order; the standard errors are checked through NlsResult instead.
class RecordingEstimates : public EqEstimatesSink {
public:
  void Clear() override {
    coefs.clear();
    stats.clear();
    notes.clear();
  }
  void SetCoefficients(const DblVector& values, const vstring& text) override {
    // Copied, so the test can read the values after the estimation has returned.
    coefs.assign(values.data, values.data + values.count);
    labels = text.str();
  }
  void SetCovariance(const SymmMatrix& cov) override { covOrder = cov.order; }
  // A second value for the same id replaces the first.
  void SetSummaryStat(int id, double value) override { stats[id] = value; }
  // Arrival order is kept, since tests pick out the sample, observation count and convergence
  // notes by position.
  void AddNote(const vstring& text) override { notes.push_back(text.str()); }
  std::vector<double> coefs;
  std::string labels;
  int covOrder = 0;
  std::map<int, double> stats;
  std::vector<std::string> notes;
};

// One regression with its data, two starting points and certified answers. The table below fills
// the fields by position, so a field added or moved here shifts the meaning of its rows; the flag
// comes last so that rows can leave it out.
struct Problem {
  const char* name;
  const char* spec;
  std::vector<double> y;
  std::vector<double> x;
  std::vector<double> start1;
  std::vector<double> start2;
  std::vector<double> certified;
  std::vector<double> certifiedSE;
  double certifiedRSS;
  // The legacy optimiser's test is on the change in the parameters only: from BoxBOD's first
  // start it runs out along the flat asymptote (exp(-c(2)*x) = 0 for large c(2)) and stops there.
  bool legacyFromStart1 = true;
};

// Shared by Misra1a and Misra1b, which fit different curves to the same 14 points.
const std::vector<double> kMisraY = {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02,
                                     44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78};
const std::vector<double> kMisraX = {77.6,  114.9, 141.1, 190.8, 239.9, 289.0, 332.8,
                                     378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0};

const std::vector<Problem>& nist_problems() {
  // Built on the first call and kept until the program ends, so references to its elements stay
  // valid throughout the test loop.
  static const std::vector<Problem> problems = {
      {"Misra1a", "y = c(1)*(1 - exp(-c(2)*x))", kMisraY, kMisraX, {500, 1e-4}, {250, 5e-4},
       {2.3894212918E+02, 5.5015643181E-04}, {2.7070075241E+00, 7.2668688436E-06}, 1.2455138894E-01},
      {"Misra1b", "y = c(1)*(1 - (1 + c(2)*x/2)^(-2))", kMisraY, kMisraX, {500, 1e-4}, {300, 2e-4},
       {3.3799746163E+02, 3.9039091287E-04}, {3.1643950207E+00, 4.2547321834E-06}, 7.5464681533E-02},
      {"BoxBOD", "y = c(1)*(1 - exp(-c(2)*x))", {109, 149, 149, 191, 213, 224}, {1, 2, 3, 5, 7, 10}, {1, 1},
       {100, 0.75}, {2.1380940889E+02, 5.4723748542E-01}, {1.2354515176E+01, 1.0455993237E-01}, 1.1680088766E+03, false},
      {"DanWood", "y = c(1)*x^c(2)", {2.138, 3.421, 3.597, 4.340, 4.882, 5.660},
       {1.309, 1.471, 1.490, 1.565, 1.611, 1.680}, {1, 5}, {0.7, 4}, {7.6886226176E-01, 3.8604055871E+00},
       {1.8281973860E-02, 5.1726610913E-02}, 4.3173084083E-03},
      {"MGH09", "y = c(1)*(x^2 + x*c(2))/(x^2 + x*c(3) + c(4))",
       {1.957000E-01, 1.947000E-01, 1.735000E-01, 1.600000E-01, 8.440000E-02, 6.270000E-02, 4.560000E-02,
        3.420000E-02, 3.230000E-02, 2.350000E-02, 2.460000E-02},
       {4.0, 2.0, 1.0, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625}, {25, 39, 41.5, 39},
       {0.25, 0.39, 0.415, 0.39},
       {1.9280693458E-01, 1.9128232873E-01, 1.2305650693E-01, 1.3606233068E-01},
       {1.1435312227E-02, 1.9633220911E-01, 8.0842031232E-02, 9.0025542308E-02}, 3.0750560385E-04},
      {"Rat43", "y = c(1)/((1 + exp(c(2) - c(3)*x))^(1/c(4)))",
       {16.08, 33.83, 65.80, 97.20, 191.55, 326.20, 386.87, 520.53, 590.03, 651.92, 724.93, 699.56, 689.96,
        637.56, 717.41},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {100, 10, 1, 1}, {700, 5, 0.75, 1.3},
       {6.9964151270E+02, 5.2771253025E+00, 7.5962938329E-01, 1.2792483859E+00},
       {1.6302297817E+01, 2.0828735829E+00, 1.9566123451E-01, 6.8761936385E-01}, 8.7864049080E+03},
  };
  return problems;
}

class NlsEstimateTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  // Adds a named series to the page and returns a plain pointer to it. The page takes ownership,
  // so the pointer must not be used once page is replaced.
  series* AddSeries(const char* name, const std::vector<double>& values) {
    // The first series fixes the number of observations, so later ones must not be longer.
    if (page->ObsCount() == 0) page->InitializeUndated(static_cast<int>(values.size()));
    auto s = std::make_unique<series>(*page);
    for (size_t i = 0; i < values.size(); ++i) s->SetValue(static_cast<int>(i), values[i]);
    s->SetName(name, false);
    // Taken before the move, which leaves s null.
    series* raw = s.get();
    page->AddObject(std::move(s));
    return raw;
  }
  // Runs one estimation on the current page. estimates and result are shared by successive calls
  // in a test, so they must be checked before the next call.
  bool Estimate(const char* spec, const std::vector<double>& start, std::vector<std::string> options) {
    NlsRequest request;
    request.specification = vstring(spec);
    request.coefValues = start;
    request.options = filled_options(options, kNlsOptions);
    request.residSeries = resid;
    return EstimateNLS(*page, request, estimates, &result);
  }
  // Held by pointer so that a test can swap in an empty page midway.
  std::unique_ptr<workfile> page = std::make_unique<workfile>();
  // Null unless a test sets it; a test that wants residuals written to a series assigns it before
  // calling Estimate.
  series* resid = nullptr;
  RecordingEstimates estimates;
  NlsResult result;
};

// Relative distance from a nonzero certified value. The sign cancels in the ratio: -2.02 against
// -2 gives 0.01.
double rel_error(double value, double certified) { return std::fabs(value / certified - 1); }

// Every problem from both starting points by every method: the certified estimates and
// standard errors to at least six significant digits, or a run that says it did not converge.
TEST_F(NlsEstimateTest, NistProblemsReachTheCertifiedValues) {
  // The first option of each set labels the trace and is what the legacy check compares, so an
  // optmethod entry has to stay in front. The tolerances are tight so that the stopping rule
  // leaves room for six correct digits.
  const std::vector<std::vector<std::string>> methods = {
      {"c=1e-8"}, {"optmethod=bfgs", "c=1e-8"}, {"optmethod=newton", "c=1e-8"}, {"numericderiv", "c=1e-8"}, {"optmethod=legacy", "c=1e-9"}};
  for (const Problem& p : nist_problems()) {
    // The problems differ in length, for example 14 points and then 6, and reuse the names Y and
    // X, so each gets an empty page.
    page = std::make_unique<workfile>();
    AddSeries("Y", p.y);
    AddSeries("X", p.x);
    for (int which = 1; which <= 2; ++which)
      for (const auto& options : methods) {
        // With one problem opting out, this leaves 59 of the 6 * 2 * 5 = 60 runs.
        if (which == 1 && options[0] == "optmethod=legacy" && !p.legacyFromStart1) continue;
        SCOPED_TRACE(testing::Message() << p.name << " start " << which << " " << options[0]);
        ClearError();
        const bool ok = Estimate(p.spec, which == 1 ? p.start1 : p.start2, options);
        // False means an error such as a bad specification. Running out of iterations still
        // returns true and shows up in optimizationStatus.
        ASSERT_TRUE(ok) << ErrorCode();
        if (result.optimizationStatus != kEstConverged) {
          EXPECT_NE(result.statusMessage.find("after"), std::string::npos) << result.statusMessage;
          // A run that did not converge fails the test even when its message is well formed;
          // continue skips the number checks but lets the remaining runs go ahead.
          ADD_FAILURE() << "not converged: " << result.statusMessage;
          continue;
        }
        // Fatal on a mismatch, because the loop indexes the result by the certified count.
        ASSERT_EQ(result.coefs.size(), p.certified.size());
        for (size_t j = 0; j < p.certified.size(); ++j) {
          EXPECT_LT(rel_error(result.coefs[j], p.certified[j]), 1e-6) << "coef " << j << " " << result.coefs[j];
          EXPECT_LT(rel_error(result.stdErrors[j], p.certifiedSE[j]), 1e-6) << "se " << j << " " << result.stdErrors[j];
        }
        // The sum of squares is flat at its minimum, so a small coefficient error enters it
        // squared. That is why this bound can be far tighter than the one on the coefficients.
        EXPECT_LT(rel_error(result.ssr, p.certifiedRSS), 1e-9);
      }
  }
}

}  // namespace

namespace {

const std::vector<double> kGoalY = {2.81,    2.8111,  4.2356,  5.1114,  5.7816,  7.4953,  8.1648,
                                    9.6843,  10.3493, 12.0263, 13.4723, 14.4046, 16.3212, 17.3903,
                                    19.0201, 20.0492, 22.1563, 23.2802, 25.01,   26.3746};

std::vector<double> one_to(int n) {
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

// y = c(1) + c(2)*x^c(3) against scipy's Levenberg-Marquardt fit of the same data: estimates,
// standard errors, the statistics and the residual series.
TEST_F(NlsEstimateTest, PowerCurveMatchesAnIndependentFit) {
  AddSeries("Y", kGoalY);
  AddSeries("X", one_to(20));
  // Starts at zero, so the sum of squares checked further down can only match if the estimation
  // has written the residuals.
  resid = AddSeries("RESID", std::vector<double>(20, 0.0));
  ASSERT_TRUE(Estimate("y = c(1) + c(2)*x^c(3)", {1, 1, 1}, {}));
  EXPECT_EQ(result.optimizationStatus, kEstConverged);
  // The numericderiv option was not given, so the derivatives are expected in analytic form.
  EXPECT_EQ(result.derivatives, "analytic");
  const double coefs[] = {2.00187050977948, 0.506979028614214, 1.29448861618293};
  const double ses[] = {0.201292203354863, 0.0463990749189559, 0.029378382745735};
  for (int j = 0; j < 3; ++j) {
    EXPECT_LT(rel_error(result.coefs[static_cast<size_t>(j)], coefs[j]), 1e-7);
    EXPECT_LT(rel_error(result.stdErrors[static_cast<size_t>(j)], ses[j]), 1e-7);
  }
  // A space follows each label, the last one included.
  EXPECT_EQ(estimates.labels, "C(1) C(2) C(3) ");
  EXPECT_EQ(estimates.covOrder, 3);
  EXPECT_NEAR(estimates.stats[kStatSSR], 1.10592461367712, 1e-10);
  EXPECT_NEAR(estimates.stats[kStatRSquared], 0.99899530255221, 1e-11);
  EXPECT_NEAR(estimates.stats[kStatDurbinWatson], 3.28661811049473, 1e-8);
  EXPECT_NEAR(estimates.stats[kStatLogLikelihood], 0.571734675998452, 1e-9);
  EXPECT_EQ(estimates.stats[kStatObservations], 20);
  // count looks the id up without adding it; operator[] would insert a zero for a missing
  // statistic.
  EXPECT_TRUE(estimates.stats.count(kStatFStatistic));  // c(1) is an intercept
  ASSERT_GE(estimates.notes.size(), 3u);
  EXPECT_EQ(estimates.notes[0], "Sample: 1 20");
  EXPECT_EQ(estimates.notes[1], "Included observations: 20");
  // rfind with position 0 tests for a prefix, which leaves the number of iterations open.
  EXPECT_EQ(estimates.notes[2].rfind("Convergence achieved after ", 0), 0u);
  // Residuals at each observation sum to the SSR.
  double ssr = 0;
  for (int t = 0; t < 20; ++t) ssr += resid->Values()[t] * resid->Values()[t];
  EXPECT_NEAR(ssr, 1.10592461367712, 1e-10);
  // The coefficient vector comes back with the estimates in place.
  EXPECT_NEAR(result.coefVector[1], 0.506979028614214, 1e-8);
}

// A run stopped by the iteration limit keeps its estimates but is recorded as not converged,
// with the status text in the notes.
TEST_F(NlsEstimateTest, IterationLimitIsRecordedAsNotConverged) {
  AddSeries("Y", kGoalY);
  AddSeries("X", one_to(20));
  // Two iterations are too few from this start, yet the call succeeds.
  ASSERT_TRUE(Estimate("y = c(1) + c(2)*x^c(3)", {1, 1, 1}, {"maxit=2"}));
  EXPECT_EQ(ErrorCode(), 0);
  // The optimiser's own status says why it stopped; optimizationStatus below says how the equation
  // is recorded.
  EXPECT_EQ(result.outcome.status, kOptIterationLimit);
  EXPECT_EQ(result.optimizationStatus, kEstNotConverged);
  EXPECT_EQ(result.statusMessage, "Convergence not achieved after 2 iterations");
  ASSERT_GE(estimates.notes.size(), 3u);
  EXPECT_EQ(estimates.notes[2], "Convergence not achieved after 2 iterations");
  EXPECT_FALSE(result.coefs.empty());
}

TEST_F(NlsEstimateTest, StartingValueAndSpecificationErrors) {
  AddSeries("Y", kGoalY);
  AddSeries("X", one_to(20));
  // In order: an NA starting value; a log that is undefined everywhere, as x - 100 is at most -80;
  // a zero convergence tolerance; no equals sign; no coefficient to estimate; and a random
  // function, whose value would change between evaluations.
  struct Case {
    const char* spec;
    std::vector<double> start;
    std::vector<std::string> options;
    int error;
  } cases[] = {
      {"y = c(1) + c(2)*x^c(3)", {1, na_value(), 1}, {}, 704},
      {"y = c(1) + c(2)*log(x - 100)", {1, 1}, {}, 1739},
      {"y = c(1) + c(2)*x", {1, 1}, {"c=0"}, 713},
      {"y c(1)", {1}, {}, 14},
      {"y = 3*x", {1}, {}, 711},
      {"y = c(1) + c(2)*@rnorm", {1, 1}, {}, 707},
  };
  for (const Case& c : cases) {
    // Clears the previous case's code, so that the one compared below comes from this
    // specification.
    ClearError();
    EXPECT_FALSE(Estimate(c.spec, c.start, c.options)) << c.spec;
    EXPECT_EQ(ErrorCode(), c.error) << c.spec;
  }
  ClearError();
}

// The dependent variable may be an expression: log(y) = 1 + 0.5 x holds exactly.
TEST_F(NlsEstimateTest, ExpressionOnTheLeftIsTheDependentVariable) {
  std::vector<double> x = one_to(12), y;
  for (double v : x) y.push_back(std::exp(1 + 0.5 * v));
  AddSeries("Y", y);
  AddSeries("X", x);
  ASSERT_TRUE(Estimate("log(y) = c(1) + c(2)*x", {0, 0}, {"optmethod=newton"}));
  EXPECT_NEAR(result.coefs[0], 1, 1e-10);
  EXPECT_NEAR(result.coefs[1], 0.5, 1e-10);
  // The stored dependent variable is log(y), not y: at x = 1 it is 1 + 0.5 * 1 = 1.5.
  EXPECT_NEAR(result.dependent[0], 1.5, 1e-12);
  // The fit is exact, so just rounding error is left. The bound is absolute because there is no
  // nonzero value to measure against.
  EXPECT_LT(result.ssr, 1e-18);
}

// Observations where the data are NA or a lag does not exist leave the sample; weights scale the
// residuals by their square roots.
TEST_F(NlsEstimateTest, SampleAdjustmentAndWeights) {
  std::vector<double> y = kGoalY, x = one_to(20);
  y[4] = na_value();
  AddSeries("Y", y);
  AddSeries("X", x);
  ASSERT_TRUE(Estimate("y = c(1) + c(2)*x(-1)^c(3)", {1, 1, 1}, {}));
  EXPECT_EQ(result.obs.size(), 18u);  // row 0 has no lag, row 4 no value
  // obs holds zero-based page rows, so a sample that loses its first row starts at 1.
  EXPECT_EQ(result.obs.front(), 1);

  std::vector<double> w(20, 1.0);
  // A weight of 4 at row 3 doubles that residual; the other rows keep a factor of 1.
  w[3] = 4;
  series* weights = AddSeries("W", w);
  // Built by hand because Estimate takes no weights. This specification has no lag, so row 0 is
  // back in the sample and row 4 alone is missing.
  NlsRequest request;
  request.specification = vstring("y = c(1) + c(2)*x^c(3)");
  request.coefValues = {1, 1, 1};
  request.weights = weights;
  ASSERT_TRUE(EstimateNLS(*page, request, estimates, &result));
  // At the weighted optimum the weighted normal equations hold: sum w e df/dc(1) = sum w e = 0.
  double s = 0;
  // resid already carries one factor sqrt(w), so a second one gives w * e: at row 3, 2 * 2e = 4e.
  // The weight is looked up through obs because positions and rows part after the gap; position 4
  // is row 5.
  for (size_t i = 0; i < result.obs.size(); ++i) s += std::sqrt(w[static_cast<size_t>(result.obs[i])]) * result.resid[i];
  EXPECT_NEAR(s, 0, 1e-8);
}

// Two estimations with different options on different threads: each keeps its own settings.
TEST_F(NlsEstimateTest, ConcurrentEstimationsKeepTheirOwnOptions) {
  // Builds its own page, request and sink, so the two threads share no test object that they write
  // to. A setting that leaked from one to the other would have to pass through the estimation
  // code.
  auto run = [](int maxit, NlsResult& out, int& error) {
    workfile wf;
    wf.InitializeUndated(20);
    for (auto [name, values] : {std::pair<const char*, std::vector<double>>{"Y", kGoalY}, {"X", one_to(20)}}) {
      auto s = std::make_unique<series>(wf);
      for (size_t i = 0; i < values.size(); ++i) s->SetValue(static_cast<int>(i), values[i]);
      s->SetName(name, false);
      wf.AddObject(std::move(s));
    }
    RecordingEstimates sink;
    NlsRequest request;
    request.specification = vstring("y = c(1) + c(2)*x^c(3)");
    request.coefValues = {1, 1, 1};
    request.options.Fill({"maxit=" + std::to_string(maxit), "optmethod=bfgs"}, kNlsOptions, "NLS");
    // Repeated so that the two threads have time to overlap; out keeps the last run.
    for (int i = 0; i < 20; ++i) EstimateNLS(wf, request, sink, &out);
    // Read on the thread that ran the estimations, and before ClearError wipes it.
    error = ErrorCode();
    ClearError();
  };
  NlsResult a, b;
  // Starts at a value that is not success, so a thread that never stored its code fails the check.
  int ea = -1, eb = -1;
  // std::thread copies its arguments, so std::ref is needed for the results to reach a and b. Both
  // threads are joined before those locals are read or destroyed.
  std::thread ta(run, 1, std::ref(a), std::ref(ea));
  std::thread tb(run, 500, std::ref(b), std::ref(eb));
  ta.join();
  tb.join();
  EXPECT_EQ(ea, 0);
  EXPECT_EQ(eb, 0);
  // Limits of 1 and 500 force different endings, so a mix-up of the options would change one of
  // these statuses.
  EXPECT_EQ(a.outcome.status, kOptIterationLimit);
  EXPECT_EQ(b.outcome.status, kOptConverged);
}

}  // namespace

namespace {

// A specification linear in its coefficients gives, by nonlinear least squares, the estimates and
// every covariance choice of linear least squares.
TEST_F(NlsEstimateTest, LinearSpecificationAgreesWithLinearLeastSquaresUnderEveryCovariance) {
  std::vector<double> x = one_to(20);
  // Bends the regressor, for example 4 becomes 2 + 0.4 = 2.4.
  for (double& v : x) v = std::sqrt(v) + 0.1 * v;
  AddSeries("Y", kGoalY);
  AddSeries("X", x);
  // The empty set stands for the ordinary covariance. The same strings go to the nonlinear and the
  // linear option readers, so both must accept them.
  const std::vector<std::vector<std::string>> choices = {{}, {"cov=white"}, {"cov=hac"}, {"cov=hc", "hctype=hc3"}};
  for (const auto& options : choices) {
    SCOPED_TRACE(options.empty() ? "ordinary" : options[0]);
    ClearError();
    ASSERT_TRUE(Estimate("y = c(1) + c(2)*x", {0, 0}, options));
    // A sink of its own keeps the linear results from overwriting those of the nonlinear run.
    RecordingEstimates linearEstimates;
    EqHandler h(*page, linearEstimates);
    // The bare c is the constant. Listed before x, it makes the linear coefficients line up with
    // c(1) and c(2).
    ASSERT_TRUE(h.ParseListSpec(vstring("y c x")));
    LsCovSettings settings;
    settings.Read(filled_options(options, kCovarianceOptions));
    // Set before EstimateLinear so that the standard errors compared below follow this covariance
    // choice.
    ASSERT_TRUE(h.SetCovarianceSettings(settings));
    ASSERT_TRUE(h.SetupSampleAndWeights(vstring()));
    ASSERT_TRUE(h.EstimateLinear());
    const LinearLsResult& lin = h.LinearResult();
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(result.coefs[static_cast<size_t>(j)], lin.coefs[j], 1e-9 * std::fabs(lin.coefs[j]));
      // Wider than the bound on the coefficients, because the nonlinear standard errors also
      // depend on where the iterations stopped.
      EXPECT_NEAR(result.stdErrors[static_cast<size_t>(j)], lin.stdErrors[j], 1e-7 * lin.stdErrors[j]);
    }
  }
}

}  // namespace
