/*
 * Turns canvas drawing calls into EMF or WMF records, in device units of a tenth of a canvas unit.
 * A call maps its geometry through the current matrix, updates the device's pen, brush, font, fill
 * rule or text colour where it differs, and then emits its record. Two states are kept apart:
 * state_, which Save and Restore stack, and what the device last received. Widening a clip resets
 * the device, so its selections are then renewed. Finish ends the stream once, and later drawing
 * emits nothing.
 */
#include "platform/canvas/metafile_canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#include "platform/canvas/cairo_canvas.h"
#include "platform/canvas/emf_records.h"
#include "platform/canvas/wmf_records.h"

namespace canvas {

namespace {

constexpr double kDegree = std::numbers::pi / 180;
// Records count in tenths of a canvas unit, so that thin bars and lines keep their proportions.
constexpr double kSubunits = 10;

// Compares pens as the device would see them: null pens are equal whatever their other fields, and
// widths count as whole record units, so 10.2 and 9.8 share one object.
bool same(const Pen& a, const Pen& b) {
  if (a.none || b.none) return a.none == b.none;
  return a.color == b.color && std::lround(a.width) == std::lround(b.width) && a.cap == b.cap && a.join == b.join &&
         a.dashes == b.dashes;
}

bool same(const Brush& a, const Brush& b) {
  if (a.none || b.none) return a.none == b.none;
  return a.color == b.color && a.hatch == b.hatch;
}

bool same(const MetafileFont& a, const MetafileFont& b) {
  const Font &x = a.font, &y = b.font;
  return a.escapement == b.escapement && x.family == y.family && std::lround(x.size) == std::lround(y.size) &&
         x.bold == y.bold && x.italic == y.italic && x.underline == y.underline && x.strikeout == y.strikeout;
}

// Clamps before the cast, because converting an out-of-range double to an integer is undefined:
// 3e9 becomes 2147483647.
std::int32_t round32(double v) {
  return static_cast<std::int32_t>(std::clamp(std::round(v), -2147483647.0, 2147483647.0));
}

// UTF-8 as UTF-16, with the UTF-8 length of the text up to and including each unit (malformed
// bytes become U+FFFD).
std::u16string utf16_of(std::string_view s, std::vector<size_t>* ends) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The leading bits give the sequence length, and 0 marks a byte that cannot start one. For E2
    // 82 AC, E2 >> 4 is 14, so n is 3, and the payload bits 2, 02 and 2C join to U+20AC.
    const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = 0xFFFD;
    size_t used = 1;
    if (n == 1) {
      cp = c;
    } else if (n > 1 && i + n <= s.size()) {
      char32_t v = c & (0xFF >> (n + 1));
      bool ok = true;
      for (int k = 1; k < n; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        ok = ok && (t >> 6) == 2;
        v = (v << 6) | (t & 0x3F);
      }
      if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v < 0xE000)) {
        cp = v;
        used = n;
      }
    }
    i += used;
    // Both halves of a pair record the same end, which is how Text recognises a pair. U+1F600 less
    // 0x10000 is 0xF600, giving D83D and DE00.
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      ends->push_back(i);
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    ends->push_back(i);
  }
  return out;
}

DeviceRect intersect(const DeviceRect& a, const DeviceRect& b) {
  DeviceRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool inside(const DeviceRect& inner, const DeviceRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

Color blend(Color a, Color b, double t) {
  const auto mix = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
  };
  return Color{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

// Expects at least one stop, in ascending offset order, and holds the end colours outside their
// range. With offsets 0, 0.5 and 1, t = 0.75 lies halfway between the second and third colours.
Color colour_at(std::span<const GradientStop> stops, double t) {
  if (t <= stops.front().offset) return stops.front().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].offset) {
      const double span = stops[i].offset - stops[i - 1].offset;
      return blend(stops[i - 1].color, stops[i].color, span > 0 ? (t - stops[i - 1].offset) / span : 1);
    }
  }
  return stops.back().color;
}

