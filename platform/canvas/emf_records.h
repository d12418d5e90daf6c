#pragma once
// Enhanced Metafile records: a 32-bit record stream at a reference device of the picture's own
// resolution, with the frame in hundredths of a millimetre.
#include "platform/canvas/metafile_bytes.h"
#include "platform/canvas/metafile_records.h"

namespace canvas {

class EmfRecords final : public MetafileRecords {
 public:
  EmfRecords(int width, int height, double pixelsPerInch);

  int FirstObjectIndex() const override { return 1; }  // slot 0 is the metafile itself
  void CreatePen(int index, const Pen& pen) override;
  void CreateBrush(int index, Color color, Hatch hatch, bool none) override;
  void CreateFont(int index, const MetafileFont& font) override;
  void SelectObject(int index) override;
  void DeleteObject(int index) override;
  void SetTextColor(Color color) override;
  void SetFillRule(FillRule rule) override;
  void SaveDC() override;
  void RestoreDC() override;
  void IntersectClip(const DeviceRect& r) override;
  void Polyline(std::span<const DevicePoint> points) override;
  void Polygon(std::span<const DevicePoint> points) override;
  void PolyPolygon(const std::vector<std::vector<DevicePoint>>& polygons) override;
  void Rectangle(const DeviceRect& r) override;
  void Ellipse(const DeviceRect& r) override;
  void Arc(const DeviceRect& box, DevicePoint start, DevicePoint end) override;
  void Pie(const DeviceRect& box, DevicePoint start, DevicePoint end) override;
  void Text(DevicePoint origin, const std::u16string& text, const std::vector<std::int32_t>& advances) override;
  void Image(const DeviceRect& dest, const canvas::Image& image) override;
  std::string Finish() override;

 private:
  // Starts a record of the given type; End fills in its size.
  size_t Begin(std::uint32_t type);
  void End(size_t start);
  void Simple(std::uint32_t type, std::initializer_list<std::int32_t> values);
  void Bounds(std::span<const DevicePoint> points);
  void Box(const DeviceRect& r);

  int width_, height_;
  double pixelsPerInch_;
  MetafileBytes body_;
  std::uint32_t records_ = 0;
  int handles_ = 1;
};

}  // namespace canvas
