#pragma once
// The canvas over cairo and Pango: off-screen images and PNG, SVG, PostScript and PDF files.
// Each canvas owns its surface, so workers may draw into their own canvases on any thread.
#include <memory>
#include <string>

#include "platform/canvas/canvas.h"

namespace canvas {

enum class SurfaceFormat { Png, Svg, PostScript, Pdf };

class CairoCanvas final : public Canvas {
 public:
  // An off-screen image of width × height pixels, transparent at first.
  static std::unique_ptr<CairoCanvas> CreateImage(int width, int height, double pixelsPerInch = 96);
  // A one-page file of width × height device units at pixelsPerInch (vector pages are sized in
  // points accordingly). Null when the surface cannot be made (an unwritable path, a bad size).
  static std::unique_ptr<CairoCanvas> CreateFile(SurfaceFormat format, const std::string& path, double width,
                                                 double height, double pixelsPerInch);
  ~CairoCanvas() override;

  // Completes the output: writes the PNG, or closes the vector page and file. False when cairo
  // reports an error (the file is then not to be trusted). Drawing after Finish does nothing.
  bool Finish();
  // The pixels of an image canvas (an empty image for file canvases other than PNG).
  Image ToImage();
  // Reads a PNG file back; false when it is missing or not a PNG.
  static bool ReadPng(const std::string& path, Image* image);

  double PixelsPerInch() const override;
  void Save() override;
  void Restore() override;
  void Translate(double dx, double dy) override;
  void Rotate(double degrees) override;
  void SetPen(const Pen& pen) override;
  void SetBrush(const Brush& brush) override;
  void SetFont(const Font& font) override;
  void SetTextColor(Color color) override;
  void Line(double x1, double y1, double x2, double y2) override;
  void Polyline(std::span<const PointF> points) override;
  void Arc(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) override;
  void Polygon(std::span<const PointF> points, FillRule rule) override;
  void Rectangle(double x, double y, double w, double h) override;
  void Ellipse(double x, double y, double w, double h) override;
  void Pie(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) override;
  void DrawPath(const Path& path, FillRule rule) override;
  void FillRectangle(double x, double y, double w, double h, Color color) override;
  void LinearGradient(double x, double y, double w, double h, PointF from, PointF to,
                      std::span<const GradientStop> stops) override;
  void DrawImage(double x, double y, double w, double h, const Image& image) override;
  void Text(double x, double y, std::string_view text, double angleDeg) override;
  FontMetrics Metrics() override;
  TextExtent MeasureText(std::string_view text) override;
  void ClipRectangle(double x, double y, double w, double h) override;
  void ResetClip() override;

 private:
  struct Impl;
  explicit CairoCanvas(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace canvas
