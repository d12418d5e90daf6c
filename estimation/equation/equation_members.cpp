// The data members of an equation (eq1.@r2, eq1.@coefs, eq1.c(2), ...).
#include <algorithm>

#include "libs/common/text/text_helpers.h"
#include <cmath>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/distributions/sampling_distributions.h"
#include "core/matrix/na.h"
#include "data/workfile/matrix/matrix_object.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/equation.h"

namespace {

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

constexpr int kScalarKind = 263;
constexpr int kObjectKind = 264;

// These codes start above 300, so they cannot collide with the summary statistic numbers that
// GetAttribute passes straight to summary.Get for codes below 300.
enum MemberCode : int {
  kCoefs = 301,
  kCoefCov = 302,
  kStdErrs = 304,
  kTStats = 305,
  kNCross = 306,
  kNPeriods = 308,
  kEstimated = 315,
  kCommand = 342,
  kSmpl = 343,
  kOptions = 344,
  kMethod = 345,
  kSpecText = 346,
  kSubst = 347,
  kDf = 348,
  kPVals = 351,
  kNBreaks = 374,
  kNThresholds = 375,
  kNClusters = 387,
  kVarList = 1354,
  kCoefList = 1356,
  kCoefLabels = 1360,
  kEstEq = 1362,
  kCoefReference = 1401,
};

// Each entry links a name to the code GetAttribute branches on. Synonyms share one code: @SC and
// @SCHWARZ both have 7, @COEF and @COEFS both have kCoefs. A new entry with a code between 1 and
// 299 is read from the summary without further code; a higher one needs its own case in the
// switch, or it falls through to the base class.
const KeywordEntry kMembers[] = {
    {"@SE", kScalarKind, 4, 0},          {"@SSR", kScalarKind, 6, 0},        {"@NCOEFS", kScalarKind, 15, 2},
    {"@NCOEF", kScalarKind, 15, 0},      {"@REGOBS", kScalarKind, 16, 0},    {"@R2", kScalarKind, 0, 0},
    {"@AIC", kScalarKind, 5, 0},         {"@SC", kScalarKind, 7, 2},         {"@SCHWARZ", kScalarKind, 7, 0},
    {"@MEANDEP", kScalarKind, 1, 0},     {"@RBAR2", kScalarKind, 2, 0},      {"@SDDEP", kScalarKind, 3, 0},
    {"@LOGL", kScalarKind, 8, 0},        {"@F", kScalarKind, 10, 0},         {"@DW", kScalarKind, 11, 0},
    {"@FPROB", kScalarKind, 12, 0},      {"@JSTAT", kScalarKind, 13, 0},     {"@HQ", kScalarKind, 9, 0},
    {"@EQHQ", kScalarKind, 9, 2},        {"@WGTSCALE", kScalarKind, 123, 0}, {"@HACBW", kScalarKind, 127, 0},
    {"@WMEANDEP", kScalarKind, 132, 0},  {"@ROBF", kScalarKind, 138, 0},     {"@ROBFPROB", kScalarKind, 139, 0},
    {"@RMSE", kScalarKind, 404, 0},      {"@SSR2", kScalarKind, 17, 0},      {"@COMMAND", kScalarKind, kCommand, 0},
    {"@SMPL", kScalarKind, kSmpl, 0},    {"@SPEC", kScalarKind, kSpecText, 0}, {"@SUBST", kScalarKind, kSubst, 0},
    {"@OPTIONS", kScalarKind, kOptions, 0}, {"@METHOD", kScalarKind, kMethod, 0}, {"@DF", kScalarKind, kDf, 0},
    {"@NCROSS", kScalarKind, kNCross, 0}, {"@NPERS", kScalarKind, kNPeriods, 0},
    {"@NBREAKS", kScalarKind, kNBreaks, 0}, {"@NTHRESHOLDS", kScalarKind, kNThresholds, 0},
    {"@COEF", kObjectKind, kCoefs, 2},   {"@COEFCOV", kObjectKind, kCoefCov, 0}, {"@COEFS", kObjectKind, kCoefs, 0},
    {"@COV", kObjectKind, kCoefCov, 2},  {"@COVARIANCE", kObjectKind, kCoefCov, 2},
    {"@VARS", kObjectKind, kVarList, 2}, {"@VARLIST", kObjectKind, kVarList, 0},
    {"@COEFLIST", kObjectKind, kCoefList, 0}, {"@STDERR", kObjectKind, kStdErrs, 2},
    {"@STDERRS", kObjectKind, kStdErrs, 0}, {"@TSTAT", kObjectKind, kTStats, 2}, {"@TSTATS", kObjectKind, kTStats, 0},
    {"@PVALS", kObjectKind, kPVals, 0},  {"@PVAL", kObjectKind, kPVals, 2},  {"@NCLUSTERS", kObjectKind, kNClusters, 0},
    {"@COEFLABELS", kObjectKind, kCoefLabels, 0}, {"@ESTEQ", kObjectKind, kEstEq, 0},
};

// Replaces whatever result held with a new vector that it owns. The coefficient class derives from
// Vector, so one pointer serves both choices.
void set_vector(MemberResult& result, const std::vector<double>& values, bool coefficients) {
  std::unique_ptr<Vector> v = coefficients ? std::make_unique<coefficient>(static_cast<int>(values.size()))
                                           : std::make_unique<Vector>(static_cast<int>(values.size()), true, true);
  for (size_t i = 0; i < values.size(); ++i) (*v)[static_cast<int>(i)] = values[i];
  result.Clear();
  result.kind = MemberResult::Kind::Object;
  result.value = std::move(v);
}

// The separator goes before each word but the first, so an empty list gives an empty text and a
// single word stands alone.
std::string joined(const std::vector<std::string>& words, const char* separator) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) text += (i ? separator : "") + words[i];
  return text;
}

}  // namespace

