/*
 * Weighs a packed colour's channels, red lowest, into one grey with the top byte cleared.
 */
#include "output/graph_commands/colour_grey.h"

#include <algorithm>

std::uint32_t colour_grey_equivalent(std::uint32_t colour) {
  const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const int lum = (3 * r + 5 * g + 2 * b) / 10;
  const int k = 9 + (r < 5) + (g < 5) + (b < 5);
  // Pure red: lum 76, k 11, so 128 - 63 = 65; black reaches -42 and clamps to 0.
  const std::uint32_t v = static_cast<std::uint32_t>(std::clamp(128 + k * (lum - 128) / 9, 0, 255));
  return v | (v << 8) | (v << 16);
}
