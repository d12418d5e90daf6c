/*
 * Draws a graph's point markers and their labels, and works out how big each one is. The size
 * setters only record their inputs; SetLineSize then turns them into device radii and units per
 * series value and replaces or drops the pens and brushes, so it must run after them. Draw reads
 * those results, asks the concrete class for a pen and brush, emits the shape for the code and
 * passes any text to DrawLabel. One class keeps four ready tools for a single colour, the other
 * makes a tool for each request from a colour map. Both make the device forget a tool before it
 * goes away.
 */
#include "output/graph/objects/graph_symbol.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "output/graph/objects/graph_draw_context.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph/render/colour_grey.h"
#include "output/graph/render/graph_dc.h"

namespace {
constexpr double kNA = std::numeric_limits<double>::quiet_NaN();
// Label text after this many lines is dropped.
constexpr int kMaxLabelLines = 30;
constexpr int kAutoLabelPos = 21;
}  // namespace

std::uint32_t ComplementColour(std::uint32_t colour) { return (~colour) & 0xFFFFFFu; }

// The growth rate rises from 1 to 1.25 per unit of c above 5, and a scale between 0 and 1 is
// raised to its square root so that markers stay visible. With a = 1, b = 1, c = 2: cc = 3, e is
// about 1.47, m = 0.95, and the result is about 2.07. It is at least 1.
double SymbolRadius(double a, double b, double c) {
  const double cc = std::max(c - 5, 0.0) * 0.25 + (c + 1);
  const double e = std::pow(cc, 0.35);
  const double m = std::max(b / e, 0.95);
  if (a > 0 && a < 1) a = std::sqrt(a);
  return std::max(((m + 1 + e) * ((cc + 1.6) * a)) / 10 + 0.5, 1.0);
}

// Bit 7 of the symbol byte is a flag, not part of the shape, so it is masked off. The graph's
// device takes precedence over the one passed in. The reference value starts as missing.
GraphSymbol::GraphSymbol(const GraphDrawContext* g, GraphDC* dev, int c, float outline)
    : code(c & 0x7F), outlineWidth(outline), graph(g), device(g ? g->Device() : dev), refValue(kNA) {}

GraphSymbol::~GraphSymbol() = default;

double GraphSymbol::ColourValueAt(int) { return kNA; }

void GraphSymbol::SetSize(int s) { sizeCode = s; }

// Setting kSeriesSized is what makes HalfSizeAt read the series instead of the fixed radius. With
// autoSize off, SetLineSize keeps the given reference value as it is.
void GraphSymbol::SetSeriesSize(const SymbolSizeSource* series, int m, int refCode, double ref) {
  sizeSeries = series;
  method = m;
  refSizeCode = refCode;
  refValue = ref;
  sizeCode = kSeriesSized;
  autoSize = false;
}

// As SetSeriesSize, but the range lets SetLineSize replace a reference value that suits the data
// badly.
void GraphSymbol::SetAutoSeriesSize(const SymbolSizeSource* series, int m, double mn, double mx, double ref) {
  sizeSeries = series;
  method = m;
  minValue = mn;
  maxValue = mx;
  refValue = ref;
  sizeCode = kSeriesSized;
  autoSize = true;
  refSizeCode = 2;
}

// The factor applies to series-sized markers only. It is 0 until this is called, which gives them
// a half-size of 0; an unlisted code means 1.
void GraphSymbol::SetScaleCode(int c) {
  switch (c) {
    case 1: scale = 2.0; break;
    case 2: scale = 3.0; break;
    case -1: scale = 0.5; break;
    case -2: scale = 0.25; break;
    default: scale = 1.0; break;
  }
}

