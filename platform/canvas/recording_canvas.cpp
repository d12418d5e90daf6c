/*
 * Each drawing call becomes one line of text, appended in call order to a single list that Text
 * joins with newlines. The helpers above the class methods fix the spelling of numbers, colours,
 * points and strings, so equal calls give equal lines. Coordinates are written as passed in, with
 * no transform applied to them. The current font is the only drawing state kept, because Metrics
 * and MeasureText compute from its size, and Save and Restore stack it for the same reason.
 */
#include "platform/canvas/recording_canvas.h"

#include <cmath>
#include <cstdio>

namespace canvas {

std::string RecordedNumber(double v) {
  // A value this small would print as "-0.0000" when negative, which the stripping below would
  // leave as "-0".
  if (std::fabs(v) < 0.00005) v = 0;  // no "-0"
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  // The format always prints a point, which stops the stripping: 100 goes from "100.0000" to
  // "100." to "100", never to "1".
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// Opaque colours get six digits and others eight, so red 255 with alpha 128 gives "#ff000080".
std::string RecordedColor(Color c) {
  char buf[16];
  if (c.a == 255)
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  else
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
  return buf;
}

namespace {

// Every value brings its own leading space, so callers append the result straight after the verb:
// {1, 2.5} gives " 1 2.5".
std::string Numbers(std::initializer_list<double> values) {
  std::string s;
  for (double v : values) {
    s += ' ';
    s += RecordedNumber(v);
  }
  return s;
}

// An empty span gives an empty string, so a polyline without points is recorded as the bare verb.
std::string Points(std::span<const PointF> points) {
  std::string s;
  for (const PointF& p : points) s += " " + RecordedNumber(p.x) + "," + RecordedNumber(p.y);
  return s;
}

const char* CapName(LineCap c) {
  switch (c) {
    case LineCap::Round: return "round";
    case LineCap::Square: return "square";
    case LineCap::Flat: return "flat";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

const char* JoinName(LineJoin j) {
  switch (j) {
    case LineJoin::Round: return "round";
    case LineJoin::Bevel: return "bevel";
    case LineJoin::Miter: return "miter";
  }
  return "?";
}

const char* RuleName(FillRule r) { return r == FillRule::EvenOdd ? "evenodd" : "winding"; }

// Characters, not bytes: UTF-8 continuation bytes do not count.
size_t CharacterCount(std::string_view text) {
  size_t n = 0;
  // For "é", the bytes C3 A9, the first masks to C0 and counts, the second masks to 80 and does
  // not.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Line breaks and tabs are escaped so that a call stays on one line; other bytes, UTF-8 included,
// pass through unchanged.
std::string Quoted(std::string_view text) {
  std::string s = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') s += '\\';
    if (c == '\n') { s += "\\n"; continue; }
    if (c == '\t') { s += "\\t"; continue; }
    s += c;
  }
  return s + "\"";
}

}  // namespace

RecordingCanvas::RecordingCanvas(double pixelsPerInch) : pixelsPerInch_(pixelsPerInch) {}

std::string RecordingCanvas::Text() const {
  std::string s;
  for (const std::string& c : calls_) s += c + "\n";
  return s;
}

void RecordingCanvas::Record(std::string line) { calls_.push_back(std::move(line)); }

void RecordingCanvas::Save() {
  savedFonts_.push_back(font_);
  Record("save");
}

void RecordingCanvas::Restore() {
  // Without a matching Save the font stays as it is, but the line is still recorded, so unbalanced
  // calls show up in a comparison.
  if (!savedFonts_.empty()) {
    font_ = savedFonts_.back();
    savedFonts_.pop_back();
  }
  Record("restore");
}

void RecordingCanvas::Translate(double dx, double dy) { Record("translate" + Numbers({dx, dy})); }
void RecordingCanvas::Rotate(double degrees) { Record("rotate" + Numbers({degrees})); }

void RecordingCanvas::SetPen(const Pen& pen) {
  // The other fields of a null pen are left out, so null pens compare equal whatever colour or
  // width they still hold.
  if (pen.none) {
    Record("pen none");
    return;
  }
  std::string s = "pen " + RecordedColor(pen.color) + " width " + RecordedNumber(pen.width) + " cap " +
                  CapName(pen.cap) + " join " + JoinName(pen.join);
  if (!pen.dashes.empty()) {
    s += " dash";
    for (double d : pen.dashes) s += " " + RecordedNumber(d);
  }
  Record(s);
}

void RecordingCanvas::SetBrush(const Brush& brush) {
  if (brush.none) {
    Record("brush none");
    return;
  }
  std::string s = "brush " + RecordedColor(brush.color);
  // The hatch is written as its enumerator's number, so reordering Hatch changes existing
  // recordings.
  if (brush.hatch != Hatch::None)
    s += " hatch " + std::to_string(static_cast<int>(brush.hatch)) + " " + RecordedColor(brush.hatchColor);
  Record(s);
}

void RecordingCanvas::SetFont(const Font& font) {
  font_ = font;
  std::string s = "font " + Quoted(font.family) + " " + RecordedNumber(font.size);
  if (font.bold) s += " bold";
  if (font.italic) s += " italic";
  if (font.underline) s += " underline";
  if (font.strikeout) s += " strikeout";
  Record(s);
}

void RecordingCanvas::SetTextColor(Color color) { Record("textcolor " + RecordedColor(color)); }

void RecordingCanvas::Line(double x1, double y1, double x2, double y2) {
  Record("line" + Numbers({x1, y1, x2, y2}));
}

void RecordingCanvas::Polyline(std::span<const PointF> points) { Record("polyline" + Points(points)); }

void RecordingCanvas::Arc(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) {
  Record("arc" + Numbers({cx, cy, rx, ry, startDeg, sweepDeg}));
}

void RecordingCanvas::Polygon(std::span<const PointF> points, FillRule rule) {
  Record(std::string("polygon ") + RuleName(rule) + Points(points));
}

void RecordingCanvas::Rectangle(double x, double y, double w, double h) {
  Record("rectangle" + Numbers({x, y, w, h}));
}

void RecordingCanvas::Ellipse(double x, double y, double w, double h) {
  Record("ellipse" + Numbers({x, y, w, h}));
}

void RecordingCanvas::Pie(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) {
  Record("pie" + Numbers({cx, cy, rx, ry, startDeg, sweepDeg}));
}

void RecordingCanvas::DrawPath(const Path& path, FillRule rule) {
  // The std::string is needed because two character pointers cannot be added.
  std::string s = std::string("path ") + RuleName(rule);
  for (const Path::Segment& seg : path.Segments()) {
    // Moves and lines use only the first point of a segment, curves all three. A move to 0,0, a
    // line to 10,0 and a close give " M 0,0 L 10,0 Z".
    switch (seg.op) {
      case Path::Op::Move: s += " M" + Points(std::span(seg.p, 1)); break;
      case Path::Op::Line: s += " L" + Points(std::span(seg.p, 1)); break;
      case Path::Op::Curve: s += " C" + Points(std::span(seg.p, 3)); break;
      case Path::Op::Close: s += " Z"; break;
    }
  }
  Record(s);
}

void RecordingCanvas::FillRectangle(double x, double y, double w, double h, Color color) {
  Record("fillrect" + Numbers({x, y, w, h}) + " " + RecordedColor(color));
}

void RecordingCanvas::LinearGradient(double x, double y, double w, double h, PointF from, PointF to,
                                     std::span<const GradientStop> stops) {
  std::string s = "gradient" + Numbers({x, y, w, h}) + " from" + Numbers({from.x, from.y}) + " to" +
                  Numbers({to.x, to.y});
  for (const GradientStop& st : stops) s += " " + RecordedNumber(st.offset) + ":" + RecordedColor(st.color);
  Record(s);
}

void RecordingCanvas::DrawImage(double x, double y, double w, double h, const Image& image) {
  // Only the pixel size is recorded, so images of equal size with different pixels give the same
  // line.
  Record("image" + Numbers({x, y, w, h}) + " " + std::to_string(image.width) + "x" +
         std::to_string(image.height));
}

void RecordingCanvas::Text(double x, double y, std::string_view text, double angleDeg) {
  std::string s = "text" + Numbers({x, y});
  if (angleDeg != 0) s += " angle " + RecordedNumber(angleDeg);
  Record(s + " " + Quoted(text));
}

FontMetrics RecordingCanvas::Metrics() {
  FontMetrics m;
  // Ascent and descent add up to the font size, which is also the height MeasureText returns.
  m.ascent = 0.8 * font_.size;
  m.descent = 0.2 * font_.size;
  m.averageCharWidth = 0.6 * font_.size;
  if (recordMeasurements_) Record("metrics");
  return m;
}

TextExtent RecordingCanvas::MeasureText(std::string_view text) {
  if (recordMeasurements_) Record("measure " + Quoted(text));
  // At size 10, five characters measure 30 wide and 10 high, however many bytes they take.
  return TextExtent{0.6 * font_.size * static_cast<double>(CharacterCount(text)), font_.size};
}

void RecordingCanvas::ClipRectangle(double x, double y, double w, double h) {
  Record("clip" + Numbers({x, y, w, h}));
}

void RecordingCanvas::ResetClip() { Record("resetclip"); }

}  // namespace canvas
