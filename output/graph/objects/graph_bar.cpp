/*
 * Paints fills in up to two passes, a solid one and a hatch over it, and joins neighbouring area
 * segments into one polygon. AreaPolygon collects an upper and a lower edge through Add; Flush
 * hands the closed ring to a GraphBar and can trace it with a line. Flush keeps the points, so
 * Reset has to come before the next run.
 */
#include "output/graph/objects/graph_bar.h"

#include <algorithm>

#include "output/graph/objects/graph_line.h"
#include "output/graph/render/graph_dc.h"

std::uint32_t GreyOfShade(int code) {
  // Code 4 gives 191, or 0xBFBFBF; code -1 gives 247; from 16 upward and from -32 downward the
  // result is black.
  const int g = std::max(0, code >= 0 ? 255 - 16 * code : 255 + 8 * code);
  return static_cast<std::uint32_t>(g) * 0x010101u;
}

int HatchStyleOfCode(int code) {
  // The second modulo brings negative codes into 0 to 6: -1 becomes 6.
  switch (((code % 7) + 7) % 7) {
    case 1: return kHatchDiagonalCross;
    case 2: return kHatchHorizontal;
    case 3: return kHatchForwardDiagonal;
    case 4: return kHatchVertical;
    case 5: return kHatchCross;
    case 6: return kHatchBackwardDiagonal;
    default: return kHatchNone;
  }
}

GraphBar::GraphBar(GraphDC* dev, std::uint32_t colour, int a, int grayCode, int hatchCode, bool colourMode) {
  // Note the order: alpha comes third in the constructor but last in InitFill.
  InitFill(dev, colour, grayCode, hatchCode, colourMode, a);
}

GraphBar::~GraphBar() { ForgetBrushes(); }

void GraphBar::ForgetBrushes() {
  if (!device) return;
  device->ForgetBrush(&fill);
  device->ForgetBrush(&hatch);
}

void GraphBar::InitFill(GraphDC* dev, std::uint32_t colour, int grayCode, int hatchCode, bool colourMode, int a) {
  // Must run while device still names the old device, which may hold these brushes. swapXY is
  // reset below, so set it after this call.
  ForgetBrushes();
  device = dev;
  swapXY = false;
  alpha = a;
  fillColour = colourMode ? colour : GreyOfShade(grayCode);
  fill = GraphBrush();
  fill.Set(fillColour, kHatchNone, alpha, false);
  hatchStyle = HatchStyleOfCode(hatchCode);
  hasHatch = hatchStyle != kHatchNone;
  hatch = GraphBrush();
  if (hasHatch) hatch.Set(fillColour, hatchStyle, alpha, false);
}

void GraphBar::SetFill(std::uint32_t colour, int a) {
  if (device) device->ForgetBrush(&fill);
  fillColour = colour;
  alpha = a;
  fill = GraphBrush();
  fill.Set(colour, kHatchNone, a, false);
}

template <typename Draw>
void GraphBar::Paint(Draw draw) {
  if (!device) return;
  device->SelectBrush(&fill);
  // With a hatch, draw runs twice and must give the same shape both times. The second pass is
  // transparent so that the solid fill shows between the hatch lines.
  const int old = device->SetBkMode(GraphDC::kBackgroundModeOpaque);
  draw();
  if (hasHatch) {
    device->SetBkMode(GraphDC::kBackgroundModeTransparent);
    device->SelectBrush(&hatch);
    draw();
  }
  if (old != 0) device->SetBkMode(old);
  device->SelectHollowBrush();
}

void GraphBar::FillRect(int x1, int y1, int x2, int y2) {
  if (swapXY) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  Paint([&] { device->Rectangle(x1, y1, x2, y2); });
}

void GraphBar::FillPolygon(DevicePoint* points, int n) {
  // Swaps the caller's array in place, so pass points that are not needed afterwards.
  if (swapXY)
    for (int i = 0; i < n; ++i) std::swap(points[i].x, points[i].y);
  Paint([&] { device->Polygon(points, n); });
}

void AreaPolygon::Reset() {
  upper.clear();
  lower.clear();
  crossesFrame = false;
  lastIndex = -1;
}

int AreaPolygon::Add(const GraphBar& bar, DevicePoint upperStart, DevicePoint upperEnd, DevicePoint lowerEnd,
                     DevicePoint lowerStart, const DeviceRect& frame, int index) {
  if (!crossesFrame) {
    auto inside = [&](int y) { return y > frame.top && y < frame.bottom; };
    crossesFrame = inside(lowerStart.y) || inside(lowerEnd.y);
  }
  if (!upper.empty()) {
    // After index 4 only 5 is accepted. A refused segment is not stored; it can start a new run
    // once this one is flushed and reset.
    if (index != lastIndex + 1) {
      lastIndex = -1;
      return 0;
    }
    // The start points are ignored here, since they are taken to equal the last end points: n
    // segments give n + 1 points per edge.
    upper.push_back(upperEnd);
    lower.push_back(lowerEnd);
  } else {
    fillColour = bar.fillColour;
    alpha = bar.alpha;
    hatchStyle = bar.hatchStyle;
    swapXY = bar.swapXY;
    hasHatch = bar.hasHatch;
    upper = {upperStart, upperEnd};
    lower = {lowerStart, lowerEnd};
  }
  lastIndex = index;
  return 1;
}

void AreaPolygon::Flush(GraphBar& bar, GraphLine* line) {
  if (upper.empty()) return;
  // A copy, because FillPolygon may swap its points, while the line below needs them unswapped and
  // applies its own swap.
  std::vector<DevicePoint> poly(upper);
  poly.insert(poly.end(), lower.rbegin(), lower.rend());
  bar.FillPolygon(poly.data(), static_cast<int>(poly.size()));
  if (!line) return;
  if (line->device) line->device->SelectPen(&line->pen);
  // Goes up the first side, along the upper edge and down the last side. The lower edge is traced
  // only if part of it lies strictly inside the frame.
  line->MoveTo(lower.front().x, lower.front().y);
  for (const DevicePoint& p : upper) line->LineTo(p.x, p.y);
  line->LineTo(lower.back().x, lower.back().y);
  if (crossesFrame)
    for (auto it = lower.rbegin(); it != lower.rend(); ++it) line->LineTo(it->x, it->y);
  // A path has only collected its points so far and needs this call to stroke them.
  if (auto* path = dynamic_cast<GraphPath*>(line)) path->DrawPath();
}