// Markers grow with the square root of the frame height: at height 400 the factor is 2 / 1.73,
// about 1.16, or 1 in a panel of a multiple graph. It does not fall below 0.5. Both arguments are
// left to the overrides.
void GraphSymbol::SetLineSize(int, bool) {
  double k = 1;
  if (graph) {
    const double f = graph->IsPanelOfMultipleGraph() ? 2.0 : 1.73;
    k = std::sqrt(graph->HolderFrameHeight() / 100) / f;
    if (k <= 0.5) k = 0.5;
  }
  // Device units per point, with 72 points to the inch: a bare device at 96 units per inch gives
  // 1.33.
  double ax = 1, ay = 1;
  if (graph) {
    ax = graph->ScaleX();
    ay = graph->ScaleY();
  } else if (device) {
    ax = device->LogPixelsX() / 72.0;
    ay = device->LogPixelsY() / 72.0;
  }
  radiusX = SymbolRadius(ax, outlineWidth, static_cast<float>(sizeCode * k));
  radiusY = SymbolRadius(ay, outlineWidth, static_cast<float>(sizeCode * k));
  refRadiusX = SymbolRadius(ax, outlineWidth, static_cast<float>(refSizeCode * 10 * k));
  refRadiusY = SymbolRadius(ay, outlineWidth, static_cast<float>(refSizeCode * 10 * k));
  // A value equal to the reference gets the reference radius. Method 1 makes the area proportional
  // to the value, so four times the reference doubles the radius; otherwise the radius itself is
  // proportional. HalfSizeAt must apply the same square root.
  auto units = [&] {
    const double r = method == 1 ? std::sqrt(refValue / std::numbers::pi) : refValue;
    unitX_ = std::fabs(refRadiusX / r);
    unitY_ = std::fabs(refRadiusY / r);
  };
  units();
  if (autoSize) {
    const double a = minValue * unitX_, b = maxValue * unitY_;
    // A missing or zero reference (no finite unit) falls back to the mid-range as well.
    if (std::isfinite(a) && std::isfinite(b) && a != 0 && b != 0) {
      // A reference far below the maximum would give huge bubbles. With values from 10 to 100 and
      // reference 20, the ratio 5 exceeds 3 and the reference becomes 55. The units are then
      // computed again from it.
      if (maxValue / refValue > 3) refValue = (maxValue + minValue) * 0.5;
    } else {
      refValue = (maxValue + minValue) * 0.5;
    }
    units();
  }
}

// A fixed size is at least 1 unit, while a series value can give 0, as missing values and hidden
// negatives do. Under method 1 negative values return early, so they are not reported through the
// flag.
int GraphSymbol::HalfSizeAt(int obs, double radius, double unit, bool* negative) const {
  if (negative) *negative = false;
  if (sizeCode != kSeriesSized) return std::max(1, static_cast<int>(radius));
  if (!sizeSeries) return 0;
  double v = sizeSeries->ValueAt(obs);
  if (method == 1) {
    if (!(v >= 0)) return 0;  // negative or missing
    v = std::sqrt(v / std::numbers::pi);
  }
  if (!std::isfinite(v)) return 0;
  if (v < 0) {
    if (showNegative == 0) return 0;
    v = -v;
    if (negative) *negative = true;
  }
  const double size = v * unit * scale;
  if (!std::isfinite(size)) return 0;
  // The cap comes before the cast because converting a double beyond the range of int is
  // undefined.
  return std::max(0, static_cast<int>(std::min(size, 1e9)));
}

int GraphSymbol::HalfWidthAt(int obs, bool* negative) const { return HalfSizeAt(obs, radiusX, unitX_, negative); }
int GraphSymbol::HalfHeightAt(int obs, bool* negative) const { return HalfSizeAt(obs, radiusY, unitY_, negative); }

// Codes 0, 7, 9 and 11 are the hollow shapes: filling them with the box colour, or white without a
// graph, hides the line beneath. The test uses the full code, so 18 gets the marker colour
// although it shares shape 0.
std::uint32_t GraphSymbol::FillColourFor(double value) {
  std::uint32_t c;
  const int shape = code;
  if (shape == 0 || shape == 7 || shape == 9 || shape == 11)
    c = graph ? graph->BoxColour() : 0xFFFFFFu;
  else
    c = ColourFor(value);
  if (!UsesColour(graph)) c = colour_grey_equivalent(c);
  return c;
}

