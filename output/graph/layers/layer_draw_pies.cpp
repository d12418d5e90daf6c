// Pie drawing: one pie per observation of the sample in the grid of PieGrid, its slices the
// elements' positive values, each with the observation's label beneath when asked for.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "output/graph/layers/layer_draw_support.h"
#include "output/graph/layers/pie_grid.h"
#include "output/graph_commands/graph_dc.h"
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
  int labelHeight = 0;
  if (wantLabels && only < 0 && grid.rowGap > 6) {
    graph->SelectFont(0);
    labelHeight = device->lineHeight();
  }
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
        Outline pen(device, outline, outlineWidth, 255);
        device->SelectBrush(&fill->fill);
        device->Pie(cell.left, cell.top, cell.left + grid.diameter, cell.top + grid.diameter,
                    static_cast<int>(cx + std::cos(to) * reach), static_cast<int>(cy - std::sin(to) * reach),
                    static_cast<int>(cx + std::cos(from) * reach), static_cast<int>(cy - std::sin(from) * reach),
                    grid.radius, cx, cy, to, from);
        device->SelectHollowBrush();
      }
      from = std::min(to + 0.0005, std::numbers::pi);
    }
  }
}
