/*
 * Settles how pens and brushes are stroked or filled. GraphPen::Create maps the colour, adapts the
 * style to the device kind, marks the pen plain or advanced and selects it; StrokeDashes later
 * reads that finished record to compute dash lengths. GraphBrush splits the same work: Set stores
 * the description, Create picks the path and fixes the object colour.
 */
#include "output/graph/render/graph_pen.h"
#include <algorithm>

#include "output/graph/render/graph_dc.h"

GraphPen::GraphPen(std::uint32_t style, int width, std::uint32_t colour, int alpha, GraphDC* device,
                   bool forceGdiplus, double resolution) {
  Create(style, width, colour, alpha, device, forceGdiplus, resolution > 0 ? width / resolution : -1);
}

void GraphPen::Create(std::uint32_t styleIn, int widthIn, std::uint32_t colourIn, int alphaIn, GraphDC* device,
                      bool forceGdiplus, double dashUnitIn, const double* dashArray, int dashCount) {
  // A made pen returns here unchanged and is not selected again, so new settings take effect only
  // after Release.
  if (HasObject()) return;
  if (device) colourIn = device->MapColor(colourIn);
  colour = colourIn;
  width = widthIn;
  style = styleIn;
  alpha = alphaIn;
  dashUnit = 0.5;
  if (dashUnitIn > 0) {
    dashUnit = dashUnitIn;
  } else if (device) {
    const int ppi = device->LogPixelsY();
    if (ppi > 0) dashUnit = std::max(0.25, static_cast<double>(width / ppi));
  }
  isNull = (style == kPenNull);
  if (device && device->Kind() == GraphDC::kEnhancedMetafile && colour == 0) colour = 0x010101;
  // With the cap bits gone, the plain branch below does not add kPenGeometric either.
  if (device && device->Kind() == GraphDC::kWindowsMetafile) style &= ~kPenCapBits;
  if (alpha != 255 || forceGdiplus) {
    hasAdvanced_ = true;
    const std::uint32_t line = style & kPenStyleMask;
    dashes.clear();
    if (line != kPenSolid && line != kPenNull && dashArray && dashCount > 0) dashes.assign(dashArray, dashArray + dashCount);
  } else {
    hasPlain_ = true;
    // GDI applies end caps to geometric pens only.
    if (style & kPenCapBits) style |= kPenGeometric;
  }
  if (device) device->SelectPen(this);
}

void GraphPen::Release() {
  hasPlain_ = false;
  hasAdvanced_ = false;
}

namespace {

// What is left of a dash that its caps cover entirely (device units): the caps alone draw a dot.
constexpr double kDotLength = 0.01;

// The dash patterns of the plain line styles, in pen widths.
std::vector<double> StyleDashes(std::uint32_t line, double width) {
  std::vector<double> d;
  switch (line) {
    case kPenDash: d = {6, 2}; break;
    case kPenDot: d = {1, 2}; break;
    case kPenDashDot: d = {6, 2, 1, 2}; break;
    case kPenDashDotDot: d = {6, 2, 1, 2, 1, 2}; break;
    default: return d;
  }
  for (double& v : d) v *= width;
  return d;
}

}  // namespace

// A dash of the plain kPenDash style at width 10 starts as {60, 20}; the caps take 9.99, giving
// {50.01, 29.99}, so the period stays 80.
std::vector<double> StrokeDashes(const GraphPen& pen) {
  if (pen.isNull) return {};
  const double width = std::max(pen.width, 1);
  std::vector<double> d = pen.HasAdvanced() && !pen.dashes.empty() ? pen.dashes
                                                                    : StyleDashes(pen.style & kPenStyleMask, width);
  // Flat caps add no length, so nothing needs compensating.
  if (pen.style & kPenCapFlat) return d;
  for (size_t i = 0; i + 1 < d.size(); i += 2) {
    const double caps = std::min(d[i], width) - kDotLength;
    d[i] -= caps;
    d[i + 1] += caps;
  }
  return d;
}

void GraphBrush::Set(std::uint32_t c, int h, int a, bool force) {
  colour = c;
  hatch = h;
  if (a != -1) alpha = a;
  forceGdiplus = force;
}

void GraphBrush::Create(std::uint32_t mappedColour) {
  if (forceGdiplus || alpha != 255) {
    if (hasAdvanced_) return;
    hasAdvanced_ = true;
  } else {
    // A repeated call on the same path leaves before the colour is stored; a new colour needs
    // Release first.
    if (hasPlain_) return;
    hasPlain_ = true;
  }
  objectColour_ = mappedColour;
}

void GraphBrush::Release() {
  hasPlain_ = false;
  hasAdvanced_ = false;
}
