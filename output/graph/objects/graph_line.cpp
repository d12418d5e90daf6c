/*
 * Draws lines, dashes, markers and splines from a running position. The constructors settle
 * colour, pattern and width; SetPen turns them into a device pen and, for thin opaque lines, into
 * dash lengths that LineTo and DashStep use to break the line by hand. The dash state survives
 * from one LineTo to the next, so a pattern continues round the corners of a curve. GraphPath
 * instead gathers its points into figures, and nothing of its line appears until DrawPath.
 */
#include "output/graph/objects/graph_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "output/graph/objects/graph_draw_context.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph/render/colour_grey.h"
#include "output/graph/render/graph_dc.h"

namespace {

// The top bit means that no line is drawn; the rest of the code tests for this as a negative
// pattern.
int PatternFromByte(int byte) { return (byte & 0x80) ? GraphLine::kNoPattern : byte; }

// Tension of the "line smooth" setting (its upper four bits).
double TensionFor(int lineSmooth) {
  // A setting of 0x20 gives 2 and so a tension of 0.67; the lower four bits play no part.
  switch ((lineSmooth >> 4) & 0xF) {
    case 1: return 0.33;
    case 2: return 0.67;
    case 3: return 1.0;
    default: return 0;
  }
}

}  // namespace

GraphLine::GraphLine(const GraphDrawContext* graph, std::uint32_t c, int alpha, double width, int patternByte,
                     int symbolCode, int symbolSize, bool gridRule, std::uint32_t capFlags, int wideMode,
                     bool setPen, Dashing dashing)
    : graph_(graph), dashing_(dashing) {
  const bool inColour = !graph || UsesColour(graph);
  // Without colour, markers take the grey of the line's colour (their fills do so already).
  auto sym = std::make_unique<FixedColorGraphSymbol>(graph, inColour ? c : colour_grey_equivalent(c), alpha,
                                                     symbolCode & 0x7F, static_cast<float>(width));
  sym->SetSize(symbolSize);
  symbol = std::move(sym);
  device = graph ? graph->Device() : nullptr;
  symbol->device = device;
  yRatio = graph ? graph->YRatio() : 1;
  widthPoints = static_cast<float>(width);
  widthScaled = static_cast<float>(width * (graph ? graph->ScaleY() : 1));
  tension = graph ? TensionFor(graph->LineSmooth()) : 0;
  int pat = PatternFromByte(patternByte);
  const std::uint32_t given = c;
  if (graph) {
    const int solid = graph->SolidLines(), patterned = graph->PatternLines();
    const bool automatic = solid == 0 && patterned == 0;
    // With both settings at 0, colour tells the lines apart and the patterns are dropped. Solid
    // lines alone drop them with or without colour; other combinations keep the pattern. A hidden
    // line stays hidden throughout, because only patterns from 0 up are changed.
    if (automatic) {
      if (inColour && pat >= 0) pat = 0;
    } else if (solid == 1 && patterned != 1) {
      if (pat >= 0) pat = 0;
    }
    // Without colour, automatic lines are told apart by their patterns alone, so they are black;
    // lines whose pattern is chosen otherwise keep the grey of their colour.
    if (!inColour) c = automatic ? 0 : colour_grey_equivalent(c);
  }
  // Tests the colour and pattern as they were passed in, since c and pat may have been changed
  // above. Only a thin black rule with pattern 1 turns grey, lighter in a window than elsewhere.
  if (gridRule && given == 0 && width <= 0.5 && PatternFromByte(patternByte) == 1)
    c = device && device->Kind() == GraphDC::kWindow ? 0xC0C0C0 : 0x808080;
  colour = c;
  pattern = pat;
  // Mode 1 forces a geometric pen and mode 0 chooses it by width: 0.75 points at 2 units per point
  // is exactly 1.5 and still counts as thin. Any other mode leaves it off.
  geometric = wideMode == 1 || (wideMode == 0 && widthScaled > 1.5);
  // During construction this reaches GraphLine's own SetPen, even when the object being built is a
  // GraphPath.
  if (setPen) SetPen(colour, alpha, pattern < 0 ? 0x80 : pattern, symbolCode, capFlags);
}

