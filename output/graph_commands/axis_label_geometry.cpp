/*
 * Measures axis labels, decides which ticks can carry one, and works out where a turned label of
 * one or more lines stands outside the frame. The angles behind the sines and cosines are first
 * rounded to steps of 15 degrees; the angle to the axis then serves for measuring and the signed
 * drawing angle for placing. LabelAnchor, LabelRect and DrawAxisLabel all go through Place, so a
 * measured rectangle and a drawn label agree. Sizes come from the device's current font, so the
 * label font has to be in force before anything is measured.
 */
#include "output/graph_commands/axis_label_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "output/graph/core/graph.h"
#include "output/graph/render/graph_dc.h"
#include "output/graph/render/graph_font.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

bool vertical_side(int side) { return side == kAxisLeft || side == kAxisRight; }

// Text that runs along its axis or straight across it is centred on its tick; slanted text ends
// there.
bool centred_on_tick(int degrees) { return RoundedLabelAngle(degrees) % 90 == 0; }

int widest_line_width(GraphDC& dc, const std::vector<std::string>& lines) {
  int widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, dc.TextWidth(l));
  return widest;
}

struct Vec {
  double x = 0, y = 0;
};
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

}  // namespace

int LabelAngleDegrees(int code) { return code == 0 ? 0 : (7 - code) * 15; }

int RoundedLabelAngle(int degrees) {
  // Integer division cuts towards zero, so the 7 takes the sign of the angle to make both
  // directions round alike: 52 gives 59 / 15 = 3 and so 45, 53 gives 60, and -53 gives -60.
  const int sign = degrees < 0 ? -1 : 1;
  return (degrees + 7 * sign) / 15 * 15;
}

double LabelAngleRadians(int degrees, int side) {
  const int a = std::abs(RoundedLabelAngle(degrees));
  // This is exactly 0 for text that runs along its axis, such as 90 degrees on the left side, and
  // that zero makes LabelExtent count the text width instead of the line room.
  return (vertical_side(side) ? 90 - a : a) * kDegree;
}

double LabelLineFactor(int degrees, int side) {
  return (side == kAxisBottom || side == kAxisTop || degrees != 0) ? 0.5 : 0.6;
}

int DrawnLabelAngle(int degrees, int side) {
  const int a = RoundedLabelAngle(degrees);
  return side == kAxisLeft || side == kAxisTop ? -a : a;
}

// An empty text still gives one empty line, and a trailing LF gives an empty last line. The result
// is therefore never empty, which DrawAxisLabel relies on when it takes the last line.
std::vector<std::string> LabelLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

double LabelExtent(GraphDC& dc, const std::string& text, int degrees, int side, bool along, bool compact, bool partial,
                   double unit, double width) {
  const double c = LabelAngleRadians(degrees, side);
  const double g = LabelLineFactor(degrees, side);
  const double H = dc.lineHeight(), leading = dc.internalLeading() + dc.externalLeading();
  const double avg = dc.avgCharWidth();
  const std::vector<std::string> lines = LabelLines(text);
  // The normal line room leaves out all the leading; compact keeps a third of it. With a line
  // height of 15 and a leading of 3 that is 12 against 13.
  double l = compact ? H - leading * 2 / 3 : H - leading;
  if (partial) {
    const bool wholeChar = (side == kAxisBottom && degrees != 90) || (side == kAxisTop && degrees == 90) ||
                           (vertical_side(side) && degrees >= 0);
    l = (H - avg - leading) * (1 - g) + (wholeChar ? avg : 0);
  }
  l *= static_cast<double>(lines.size());
  double m = (width != 0 ? width : widest_line_width(dc, lines)) * unit;
  if (compact) m += 0.4 * (dc.lineHeight() - dc.descent());
  // The threshold keeps text along the axis away from a division by zero. A line room of 12 at 30
  // degrees gives 12 x 0.5 = 6 with along and 12 / 0.5 = 24 without.
  if (std::fabs(c) > 1e-9) return along ? std::sin(c) * l : l / std::sin(c);
  return partial ? (1 - g) * m : m;
}

