/*
 * Converts packed colours to hue, lightness and saturation and back in rounded integer arithmetic,
 * and picks black or white as a contrasting colour from the lightness. The way back derives a low
 * and a high channel level, then reads each channel off one hue curve through hue_to_rgb.
 */
#include "output/graph/render/hls_colour.h"

#include <algorithm>

namespace {
constexpr int kSextant = kHlsMax / 6;   // 40
constexpr int kHalfSextant = kSextant / 2;  // 20
}  // namespace

void RGBToHLS(std::uint32_t colour, std::uint16_t* hOut, std::uint16_t* lOut, std::uint16_t* sOut) {
  const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const int sum = mx + mn;
  // Adding half the divisor rounds to nearest: pure red has sum 255, so (61200 + 255) / 510 gives
  // 120.
  const int l = (sum * kHlsMax + kRgbMax) / (2 * kRgbMax);
  int h = kHlsUndefinedHue, s = 0;
  if (mx != mn) {
    const int d = mx - mn;
    if (l > kHlsMax / 2)
      s = (d * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
    else
      s = (d * kHlsMax + sum / 2) / sum;
    // Each channel's distance below the maximum, scaled to 0..40. Yellow gives rd 0, gd 0, bd 40,
    // hence hue 40.
    const int rd = ((mx - r) * kSextant + d / 2) / d;
    const int gd = ((mx - g) * kSextant + d / 2) / d;
    const int bd = ((mx - b) * kSextant + d / 2) / d;
    if (r == mx)
      h = bd - gd;
    else if (g == mx)
      h = kHlsMax / 3 + rd - bd;
    else
      h = 2 * kHlsMax / 3 + gd - rd;
    // Red-dominant colours with more blue than green come out negative: magenta's -40 becomes 200.
    if (h < 0) h += kHlsMax;
    if (h > kHlsMax) h -= kHlsMax;
  }
  *hOut = static_cast<std::uint16_t>(h);
  *lOut = static_cast<std::uint16_t>(l);
  *sOut = static_cast<std::uint16_t>(s);
}

std::uint16_t hue_to_rgb(int m1, int m2, int h) {
  if (h < 0) h += kHlsMax;
  if (h > kHlsMax) h -= kHlsMax;
  int v;
  // The curve rises from m1 to m2 over 0..40, holds to 120, falls back by 160 and stays at m1.
  if (h < kSextant)
    v = m1 + ((m2 - m1) * h + kHalfSextant) / kSextant;
  else if (h < kHlsMax / 2)
    v = m2;
  else if (h < 2 * kHlsMax / 3)
    v = m1 + ((m2 - m1) * (2 * kHlsMax / 3 - h) + kHalfSextant) / kSextant;
  else
    v = m1;
  return static_cast<std::uint16_t>(v);
}

std::uint32_t HLSToRGB(int h, int l, int s) {
  h = std::min(h, kHlsMax);
  l = std::min(l, kHlsMax);
  s = std::min(s, kHlsMax);
  if (s == 0) {
    // 136/128 equals 255/240, so lightness 240 gives exactly 255.
    const std::uint32_t grey = static_cast<std::uint32_t>((l * 136) >> 7) & 0xFF;
    return grey | (grey << 8) | (grey << 16);
  }
  const int m2 = l > kHlsMax / 2 ? l + s - (l * s + kHlsMax / 2) / kHlsMax
                                 : (l * (s + kHlsMax) + kHlsMax / 2) / kHlsMax;
  const int m1 = 2 * l - m2;
  auto channel = [&](int hue) {
    // 17/16 is again 255/240; the 8 rounds to nearest.
    return static_cast<std::uint32_t>((hue_to_rgb(m1, m2, hue) * 17 + 8) >> 4) & 0xFF;
  };
  return channel(h + kHlsMax / 3) | (channel(h) << 8) | (channel(h - kHlsMax / 3) << 16);
}

std::uint32_t contrast_color(std::uint32_t colour) {
  std::uint16_t h, l, s;
  RGBToHLS(colour, &h, &l, &s);
  return l <= kHlsMax / 2 ? 0xFFFFFFu : 0u;
}
