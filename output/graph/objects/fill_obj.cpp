/*
 * Fills the area between two series of a graph's first layer. Layout takes no room and only
 * decides whether the fill may draw; Draw then walks the observations, collects one edge per
 * series and paints a polygon for each unbroken run. A missing value in either series, or a
 * filtered observation, ends the run.
 */
#include "output/graph/objects/fill_obj.h"

#include <algorithm>
#include <vector>

#include "output/graph/core/graph.h"
#include "output/graph/layers/layer_draw_support.h"
#include "output/graph/render/graph_dc.h"

FillObj::FillObj(GraphObject* p, int a, int b) : GraphObject(p), firstSeries(a), secondSeries(b) {
  displayOption = kDisplayFill;
}

void FillObj::Layout() {
  x = y = w = h = 0;
  const Graph* g = graph;
  valid = g && g->LayerCount() > 0 && !(isTime && IsXYWord(g->TypeWordAt(0))) ? 1 : 0;
}

void FillObj::Draw() {
  Graph* g = graph;
  if (!valid || !g || !device || !device->IsDrawEnabled()) return;
  if (g->TypeWordAt(0) != kTypeLine || firstSeries == secondSeries) return;
  GraphLayer* layer = g->Layer(0);
  if (!layer || layer->ElementCount() <= std::max(firstSeries, secondSeries)) return;
  const GrSeries& a = *layer->series[firstSeries];
  const GrSeries& b = *layer->series[secondSeries];
  // A copy of the style, so the colour override leaves the series itself alone.
  GrElemStyle style = *layer->StyleOf(firstSeries);
  if (fillColour != -1) style.fillColor = static_cast<std::uint32_t>(fillColour);
  auto bar = layer_draw::FillFor(*g, style, false);
  layer_draw::NoOutline none(device);
  const ObsAxis& axis = g->GetObsAxis();
  std::vector<DevicePoint> upper, lower;
  auto flush = [&] {
    // A single point has no area. The second edge is appended backwards so the ring closes: a1 a2
    // a3, then b3 b2 b1.
    if (upper.size() >= 2) {
      std::vector<DevicePoint> polygon(upper);
      polygon.insert(polygon.end(), lower.rbegin(), lower.rend());
      bar->FillPolygon(polygon.data(), static_cast<int>(polygon.size()));
    }
    upper.clear();
    lower.clear();
  };
  device->ClipRect(g->GetPlotRect(false, 1), 1);
  for (int t = 0; t < layer->rows; ++t) {
    const int ya = a.PositionAt(t), yb = b.PositionAt(t);
    if (layer_draw::IsMissingCoordinate(ya) || layer_draw::IsMissingCoordinate(yb) || layer->Filtered(t)) {
      flush();
      continue;
    }
    const int px = static_cast<int>(axis.Position(t) + 0.5);
    upper.push_back({px, ya});
    lower.push_back({px, yb});
  }
  flush();
  device->ResetClip();
}

GraphObject* FillObj::Clone(GraphObject* newParent) const {
  // valid is not carried over: it stays 0, and the copy draws nothing, until its own Layout has
  // run.
  auto* copy = new FillObj(newParent, firstSeries, secondSeries);
  copy->CopyBaseFrom(*this);
  copy->fillColour = fillColour;
  copy->displayName = displayName;
  copy->scale = scale;
  copy->isTime = isTime;
  return copy;
}
