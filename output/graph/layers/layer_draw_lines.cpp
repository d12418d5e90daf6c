// Line, dot, spike, XY and XY pair drawing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <strings.h>
#include <vector>

#include "output/graph/layers/layer_draw_support.h"
#include "output/graph/layers/obs_position_map.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph/render/graph_dc.h"

using namespace layer_draw;

namespace {

// The values of a layer's weight series as bubble sizes.
class SeriesSizes final : public SymbolSizeSource {
 public:
  explicit SeriesSizes(const GrSeries& weights) : weights_(weights) {}
  double ValueAt(int obs) const override {
    return weights_.IsMissing(obs) ? std::numeric_limits<double>::quiet_NaN() : weights_.RawValue(obs);
  }

 private:
  const GrSeries& weights_;
};

// Sizes the line's symbols by the weights: the largest absolute weight gets the reference size.
void SizeBubbles(GraphLine& line, const SeriesSizes& sizes, const GrElemStyle& style, int rows) {
  if (!line.symbol) return;
  double lo = 0, hi = 0, largest = 0;
  bool any = false;
  for (int t = 0; t < rows; ++t) {
    const double v = sizes.ValueAt(t);
    if (!std::isfinite(v)) continue;
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    largest = std::max(largest, std::fabs(v));
    any = true;
  }
  if (!any || largest == 0) largest = 1;
  line.symbol->SetScaleCode(style.bubbleScale);
  line.symbol->SetAutoSeriesSize(&sizes, style.bubbleMethod, lo, hi, largest);
  line.symbol->SetLineSize(line.penWidth / 2 + 1, line.geometric);
}

// Strokes the runs of present points of one series as a path, then draws its symbols on top.
// Missing points break the line unless connectGaps is set.
// Draws the runs of present points as splines of the line's tension (the "line smooth" setting).
void StrokeSmoothRuns(GraphPath& line, const std::vector<std::vector<DevicePoint>>& runs) {
  for (const auto& run : runs) {
    if (run.size() < 2) continue;
    for (size_t i = 1; i < run.size(); ++i) {
      const DevicePoint before = i >= 2 ? run[i - 2] : DevicePoint{0, 0};
      const DevicePoint after = i + 1 < run.size() ? run[i + 1] : DevicePoint{0, 0};
      line.DrawSpline(run[i - 1].x, run[i - 1].y, run[i].x, run[i].y, before.x, before.y, after.x, after.y, "", false);
    }
  }
  line.DrawPath();
}

// The symbol kinds that draw the observation label beside the point.
bool LabelsOn(const GrElemStyle& style) {
  const int kind = style.symbol & 0x7F;
  return !style.SymbolHidden() && kind >= 12 && kind <= 14;
}

// The observation-label font of the graph, in the element's line colour (black when the graph's
// data labels do not use it), while labels are drawn.
class PointLabelFont {
 public:
  PointLabelFont(Graph& graph, const GrElemStyle& style, bool dataLabels) : graph_(graph) {
    auto saved = std::move(graph.font);
    graph.font = std::make_unique<GrFont>(graph.GetAttributes()->obsFont);
    graph.SelectFont(0);
    graph.font = std::move(saved);
    if (graph.Device()) {
      const bool lineColour = !dataLabels || graph.GetAttributes()->labelUseLineColor;
      graph.Device()->SetTextColor(lineColour ? style.lineColor : 0);
      // Labels may run past the data area; the points themselves stay inside it.
      graph.Device()->ResetClip();
    }
  }
  ~PointLabelFont() {
    graph_.ReleaseFont();
    if (graph_.Device()) graph_.Device()->ClipRect(graph_.GetPlotRect(false, 1), 1);
  }
  PointLabelFont(const PointLabelFont&) = delete;
  PointLabelFont& operator=(const PointLabelFont&) = delete;

