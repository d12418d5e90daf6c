// Pie drawing: one pie per observation of the sample in the grid of PieGrid, its slices the
// elements' positive values, each with the observation's label beneath when asked for.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "output/graph/layers/layer_draw_support.h"
#include "output/graph/layers/pie_grid.h"
#include "output/graph/render/graph_dc.h"
#include "platform/tabrixcommon/na.h"

using namespace layer_draw;

namespace {

// The label of observation t: the graph's own observation labels, else the sample's.
std::string PieLabel(const Graph& graph, const vsample* sample, int t) {
  if (graph.HasOwnObsLabels()) return graph.ObsLabel(t);
  return sample ? sample->ObsLabel(t).str() : std::to_string(t + 1);
}

void TrimRight(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// The device height of the label font: the size of the largest axis font, but no taller than
// 0.6 of the row gap; 0 when that leaves no readable height.
int PieLabelFontHeight(const Graph& graph, double rowGap) {
  int largest = 1;
  for (int axis = 0; axis < 4; ++axis) largest = std::max(largest, std::abs(static_cast<int>(graph.GetAxis(axis).font.height)));
  const int axisHeight = std::max(1, static_cast<int>(std::floor(largest * graph.scaleY + 0.5)));
  const int cellHeight = static_cast<int>(0.6 * rowGap);
  const int height = cellHeight > axisHeight ? axisHeight : cellHeight;
  return (height == 2 ? 3 : height) > 2 ? height : 0;
}

// Selects the label font (the graph's own face, black) at a device height and gives the height of
// a line of its text; 0 when nothing was selected.
int SelectPieLabelFont(Graph& graph, int deviceHeight) {
  if (deviceHeight <= 0 || graph.scaleY <= 0) return 0;
  GrFont font = graph.font ? *graph.font : DefaultGrFont();
  font.height = static_cast<decltype(font.height)>(-std::max(1.0, deviceHeight / graph.scaleY));
  auto saved = std::move(graph.font);
  graph.font = std::make_unique<GrFont>(font);
  graph.SelectFont(0);
  graph.font = std::move(saved);
  return std::max(0, graph.Device()->TextExtent("1").second);
}

}  // namespace

int GraphLayer::PieCount() const {
  int pies = 0;
  for (int t = 0; t < rows; ++t)
    if (!Filtered(t)) ++pies;
  return pies;
}

void GraphLayer::DrawPies(int only) {
  const Frame frame = FrameOf(*graph);
  const int n = ElementCount();
  if (n == 0 || rows == 0) return;
  const bool wantLabels = graph->GetAttributes()->fillAttr & kFillPieLabels;
  const PieGrid grid = PieGrid::Compute(frame.data, PieCount(), wantLabels);
  GraphDC* device = graph->Device();
  device->ResetClip();
  int labelHeight = 0;
  if (wantLabels && only < 0 && grid.rowGap > 6)
    labelHeight = SelectPieLabelFont(*graph, PieLabelFontHeight(*graph, grid.rowGap));
  const double reach = grid.radius * std::max(2, 2500 / grid.radius);
  const std::uint32_t outline = graph->GetAttributes()->frame.frameColor;
  const int outlineWidth = std::max(1, static_cast<int>(std::ceil(0.25 * graph->GetScaleX() / 100)));
  int k = 0;
  for (int t = 0; t < rows; ++t) {
    if (Filtered(t)) continue;
    if (only < 0 && BreakRequested(t)) return;
    const PieCell cell = grid.Cell(k++);
    const double cx = cell.CentreX(), cy = cell.CentreY();
    if (labelHeight > 0) {
      std::string label = PieLabel(*graph, sample.get(), t);
      const int room = static_cast<int>(0.95 * grid.columnGap + grid.diameter);
      while (!label.empty() && device->TextWidth(label) > room) {
        label.pop_back();
        TrimRight(label);
      }
      if (!label.empty())
        device->DrawText(label, static_cast<int>(cx), static_cast<int>(cell.top + grid.diameter + (grid.rowGap - labelHeight) / 3), 2, 0, 1);
    }
    double total = 0;
    for (int s = 0; s < n && s < static_cast<int>(series.size()); ++s) {
      const double v = series[s]->RawValue(t);
      if (!IsNA(v) && v > 0) total += v;
    }
    if (total <= 0) continue;
    double from = std::numbers::pi, sum = 0;
    for (int j = 0; j < n; ++j) {
      const int s = ElementAt(j);
      if (s < 0 || s >= static_cast<int>(series.size())) continue;
      const double v = series[s]->RawValue(t);
      if (IsNA(v) || v <= 0) continue;
      sum += v;
      const double to = std::numbers::pi - sum / total * 2 * std::numbers::pi;
      if (only < 0 || s == only) {
        const GrElemStyle* style = StyleOf(s);
        auto fill = FillFor(*graph, *style, only >= 0);
        Outline pen(device, only >= 0 ? kHighlightColour : outline, outlineWidth, style->EffectiveFillAlpha(graph));
        // A slice of the whole pie is a plain circle, without the radius a wedge outline would draw.
        const bool whole = v >= total;
        const auto slice = [&](GraphBrush* brush) {
          device->SelectBrush(brush);
          if (whole) {
            device->Ellipse(cell.left, cell.top, cell.left + grid.diameter, cell.top + grid.diameter);
            return;
          }
          device->Pie(cell.left, cell.top, cell.left + grid.diameter, cell.top + grid.diameter,
                      static_cast<int>(cx + std::cos(to) * reach), static_cast<int>(cy - std::sin(to) * reach),
                      static_cast<int>(cx + std::cos(from) * reach), static_cast<int>(cy - std::sin(from) * reach),
                      grid.radius, cx, cy, to, from);
        };
        slice(&fill->fill);
        if (fill->hasHatch) slice(&fill->hatch);
        device->SelectHollowBrush();
      }
      from = std::min(to + 0.0005, std::numbers::pi);
    }
  }
  if (labelHeight > 0) graph->ReleaseFont();
}