// An obs of -1 stands for no observation and takes colour value 0 without asking the colour map.
// Shapes 4, 5 and 15 to 17 select no pen here and are stroked with the one current on the device.
void GraphSymbol::Draw(int x, int y, bool filled, std::string_view label, int obs, int labelPos, int labelKind) {
  if (!device || !device->IsDrawEnabled()) return;
  if (swapXY) std::swap(x, y);
  bool negative = false;
  const int rx = HalfWidthAt(obs, &negative);
  const int ry = HalfHeightAt(obs);
  const double cv = obs == -1 ? 0 : ColourValueAt(obs);
  GraphDC& dc = *device;
  // Outlines drawn without a fill rely on this hollow brush being current.
  dc.SelectHollowBrush();
  GraphPen* pen = negative ? NegativePenFor(cv) : PenFor(cv);
  GraphBrush* brush = negative ? NegativeBrushFor(cv) : BrushFor(cv);
  const bool extended = code >= 18;  // codes of 18 and more repeat the shapes with other fill rules
  const int shape = code % 18;

  auto circle = [&](bool fill) {
    dc.SelectPen(pen);
    if (fill) dc.SelectBrush(brush);
    // The extra unit at the right and bottom makes the width odd, so the point is the middle: x =
    // 10 and rx = 3 span 7 to 14.
    dc.Ellipse(x - rx, y - ry, x + rx + 1, y + ry + 1);
  };
  auto cornerStrokes = [&] {
    const int corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& c : corners) {
      dc.MoveTo(x + c[0] * rx, y + c[1] * ry);
      dc.LineTo(x - c[0], y - c[1]);  // through the centre to one unit beyond it
    }
  };
  auto horizontal = [&] {
    dc.MoveTo(x - (rx + 1), y);
    dc.LineTo(x + rx + 1, y);
  };
  auto triangle = [&](bool up, bool fill) {
    dc.SelectPen(pen);
    if (fill) dc.SelectBrush(brush);
    // The tip lies further from the point than the base does: ry = 4 puts the base 4 units away
    // and the tip 5.
    const int tip = static_cast<int>(1.4 * ry);
    DevicePoint pts[3];
    if (up) {
      pts[0] = {x + rx, y + ry};
      pts[1] = {x - rx, y + ry};
      pts[2] = {x, y - tip};
    } else {
      pts[0] = {x - rx, y - ry};
      pts[1] = {x + rx, y - ry};
      pts[2] = {x, y + tip};
    }
    dc.Polygon(pts, 3);
  };

  bool stroke = false;
  switch (shape) {
    case 0: circle(filled && !extended); break;
    case 1: circle(!extended); break;
    case 2:
      circle(false);
      // Only code 2 gets the vertical bar, and only when unfilled; code 20 is the plain outline.
      if (code == 2 && !filled) {
        dc.MoveTo(x, y - ry + 1);
        dc.LineTo(x, y + ry + 1);
      }
      break;
    case 3: {
      dc.SelectPen(pen);
      cornerStrokes();
      // The upright arms are longer than the half-size: rx = 5 gives 6.
      const int ex = static_cast<int>(1.3 * rx), ey = static_cast<int>(1.3 * ry);
      const DevicePoint ends[4] = {{x - ex, y}, {x + ex, y}, {x, y - ey}, {x, y + ey}};
      for (const DevicePoint& e : ends) {
        dc.MoveTo(e.x, e.y);
        dc.LineTo(x, y);
      }
      stroke = true;
      break;
    }
    case 4:
      cornerStrokes();
      stroke = true;
      break;
    case 5: {
      const DevicePoint ends[4] = {{x - (rx + 1), y}, {x + rx + 1, y}, {x, y - (ry + 1)}, {x, y + ry + 1}};
      for (const DevicePoint& e : ends) {
        dc.MoveTo(x, y);
        dc.LineTo(e.x, e.y);
      }
      stroke = true;
      break;
    }
    case 6:
    case 7:
      dc.SelectPen(pen);
      // Code 6 is filled regardless of the argument; 7, 24 and 25 only on request. The triangles
      // follow the same pattern.
      if (code == 6 || filled) dc.SelectBrush(brush);
      dc.Rectangle(x - rx, y - ry, x + rx + 1, y + ry + 1);
      break;
    case 8:
    case 9: triangle(true, code == 8 || filled); break;
    case 10:
    case 11: triangle(false, code == 10 || filled); break;
    // Code 12 draws no marker, leaving just the label; code 30 draws an outline circle.
    case 12:
      if (extended) circle(false);
      break;
    case 13: circle(true); break;
    case 14: circle(filled && !extended); break;
    case 15:
    case 16:
    case 17:
      horizontal();
      if (shape != 15) {
        const int end = shape == 16 ? y + ry + 1 : y - ry - 1;
        dc.MoveTo(x - (rx + 1), y);
        dc.LineTo(x - (rx + 1), end);
        dc.MoveTo(x + rx + 1, y);
        dc.LineTo(x + rx + 1, end);
      }
      stroke = true;
      break;
  }
  // Strokes leave the current position at an arm's end, so it returns to the point. The closed
  // shapes may have left a fill brush selected, which would otherwise fill whatever is drawn next.
  if (stroke)
    dc.MoveTo(x, y);
  else
    dc.SelectHollowBrush();
  if (!label.empty()) DrawLabel(x, y, rx, label, labelPos, labelKind);
}