GraphLine::GraphLine(GraphDC* dev, std::uint32_t c, int alpha, double width, int patternByte, int symbolCode,
                     int symbolSize, std::uint32_t capFlags, int wideMode, Dashing dashing)
    : device(dev), dashing_(dashing) {
  symbol = std::make_unique<FixedColorGraphSymbol>(dev, c, alpha, symbolCode & 0x7F, static_cast<float>(width),
                                                   symbolSize);
  yRatio = 1;
  widthPoints = static_cast<float>(width);
  // Without a graph the width follows the device resolution: 2 points at 96 dpi are about 2.67
  // units. No device counts as 72 dpi, one unit per point.
  widthScaled = static_cast<float>((dev ? dev->LogPixelsY() : 72) / 72.0 * width);
  pattern = PatternFromByte(patternByte);
  geometric = wideMode == 1 || (wideMode == 0 && widthScaled > 1.5);
  SetPen(c, alpha, patternByte, symbolCode, capFlags);
}

GraphLine::~GraphLine() {
  // The device may still have this pen selected, so it has to let go before the member is
  // destroyed.
  if (device) device->ForgetPen(&pen);
}

void GraphLine::SetSwapXY(bool swap) {
  swapXY = swap;
  if (symbol) symbol->SetSwapXY(swap);
}

void GraphLine::SetPen(std::uint32_t c, int alpha, int patternCode, int symbolByte, std::uint32_t capFlags) {
  colour = c;
  lineColour = c;
  showSymbols = (symbolByte & 0x80) == 0;
  dashKind = 0;
  pattern = PatternFromByte(patternCode);

  // Codes 6 to 10 are the long forms of 1 to 5. Kinds 3 and 4 share one dash length and differ in
  // the dots that follow each dash, one or two: code 9 becomes s = 3 with dashKind 2.
  const int e = (patternCode & 0x7F) % 11;
  int s = e <= 5 ? e : e - 5;
  const bool longForm = e > 5;
  if (s == 3) dashKind = 1;
  if (s == 4) {
    s = 3;
    dashKind = 2;
  }

  double m = (device ? device->LogPixelsY() : 72) / 72.0;
  const double o = widthPoints > 0 ? widthScaled / widthPoints : m;
  double t = std::floor(widthScaled + 0.5);
  // On a graph drawn smaller than the device's point size, the pen shrinks less than the graph
  // does. At 288 dpi m is 4; with o at 1, a 3-point line has w = 2 and u = 2, so t rises from 3 to
  // 4.
  if (m > o) {
    double w = widthPoints;
    if (m > 1.5 * o) w = (w - 1) * 0.5 + 1;
    const double u = std::max((2 * o + m) / 3, m / 2);
    t = std::max(t, u * w);
    m = u;
  }
  penWidth = static_cast<int>(std::max(t, 1.0));

  dashArray.clear();
  // Dashing by hand is limited to opaque, non-geometric lines. The pen itself stays solid, as
  // LineTo supplies the gaps.
  if (alpha == 255 && !geometric && dashing_ == kSelfDashes) {
    penStyle = capFlags;
    const double w = (o + m + t) / 3;
    const double base = std::min(w, 0.75 * m);
    const double A = ((capFlags & kPenCapFlat) ? base + t / 3 : base) * w;
    const double B = longForm ? 1 : 0;
    const double D = (capFlags & (kPenCapSquare | kPenCapFlat)) == 0 ? 1.5 : (capFlags & kPenCapFlat) ? 4.75 : 0;
    // The three lengths are squares of distances, because DashStep compares squared distances. The
    // factor for dashLen is 14 for s = 1, the same as a dot, 59 for s = 2 and 221 for s = 5, so
    // the last dash is nearly four times as long as a dot.
    dotLen = static_cast<int>(14 * A);
    dashLen = static_cast<int>(((4.25 - 0.25 * s) * s * s + 34 * s - 24) * A);
    gapLen = static_cast<int>((5.5 - D + 1.5 * B) * ((penWidth + 1 + w) * B / 3 + penWidth) * (0.5 * B * w + w) +
                              2 * w);
    // Starting the count at dashKind makes ResetDash wrap it to 0, so the line opens with a long
    // dash and not with a dot.
    dashCount = dashKind;
    ResetDash();
  } else {
    penStyle = static_cast<std::uint32_t>(s) | capFlags;
    // The pattern's unit in device units: three fifths of three pen widths, but never based on
    // less than w (about a point at the graph's scale), so that a thin transparent line shows
    // the pattern the same length as a self-dashed one at any resolution, not dashes of a pixel.
    const double w = (o + m + t) / 3;
    const double q = 0.6 * 3 * std::max<double>(penWidth, w);
    const int code = patternCode & 0x7F;
    if ((patternCode & 0x80) == 0) {
      // Entries alternate between drawn and blank lengths. With a pen width of 2 and w = 1.5, q is
      // 3.6 and code 1 draws 7.2 and skips 3.6. Codes 6 to 10 repeat 1 to 5 with wider gaps; 0 and
      // anything above 10 give a solid line.
      switch (code) {
        case 1: dashArray = {2 * q, q}; break;
        case 2: dashArray = {4 * q, q}; break;
        case 3: dashArray = {5.5 * q, q, 2 * q, q}; break;
        case 4: dashArray = {5.5 * q, q, 2 * q, q, 2 * q, q}; break;
        case 5: dashArray = {8 * q, q}; break;
        case 6: dashArray = {2 * q, 2.5 * q}; break;
        case 7: dashArray = {4 * q, 2.5 * q}; break;
        case 8: dashArray = {5.5 * q, 2 * q, 2 * q, 2 * q}; break;
        case 9: dashArray = {5.5 * q, 2.5 * q, 2 * q, 2.5 * q, 2 * q, 2.5 * q}; break;
        case 10: dashArray = {8 * q, 2.5 * q}; break;
        default: penStyle = capFlags; break;
      }
    }
    if (dashArray.empty()) penStyle = capFlags;
  }
  // Has to precede the assignment below, which replaces the pen the device may be holding.
  if (device) device->ForgetPen(&pen);
  pen = GraphPen();
  // Only the smooth pen carries a dash array.
  const bool smooth = geometric || dashing_ == kDeviceDashes;
  pen.Create(penStyle, penWidth, colour, alpha, device, smooth, widthPoints, dashArray.data(),
             static_cast<int>(dashArray.size()));
  if (symbol) symbol->SetLineSize(penWidth / 2 + 1, geometric);
  if (device) device->SelectPen(&pen);
}

