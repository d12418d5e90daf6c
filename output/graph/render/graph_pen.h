#pragma once
// How graph code strokes and fills: the pen and brush records handed to the graph device. Each
// record keeps its description and, once used with a device, whether it needs the anti-aliased,
// alpha-capable path (the design's GDI+ objects) or the plain one.
#include <cstdint>
#include <vector>

class GraphDC;

// Pen style bits.
inline constexpr std::uint32_t kPenStyleMask = 0x0F;
inline constexpr std::uint32_t kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4,
                               kPenNull = 5;
inline constexpr std::uint32_t kPenCapSquare = 0x100, kPenCapFlat = 0x200, kPenCapBits = 0x300;
inline constexpr std::uint32_t kPenGeometric = 0x10000;

class GraphPen {
 public:
  GraphPen() = default;
  // resolution > 0 gives the dash unit width / resolution; else the device decides.
  GraphPen(std::uint32_t style, int width, std::uint32_t colour, int alpha, GraphDC* device, bool forceGdiplus,
           double resolution);

  // Makes the pen for the device (once) and selects it there.
  void Create(std::uint32_t style, int width, std::uint32_t colour, int alpha, GraphDC* device, bool forceGdiplus,
              double dashUnit, const double* dashArray = nullptr, int dashCount = 0);
  void Release();

  bool HasObject() const { return hasPlain_ || hasAdvanced_; }
  bool HasAdvanced() const { return hasAdvanced_; }  // alpha or forced smooth drawing
  bool owned = false;
  std::uint32_t colour = 0;
  int width = 0;
  bool isNull = false;
  double dashUnit = 0.5;
  std::uint32_t style = 0;
  int alpha = 255;
  std::vector<double> dashes;  // custom dash lengths in device units (advanced pens only)

 private:
  bool hasPlain_ = false;
  bool hasAdvanced_ = false;
};

// The on/off lengths, in device units, to give a stroker that draws the line caps beyond both
// ends of every dash (canvas, PostScript) for the pen to show its pattern as the graph means it:
// the custom dashes of an advanced pen or the pattern of a plain dashed style, with every dash
// shortened by the caps it gains (a dash no longer than the pen becomes a dot) and the gap after
// it widened as much. Empty for a solid pen.
std::vector<double> StrokeDashes(const GraphPen& pen);

enum GraphHatch { kHatchNone = -1, kHatchHorizontal = 0, kHatchVertical = 1, kHatchForwardDiagonal = 2,
                  kHatchBackwardDiagonal = 3, kHatchCross = 4, kHatchDiagonalCross = 5 };

class GraphBrush {
 public:
  GraphBrush() = default;
  // An alpha of -1 keeps the old alpha.
  void Set(std::uint32_t colour, int hatch, int alpha, bool forceGdiplus);
  // Makes the brush object (once) in the given, already mapped, colour.
  void Create(std::uint32_t mappedColour);
  void Release();

  bool HasObject() const { return hasPlain_ || hasAdvanced_; }
  bool HasAdvanced() const { return hasAdvanced_; }
  std::uint32_t ObjectColour() const { return objectColour_; }

  std::uint32_t colour = 0;
  int hatch = kHatchNone;
  int alpha = 255;
  bool owned = false;
  bool forceGdiplus = false;

 private:
  bool hasPlain_ = false;
  bool hasAdvanced_ = false;
  std::uint32_t objectColour_ = 0;
};
