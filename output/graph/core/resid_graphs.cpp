/*
 * Turns estimation results into styled line graphs. The residual graph fills itself on
 * construction: it asks its equation for residuals, masks them by the estimation sample, binds
 * them to the first layer and then renews the band lines, legends and styles. The two free
 * functions assemble a new graph from columns they are given and pass ownership of it to the
 * caller. Failures are reported through the error state, so a returned graph may be incomplete and
 * the caller has to check for an error.
 */
#include "output/graph/core/resid_graphs.h"

#include <cmath>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/graph/objects/shade_line_obj.h"
#include "platform/tabrixcommon/na.h"

// Inside the constructor the virtual call runs ResidGraph's own Build, not an override of a
// derived class. With an error already pending the graph stays empty until Build is called again.
ResidGraph::ResidGraph(const ResidualSource* eq, int mode)
    : Graph(kTypeLine, nullptr, nullptr),
      equation(eq),
      standardised(mode == 2),
      showActualFitted(mode == 0),
      noBand(eq && eq->NoResidualBand(mode == 2)) {
  if (!ErrorCode()) Build();
}

void ResidGraph::Build() {
  if (!equation) return;
  ResidGraphData data;
  // Any failure here returns before the graph is touched, so a failed rebuild keeps the previous
  // contents.
  if (!equation->MakeResiduals(standardised ? 3 : 0, data) || ErrorCode() || !data.sample) return;
  const int n = data.sample->Obs();
  const int rowsWanted = showActualFitted ? 3 : 1;
  // Rows start as NA, so an observation that fails the tests below leaves a gap in the line.
  std::vector<std::vector<double>> rows(rowsWanted, std::vector<double>(n, dNA));
  auto at = [](const std::vector<double>& v, int t) { return t < static_cast<int>(v.size()) ? v[t] : dNA; };
  for (int t = 0; t < n; ++t) {
    const double r = at(data.residual, t), a = at(data.actual, t);
    const bool in = t < static_cast<int>(data.inEstimation.size()) && data.inEstimation[t];
    if (showActualFitted) {
      // Fitted values are derived, not supplied: actual 10 with residual 2 gives 8. Outside the
      // estimation sample only the actual is kept.
      if (!IsNA(r) && !IsNA(a) && in) {
        rows[0][t] = r;
        rows[1][t] = a;
        rows[2][t] = a - r;
      } else {
        rows[1][t] = a;
      }
    } else if (!IsNA(r) && in) {
      rows[0][t] = r;
    }
  }
  GetAttributes()->dates.sampleBreaks = 2;
  GetAttributes()->lineSmooth &= 0x0F;
  GraphData columns;
  columns.columns = rows;
  columns.sample = data.sample.get();
  // A rebuild reuses the first layer, so repeated calls do not stack layers.
  GraphLayer* layer = LayerCount() > 0 ? Layer(0) : NewLayer(kTypeLine, kAppendLayer);
  layer->BindData(columns);
  // Old band and zero lines must go before new ones are added. Walking down from the last child
  // keeps a deletion from shifting the indexes still to be visited.
  for (int i = ChildCount() - 1; i >= kFixedPlaces; --i)
    if (GetChild(i) && GetChild(i)->GetKind() == kKindShadeLine) DeleteChild(i);
  // Standardised residuals have unit spread, so their band is simply -1 to 1.
  const double s = standardised ? 1 : equation->BandWidth();
  if (!noBand && !IsNA(s)) {
    AddLineObj(kAxisLeft, s, 0, 1, 0.25f);
    AddLineObj(kAxisLeft, -s, 0, 1, 0.25f);
  }
  AddLineObj(kAxisLeft, 0, 0, 0, 0.5f);
  std::string residualName = "Residual";
  const std::string dependent = equation->DependentName();
  if (!showActualFitted && dependent.size() < 40 && !dependent.empty()) residualName = dependent + " Residuals";
  // The delivered kind, not the requested one, decides here, and it overrides the name built from
  // the dependent variable.
  if (data.kind == 3)
    residualName = equation->PearsonResiduals() ? "Standardized (Pearson) Residuals" : "Standardized Residuals";
  if (data.kind == 2) residualName = "Generalized Residuals";
  SetElemLegend(0, residualName);
  if (showActualFitted) {
    SetElemLegend(1, "Actual");
    SetElemLegend(2, "Fitted");
  }
  legendsEdited = false;
  GetAttributes()->frame.attr &= static_cast<std::uint16_t>(~kFrameTransparent);
  InitElementDefaults(false, true);
  for (int i = 0; i < rowsWanted; ++i) SetElemStyle(i, GetElemColor(i), i, 0.75, 128, 2, -1);
  // Actual and fitted take the right scale, so the residual and its band keep a scale of their own.
  if (showActualFitted)
    for (int i = 1; i < rowsWanted; ++i) layer->SetScaleSelect(i, kAxisRight);
  Invalidate();
}

