/*
 * Builds a Windows enhanced metafile (EMF) in memory. The drawing and state methods append records
 * to body_ in call order, and a player replays them in that order, so pens, brushes and fonts must
 * be created and selected before the shapes that use them. Begin and End frame the records and
 * keep the count, while object creation tracks the handle table size. Finish comes last and once:
 * it appends the end record, then builds the header from these totals and puts it in front.
 */
#include "platform/canvas/emf_records.h"

#include <algorithm>
#include <cmath>

namespace canvas {

namespace {

// Record type numbers set by the EMF format; they go into the output as they stand.
enum : std::uint32_t {
  kHeader = 1, kPolygon = 3, kPolyline = 4, kPolyPolygon = 8, kEof = 14, kSetMapMode = 17, kSetBkMode = 18,
  kSetPolyFillMode = 19, kSetTextAlign = 22, kSetTextColor = 24, kIntersectClipRect = 30, kSaveDC = 33,
  kRestoreDC = 34, kSelectObject = 37, kCreateBrushIndirect = 39, kDeleteObject = 40, kEllipse = 42,
  kRectangle = 43, kArc = 45, kPie = 47, kStretchDIBits = 81, kExtCreateFontIndirectW = 82, kExtTextOutW = 84,
  kExtCreatePen = 95,
};

// Stored low byte first, this gives the bytes 20 45 4D 46.
constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
// Must equal the number of bytes Finish writes into the header, since players find the first
// record by it.
constexpr std::uint32_t kHeaderBytes = 108;       // with the pixel-format and micrometre extensions

// Pen style bits of a geometric pen.
constexpr std::uint32_t kPsGeometric = 0x10000, kPsNull = 5, kPsUserStyle = 7;
std::uint32_t cap_bits(LineCap c) { return c == LineCap::Square ? 0x100 : c == LineCap::Flat ? 0x200 : 0; }
std::uint32_t join_bits(LineJoin j) { return j == LineJoin::Bevel ? 0x1000 : j == LineJoin::Miter ? 0x2000 : 0; }

}  // namespace

// The clamps keep the inclusive bounds in Finish from going negative and its division by
// pixelsPerInch_ valid; a NaN resolution also becomes 96.
EmfRecords::EmfRecords(int width, int height, double pixelsPerInch)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixelsPerInch_(pixelsPerInch > 0 ? pixelsPerInch : 96) {
  Simple(kSetMapMode, {1});  // MM_TEXT: one logical unit is one device unit
  // Transparent mode also leaves the gaps of hatched brushes unpainted.
  Simple(kSetBkMode, {1});   // text leaves its background alone
  Simple(kSetTextAlign, {0});  // text positions are top-left corners
}

// Returns the record's offset for End, which fills in the size left as 0 here. Records can't nest:
// finish one before beginning the next.
size_t EmfRecords::Begin(std::uint32_t type) {
  const size_t start = body_.Size();
  body_.U32(type);
  body_.U32(0);
  ++records_;
  return start;
}

// Pads before measuring, because the stored size covers type, size field, data and padding, and
// must be a multiple of 4. A record with one value is 4 + 4 + 4 = 12 bytes.
void EmfRecords::End(size_t start) {
  body_.PadTo(4);
  body_.PatchU32(start + 4, static_cast<std::uint32_t>(body_.Size() - start));
}

void EmfRecords::Simple(std::uint32_t type, std::initializer_list<std::int32_t> values) {
  const size_t at = Begin(type);
  for (std::int32_t v : values) body_.I32(v);
  End(at);
}

// Writes the inclusive box around the points, ignoring pen width: (2,5) and (7,1) give 2, 1, 7, 5.
// The inverted start lets the first point set all four sides; with no points an empty box is
// written.
void EmfRecords::Bounds(std::span<const DevicePoint> points) {
  DeviceRect b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const DevicePoint& p : points) {
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x);
    b.bottom = std::max(b.bottom, p.y);
  }
  if (points.empty()) b = {0, 0, -1, -1};
  for (std::int32_t v : {b.left, b.top, b.right, b.bottom}) body_.I32(v);
}