void GraphSymbol::DrawLabel(int x, int y, int rx, std::string_view text, int labelPos, int labelKind) {
  if (!device) return;
  GraphDC& dc = *device;
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Lines end at a carriage return; a line feed by itself does not split. An empty line is kept so
  // that it still takes up height.
  while (lines.size() < kMaxLabelLines) {
    const size_t cr = text.find('\r', start);
    std::string_view line = text.substr(start, cr == std::string_view::npos ? std::string_view::npos : cr - start);
    if (!line.empty() && line.front() == '\n') line.remove_prefix(1);  // CR LF line ends
    lines.push_back(line);
    if (cr == std::string_view::npos) break;
    start = cr + 1;
  }
  std::vector<int> widths(lines.size());
  int h = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto e = dc.TextExtent(lines[i]);
    widths[i] = e.first;
    h = std::max(h, e.second);
  }
  // The automatic position depends on the label kind: kind 0 centres the text on the point when
  // code 12 draws no marker, and puts it to the right otherwise. An unlisted kind leaves 21, which
  // centres the text horizontally and starts it at y.
  if (labelPos == kAutoLabelPos) {
    if (labelKind == 0)
      labelPos = code == 12 ? 22 : 6;
    else if (labelKind == 1)
      labelPos = 6;
    else if (labelKind == 2)
      labelPos = 5;
  }
  // Side labels keep this distance from the point. With size code 4, rx = 5 and h = 10 it is 2 + 4
  // = 6; series sizing (code 8) gives 1.2 * rx plus the text part, so the text clears the bubble.
  const double d = (sizeCode - 2) * rx * 0.2 + 0.4 * h;
  const int n = static_cast<int>(lines.size());
  double top = y;
  // Three lines of height 10 at y = 100 start at 85 when centred and at 70 when above; other
  // positions start at y.
  if (labelPos == 5 || labelPos == 6 || labelPos == 22)
    top = y - n * 0.5 * h;
  else if (labelPos == 7 || labelPos == 19 || labelPos == 20)
    top = y - n * h;
  for (int i = 0; i < n; ++i, top += h) {
    if (lines[i].empty()) continue;
    int lx;
    if (labelPos == 5 || labelPos == 17 || labelPos == 19)
      lx = static_cast<int>(x - d) - widths[i];
    else if (labelPos == 6 || labelPos == 18 || labelPos == 20)
      lx = static_cast<int>(x + d);
    else
      lx = x - widths[i] / 2;
    dc.TextOut(lx, static_cast<int>(top), lines[i]);
  }
}

// ---- One colour ----

FixedColorGraphSymbol::FixedColorGraphSymbol(const GraphDrawContext* g, std::uint32_t c, int a, int symbolCode,
                                             float outline)
    : GraphSymbol(g, nullptr, symbolCode, outline), colour(c), negColour(ComplementColour(c)), alpha(a) {}

FixedColorGraphSymbol::FixedColorGraphSymbol(GraphDC* dev, std::uint32_t c, int a, int symbolCode, float outline,
                                             int size)
    : GraphSymbol(nullptr, dev, symbolCode, outline), colour(c), negColour(ComplementColour(c)), alpha(a) {
  sizeCode = size;
}

