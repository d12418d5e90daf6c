/*
 * Evaluates a nonlinear equation at given coefficient values and turns the results into series and
 * two tables. ComputeNlsDerivativeData has to run first: the series maker and the table builders
 * read the NlsDerivativeData it fills and compute no derivatives themselves. The vectors in it run
 * in parallel, so position j is the same coefficient throughout, and inner position i is the i-th
 * sample row, found in the page at obs[i]. Failures are left in the global error state, which the
 * main functions test on entry and before they return.
 */
#include "estimation/engine/derivative_views.h"

#include <cctype>
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "estimation/engine/nls_problem.h"
#include "estimation/engine/spec_derivatives.h"
#include "estimation/optim/dense_ops.h"
#include "estimation/optim/opti_transfer.h"
#include "output/tables/dense_table.h"
#include "output/tables/table_flags.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;
using tabrix::common::upper_ascii;

namespace {

using optim::Vec;
using cellflag::kJustCentre;
using cellflag::kJustLeft;
using cellflag::kJustRight;

constexpr int kMinCoefVectorLength = 751;

std::string display_name(const std::string& name) { return name.empty() ? "Untitled" : upper_ascii(name); }

// The rule is a flag on a row of its own, so a separator uses up one row, which the tables' row
// counts have to allow for.
void separator(DenseTable& t, int& row) {
  t.SetRowLineFlag(row, 1);
  ++row;
}

}  // namespace

