/*
 * Places a reference line or shaded band by axis values or observation numbers and turns them into
 * device coordinates only when drawing. SetPositions parses the ends, Layout decides whether the
 * axis can carry the object, and Draw asks Span for the interval and paints it across the frame.
 * typeSpec holds the kind that was asked for, while objectType holds the kind in effect, since a
 * band whose ends meet can become a line. Draw does nothing until Layout has set valid.
 */
#include "output/graph/objects/shade_line_obj.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/graph/core/graph.h"
#include "output/graph/objects/graph_line.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph/render/colour_grey.h"
#include "output/graph/render/graph_dc.h"
#include "platform/tabrixcommon/na.h"

ShadeLineObj::ShadeLineObj(GraphObject* p, int axis, double lo, double hi, bool isLine) : GraphObject(p) {
  displayOption = kDisplayBehind;
  // A missing low becomes 0 and a missing high becomes low, so the swap and the equality test
  // below work on real numbers.
  low = IsNA(lo) ? 0 : lo;
  high = IsNA(hi) ? low : hi;
  if (high < low) std::swap(low, high);
  objectType = typeSpec = isLine ? 1 : 0;
  if (low == high) objectType = 1;
  scale = axis;
  const Graph* g = graph;
  isTime = axis == kAxisBottom && g && g->LayerCount() > 0 && !IsXYWord(g->TypeWordAt(0)) ? 1 : 0;
  // A graph without layers has no type word to look at, so its bottom axis is taken as an
  // observation axis.
  if (g && g->LayerCount() == 0) isTime = axis == kAxisBottom;
  if (g) {
    colour = isLine ? g->GetAttributes()->init.lineColor : g->GetAttributes()->init.drawShadeColor;
  }
}

bool ShadeLineObj::BarLike() const {
  const Graph* g = graph;
  return g && (g->HasType(32) || g->HasType(96) || g->HasType(128) || g->HasType(64) || g->HasType(0x500000));
}

bool ShadeLineObj::SetPositions(const std::string& lowText, const std::string& highText) {
  const Graph* g = graph;
  const GraphLayer* first = g ? g->Layer(0) : nullptr;
  isTime = scale == kAxisBottom && first && !IsXYWord(first->TypeWord()) ? 1 : 0;
  if (isTime && first->sample && !first->sample->IsUndated()) {
    // Dates (or @FIRST/@LAST forms) read in the layer's calendar.
    vstring lowDate(lowText.c_str());
    // A line, or a band without a second date, uses the first date for both ends.
    vstring highDate((typeSpec == 1 || highText.empty() ? lowText : highText).c_str());
    const int lo = first->sample->ObsIndex(lowDate, 0, true);
    if (ErrorCode()) return false;
    const int hi = first->sample->ObsIndex(highDate, 0, false);
    if (ErrorCode()) return false;
    // Assigned only once both dates are read, so a failed date leaves the old positions in place.
    low = std::min(lo, hi);
    high = std::max(lo, hi);
    objectType = typeSpec;
    // On bar-like graphs one observation is a whole step wide, so a band over a single one remains
    // a band.
    if (low == high && !BarLike()) objectType = 1;
    return true;
  }
  auto number = [](const std::string& s, double* v) {
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    // The whole text has to be consumed: "12x" and an empty text are refused.
    return !s.empty() && end && *end == 0;
  };
  double lo = 0, hi = 0;
  if (!number(lowText, &lo)) {
    SetErrorText(kErrBadLineShade, vstring(), vstring(lowText.c_str()));
    return false;
  }
  // Only the low text must be a number; without a readable high text the object becomes a line at
  // lo.
  if (typeSpec == 1 || !number(highText, &hi)) {
    hi = lo;
    objectType = 1;
  }
  if (hi < lo) std::swap(lo, hi);
  if (lo == hi && !(isTime && BarLike())) objectType = 1;
  low = lo;
  high = hi;
  return true;
}