void GraphLine::MoveTo(int x, int y) {
  if (swapXY) std::swap(x, y);
  // While dashing by hand, curX and curY mark where the current dash or gap began. Moving does not
  // restart the pattern; ResetDash does.
  curX = x;
  curY = y;
  if (device) device->MoveTo(x, y);
}

void GraphLine::LineTo(int x, int y) {
  if (!device || !device->IsDrawEnabled() || pattern < 0) return;
  if (swapXY) std::swap(x, y);
  // The device can draw these lines whole, either solid or with the pattern held by the pen.
  if (pattern == 0 || pen.HasAdvanced()) {
    device->LineTo(x, y);
    curX = x;
    curY = y;
    return;
  }
  // Dash by hand: step one device unit along the longer axis.
  const int sx = device->CurrentX(), sy = device->CurrentY();
  const int dx = x - sx, dy = y - sy;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  if (std::abs(dx) >= std::abs(dy)) {
    // Dividing by steps + 1 keeps a line of no length from dividing by zero. The last step may
    // fall a little short across the line: with dx = 9 and dy = 5 it reaches 4. The exact end
    // point is therefore set after the loops.
    const double f = static_cast<double>(dy) / (steps + 1);
    const int dir = dx >= 0 ? 1 : -1;
    for (int i = 1; i <= steps; ++i) DashStep(sx + dir * i, static_cast<int>(sy + f * i));
  } else {
    const double f = static_cast<double>(dx) / (steps + 1);
    const int dir = dy >= 0 ? 1 : -1;
    for (int i = 1; i <= steps; ++i) DashStep(static_cast<int>(sx + f * i), sy + dir * i);
  }
  // Carries the unfinished dash or gap into the next LineTo. The remainder is squared, so the root
  // is taken before r is subtracted: 100 left after a distance of 4 becomes (10 - 4) squared, 36.
  const double r = std::hypot(double(x - curX), double(y - curY));
  if (penDown) {
    device->LineTo(x, y);
    dashLeft = dashLeft <= 0 ? static_cast<int>(r * r)
                             : static_cast<int>(std::pow(std::sqrt(double(dashLeft)) - r, 2));
  } else {
    device->MoveTo(x, y);
    gapLeft = static_cast<int>(std::pow(std::sqrt(double(std::max(gapLeft, 0))) - r, 2));
  }
  curX = x;
  curY = y;
}