// The stages depend on each other: options, splitting, compiling, row selection, derivative
// building, then evaluation. An error already pending returns before out is touched; a later
// failure leaves it partly filled.
bool ComputeNlsDerivativeData(workfile& page, const NlsRequest& request, NlsDerivativeData& out,
                              bool secondDerivatives) {
  if (ErrorCode() != 0) return false;
  out = NlsDerivativeData();
  StandardOptiTransfer opti(&request.options, kOptMethodOPG, 0x1E1, request.versionStamp, request.defaults);
  opti.ResetDefaults();
  StartValueOptions start;
  start.Read(request.options);
  const bool numericOnly = opti.numericDerivatives == 1;
  out.analytic = !numericOnly;
  out.fast = opti.fastDerivatives == 1;
  out.derivOptionGiven = !request.options.Value("deriv").empty();
  std::string left, right;
  if (!SplitSpecification(request.specification.str(), left, right)) {
    SetErrorText(kErrSyntax, vstring(), request.specification);
    return false;
  }
  // The values are copied before padding, so the request itself stays unchanged.
  std::vector<double> store = request.coefValues;
  if (static_cast<int>(store.size()) < kMinCoefVectorLength) store.resize(kMinCoefVectorLength, 0.0);
  nls::NlsProblem problem(page, start.coefName, store);
  if (!problem.Compile(left, right)) return false;
  const int k = problem.Coefs();
  if (k == 0) {
    SetErrorText(kErrNoCoefficients, vstring(), vstring("in regression portion of specification"));
    return false;
  }
  auto smpl = request.sampleText.str().empty() ? std::make_unique<sample>(&page)
                                                : std::make_unique<sample>(&page, request.sampleText);
  if (ErrorCode() != 0 || !problem.SelectRows(*smpl, request.weights)) return false;
  problem.BuildDerivatives(left, right, start.coefName, !numericOnly);
  if (ErrorCode() != 0) return false;

  out.residualSpec = "RESID = " + upper_ascii(left) + " - (" + upper_ascii(right) + ")";
  const std::vector<CoefDerivative>& symbolic = problem.SymbolicDerivatives();
  for (int j = 0; j < k; ++j) {
    const int e = problem.Elements()[static_cast<size_t>(j)];
    out.coefNames.push_back(upper_ascii(start.coefName) + "(" + std::to_string(e + 1) + ")");
    const CoefDerivative* d = static_cast<size_t>(j) < symbolic.size() ? &symbolic[static_cast<size_t>(j)] : nullptr;
    // A coefficient with no symbolic entry is treated like one marked numeric. An empty text is
    // still pushed, as texts and coefficients are matched by position.
    if (!d || d->entry == kDerivNumeric) {
      out.derivativeTexts.push_back(std::string());
      out.anyNumeric = true;
    } else {
      const std::string text = d->entry == kDerivConstant ? number_text_g16(d->constant) : d->text;
      // The stored derivative is that of the right side, and the residual is y minus it, so the
      // text is negated: a constant derivative of 1 goes in as -(1) before simplifying.
      out.derivativeTexts.push_back(lower_ascii(SimplifiedExpression("-(" + text + ")", start.coefName)));
    }
  }

  if (secondDerivatives) {
    std::vector<std::string> coefficients;
    for (int e : problem.Elements()) coefficients.push_back(upper_ascii(start.coefName) + "(" + std::to_string(e + 1) + ")");
    BuildSecondSpecDerivatives(right, start.coefName, coefficients, out.secondDerivativeTexts);
    // In numeric-only mode, or when the rows do not match the k coefficients, the result becomes k
    // empty rows, which the padding below turns into NA. A result with no rows stays empty, and
    // the table then leaves out its second part.
    if (!out.secondDerivativeTexts.empty() && (numericOnly || out.secondDerivativeTexts.size() != static_cast<size_t>(k)))
      out.secondDerivativeTexts.assign(static_cast<size_t>(k), {});
    for (size_t i = 0; i < out.secondDerivativeTexts.size(); ++i)
      out.secondDerivativeTexts[i].resize(i + 1, "NA");
  }

  const Vec theta = problem.Parameters();
  const int rows = problem.Rows();
  Vec r, J;
  // Both r and J carry the square root of the row weight. J is stored column by column, so
  // coefficient j starts at j * rows.
  problem.Residuals(theta, r);
  if (!problem.Jacobian(theta, numericOnly, J)) return false;
  out.obs = problem.Obs();
  const Vec& w = problem.Weights();
  out.derivatives.assign(static_cast<size_t>(k), std::vector<double>(static_cast<size_t>(rows)));
  out.gradients = out.derivatives;
  out.gradientSums.assign(static_cast<size_t>(k), 0.0);
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < rows; ++i) {
      const size_t ui = static_cast<size_t>(i), uj = static_cast<size_t>(j);
      // With weight 4, residual 0.5 and residual derivative -3, sw is 2, jr is -6 and r is 1: the
      // derivative is stored as -3 and the gradient as -12. A zero weight leaves no way back from
      // jr, so 0 is stored instead of dividing by zero.
      const double sw = std::sqrt(w[ui]);
      const double jr = J[uj * static_cast<size_t>(rows) + ui];  // d (sqrt(w) resid) / d c_j
      out.derivatives[uj][ui] = sw > 0 ? jr / sw : 0;
      // -2 x (d fit / d c) x resid x w = 2 (sqrt(w) d resid / d c)(sqrt(w) resid)
      out.gradients[uj][ui] = 2 * jr * r[ui];
      out.gradientSums[uj] += out.gradients[uj][ui];
    }
  // The curvature block of least squares: the cross product of the weighted derivatives.
  const size_t uk = static_cast<size_t>(k);
  Vec C(uk * uk, 0.0);
  for (size_t a = 0; a < uk; ++a)
    for (size_t b = 0; b <= a; ++b) {
      double s = 0;
      for (int i = 0; i < rows; ++i) s += J[a * rows + i] * J[b * rows + i];
      C[a * uk + b] = C[b * uk + a] = s;
    }
  // NA is set beforehand so that a matrix that cannot be inverted still gives a full-length
  // vector. InvertSPD works in place, so C is the inverse in the product. The sums hold a factor 2
  // that C lacks, which makes the result twice (J'J)^-1 J'r.
  out.weightedGradient.assign(uk, na_value());
  if (optim::InvertSPD(C, k)) {
    Vec wg;
    optim::MatVec(C, k, out.gradientSums, wg);
    out.weightedGradient = wg;
  }
  return ErrorCode() == 0;
}

