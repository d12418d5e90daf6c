/*
 * Compares table fonts and converts them to and from their 60-byte stored form. Encode and Decode
 * walk the same field order through put32 and get32, which move the pointer on by 4 bytes, so a
 * change to one needs the same change in the other.
 */
#include "output/tables/table_entries.h"

#include <algorithm>

#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;

namespace {

void put32(uint8_t*& p, int32_t v) {
  std::memcpy(p, &v, 4);
  p += 4;
}
int32_t get32(const uint8_t*& p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  p += 4;
  return v;
}
}  // namespace

// Escapement, orientation, character set, precisions and quality are ignored, so
// PtrTable::FindOrAdd merges fonts that differ only in those and keeps the entry already stored.
bool LogFont::SameFont(const LogFont& o) const {
  return height == o.height && width == o.width && weight == o.weight && italic == o.italic &&
         underline == o.underline && strikeOut == o.strikeOut && pitchAndFamily == o.pitchAndFamily &&
         equal_ignoring_case(Face(), o.Face());
}

void LogFont::SetFace(const std::string& face) {
  // Clearing all 32 bytes first supplies the terminating zero, as at most 31 bytes of the name are
  // copied.
  std::memset(faceName, 0, sizeof faceName);
  std::memcpy(faceName, face.data(), std::min(face.size(), sizeof faceName - 1));
}

void LogFont::Encode(uint8_t out[kStoredSize]) const {
  uint8_t* p = out;
  put32(p, height);
  put32(p, width);
  put32(p, escapement);
  put32(p, orientation);
  put32(p, weight);
  // These 8 bytes follow five 4-byte numbers and precede the 32-byte name: 20 + 8 + 32 = 60.
  const uint8_t bytes[8] = {italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily};
  std::memcpy(p, bytes, 8);
  p += 8;
  std::memcpy(p, faceName, 32);
}

LogFont LogFont::Decode(const uint8_t in[kStoredSize]) {
  LogFont f;
  const uint8_t* p = in;
  f.height = get32(p);
  f.width = get32(p);
  f.escapement = get32(p);
  f.orientation = get32(p);
  f.weight = get32(p);
  f.italic = p[0];
  f.underline = p[1];
  f.strikeOut = p[2];
  f.charSet = p[3];
  f.outPrecision = p[4];
  f.clipPrecision = p[5];
  f.quality = p[6];
  f.pitchAndFamily = p[7];
  p += 8;
  std::memcpy(f.faceName, p, 32);
  f.faceName[31] = '\0';
  return f;
}

LogFont default_table_font(bool bold) {
  LogFont f;
  if (bold) f.weight = 700;
  return f;
}