KeywordTable Equation::MemberTable() const {
  return KeywordTable{kMembers, static_cast<int>(sizeof kMembers / sizeof kMembers[0])};
}

// Returns the same result object it was given. It is cleared first, so when a branch here sets an
// error the caller finds it empty.
MemberResult& Equation::GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) {
  result.Clear();
  if (ErrorCode() != 0) return result;
  const int k = results_.CoefCount();
  // The range takes in text members such as @COMMAND as well as numbers, while @VARLIST, @COEFLIST
  // and @COEFLABELS have codes above it and answer without valid estimates. kEstEq and
  // kCoefReference also lie above it, which is why they are named.
  const bool needsEstimates = code < 300 || (code >= 301 && code <= 404) || code == kEstEq || code == kCoefReference;
  // Asked before the validity check, so an equation without valid estimates answers 0 rather than
  // an error.
  if (code == kEstimated) {
    result.SetNumber(valid_ ? 1 : 0);
    return result;
  }
  if (needsEstimates && !valid_) {
    SetError(kErrInvalidEstimates);
    return result;
  }
  // Code 0 is both @R2 and the code of a word such as C, so the word decides: @R2 reads statistic
  // 0, others go on to case 0 of the switch.
  if ((code > 0 && code < 300) || (code == 0 && upper_ascii(word.str()) == "@R2")) {
    result.SetNumber(results_.summary.Get(code));
    return result;
  }
  switch (code) {
    case kCoefs: set_vector(result, results_.coefs, true); return result;
    case kCoefCov: {
      auto m = std::make_unique<TriangularMatrix>(k);
      // Filling j up to i covers the lower triangle with its diagonal: three coefficients give six
      // elements.
      for (int i = 0; i < k; ++i)
        for (int j = 0; j <= i; ++j) m->At(i, j) = results_.Cov(i, j);
      m->SetRowLabels(joined(results_.labels, " ").c_str());
      m->SetColumnLabels(joined(results_.labels, " ").c_str());
      result.kind = MemberResult::Kind::Object;
      result.value = std::move(m);
      return result;
    }
    case kStdErrs:
    case kTStats:
    case kPVals: {
      // Elements start as NA, so a p-value stays NA when its standard error is NA or not positive,
      // or when the degrees of freedom are not positive.
      std::vector<double> v(static_cast<size_t>(k), na_value());
      const double df = results_.TestDf();
      for (int j = 0; j < k; ++j) {
        const double se = results_.StdError(j);
        const double b = results_.coefs[static_cast<size_t>(j)];
        if (code == kStdErrs) {
          v[static_cast<size_t>(j)] = se;
        } else if (code == kTStats) {
          // One zero standard error fails the whole vector, whereas an NA one gives an NA
          // t-statistic for that coefficient alone. A coefficient of 1.5 with standard error 0.5
          // gives 3.
          if (!is_na(se) && se <= 0) {
            SetError(kErrDivisionByZero);
            result.Clear();
            return result;
          }
          v[static_cast<size_t>(j)] = is_na(se) ? na_value() : b / se;
        } else if (!is_na(se) && se > 0 && df > 0) {
          double t = 0;
          v[static_cast<size_t>(j)] = ttest_pvalue(b, se, df, &t, 0);
        }
      }
      set_vector(result, v, false);
      return result;
    }
    case kNCross: result.SetNumber(1); return result;
    case kNPeriods: result.SetNumber(results_.summary.Get(kStatObservations)); return result;
    case kNBreaks:
    case kNThresholds: result.SetNumber(0); return result;
    case kDf:
      result.SetNumber(results_.summary.Get(kStatObservations) - results_.summary.Get(kStatCoefficients));
      return result;
    case 404: {
      double v = results_.summary.Get(kStatRootMSE);
      const double n = results_.summary.Get(kStatObservations);
      // A stored root mean squared error wins; otherwise it is the square root of SSR over n, so
      // an SSR of 200 over 50 observations gives 2. The test on n comes first so that a zero count
      // gives NA instead of a division by zero.
      if (is_na(v)) v = !is_na(n) && n > 0 ? std::sqrt(results_.summary.Get(kStatSSR) / n) : na_value();
      result.SetNumber(v);
      return result;
    }
    case kNClusters: {
      if (results_.clusterCounts.empty()) {
        SetError(kErrInvalidEstimates);
        return result;
      }
      std::vector<double> counts(results_.clusterCounts.begin(), results_.clusterCounts.end());
      set_vector(result, counts, false);
      return result;
    }
    case kCommand: result.SetText(vstring(EstimationCommand())); return result;
    case kSmpl: result.SetText(vstring(sampleText_)); return result;
    case kOptions: result.SetText(vstring(joined(options_, ", "))); return result;
    case kMethod: result.SetText(vstring(method_)); return result;
    case kSpecText: result.SetText(vstring(spec_)); return result;
    case kSubst: result.SetText(vstring(SubstitutedText())); return result;
    case kEstEq: result.SetText(vstring(EstimationText())); return result;
    case kVarList: result.SetText(vstring(upper_ascii(spec_))); return result;
    case kCoefList: {
      std::vector<std::string> names;
      // Names count from 1, as the index in eq1.c(2) does: three coefficients give "C(1) C(2)
      // C(3)".
      for (int j = 0; j < k; ++j) names.push_back("C(" + std::to_string(j + 1) + ")");
      result.SetText(vstring(joined(names, " ")));
      return result;
    }
    case kCoefLabels: result.SetText(vstring(joined(results_.labels, " "))); return result;
    case kCoefReference:
    case 0: {
      // eq1.c(2): the coefficient at that position of the coefficient names C(1) ... C(k).
      const std::string arg = trim_white_space(argument.str());
      char* end = nullptr;
      const long i = arg.empty() ? 0 : std::strtol(arg.c_str(), &end, 10);
      // The index must be a whole number from 1 to k with nothing after it: strtol stops at the x
      // of "2x", so end does not point at the terminator and the request is refused. Words other
      // than C that came in with code 0 end here too.
      if (upper_ascii(word.str()) != "C" || arg.empty() || (end && *end) || i < 1 || i > k) {
        SetErrorText(kErrNotMember, word, GetName());
        return result;
      }
      result.SetNumber(results_.coefs[static_cast<size_t>(i - 1)]);
      return result;
    }
    // Codes without a case above are left to the base class, with result already cleared.
    default: return nobject::GetAttribute(result, word, argument, code);
  }
}
