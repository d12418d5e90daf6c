/*
 * Draws the mean or median across cross-sections, period by period, as one centre line per series,
 * with optional bands around it. panel_period_statistic reduces the cross-sections to one value
 * per row, and the band builders use it for their edges. build_panel_summary_graph lays the
 * columns out per series as the centre followed by two edges for each band, and later finds every
 * element again by that stride. The number of bands returned by mean_bands and median_bands must
 * therefore agree with panel_band_count, or styles would land on the wrong elements.
 */
#include "output/graph_commands/panel_summary_graphs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/errors/error_state.h"
#include "data/workfile/match_merge/contraction.h"
#include "output/graph/attributes/gr_attributes.h"
#include "output/graph/attributes/gr_elem_style.h"
#include "output/graph/attributes/gr_mixed_layer_info.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/layer_type_codes.h"
#include "output/graph/render/colour_grey.h"
#include "output/graph/render/hls_colour.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr std::uint64_t kBandLayerWord = kTypeAreaBand | kTypeMixedBit | kTypeBuiltMixedBit;
constexpr double kCentreWidthPoints = 0.75;
constexpr int kNoSymbol = kHiddenBit;
constexpr int kSymbolSize = 2;

struct BandEdges {
  std::string legend;
  std::vector<double> first, second;
};

// Twelve significant digits hide the binary rounding error of values such as 1 - 0.35, which
// prints as 0.65, and a whole multiplier prints without decimals, as in "+/- 2 S.D.".
std::string number_text(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.12g", x);
  return buf;
}

std::string quantile_legend(double p) { return number_text(p) + ", " + number_text(1 - p) + " Quantiles"; }

bool valid(double x) { return !IsNA(x) && std::isfinite(x); }

// centre + multiplier * spread and its mirror 2 * centre - that, NA where either is missing.
BandEdges sd_band(const std::vector<double>& mean, const std::vector<double>& sd, double multiplier) {
  BandEdges b;
  b.legend = "+/- " + number_text(multiplier) + " S.D.";
  for (size_t t = 0; t < mean.size(); ++t) {
    const bool ok = valid(mean[t]) && valid(sd[t]);
    const double upper = ok ? multiplier * sd[t] + mean[t] : dNA;
    b.first.push_back(upper);
    // A mean of 10, a deviation of 2 and a multiplier of 1.5 give 13 above and 20 - 13 = 7 below.
    b.second.push_back(ok ? 2 * mean[t] - upper : dNA);
  }
  return b;
}

BandEdges quantile_band(const PanelGraphSource& source, int series, double first, double second, std::string legend) {
  BandEdges b;
  b.legend = std::move(legend);
  b.first = panel_period_statistic(source, series, kContractQuantile, first);
  b.second = panel_period_statistic(source, series, kContractQuantile, second);
  return b;
}

std::vector<BandEdges> mean_bands(const PanelGraphSource& source, int series, int kind, const std::vector<double>& mean) {
  if (panel_band_count(kPanelMean, kind) == 0) return {};
  const std::vector<double> sd = panel_period_statistic(source, series, kContractSd, dNA);
  // Kinds 1 to 3 are the multiplier itself. Kind 4 is the fan, whose three bands share the
  // deviations computed once above.
  if (kind < 4) return {sd_band(mean, sd, kind)};
  return {sd_band(mean, sd, 1.5), sd_band(mean, sd, 1), sd_band(mean, sd, 0.5)};
}

std::vector<BandEdges> median_bands(const PanelGraphSource& source, int series, int kind) {
  if (panel_band_count(kPanelMedian, kind) == 0) return {};
  if (kind == 5) {
    BandEdges b;
    b.legend = "Min. Max";
    b.first = panel_period_statistic(source, series, kContractMax, dNA);
    b.second = panel_period_statistic(source, series, kContractMin, dNA);
    return {b};
  }
  if (kind == 7) {
    std::vector<BandEdges> fan;
    // The fan runs from the widest band, 0.05 to 0.95, to the narrowest, 0.35 to 0.65, and this
    // position later picks the fill colour. The lower edge comes first here, whereas a single
    // quantile band starts with its upper edge.
    for (double p : {0.05, 0.1, 0.35}) fan.push_back(quantile_band(source, series, p, 1 - p, quantile_legend(p)));
    return fan;
  }
  // Indexed by band kind. Entries 0 and 5 just hold places, since those kinds have returned above,
  // as has kind 7, which would lie past the end. Kind 2 gives the 0.9 and 0.1 quantiles.
  static const double kTail[] = {0, 0.25, 0.1, 0.05, 0.025, 0, 0.005};
  const double m = kTail[kind];
  return {quantile_band(source, series, 1 - m, m, quantile_legend(m))};
}