void EmfRecords::Box(const DeviceRect& r) {
  for (std::int32_t v : {r.left, r.top, r.right, r.bottom}) body_.I32(v);
}

// Index 0 belongs to the metafile itself, so callers number objects from 1, and the table size is
// the highest index plus one.
void EmfRecords::CreatePen(int index, const Pen& pen) {
  handles_ = std::max(handles_, index + 1);
  const size_t at = Begin(kExtCreatePen);
  const std::vector<double>& dashes = pen.dashes;
  body_.U32(static_cast<std::uint32_t>(index));
  // No brush bitmap: its offsets point at the record's end.
  const std::uint32_t bytes = 52 + 4 * static_cast<std::uint32_t>(pen.none ? 0 : dashes.size());
  // 28 bytes up to the bitmap fields plus 24 of pen data make 52; two dashes raise it to 60.
  body_.U32(bytes);
  body_.U32(0);
  body_.U32(bytes);
  body_.U32(0);
  // A flat cap with miter joins gives 0x12200, or 0x12207 when dashed.
  const std::uint32_t style = pen.none ? kPsNull
                                       : kPsGeometric | cap_bits(pen.cap) | join_bits(pen.join) |
                                             (dashes.empty() ? 0 : kPsUserStyle);
  body_.U32(style);
  // Whole units only: 2.5 becomes 3 and 0.3 becomes 1.
  body_.U32(static_cast<std::uint32_t>(std::max<long>(1, std::lround(pen.width))));
  body_.U32(0);  // solid brush
  body_.U32(MetafileColorRef(pen.color));
  body_.U32(0);
  // Must match the dash count used for the offsets above, so a null pen writes none.
  body_.U32(static_cast<std::uint32_t>(pen.none ? 0 : dashes.size()));
  if (!pen.none)
    for (double d : dashes) body_.U32(static_cast<std::uint32_t>(std::max<long>(1, std::lround(d))));
  End(at);
}

// none wins over any hatch. Hatch values 0 to 5 equal the Windows HS_ numbers and go out
// unchanged; for a hatched brush, color is that of the lines.
void EmfRecords::CreateBrush(int index, Color color, Hatch hatch, bool none) {
  handles_ = std::max(handles_, index + 1);
  const std::uint32_t style = none ? 1 : hatch == Hatch::None ? 0 : 2;  // BS_NULL, BS_SOLID, BS_HATCHED
  Simple(kCreateBrushIndirect, {index, static_cast<std::int32_t>(style), static_cast<std::int32_t>(MetafileColorRef(color)),
                                hatch == Hatch::None ? 0 : static_cast<std::int32_t>(hatch)});
}

void EmfRecords::CreateFont(int index, const MetafileFont& f) {
  handles_ = std::max(handles_, index + 1);
  const size_t at = Begin(kExtCreateFontIndirectW);
  body_.U32(static_cast<std::uint32_t>(index));
  // At least 1, since a height of 0 would ask for the default size.
  body_.I32(-static_cast<std::int32_t>(std::max<long>(1, std::lround(f.font.size))));  // negative: em height
  body_.I32(0);
  // Escapement and orientation, in tenths of a degree; compatible graphics mode needs them equal.
  body_.I32(f.escapement);
  body_.I32(f.escapement);
  body_.I32(f.font.bold ? 700 : 400);
  body_.U8(f.font.italic);
  body_.U8(f.font.underline);
  body_.U8(f.font.strikeout);
  body_.U8(1);  // DEFAULT_CHARSET
  body_.U8(0);
  body_.U8(0);
  body_.U8(4);  // ANTIALIASED_QUALITY
  body_.U8(0);
  // The face name: 32 UTF-16 units, null padded (family names are ASCII).
  for (size_t i = 0; i < 32; ++i)
    body_.U16(i < 31 && i < f.font.family.size() ? static_cast<unsigned char>(f.font.family[i]) : 0);
  End(at);
}

