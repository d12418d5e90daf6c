/*
 * Builds a placeable WMF file in memory. Drawing and state calls append records to body_, each
 * opened by Begin and closed by End, which fills in its size and tracks the largest one; the
 * Create calls track how many object slots are needed. Finish adds the end record and puts two
 * headers built from these totals in front, so it comes last. Values are in device units and are
 * limited to 16 bits on the way out.
 */
#include "platform/canvas/wmf_records.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace canvas {

namespace {

enum : std::uint16_t {
  kEof = 0x0000, kSaveDC = 0x001E, kSetBkMode = 0x0102, kSetPolyFillMode = 0x0106, kRestoreDC = 0x0127,
  kSelectObject = 0x012D, kSetTextAlign = 0x012E, kDeleteObject = 0x01F0, kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kCreatePenIndirect = 0x02FA, kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC, kPolygon = 0x0324, kPolyline = 0x0325, kIntersectClipRect = 0x0416,
  kEllipse = 0x0418, kRectangle = 0x041B, kPolyPolygon = 0x0538,
  kExtTextOut = 0x0A32, kStretchDib = 0x0F43,
};

// A value out of range sticks to the nearest limit: 40000 becomes 32767, where a bare cast would
// wrap it to -25536 on the other side of the picture.
std::int16_t clamp16(std::int32_t v) { return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767)); }

// The pen style word: line style with the cap and join bits.
std::uint16_t pen_style(const Pen& pen) {
  if (pen.none) return 5;  // PS_NULL
  std::uint16_t style = 0;
  // The format has only fixed dash patterns, so the number of entries picks one, tested from the
  // longest down. A short list is told apart by its first dash: for width 1, {4, 2} is a dash
  // since 4 > 1.5, and {1, 2} is a dot.
  const auto& d = pen.dashes;
  if (d.size() >= 6) style = 4;                        // dash dot dot
  else if (d.size() >= 4) style = 3;                   // dash dot
  else if (!d.empty()) style = d[0] <= 1.5 * pen.width ? 2 : 1;  // dot or dash
  style |= pen.cap == LineCap::Square ? 0x100 : pen.cap == LineCap::Flat ? 0x200 : 0;
  style |= pen.join == LineJoin::Bevel ? 0x1000 : pen.join == LineJoin::Miter ? 0x2000 : 0;
  return style;
}

// The ellipse of the box counter-clockwise from the radial through start to that through end
// (all round when they are the same radial).
std::vector<DevicePoint> ArcOutline(const DeviceRect& b, DevicePoint start, DevicePoint end) {
  const double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
  // Half a unit at least, so a box without width or height does not divide by zero below.
  const double rx = std::max(0.5, (b.right - b.left) / 2.0), ry = std::max(0.5, (b.bottom - b.top) / 2.0);
  // Dividing by the radii turns the ellipse into a circle, which makes this the same angle that
  // the cosine and sine below expect. The minus sign is there because device y grows downwards.
  const auto angle = [&](DevicePoint p) { return std::atan2(-(p.y - cy) / ry, (p.x - cx) / rx); };
  const double from = angle(start);
  // The loop below lifts the difference above zero: from 90 to -90 degrees gives -180, which
  // becomes 180, and equal radials give a full turn.
  double sweep = angle(end) - from;
  while (sweep <= 0) sweep += 2 * std::numbers::pi;
  // Steps of at most 5 degrees: a sweep of 12 degrees takes 3 steps and so 4 points, a full turn
  // takes 72.
  const int steps = std::clamp(static_cast<int>(std::ceil(sweep / (std::numbers::pi / 36))), 2, 72);
  std::vector<DevicePoint> out;
  for (int i = 0; i <= steps; ++i) {
    const double a = from + sweep * i / steps;
    out.push_back({static_cast<std::int32_t>(std::lround(cx + rx * std::cos(a))),
                   static_cast<std::int32_t>(std::lround(cy - ry * std::sin(a)))});
  }
  return out;
}

// Keeps at most WmfRecords::kMaxPoints points of a long list, evenly spaced, with both ends.
std::vector<DevicePoint> thinned(std::span<const DevicePoint> points) {
  const size_t n = points.size(), most = WmfRecords::kMaxPoints;
  std::vector<DevicePoint> out;
  out.reserve(most);
  // Multiplying before dividing spreads the rounding evenly: of 40000 points, i = 5 takes index 5
  // * 39999 / 32766 = 6, and the last i takes 39999. The step is never below one, so no point
  // appears twice.
  for (size_t i = 0; i < most; ++i) out.push_back(points[i * (n - 1) / (most - 1)]);
  return out;
}

}  // namespace

