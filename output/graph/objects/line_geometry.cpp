/*
 * Converts between line width codes and points, and supplies stateless helpers for arrow heads,
 * offsets, gaps and the choice of colour.
 */
#include "output/graph/objects/line_geometry.h"

#include <cmath>
#include <numbers>

#include "output/graph/objects/graph_draw_context.h"
#include "output/graph/render/graph_dc.h"

namespace {
constexpr double kWidthPoints[16] = {0.25, 0.375, 0.5, 0.75, 1, 1.5, 2, 2.5, 3, 4, 5, 6, 7, 8, 9, 10};
// Entry i is the mid-point between widths i and i + 1, except the last. A width exactly on a
// mid-point takes the lower code: 0.625 gives 2, which is 0.5 points.
constexpr double kWidthThresholds[16] = {0.3125, 0.4375, 0.625, 0.875, 1.25, 1.75, 2.25, 2.75,
                                         3.5,    4.5,    5.5,   6.5,   7.5,  8.5,  9.5,  10.5};
}  // namespace

double WidthPoints(int code) { return kWidthPoints[code < 0 ? 0 : code > 15 ? 15 : code]; }

int WidthCode(double points) {
  int n = 0;
  for (double t : kWidthThresholds) {
    if (!(t < points)) break;
    ++n;
    if (t >= 10) break;
  }
  return n > 15 ? 15 : n;
}

void ArrowHead(DevicePoint towards, DevicePoint apex, int size, DevicePoint out[3]) {
  const double phi = std::atan2(double(towards.y - apex.y), double(towards.x - apex.x));
  const double c = std::cos(phi), s = std::sin(phi), h = size / 2.0;
  out[0] = apex;
  // With apex (0,0), towards (10,0) and size 6 the base corners are (6,3) and (6,-3).
  out[1] = {apex.x + int(size * c - h * s), apex.y + int(h * c + size * s)};
  out[2] = {apex.x + int(size * c + h * s), apex.y - int(h * c - size * s)};
}

DevicePoint NormalOffset(DevicePoint a, DevicePoint b, int length) {
  // Equal x values, coincident points included, give a purely horizontal offset; a line running
  // right gives one pointing up.
  const double phi = a.x == b.x ? 0.0 : std::atan2(double(a.y - b.y), double(b.x - a.x)) + std::numbers::pi / 2;
  return {int(std::cos(phi) * length), -int(std::sin(phi) * length)};
}

bool FitGap(int* gap, int space, int need, int minimum) {
  while (need + *gap > space && *gap > minimum) --*gap;
  return need + *gap <= space;
}

bool UsesColour(const GraphDrawContext* graph) {
  if (!graph) return true;
  const GraphDC* dc = graph->Device();
  if (dc && dc->ColorMode() != 1) return false;
  return graph->ColourSetting();
}
