#pragma once
// The font description that graph attributes store and the graph device turns into a canvas
// font: the fields of the design's font records, with the face name kept as text.
#include <cstdint>
#include <string>

inline constexpr int kDefaultCharSet = 1;
inline constexpr int kFontWeightBold = 700;

struct GraphFontDescription {
  int height = 0;       // negative: character (em) height; positive: cell height; device units
  int width = 0;
  int escapement = 0;   // tenths of a degree, counter-clockwise
  int orientation = 0;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int charSet = kDefaultCharSet;
  int outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
  std::string faceName;  // at most 31 characters are kept, as in the stored records

  bool operator==(const GraphFontDescription&) const = default;
};