 private:
  Graph& graph_;
};

// The data label of point t of n, series s: none where the label mode leaves the point out, else
// the graph's label text with its @XLABEL(), @YLABEL() and @LEGEND() replaced, or the
// observation label when the graph sets no text. Walks without one series (s = -1: time lines,
// XY) label every point with its observation label.
std::string DataLabel(const GraphLayer& layer, int t, int n, int s) {
  if (s < 0) return layer.PointLabel(t);
  const GrAttributes& a = *layer.graph->GetAttributes();
  if (!(a.labelMode == 0 || (a.labelMode == 1 && t == 0) || (a.labelMode == 2 && t == n - 1))) return std::string();
  if (a.labelString.empty()) return layer.PointLabel(t);
  std::string value;
  if (s < static_cast<int>(layer.series.size()) && !layer.series[s]->IsMissing(t)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", layer.series[s]->RawValue(t));
    value = buf;
  }
  const std::pair<const char*, std::string> fields[] = {
      {"@XLABEL()", layer.PointLabel(t)}, {"@YLABEL()", value}, {"@LEGEND()", layer.LegendText(s)}};
  std::string out;
  for (size_t i = 0; i < a.labelString.size();) {
    bool replaced = false;
    for (const auto& [word, text] : fields) {
      const size_t len = std::strlen(word);
      if (i + len <= a.labelString.size() && strncasecmp(a.labelString.c_str() + i, word, len) == 0) {
        out += text;
        i += len;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += a.labelString[i++];
  }
  return out;
}

// An element with a colour map draws each symbol in the map's colour of its observation.
void UseColourMap(GraphLine& line, const GrElemStyle& style, const Graph& graph) {
  if (!style.colourMap || !line.symbol) return;
  auto mapped = std::make_unique<MultiColorGraphSymbol>(&graph, style.colourMap.get(), style.EffectiveLineAlpha(&graph),
                                                        line.symbol->code, line.widthPoints);
  mapped->SetSize(line.symbol->sizeCode);
  mapped->device = line.symbol->device;
  mapped->SetSwapXY(line.symbol->swapXY);
  mapped->SetLineSize(line.penWidth / 2 + 1, line.geometric);
  line.symbol = std::move(mapped);
}

// What a walk's point function answers: a missing point breaks the line (unless gaps are
// connected); a skipped one is left out without breaking it.
constexpr int kPointMissing = 0, kPointPresent = 1, kPointSkipped = 2;

// Lines on the observation axis start a new piece after each gap of a segmented sample
// (breaks, null for XY walks).
template <typename PointAt>
void StrokeSeries(GraphPath& line, const GrElemStyle& style, int n, PointAt pointAt, bool connectGaps,
                  const GraphLayer& layer, const Frame* breaks = nullptr, int s = -1) {
  const bool labels = LabelsOn(style) && layer.graph;
  const bool dataLabels = labels && s >= 0;
  const int labelPos = dataLabels ? layer.graph->GetAttributes()->labelPos : 21;
  const int labelMode = dataLabels ? layer.graph->GetAttributes()->labelMode : 0;
  std::unique_ptr<PointLabelFont> labelFont;
  for (int pass = 0; pass < 2; ++pass) {
    line.pathMode = pass == 0 ? GraphPath::kLinesOnly : GraphPath::kSymbolsOnly;
    if (pass == 0 && style.LineHidden()) continue;
    if (pass == 1 && style.SymbolHidden()) continue;
    if (pass == 0 && line.tension > 0) {
      std::vector<std::vector<DevicePoint>> runs(1);
      for (int t = 0; t < n; ++t) {
        DevicePoint p;
        if (breaks && breaks->BreakBefore(t) && !runs.back().empty()) runs.emplace_back();
        const int got = pointAt(t, &p);
        if (got == kPointSkipped) continue;
        if (got == kPointMissing || layer.Filtered(t)) {
          if (!connectGaps && !runs.back().empty()) runs.emplace_back();
          continue;
        }
        runs.back().push_back(p);
      }
      StrokeSmoothRuns(line, runs);
      continue;
    }
    bool down = false;
    for (int t = 0; t < n; ++t) {
      DevicePoint p;
      if (breaks && breaks->BreakBefore(t)) down = false;
      const int got = pointAt(t, &p);
      if (got == kPointSkipped) continue;
      if (got == kPointMissing || layer.Filtered(t)) {
        if (!connectGaps) down = false;
        continue;
      }
      const std::string label = pass == 1 && labels ? DataLabel(layer, t, n, s) : std::string();
      if (!label.empty() && !labelFont) labelFont = std::make_unique<PointLabelFont>(*layer.graph, style, dataLabels);
      if (!down) {
        line.MoveTo(p.x, p.y);
        down = true;
        if (pass == 1) line.Point(p.x, p.y, label, t, labelPos, labelMode);
        continue;
      }
      line.Point(p.x, p.y, label, t, labelPos, labelMode);
    }
    if (pass == 0) line.DrawPath();
  }
}

bool ConnectGaps(const Graph& graph) { return graph.GetAttributes()->dates.sampleBreaks & 0x02; }

}  // namespace

void GraphLayer::DrawLines(int only, int from) {
  const Frame frame = FrameOf(*graph);
  for (int j = from; j < ElementCount(); ++j) {
    const int s = ElementAt(j);
    if (s < 0 || s >= static_cast<int>(series.size()) || (only >= 0 && s != only)) continue;
    const GrSeries& gs = *series[s];
    const GrElemStyle* style = StyleOf(s);
    if (!style) continue;
    GrElemStyle shown = *style;
    if (Code() == kTypeDot) {
      shown.pattern |= kHiddenBit;
      shown.symbol &= static_cast<std::uint8_t>(~kHiddenBit);
    }
    auto line = LineFor(*graph, shown, only >= 0);
    UseColourMap(*line, shown, *graph);
    line->SetSwapXY(frame.rotated);
    StrokeSeries(*line, shown, rows, [&](int t, DevicePoint* p) {
      if (BreakRequested(t)) return false;
      const int y = gs.PositionAt(t);
      if (IsMissingCoordinate(y)) return false;
      *p = {frame.ObsX(t), y};
      return true;
    }, ConnectGaps(*graph), *this, &frame, s);
  }
}

void GraphLayer::DrawTimeLines(int only) {
  const Frame frame = FrameOf(*graph);
  // Points beyond the data area are left out without breaking the line.
  const int low = frame.data.left - 1, high = frame.data.right + 1;
  for (int j = 0; j < ElementCount() && j < static_cast<int>(series.size()); ++j) {
    if (only >= 0 && j != only) continue;
    const GrSeries& gs = *series[j];
    const GrElemStyle* style = StyleOf(j);
    if (!style) continue;
    auto line = LineFor(*graph, *style, only >= 0);
    const ObsPositionMap map(gs);
    StrokeSeries(*line, *style, rows, [&](int t, DevicePoint* p) {
      if (BreakRequested(t) || !gs.Included(t)) return kPointMissing;
      const int x = map.Position(t);
      if (IsMissingCoordinate(x)) return kPointMissing;
      if (x < low || x > high) return kPointSkipped;
      const int y = gs.PositionAt(t);
      if (IsMissingCoordinate(y)) return kPointMissing;
      *p = {x, y};
      return kPointPresent;
    }, ConnectGaps(*graph), *this);
  }
}

void GraphLayer::DrawSpikes(int only) {
  const Frame frame = FrameOf(*graph);
  const int n = ElementCount();
  const bool stacked = TypeWord() & kTypeStackedBit;
  const double slot = frame.obs->step;
  for (int j = 0; j < n; ++j) {
    const int s = ElementAt(j);
    if (s < 0 || s >= static_cast<int>(series.size()) || (only >= 0 && s != only)) continue;
    const GrSeries& gs = *series[s];
    const GrElemStyle* style = StyleOf(s);
    if (!style) continue;
    GrElemStyle shown = *style;
    shown.pattern &= static_cast<std::uint8_t>(~kHiddenBit);
    shown.pattern = 0;
    auto line = LineFor(*graph, shown, only >= 0);
    line->pathMode = GraphPath::kLinesOnly;
    line->SetSwapXY(frame.rotated);
    const int base = BaseCoordinate(*graph, gs);
    // Unstacked spikes of one observation stand side by side within its slot.
    const double offset = stacked || n == 1 ? 0 : (j - (n - 1) / 2.0) * slot * 0.6 / n;
    for (int t = 0; t < rows; ++t) {
      if (BreakRequested(t) || Filtered(t)) continue;
      const int y = gs.PositionAt(t);
      if (IsMissingCoordinate(y) || gs.IsMissing(t)) continue;
      const int from = StackStart(gs, t, base, stacked);
      const int x = static_cast<int>(frame.obs->Position(t) + offset + 0.5);
      line->MoveTo(x, from);
      line->LineTo(x, y);
    }
    line->DrawPath();
    if (!style->SymbolHidden()) {
      line->pathMode = GraphPath::kSymbolsOnly;
      for (int t = 0; t < rows; ++t) {
        const int y = gs.PositionAt(t);
        if (IsMissingCoordinate(y) || Filtered(t)) continue;
        line->DrawSymbolAt(static_cast<int>(frame.obs->Position(t) + offset + 0.5), y, true, t);
      }
    }
  }
}

void GraphLayer::DrawXY(int only) {
  const int xs = FindXElement();
  if (xs < 0) return;
  const GrSeries& gx = *series[xs];
  const bool step = TypeWord() & kTypeStepBit;
  // Bubbles: the last series sizes the symbols of every other one.
  const int weight = (TypeWord() & kTypeBubbleBit) && series.size() >= 3 ? static_cast<int>(series.size()) - 1 : -1;
  std::unique_ptr<SeriesSizes> sizes;
  if (weight >= 0) sizes = std::make_unique<SeriesSizes>(*series[weight]);
  for (int j = 0; j < ElementCount(); ++j) {
    const int s = ElementAt(j);
    if (s == xs || s == weight || s < 0 || s >= static_cast<int>(series.size()) || (only >= 0 && s != only)) continue;
    const GrSeries& gy = *series[s];
    const GrElemStyle* style = StyleOf(s);
    if (!style || style->inUse == 2) continue;
    auto line = LineFor(*graph, *style, only >= 0);
    if (sizes) SizeBubbles(*line, *sizes, *style, rows);
    int lastY = 0;
    bool have = false;
    StrokeSeries(*line, *style, rows, [&](int t, DevicePoint* p) {
      if (BreakRequested(t)) return false;
      const int x = gx.PositionAt(t), y = gy.PositionAt(t);
      if (IsMissingCoordinate(x) || IsMissingCoordinate(y)) {
        have = false;
        return false;
      }
      if (step && have && line->pathMode == GraphPath::kLinesOnly) line->LineTo(x, lastY);
      lastY = y;
      have = true;
      *p = {x, y};
      return true;
    }, false, *this);
  }
}

void GraphLayer::DrawXYPairs(int only) {
  // Bubble triples hold X, Y and the weight; without an element list the series run in threes.
  const bool triples = (TypeWord() & kTypeBubbleBit) != 0;
  const int n = ElementCount();
  const int stride = triples && elementList.empty() ? 3 : 2;
  for (int j = 0; j + 1 < n; j += stride) {
    const int sx = ElementAt(j), sy = ElementAt(j + 1);
    if (sy >= static_cast<int>(series.size()) || (only >= 0 && only != sx && only != sy)) continue;
    const GrSeries& gx = *series[sx];
    const GrSeries& gy = *series[sy];
    const GrElemStyle* style = StyleOf(sy);
    if (!style) continue;
    auto line = LineFor(*graph, *style, only >= 0);
    // Bubble triples: the series after each pair sizes its symbols.
    std::unique_ptr<SeriesSizes> sizes;
    if ((TypeWord() & kTypeBubbleBit) && sy + 1 < static_cast<int>(series.size())) {
      sizes = std::make_unique<SeriesSizes>(*series[sy + 1]);
      SizeBubbles(*line, *sizes, *style, rows);
    }
    StrokeSeries(*line, *style, rows, [&](int t, DevicePoint* p) {
      if (BreakRequested(t)) return false;
      const int x = gx.PositionAt(t), y = gy.PositionAt(t);
      if (IsMissingCoordinate(x) || IsMissingCoordinate(y)) return false;
      *p = {x, y};
      return true;
    }, false, *this);
  }
}
