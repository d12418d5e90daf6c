/*
 * Checks integer conversions between packed RGB and hue, lightness and saturation on a scale of 0
 * to 240, together with the contrast, grey and blend helpers for the same colours. Expected values
 * come from closed forms, a floating-point reference and sums worked by hand. Where a result is
 * truncated and where it is rounded matters throughout, since a colour does not always survive the
 * round trip.
 */
#include "output/graph/render/hls_colour.h"

#include <gtest/gtest.h>

#include <cmath>

#include "output/graph/render/colour_grey.h"

namespace {

// Red sits in the lowest byte. Arguments must stay within 0 to 255, or their bits spill into the
// next channel.
std::uint32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

struct Hls {
  int h, l, s;
};

Hls ToHls(std::uint32_t c) {
  std::uint16_t h, l, s;
  RGBToHLS(c, &h, &l, &s);
  return {h, l, s};
}

// Greys have no hue of their own and report 160 with saturation 0. Lightness steps are coarser
// than channel steps: 128 * 240 / 255 = 120.47 gives 120 and 129 gives 121.
TEST(HlsColour, ClosedFormValuesOfWhiteBlackAndGrey) {
  const struct {
    std::uint32_t colour;
    Hls hls;
  } cases[] = {
      {0xFFFFFF, {160, 240, 0}}, {0x000000, {160, 0, 0}}, {0x0000FF, {0, 120, 240}},
      {0x404040, {160, 60, 0}},  {0x808080, {160, 120, 0}}, {0x818181, {160, 121, 0}},
  };
  for (const auto& c : cases) {
    const Hls got = ToHls(c.colour);
    EXPECT_EQ(got.h, c.hls.h) << std::hex << c.colour;
    EXPECT_EQ(got.l, c.hls.l) << std::hex << c.colour;
    EXPECT_EQ(got.s, c.hls.s) << std::hex << c.colour;
  }
}

// Against the floating-point HLS of Python's colorsys, scaled to 240: the integer forms round,
// so each component may differ by one step.
TEST(HlsColour, AgreesWithFloatingPointHlsWithinRounding) {
  const struct {
    int r, g, b;
    double h, l, s;
  } cases[] = {
      {255, 0, 0, 0, 120, 240},          {0, 255, 0, 80, 120, 240},
      {0, 0, 255, 160, 120, 240},        {255, 255, 0, 40, 120, 240},
      {0, 255, 255, 120, 120, 240},      {255, 0, 255, 200, 120, 240},
      {128, 64, 32, 13.33, 75.29, 144},  {10, 200, 90, 96.84, 98.82, 217.14},
      {250, 240, 230, 20, 225.88, 160},  {1, 2, 3, 140, 1.88, 120},
      {100, 100, 200, 160, 141.18, 114.29},
  };
  // For (128, 64, 32) the exact lightness is (128 + 32) / 2 * 240 / 255 = 75.29, so 75 and 76 both
  // pass.
  for (const auto& c : cases) {
    const Hls got = ToHls(Rgb(c.r, c.g, c.b));
    EXPECT_LE(std::fabs(got.h - c.h), 1.0) << c.r << " " << c.g << " " << c.b;
    EXPECT_LE(std::fabs(got.l - c.l), 1.0) << c.r << " " << c.g << " " << c.b;
    EXPECT_LE(std::fabs(got.s - c.s), 1.0) << c.r << " " << c.g << " " << c.b;
  }
}

TEST(HlsColour, HlsToRgbGivesPrimariesWhiteAndClampsInputs) {
  EXPECT_EQ(HLSToRGB(0, 120, 240), 0x0000FFu);
  EXPECT_EQ(HLSToRGB(80, 120, 240), 0x00FF00u);
  EXPECT_EQ(HLSToRGB(160, 120, 240), 0xFF0000u);
  for (int h : {0, 57, 160, 240}) EXPECT_EQ(HLSToRGB(h, 240, 0), 0xFFFFFFu) << h;
  // Components above 240 are held at 240 instead of wrapping round.
  EXPECT_EQ(HLSToRGB(300, 500, 999), HLSToRGB(240, 240, 240));
  EXPECT_EQ(HLSToRGB(0, 0, 240), 0u);
}

TEST(HlsColour, RoundTripKeepsPrimariesAndDarkensSomeGreys) {
  for (std::uint32_t c : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu, 0xFF00FFu, 0xFFFF00u, 0u, 0xFFFFFFu}) {
    const Hls v = ToHls(c);
    EXPECT_EQ(HLSToRGB(v.h, v.l, v.s), c) << std::hex << c;
  }
  // 64 becomes lightness 60, and 60 * 255 / 240 = 63.75 is cut to 63, so this grey comes back one
  // step darker.
  const Hls g = ToHls(0x404040);
  EXPECT_EQ(HLSToRGB(g.h, g.l, g.s), 0x3F3F3Fu);
}

