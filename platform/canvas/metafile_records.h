#pragma once
// The record sink behind MetafileCanvas: the drawing reduced to integer device coordinates and
// numbered GDI-style objects, written either as an Enhanced Metafile or as a Windows Metafile.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/canvas/canvas.h"

namespace canvas {

struct DevicePoint {
  std::int32_t x = 0, y = 0;
};

// Inclusive left/top, exclusive right/bottom, as the box records take them.
struct DeviceRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const DeviceRect&) const = default;
};

// A font as the metafile holds it: the canvas font and its escapement in tenths of a degree.
struct MetafileFont {
  Font font;
  int escapement = 0;
};

class MetafileRecords {
 public:
  virtual ~MetafileRecords() = default;

  // The number of the first object slot (object tables are filled lowest free slot first).
  virtual int FirstObjectIndex() const = 0;
  virtual void CreatePen(int index, const Pen& pen) = 0;
  virtual void CreateBrush(int index, Color color, Hatch hatch, bool none) = 0;
  virtual void CreateFont(int index, const MetafileFont& font) = 0;
  virtual void SelectObject(int index) = 0;
  virtual void DeleteObject(int index) = 0;

  virtual void SetTextColor(Color color) = 0;
  virtual void SetFillRule(FillRule rule) = 0;
  virtual void SaveDC() = 0;
  virtual void RestoreDC() = 0;
  virtual void IntersectClip(const DeviceRect& r) = 0;

  virtual void Polyline(std::span<const DevicePoint> points) = 0;
  virtual void Polygon(std::span<const DevicePoint> points) = 0;
  virtual void PolyPolygon(const std::vector<std::vector<DevicePoint>>& polygons) = 0;
  virtual void Rectangle(const DeviceRect& r) = 0;
  virtual void Ellipse(const DeviceRect& r) = 0;
  // Counter-clockwise from the radial through start to the radial through end.
  virtual void Arc(const DeviceRect& box, DevicePoint start, DevicePoint end) = 0;
  virtual void Pie(const DeviceRect& box, DevicePoint start, DevicePoint end) = 0;
  // Text with its top-left corner at origin; advances in device units, one per UTF-16 unit.
  virtual void Text(DevicePoint origin, const std::u16string& text, const std::vector<std::int32_t>& advances) = 0;
  virtual void Image(const DeviceRect& dest, const canvas::Image& image) = 0;

  // The complete file: header, the records so far and the end record.
  virtual std::string Finish() = 0;
};

}  // namespace canvas
