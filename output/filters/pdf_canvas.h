#pragma once
// A drawing device over a rectangle of a PDF page, so that graphs drawn into a PDF document stay
// vector drawings with real text. Coordinates are device units (unitsPerInch) from the
// rectangle's top left with y downwards. Translations, rotations and clips are kept here and
// applied to every drawing, so that clips can be removed again; the standard PDF fonts nearest to
// the requested faces measure and draw the text.
#include <vector>

#include "output/filters/pdf_info.h"
#include "platform/canvas/canvas.h"

class PdfCanvas final : public canvas::Canvas {
public:
  // The rectangle's top left in points from the page's top left.
  PdfCanvas(PDFInfo& pdf, double leftPoints, double topPoints, double unitsPerInch);

  double PixelsPerInch() const override { return unitsPerInch_; }
  void Save() override { saved_.push_back(state_); }
  void Restore() override;
  void Translate(double dx, double dy) override;
  void Rotate(double degrees) override;
  void SetPen(const canvas::Pen& pen) override { state_.pen = pen; }
  void SetBrush(const canvas::Brush& brush) override { state_.brush = brush; }
  void SetFont(const canvas::Font& font) override { state_.font = font; }
  void SetTextColor(canvas::Color color) override { state_.textColor = color; }

  void Line(double x1, double y1, double x2, double y2) override;
  void Polyline(std::span<const canvas::PointF> points) override;
  void Arc(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) override;
  void Polygon(std::span<const canvas::PointF> points, canvas::FillRule rule) override;
  void Rectangle(double x, double y, double w, double h) override;
  void Ellipse(double x, double y, double w, double h) override;
  void Pie(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) override;
  void DrawPath(const canvas::Path& path, canvas::FillRule rule) override;
  void FillRectangle(double x, double y, double w, double h, canvas::Color color) override;
  void LinearGradient(double x, double y, double w, double h, canvas::PointF from, canvas::PointF to,
                      std::span<const canvas::GradientStop> stops) override;
  void DrawImage(double x, double y, double w, double h, const canvas::Image& image) override;
  void Text(double x, double y, std::string_view text, double angleDeg) override;
  canvas::FontMetrics Metrics() override;
  canvas::TextExtent MeasureText(std::string_view text) override;
  void ClipRectangle(double x, double y, double w, double h) override;
  void ResetClip() override { state_.clips.clear(); }

private:
  // Rows of the affine map from the caller's coordinates to the rectangle's device units.
  struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f
    canvas::PointF Apply(canvas::PointF p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  };
  struct State {
    Affine m;
    std::vector<std::vector<canvas::PointF>> clips;  // polygons in device units
    canvas::Pen pen;
    canvas::Brush brush;
    canvas::Font font;
    canvas::Color textColor;
    double angle = 0;  // total rotation in degrees
  };
  // Starts a drawing: saves the page state, maps device units onto the page, applies the clips.
  void Begin();
  void End();
  // The path of the canvas path in device units.
  void EmitPath(const canvas::Path& path);
  // Fills with the brush (and its hatch), then strokes with the pen.
  void Shape(const canvas::Path& path, canvas::FillRule rule, bool fill);
  void Stroke(const canvas::Path& path);
  void ApplyPen();
  _HPDF_Dict_Rec* FontFor(const canvas::Font& font);

  PDFInfo& pdf_;
  double left_, top_, unitsPerInch_;
  State state_;
  std::vector<State> saved_;
};

// The path of an elliptical arc (angles counter-clockwise on the screen) as cubic Bezier pieces,
// starting with a line to its first point when the path already has a figure.
void append_elliptic_arc(canvas::Path& path, double cx, double cy, double rx, double ry, double startDeg,
                         double sweepDeg, bool moveFirst);
