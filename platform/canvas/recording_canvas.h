#pragma once
// A canvas for tests: records every call as one line of text and measures text with fixed
// metrics (each character 0.6 em wide, ascent 0.8 em, descent 0.2 em, no leading), so that
// drawings compare exactly with golden files on any machine.
#include <string>
#include <vector>

#include "platform/canvas/canvas.h"

namespace canvas {

class RecordingCanvas final : public Canvas {
 public:
  explicit RecordingCanvas(double pixelsPerInch = 96);

  // The recorded calls, one per line, each ended by a newline.
  std::string Text() const;
  const std::vector<std::string>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }
  // Measurements are not drawing: they are recorded only when asked for.
  void RecordMeasurements(bool on) { recordMeasurements_ = on; }

  double PixelsPerInch() const override { return pixelsPerInch_; }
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
  void Record(std::string line);

  double pixelsPerInch_;
  Font font_;
  std::vector<Font> savedFonts_;
  std::vector<std::string> calls_;
  bool recordMeasurements_ = false;
};

// The number form of recordings: at most four decimals, trailing zeros dropped ("12", "0.5").
std::string RecordedNumber(double v);
std::string RecordedColor(Color c);

}  // namespace canvas