void EmfRecords::SelectObject(int index) { Simple(kSelectObject, {index}); }
// handles_ stays as it is, because the header needs the largest table size, not the current one.
void EmfRecords::DeleteObject(int index) { Simple(kDeleteObject, {index}); }
void EmfRecords::SetTextColor(Color color) { Simple(kSetTextColor, {static_cast<std::int32_t>(MetafileColorRef(color))}); }
void EmfRecords::SetFillRule(FillRule rule) { Simple(kSetPolyFillMode, {rule == FillRule::EvenOdd ? 1 : 2}); }
void EmfRecords::SaveDC() { Simple(kSaveDC, {}); }
// -1 means the most recent SaveDC.
void EmfRecords::RestoreDC() { Simple(kRestoreDC, {-1}); }
// Can only shrink the clip; widening it again takes a RestoreDC.
void EmfRecords::IntersectClip(const DeviceRect& r) { Simple(kIntersectClipRect, {r.left, r.top, r.right, r.bottom}); }

void EmfRecords::Polyline(std::span<const DevicePoint> points) {
  const size_t at = Begin(kPolyline);
  Bounds(points);
  body_.U32(static_cast<std::uint32_t>(points.size()));
  for (const DevicePoint& p : points) {
    body_.I32(p.x);
    body_.I32(p.y);
  }
  End(at);
}

// The player joins the last point to the first, so the first need not be repeated.
void EmfRecords::Polygon(std::span<const DevicePoint> points) {
  const size_t at = Begin(kPolygon);
  Bounds(points);
  body_.U32(static_cast<std::uint32_t>(points.size()));
  for (const DevicePoint& p : points) {
    body_.I32(p.x);
    body_.I32(p.y);
  }
  End(at);
}

// One record for all figures lets the fill rule act across them, so inner figures can become
// holes. A triangle and a square write 2, 7, 3, 4, then seven points.
void EmfRecords::PolyPolygon(const std::vector<std::vector<DevicePoint>>& polygons) {
  std::vector<DevicePoint> all;
  for (const auto& p : polygons) all.insert(all.end(), p.begin(), p.end());
  const size_t at = Begin(kPolyPolygon);
  Bounds(all);
  body_.U32(static_cast<std::uint32_t>(polygons.size()));
  body_.U32(static_cast<std::uint32_t>(all.size()));
  for (const auto& p : polygons) body_.U32(static_cast<std::uint32_t>(p.size()));
  for (const DevicePoint& p : all) {
    body_.I32(p.x);
    body_.I32(p.y);
  }
  End(at);
}

void EmfRecords::Rectangle(const DeviceRect& r) { Simple(kRectangle, {r.left, r.top, r.right, r.bottom}); }
void EmfRecords::Ellipse(const DeviceRect& r) { Simple(kEllipse, {r.left, r.top, r.right, r.bottom}); }

// b bounds the whole ellipse; s and e only give the directions from its centre where the arc
// starts and ends.
void EmfRecords::Arc(const DeviceRect& b, DevicePoint s, DevicePoint e) {
  Simple(kArc, {b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y});
}

void EmfRecords::Pie(const DeviceRect& b, DevicePoint s, DevicePoint e) {
  Simple(kPie, {b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y});
}