// The distance walked restarts at minus half the label just drawn, so each later label must clear
// both halves. With ticks at 0, 30 and 60 and extents of 40, the walk stands at 10 on the second
// tick, less than 20, so it stays bare; on the third it stands at 40 and the label is drawn.
// extents needs an entry for each position.
std::vector<bool> LabelledTicks(const std::vector<int>& positions, const std::vector<double>& extents) {
  std::vector<bool> labelled(positions.size(), false);
  double walked = 999999;
  for (size_t i = 0; i < positions.size(); ++i) {
    if (i > 0) walked += std::abs(positions[i] - positions[i - 1]);
    if (extents[i] / 2 < walked) {
      labelled[i] = true;
      walked = -extents[i] / 2;
    }
  }
  return labelled;
}

AxisLabelGeometry::AxisLabelGeometry(GraphDC& dc, const DeviceRect& frame, double perPointX, double perPointY)
    : dc_(dc), frame_(frame), perPointX_(perPointX), perPointY_(perPointY) {}

AxisLabelGeometry AxisLabelGeometry::ForGraph(GraphDC& dc, const Graph& graph) {
  return AxisLabelGeometry(dc, graph.frameRect, 100 * graph.scaleX, 100 * graph.scaleY);
}

double AxisLabelGeometry::LineStep() const {
  return dc_.lineHeight() - dc_.internalLeading() - dc_.externalLeading();
}

double AxisLabelGeometry::TextWidthOf(const std::vector<std::string>& lines) const {
  return widest_line_width(dc_, lines);
}

double AxisLabelGeometry::LabelOffset(int degrees, int side) const {
  const int a = std::abs(RoundedLabelAngle(degrees));
  const double perPoint = vertical_side(side) ? perPointX_ : perPointY_;
  const double offset = (a > 0 && a < 90 ? 1.5 : 3) * perPoint;
  return side == kAxisTop ? offset / 2 : offset;
}

// Lays the turned text box out with its origin at (0, 0), then shifts it so that its corner
// nearest the frame lies at the edge plus the gap. Edges are negated on the left and top so that
// distances grow outwards on all sides. For level text 40 wide on the left, with the frame at 100
// and a gap of 6, outMin is -40 and across is -100 + 6 + 40 = -54, so the text starts at x 54 and
// ends at 94.
AxisLabelGeometry::Box AxisLabelGeometry::Place(double width, int lines, int degrees, int side, int tick,
                                                int baseOffset, bool addOffset) const {
  const double t = DrawnLabelAngle(degrees, side) * kDegree;
  // Along the text and down from one line to the next (device y grows downwards).
  const Vec d{std::cos(t), -std::sin(t)}, n{std::sin(t), std::cos(t)};
  const double height = dc_.lineHeight() + (std::max(lines, 1) - 1) * LineStep();
  // Away from the frame, and along the axis.
  Vec out, alongAxis;
  double edge = 0;
  switch (side) {
    case kAxisLeft: out = {-1, 0}; alongAxis = {0, 1}; edge = -frame_.left; break;
    case kAxisRight: out = {1, 0}; alongAxis = {0, 1}; edge = frame_.right; break;
    case kAxisTop: out = {0, -1}; alongAxis = {1, 0}; edge = -frame_.top; break;
    default: out = {0, 1}; alongAxis = {1, 0}; edge = frame_.bottom; break;
  }
  const Vec corners[4] = {{0, 0}, {width * d.x, width * d.y}, {height * n.x, height * n.y},
                          {width * d.x + height * n.x, width * d.y + height * n.y}};
  double outMin = 1e300, alongMin = 1e300, alongMax = -1e300;
  for (const Vec& c : corners) {
    outMin = std::min(outMin, dot(out, c));
    alongMin = std::min(alongMin, dot(alongAxis, c));
    alongMax = std::max(alongMax, dot(alongAxis, c));
  }
  const double gap = baseOffset + (addOffset ? LabelOffset(degrees, side) : 0);
  const double across = edge + gap - outMin;
  double alongAt = tick - (alongMin + alongMax) / 2;
  if (!centred_on_tick(degrees)) {
    // The middle of the text's end nearer the frame sits at the tick.
    const Vec start{height / 2 * n.x, height / 2 * n.y};
    const Vec end{width * d.x + start.x, width * d.y + start.y};
    // Which end is nearer depends on the slant. At 45 degrees below the frame the text climbs to
    // the right and its last character meets the tick; at -45 it is the first character.
    const Vec inner = dot(out, end) < dot(out, start) ? end : start;
    alongAt = tick - dot(alongAxis, inner);
  }
  const Vec origin{across * out.x + alongAt * alongAxis.x, across * out.y + alongAt * alongAxis.y};
  Box b;
  // Only the drawing origin is rounded here; the bounds keep the exact position, and LabelRect
  // rounds each edge by itself.
  b.ox = std::round(origin.x);
  b.oy = std::round(origin.y);
  b.left = b.top = 1e300;
  b.right = b.bottom = -1e300;
  for (const Vec& c : corners) {
    b.left = std::min(b.left, origin.x + c.x);
    b.right = std::max(b.right, origin.x + c.x);
    b.top = std::min(b.top, origin.y + c.y);
    b.bottom = std::max(b.bottom, origin.y + c.y);
  }
  return b;
}