void FixedColorGraphSymbol::SetLineSize(int penHalfWidth, bool geometric) {
  GraphSymbol::SetLineSize(penHalfWidth, geometric);
  // The device must drop its reference before a tool is released, since the same members are
  // filled again below.
  for (GraphPen* p : {&pen, &negPen}) {
    if (device) device->ForgetPen(p);
    p->Release();
  }
  for (GraphBrush* b : {&brush, &negBrush}) {
    if (device) device->ForgetBrush(b);
    b->Release();
  }
  pen = GraphPen();
  negPen = GraphPen();
  // Made without selecting them, so that the line's pen stays current for the stroke shapes.
  auto mapped = [this](std::uint32_t c) { return device ? device->MapColor(c) : c; };
  pen.Create(kPenSolid, penHalfWidth, mapped(colour), alpha, nullptr, geometric, -1);
  negPen.Create(kPenSolid, penHalfWidth, mapped(negColour), alpha, nullptr, geometric, -1);
  // The value does not matter here, because this class returns one colour for any value.
  const std::uint32_t fillColour = FillColourFor(kNA);
  brush.Set(fillColour, kHatchNone, alpha, false);
  negBrush.Set(ComplementColour(fillColour), kHatchNone, alpha, false);
}

// The tools are members, so the device must still exist here to forget them.
FixedColorGraphSymbol::~FixedColorGraphSymbol() {
  if (!device) return;
  device->ForgetPen(&pen);
  device->ForgetPen(&negPen);
  device->ForgetBrush(&brush);
  device->ForgetBrush(&negBrush);
}

// ---- Colour map ----

MultiColorGraphSymbol::MultiColorGraphSymbol(const GraphDrawContext* g, const SymbolColourMap* map, int a,
                                             int symbolCode, float outline)
    : GraphSymbol(g, nullptr, symbolCode, outline), alpha(a), colourMap(map) {}

// Without a map, or when the map has no colour for the value, the result is black.
std::uint32_t MultiColorGraphSymbol::ColourFor(double value) {
  std::uint32_t c = 0;
  if (!colourMap || !colourMap->ColourFor(value, &c)) return 0;
  return c;
}

double MultiColorGraphSymbol::ColourValueAt(int obs) { return colourMap ? colourMap->DataValueAt(obs) : kNA; }

// The tools are only dropped here; the next request makes them with the new width.
void MultiColorGraphSymbol::SetLineSize(int penHalfWidth, bool geo) {
  GraphSymbol::SetLineSize(penHalfWidth, geo);
  linePenWidth = penHalfWidth;
  geometric = geo;
  if (device) {
    device->ForgetPen(pen_.get());
    device->ForgetBrush(brush_.get());
  }
  pen_.reset();
  brush_.reset();
}

MultiColorGraphSymbol::~MultiColorGraphSymbol() {
  if (device) {
    device->ForgetPen(pen_.get());
    device->ForgetBrush(brush_.get());
  }
}

// One pen is held at a time, shared by positive and negative values, so a returned pointer is
// valid only until the next request. MakeBrush works the same way.
GraphPen* MultiColorGraphSymbol::MakePen(std::uint32_t colour) {
  if (device && pen_) device->ForgetPen(pen_.get());
  pen_ = std::make_unique<GraphPen>();
  pen_->Create(kPenSolid, linePenWidth, colour, alpha, device, geometric, -1);
  return pen_.get();
}

GraphBrush* MultiColorGraphSymbol::MakeBrush(std::uint32_t colour) {
  if (device && brush_) device->ForgetBrush(brush_.get());
  brush_ = std::make_unique<GraphBrush>();
  brush_->Set(colour, kHatchNone, alpha, false);
  return brush_.get();
}

GraphPen* MultiColorGraphSymbol::PenFor(double value) { return MakePen(ColourFor(value)); }
GraphPen* MultiColorGraphSymbol::NegativePenFor(double value) { return MakePen(ComplementColour(ColourFor(value))); }
GraphBrush* MultiColorGraphSymbol::BrushFor(double value) { return MakeBrush(FillColourFor(value)); }
// The complement is taken after the hollow and grey rules, so a hollow marker on white is filled
// with black for a negative value.
GraphBrush* MultiColorGraphSymbol::NegativeBrushFor(double value) {
  return MakeBrush(ComplementColour(FillColourFor(value)));
}