// The number of names and their brackets are checked before a series is touched. After that the
// work goes coefficient by coefficient, so a failure midway leaves the earlier series written and
// listed in made.
bool MakeDerivativeSeries(workfile& page, const NlsDerivativeData& data, bool gradients, const std::string& names,
                          std::vector<std::string>& made) {
  made.clear();
  if (ErrorCode() != 0) return false;
  const size_t count = data.coefNames.size();
  if (count == 0) {
    SetErrorText(kErrNoCoefficients, vstring(), vstring("in regression portion of specification"));
    return false;
  }
  std::vector<std::string> words;
  {
    std::string word;
    // The appended blank ends the last word, so nothing is left to flush after the loop.
    for (char ch : names + " ") {
      if (std::isspace(static_cast<unsigned char>(ch))) {
        if (!word.empty()) words.push_back(upper_ascii(word));
        word.clear();
      } else {
        word += ch;
      }
    }
  }
  if (words.size() > count) {
    SetError(kErrIncorrectNumberOutput);
    return false;
  }
  for (const std::string& w : words)
    if (w.find('(') != std::string::npos) {
      SetErrorText(kErrNotAllowed, vstring("Leads and lags"), vstring("in output series list"));
      return false;
    }
  int counter = 1;
  const std::vector<std::vector<double>>& source = gradients ? data.gradients : data.derivatives;
  for (size_t j = 0; j < count; ++j) {
    std::string name = j < words.size() ? words[j] : page.LookupName(vstring(gradients ? "GRAD" : "DERIV"), &counter).str();
    // An existing series is reused. Otherwise a group and other objects of that name give
    // different errors, and a new series is made only when the name is free.
    series* target = dynamic_cast<series*>(page.FindObject(vstring(name), 0, false));
    if (!target) {
      // A group would put several series where one coefficient's belongs.
      if (dynamic_cast<series_list*>(page.FindObject(vstring(name), 0, false))) {
        SetError(kErrIncorrectNumberOutput);
        return false;
      }
      if (page.FindObject(vstring(name), 0, false)) {
        SetErrorText(kErrSyntax, vstring(name), vstring("is not a series"));
        return false;
      }
      auto fresh = std::make_unique<series>(page);
      if (!fresh->SetName(vstring(name), true)) return false;
      target = fresh.get();
      if (!page.AddObject(std::move(fresh))) return false;
    }
    // Filling first removes the old values that a reused series holds outside the sample.
    target->Fill(na_value());
    double* values = target->MutableValues();
    if (!values) {
      SetError(kErrInternal);
      return false;
    }
    // obs maps sample rows to page positions: with obs {4, 5, 9}, source[j][2] lands in values[9].
    for (size_t i = 0; i < data.obs.size(); ++i) values[data.obs[i]] = source[j][i];
    made.push_back(name);
  }
  return ErrorCode() == 0;
}

// An empty result tells the caller to print the word as a label. The counter belongs to the caller
// and must live across the calls for one table; only @SW and a @BR that yields a heading advance
// it.
std::string GradientSectionHeading(const std::string& word, const GradientSections& sections, int& counter) {
  const int family = sections.family;
  if (family != 22 && family != 23 && family != 43) return std::string();
  if (word == "@SW") return "Regime " + std::to_string(++counter);
  if (word == "@BR") {
    // The counter before its increment is the segment's index from 0. Where details are missing,
    // the text shows 0 observations and empty dates or ranges, so short vectors are not read past
    // their end.
    const size_t at = static_cast<size_t>(counter);
    const std::string obs = at < sections.segmentObs.size() ? std::to_string(sections.segmentObs[at]) : "0";
    if (family == 22 && sections.breakCount > 0) {
      ++counter;
      const std::string from = at < sections.segmentStarts.size() ? sections.segmentStarts[at] : "";
      const std::string to = at < sections.segmentEnds.size() ? sections.segmentEnds[at] : "";
      return from + " - " + to + " -- " + obs + " obs";
    }
    if (family == 43 && sections.breakCount >= 1) {
      ++counter;
      if (sections.smoothThreshold) {
        // The counter is already raised here: 1 is the linear part and 2 the first nonlinear part.
        // That one is numbered 1 when there are several breaks and left unnumbered when there is
        // one.
        if (counter == 1) return "Threshold Variables (linear part)";
        return "Threshold Variables (nonlinear part" +
               (sections.breakCount > 1 ? " " + std::to_string(counter - 1) : std::string()) + ")";
      }
      const std::string range = at < sections.thresholdRanges.size() ? upper_ascii(sections.thresholdRanges[at]) : "";
      return range + " -- " + obs + " obs";
    }
    // Reached by the switching family or without breaks: the word is no heading then, and the
    // counter stays.
    return std::string();
  }
  if (word == "@NV") return family == 22 ? "Non-Breaking Variables" : family == 43 ? "Non-Threshold Variables" : "Common";
  if (word == "@PR") return "Probabilities Parameters";
  if (word == "@TR") return "Transition Matrix Parameters";
  if (word == "@INIT") return "Initial Probabilities Parameters";
  if (word == "@SLOPE") return "Slopes";
  if (word == "@STHRESH") return "Thresholds";
  return std::string();
}