// The hue circle has 240 steps: -40 counts as 200 and 280 as 40. Each edge is 40 steps long, so
// hue 20 is half way up and 140 half way down from the plateau.
TEST(HlsColour, HueToRgbWrapsTheHue) {
  EXPECT_EQ(hue_to_rgb(0, 240, -40), hue_to_rgb(0, 240, 200));
  EXPECT_EQ(hue_to_rgb(0, 240, 280), hue_to_rgb(0, 240, 40));
  EXPECT_EQ(hue_to_rgb(0, 240, 20), 120);   // rising edge, half way
  EXPECT_EQ(hue_to_rgb(0, 240, 100), 240);  // plateau
  EXPECT_EQ(hue_to_rgb(0, 240, 140), 120);  // falling edge, half way
  EXPECT_EQ(hue_to_rgb(0, 240, 200), 0);
}

// 0x80 has lightness exactly 120 and still gets white; 0x81 has 121 and gets black.
TEST(HlsColour, ContrastColourSwitchesAboveLightness120) {
  EXPECT_EQ(contrast_color(0x808080), 0xFFFFFFu);
  EXPECT_EQ(contrast_color(0x818181), 0u);
  EXPECT_EQ(contrast_color(0xFFFFFF), 0u);
  EXPECT_EQ(contrast_color(0x000000), 0xFFFFFFu);
}

TEST(ColourGrey, WeightedGreyStretchedAround128) {
  EXPECT_EQ(colour_grey_equivalent(0xFFFFFF), 0xFFFFFFu);
  // The stretch works on the distance from 128, so middle grey stays where it is.
  EXPECT_EQ(colour_grey_equivalent(0x808080), 0x808080u);
  // Pure red: L = 76, two channels below 5, k = 11: 128 + 11 * (76 - 128) / 9 = 65 (truncated).
  EXPECT_EQ(colour_grey_equivalent(0x0000FF), 0x414141u);
  // Black: k = 12, 128 - 12 * 128 / 9 < 0, clamped.
  EXPECT_EQ(colour_grey_equivalent(0), 0u);
}

TEST(ColourGrey, LevelsAndBlends) {
  // A plain mean of the three channels, unlike the weighted grey above, which counts pure red as
  // 76.
  EXPECT_EQ(colour_grey_level(0x0000FF), 85);  // 255 / 3
  EXPECT_EQ(colour_grey_level(0x020101), 1);   // 4 / 3, truncated
  struct Case {
    std::uint32_t colour;
    double x;
    std::uint32_t white, black;
  } cases[] = {
      // Red (255, 0, 0) by 0.35: (255, 89.25, 89.25) and (165.75, 0, 0).
      {0x0000FF, 0.35, 0x5959FF, 0x0000A6},
      {0x808080, 0.5, 0xC0C0C0, 0x404040},  // 128 + 63.5 = 191.5, rounds to 192; 64
      {0x123456, 0, 0x123456, 0x123456},
      {0x123456, 1.5, 0xFFFFFF, 0x000000},  // held to 1
  };
  // Towards white a channel c becomes c + (255 - c) * x, towards black c * (1 - x), rounded to the
  // nearest: 165.75 gives 166 = 0xA6. A share above 1 counts as 1.
  for (const Case& c : cases) {
    EXPECT_EQ(colour_blend_white(c.colour, c.x), c.white) << std::hex << c.colour << " " << c.x;
    EXPECT_EQ(colour_blend_black(c.colour, c.x), c.black) << std::hex << c.colour << " " << c.x;
  }
}

}  // namespace