DevicePoint AxisLabelGeometry::LabelAnchor(const std::string& text, int degrees, int side, int tick, int baseOffset,
                                           bool addOffset) const {
  const std::vector<std::string> lines = LabelLines(text);
  const Box b = Place(TextWidthOf(lines), static_cast<int>(lines.size()), degrees, side, tick, baseOffset, addOffset);
  return {static_cast<int>(b.ox), static_cast<int>(b.oy)};
}

DeviceRect AxisLabelGeometry::LabelRect(const std::string& text, int degrees, int side, bool addOffset, int tick,
                                        int baseOffset, double fixedWidth, int lines) const {
  const std::vector<std::string> split = LabelLines(text);
  const double width = fixedWidth != 0 ? fixedWidth : TextWidthOf(split);
  const int count = lines >= 0 ? lines : static_cast<int>(split.size());
  const Box b = Place(width, count, degrees, side, tick, baseOffset, addOffset);
  return {static_cast<int>(std::lround(b.left)), static_cast<int>(std::lround(b.top)),
          static_cast<int>(std::lround(b.right)), static_cast<int>(std::lround(b.bottom))};
}

void AxisLabelGeometry::DrawAxisLabel(const std::string& text, int degrees, int side, int tick, GraphFont& font,
                                      std::uint32_t colour, int baseOffset, bool addOffset, double stretch) const {
  std::vector<std::string> lines = LabelLines(text);
  // Metafile viewers clip the last glyph of right-aligned text at the right edge.
  if (dc_.Kind() == GraphDC::kEnhancedMetafile && side == kAxisRight) lines.back() += ' ';
  // Measured before the turned font is set up, and with the stretch included, so the box has the
  // width that is drawn.
  const Box b = Place(TextWidthOf(lines) * stretch, static_cast<int>(lines.size()), degrees, side, tick, baseOffset,
                      addOffset);
  const int angle = DrawnLabelAngle(degrees, side);
  GraphFont turned;
  if (angle != 0) {
    GraphFontDescription description = font.logFont;
    // Font angles are given in tenths of a degree.
    description.escapement = angle * 10;
    description.orientation = angle * 10;
    turned.Set(description, colour, &dc_);
  }
  dc_.SetTextColor(colour);
  const double t = angle * kDegree, step = LineStep();
  int x = static_cast<int>(b.ox), y = static_cast<int>(b.oy);
  for (const std::string& line : lines) {
    if (stretch == 1) dc_.TextOut(x, y, line);
    else dc_.DrawText(line, x, y, 0, angle, stretch);
    // Lines follow each other at right angles to the text: at 0 degrees they step down, at a
    // drawing angle of 90 to the right. Each advance is cut to whole device units.
    x += static_cast<int>(std::sin(t) * step);
    y += static_cast<int>(std::cos(t) * step);
  }
  if (angle != 0) {
    turned.Release();
    dc_.SelectFont(&font);
    dc_.SetTextColor(colour);
  }
}
