/*
 * Fits a nonlinear equation by least squares: the specification is split and compiled into a
 * problem object, the rows are chosen, an optimiser moves the coefficients, and covariance and
 * statistics are computed at the point where it stops. The runners share the problem and a
 * coefficient vector that is updated in place, so each residual evaluation must precede the
 * derivatives taken at the same point. Errors travel through a global error state that is tested
 * after each stage. With instruments, the search works on projected residuals, and the projection
 * is removed before the final residuals are taken. Results go both to the result structure and to
 * the estimates sink.
 */
#include "estimation/engine/nls_estimate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/number_text.h"
#include "core/distributions/sampling_distributions.h"
#include "core/matrix/na.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "estimation/engine/cluster_keys.h"
#include "estimation/engine/coef_covariance.h"
#include "estimation/engine/cov_options.h"
#include "estimation/engine/eq_handler.h"
#include "estimation/engine/instrument_basis.h"
#include "estimation/engine/nls_problem.h"
#include "estimation/engine/settings_notes.h"
#include "estimation/engine/spec_derivatives.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/optim/dense_ops.h"
#include "estimation/optim/legacy_loop.h"
#include "estimation/optim/newton_optimizer.h"
#include "estimation/optim/vector_newton_optimizer.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/workfile_expr_page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

using optim::Vec;
using nls::NlsProblem;

constexpr int kMinCoefVectorLength = 751;  // the default coefficient vector's length
constexpr unsigned kLsTransferFlags = 0x1E1;
constexpr double kInstrumentDropTolerance = 1e-9;

// The instruments at the problem's rows, scaled by the square roots of its weights like its
// residuals.
std::unique_ptr<InstrumentBasis> instrument_basis(const series_list& instruments, const NlsProblem& problem) {
  // Rows and weights must already be selected in the problem, because both the length and the
  // scaling of the columns come from it. Scaling instruments and residuals alike keeps their cross
  // products consistent under weighting.
  const int rows = problem.Rows();
  std::vector<std::vector<double>> z;
  for (const LaggedColumn& c : instruments.ColumnTable()) {
    std::vector<double> v(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
      const double w = problem.Weighted() ? std::sqrt(problem.Weights()[static_cast<size_t>(i)]) : 1.0;
      v[static_cast<size_t>(i)] = w * c.At(problem.Obs()[static_cast<size_t>(i)]);
    }
    z.push_back(std::move(v));
  }
  return std::make_unique<InstrumentBasis>(std::move(z), std::vector<double>(), kInstrumentDropTolerance);
}

// The gradient of the sum of squares from the analytic columns; NA where a column is numeric.
void ssr_gradient(const Vec& r, const std::vector<const double*>& columns, Vec& g) {
  // The columns are derivatives of the residuals, so the chain rule gives 2 times the sum of
  // column times residual. With r = (1, -2) and a column (3, 1) the element is 2 * (3 - 2) = 2.
  // The size of g sets the number of coefficients, and columns needs an entry for each.
  for (size_t j = 0; j < g.size(); ++j) {
    if (!columns[j]) {
      g[j] = na_value();
      continue;
    }
    double s = 0;
    for (size_t i = 0; i < r.size(); ++i) s += 2 * columns[j][i] * r[i];
    g[j] = s;
  }
}

struct OptimizerRun {
  int status = kOptNoResults;
  int iterations = 0;
};

// Gauss-Newton: the vector optimiser on the residuals with the cross product of the Jacobian.
OptimizerRun run_gauss_newton(NlsProblem& problem, Vec& theta, int flags, int maxIterations, double tolerance,
                              bool numericOnly) {
  // The residual count is asked for instead of the row count because a projection may be in force
  // during the search.
  const int rows = problem.ResidualCount();
  VectorNewtonOptimizer opt(kVectorSumOfSquares, rows, problem.Coefs(), flags | kOptFlagSuppliedHessian | 0x200 |
                                                                            kOptFlagMinimise,
                            maxIterations, tolerance, DerivativeStepper::kMachinePrecision, 0.25, 1.0);
  Vec r(static_cast<size_t>(rows), na_value());
  std::vector<const double*> columns(static_cast<size_t>(problem.Coefs()), nullptr);
  // The optimiser does not call the problem itself: while Loop returns true, the caller must
  // evaluate the residuals at the theta it has just set. A null column pointer argument tells it
  // that no analytic columns will come. An error raised by the evaluation breaks the loop and
  // stays pending for EstimateNLS to find.
  while (opt.Loop(theta, r, numericOnly ? nullptr : &columns)) {
    problem.Residuals(theta, r);
    if (ErrorCode() != 0) break;
    if (!numericOnly) problem.AnalyticColumns(theta, columns);
  }
  // A negative iteration count is reported as zero.
  return {opt.Status(), std::max(0, opt.Iterations())};
}

