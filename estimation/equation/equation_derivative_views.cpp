// How a least-squares equation depends on its coefficients: the derivative and gradient tables
// (GRADS, DERIVS), their series by observation as a sheet (option t) or a multiple graph
// (option g), and the procedures MAKEGRADS and MAKEDERIVS that keep them as workfile series.
#include <cmath>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "estimation/engine/derivative_views.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/equation_weights.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_command_options.h"
#include "output/graph_commands/graph_from_data.h"
#include "output/tables/dense_table.h"
#include "output/tables/table_flags.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

// DerivativeData pads a shorter coefficient vector with zeros to this length. A longer one keeps
// its size.
constexpr int kMinCoefVectorLength = 751;

}  // namespace

// Turns the equation into one NLS request, whichever way it was specified, so that DerivativeView
// and MakeDerivativeSeriesProc share the same numbers. On false an error is pending, and out and
// texts may be partly filled.
bool Equation::DerivativeData(workfile& page, bool gradients, bool secondDerivatives, NlsDerivativeData& out,
                              DerivativeTableTexts& texts) const {
  if (ErrorCode() != 0) return false;
  if (!results_.pdl.empty() || (gradients && method_ == "TSLS")) {
    SetError(kErrNotAvailable);
    return false;
  }
  const bool expression = IsExpressionSpec(spec_);
  NlsRequest request;
  if (!EstimationOptions(request.options)) return false;
  // A valid equation is evaluated on the rows it was estimated on, even if the page's sample has
  // changed since. Otherwise the page's current sample stands in.
  request.sampleText = vstring(valid_ ? sampleText_ : page.CurrentSampleText().str());
  if (expression) {
    request.specification = vstring(spec_);
    // Without a coefficient object named C on the page the values stay empty here and the resize
    // below makes them zeros.
    if (auto* c = dynamic_cast<coefficient*>(page.FindObject(vstring("C"), 0, false)))
      request.coefValues.assign(c->begin(), c->end());
  } else {
    // A list specification as the expression it estimates, at its estimates.
    if (!valid_) {
      SetError(kErrNotValidEstimates);
      return false;
    }
    // The generated text refers to coefficients as C(1), C(2) and so on, which is why the
    // estimates can be passed in their own order: element 0 is C(1).
    request.specification = vstring(EstimationText());
    request.coefValues = results_.coefs;
  }
  if (request.coefValues.size() < static_cast<size_t>(kMinCoefVectorLength))
    request.coefValues.resize(kMinCoefVectorLength, 0.0);

  // Regression weights and frequency weights both scale the squared residuals.
  WeightChoice weights;
  weights.Read(request.options);
  std::unique_ptr<series> weightSeries;
  // The series is owned by this function while the request holds only a raw pointer to it, so it
  // has to live until ComputeNlsDerivativeData has returned.
  if (!weights.series.empty() && !(weightSeries = MakeWeightSeries(page, weights))) return false;
  const std::string& freqName = weights.frequencySeries;
  if (!freqName.empty()) {
    auto* freq = dynamic_cast<series*>(page.FindObject(vstring(freqName), 0, false));
    if (!freq) {
      SetErrorText(kErrNotDefined, vstring(freqName), vstring());
      return false;
    }
    // With frequency weights alone the product starts from ones and ends as the frequencies
    // themselves. With both, a weight of 0.5 and a frequency of 3 give 1.5 for that row.
    if (!weightSeries) {
      weightSeries = std::make_unique<series>(page);
      weightSeries->Fill(1.0);
    }
    double* w = weightSeries->MutableValues();
    for (int t = 0; t < weightSeries->Length() && w; ++t) w[t] *= freq->Value(t);
    texts.frequencyWeightSeries = upper_ascii(freqName);
  }
  request.weights = weightSeries.get();
  if (!weights.series.empty()) texts.weightSeries = upper_ascii(weights.series);

  if (!ComputeNlsDerivativeData(page, request, out, secondDerivatives)) return false;
  texts.equationName = GetName().str();
  texts.methodText = (method_ == "TSLS" ? "Two-Stage Least Squares" : "Least Squares") + methodDetail_;
  texts.specification = upper_ascii(trim_white_space(spec_));
  texts.estimated = valid_;
  texts.variableLabels = !expression;
  // An expression is labelled by the coefficient names found in the computation, a list by the
  // labels stored with its estimates.
  texts.labels = expression ? out.coefNames : results_.labels;
  return true;
}

