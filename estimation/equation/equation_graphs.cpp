/*
 * Turns the results of an estimated equation, or the values of a finished forecast, into graphs
 * whose axis runs from the first to the last row concerned. For residuals, an adapter reads the
 * fitted values from the equation and serves them to the graph class through the ResidualSource
 * interface. For forecasts, values held by page row are copied into columns that start at the
 * first forecast row, with NA in the gaps. Both builders stop at once when an error is already
 * pending and return null when one arises.
 */
#include "estimation/equation/equation_graphs.h"

#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/equation_forecast.h"
#include "estimation/equation/equation_weights.h"
#include "estimation/equation/residual_table.h"
#include "output/graph/core/resid_graphs.h"
#include "output/graph/layers/layer_type_codes.h"
#include "output/tables/table.h"

namespace {

// The dated (or undated) range of page rows first..last, as the graph's observation axis. The
// rows of a panel repeat their dates, so they are drawn one after another.
std::unique_ptr<vsample> RowRangeSample(workfile& page, int first, int last) {
  const FreqSpec& freq = page.Frequency();
  const WFStructure* structure = page.Structure();
  if (freq.unit == FreqUndated || freq.IsEmpty() || (structure && structure->IsPanel()))
    return std::make_unique<vsample>(last - first + 1);
  const sample all(&page);
  return std::make_unique<vsample>(freq, all.ObsDate(first, false), all.ObsDate(last, false));
}

// The equation as its residual graph's source.
class EquationResiduals final : public ResidualSource {
 public:
  explicit EquationResiduals(const Equation& eq) : eq_(eq) {}

  bool MakeResiduals(int kind, ResidGraphData& out) const override {
    ResidualData fit;
    if (!eq_.FittedValues(fit)) return false;
    workfile* page = eq_.Page();
    if (!page) {
      SetError(kErrNoWorkfile);
      return false;
    }
    if (fit.observations.empty()) {
      SetError(kErrMissingData);
      return false;
    }
    // The first and last used observations fix the length of the output, so the list must be in
    // ascending order. Observations 3, 4 and 7 give n = 5 and fill positions 0, 1 and 4; positions
    // 2 and 3 keep the NA residual and the false estimation flag.
    const int first = fit.observations.front(), last = fit.observations.back();
    const size_t n = static_cast<size_t>(last - first + 1);
    out.sample = RowRangeSample(*page, first, last);
    out.residual.assign(n, dNA);
    out.actual.assign(n, dNA);
    out.inEstimation.assign(n, false);
    // Rows the estimation skipped still show the dependent series when it is one of the page.
    if (const auto* dependent = dynamic_cast<const series*>(page->FindObject(vstring(fit.dependent), 0, false)))
      for (int t = first; t <= last; ++t) out.actual[static_cast<size_t>(t - first)] = dependent->Value(t);
    // Kind 3 divides by the regression's standard error, so a residual of 1.5 with a standard
    // error of 0.5 becomes 3. Other kinds are reported back as 0 and leave the residual undivided.
    out.kind = kind == 3 ? 3 : 0;
    const double scale = out.kind == 3 ? BandWidth() : 1.0;
    for (size_t i = 0; i < fit.observations.size(); ++i) {
      const size_t at = static_cast<size_t>(fit.observations[i] - first);
      const double a = fit.actual[i], f = fit.fitted[i];
      out.actual[at] = a;
      out.inEstimation[at] = true;
      if (!is_na(a) && !is_na(f)) out.residual[at] = (a - f) / scale;
    }
    return true;
  }
  double BandWidth() const override { return eq_.Results().summary.Get(kStatSERegression); }
  // Weighted residuals have no single standard error to draw.
  bool NoResidualBand(bool standardised) const override {
    // For raw residuals the estimation options are read again, and a named weight series
    // suppresses the band.
    if (standardised) return false;
    CommandOptions options;
    if (!eq_.EstimationOptions(options)) return false;
    WeightChoice weights;
    weights.Read(options);
    return !weights.series.empty();
  }
  // Pearson residuals belong to the discrete-choice and count families; LS and TSLS have none.
  bool PearsonResiduals() const override { return false; }
  std::string DependentName() const override { return eq_.Dependent(); }

