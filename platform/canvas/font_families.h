#pragma once
// Graph templates and old workfiles name Windows fonts; the fonts installed here are the DejaVu
// families, so each name is mapped to the family that looks closest.
#include <string>
#include <string_view>

namespace canvas {

// "DejaVu Sans", "DejaVu Serif" or "DejaVu Sans Mono" for a known Windows face (ASCII case
// ignored); any other name is returned unchanged so that installed fonts still resolve.
std::string MapFontFamily(std::string_view face);

}  // namespace canvas