// BFGS or Newton-Raphson on the sum of squares with its analytic gradient.
OptimizerRun run_scalar(NlsProblem& problem, Vec& theta, int flags, int maxIterations, double tolerance,
                        bool numericOnly) {
  const size_t k = static_cast<size_t>(problem.Coefs());
  NewtonOptimizer opt(problem.Coefs(), flags | 0x200 | kOptFlagMinimise, maxIterations, tolerance);
  Vec g(k, na_value()), r;
  std::vector<const double*> columns;
  double f = 0;
  while (opt.Loop(theta, f, &g, nullptr)) {
    f = problem.Residuals(theta, r);
    if (ErrorCode() != 0) break;
    // Derivatives are computed only when the optimiser asks for first order or higher, so a trial
    // point costs one residual evaluation. They use the r just filled at this theta. In a
    // numeric-only run g is left as the optimiser holds it.
    if (!numericOnly && opt.RequestedOrder() >= 1) {
      problem.AnalyticColumns(theta, columns);
      ssr_gradient(r, columns, g);
    }
  }
  return {opt.Status(), std::max(0, opt.Iterations())};
}

// The legacy optimiser on minus the sum of squares: gradient -2 J'r and curvature 2 J'J in the
// bordered matrix, numeric columns by central differences (extrapolated unless fast).
struct LegacyRun {
  OptimizerRun run;
  int ownerStatus = 1;
  std::vector<std::string> notes;
};