// Appends 16 chords ending at p3. p0 is left out because it is normally the figure's last point
// already; the points are taken by value, so a growing figure cannot invalidate them.
void add_curve(std::vector<PointF>& figure, PointF p0, PointF p1, PointF p2, PointF p3) {
  constexpr int kSteps = 16;
  for (int i = 1; i <= kSteps; ++i) {
    const double t = double(i) / kSteps, u = 1 - t;
    figure.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                      u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
  }
}

}  // namespace

// Size and resolution are scaled together to keep the physical size: 600 by 400 at 96 per inch is
// recorded as 6000 by 4000 at 960. measure_ stays at the original resolution and serves only text
// metrics.
MetafileCanvas::MetafileCanvas(MetafileFormat format, int width, int height, double pixelsPerInch)
    : measure_(CairoCanvas::CreateImage(1, 1, pixelsPerInch)), pixelsPerInch_(pixelsPerInch) {
  const int w = static_cast<int>(width * kSubunits), h = static_cast<int>(height * kSubunits);
  if (format == MetafileFormat::Emf)
    records_ = std::make_unique<EmfRecords>(w, h, pixelsPerInch * kSubunits);
  else
    records_ = std::make_unique<WmfRecords>(w, h, pixelsPerInch * kSubunits);
  state_.m.a = state_.m.d = kSubunits;
  // The unclipped device is saved once, so that a clip can be lifted by restoring it.
  records_->SaveDC();
  if (measure_) measure_->SetFont(state_.font);
}

MetafileCanvas::~MetafileCanvas() = default;

std::string MetafileCanvas::Finish() {
  if (finished_) return std::string();
  finished_ = true;
  return records_->Finish();
}

// Takes the stream through Finish, so it fails if either has been called before. Closing before
// the check makes flush errors count.
bool MetafileCanvas::WriteFile(const std::string& path) {
  const std::string bytes = Finish();
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

void MetafileCanvas::Save() { saved_.push_back(state_); }

// Pen, brush, font and colours need no records here, since the next drawing call compares them
// with the device; the clip has no such later check and is applied at once.
void MetafileCanvas::Restore() {
  if (saved_.empty()) return;
  state_ = saved_.back();
  saved_.pop_back();
  if (measure_) measure_->SetFont(state_.font);
  if (!finished_) ApplyClip(state_.clipped, state_.clip);
}

void MetafileCanvas::Translate(double dx, double dy) {
  Matrix& m = state_.m;
  m.e += m.a * dx + m.c * dy;
  m.f += m.b * dx + m.d * dy;
}

void MetafileCanvas::Rotate(double degrees) {
  // Counter-clockwise on the screen, where y grows downwards.
  const double cs = std::cos(degrees * kDegree), sn = std::sin(degrees * kDegree);
  Matrix& m = state_.m;
  const Matrix o = m;
  m.a = o.a * cs - o.c * sn;
  m.b = o.b * cs - o.d * sn;
  m.c = o.a * sn + o.c * cs;
  m.d = o.b * sn + o.d * cs;
}

void MetafileCanvas::SetFont(const Font& font) {
  state_.font = font;
  if (measure_) measure_->SetFont(font);
}

PointF MetafileCanvas::Map(double x, double y) const {
  const Matrix& m = state_.m;
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

DevicePoint MetafileCanvas::Device(double x, double y) const {
  const PointF p = Map(x, y);
  return {round32(p.x), round32(p.y)};
}

bool MetafileCanvas::Upright() const {
  const Matrix& m = state_.m;
  return std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9 && m.a > 0 && m.d > 0;
}

// Gives the upright bounds of all four mapped corners, since under rotation any corner can be the
// extreme one. Negative sizes are flipped first: x 10 with w -4 becomes x 6 with w 4.
DeviceRect MetafileCanvas::DeviceBox(double x, double y, double w, double h) const {
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const PointF& c : {Map(x, y), Map(x + w, y), Map(x, y + h), Map(x + w, y + h)}) {
    l = std::min(l, c.x);
    t = std::min(t, c.y);
    r = std::max(r, c.x);
    b = std::max(b, c.y);
  }
  return {round32(l), round32(t), round32(r), round32(b)};
}

std::vector<DevicePoint> MetafileCanvas::DevicePoints(std::span<const PointF> points) const {
  std::vector<DevicePoint> out;
  out.reserve(points.size());
  for (const PointF& p : points) out.push_back(Device(p.x, p.y));
  return out;
}

// Takes the lowest free slot, as players do when they number new WMF objects, so indices agree on
// both sides. With slots 0 and 2 in use, the next object gets slot 1.
int MetafileCanvas::Allocate() {
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i]) {
      slots_[i] = true;
      return static_cast<int>(i) + records_->FirstObjectIndex();
    }
  }
  slots_.push_back(true);
  return static_cast<int>(slots_.size()) - 1 + records_->FirstObjectIndex();
}