namespace {

std::string label_of(const DerivativeTableTexts& texts, const NlsDerivativeData& data, size_t i) {
  return i < texts.labels.size() ? texts.labels[i] : i < data.coefNames.size() ? data.coefNames[i] : "";
}

}  // namespace

std::unique_ptr<DenseTable> DerivativeSpecTable(const NlsDerivativeData& data, const DerivativeTableTexts& texts) {
  if (ErrorCode() != 0) return nullptr;
  const int n = static_cast<int>(data.coefNames.size());
  const bool second = !data.secondDerivativeTexts.empty();
  // With n = 3 the second derivatives need 3 * 4 / 2 = 6 pair rows more. Rows left over are hidden
  // at the end. Columns come before rows here and in the cell calls.
  auto t = std::make_unique<DenseTable>(2, second ? n + n * (n + 1) / 2 + 23 : n + 20, 650);
  t->SetColWidth(0, 150);
  const std::string numeric = std::string("--- ") + (data.fast ? "fast" : "accurate") + " numeric ---";
  const std::string kind = data.fast ? "fast" : "accurate";
  int row = 0;
  t->PutString(0, row++, "Derivatives of the Equation Specification", 0);
  t->PutString(0, row++, "Equation: " + display_name(texts.equationName), 0);
  t->PutString(0, row++, "Method: " + texts.methodText, 0);
  t->PutWrappedText(row, "Specification: " + data.residualSpec);
  ++row;
  ++row;  // blank
  if (data.derivOptionGiven) {
    if (data.analytic) {
      t->PutString(0, row++, "Computed using analytic derivatives", 0);
      if (data.anyNumeric) t->PutString(0, row++, "Use " + kind + " numeric derivatives where necessary", 0);
    } else {
      t->PutString(0, row++, "Computed using " + kind + " numeric derivatives", 0);
    }
  }
  separator(*t, row);
  t->PutString(0, row, "Variable", kJustCentre);
  t->PutString(1, row++, " Derivative of Specification", kJustLeft);
  separator(*t, row);
  for (int i = 0; i < n; ++i) {
    const std::string& text = data.derivativeTexts[static_cast<size_t>(i)];
    t->PutString(0, row, label_of(texts, data, static_cast<size_t>(i)), kJustCentre);
    t->PutString(1, row++, text.empty() ? numeric : text, kJustLeft);
  }
  separator(*t, row);
  if (second) {
    t->PutString(0, row, "Coefficients", kJustCentre);
    t->PutString(1, row++, " Second Derivative of Specification", kJustLeft);
    separator(*t, row);
    // The pairs follow the stored lower triangle: for two coefficients 1-1, 2-1 and 2-2. The pair
    // 1-2 is left out because it equals 2-1.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) {
        const std::string& text = data.secondDerivativeTexts[static_cast<size_t>(i)][static_cast<size_t>(j)];
        t->PutString(0, row, label_of(texts, data, static_cast<size_t>(i)) + ", " + label_of(texts, data, static_cast<size_t>(j)),
                     kJustCentre);
        t->PutString(1, row++, text == "NA" ? numeric : upper_ascii(SimplifiedExpression(text, "C")), kJustLeft);
      }
    separator(*t, row);
  }
  t->HideRowsFrom(row);
  if (ErrorCode() != 0) return nullptr;
  return t;
}