// Works on theta in place and returns the outcome together with the optimiser's notes. The
// optimiser maximises, hence the sign changes in the objective and in the gradient.
LegacyRun run_legacy(NlsProblem& problem, Vec& theta, double convergence, int maxIterations, bool numericOnly,
                     bool fast) {
  const int rows = problem.ResidualCount();
  const size_t k = static_cast<size_t>(problem.Coefs());
  std::vector<double*> coefs;
  // The optimiser moves the coefficients through these pointers, so theta must not be resized
  // while it runs.
  for (size_t j = 0; j < k; ++j) coefs.push_back(&theta[j]);
  Vec r;
  // The derivative callback is built before the state object it has to notify, so it captures this
  // pointer, which is set once the state exists.
  MlCovState* record = nullptr;
  auto objective = [&](double& value) {
    const double ssr = problem.Residuals(theta, r);
    // A point where the sum of squares is not finite gets a hugely negative value, which a
    // maximiser ranks below any ordinary point. The raw sum is still returned to the caller.
    value = std::isfinite(ssr) ? -ssr : -1e200;
    return ssr;
  };
  auto derivatives = [&](Vec& bordered) {
    const size_t m = k + 1;
    std::vector<const double*> columns(k, nullptr);
    if (!numericOnly) problem.AnalyticColumns(theta, columns);
    std::vector<Vec> numeric(k);
    for (size_t j = 0; j < k; ++j) {
      if (columns[j]) continue;
      const double b0 = theta[j];
      // Both evaluations shift one shared coefficient, so b0 is put back before returning;
      // otherwise the next column would be differentiated at a displaced point.
      auto central = [&](double h, Vec& out) {
        Vec up, down;
        theta[j] = b0 + h;
        problem.Residuals(theta, up);
        theta[j] = b0 - h;
        problem.Residuals(theta, down);
        theta[j] = b0;
        out.resize(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i) out[static_cast<size_t>(i)] = (up[static_cast<size_t>(i)] - down[static_cast<size_t>(i)]) / (2 * h);
      };
      // The step is relative to the coefficient with a floor: 2 gives 2e-5, while 0 gives 1e-9 and
      // so never a division by zero.
      const double h = std::max(std::fabs(b0) * 1e-5, 1e-9);
      central(h, numeric[j]);
      if (!fast) {
        Vec half;
        central(h / 2, half);
        // Combining the steps h and h/2 this way cancels the error term in h squared. For x^3 at 1
        // with h = 0.1 the differences are 3.01 and 3.0025, and (4 * 3.0025 - 3.01) / 3 gives the
        // exact slope 3.
        for (int i = 0; i < rows; ++i)
          numeric[j][static_cast<size_t>(i)] = (4 * half[static_cast<size_t>(i)] - numeric[j][static_cast<size_t>(i)]) / 3;
      }
      columns[j] = numeric[j].data();
    }
    // Evaluated again at the restored theta, so that the gradient pairs residuals and derivatives
    // of the same point.
    problem.Residuals(theta, r);
    // The matrix has k + 1 rows and columns: the row count in the corner, the gradient along the
    // first row and column, the curvature in the rest. With k = 2, m is 3, the first gradient
    // element sits at 1 and 3, and the cross curvature of the two coefficients at 5 and 7.
    std::fill(bordered.begin(), bordered.end(), 0.0);
    bordered[0] = rows;
    bool bad = false;
    for (size_t a = 0; a < k; ++a) {
      double g = 0;
      for (int i = 0; i < rows; ++i) g += columns[a][i] * r[static_cast<size_t>(i)];
      bordered[(a + 1) * m] = bordered[a + 1] = -2 * g;
      for (size_t b = 0; b <= a; ++b) {
        double h = 0;
        for (int i = 0; i < rows; ++i) h += columns[a][i] * columns[b][i];
        bordered[(a + 1) * m + b + 1] = bordered[(b + 1) * m + a + 1] = 2 * h;
      }
      // Only the gradient sums are tested; one that is not finite marks the whole derivative
      // evaluation as failed.
      bad = bad || !std::isfinite(g);
    }
    if (bad && record) record->SetDerivativeFailure();
  };
  MlCovState state(coefs, objective, derivatives, convergence, maxIterations);
  record = &state;
  const int status = state.LineSearchLoopSSR(1.0, 0.001, 0.001, false);
  LegacyRun out;
  // Statuses 0 and 1 both count as converged and 2 as no progress; any other value is reported as
  // the iteration limit.
  out.run.status = status == 0 || status == 1 ? kOptConverged : status == 2 ? kOptNoProgress : kOptIterationLimit;
  // The reported count is one less than the state's own counter, floored at zero: 6 becomes 5 and
  // 0 stays 0.
  out.run.iterations = std::max(0, state.Iteration() - 1);
  out.ownerStatus = state.OwnerStatus();
  out.notes = state.Notes();
  return out;
}

// Reduces an optimiser status to the handler's code by way of its outcome class. The message text
// produced on the way is discarded, and a class without a case of its own counts as stopped by an
// error.
int estimation_status(int optimiserStatus) {
  int outcomeClass = kOutcomeNotConverged;
  vstring text;
  OptStatusText(optimiserStatus, 0, outcomeClass, text, false, "SSR");
  switch (outcomeClass) {
    case kOutcomeConverged: return kEstConverged;
    case kOutcomeSingular: return kEstSingularCovariance;
    case kOutcomeConditionsFailed: return kEstFailureToImprove;
    case kOutcomeNotConverged: return kEstNotConverged;
    default: return kEstStoppedByError;
  }
}

