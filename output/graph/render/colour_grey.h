#pragma once
// Small colour functions of graph drawing: grey levels and the greys that stand for colours when
// a graph is drawn without colour, and blends toward white or black.
#include <cstdint>

// (v, v, v) with L = (3 red + 5 green + 2 blue) / 10 and v = 128 + k (L - 128) / 9 clamped to
// 0..255, k being 9 plus the number of channels below 5 (near-black colours stay dark).
std::uint32_t colour_grey_equivalent(std::uint32_t colour);

// (red + green + blue) / 3.
int colour_grey_level(std::uint32_t colour);
// Every channel c moved toward white: c + (255 - c) x, rounded; x is held to 0..1.
std::uint32_t colour_blend_white(std::uint32_t colour, double x);
// Every channel c moved toward black: c (1 - x), rounded; x is held to 0..1.
std::uint32_t colour_blend_black(std::uint32_t colour, double x);