// Makes the object for key current on the device. An equal key reuses the held object, which is
// reselected only if ApplyClip's restore has deselected it; a negative index means none has been
// made yet. During a replacement both objects exist, so the new one takes another slot.
template <class Key, class Create>
void MetafileCanvas::Use(Held<Key>& held, const Key& key, Create create) {
  if (held.index >= 0 && same(held.key, key)) {
    if (!held.selected) records_->SelectObject(held.index);
    held.selected = true;
    return;
  }
  // The new object is made and selected before the old one is deleted, which a device refuses
  // while it is selected.
  const int index = Allocate();
  create(index);
  records_->SelectObject(index);
  if (held.index >= 0) {
    records_->DeleteObject(held.index);
    slots_[held.index - records_->FirstObjectIndex()] = false;
  }
  held = {index, key, true};
}

// Works on a copy in record units, because width and dashes do not pass through the matrix: a
// width of 0.5 becomes 5. A fully transparent colour turns into a null pen.
void MetafileCanvas::UsePen(const Pen& pen) {
  Pen p = pen;
  if (p.color.a == 0) p.none = true;
  p.width *= kSubunits;
  for (double& d : p.dashes) d *= kSubunits;
  Use(pen_, p, [&](int i) { records_->CreatePen(i, p); });
}

void MetafileCanvas::UseBrush(const Brush& brush) {
  Brush b = brush;
  if (b.color.a == 0 && b.hatch == Hatch::None) b.none = true;
  Use(brush_, b, [&](int i) {
    records_->CreateBrush(i, b.hatch == Hatch::None ? b.color : b.hatchColor, b.hatch, b.none);
  });
}

void MetafileCanvas::UseFillRule(FillRule rule) {
  if (fillRuleSet_ && fillRule_ == rule) return;
  records_->SetFillRule(rule);
  fillRule_ = rule;
  fillRuleSet_ = true;
}

// Runs emit once, or twice for a hatch over a visible colour: first a solid fill without outline,
// then hatch and outline. So emit must be repeatable, and it may read pen_, which is up to date
// for each pass.
template <class Emit>
void MetafileCanvas::Shape(FillRule rule, Emit emit) {
  if (finished_) return;
  UseFillRule(rule);
  const Brush& brush = state_.brush;
  if (!brush.none && brush.hatch != Hatch::None && brush.color.a != 0) {
    // Hatch lines are drawn on a transparent background, so the brush colour goes first.
    UsePen(Pen::Null());
    UseBrush(Brush::Solid(brush.color));
    emit();
  }
  UsePen(state_.pen);
  UseBrush(brush);
  emit();
}