// The robust covariance the options ask for, from the derivatives of the fitted expression at the
// estimates (the regressors of the linearised model): unscaled holds (J'J)^-1 on entry and the
// covariance on return.
bool RobustCovariance(workfile& page, const NlsProblem& problem, const Vec& J, const Vec& r, Vec& unscaled,
                      double s2, const LsCovSettings& settings, std::vector<std::string>& notes,
                      std::vector<int>& clusterCounts) {
  const int rows = problem.Rows();
  const size_t k = static_cast<size_t>(problem.Coefs());
  const Vec& w = problem.Weights();
  std::vector<Vec> columns(k, Vec(static_cast<size_t>(rows)));
  Vec resid(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    // The weighting is undone here because the weights are handed over separately below. J holds
    // derivatives of left side minus fitted expression, so its sign is flipped to give regressors.
    // With weight 4, a residual of 6 becomes 3 and a derivative of -8 becomes 4. A row of zero
    // weight contributes zeros instead of a division by zero.
    const double sw = std::sqrt(w[static_cast<size_t>(i)]);
    resid[static_cast<size_t>(i)] = sw > 0 ? r[static_cast<size_t>(i)] / sw : 0;
    for (size_t j = 0; j < k; ++j)
      columns[j][static_cast<size_t>(i)] = sw > 0 ? -J[j * static_cast<size_t>(rows) + static_cast<size_t>(i)] / sw : 0;
  }
  CovarianceData data;
  data.rows = rows;
  // The covariance data only borrows pointers, so columns, resid and robustValues must stay alive
  // and unresized until CoefficientCovariance returns.
  for (const Vec& c : columns) data.x.push_back(c.data());
  data.resid = resid.data();
  data.weights = problem.Weighted() ? w.data() : nullptr;
  data.n = rows;
  data.seRegression = std::sqrt(s2);
  data.linear = false;
  // Cluster and user-weight series at the sample rows.
  std::vector<Vec> robustValues;
  std::vector<std::string> names;
  if (settings.method == CovMethod::ClusterRobust) names = settings.ClusterSeries();
  // Counted before the user-weight name is appended, so that an index below this number means a
  // cluster series and the one after them the weights.
  const size_t clusters = names.size();
  if (settings.UsesUserWeights()) names.push_back(settings.UserWeightSeries());
  for (size_t c = 0; c < names.size(); ++c) {
    nobject* object = page.FindObject(vstring(names[c]), 0, false);
    auto* s = dynamic_cast<series*>(object);
    if (!s) {
      SetErrorText(kErrInvalidSpecification, vstring(), vstring(names[c] + " is not a series"));
      return false;
    }
    Vec v(static_cast<size_t>(rows));
    if (c < clusters) v = cluster_keys(*s, 0, problem.Obs());
    else
      for (int i = 0; i < rows; ++i) v[static_cast<size_t>(i)] = s->Value(problem.Obs()[static_cast<size_t>(i)]);
    robustValues.push_back(std::move(v));
  }
  for (size_t c = 0; c < robustValues.size(); ++c) {
    if (c < clusters) data.clusters.push_back(robustValues[c].data());
    else data.userWeights = robustValues[c].data();
  }
  SymmMatrix V(static_cast<int>(k));
  for (size_t i = 0; i < k; ++i)
    for (size_t j = 0; j <= i; ++j) V(static_cast<int>(i), static_cast<int>(j)) = unscaled[i * k + j];
  CovarianceResult out;
  // On failure the caller's matrix, notes and cluster counts are left as they were.
  if (!CoefficientCovariance(data, V, settings, true, out)) return false;
  for (size_t i = 0; i < k; ++i)
    for (size_t j = 0; j < k; ++j) unscaled[i * k + j] = out.cov(static_cast<int>(i), static_cast<int>(j));
  notes = out.notes;
  clusterCounts = out.clusterCounts;
  return true;
}

}  // namespace

bool SplitSpecification(const std::string& text, std::string& left, std::string& right) {
  // Unmatched closing brackets are ignored, so the depth never falls below zero.
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '[' || c == '{') ++depth;
    else if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
    else if (c == '"') {
      // Quoted text is jumped over, so an '=' inside it does not split. An unclosed quote ends the
      // search and the split fails.
      const size_t close = text.find('"', i + 1);
      if (close == std::string::npos) break;
      i = close;
    } else if (c == '=' && depth == 0) {
      const char before = i > 0 ? text[i - 1] : ' ';
      const char after = i + 1 < text.size() ? text[i + 1] : ' ';
      // Both neighbours are examined: in "a<=b" the preceding '<' rules the sign out, and in
      // "a==b" the first is ruled out by what follows and the second by what precedes.
      if (before == '<' || before == '>' || before == '!' || before == '=' || after == '=') continue;
      left = text.substr(0, i);
      right = text.substr(i + 1);
      auto trim = [](std::string& s) {
        size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
        s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
      };
      trim(left);
      trim(right);
      // A sign with nothing on one side fails, but the outputs have been written by then: "=c(1)"
      // returns false with right set to "c(1)".
      return !left.empty() && !right.empty();
    }
  }
  return false;
}