// The fill of a single band: its line's colour lightened, or darkened when already light.
std::uint32_t band_fill_colour(std::uint32_t line) {
  std::uint16_t h = 0, l = 0, s = 0;
  RGBToHLS(line, &h, &l, &s);
  return l <= 200 ? colour_blend_white(line, 0.35) : colour_blend_black(line, 0.5);
}

bool bands_allowed(std::uint64_t word) { return TypeCodeOf(word) == kTypeLine; }

void set_legend_shown(Graph& g, bool shown) {
  auto& attr = g.GetAttributes()->legend.attr;
  attr = shown ? static_cast<std::uint8_t>(attr | kLegendShown) : static_cast<std::uint8_t>(attr & ~kLegendShown);
}

}  // namespace

// The highest kind of each mode is a fan of three bands and the lower ones draw a single band:
// mean 4 gives 3, median 4 gives 1, mean 5 gives 0. The band builders rely on the 0 for kinds out
// of range, which keeps the tail table's index within bounds.
int panel_band_count(int mode, int bandKind) {
  const int highest = mode == kPanelMedian ? 7 : mode == kPanelMean ? 4 : 0;
  if (bandKind <= 0 || bandKind > highest) return 0;
  return bandKind == highest ? 3 : 1;
}

// Gathers the valid values of one series in each row and reduces them to a single number; a row
// with none stays NA. The row count comes from the first cross-section, so every other one must
// have at least as many rows.
std::vector<double> panel_period_statistic(const PanelGraphSource& source, int series, int method,
                                           double probability) {
  const size_t rows = source.sections.empty() ? 0 : source.sections[0].columns[static_cast<size_t>(series)].size();
  const int n = static_cast<int>(source.sections.size());
  std::vector<double> values(static_cast<size_t>(n));
  std::vector<int> scratch(static_cast<size_t>(n));
  ContractSpec spec;
  spec.method = method;
  spec.naHandling = kContractNASkip;
  spec.quantile = probability;
  std::vector<double> out(rows, dNA);
  for (size_t t = 0; t < rows && !ErrorCode(); ++t) {
    int present = 0;
    for (const PanelSection& s : source.sections) {
      const double x = s.columns[static_cast<size_t>(series)][t];
      // Valid values are packed at the front of the buffer, so the first `present` entries are
      // exactly this row's observations and leftovers of earlier rows are not read.
      if (valid(x)) values[static_cast<size_t>(present++)] = x;
    }
    if (present == 0) continue;
    // Tail quantiles of few cross-sections are the extremes rather than missing: the
    // probability is held where the quantile position stays within the observations.
    if (method == kContractQuantile)
      spec.quantile = std::clamp(probability, 0.5 / present, (present - 0.5) / present);
    // With 5 values a probability of 0.025 has become 0.5 / 5 = 0.1 by now, and 0.975 has become
    // 0.9; with one value both are 0.5 and the band closes to a point. The clamp starts from the
    // requested probability in each row, so a sparse row does not affect the next.
    out[t] = ContractNumeric(present, values.data(), nullptr, spec, 0, scratch.data(), false);
  }
  return out;
}