// The extents are stored as signed 16-bit numbers and must not be zero, hence the range 1 to
// 32767. A resolution that is not positive falls back to 96.
WmfRecords::WmfRecords(int width, int height, double pixelsPerInch)
    : width_(std::clamp(width, 1, 32767)), height_(std::clamp(height, 1, 32767)),
      pixelsPerInch_(pixelsPerInch > 0 ? pixelsPerInch : 96) {
  // These four records come first so that they apply to everything drawn later. The extent is
  // given as height, then width; background mode 1 leaves gaps in text and hatches transparent,
  // and text alignment 0 puts the origin at the top left.
  Simple(kSetWindowOrg, {0, 0});
  Simple(kSetWindowExt, {height_, width_});
  Simple(kSetBkMode, {1});
  Simple(kSetTextAlign, {0});
}

// Writes 0 for the size, which is not known yet, and returns the offset that End needs to fill it
// in. Records must not be nested, because End counts everything up to the end of the body.
size_t WmfRecords::Begin(std::uint16_t function) {
  const size_t start = body_.Size();
  body_.U32(0);
  body_.U16(function);
  return start;
}

void WmfRecords::End(size_t start) {
  // Sizes count 16-bit words, so an odd record gets a filler byte before it is measured. The size
  // includes its own six bytes of head: a record without values has 3 words.
  body_.PadTo(2);
  const auto words = static_cast<std::uint32_t>((body_.Size() - start) / 2);
  body_.PatchU32(start, words);
  maxRecordWords_ = std::max(maxRecordWords_, words);
}

// Values are written in the order given. WMF stores the parameters of a call last to first, so
// callers pass them reversed, such as height before width.
void WmfRecords::Simple(std::uint16_t function, std::initializer_list<std::int32_t> values) {
  const size_t at = Begin(function);
  for (std::int32_t v : values) body_.I16(clamp16(v));
  End(at);
}

// Points are the exception to the reversed order: x comes before y.
void WmfRecords::Points(std::span<const DevicePoint> points) {
  for (const DevicePoint& p : points) {
    body_.I16(clamp16(p.x));
    body_.I16(clamp16(p.y));
  }
}

// Box records list their rectangle bottom, right, top, left.
void WmfRecords::BoxReversed(const DeviceRect& r) {
  for (std::int32_t v : {r.bottom, r.right, r.top, r.left}) body_.I16(clamp16(v));
}

void WmfRecords::CreatePen(int index, const Pen& pen) {
  // The index itself is not written: a reader puts each new object into its lowest free slot. The
  // caller's numbering has to follow the same rule, or later select and delete records hit the
  // wrong object. The highest index plus one goes into the header.
  objects_ = std::max(objects_, index + 1);
  const size_t at = Begin(kCreatePenIndirect);
  body_.U16(pen_style(pen));
  // A visible pen is at least 1 wide, so 0.3 does not round away to 0. The zero after it is the
  // unused y of the width.
  body_.I16(clamp16(pen.none ? 0 : std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(pen.width)))));
  body_.I16(0);
  body_.U32(MetafileColorRef(pen.color));
  End(at);
}

void WmfRecords::CreateBrush(int index, Color color, Hatch hatch, bool none) {
  objects_ = std::max(objects_, index + 1);
  const size_t at = Begin(kCreateBrushIndirect);
  // Style 1 is no brush, 0 solid and 2 hatched.
  body_.U16(none ? 1 : hatch == Hatch::None ? 0 : 2);
  body_.U32(MetafileColorRef(color));
  // The enumerator's number goes out unchanged, so reordering Hatch would change the files.
  body_.U16(hatch == Hatch::None ? 0 : static_cast<std::uint16_t>(hatch));
  End(at);
}