// Returns a summary table, a sheet or a graph that the caller then owns, or null. The error state
// has to be checked even with a result, because asking for both t and g returns the graph with an
// error pending.
object* Equation::DerivativeView(bool gradients, const CommandOptions& options, vstring* commandOut) {
  if (ErrorCode() != 0) return nullptr;
  workfile* page = Page();
  if (!page) {
    SetError(kErrNoWorkfile);
    return nullptr;
  }
  // The letters "t" (spreadsheet) and "g" (graphs), either case.
  const bool sheet = options.Switch("t") > 0;
  const bool graph = options.Switch("g") > 0;
  NlsDerivativeData data;
  DerivativeTableTexts texts;
  if (!DerivativeData(*page, gradients, false, data, texts)) return nullptr;
  // An unnamed equation gives an empty base, and then commandOut is left untouched in each branch
  // below.
  const std::string base = GetName().isNull() ? std::string() : GetName().str() + (gradients ? ".grads" : ".derivs");
  if (!sheet && !graph) {
    std::unique_ptr<DenseTable> table =
        gradients ? GradientSummaryTable(data, texts) : DerivativeSpecTable(data, texts);
    if (table && commandOut && !base.empty()) *commandOut = vstring(base);
    return table.release();
  }
  // The series by observation: coefficient names for derivatives, labels for gradients.
  const std::vector<std::string>& names = gradients ? texts.labels : data.coefNames;
  const std::vector<std::vector<double>>& values = gradients ? data.gradients : data.derivatives;
  const std::string title = gradients ? "Gradients of the Objective Function" : "Derivatives of the Equation Specification";
  if (graph) {
    GraphSourceData source;
    source.columns = values;
    source.names = names;
    for (int t : data.obs) source.obsLabels.push_back(page->ObsText(t).str());
    // The columns hold one value per observation used, not per page row, so the graph gets a
    // sample that simply counts those observations. With 40 used rows on a page of 100 it has 40
    // rows. The source keeps its address, so it must outlive the build.
    const vsample rows(static_cast<int>(data.obs.size()));
    source.sample = &rows;
    GraphSourceInfo info;
    info.seriesCount = static_cast<int>(names.size());
    info.workfileSeries = false;
    GraphCommandSettings settings;
    const std::uint64_t word =
        parse_graph_command_options(graph_view_code("LINE"), GraphCommandWords{{"m"}, std::string()}, info, settings);
    std::unique_ptr<Graph> g = word ? build_graph_from_data(word, settings, source) : nullptr;
    if (g) g->SetTitle(title, 0, 1);
    // Both t and g: the graph is built, and the options are reported as wrong.
    if (sheet) SetErrorText(kErrSyntax, vstring(), vstring("in options"));
    if (g && commandOut && !base.empty()) *commandOut = vstring(base + "(g)");
    return g.release();
  }
  // One column more than there are coefficients, for the observation labels. The four extra rows
  // are the title, a line, the header and a second line, so 3 coefficients over 20 observations
  // make 4 columns by 24 rows.
  auto table = std::make_unique<DenseTable>(static_cast<int>(names.size()) + 1, static_cast<int>(data.obs.size()) + 4, 120);
  int row = 0;
  table->PutString(0, row++, title, 0);
  table->SetRowLineFlag(row++, 1);
  table->PutString(0, row, "obs", cellflag::kJustLeft);
  for (size_t j = 0; j < names.size(); ++j)
    table->PutString(static_cast<int>(j) + 1, row, names[j], cellflag::kJustRight);
  ++row;
  table->SetRowLineFlag(row++, 1);
  // Here i is a position in data.obs, which also indexes the value columns, while data.obs[i] is
  // the page row and serves only to find the label.
  for (size_t i = 0; i < data.obs.size(); ++i, ++row) {
    table->PutString(0, row, page->ObsText(data.obs[i]).str(), cellflag::kJustLeft);
    for (size_t j = 0; j < names.size(); ++j)
      table->PutNumber(static_cast<int>(j) + 1, row, values[j][i], -9, cellflag::kJustRight);
  }
  // An error raised while filling the sheet discards it, since the table is still owned here.
  if (ErrorCode() != 0) return nullptr;
  if (commandOut && !base.empty()) *commandOut = vstring(base + "(t)");
  return table.release();
}

// Computes the data, stores the series, annotates them and then groups them if asked. A failure
// while grouping comes after the series were made and does not remove them.
bool Equation::MakeDerivativeSeriesProc(bool gradients, const CommandOptions& options, const vstring& names) {
  if (ErrorCode() != 0) return false;
  workfile* page = Page();
  if (!page) {
    SetError(kErrNoWorkfile);
    return false;
  }
  NlsDerivativeData data;
  DerivativeTableTexts texts;
  if (!DerivativeData(*page, gradients, false, data, texts)) return false;
  std::vector<std::string> made;
  if (!MakeDerivativeSeries(*page, data, gradients, names.str(), made)) return false;
  const std::string procedure = gradients ? ".makegrads" : ".makederivs";
  // The names in made are taken to be in coefficient order, so the first one is remarked as
  // belonging to coefficient 1. A name that can't be found is skipped without shifting the numbers
  // of the others.
  for (size_t i = 0; i < made.size(); ++i) {
    nobject* s = page->FindObject(vstring(made[i]), 0, false);
    if (!s) continue;
    s->AddHistory(vstring(procedure), false);
    std::string remark = std::string(gradients ? "Gradients" : "Derivatives") + " of coefficient " + std::to_string(i + 1);
    if (!GetName().isNull()) remark += " from equation " + GetName().str();
    s->AddRemark(vstring(remark));
  }
  const std::string group = upper_ascii(options.Value("n"));
  if (!group.empty()) {
    auto list = std::make_unique<series_list>(page);
    for (const std::string& name : made) list->AddSpec(vstring(name), ListParseOptions());
    if (ErrorCode() != 0) return false;
    // The list gives up its ownership at this call, so it must not be used afterwards.
    if (!store_object_beside(*this, list.release(), vstring(group), true, false, vstring(), false, vstring()))
      return false;
  }
  return ErrorCode() == 0;
}