// Narrows the device clip or rebuilds it. Going from 0-100 to 0-50 takes one intersect record;
// going back to 0-100 restores the unclipped device and intersects afresh.
void MetafileCanvas::ApplyClip(bool clipped, const DeviceRect& clip) {
  if (clipped == deviceClipped_ && (!clipped || clip == deviceClip_)) return;
  if (clipped && (!deviceClipped_ || inside(clip, deviceClip_))) {
    records_->IntersectClip(clip);
  } else {
    // Clips only shrink, so a wider one starts again from the saved unclipped device, which
    // also brings back its stock objects and settings.
    records_->RestoreDC();
    // The restore consumed the saved level, so it is saved again for the next widening. The
    // objects themselves survive and only their selection is lost, hence the flags are reset and
    // not the indices.
    records_->SaveDC();
    pen_.selected = brush_.selected = font_.selected = false;
    textColorSet_ = fillRuleSet_ = false;
    if (clipped) records_->IntersectClip(clip);
  }
  deviceClipped_ = clipped;
  deviceClip_ = clip;
}

void MetafileCanvas::Line(double x1, double y1, double x2, double y2) {
  const PointF pts[2] = {{x1, y1}, {x2, y2}};
  Polyline(pts);
}

void MetafileCanvas::Polyline(std::span<const PointF> points) {
  if (finished_ || points.size() < 2 || state_.pen.none) return;
  UsePen(state_.pen);
  records_->Polyline(DevicePoints(points));
}

// Takes one step per started 5 degrees, from 2 to 72: a 12 degree sweep gives 3 steps and 4
// points.
std::vector<PointF> MetafileCanvas::ArcPoints(double cx, double cy, double rx, double ry, double startDeg,
                                              double sweepDeg) {
  const int steps = std::clamp(static_cast<int>(std::ceil(std::fabs(sweepDeg) / 5)), 2, 72);
  std::vector<PointF> out;
  for (int i = 0; i <= steps; ++i) {
    const double a = (startDeg + sweepDeg * i / steps) * kDegree;
    out.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
  }
  return out;
}

// Orders the ends so that the arc runs counter-clockwise from start to end: start 90 with sweep
// -30 becomes 60 to 90.
void MetafileCanvas::ArcEnds(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg,
                             DevicePoint* start, DevicePoint* end) const {
  if (sweepDeg < 0) {
    startDeg += sweepDeg;
    sweepDeg = -sweepDeg;
  }
  // Points on the ellipse itself: readers that size the picture from its records count them.
  const auto radial = [&](double deg) {
    return Device(cx + rx * std::cos(deg * kDegree), cy - ry * std::sin(deg * kDegree));
  };
  *start = radial(startDeg);
  *end = radial(startDeg + sweepDeg);
}

void MetafileCanvas::Arc(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) {
  if (finished_ || rx <= 0 || ry <= 0 || state_.pen.none || sweepDeg == 0) return;
  // Below one degree both ends could round to one device point, which the arc record reads as a
  // full ellipse, so points are drawn instead.
  if (!Upright() || std::fabs(sweepDeg) < 1) {
    const std::vector<PointF> pts = ArcPoints(cx, cy, rx, ry, startDeg, sweepDeg);
    Polyline(pts);
    return;
  }
  UsePen(state_.pen);
  DevicePoint s, e;
  // For a full turn that reading is wanted: sweep 0 makes both ends equal.
  ArcEnds(cx, cy, rx, ry, startDeg, std::fabs(sweepDeg) >= 360 ? 0 : sweepDeg, &s, &e);
  records_->Arc(DeviceBox(cx - rx, cy - ry, 2 * rx, 2 * ry), s, e);
}

void MetafileCanvas::Polygon(std::span<const PointF> points, FillRule rule) {
  if (points.size() < 2) return;
  const std::vector<DevicePoint> pts = DevicePoints(points);
  Shape(rule, [&] { records_->Polygon(pts); });
}

