#pragma once
// The canvas that writes metafiles: Enhanced Metafiles (EMF) and placeable Windows Metafiles
// (WMF). Drawing becomes integer records in tenths of a canvas unit, with pens, brushes and fonts
// created as they are needed. Text is measured with the cairo + Pango canvas, so that layouts match
// the other backends, and each string carries its advances so that readers place it the same way.
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/canvas/metafile_records.h"

namespace canvas {

class CairoCanvas;

enum class MetafileFormat { Emf, Wmf };

class MetafileCanvas final : public Canvas {
 public:
  // A picture of width × height device units at pixelsPerInch.
  MetafileCanvas(MetafileFormat format, int width, int height, double pixelsPerInch);
  ~MetafileCanvas() override;

  // The complete file; drawing after Finish does nothing.
  std::string Finish();
  // Finishes and writes the file; false when it cannot be written.
  bool WriteFile(const std::string& path);

  double PixelsPerInch() const override { return pixelsPerInch_; }
  void Save() override;
  void Restore() override;
  void Translate(double dx, double dy) override;
  void Rotate(double degrees) override;
  void SetPen(const Pen& pen) override { state_.pen = pen; }
  void SetBrush(const Brush& brush) override { state_.brush = brush; }
  void SetFont(const Font& font) override;
  void SetTextColor(Color color) override { state_.textColor = color; }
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
  // x' = a x + c y + e, y' = b x + d y + f.
  struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  };
  struct State {
    Matrix m;
    Pen pen;
    Brush brush;
    Font font;
    Color textColor{0, 0, 0, 255};
    bool clipped = false;
    DeviceRect clip;
  };
  // An object the records hold, and whether the device has it selected.
  template <class Key>
  struct Held {
    int index = -1;
    Key key;
    bool selected = false;
  };

  DevicePoint Device(double x, double y) const;
  PointF Map(double x, double y) const;
  bool Upright() const;  // no rotation: boxes stay boxes
  DeviceRect DeviceBox(double x, double y, double w, double h) const;
  std::vector<DevicePoint> DevicePoints(std::span<const PointF> points) const;

  int Allocate();
  template <class Key, class Create>
  void Use(Held<Key>& held, const Key& key, Create create);
  void UsePen(const Pen& pen);
  void UseBrush(const Brush& brush);
  void UseFillRule(FillRule rule);
  // Fills and outlines a shape with the current brush and pen; hatches go over their colour.
  template <class Emit>
  void Shape(FillRule rule, Emit emit);
  // Puts the device clip back to the given state.
  void ApplyClip(bool clipped, const DeviceRect& clip);
  // Points along the ellipse arc in canvas coordinates.
  static std::vector<PointF> ArcPoints(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg);
  // The start and end radial points of an arc, for the box records.
  void ArcEnds(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg, DevicePoint* start,
               DevicePoint* end) const;

  std::unique_ptr<MetafileRecords> records_;
  std::unique_ptr<CairoCanvas> measure_;
  double pixelsPerInch_;
  State state_;
  std::vector<State> saved_;
  std::vector<bool> slots_;
  Held<Pen> pen_;
  Held<Brush> brush_;
  Held<MetafileFont> font_;
  bool textColorSet_ = false, fillRuleSet_ = false;
  Color textColor_;
  FillRule fillRule_ = FillRule::EvenOdd;
  bool deviceClipped_ = false;
  DeviceRect deviceClip_;
  bool finished_ = false;
};

}  // namespace canvas