void WmfRecords::CreateFont(int index, const MetafileFont& f) {
  objects_ = std::max(objects_, index + 1);
  const size_t at = Begin(kCreateFontIndirect);
  // A negative height asks for the size of the characters without internal leading. Zero would
  // mean a default size, hence at least 1.
  body_.I16(clamp16(-std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(f.font.size)))));
  body_.I16(0);
  // Written twice, as escapement and as orientation, so the letters turn together with their
  // baseline.
  body_.I16(clamp16(f.escapement));
  body_.I16(clamp16(f.escapement));
  body_.I16(f.font.bold ? 700 : 400);
  body_.U8(f.font.italic);
  body_.U8(f.font.underline);
  body_.U8(f.font.strikeout);
  body_.U8(0);  // ANSI_CHARSET
  body_.U8(0);
  body_.U8(0);
  body_.U8(4);  // ANTIALIASED_QUALITY
  body_.U8(0);
  // The name field holds 32 bytes including the terminating zero.
  const std::string face = f.font.family.substr(0, 31);
  body_.Raw(face);
  body_.U8(0);
  End(at);
}

void WmfRecords::SelectObject(int index) { Simple(kSelectObject, {index}); }
void WmfRecords::DeleteObject(int index) { Simple(kDeleteObject, {index}); }

void WmfRecords::SetTextColor(Color color) {
  // A colour takes 32 bits, so it cannot go through Simple, which limits values to 16.
  const size_t at = Begin(kSetTextColor);
  body_.U32(MetafileColorRef(color));
  End(at);
}

void WmfRecords::SetFillRule(FillRule rule) { Simple(kSetPolyFillMode, {rule == FillRule::EvenOdd ? 1 : 2}); }
void WmfRecords::SaveDC() { Simple(kSaveDC, {}); }
// -1 stands for the state saved last, so restores undo saves in reverse order.
void WmfRecords::RestoreDC() { Simple(kRestoreDC, {-1}); }

void WmfRecords::IntersectClip(const DeviceRect& r) {
  const size_t at = Begin(kIntersectClipRect);
  BoxReversed(r);
  End(at);
}

// Records overlap by one point: 40000 points give one of 32767 and, starting at index 32766, one
// of 7234. Fewer than two points write nothing, and exactly 32767 leave no stray record behind.
void WmfRecords::Polyline(std::span<const DevicePoint> points) {
  // A long line continues in further records, each starting where the last ended.
  for (size_t from = 0; from + 1 < points.size(); from += kMaxPoints - 1) {
    const size_t n = std::min(kMaxPoints, points.size() - from);
    const size_t at = Begin(kPolyline);
    body_.I16(static_cast<std::int16_t>(n));
    Points(points.subspan(from, n));
    End(at);
  }
}

// Splitting would break the filled area, so too long an outline loses points instead. The span
// then refers to kept, which therefore lives until the record is written.
void WmfRecords::Polygon(std::span<const DevicePoint> points) {
  std::vector<DevicePoint> kept;
  if (points.size() > kMaxPoints) {
    kept = thinned(points);
    points = kept;
  }
  const size_t at = Begin(kPolygon);
  body_.I16(static_cast<std::int16_t>(points.size()));
  Points(points);
  End(at);
}

void WmfRecords::PolyPolygon(const std::vector<std::vector<DevicePoint>>& polygons) {
  std::vector<std::vector<DevicePoint>> kept;
  for (const auto& p : polygons) kept.push_back(p.size() > kMaxPoints ? thinned(p) : p);
  const size_t at = Begin(kPolyPolygon);
  body_.U16(static_cast<std::uint16_t>(kept.size()));
  // All the counts come before the first point, which is why the list is gone through twice.
  for (const auto& p : kept) body_.U16(static_cast<std::uint16_t>(p.size()));
  for (const auto& p : kept) Points(p);
  End(at);
}

void WmfRecords::Rectangle(const DeviceRect& r) {
  const size_t at = Begin(kRectangle);
  BoxReversed(r);
  End(at);
}

void WmfRecords::Ellipse(const DeviceRect& r) {
  const size_t at = Begin(kEllipse);
  BoxReversed(r);
  End(at);
}

// Arcs and pies go out as lines and polygons: readers of this format disagree on the arc records,
// while every reader draws polygons alike.
void WmfRecords::Arc(const DeviceRect& b, DevicePoint s, DevicePoint e) { Polyline(ArcOutline(b, s, e)); }

// The centre is added as the last corner and the polygon closes itself, which draws both straight
// edges.
void WmfRecords::Pie(const DeviceRect& b, DevicePoint s, DevicePoint e) {
  std::vector<DevicePoint> outline = ArcOutline(b, s, e);
  outline.push_back({(b.left + b.right) / 2, (b.top + b.bottom) / 2});
  Polygon(outline);
}

