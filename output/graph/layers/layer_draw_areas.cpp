// Area, area band and XY area drawing: each run of present observations becomes one polygon
// between the series (or the series below it when stacked, or the base line) and is filled.
#include <algorithm>

#include "output/graph/layers/layer_draw_support.h"
#include "output/graph/render/graph_dc.h"

using namespace layer_draw;

namespace {

struct Run {
  std::vector<DevicePoint> upper, lower;
};

void FillRun(Run& run, GraphBar& bar, GraphPath* outline) {
  if (run.upper.size() < 2) {
    run = Run{};
    return;
  }
  std::vector<DevicePoint> polygon(run.upper);
  polygon.insert(polygon.end(), run.lower.rbegin(), run.lower.rend());
  bar.FillPolygon(polygon.data(), static_cast<int>(polygon.size()));
  if (outline) {
    outline->MoveTo(run.upper.front().x, run.upper.front().y);
    for (size_t i = 1; i < run.upper.size(); ++i) outline->LineTo(run.upper[i].x, run.upper[i].y);
    outline->DrawPath();
  }
  run = Run{};
}

}  // namespace

void GraphLayer::DrawAreas(int only) {
  const Frame frame = FrameOf(*graph);
  const std::uint64_t code = Code();
  const int n = ElementCount();
  const bool band = code == kTypeAreaBand;
  const bool xy = code == kTypeXYArea;
  const bool outlined = graph->GetAttributes()->fillAttr & (band ? kFillOutlineBands : kFillOutlineAreas);
  const int xs = xy ? FindXElement() : -1;
  if (xy && xs < 0) return;
  for (const int j : AreaDrawOrder(*this)) {
    const int s = ElementAt(j);
    if (s < 0 || s >= static_cast<int>(series.size()) || s == xs || (only >= 0 && s != only)) continue;
    const GrSeries& gs = *series[s];
    const int o = band ? ElementAt(j + 1) : -1;
    if (band && (o < 0 || o >= static_cast<int>(series.size()))) continue;
    const GrSeries* other = band ? series[o].get() : nullptr;
    const GrElemStyle* style = StyleOf(s);
    if (!style) continue;
    auto bar = FillFor(*graph, *style, only >= 0);
    NoOutline none(graph->Device());
    std::unique_ptr<GraphPath> outline;
    if (outlined) {
      GrElemStyle edge = *style;
      edge.lineColor = 0;
      edge.lineWidth = 1;
      edge.pattern = 0;
      edge.symbol |= kHiddenBit;
      outline = LineFor(*graph, edge, only >= 0);
      outline->pathMode = GraphPath::kLinesOnly;
    }
    const int base = BaseCoordinate(*graph, gs);
    Run run;
    for (int t = 0; t < rows; ++t) {
      if (BreakRequested(t)) break;
      DevicePoint upper, lower;
      if (!AreaEdgesAt(*this, frame, gs, other, xs, base, t, &upper, &lower)) {
        FillRun(run, *bar, outline.get());
        continue;
      }
      // A rotated frame is logical (observations along x); the fill is drawn in device space.
      if (frame.rotated) {
        std::swap(upper.x, upper.y);
        std::swap(lower.x, lower.y);
      }
      run.upper.push_back(upper);
      run.lower.push_back(lower);
    }
    FillRun(run, *bar, outline.get());
  }
  // A band layer of an odd number of series shows the last one as a line over the bands, in the
  // style its legend entry shows.
  if (band && n % 2) DrawLines(only, n - 1);
}
