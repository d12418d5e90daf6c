#pragma once
// The grey that stands for a colour when a graph is drawn without colour.
#include <cstdint>

// (v, v, v) with L = (3 red + 5 green + 2 blue) / 10 and v = 128 + k (L - 128) / 9 clamped to
// 0..255, k being 9 plus the number of channels below 5 (near-black colours stay dark).
std::uint32_t colour_grey_equivalent(std::uint32_t colour);