std::string ShadeLineObj::CommandText(const std::string& positionsText) const {
  char colourText[32];
  // Red is in the lowest byte, then green, then blue.
  std::snprintf(colourText, sizeof colourText, "@rgb(%u,%u,%u)", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  std::string s = ".draw(";
  s += objectType == 1 ? "line" : "shade";
  s += scale == 0 ? ", left" : scale == 1 ? ", right" : ", bottom";
  s += ", ";
  s += colourText;
  if (objectType == 1) {
    // Patterns count from 0 in the object and from 1 in the command.
    s += ", pattern(" + std::to_string(pattern + 1) + ")";
    // Width is kept in points but written as a code: the default 0.5 gives 2.
    s += ", linewidth(" + std::to_string(WidthCode(width)) + ")";
    if (displayOption == kDisplayOnTop) s += ", top";
  }
  s += ") ";
  s += positionsText;
  return s;
}

void ShadeLineObj::Layout() {
  x = y = w = h = 0;
  valid = 1;
  const Graph* g = graph;
  if (!g) {
    valid = 0;
    return;
  }
  if (isTime) {
    if (g->LayerCount() > 0 && IsXYWord(g->TypeWordAt(0))) valid = 0;
  } else if (!g->GetAxis(scale).scale.valid) {
    valid = 0;
  }
}

// Needs a graph, which Draw checks before calling.
bool ShadeLineObj::Span(int* from, int* to, bool* horizontal) const {
  const Graph* g = graph;
  const DeviceRect frame = g->frameRect;
  *horizontal = !isTime && (scale == 0 || scale == 1);
  const int a = *horizontal ? frame.top : frame.left, b = *horizontal ? frame.bottom : frame.right;
  double u0 = 0, u1 = 0;
  if (isTime) {
    const ObsAxis& axis = g->GetObsAxis();
    // Bars reach half a step to each side of their observation. With step 20, observations at 100
    // and 140 give a band from 90 to 150.
    const double half = BarLike() ? axis.step / 2 : 0;
    u0 = axis.Position(low) - half;
    u1 = objectType == 1 ? u0 : axis.Position(high) + half;
  } else {
    const GrAxisScale& s = g->GetAxis(scale).scale;
    u0 = s.DeviceCoordinateExact(low);
    u1 = high != low ? s.DeviceCoordinateExact(high) : u0;
    // NaN means that the scale has no position for the value, so nothing is drawn.
    if (std::isnan(u0) || std::isnan(u1)) return false;
    if (u1 < u0) std::swap(u0, u1);
  }
  *from = std::min(std::max(a, static_cast<int>(std::lround(u0))), b + 1);
  *to = std::min(std::max(a, static_cast<int>(std::lround(u1))), b + 1);
  if (*horizontal && *from > *to) std::swap(*from, *to);
  return true;
}

void ShadeLineObj::Draw() {
  Graph* g = graph;
  if (!valid || !g || !device || !device->IsDrawEnabled()) return;
  int from = 0, to = 0;
  bool horizontal = false;
  if (!Span(&from, &to, &horizontal)) return;
  const DeviceRect frame = g->frameRect;
  // These are the ends across the object. For a horizontal one they hold x values, and the line or
  // bar swaps the axes back.
  const int top = horizontal ? frame.left : frame.top, bottom = horizontal ? frame.right : frame.bottom;
  // A band narrowed to nothing by rounding is drawn as a line, so it stays visible.
  if (objectType == 1 || from == to) {
    GraphLine line(g, colour, 255, width, pattern, 0x80, 0, true, kPenCapFlat, 2, true);
    line.SetSwapXY(horizontal);
    line.ResetDash();
    line.MoveTo(from, top);
    line.LineTo(from, bottom + 1);
  } else {
    // The grey is worked out here because the bar below is built with its colour flag set and
    // takes the colour as given.
    const std::uint32_t c = g->UsesColourNow() ? colour : colour_grey_equivalent(colour);
    // A plain band: no hatch and no outline in whatever pen was selected last.
    GraphPen none;
    none.Create(kPenNull, 0, 0, 255, device, false, 0);
    device->SelectPen(&none);
    {
      GraphBar bar(device, c, 255, 0, 0, true);
      bar.swapXY = horizontal;
      bar.FillRect(from, top, to + 1, bottom + 1);
    }
    // The pen is local, so the device drops it and returns to the black pen before it goes out of
    // scope.
    device->ForgetPen(&none);
    device->SelectBlackPen();
  }
}

GraphObject* ShadeLineObj::Clone(GraphObject* newParent) const {
  auto* copy = new ShadeLineObj(newParent, scale, low, high, objectType == 1);
  copy->CopyBaseFrom(*this);
  // The constructor derived these from the new parent and the positions; the source's own values
  // replace them.
  copy->typeSpec = typeSpec;
  copy->objectType = objectType;
  copy->isTime = isTime;
  copy->colour = colour;
  copy->pattern = pattern;
  copy->width = width;
  return copy;
}