void GraphLine::DashStep(int x, int y) {
  // Both distances count one extra unit, and vertical steps are scaled by yRatio. On a horizontal
  // line with 25 left, the fourth step is the first to pass: 5 * 5 + 1 = 26. The sum is taken in
  // 64 bits so that long distances do not overflow.
  const int c = std::abs(x - curX) + 1;
  const int v = static_cast<int>(std::abs(y - curY) * yRatio + 1);
  const long long d2 = static_cast<long long>(c) * c + static_cast<long long>(v) * v;
  if (penDown) {
    if (d2 > dashLeft) {
      // The whole dash is drawn in one stroke when it ends, not step by step.
      device->LineTo(x, y);
      curX = x;
      curY = y;
      penDown = false;
    }
  } else if (d2 > gapLeft) {
    gapLeft = gapLen;
    dashLeft = dashLen;
    penDown = true;
    // The count runs from 0 to dashKind, and 0 stands for the long dash: dashKind 2 gives dash,
    // dot, dot, then dash again.
    if (dashKind != 0) {
      if (++dashCount > dashKind)
        dashCount = 0;
      else
        dashLeft = dotLen;
    }
    curX = x;
    curY = y;
    device->MoveTo(x, y);
  }
}

void GraphLine::ResetDash() {
  gapLeft = gapLen;
  dashLeft = dashLen;
  penDown = true;
  if (dashKind != 0) {
    if (++dashCount > dashKind)
      dashCount = 0;
    else
      dashLeft = dotLen;
  }
}

bool GraphLine::IsWide() const { return widthScaled > 1.5; }

void GraphLine::Point(int x, int y, std::string_view label, int obs, int labelPos, int labelKind) {
  if (!device || !device->IsDrawEnabled()) return;
  // The line goes first so that the marker lies on top of it.
  DrawLinePart(x, y);
  if (showSymbols) DrawSymbolAt(x, y, label, obs, labelPos, labelKind);
}

void GraphLine::DrawSymbolAt(int x, int y, std::string_view label, int obs, int labelPos, int labelKind) {
  if (!symbol) return;
  symbol->Draw(x, y, pattern >= 0, label, obs, labelPos, labelKind);
  lastSymbolX = x;
  lastSymbolY = y;
  // Drawing the marker may have selected another pen, and the next line piece needs this one.
  if (device) device->SelectPen(&pen);
}

void GraphLine::DrawSymbolAt(int x, int y, bool filled, int obs) {
  if (!symbol) return;
  symbol->Draw(x, y, filled, "", obs, 21, 0);
  lastSymbolX = x;
  lastSymbolY = y;
  if (device) device->SelectPen(&pen);
}