 private:
  const Equation& eq_;
};

}  // namespace

// The source lives on this function's stack, so the graph has to be complete and its equation link
// cleared before the return. A graph without layers is dropped as well.
std::unique_ptr<Graph> MakeEquationResidGraph(const Equation& eq, int kind) {
  if (ErrorCode()) return nullptr;
  if (!eq.HasValidEstimates()) {
    SetError(kErrNotValidEstimates);
    return nullptr;
  }
  const EquationResiduals source(eq);
  auto graph = std::make_unique<ResidGraph>(&source, kind);
  // Built once: the graph is an ordinary graph from here on and outlives its source.
  graph->equation = nullptr;
  if (ErrorCode() || graph->LayerCount() == 0) return nullptr;
  return graph;
}

// values.base and values.actual are indexed by page row and must reach the last requested row,
// whereas values.variance may be empty, which leaves the bands NA.
std::unique_ptr<Graph> MakeEquationForecastGraph(workfile& page, const ForecastValues& values,
                                                 const ForecastGraphRequest& request) {
  if (ErrorCode() || request.rows.empty()) return nullptr;
  const int first = request.rows.front(), last = request.rows.back();
  const size_t n = static_cast<size_t>(last - first + 1);
  std::vector<std::vector<double>> columns(1, std::vector<double>(n, dNA));
  std::vector<double> upper(n, dNA), lower(n, dNA), actual(n, dNA);
  for (int t : request.rows) {
    const size_t at = static_cast<size_t>(t - first), row = static_cast<size_t>(t);
    const double f = values.base[row];
    columns[0][at] = f;
    actual[at] = values.actual[row];
    if (request.bands && row < values.variance.size() && !is_na(f) && !is_na(values.variance[row]) &&
        values.variance[row] >= 0) {
      // A forecast of 10 with variance 4 has a standard error of 2, hence a band from 6 to 14.
      const double twoSe = 2 * std::sqrt(values.variance[row]);
      upper[at] = f + twoSe;
      lower[at] = f - twoSe;
    }
  }
  // Column order is forecast, actuals, upper, lower. MakeForecastGraph gets the actuals flag too,
  // since the second column is the actuals or the upper band depending on it.
  if (request.actuals) columns.push_back(std::move(actual));
  if (request.bands) {
    columns.push_back(std::move(upper));
    columns.push_back(std::move(lower));
  }
  const std::unique_ptr<vsample> range = RowRangeSample(page, first, last);
  std::unique_ptr<Graph> graph(
      MakeForecastGraph(kTypeLine, columns, {request.forecastName}, range.get(), nullptr, request.actuals));
  if (graph && !ErrorCode() && !request.evaluationText.empty()) {
    // A text box to the right of the frame, level with its top.
    const int x = static_cast<int>(std::floor(graph->FrameWidthInches() * kUnitsPerInch + 0.5)) + kUnitsPerInch / 4;
    graph->AddTextAt(request.evaluationText, x, 0, 12, 1, 6, 1);
  }
  if (ErrorCode()) return nullptr;
  return graph;
}

// An object that is not a table gives an empty text, for which MakeEquationForecastGraph adds no
// box.
std::string ForecastEvaluationText(nobject& evaluationTable) {
  auto* table = dynamic_cast<Table*>(&evaluationTable);
  if (!table) return std::string();
  std::string text;
  bool firstLine = true;
  for (int r = 0; r < table->Rows(); ++r) {
    if (Table::RowSkipped(table->RowFlags(r), 0)) continue;
    std::string label = table->CellText(0, r, false);
    const std::string value = table->CellText(1, r, false);
    if (label == "Mean Absolute Percentage Error") label = "Mean Abs. Percent Error";
    // A label beside a value gets 30 characters, one standing alone 37. A 40-character label with
    // a value keeps its first 27 and ends in three dots, which makes 30.
    const size_t limit = value.empty() ? 37 : 30;
    if (label.size() > limit) label = label.substr(0, limit - 3) + "...";
    if (!firstLine) text += "\r\n";
    firstLine = false;
    text += label;
    if (!value.empty()) text += " \t" + value;
  }
  return text;
}