void EmfRecords::Text(DevicePoint origin, const std::u16string& text, const std::vector<std::int32_t>& advances) {
  constexpr std::uint32_t kFixedBytes = 76;
  const auto n = static_cast<std::uint32_t>(text.size());
  // Rounded up to 4 to agree with the PadTo below: 3 characters take 8 bytes, putting the advances
  // at 76 + 8 = 84.
  const std::uint32_t stringBytes = (2 * n + 3) & ~3u;
  const size_t at = Begin(kExtTextOutW);
  Box({0, 0, -1, -1});  // no bounds given
  body_.U32(1);         // GM_COMPATIBLE
  body_.F32(0);
  body_.F32(0);
  body_.I32(origin.x);
  body_.I32(origin.y);
  body_.U32(n);
  body_.U32(kFixedBytes);
  body_.U32(0);  // no options: no clipping or opaque box
  Box({0, 0, -1, -1});
  body_.U32(kFixedBytes + stringBytes);
  for (char16_t c : text) body_.U16(c);
  body_.PadTo(4);
  // Exactly n entries, as the record promises; missing advances become 0 and extra ones are
  // ignored.
  for (std::uint32_t i = 0; i < n; ++i) body_.I32(i < advances.size() ? advances[i] : 0);
  End(at);
}

void EmfRecords::Image(const DeviceRect& d, const canvas::Image& image) {
  size_t infoBytes = 0;
  const std::string dib = BottomUpDib24(image, &infoBytes);
  constexpr std::uint32_t kFixedBytes = 80;
  const size_t at = Begin(kStretchDIBits);
  // Bounds are inclusive, hence the - 1; the destination size below is not.
  Box({d.left, d.top, d.right - 1, d.bottom - 1});
  for (std::int32_t v : {d.left, d.top, 0, 0, image.width, image.height}) body_.I32(v);
  // Offsets count from the record's start: bitmap info follows the 80 fixed bytes, then the
  // pixels.
  body_.U32(kFixedBytes);
  body_.U32(static_cast<std::uint32_t>(infoBytes));
  body_.U32(kFixedBytes + static_cast<std::uint32_t>(infoBytes));
  body_.U32(static_cast<std::uint32_t>(dib.size() - infoBytes));
  body_.U32(0);           // DIB_RGB_COLORS
  body_.U32(0x00CC0020);  // SRCCOPY
  body_.I32(d.right - d.left);
  body_.I32(d.bottom - d.top);
  body_.Raw(dib);
  End(at);
}

std::string EmfRecords::Finish() {
  const size_t eof = Begin(kEof);
  body_.U32(0);
  body_.U32(16);
  // The end record's own size, repeated as its last field.
  body_.U32(20);
  End(eof);

  MetafileBytes h;
  h.U32(kHeader);
  h.U32(kHeaderBytes);
  for (std::int32_t v : {0, 0, width_ - 1, height_ - 1}) h.I32(v);
  // The frame in hundredths of a millimetre, inclusive.
  const auto hundredths = [this](int units) {
    // 96 units at 96 per inch are 2540 hundredths, so the inclusive edge is 2539.
    return static_cast<std::int32_t>(std::lround(units * 2540.0 / pixelsPerInch_)) - 1;
  };
  for (std::int32_t v : {0, 0, hundredths(width_), hundredths(height_)}) h.I32(v);
  h.U32(kSignature);
  h.U32(0x10000);
  h.U32(static_cast<std::uint32_t>(kHeaderBytes + body_.Size()));
  // The header bypasses Begin, so it is added here; the end record is already counted.
  h.U32(records_ + 1);
  h.U16(static_cast<std::uint16_t>(handles_));
  h.U16(0);
  h.U32(0);  // no description
  h.U32(0);
  h.U32(0);  // no palette
  // The reference device: a 100-inch square at the picture's resolution.
  const auto devicePixels = static_cast<std::int32_t>(std::lround(pixelsPerInch_ * 100));
  // At 96 per inch this is 9600 pixels across 2540 mm, from which players recover the resolution.
  h.I32(devicePixels);
  h.I32(devicePixels);
  h.I32(2540);
  h.I32(2540);
  h.U32(0);  // no pixel format
  h.U32(0);
  h.U32(0);  // not OpenGL
  // The same 2540 mm in micrometres; both must agree.
  h.I32(2540000);
  h.I32(2540000);
  return h.Str() + body_.Str();
}

}  // namespace canvas
