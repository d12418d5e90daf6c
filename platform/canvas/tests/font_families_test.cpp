/*
 * Checks the mapping from requested face names to font families against a fixed table, which also
 * covers odd letter case, surrounding blanks, an empty name and names that map to themselves.
 */
#include "platform/canvas/font_families.h"

#include <gtest/gtest.h>

namespace canvas {
namespace {

TEST(FontFamilies, WindowsFacesMapToDejaVuFamilies) {
  const struct {
    const char* face;
    const char* family;
  } cases[] = {
      {"Arial", "DejaVu Sans"},           {"arial", "DejaVu Sans"},
      {"Tahoma", "DejaVu Sans"},          {"Times New Roman", "DejaVu Serif"},
      {"  TIMES NEW ROMAN ", "DejaVu Serif"}, {"Courier New", "DejaVu Sans Mono"},
      {"Consolas", "DejaVu Sans Mono"},   {"", "DejaVu Sans"},
      {"DejaVu Serif", "DejaVu Serif"},   {"Liberation Mono", "Liberation Mono"},
  };
  // Printing the face tells a failing row from the others.
  for (const auto& c : cases) EXPECT_EQ(MapFontFamily(c.face), c.family) << c.face;
}

}  // namespace
}  // namespace canvas
