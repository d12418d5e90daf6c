/*
 * Keeps fonts compact by storing each distinct face once in a process-wide table, while a GrFont
 * holds an index into it plus its own height, escapement and face name. SetFromLogFont finds or
 * adds the record, and GetLogFont merges record and own values back into a full description.
 */
#include "output/graph/attributes/gr_font.h"

#include <vector>

namespace {

// The table only grows; records are never removed or changed, so indexes stay valid for the
// life of the process. Record 0 stays unused so that index 0 can mean "none".
std::vector<GraphFontDescription>& FontTable() {
  // Growth can move the records, so keep an index, not a reference, across SetFromLogFont.
  static std::vector<GraphFontDescription> table(1);
  return table;
}

// Height, escapement, character set and quality are not compared, so fonts differing only there
// share the record stored first.
bool SameFace(const GraphFontDescription& a, const GraphFontDescription& b) {
  return a.weight == b.weight && a.italic == b.italic && a.underline == b.underline &&
         a.strikeOut == b.strikeOut && a.pitchAndFamily == b.pitchAndFamily && a.faceName == b.faceName;
}

std::string Clip31(const std::string& s) { return s.size() > 31 ? s.substr(0, 31) : s; }

}  // namespace

const GraphFontDescription& DefaultGraphLogFont() {
  static const GraphFontDescription font = [] {
    GraphFontDescription f;
    f.height = -1000;
    f.weight = 400;
    f.charSet = kDefaultCharSet;
    f.quality = 1;
    f.pitchAndFamily = 0x22;
    f.faceName = "Arial";
    return f;
  }();
  return font;
}

GrFont DefaultGrFont() {
  GrFont font;
  font.SetFromLogFont(DefaultGraphLogFont());
  return font;
}

// Counts the unused record 0, so it is 1 before a font is added.
int FontTableLength() { return static_cast<int>(FontTable().size()); }

GraphFontDescription& GrFont::GetLogFont(GraphFontDescription& out) const {
  const auto& table = FontTable();
  // With index 0 or one past the table, out keeps the caller's values for the remaining fields, so
  // fill it beforehand.
  if (index != 0 && index < table.size()) out = table[index];
  out.height = height;
  out.escapement = escapement;
  if (!faceName.empty()) out.faceName = faceName;
  return out;
}

void GrFont::SetFromLogFont(const GraphFontDescription& logFont) {
  height = logFont.height;
  escapement = static_cast<std::int16_t>(logFont.escapement & 0xFFFF);
  auto& table = FontTable();
  if (index != 0 && index < table.size() && SameFace(table[index], logFont)) return;
  // Starts at 1 to skip the reserved record.
  for (size_t i = 1; i < table.size(); ++i) {
    if (SameFace(table[i], logFont)) {
      index = static_cast<std::uint16_t>(i);
      faceName = table[i].faceName;
      return;
    }
  }
  if (!logFont.faceName.empty()) faceName = Clip31(logFont.faceName);
  index = static_cast<std::uint16_t>(table.size());
  table.push_back(logFont);
}