// Columns beyond kMaxSubGraphs are dropped. The names are split at white space, one word per
// column, and a column without a word gets a title of the suffixes alone.
Graph* MakeMultipleResidGraph(const std::vector<std::vector<double>>& residuals, const std::string& names,
                              const std::vector<double>* standardErrors, const vsample* sample, double standardError,
                              bool structural, bool errors) {
  auto multiple = std::make_unique<Graph>(kTypeMultipleBit, nullptr, nullptr);
  const int n = std::min<int>(static_cast<int>(residuals.size()), Graph::kMaxSubGraphs);
  std::istringstream words(names);
  for (int i = 0; i < n && !ErrorCode(); ++i) {
    auto* sub = new Graph(kTypeLine, multiple.get(), nullptr);
    multiple->AddChild(sub);
    GraphData data;
    data.columns = {residuals[i]};
    data.sample = sample;
    sub->AddDataLayers(data);
    sub->InitElementDefaults(false, false);
    // A column without an entry of its own in standardErrors falls back to the common
    // standardError.
    const double x = standardErrors && i < static_cast<int>(standardErrors->size()) ? (*standardErrors)[i]
                                                                                    : standardError;
    if (!IsNA(x)) {
      if (std::abs(x) > 1e37) {
        // The current sub-graph still gets its zero line and title; the loop condition then stops
        // before the next column.
        SetError(kErrGraphicsOverflow);
      } else {
        sub->AddLineObj(kAxisLeft, x, 0, 1, 0.25f);
        sub->AddLineObj(kAxisLeft, -x, 0, 1, 0.25f);
      }
    }
    sub->AddLineObj(kAxisLeft, 0, 0, 0, 0.5f);
    std::string word;
    words >> word;
    sub->SetTitle(word + (structural ? " Structural" : "") + (errors ? " Errors" : " Residuals"), 0, 1);
  }
  multiple->Layout(-1);
  return multiple.release();
}

Graph* MakeForecastGraph(std::uint64_t typeWord, const std::vector<std::vector<double>>& series,
                         const std::vector<std::string>& names, const vsample* sample, GraphObject* parent,
                         bool actuals) {
  auto graph = std::make_unique<Graph>(typeWord, parent, nullptr);
  if (ErrorCode()) return graph.release();
  // Positions of the two band columns: d = 1 and e = 2 without actuals, 2 and 3 with them.
  const int c = actuals ? 1 : 0, d = c + 1, e = c + 2;
  std::vector<std::string> legends(series.size());
  if (!legends.empty()) legends[0] = names.empty() ? std::string() : names[0];
  if (actuals && legends.size() > 1) legends[1] = "Actuals";
  // Only the first band column gets a legend; the second keeps an empty one, so the pair is named
  // once.
  if (static_cast<int>(legends.size()) > d) {
    // The plus-minus sign (character 177 of the original code page) in UTF-8.
    legends[d] = "\xC2\xB1 2 S.E.";
  }
  GraphData data;
  data.columns = series;
  data.names = legends;
  data.sample = sample;
  graph->AddDataLayers(data);
  graph->InitElementDefaults(false, true);
  if (static_cast<int>(series.size()) > d) {
    graph->ApplyPresetStyle(0, 0);
    if (actuals) {
      graph->ApplyPresetStyle(1, 2);
      graph->SetElemPattern(1, 0);
    }
    // Both band lines take the same preset, so they look like one pair.
    graph->ApplyPresetStyle(d, 1);
    if (static_cast<int>(series.size()) > e) graph->ApplyPresetStyle(e, 1);
  }
  graph->Invalidate();
  return graph.release();
}