void WmfRecords::Text(DevicePoint origin, const std::u16string& text, const std::vector<std::int32_t>& advances) {
  // The byte count is a signed 16-bit field, hence the cut at 32767. An empty text writes no
  // record.
  const std::string bytes = ToWesternCodePage(text).substr(0, 32767);
  if (bytes.empty()) return;
  const size_t at = Begin(kExtTextOut);
  body_.I16(clamp16(origin.y));
  body_.I16(clamp16(origin.x));
  body_.I16(static_cast<std::int16_t>(bytes.size()));
  body_.U16(0);  // no options, so no rectangle
  body_.Raw(bytes);
  // The advances have to start on a word boundary, so text of odd length gets a filler byte.
  body_.PadTo(2);
  // One advance per byte: a surrogate pair became one '?', which takes the pair's advance.
  size_t unit = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // For a pair and an x with advances {90, 0, 50} the bytes are "?x" and the advances written
    // are 90 + 0 = 90 and 50. Missing advances count as 0. The walk over units must keep step with
    // ToWesternCodePage, or advances slide onto the wrong characters.
    std::int32_t dx = unit < advances.size() ? advances[unit] : 0;
    const bool pair = unit < text.size() && text[unit] >= 0xD800 && text[unit] < 0xDC00;
    if (pair && unit + 1 < advances.size()) dx += advances[unit + 1];
    unit += pair ? 2 : 1;
    body_.I16(clamp16(dx));
  }
  End(at);
}

void WmfRecords::Image(const DeviceRect& d, const canvas::Image& image) {
  size_t infoBytes = 0;
  const std::string dib = BottomUpDib24(image, &infoBytes);
  const size_t at = Begin(kStretchDib);
  body_.U32(0x00CC0020);  // SRCCOPY
  body_.U16(0);           // DIB_RGB_COLORS
  // Last parameter first again: source height, width, y and x, then destination height, width, top
  // and left.
  for (std::int32_t v : {image.height, image.width, 0, 0, d.bottom - d.top, d.right - d.left, d.top, d.left})
    body_.I16(clamp16(v));
  body_.Raw(dib);
  End(at);
}

std::string WmfRecords::Finish() {
  // The end record goes in before the headers are built, since their totals include it. It is
  // added to body_ itself, so this is to be called once, after the last drawing.
  const size_t eof = Begin(kEof);
  End(eof);

  MetafileBytes placeable;
  placeable.U32(0x9AC6CDD7);
  placeable.U16(0);
  for (std::int32_t v : {0, 0, width_, height_}) placeable.I16(clamp16(v));
  placeable.U16(static_cast<std::uint16_t>(std::lround(pixelsPerInch_)));
  placeable.U32(0);
  std::uint16_t checksum = 0;
  // Runs over the 20 bytes written so far, so it has to come before the checksum itself is added.
  for (size_t i = 0; i < placeable.Size(); i += 2)
    checksum ^= static_cast<std::uint16_t>(static_cast<unsigned char>(placeable.Str()[i]) |
                                           (static_cast<unsigned char>(placeable.Str()[i + 1]) << 8));
  placeable.U16(checksum);

  MetafileBytes header;
  header.U16(1);  // in memory
  header.U16(9);  // header words
  header.U16(0x0300);
  // In words, for this header's 18 bytes and the records but not the placeable header. A file
  // without drawings has 42 bytes of records, so (18 + 42) / 2 = 30.
  header.U32(static_cast<std::uint32_t>((18 + body_.Size()) / 2));
  header.U16(static_cast<std::uint16_t>(objects_));
  header.U32(maxRecordWords_);
  header.U16(0);
  return placeable.Str() + header.Str() + body_.Str();
}

// Gives one byte per character, and '?' for those the code page lacks, so the result can be
// shorter than the text but never longer.
std::string ToWesternCodePage(const std::u16string& text) {
  // The 0x80-0x9F block of the code page; the rest of 0x00-0xFF is Latin-1.
  static constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) ++i;  // a pair is one character
    char b = '?';
    // Inputs from 0x80 to 0x9F are left out on purpose: those bytes mean other characters in this
    // code page, so such controls become '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      b = static_cast<char>(c);
    } else {
      // The position in the table gives the byte: 0x20AC at 0 becomes 0x80, 0x201C at 19 becomes
      // 0x93. Zero marks an unassigned byte and matches nothing.
      for (int k = 0; k < 32; ++k)
        if (kHigh[k] == c && c != 0) b = static_cast<char>(0x80 + k);
    }
    out.push_back(b);
  }
  return out;
}

}  // namespace canvas
