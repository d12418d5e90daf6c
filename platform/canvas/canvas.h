#pragma once
// The drawing port: every picture the program makes (graphs, previews, exports) is drawn through a
// Canvas. Coordinates are device units with y growing downwards; angles are degrees,
// counter-clockwise on the screen. A canvas is used by one thread at a time.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace canvas {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  // From the program's colour word: red in bits 0-7, green 8-15, blue 16-23.
  static Color FromRgb(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return Color{static_cast<std::uint8_t>(rgb & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                 static_cast<std::uint8_t>((rgb >> 16) & 0xFF), alpha};
  }
  bool operator==(const Color&) const = default;
};

struct PointF {
  double x = 0, y = 0;
  bool operator==(const PointF&) const = default;
};

enum class LineCap { Round, Square, Flat };
enum class LineJoin { Round, Bevel, Miter };

struct Pen {
  bool none = false;  // strokes nothing
  Color color;
  double width = 1;
  LineCap cap = LineCap::Round;
  LineJoin join = LineJoin::Round;
  std::vector<double> dashes;  // on/off lengths in device units; empty = solid
  static Pen Solid(Color c, double w = 1) { Pen p; p.color = c; p.width = w; return p; }
  static Pen Null() { Pen p; p.none = true; return p; }
};

// Hatched brushes paint thin lines of hatchColor over the brush colour every few units.
enum class Hatch { None = -1, Horizontal = 0, Vertical, ForwardDiagonal, BackwardDiagonal, Cross, DiagonalCross };

struct Brush {
  bool none = false;  // fills nothing
  Color color{255, 255, 255, 255};
  Hatch hatch = Hatch::None;
  Color hatchColor{0, 0, 0, 255};
  static Brush Solid(Color c) { Brush b; b.color = c; return b; }
  static Brush Null() { Brush b; b.none = true; return b; }
};

struct Font {
  std::string family = "DejaVu Sans";  // Windows names are mapped (font_families.h)
  double size = 12;                    // em height in device units
  bool bold = false, italic = false, underline = false, strikeout = false;
};

struct FontMetrics {
  double ascent = 0, descent = 0;  // above and below the baseline
  double internalLeading = 0;      // ascent + descent - em size
  double externalLeading = 0;      // extra space between lines
  double averageCharWidth = 0;
};

struct TextExtent {
  double width = 0, height = 0;  // height = ascent + descent
};

struct GradientStop {
  double offset = 0;  // 0..1 along the gradient line
  Color color;
};

// An RGBA image, rows top to bottom, 4 bytes per pixel in r, g, b, a order, not premultiplied.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// A path of figures; every figure starts with MoveTo.
class Path {
 public:
  enum class Op { Move, Line, Curve, Close };
  struct Segment {
    Op op;
    PointF p[3];
  };
  void MoveTo(double x, double y) { segments_.push_back({Op::Move, {{x, y}}}); }
  void LineTo(double x, double y) { segments_.push_back({Op::Line, {{x, y}}}); }
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    segments_.push_back({Op::Curve, {{x1, y1}, {x2, y2}, {x3, y3}}});
  }
  void Close() { segments_.push_back({Op::Close, {}}); }
  bool Empty() const { return segments_.empty(); }
  const std::vector<Segment>& Segments() const { return segments_; }

 private:
  std::vector<Segment> segments_;
};

enum class FillRule { EvenOdd, Winding };

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Logical resolution in device units per inch (text sizes in points are scaled by it).
  virtual double PixelsPerInch() const = 0;

  // State: pen, brush, font, text colour, clip and transformation.
  virtual void Save() = 0;
  virtual void Restore() = 0;
  virtual void Translate(double dx, double dy) = 0;
  virtual void Rotate(double degrees) = 0;

  virtual void SetPen(const Pen& pen) = 0;
  virtual void SetBrush(const Brush& brush) = 0;
  virtual void SetFont(const Font& font) = 0;
  virtual void SetTextColor(Color color) = 0;

  // Stroked with the pen.
  virtual void Line(double x1, double y1, double x2, double y2) = 0;
  virtual void Polyline(std::span<const PointF> points) = 0;
  virtual void Arc(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) = 0;
  // Filled with the brush, then stroked with the pen.
  virtual void Polygon(std::span<const PointF> points, FillRule rule) = 0;
  virtual void Rectangle(double x, double y, double w, double h) = 0;
  virtual void Ellipse(double x, double y, double w, double h) = 0;
  virtual void Pie(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) = 0;
  virtual void DrawPath(const Path& path, FillRule rule) = 0;
  // Fills without outline, ignoring the brush.
  virtual void FillRectangle(double x, double y, double w, double h, Color color) = 0;
  // Fills the rectangle with colours graded along the line (x0, y0)-(x1, y1).
  virtual void LinearGradient(double x, double y, double w, double h, PointF from, PointF to,
                              std::span<const GradientStop> stops) = 0;
  virtual void DrawImage(double x, double y, double w, double h, const Image& image) = 0;

  // Text with its top-left corner at (x, y), turned by angle degrees about that corner.
  virtual void Text(double x, double y, std::string_view text, double angleDeg) = 0;
  virtual FontMetrics Metrics() = 0;
  virtual TextExtent MeasureText(std::string_view text) = 0;

  // Intersects the clip with the rectangle; ResetClip removes every clip.
  virtual void ClipRectangle(double x, double y, double w, double h) = 0;
  virtual void ResetClip() = 0;
};

}  // namespace canvas
