#pragma once
// Hue-lightness-saturation on the 0..240 scale of the system colour dialog, with exact integer
// arithmetic. Colours are red + green·256 + blue·65536.
#include <cstdint>

inline constexpr int kHlsMax = 240;
inline constexpr int kRgbMax = 255;
inline constexpr int kHlsUndefinedHue = 160;  // the hue given to greys

void RGBToHLS(std::uint32_t colour, std::uint16_t* h, std::uint16_t* l, std::uint16_t* s);
std::uint32_t HLSToRGB(int h, int l, int s);
// One channel of HLSToRGB before scaling to 0..255.
std::uint16_t hue_to_rgb(int m1, int m2, int hue);
// White (0xFFFFFF) text for backgrounds of lightness at most 120, else black (0).
std::uint32_t contrast_color(std::uint32_t colour);