void MetafileCanvas::Rectangle(double x, double y, double w, double h) {
  if (!Upright()) {
    const PointF pts[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    Polygon(pts, FillRule::Winding);
    return;
  }
  const DeviceRect r = DeviceBox(x, y, w, h);
  Shape(FillRule::Winding, [&] {
    // A box without outline leaves out its right and bottom edges.
    DeviceRect box = r;
    // pen_ is read inside the callback because a hatched fill runs first with a null pen and then
    // with the real one, and the box can differ between them.
    if (pen_.key.none) ++box.right, ++box.bottom;
    records_->Rectangle(box);
  });
}

void MetafileCanvas::Ellipse(double x, double y, double w, double h) {
  if (w == 0 || h == 0) return;
  if (!Upright()) {
    const std::vector<PointF> pts = ArcPoints(x + w / 2, y + h / 2, std::fabs(w) / 2, std::fabs(h) / 2, 0, 360);
    Polygon(pts, FillRule::Winding);
    return;
  }
  const DeviceRect r = DeviceBox(x, y, w, h);
  Shape(FillRule::Winding, [&] { records_->Ellipse(r); });
}

void MetafileCanvas::Pie(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) {
  if (rx <= 0 || ry <= 0 || sweepDeg == 0) return;
  if (std::fabs(sweepDeg) >= 360) {
    Ellipse(cx - rx, cy - ry, 2 * rx, 2 * ry);
    return;
  }
  if (!Upright() || std::fabs(sweepDeg) < 1) {
    std::vector<PointF> pts = ArcPoints(cx, cy, rx, ry, startDeg, sweepDeg);
    pts.push_back({cx, cy});
    Polygon(pts, FillRule::Winding);
    return;
  }
  DevicePoint s, e;
  ArcEnds(cx, cy, rx, ry, startDeg, sweepDeg, &s, &e);
  const DeviceRect box = DeviceBox(cx - rx, cy - ry, 2 * rx, 2 * ry);
  Shape(FillRule::Winding, [&] { records_->Pie(box, s, e); });
}

// Flattens the path into figures, fills them in one record, so that the fill rule can cut holes
// between them, and then strokes them one by one on top.
void MetafileCanvas::DrawPath(const Path& path, FillRule rule) {
  if (finished_ || path.Empty()) return;
  std::vector<std::vector<PointF>> figures;
  std::vector<bool> closed;
  for (const Path::Segment& s : path.Segments()) {
    if (s.op == Path::Op::Move || figures.empty()) {
      figures.emplace_back();
      closed.push_back(false);
    }
    std::vector<PointF>& f = figures.back();
    switch (s.op) {
      case Path::Op::Move:
      case Path::Op::Line: f.push_back(s.p[0]); break;
      case Path::Op::Curve: add_curve(f, f.empty() ? s.p[0] : f.back(), s.p[0], s.p[1], s.p[2]); break;
      case Path::Op::Close: closed.back() = true; break;
    }
  }
  // Every figure is filled as if closed; only the closed ones are outlined all round.
  if (!state_.brush.none) {
    std::vector<std::vector<DevicePoint>> polygons;
    for (const auto& f : figures)
      if (f.size() >= 3) polygons.push_back(DevicePoints(f));
    if (!polygons.empty()) {
      // Shape reads state_.pen, so it is swapped for a null pen; otherwise open figures would be
      // outlined along their closing edge too.
      const Pen pen = state_.pen;
      state_.pen = Pen::Null();
      Shape(rule, [&] { records_->PolyPolygon(polygons); });
      state_.pen = pen;
    }
  }
  for (size_t i = 0; i < figures.size(); ++i) {
    std::vector<PointF> f = figures[i];
    if (closed[i] && !f.empty()) f.push_back(f.front());
    Polyline(f);
  }
}

void MetafileCanvas::FillRectangle(double x, double y, double w, double h, Color color) {
  const State keep = state_;
  state_.pen = Pen::Null();
  state_.brush = Brush::Solid(color);
  Rectangle(x, y, w, h);
  state_.pen = keep.pen;
  state_.brush = keep.brush;
}

void MetafileCanvas::LinearGradient(double x, double y, double w, double h, PointF from, PointF to,
                                    std::span<const GradientStop> stops) {
  if (stops.empty() || w <= 0 || h <= 0) return;
  // Bands across the main direction of the gradient, each of the colour at its middle.
  const bool across = std::fabs(to.x - from.x) >= std::fabs(to.y - from.y);
  const double length = across ? w : h;
  // About one band per canvas unit, at most 64: a length of 10 gives 10 bands, and 200 gives 64
  // bands of 3.125.
  const int bands = std::clamp(static_cast<int>(std::ceil(length)), 1, 64);
  const double d = across ? to.x - from.x : to.y - from.y;
  for (int i = 0; i < bands; ++i) {
    const double lo = length * i / bands, hi = length * (i + 1) / bands;
    const double middle = (across ? x : y) + (lo + hi) / 2;
    const double t = d == 0 ? 0 : std::clamp((middle - (across ? from.x : from.y)) / d, 0.0, 1.0);
    const Color c = colour_at(stops, t);
    if (across)
      FillRectangle(x + lo, y, hi - lo, h, c);
    else
      FillRectangle(x, y + lo, w, hi - lo, c);
  }
}

void MetafileCanvas::DrawImage(double x, double y, double w, double h, const Image& image) {
  if (finished_ || image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
    return;
  records_->Image(DeviceBox(x, y, w, h), image);
}

void MetafileCanvas::Text(double x, double y, std::string_view text, double angleDeg) {
  if (finished_ || text.empty()) return;
  const Matrix& m = state_.m;
  // Adds the matrix's own rotation to the text angle: after Rotate(90) m.b is -10 and m.a is near
  // 0, so atan2 gives 90. In tenths of a degree that is 900, and -90 wraps to 2700.
  const double turn = angleDeg + std::atan2(-m.b, m.a) / kDegree;
  int escapement = static_cast<int>(std::lround(turn * 10)) % 3600;
  if (escapement < 0) escapement += 3600;
  MetafileFont f{state_.font, escapement};
  f.font.size *= kSubunits;
  Use(font_, f, [&](int i) { records_->CreateFont(i, f); });
  if (!textColorSet_ || !(textColor_ == state_.textColor)) {
    records_->SetTextColor(state_.textColor);
    textColor_ = state_.textColor;
    textColorSet_ = true;
  }
  std::vector<size_t> ends;
  const std::u16string units = utf16_of(text, &ends);
  // Advances from the widths of growing prefixes, so that kerning and rounding carry over.
  std::vector<std::int32_t> advances(units.size(), 0);
  std::int32_t placed = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    if (i + 1 < units.size() && ends[i + 1] == ends[i]) continue;  // first half of a pair
    // If the prefixes of a two-letter text measure 7.26 and 13.5, reach is 73 and then 135, and
    // the advances are 73 and 62, so rounding errors do not add up.
    const std::int32_t reach = round32(MeasureText(text.substr(0, ends[i])).width * kSubunits);
    // A pair's whole advance goes to its first half; the second keeps 0.
    const size_t at = units[i] >= 0xDC00 && units[i] < 0xE000 && i > 0 ? i - 1 : i;
    advances[at] = reach - placed;
    placed = reach;
  }
  records_->Text(Device(x, y), units, advances);
}

FontMetrics MetafileCanvas::Metrics() { return measure_ ? measure_->Metrics() : FontMetrics{}; }

TextExtent MetafileCanvas::MeasureText(std::string_view text) {
  return measure_ ? measure_->MeasureText(text) : TextExtent{};
}

// Successive clips only narrow until ResetClip or Restore, and a rotated rectangle clips to its
// upright bounds.
void MetafileCanvas::ClipRectangle(double x, double y, double w, double h) {
  const DeviceRect r = DeviceBox(x, y, w, h);
  state_.clip = state_.clipped ? intersect(state_.clip, r) : r;
  state_.clipped = true;
  if (!finished_) ApplyClip(true, state_.clip);
}

void MetafileCanvas::ResetClip() {
  state_.clipped = false;
  if (!finished_) ApplyClip(false, state_.clip);
}

}  // namespace canvas
