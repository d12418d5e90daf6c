#pragma once
// Windows Metafile records behind a placeable header: 16-bit coordinates in a window of the
// picture's size, text in the Western 8-bit code page.
#include "platform/canvas/metafile_bytes.h"
#include "platform/canvas/metafile_records.h"

namespace canvas {

class WmfRecords final : public MetafileRecords {
 public:
  WmfRecords(int width, int height, double pixelsPerInch);

  int FirstObjectIndex() const override { return 0; }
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

  // The longest point list one record holds (its count is a signed 16-bit number).
  static constexpr size_t kMaxPoints = 32767;

 private:
  size_t Begin(std::uint16_t function);
  void End(size_t start);
  void Simple(std::uint16_t function, std::initializer_list<std::int32_t> values);
  void Points(std::span<const DevicePoint> points);
  void BoxReversed(const DeviceRect& r);

  int width_, height_;
  double pixelsPerInch_;
  MetafileBytes body_;
  std::uint32_t maxRecordWords_ = 0;
  int objects_ = 0;
};

// UTF-16 text in the Western 8-bit code page; characters outside it become '?'.
std::string ToWesternCodePage(const std::u16string& text);

}  // namespace canvas