std::unique_ptr<Graph> build_panel_summary_graph(std::uint64_t typeWord, PanelMethod method,
                                                 const PanelGraphSource& source) {
  if (ErrorCode() || source.sections.empty()) return nullptr;
  const bool median = method.mode == kPanelMedian;
  // Kinds other than line graphs drop the band request here, so the column stride, the band
  // builders and the styling below all see the same kind 0.
  const int kind = bands_allowed(typeWord) ? method.bandKind : 0;
  const int bands = panel_band_count(method.mode, kind);
  // One centre plus two edges per band: 1, 3 or 7 columns.
  const int perSeries = 2 * bands + 1;
  // A layer holds at most GraphLayer::kMaxSeries columns: series whose columns would not fit are left out.
  const int n = std::min(static_cast<int>(source.names.size()), GraphLayer::kMaxSeries / perSeries);
  const std::string word = median ? "Median" : "Mean";

  GraphData data;
  data.sample = source.sample;
  std::vector<std::vector<BandEdges>> seriesBands;
  for (int j = 0; j < n && !ErrorCode(); ++j) {
    std::vector<double> centre = panel_period_statistic(source, j, median ? kContractMedian : kContractMean, dNA);
    // The mean bands read `centre`, so they have to be built before it is moved into the data.
    seriesBands.push_back(median ? median_bands(source, j, kind) : mean_bands(source, j, kind, centre));
    data.columns.push_back(std::move(centre));
    data.names.push_back(n > 1 ? word + " " + source.names[static_cast<size_t>(j)] : word);
    // The edge vectors are moved out of seriesBands. The styling loop later needs just the number
    // of bands from it, so their contents must not be used after this.
    for (BandEdges& b : seriesBands.back()) {
      data.columns.push_back(std::move(b.first));
      data.names.push_back(b.legend);
      data.columns.push_back(std::move(b.second));
      data.names.emplace_back();
    }
  }
  if (ErrorCode()) return nullptr;

  std::unique_ptr<Graph> graph;
  if (bands == 0) {
    graph = std::make_unique<Graph>(typeWord, nullptr, nullptr);
    graph->AddDataLayers(data);
  } else {
    // The centre lines in one layer, every band's edges in a band layer drawn beneath them.
    graph = std::make_unique<Graph>(typeWord | kTypeMixedBit | kTypeBuiltMixedBit, nullptr, nullptr);
    GrAttributes& a = *graph->GetAttributes();
    a.mixedInfo.assign(2, GrAttributes::MixedLayerEntry{});
    a.mixedInfo[0].typeWord = typeWord | kTypeMixedBit | kTypeBuiltMixedBit;
    a.mixedInfo[1].typeWord = kBandLayerWord;
    // Every column at a multiple of perSeries is a centre line and the rest are edges: with one
    // band, columns 0, 3 and 6 go to the first entry and 1, 2, 4 and 5 to the second.
    for (int c = 0; c < static_cast<int>(data.columns.size()); ++c)
      a.mixedInfo[c % perSeries == 0 ? 0 : 1].elements.push_back(c);
    a.mixedLinesLast = true;
    mixed_layers::ApplyLinesLast(a);
    graph->AddLayersOfMixedInfo(data);
  }
  // The defaults go in first, so that the colours, widths and fills set below are not overwritten
  // by them.
  graph->InitElementDefaults(false, true);
  if (ErrorCode()) return nullptr;

  GrAttributes& a = *graph->GetAttributes();
  for (int j = 0; j < n; ++j) {
    const int c = j * perSeries;
    // Line colours repeat after ten series.
    const std::uint32_t colour = GrElemStyle(j % 10).lineColor;
    // XY means keep their symbols: a scatter of hidden symbols would show nothing.
    if (!IsXYWord(typeWord)) graph->SetElemStyle(c, colour, 0, kCentreWidthPoints, kNoSymbol, kSymbolSize, -1);
    const std::vector<BandEdges>& b = seriesBands[static_cast<size_t>(j)];
    for (int l = 0; l < static_cast<int>(b.size()); ++l) {
      // Band l has its edges at this column and the next. With three bands, series 1 starts at
      // column 7 and its last band at 7 + 1 + 4 = 12. The fill is set on the first edge's element.
      const int first = c + 1 + 2 * l;
      GrElemStyle* style = a.GetElem(first, true);
      if (bands == 3) {
        // A mean fan gets coloured edge lines; a median fan is given fills alone.
        if (!median)
          for (int edge : {first, first + 1})
            graph->SetElemStyle(edge, GrElemStyle(l % 10).lineColor, 1, kCentreWidthPoints, kNoSymbol, kSymbolSize, -1);
        style->fillColor = kPanelFanColours[l];
      } else {
        style->fillColor = band_fill_colour(colour);
        // Rounds the opacity to a whole step of 1/255, so 0.5 becomes 128/255.
        style->SetFillOpacity(std::round(std::clamp(style->FillOpacity(), 0.0f, 1.0f) * 255) / 255);
      }
    }
  }
  if (bands == 3) a.fillAttr &= static_cast<std::uint16_t>(~kFillOutlineBands);
  // Patterned lines, so that the dashed fan edges stay dashed in colour too.
  a.frame.solidLines = 0;
  a.frame.patternLines = 1;

  // One series without bands is a single line that the title can name in full, as in "Mean of" and
  // the series name. With more elements the legend tells them apart and the title names the
  // source.
  const bool legend = n > 1 || bands > 0;
  set_legend_shown(*graph, legend);
  if (n == 1 && !legend) graph->SetTitle(word + " of " + source.names[0], 0, 1);
  else graph->SetTitle(source.sourceName, 0, 1);
  graph->Invalidate();
  return graph;
}