std::unique_ptr<DenseTable> GradientSummaryTable(const NlsDerivativeData& data, const DerivativeTableTexts& texts,
                                                 const GradientSections& sections) {
  if (ErrorCode() != 0) return nullptr;
  const int n = static_cast<int>(data.coefNames.size());
  const double N = static_cast<double>(data.obs.size());
  // N divides the sums in the mean column, so an empty sample is refused before a table is built.
  if (N <= 0) {
    SetError(kErrTooFewObservations);
    return nullptr;
  }
  int headings = 0;
  for (const std::string& w : texts.labels) {
    // A fresh counter for each word keeps this count from disturbing the numbering below; whether
    // a word is a heading does not depend on the counter's value.
    int probe = 0;
    if (!GradientSectionHeading(w, sections, probe).empty()) ++headings;
  }
  auto t = std::make_unique<DenseTable>(4, n + 20 + 2 * headings + 8, 120);
  t->SetColWidth(0, 150);
  t->SetColWidth(3, 150);  // wide enough for "Weighted Grad." in text output
  int row = 0;
  t->PutString(0, row++, "Gradients of the Objective Function", 0);
  t->PutString(0, row++, std::string("Gradients evaluated at ") + (texts.estimated ? "estimated parameters" : "current parameters"), 0);
  t->PutString(0, row++, "Equation: " + display_name(texts.equationName), 0);
  t->PutString(0, row++, "Method: " + texts.methodText, 0);
  t->PutWrappedText(row, "Specification: " + texts.specification);
  ++row;
  ++row;  // blank
  if (!texts.weightSeries.empty()) t->PutString(0, row++, "Weighting series: " + texts.weightSeries, 0);
  if (!texts.frequencyWeightSeries.empty())
    t->PutString(0, row++, "Frequency weight series: " + texts.frequencyWeightSeries, 0);
  if (!texts.instruments.empty()) {
    t->PutWrappedText(row, "Instrument specification: " + texts.instruments);
    row += 2;
  }
  separator(*t, row);
  t->PutString(0, row, texts.variableLabels ? "Variable" : "Coefficient", kJustCentre);
  t->PutString(1, row, "Sum   ", kJustRight);
  t->PutString(2, row, "Mean   ", kJustRight);
  t->PutString(3, row++, "Weighted Grad.", kJustRight);
  separator(*t, row);
  // Labels have their own index because heading words take up places: with @SW, X, @SW, X and two
  // coefficients, word reaches 4 while i reaches 2.
  size_t word = 0;
  int counter = 0;
  for (int i = 0; i < n; ++i) {
    const size_t u = static_cast<size_t>(i);
    std::string label = word < texts.labels.size() ? texts.labels[word++] : data.coefNames[u];
    const std::string heading = GradientSectionHeading(label, sections, counter);
    if (!heading.empty()) {
      // The first section sits right under the column header's rule and needs no second one.
      if (i > 0) separator(*t, row);
      t->PutString(0, row, heading, kJustCentre);
      t->MergeCells(0, 3, 0, row);
      ++row;
      separator(*t, row);
      // The word just read was the heading, so the coefficient's own label is the next one.
      label = word < texts.labels.size() ? texts.labels[word++] : data.coefNames[u];
    }
    t->PutString(0, row, label, kJustCentre);
    t->PutNumber(1, row, data.gradientSums[u], -9, kJustRight);
    t->PutNumber(2, row, data.gradientSums[u] / N, -9, kJustRight);
    t->PutNumber(3, row++, data.weightedGradient[u], -9, kJustRight);
  }
  separator(*t, row);
  t->HideRowsFrom(row);
  if (ErrorCode() != 0) return nullptr;
  return t;
}
