// Two-band gradient fills of the graph device: a colour shaded from a darker to a lighter tone.
#include <algorithm>

#include "output/graph/render/graph_dc.h"
#include "output/graph/render/hls_colour.h"

using canvas::Color;

// Paints two bands that meet in the base colour, running from the darker to the lighter tone or
// the other way round. PostScript, Windows metafiles and PDF get a flat fill instead.
void GraphDC::GradientFill(const DeviceRect& rect, std::uint32_t colour, int alpha, bool lighterFirst,
                           bool horizontal) {
  if (kind_ == kPostScript) {
    if (ps_) ps_->FillRect(rect, colour);
    return;
  }
  if (kind_ == kWindowsMetafile || kind_ == kPdf) {
    FillRect(rect, colour, alpha / 255.0);
    return;
  }
  if (!HasContext()) return;

  colour = MapColor(colour);
  std::uint16_t h, l, s;
  RGBToHLS(colour, &h, &l, &s);
  int lightness = l;
  if (lightness < 120) {
    // Dark colours are lifted halfway to 120, so 40 becomes 80, and the lifted colour is the base
    // of both bands.
    lightness = (lightness + 120) >> 1;
    colour = HLSToRGB(h, lightness, s);
  }
  const int red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
  // The darkening step is 25 plus what each channel lacks to 25: red 10, green 5 and blue 100 give
  // 40 + 20 = 60.
  int k = 25;
  if (red < 25) k = 50 - red;
  if (green < 25) k += 25 - green;
  if (blue < 25) k += 25 - blue;
  const std::uint32_t darker = static_cast<std::uint32_t>(std::max(red - k, 0)) |
                               (static_cast<std::uint32_t>(std::max(green - k, 0)) << 8) |
                               (static_cast<std::uint32_t>(std::max(blue - k, 0)) << 16);
  // Halfway from the lightness to the top of its scale at 240: 120 becomes 180.
  const std::uint32_t lighter = HLSToRGB(h, static_cast<int>((240 - lightness) * 0.5 + lightness), s);
  // Share of the darker band; light colours split evenly.
  const double f = lightness > 200 ? 0.5 : 0.4;
  const int extent = horizontal ? rect.right - rect.left : rect.bottom - rect.top;
  const std::uint32_t A = lighterFirst ? lighter : darker;
  const std::uint32_t B = lighterFirst ? darker : lighter;
  const double q = lighterFirst ? f : 1 - f;
  // Size of the second band, measured from the far edge. With extent 100 and lightness 150, darker
  // first gives bands of 40 and 60, lighter first 60 and 40.
  const int split = static_cast<int>(extent * q);

  const auto a = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
  const Color start = Color::FromRgb(A, a), base = Color::FromRgb(colour, a), end = Color::FromRgb(B, a);
  if (horizontal) {
    const int line = rect.right - split;
    const canvas::GradientStop first[] = {{0, start}, {1, base}};
    canvas_->LinearGradient(rect.left, rect.top, line - rect.left, rect.bottom - rect.top,
                            {double(rect.left), double(rect.top)}, {double(line), double(rect.top)}, first);
    const canvas::GradientStop second[] = {{0, base}, {1, end}};
    canvas_->LinearGradient(line, rect.top, rect.right - line, rect.bottom - rect.top, {double(line), double(rect.top)},
                            {double(rect.right), double(rect.top)}, second);
  } else {
    // Both bands use this one line and the same base colour there, so they meet without a gap or a
    // jump in tone.
    const int line = rect.bottom - split;
    const canvas::GradientStop first[] = {{0, start}, {1, base}};
    canvas_->LinearGradient(rect.left, rect.top, rect.right - rect.left, line - rect.top,
                            {double(rect.left), double(rect.top)}, {double(rect.left), double(line)}, first);
    const canvas::GradientStop second[] = {{0, base}, {1, end}};
    canvas_->LinearGradient(rect.left, line, rect.right - rect.left, rect.bottom - line, {double(rect.left), double(line)},
                            {double(rect.left), double(rect.bottom)}, second);
  }
}
