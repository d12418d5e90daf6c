#pragma once
// A font reference held by graph attributes and graph objects: an index into the program-wide
// font table (0: none), the escapement, the height (hundredths of a point, negated) and a face.
#include <cstdint>
#include <string>

#include "output/graph/render/graph_font_description.h"

struct GrFont {
  std::uint16_t index = 0;
  std::int16_t escapement = 0;  // tenths of a degree
  std::int32_t height = -1000;  // hundredths of a point, negated (-1000 is 10 points)
  std::string faceName;         // at most 31 characters

  // Font-table record `index` (when set) with this font's height, escapement and face applied.
  GraphFontDescription& GetLogFont(GraphFontDescription& out) const;
  // Takes height and escapement and finds (or adds) the matching table record.
  void SetFromLogFont(const GraphFontDescription& logFont);
  double PointSize() const { return (height < 0 ? -height : height) / 100.0; }
  void SetPointSize(double points) { height = -static_cast<std::int32_t>(points * 100 + 0.5); }

  bool operator==(const GrFont&) const = default;
};

// The built-in default graph font: 10-point Arial, weight 400, quality 1, pitch and family 0x22.
const GraphFontDescription& DefaultGraphLogFont();
// A GrFont made from the default font.
GrFont DefaultGrFont();
// Number of records in the font table (record 0 is the unused "none" entry).
int FontTableLength();