void GraphLine::DrawSpline(int x0, int y0, int x1, int y1, int xp, int yp, int xn, int yn, std::string_view label,
                           bool keepAxis) {
  const int l = (y1 - y0) / 2, m = (x1 - x0) / 2;
  // A coordinate below 1 means there is no neighbour on that side. One is made up by extending the
  // segment by half its length: from 100 to 120, the missing points lie at 90 and 130.
  if (xp < 1 || yp < 1) {
    xp = x0 - m;
    yp = y0 - l;
  }
  if (xn < 1 || yn < 1) {
    xn = x1 + m;
    yn = y1 + l;
  }
  const double s = tension * 0.5;
  // The rows give the factors of u cubed, u squared, u and 1. At u = 0 the curve is at the
  // segment's start and at u = 1 at its end, whatever the tension; the outer two points only bend
  // it.
  const double M[4][4] = {{-s, 2 - s, s - 2, s}, {2 * s, s - 3, 3 - 2 * s, -s}, {-s, 0, s, 0}, {0, 1, 0, 0}};
  const double px[4] = {double(xp), double(x0), double(x1), double(xn)};
  const double py[4] = {double(yp), double(y0), double(y1), double(yn)};
  double cx[4], cy[4];
  for (int i = 0; i < 4; ++i) {
    cx[i] = cy[i] = 0;
    for (int j = 0; j < 4; ++j) {
      cx[i] += M[i][j] * px[j];
      cy[i] += M[i][j] * py[j];
    }
  }
  auto at = [](const double* c, double u) { return ((c[0] * u + c[1]) * u + c[2]) * u + c[3]; };
  auto slope = [](const double* c, double u) { return (3 * c[0] * u + 2 * c[1]) * u + c[2]; };

  const bool symbols = showSymbols;
  // The pieces in between go through Point, which would put a marker on each of them. The setting
  // is restored before the true end point is drawn.
  showSymbols = false;
  MoveTo(x0, y0);
  double u = cx[2] != 0 ? std::max(std::fabs(1 / cx[2]), 0.001) : 0.001;
  bool byX = true;
  double last = 0;
  // A bound on the steps guards against a degenerate curve that never advances.
  for (int guard = 0; u < 0.99 && guard < 100000; ++guard) {
    const double dxu = slope(cx, u), dyu = slope(cy, u);
    if (!keepAxis) {
      // The curve is stepped along the axis on which it moves faster. Between the two thresholds
      // the previous choice stands, so a slope near 45 degrees does not switch back and forth.
      if (std::fabs(dxu) * 0.33 > std::fabs(dyu))
        byX = true;
      else if (std::fabs(dyu) > 3 * std::fabs(dxu))
        byX = false;
    }
    const double c = byX ? dxu : dyu;
    // Dividing by this slope would fail, so a flat spot is passed with a small fixed step.
    if (c == 0) {
      u += 0.01;
      continue;
    }
    const double v = byX ? at(cx, u) : at(cy, u);
    // Shifts u so that the chosen coordinate falls about on a whole pixel: at 40.3 with a slope of
    // 50, u drops by 0.006. If that does not get past the last drawn point, the loop below adds
    // pixels until it does.
    u += (static_cast<int>(v + 0.5) - v) / c;
    while (last >= u) u += std::fabs(1 / c);
    if (u >= 1) break;
    Point(static_cast<int>(at(cx, u) + 0.5), static_cast<int>(at(cy, u) + 0.5), "", 0, 21, 0);
    last = u;
    // Moves on by just under one pixel along the chosen axis.
    u += std::fabs(0.99 / c);
  }
  showSymbols = symbols;
  Point(x1, y1, label, 0, 21, 0);
}

// ---- One path ----

void GraphPath::SetPen(std::uint32_t c, int alpha, int patternCode, int symbolByte, std::uint32_t capFlags) {
  // The path is stroked by the device, which draws the pattern itself.
  geometric = true;
  // With geometric set beforehand, the base method builds a dash array and a smooth pen, never the
  // hand-made dashes.
  GraphLine::SetPen(c, alpha, patternCode, symbolByte, capFlags);
}

void GraphPath::MoveTo(int x, int y) {
  if (swapXY) std::swap(x, y);
  curX = x;
  curY = y;
  if (device) device->MoveTo(x, y);
  // Each move opens a new figure, so a gap in the data leaves separate strokes. In a pass for
  // symbols only, nothing is collected.
  if (pathMode == kLinesAndSymbols || pathMode == kLinesOnly) figures_.push_back({{x, y}});
}

void GraphPath::LineTo(int x, int y) {
  if (!device || !device->IsDrawEnabled() || pattern < 0) return;
  if (swapXY) std::swap(x, y);
  // After DrawPath has emptied the list, the line goes on from the last point, which is already
  // swapped.
  if (figures_.empty()) figures_.push_back({{curX, curY}});
  figures_.back().push_back({x, y});
  curX = x;
  curY = y;
  // Only the device position follows along; the segment is stroked later.
  device->MoveTo(x, y);
}

void GraphPath::Point(int x, int y, std::string_view label, int obs, int labelPos, int labelKind) {
  if (!device || !device->IsDrawEnabled()) return;
  // Markers are drawn at once but lines wait for DrawPath, so a single pass with both puts the
  // line over the markers. Separate passes allow the reverse order.
  if (pathMode == kLinesAndSymbols || pathMode == kLinesOnly) DrawLinePart(x, y);
  if ((pathMode == kLinesAndSymbols || pathMode == kSymbolsOnly) && showSymbols)
    DrawSymbolAt(x, y, label, obs, labelPos, labelKind);
}

void GraphPath::DrawPath() {
  if (device && !figures_.empty()) {
    GraphPen* previous = device->SelectedPen();
    device->SelectPen(&pen);
    device->StrokeFigures(figures_);
    // Gives the device back the pen it had, so stroking a path does not disturb other drawing.
    if (previous && previous != &pen) device->SelectPen(previous);
  }
  // Emptied even without a device, so that old figures are not stroked by a later call.
  figures_.clear();
}