// The order of the stages matters: the sample is narrowed before rows are selected, the instrument
// basis needs those rows, and the derivatives are built last before the search. An error already
// pending returns false before the result is touched.
bool EstimateNLS(workfile& page, const NlsRequest& request, EqEstimatesSink& estimates, NlsResult* out) {
  if (ErrorCode() != 0) return false;
  NlsResult local;
  NlsResult& result = out ? *out : local;
  result = NlsResult();

  // Options: the least-squares transfer offers BFGS, Gauss-Newton, Newton-Raphson and legacy.
  StandardOptiTransfer opti(&request.options, kOptMethodOPG, kLsTransferFlags, request.versionStamp,
                            request.defaults);
  opti.ResetDefaults();
  StartValueOptions start;
  start.Read(request.options);
  if (!opti.Check(true)) return false;
  LsCovSettings covSettings;
  covSettings.Read(request.options);
  if (covSettings.Robust() && (!covSettings.Check() || !covSettings.LoadUserKernel(page))) return false;
  const int method = opti.method;
  const double convergence = opti.Convergence();
  const int maxIterations = opti.MaxIterations();
  // The legacy optimiser takes the convergence criterion as it is, the others a ten-thousandth of
  // it: 1e-4 becomes 1e-8.
  const double tolerance = method == kOptMethodLegacy ? convergence : convergence / 10000;
  const bool numericOnly = opti.numericDerivatives == 1;
  result.description = opti.Description();

  std::string left, right;
  const std::string spec = request.specification.str();
  if (!SplitSpecification(spec, left, right)) {
    SetErrorText(kErrSyntax, vstring(), vstring(spec));
    return false;
  }
  std::vector<double> store = request.coefValues;
  // A short vector is extended with zeros, so coefficients beyond the supplied values start at
  // zero.
  if (static_cast<int>(store.size()) < kMinCoefVectorLength) store.resize(kMinCoefVectorLength, 0.0);
  NlsProblem problem(page, start.coefName, store);
  if (!problem.Compile(left, right)) return false;
  const int k = problem.Coefs();
  if (k == 0) {
    SetErrorText(kErrDuplicateSpec, vstring(), vstring("no coefficients in the equation"));
    return false;
  }
  auto smpl = request.sampleText.str().empty() ? std::make_unique<sample>(&page)
                                                : std::make_unique<sample>(&page, request.sampleText);
  // Two-stage fits: the instruments' observations bound the sample.
  const bool twoStage = !request.instruments.str().empty();
  std::unique_ptr<EqHandler> instrumentParser;
  if (twoStage) {
    instrumentParser = std::make_unique<EqHandler>(page, estimates, kMethodFamilyTSLS);
    if (!instrumentParser->ParseInstrumentSpec(request.instruments, request.instrumentConstant, request.sampleText))
      return false;
    // Must precede SelectRows, which takes the estimation rows from this sample.
    smpl->AdjustForList(*instrumentParser->InstrumentList(), 0);
  }
  if (ErrorCode() != 0 || !problem.SelectRows(*smpl, request.weights)) return false;
  const int rows = problem.Rows();
  // Exactly as many rows as coefficients is allowed; the residual variance is then NA, since no
  // degrees of freedom remain.
  if (rows < k) {
    SetError(kErrTooFewObservations);
    return false;
  }
  std::unique_ptr<InstrumentBasis> basis;
  if (twoStage) {
    basis = instrument_basis(*instrumentParser->InstrumentList(), problem);
    // The instruments must span at least as many dimensions as there are coefficients: two
    // independent instruments cannot identify three coefficients.
    if (basis->Rank() < k) {
      SetError(kErrInsufficientInstruments);
      return false;
    }
    // The problem is given a plain pointer, so basis has to outlive its use. It is detached after
    // the search.
    problem.SetProjection(basis.get());
  }
  problem.BuildDerivatives(left, right, start.coefName, !numericOnly);
  if (ErrorCode() != 0) return false;
  result.derivatives = numericOnly ? "numeric" : problem.DerivativeKind();

  estimates.Clear();
  // The sample lines of the output header come first, as for linear least squares.
  {
    vstring first, second;
    smpl->DescribeHeader(&first, &second, false);
    if (ErrorCode() != 0) return false;
    estimates.AddNote(first);
    estimates.AddNote(second);
  }
  // Starting values: the coefficient vector, scaled as the start option asks.
  Vec theta = problem.Parameters();
  // User and R starting values are taken unscaled. Otherwise each value is multiplied, so a scale
  // of 0.5 starts a coefficient of 2 at 1. Only theta changes here; the problem's stored vector is
  // updated after the fit.
  if (start.startValues != kStartUser && start.startValues != kStartR) {
    const double s = start.Scale();
    if (s != 1)
      for (double& v : theta) v *= s;
  }
  // The settings are described before the search because theta still holds the starting values,
  // which the optimiser then overwrites. Elements count from 0 and names from 1, so element 0 is
  // shown as C(1).
  SettingsNoteInput settings;
  settings.showOptions = opti.iteration.showOptions != 0;
  settings.convergence = convergence;
  settings.legacyOptimiser = method == kOptMethodLegacy;
  settings.fastDerivatives = opti.fastDerivatives == 1;
  settings.numericRequested = numericOnly;
  settings.derivativeKind = result.derivatives;
  for (int j = 0; j < k; ++j) {
    const int element = problem.Elements()[static_cast<size_t>(j)];
    settings.initialValues.emplace_back(upper_ascii(start.coefName) + "(" + std::to_string(element + 1) + ")",
                                        theta[static_cast<size_t>(j)]);
  }
  for (const std::string& line : DescribeSettings(settings, true, true)) estimates.AddNote(vstring(line));

  const int flags = static_cast<int>(opti.OptimizerFlags());
  OptimizerRun run;
  if (method == kOptMethodLegacy) {
    LegacyRun legacy = run_legacy(problem, theta, tolerance, maxIterations, numericOnly, opti.fastDerivatives == 1);
    if (ErrorCode() != 0) return false;
    result.outcome.status = legacy.run.status;
    result.outcome.niter = legacy.run.iterations;
    result.optimizationStatus = legacy.ownerStatus;
    if (!legacy.notes.empty()) result.statusMessage = legacy.notes.front();
    // Singularity warnings are held back from the notes, because the covariance step below makes
    // its own test and adds its own line. The status message still takes the first note, whichever
    // it is.
    for (const std::string& note : legacy.notes)
      if (note.rfind("WARNING: Singular", 0) != 0) estimates.AddNote(vstring(note));
  } else if (method == kOptMethodBFGS) run = run_scalar(problem, theta, flags | kOptFlagBFGS, maxIterations, tolerance, numericOnly);
  else if (method == kOptMethodNewton)
    run = run_scalar(problem, theta, flags | kOptFlagNewton, maxIterations, tolerance, numericOnly);
  else run = run_gauss_newton(problem, theta, flags, maxIterations, tolerance, numericOnly);
  if (ErrorCode() != 0) return false;
  if (method != kOptMethodLegacy) {
    result.outcome.status = run.status;
    result.outcome.niter = run.iterations;
    int outcomeClass = kOutcomeNotConverged;
    vstring message;
    // The failures at the starting values end the estimation with their error.
    if (!OptStatusText(run.status, run.iterations, outcomeClass, message, true, "SSR")) return false;
    // A completed optimisation keeps its estimates whether or not it converged; its status is
    // recorded as it is, never as converged.
    ClearError();
    result.statusMessage = message.str();
    result.optimizationStatus = estimation_status(run.status);
    estimates.AddNote(message);
  }

  // Residuals and the covariance s^2 (J'J)^-1 at the estimates; a two-stage fit takes the
  // derivatives' projections on the instruments (s^2 (J'PJ)^-1), its robust covariances the
  // fitted derivatives PJ.
  problem.SetProjection(nullptr);
  const size_t uk = static_cast<size_t>(k);
  Vec r;
  // With the projection removed this is the ordinary sum of squares over the rows, which in a
  // two-stage fit differs from the quantity the search minimised.
  const double ssr = problem.Residuals(theta, r);
  if (ErrorCode() != 0) return false;
  Vec J;
  if (!problem.Jacobian(theta, numericOnly, J)) return false;
  std::vector<Vec> products(uk);  // the columns whose cross products make J'J (or J'PJ)
  for (size_t a = 0; a < uk; ++a) {
    // J is stored one coefficient after another, each block rows long. The original column is
    // copied first because, with instruments, the fitted values then overwrite it in J while the
    // whitened form replaces the copy.
    products[a].assign(J.begin() + static_cast<long>(a * rows), J.begin() + static_cast<long>((a + 1) * rows));
    if (basis) {
      const Vec fitted = basis->Fitted(products[a]);
      std::copy(fitted.begin(), fitted.end(), J.begin() + static_cast<long>(a * rows));
      products[a] = basis->Whitened(products[a]);
    }
  }
  Vec xtx(uk * uk, 0.0);
  for (size_t a = 0; a < uk; ++a)
    for (size_t b = 0; b <= a; ++b) {
      double s = 0;
      // The length comes from the column itself, since a whitened column need not have one element
      // per row.
      for (size_t i = 0; i < products[a].size(); ++i) s += products[a][i] * products[b][i];
      xtx[a * uk + b] = xtx[b * uk + a] = s;
    }
  const double df = rows - k;
  // With 20 rows, 3 coefficients and a sum of squares of 34, the variance is 34 / 17 = 2.
  const double s2 = df > 0 ? ssr / df : na_value();
  Vec cov = xtx;
  // The tests run in this order because inversion needs finite input and overwrites cov, while the
  // condition check reads the untouched xtx. A matrix that inverts but has a reciprocal condition
  // below 1e-15 still counts as singular. Singularity does not end the estimation: the
  // coefficients are kept and the covariance becomes NA.
  if (optim::HasNonFinite(xtx) || !optim::InvertSPD(cov, k) || optim::UnitDiagonalRCond(xtx, k) < 1e-15) {
    result.singularCovariance = true;
    std::fill(cov.begin(), cov.end(), na_value());
  } else if (!covSettings.Robust()) {
    for (double& v : cov) v *= s2;
  } else if (!RobustCovariance(page, problem, J, r, cov, s2, covSettings, result.covarianceNotes, result.clusterCounts)) {
    return false;
  }

  // Statistics.
  RegStatsInput in;
  in.rows = rows;
  in.resid = r.data();
  in.dependent = problem.Dependent().data();
  in.obs = problem.Obs().data();
  // Computed for every row even without weighting, because the residual series at the end divides
  // by it too.
  Vec sqrtW(problem.Weights().size());
  for (size_t i = 0; i < sqrtW.size(); ++i) sqrtW[i] = std::sqrt(problem.Weights()[i]);
  in.weights = problem.Weighted() ? problem.Weights().data() : nullptr;
  in.depScale = problem.Weighted() ? sqrtW.data() : nullptr;
  in.k = k;
  in.dfCoefs = k;
  in.n = rows;
  in.ssr = ssr;
  in.hasIntercept = problem.HasIntercept();
  // A two-stage fit has no Gaussian likelihood, and no restricted fit to test against.
  in.restrictedSSR = twoStage ? na_value() : ssr;
  in.gaussianLogLikelihood = !twoStage;
  ComputeRegStats(in, result.stats);

  // Results.
  result.coefElements = problem.Elements();
  result.coefs = theta;
  result.stdErrors.assign(uk, na_value());
  // A variance that is negative or not finite leaves its standard error at NA.
  for (size_t j = 0; j < uk; ++j) {
    const double v = cov[j * uk + j];
    if (std::isfinite(v) && v >= 0) result.stdErrors[j] = std::sqrt(v);
  }
  result.cov = cov;
  // The estimates must be written into the problem before its vector is copied out.
  problem.SetParameters(theta);
  result.coefVector = problem.Store();
  // Removes the zero padding but keeps each estimated element: 10 supplied values with element 11
  // as the last one give 12 entries. This relies on the last listed element being the highest, and
  // on the earlier check that there is at least one coefficient.
  result.coefVector.resize(std::max(request.coefValues.size(), static_cast<size_t>(1 + result.coefElements.back())));
  result.obs = problem.Obs();
  result.resid = r;
  result.dependent = problem.Dependent();
  result.ssr = ssr;

  std::string labels;
  DblVector coefs(k);
  SymmMatrix vcov(k);
  for (int j = 0; j < k; ++j) {
    const std::string name = upper_ascii(start.coefName) + "(" + std::to_string(result.coefElements[static_cast<size_t>(j)] + 1) + ")";
    result.coefNames.push_back(name);
    labels += name + " ";
    coefs[j] = theta[static_cast<size_t>(j)];
    for (int i = 0; i <= j; ++i) vcov(j, i) = cov[static_cast<size_t>(j) * uk + static_cast<size_t>(i)];
  }
  estimates.SetCoefficients(coefs, vstring(labels));
  estimates.SetCovariance(vcov);
  const RegStatsOutput& s = result.stats;
  // Statistics that are NA are not passed on, so the sink receives computed values only.
  for (int id = 0; id < kRegStatCount; ++id)
    if (!is_na(s.stats[static_cast<size_t>(id)])) estimates.SetSummaryStat(id, s.stats[static_cast<size_t>(id)]);
  if (!is_na(s.weightedMeanDep)) estimates.SetSummaryStat(kStatWeightedMeanDependent, s.weightedMeanDep);
  if (!is_na(s.rootMSE)) estimates.SetSummaryStat(kStatRootMSE, s.rootMSE);
  if (basis) {
    // J = r'Pr / (SSR / (n - k)) (/ (SSR / n) without the d.f. adjustment), chi-square with
    // rank - k degrees of freedom.
    const double scale = ssr / (covSettings.dfAdjust ? rows - k : rows);
    // With 50 rows, 3 coefficients and a sum of squares of 94, the adjusted scale is 94 / 47 = 2,
    // and explained squares of 6 give J = 3. A perfect fit has scale zero and yields NA.
    const double jStat = scale > 0 ? basis->ExplainedSquares(r) / scale : na_value();
    estimates.SetSummaryStat(kStatJStatistic, jStat);
    estimates.SetSummaryStat(kStatInstrumentRank, basis->Rank());
    // When the rank equals k no degrees of freedom are left for the test, so no probability is
    // stored.
    if (jStat > 0 && basis->Rank() > k) estimates.SetSummaryStat(kStatProbJ, chisq_cdf(jStat, basis->Rank() - k, 1));
  }
  if (result.singularCovariance) estimates.AddNote(vstring("WARNING: Singular covariance - coefficients are not unique"));
  for (const std::string& note : result.covarianceNotes) estimates.AddNote(vstring(note));
  if (!result.clusterCounts.empty()) estimates.SetClusterCounts(result.clusterCounts);

  if (request.residSeries) {
    series* target = request.residSeries;
    // Filling first means that observations outside the sample end up NA instead of keeping
    // earlier values.
    target->Fill(na_value());
    double* values = target->MutableValues();
    if (values) {
      // The ordinary residuals lhs - rhs: the weighted ones divided by sqrt(w).
      for (int i = 0; i < rows; ++i) {
        const int t = result.obs[static_cast<size_t>(i)];
        const double sw = sqrtW[static_cast<size_t>(i)];
        // Positions outside the series are skipped. A row of zero weight gets NA, because its
        // ordinary residual cannot be recovered from the weighted one; with weight 4 a weighted
        // residual of 6 is stored as 3.
        if (t >= 0 && t < target->Length()) values[t] = sw > 0 ? r[static_cast<size_t>(i)] / sw : na_value();
      }
    }
  }
  // An error raised while storing still makes the call return false, although result and sink have
  // been filled by then.
  return ErrorCode() == 0;
}
