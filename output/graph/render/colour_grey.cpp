/*
 * Turns packed colours, red in the low byte, into greys or blends them towards white or black
 * channel by channel through map_channels; returned colours have a zero top byte.
 */
#include "output/graph/render/colour_grey.h"

#include <algorithm>
#include <cmath>

std::uint32_t colour_grey_equivalent(std::uint32_t colour) {
  const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const int lum = (3 * r + 5 * g + 2 * b) / 10;
  // Each channel below 5 raises the contrast around 128 by a ninth. Pure red has lum 76 and k 11,
  // so 128 + 11 * (-52) / 9 gives 65.
  const int k = 9 + (r < 5) + (g < 5) + (b < 5);
  const std::uint32_t v = static_cast<std::uint32_t>(std::clamp(128 + k * (lum - 128) / 9, 0, 255));
  return v | (v << 8) | (v << 16);
}

int colour_grey_level(std::uint32_t colour) {
  return static_cast<int>(((colour & 0xFF) + ((colour >> 8) & 0xFF) + ((colour >> 16) & 0xFF)) / 3);
}

namespace {
template <class Channel>
std::uint32_t map_channels(std::uint32_t colour, Channel f) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= static_cast<std::uint32_t>(std::clamp<long>(std::lround(f((colour >> shift) & 0xFF)), 0, 255)) << shift;
  return out;
}
}  // namespace

std::uint32_t colour_blend_white(std::uint32_t colour, double x) {
  x = std::clamp(x, 0.0, 1.0);
  return map_channels(colour, [x](double c) { return c + (255 - c) * x; });
}

std::uint32_t colour_blend_black(std::uint32_t colour, double x) {
  x = std::clamp(x, 0.0, 1.0);
  return map_channels(colour, [x](double c) { return c * (1 - x); });
}
