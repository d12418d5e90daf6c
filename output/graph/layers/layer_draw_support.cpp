/*
 * Supplies the geometry and pens that layer drawing and hit testing both rely on, so a click is
 * tested against the shapes that were drawn. FrameOf fixes the logical rectangle and observation
 * axis for one pass. BaseCoordinate then gives the level from which StackStart and AreaEdgesAt
 * work out where a bar or area begins. Missing coordinates travel as sentinel values, so callers
 * test positions with IsMissingCoordinate before using them.
 */
#include "output/graph/layers/layer_draw_support.h"

#include <algorithm>
#include <cmath>

#include "output/graph/objects/line_geometry.h"
#include "output/graph/render/graph_dc.h"

namespace layer_draw {

Frame FrameOf(const Graph& graph) {
  Frame f;
  f.rotated = GraphIsXYType(graph);
  f.data = graph.GetPlotRect(f.rotated, 1);
  f.obs = &graph.GetObsAxis();
  return f;
}

bool IsMissingCoordinate(int c) { return c == kMissingCoordinate || c == kMissingPosition; }

void DrawSampleBreaks(Graph& graph, const Frame& frame, int observations) {
  const ObsSlotMap& map = frame.obs->slots;
  if (map.Mode() != SampleBreakMode::kSegment || !graph.Device()) return;
  GraphDC* dc = graph.Device();
  const double half = frame.obs->step / 2;
  bool selected = false;
  for (int t = 0; t < observations; ++t) {
    if (!map.BreakBefore(t)) continue;
    const double at = frame.obs->Position(t) - (map.SharedPositions() ? 0 : half);
    const int x = static_cast<int>(std::lround(at));
    // Compared in half slots: with a step of 20 and left at 100, a break at 109 is dropped and one
    // at 110 is drawn.
    if (x <= frame.data.left + half - 1 || x >= frame.data.right - half + 1) continue;
    // The grey pen is selected at the first line really drawn, so a sample without visible breaks
    // leaves the device's pen alone.
    if (!selected) dc->SelectGreyPen();
    selected = true;
    if (frame.rotated) {
      // These calls go straight to the device, so the logical x and y are exchanged here by hand.
      dc->MoveTo(frame.data.top, x);
      dc->LineTo(frame.data.bottom + 1, x);
    } else {
      dc->MoveTo(x, frame.data.top);
      dc->LineTo(x, frame.data.bottom + 1);
    }
  }
  if (selected) dc->SelectBlackPen();
}

int BaseCoordinate(const Graph& graph, const GrSeries& series) {
  const GrAxisAttr* axis = series.axisRecord;
  // Taken unrotated, unlike the rectangle in FrameOf; the series' own axis decides below whether
  // the base is a vertical or horizontal coordinate.
  const DeviceRect data = graph.GetPlotRect(false, 1);
  if (!axis || !axis->scale.valid) return data.bottom;
  const GrAxisScale& s = axis->scale;
  const bool vertical = series.styleNode && series.styleNode->axis <= kAxisRight;
  const int lowEnd = vertical ? (s.reversed ? data.top : data.bottom) : (s.reversed ? data.right : data.left);
  // Zero has no place on a log scale, so the end with the smallest values serves as the base.
  if (s.log) return lowEnd;
  if (s.rangeMin <= 0 && s.rangeMax >= 0) return s.DeviceCoordinate(0);
  if (s.rangeMin > 0) return lowEnd;
  // Only wholly negative ranges get here: for -10 to -2 on an unreversed vertical axis the base is
  // the top, and the shapes hang down from it.
  return vertical ? (s.reversed ? data.bottom : data.top) : (s.reversed ? data.left : data.right);
}

std::vector<int> AreaDrawOrder(const GraphLayer& layer) {
  const bool band = layer.Code() == kTypeAreaBand;
  const int n = layer.ElementCount();
  const int areas = band ? n / 2 : n;
  const bool topDown = !band && (layer.TypeWord() & kTypeStackedBit);
  std::vector<int> order;
  // Bands step by two elements: five series give 0 and 2, leaving the odd last one out. Three
  // stacked areas give 2, 1, 0.
  for (int k = 0; k < areas; ++k) order.push_back((topDown ? areas - 1 - k : k) * (band ? 2 : 1));
  return order;
}

bool AreaEdgesAt(const GraphLayer& layer, const Frame& frame, const GrSeries& gs, const GrSeries* other, int xs,
                 int base, int t, DevicePoint* upper, DevicePoint* lower) {
  const int y = gs.PositionAt(t);
  const int x = xs >= 0 ? layer.series[xs]->PositionAt(t) : frame.ObsX(t);
  int lowY = base;
  if (other) lowY = other->PositionAt(t);
  else if ((layer.TypeWord() & kTypeStackedBit) && !gs.stackBelow.empty()) lowY = gs.stackBelow.back()->PositionAt(t);
  // One missing coordinate rejects the row before either output is written, so callers must not
  // read the points after false.
  if (layer.Filtered(t) || IsMissingCoordinate(y) || IsMissingCoordinate(x) || IsMissingCoordinate(lowY)) return false;
  *upper = {x, y};
  *lower = {x, lowY};
  return true;
}

int StackStart(const GrSeries& series, int t, int base, bool stacked) {
  if (!stacked || series.stackBelow.empty()) return base;
  const int y = series.StackBasePositionAt(t);
  return IsMissingCoordinate(y) ? base : y;
}

std::unique_ptr<GraphPath> LineFor(Graph& graph, const GrElemStyle& style, bool highlighted) {
  const std::uint32_t colour = highlighted ? kHighlightColour : style.lineColor;
  double width = WidthPoints(style.lineWidth);
  // Highlighting only ever widens a line; one already thicker than six points keeps its width.
  if (highlighted) width = std::max(width, WidthPoints(6));
  const int alpha = highlighted ? 255 : style.EffectiveLineAlpha(&graph);
  auto line = std::make_unique<GraphPath>(&graph, colour, alpha, width, style.pattern, style.symbol, style.symbolSize,
                                          false, 0, 0, true);
  return line;
}

std::unique_ptr<GraphBar> FillFor(Graph& graph, const GrElemStyle& style, bool highlighted) {
  const std::uint32_t colour = highlighted ? kHighlightColour : style.fillColor;
  return std::make_unique<GraphBar>(graph.Device(), colour, highlighted ? 255 : style.EffectiveFillAlpha(&graph),
                                    style.barGray, style.barHatch, UsesColour(&graph) || highlighted);
}

NoOutline::NoOutline(GraphDC* device) : device_(device) {
  pen_.Create(kPenNull, 0, 0, 255, device, false, 0);
}
NoOutline::~NoOutline() {
  // The device must drop the pen while pen_ still exists, because members are destroyed after this
  // body. The black pen is then selected for whatever is drawn next.
  if (device_) device_->ForgetPen(&pen_);
  if (device_) device_->SelectBlackPen();
}

Outline::Outline(GraphDC* device, std::uint32_t colour, int width, int alpha) : device_(device) {
  pen_.Create(kPenSolid, std::max(width, 1), colour, alpha, device, false, 0);
}
Outline::~Outline() {
  if (device_) device_->ForgetPen(&pen_);
  if (device_) device_->SelectBlackPen();
}

}  // namespace layer_draw
