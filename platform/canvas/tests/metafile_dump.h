/*
 * Turns metafile bytes into lines of text and checks the file's structure on the way. Both readers
 * take the header's fields from fixed offsets, then walk the records by the size each one states,
 * and stop at the end record. Totals gathered during the walk are compared with what the header
 * claims. Mismatches are reported as test failures without ending the test; a record size that
 * would break the walk ends it early with the lines read so far.
 */
#pragma once
// A reader of EMF and WMF files for tests: one line per record, its name and its fields as
// numbers (text as a quoted string), so files compare as text. Fails the test on a malformed file.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace canvas::metafile_dump {

// Little-endian, read from the highest byte down: 01 02 00 00 gives 0x0201 = 513. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended. The caller makes sure that four
// bytes are there.
inline std::uint32_t U32(const std::string& s, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}
// The same bits taken as signed: FF FF FF FF reads as -1.
inline std::int32_t I32(const std::string& s, size_t at) { return static_cast<std::int32_t>(U32(s, at)); }
inline std::uint16_t U16(const std::string& s, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}
inline std::int16_t I16(const std::string& s, size_t at) { return static_cast<std::int16_t>(U16(s, at)); }

// Text of UTF-16 units as UTF-8 (the tests use the Basic Multilingual Plane only).
inline std::string Utf8(const std::u16string& u) {
  std::string out;
  for (char16_t c : u) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The records of an EMF file; the header line gives bounds, frame, size, record and handle counts.
inline std::string Emf(const std::string& f) {
  // A type not listed here still gets a line, as TYPE and its number, so new records show up in
  // the comparison.
  static const std::map<std::uint32_t, const char*> kNames = {
      {1, "HEADER"},        {3, "POLYGON"},     {4, "POLYLINE"},       {8, "POLYPOLYGON"},  {14, "EOF"},
      {17, "SETMAPMODE"},   {18, "SETBKMODE"},  {19, "SETPOLYFILLMODE"}, {22, "SETTEXTALIGN"}, {24, "SETTEXTCOLOR"},
      {30, "INTERSECTCLIPRECT"}, {33, "SAVEDC"}, {34, "RESTOREDC"},    {37, "SELECTOBJECT"}, {39, "CREATEBRUSHINDIRECT"},
      {40, "DELETEOBJECT"}, {42, "ELLIPSE"},    {43, "RECTANGLE"},     {45, "ARC"},         {47, "PIE"},
      {81, "STRETCHDIBITS"}, {82, "EXTCREATEFONTINDIRECTW"}, {84, "EXTTEXTOUTW"}, {95, "EXTCREATEPEN"}};
  std::string out;
  size_t at = 0, records = 0;
  while (at + 8 <= f.size()) {
    const std::uint32_t type = U32(f, at), size = U32(f, at + 4);
    EXPECT_TRUE(size >= 8 && size % 4 == 0 && at + size <= f.size()) << "record at " << at;
    // The expectation above only reports, so this return is what protects the walk: a size of 0
    // would never advance, and one past the end would read outside the string.
    if (size < 8 || at + size > f.size()) return out;
    ++records;
    const auto name = kNames.find(type);
    out += name == kNames.end() ? "TYPE" + std::to_string(type) : name->second;
    if (type == 1) {
      EXPECT_EQ(U32(f, at + 40), 0x464D4520u);
      EXPECT_EQ(U32(f, at + 48), f.size()) << "header byte count";
      // Eight numbers, the bounds and then the frame, each as left, top, right, bottom. The loop
      // over offsets 72 to 87 below adds the reference device's size in pixels and in millimetres.
      for (size_t o = 8; o < 40; o += 4) out += " " + std::to_string(I32(f, at + o));
      out += " records=" + std::to_string(U32(f, at + 52)) + " handles=" + std::to_string(U16(f, at + 56));
      for (size_t o = 72; o < 88; o += 4) out += " " + std::to_string(I32(f, at + o));
    } else if (type == 84) {
      // Both offsets count from the start of the record, and n counts UTF-16 units, not
      // characters.
      const std::uint32_t n = U32(f, at + 44), offString = U32(f, at + 48), offDx = U32(f, at + 72);
      std::u16string text;
      for (std::uint32_t i = 0; i < n; ++i) text.push_back(U16(f, at + offString + 2 * i));
      // The advances, four bytes per unit, have to fit in the record; their values are not
      // printed.
      EXPECT_LE(offDx + 4 * n, size);
      out += " " + std::to_string(I32(f, at + 36)) + " " + std::to_string(I32(f, at + 40)) + " \"" + Utf8(text) + "\"";
    } else if (type == 82) {
      std::u16string face;
      // The face name is a fixed field of 32 units, 64 bytes from offset 40, and ends early at a
      // zero unit.
      for (size_t o = at + 40; o < at + 104 && U16(f, o); o += 2) face.push_back(U16(f, o));
      // Object index, height, width, escapement and orientation; the weight and style bytes that
      // follow are not printed.
      for (size_t o = 8; o < 28; o += 4) out += " " + std::to_string(I32(f, at + o));
      out += " \"" + Utf8(face) + "\"";
    } else if (type == 81) {
      // Destination corner, source corner and source size; the pixels stay out of the dump.
      for (size_t o = 24; o < 48; o += 4) out += " " + std::to_string(I32(f, at + o));
    } else if (type == 3 || type == 4) {
      const std::uint32_t n = U32(f, at + 24);
      // 28 bytes come before the points and each point takes 8, so a triangle's record has 28 + 24
      // = 52.
      EXPECT_EQ(28 + 8 * n, size);
      out += " n=" + std::to_string(n);
      for (std::uint32_t i = 0; i < n; ++i)
        out += " " + std::to_string(I32(f, at + 28 + 8 * i)) + "," + std::to_string(I32(f, at + 32 + 8 * i));
    } else if (type == 8) {
      const std::uint32_t polys = U32(f, at + 24);
      out += " polygons=" + std::to_string(polys) + " points=" + std::to_string(U32(f, at + 28));
    } else {
      for (size_t o = 8; o < size; o += 4) out += " " + std::to_string(I32(f, at + o));
    }
    out += "\n";
    at += size;
    // Stopping here leaves anything behind the end record uncounted in at, which the check after
    // the loop then reports.
    if (type == 14) break;
  }
  EXPECT_EQ(at, f.size()) << "bytes after the end record";
  if (f.size() >= 56) {
    EXPECT_EQ(U32(f, 52), records) << "header record count";
  }
  return out;
}

// The records of a placeable WMF file (the placeable and standard headers as the first line).
inline std::string Wmf(const std::string& f) {
  static const std::map<std::uint16_t, const char*> kNames = {
      {0x0000, "EOF"},        {0x001E, "SAVEDC"},       {0x0102, "SETBKMODE"},    {0x0106, "SETPOLYFILLMODE"},
      {0x0127, "RESTOREDC"},  {0x012D, "SELECTOBJECT"}, {0x012E, "SETTEXTALIGN"}, {0x01F0, "DELETEOBJECT"},
      {0x0209, "SETTEXTCOLOR"}, {0x020B, "SETWINDOWORG"}, {0x020C, "SETWINDOWEXT"}, {0x02FA, "CREATEPENINDIRECT"},
      {0x02FB, "CREATEFONTINDIRECT"}, {0x02FC, "CREATEBRUSHINDIRECT"}, {0x0324, "POLYGON"}, {0x0325, "POLYLINE"},
      {0x0416, "INTERSECTCLIPRECT"}, {0x0418, "ELLIPSE"}, {0x041B, "RECTANGLE"}, {0x0538, "POLYPOLYGON"},
      {0x0817, "ARC"},        {0x081A, "PIE"},          {0x0A32, "EXTTEXTOUT"},   {0x0F43, "STRETCHDIB"}};
  // 22 bytes of placeable header and 18 of standard header come before the first record.
  if (f.size() < 40) {
    ADD_FAILURE() << "too short";
    return {};
  }
  EXPECT_EQ(U32(f, 0), 0x9AC6CDD7u);
  std::uint16_t checksum = 0;
  // The checksum is the exclusive or of the ten 16-bit words ahead of it.
  for (size_t o = 0; o < 20; o += 2) checksum ^= U16(f, o);
  EXPECT_EQ(U16(f, 20), checksum) << "placeable checksum";
  std::string out = "PLACEABLE";
  // Left, top, right, bottom and units per inch.
  for (size_t o = 6; o < 16; o += 2) out += " " + std::to_string(I16(f, o));
  EXPECT_EQ(U16(f, 22), 1);
  EXPECT_EQ(U16(f, 24), 9);
  // Sizes in this format count 16-bit words, and this one leaves out the 22 bytes of the placeable
  // header.
  EXPECT_EQ(U32(f, 28) * 2, f.size() - 22) << "header word count";
  out += " objects=" + std::to_string(U16(f, 32)) + "\n";
  size_t at = 40;
  std::uint32_t longest = 0;
  while (at + 6 <= f.size()) {
    const std::uint32_t words = U32(f, at);
    const std::uint16_t fn = U16(f, at + 4);
    EXPECT_TRUE(words >= 3 && at + 2 * words <= f.size()) << "record at " << at;
    // Three words are the least a record can have, four bytes of size and two of function. As in
    // the EMF reader, a bad size ends the walk.
    if (words < 3 || at + 2 * words > f.size()) return out;
    longest = std::max(longest, words);
    const auto name = kNames.find(fn);
    out += name == kNames.end() ? "FUNCTION" + std::to_string(fn) : name->second;
    if (fn == 0x0A32) {
      const std::int16_t n = I16(f, at + 10);
      // The record stores y before x; they are swapped here so that the dump shows x first in both
      // formats.
      out += " " + std::to_string(I16(f, at + 8)) + " " + std::to_string(I16(f, at + 6)) + " \"" +
             f.substr(at + 14, n) + "\"";
      // 14 bytes ahead of the text, the text padded to an even length, then two bytes per advance:
      // five characters make 14 + 6 + 10 = 30 bytes, or 15 words. This holds for records without a
      // clipping rectangle.
      EXPECT_EQ(2 * words, 14 + ((n + 1) & ~1) + 2 * n);
    } else if (fn == 0x02FB) {
      // Height, width, escapement, orientation and weight. The name at offset 24 is read up to its
      // terminating zero.
      for (size_t o = 6; o < 16; o += 2) out += " " + std::to_string(I16(f, at + o));
      out += " \"" + std::string(f.c_str() + at + 24) + "\"";
    } else if (fn == 0x0324 || fn == 0x0325) {
      const std::int16_t n = I16(f, at + 6);
      EXPECT_EQ(2 * words, 8u + 4u * n);
      out += " n=" + std::to_string(n);
      for (int i = 0; i < n; ++i)
        out += " " + std::to_string(I16(f, at + 8 + 4 * i)) + "," + std::to_string(I16(f, at + 10 + 4 * i));
    } else if (fn == 0x0538) {
      out += " polygons=" + std::to_string(U16(f, at + 6));
    } else if (fn == 0x0F43) {
      // The eight words after the raster operation and colour usage: source height, width, y and
      // x, then the same for the destination.
      for (size_t o = 12; o < 28; o += 2) out += " " + std::to_string(I16(f, at + o));
    } else {
      for (size_t o = 6; o < 2 * words; o += 2) out += " " + std::to_string(I16(f, at + o));
    }
    out += "\n";
    at += 2 * words;
    if (fn == 0) break;
  }
  EXPECT_EQ(at, f.size()) << "bytes after the end record";
  // Counted in words, with the end record taking part.
  EXPECT_EQ(U32(f, 34), longest) << "longest record";
  return out;
}

}  // namespace canvas::metafile_dump
