/*
 * Attaches a device to its output, measures text and draws shapes, branching on kind_: kPostScript
 * calls go to ps_ and the other kinds go to canvas_, which is null until AttachHdc or AttachDC
 * sets it. Recording and replay share one list and one index, so the second pass must ask for the
 * same measurements in the same order as the first. Shapes use the pen and brush selected
 * beforehand, and splitting outline from fill depends on whether either is advanced. The current
 * position is kept here, not on the canvas.
 */
#include "output/graph/render/graph_dc.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "output/graph/render/colour_grey.h"
#include "output/graph/render/graph_font.h"
#include "output/graph/render/graph_pen.h"

using canvas::Color;
using canvas::PointF;

GraphDC::GraphDC() = default;

GraphDC::GraphDC(std::unique_ptr<canvas::Canvas> canvas) { AttachHdc(std::move(canvas)); }

// Detach takes this device's clip off a borrowed canvas, which may live on. The pen and brush are
// deleted only when their records were marked as owned at selection.
GraphDC::~GraphDC() {
  EndMeasure();
  Detach();
  if (ownsBrush_) delete brush_;
  if (ownsPen_) delete pen_;
}

// Only stores the window. The client rectangle is read when a canvas is attached, so call this
// before AttachHdc or AttachDC if rect_ is to follow the window.
void GraphDC::SetWindow(GraphDCWindow* window, int colorMode) {
  window_ = window;
  kind_ = kWindow;
  colorMode_ = colorMode;
}

void GraphDC::AttachHdc(std::unique_ptr<canvas::Canvas> canvas) {
  Detach();
  ownedCanvas_ = std::move(canvas);
  canvas_ = ownedCanvas_.get();
  // Attaching resets the colour mode to full colour, so a caller that wants greys must call
  // SetColorMode afterwards. AttachDC leaves the mode as it is.
  colorMode_ = 1;
  if (kind_ == kWindow && window_) rect_ = window_->ClientRect();
}

// With detachFirst false, a canvas the device owns stays alive while drawing goes to the borrowed
// one.
void GraphDC::AttachDC(canvas::Canvas* canvas, bool detachFirst) {
  if (detachFirst) Detach();
  canvas_ = canvas;
  if (kind_ == kWindow && window_) rect_ = window_->ClientRect();
}

void GraphDC::Detach() {
  // Must come before ownedCanvas_.reset(), because canvas_ may point to the canvas that is
  // destroyed there.
  if (canvas_ && clipActive_) canvas_->ResetClip();
  clipActive_ = false;
  ownedCanvas_.reset();
  canvas_ = nullptr;
}

// ---- Measurement ----

int GraphDC::FixedResolution() const {
  // Pixels per inch for the kinds that have a set value; -1 tells LogPixelsX to ask the canvas.
  switch (kind_) {
    case kEnhancedMetafile:
    case kWindowsMetafile: return 96;
    case kPostScript:
    case kPdf: return 720;
    default: return -1;
  }
}

// The result says whether replay is on, not whether a value was left, so callers in replay mode
// never go on to the canvas.
bool GraphDC::Replay(std::int32_t* value) {
  if (measureMode_ != kMeasureReplay) return false;
  if (measureIndex_ >= static_cast<int>(measurements_.size())) {
    *value = 0;  // more asked than recorded: nothing to give, and nothing to ask either
    return true;
  }
  *value = measurements_[measureIndex_++];
  return true;
}

void GraphDC::Record(std::int32_t value) {
  if (measureMode_ != kMeasureRecord) return;
  // The list grows past its first size rather than losing or overrunning values.
  if (measureIndex_ >= static_cast<int>(measurements_.size())) measurements_.resize(measureIndex_ + 1, 0);
  // The index, not the size of the list, marks how far recording has come.
  measurements_[measureIndex_++] = value;
}

int GraphDC::LogPixelsX() {
  // A fixed resolution takes no slot in the list. The recording and the replaying device must
  // therefore agree on whether their kind has one, or every later value shifts by one.
  if (const int f = FixedResolution(); f > 0) return f;
  std::int32_t v;
  if (Replay(&v)) return v;
  // Without a canvas the answer is 1 rather than 0, so it can still be used as a divisor.
  if (!HasContext()) return 1;
  const int ppi = static_cast<int>(std::lround(canvas_->PixelsPerInch()));
  Record(ppi);
  return ppi;
}

int GraphDC::LogPixelsY() { return LogPixelsX(); }

void GraphDC::UpdateTextMetrics() {
  if (measureMode_ == kMeasureReplay) {
    // The order of these six must match the order of the Record loop at the end of this method.
    std::int32_t v[6];
    for (std::int32_t& x : v) Replay(&x);
    lineHeight_ = v[0];
    digitWidth_ = v[1];
    externalLeading_ = v[2];
    internalLeading_ = v[3];
    avgCharWidth_ = v[4];
    descent_ = v[5];
    return;
  }
  // Without a canvas the metrics of the last update stay in place.
  if (!HasContext()) return;
  const canvas::FontMetrics m = canvas_->Metrics();
  lineHeight_ = static_cast<int>(std::lround(m.ascent + m.descent));
  avgCharWidth_ = static_cast<int>(std::lround(m.averageCharWidth));
  externalLeading_ = static_cast<int>(std::lround(m.externalLeading));
  internalLeading_ = static_cast<int>(std::lround(m.internalLeading));
  descent_ = static_cast<int>(std::lround(m.descent));
  // Average width of a digit, cut to whole pixels: ten digits measuring 73 give 7. Less than 10
  // pixels in all would give 0, and then the average character width stands in.
  digitWidth_ = static_cast<int>(std::lround(canvas_->MeasureText("0123456789").width)) / 10;
  if (digitWidth_ <= 0) digitWidth_ = avgCharWidth_;
  for (int v : {lineHeight_, digitWidth_, externalLeading_, internalLeading_, avgCharWidth_, descent_}) Record(v);
}

std::pair<int, int> GraphDC::TextExtent(std::string_view text) {
  // Empty text takes no slot when recording or replaying, so the two passes stay in step.
  if (text.empty()) return {0, 0};
  std::int32_t packed;
  // Both halves are read back as signed 16-bit numbers, so a width or height survives replay up to
  // 32767.
  if (Replay(&packed)) return {static_cast<std::int16_t>(packed & 0xFFFF), static_cast<std::int16_t>(packed >> 16)};
  if (!HasContext()) return {0, 0};
  const canvas::TextExtent e = canvas_->MeasureText(text);
  const int w = static_cast<int>(std::lround(e.width)), h = static_cast<int>(std::lround(e.height));
  // Width 300 and height 20 are stored as 20 * 65536 + 300 = 1311020. The mask keeps high bits of
  // the width out of the height.
  Record(static_cast<std::int32_t>((static_cast<std::uint32_t>(h) << 16) | (static_cast<std::uint32_t>(w) & 0xFFFF)));
  return {w, h};
}

// A fresh list is 2500 zeros, so its size does not tell how many values were recorded. Starting
// again without EndMeasure overwrites from the front and keeps the old tail.
void GraphDC::BeginRecord() {
  if (measurements_.empty()) measurements_.assign(kMeasurementCapacity, 0);
  measureMode_ = kMeasureRecord;
  measureIndex_ = 0;
}

// Rewinds without touching the values, so it has to follow the recording pass and come before
// EndMeasure.
void GraphDC::BeginReplay() {
  measureMode_ = kMeasureReplay;
  measureIndex_ = 0;
}

void GraphDC::EndMeasure() {
  measureMode_ = kMeasureOff;
  measurements_.clear();
  // clear() alone keeps the memory; this asks for it to be given back.
  measurements_.shrink_to_fit();
  measureIndex_ = 0;
}

// ---- Colours and state ----

std::uint32_t GraphDC::MapColor(std::uint32_t colour) const {
  // Any mode but 1 means grey. The mode starts at 0, so a device that only had AttachDC called
  // draws in greys until a mode is set.
  return colorMode_ == 1 ? colour : colour_grey_equivalent(colour);
}

int GraphDC::SetBkMode(int mode) {
  if (!HasContext()) return 0;
  const int old = backgroundMode_;
  backgroundMode_ = mode;
  // The background of a plain hatch brush depends on this mode, so the canvas needs the brush
  // again.
  if (old != mode) ApplyBrushToCanvas();
  return old;
}

// ---- Drawing ----

void GraphDC::MoveTo(int x, int y) {
  if (kind_ == kPostScript && ps_) ps_->MoveTo(x, y);
  // The position is kept for all kinds, since LineTo hands the canvas both end points of the line.
  curX_ = x;
  curY_ = y;
}

void GraphDC::LineTo(int x, int y) {
  if (kind_ == kPostScript) {
    if (ps_) ps_->LineTo(x, y);
  } else if (HasContext()) {
    canvas_->Line(curX_, curY_, x, y);
  }
  // The position moves on even when there was nothing to draw on.
  curX_ = x;
  curY_ = y;
}

void GraphDC::Rectangle(int l, int t, int r, int b) {
  if (kind_ == kPostScript) {
    if (ps_) ps_->Rectangle(l, t, r, b);
    return;
  }
  if (!HasContext()) return;
  if (kind_ == kPdf) {
    canvas_->Rectangle(l, t, r - l, b - t);
    return;
  }
  if (kind_ == kNoOutput || kind_ == kWindow) {
    // An empty or reversed box is still drawn one pixel wide or high.
    const int w = std::max(r - l, 1), h = std::max(b - t, 1);
    if (!UsesAdvancedPen() && !UsesAdvancedBrush()) {
      canvas_->Rectangle(l, t, w, h);
    } else if (UsesAdvancedPen()) {
      // Outline, then the fill inside it.
      canvas_->Save();
      canvas_->SetBrush(canvas::Brush::Null());
      canvas_->Rectangle(l, t, w, h);
      canvas_->Restore();
      if (UsesAdvancedBrush()) {
        canvas_->Save();
        canvas_->SetPen(canvas::Pen::Null());
        // Starts one pixel inside the outline and ends at the same right and bottom: a box from 10
        // to 30 is outlined from 10 with width 20 and filled from 11 with width 19.
        canvas_->Rectangle(l + 1, t + 1, std::max(w - 1, 1), std::max(h - 1, 1));
        canvas_->Restore();
      }
    } else {
      canvas_->Save();
      canvas_->SetPen(canvas::Pen::Null());
      canvas_->Rectangle(l, t, w, h);
      canvas_->Restore();
    }
    return;
  }
  // Right and bottom are exclusive, so for metafiles and bitmaps the corners lie one pixel inside:
  // 10 to 30 gives corners at 10 and 29.
  const PointF pts[] = {{double(l), double(t)}, {double(l), double(b - 1)}, {double(r - 1), double(b - 1)},
                        {double(r - 1), double(t)}};
  canvas_->Polygon(pts, canvas::FillRule::EvenOdd);
}

void GraphDC::Ellipse(int l, int t, int r, int b) {
  if (kind_ == kPostScript) {
    if (ps_) ps_->Ellipse(l, t, r, b);
    return;
  }
  if (!HasContext()) return;
  if (kind_ == kPdf || (!UsesAdvancedPen() && !UsesAdvancedBrush())) {
    canvas_->Ellipse(l, t, r - l, b - t);
    return;
  }
  // The fill comes first here, so that the outline is laid over its edge.
  if (UsesAdvancedBrush()) {
    canvas_->Save();
    canvas_->SetPen(canvas::Pen::Null());
    canvas_->Ellipse(l, t, r - l, b - t);
    canvas_->Restore();
  }
  if (UsesAdvancedPen()) {
    canvas_->Save();
    canvas_->SetBrush(canvas::Brush::Null());
    canvas_->Ellipse(l, t, r - l - 1, b - t - 1);
    canvas_->Restore();
  }
}

// Angles arrive in radians. The canvas takes degrees and a sweep instead of an end angle: from
// pi/2 to pi becomes start 90, sweep 90. The four unnamed numbers are not used, and the result is
// 0 when there is nothing to draw on.
int GraphDC::Pie(int l, int t, int r, int b, int, int, int, int, double radius, double cx, double cy,
                 double startAngle, double endAngle) {
  if (kind_ == kPostScript) return ps_ ? ps_->Pie(radius, cx, cy, startAngle, endAngle) : 0;
  if (!HasContext()) return 0;
  const double toDeg = 180.0 / std::numbers::pi;
  if (kind_ == kPdf) {
    canvas_->Pie(cx, cy, radius, radius, startAngle * toDeg, (endAngle - startAngle) * toDeg);
    return 1;
  }
  // The box gives the centre and radii; the angles run counter-clockwise from the positive x axis.
  canvas_->Pie((l + r) / 2.0, (t + b) / 2.0, (r - l) / 2.0, (b - t) / 2.0, startAngle * toDeg,
               (endAngle - startAngle) * toDeg);
  return 1;
}

void GraphDC::Polygon(const DevicePoint* points, int n) {
  if (kind_ == kPostScript) {
    if (ps_) ps_->Polygon(points, n);
    return;
  }
  // A negative n must not reach the vector, where it would turn into a huge size.
  if (!HasContext() || n <= 0) return;
  std::vector<PointF> pts(n);
  for (int i = 0; i < n; ++i) pts[i] = {double(points[i].x), double(points[i].y)};
  canvas_->Polygon(pts, canvas::FillRule::EvenOdd);
}

void GraphDC::FillPolygon(const DevicePoint* points, int n, std::uint32_t colour) {
  if (kind_ == kPostScript) {
    if (ps_) {
      ps_->SetFill(colour, -1);
      ps_->Polygon(points, n);
    }
    return;
  }
  if (!HasContext()) return;
  // Goes to the canvas only. canvasBrush_ keeps the selected brush, which is put back after the
  // polygon is drawn.
  canvas_->SetBrush(canvas::Brush::Solid(Color::FromRgb(MapColor(colour))));
  Polygon(points, n);
  canvas_->SetBrush(canvasBrush_);
}

void GraphDC::FillRect(const DeviceRect& rect, std::uint32_t colour, double alpha) {
  colour = MapColor(colour);
  if (kind_ == kPostScript) {
    if (ps_) ps_->FillRect(rect, colour);
    return;
  }
  if (!HasContext()) return;
  // Only PDF honours alpha, where 0.5 becomes 128; elsewhere the fill is opaque.
  const auto a = static_cast<std::uint8_t>(
      kind_ == kPdf ? std::lround(std::clamp(alpha, 0.0, 1.0) * 255) : 255);
  canvas_->FillRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, Color::FromRgb(colour, a));
}

void GraphDC::EraseRect(const DeviceRect& rect) {
  DeviceRect r = rect;
  // Clears one row more than the rectangle holds, on a copy so that the caller's rectangle is
  // unchanged.
  r.bottom += 1;
  if (kind_ == kPostScript) {
    if (ps_) ps_->EraseRect(r);
    return;
  }
  if (!HasContext()) return;
  canvas_->FillRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top, Color::FromRgb(0xFFFFFF));
}

void GraphDC::SetClip(int l, int t, int r, int b) {
  if (kind_ == kPostScript) {
    if (ps_) ps_->RectClip(l, t, r, b);
    return;
  }
  if (kind_ == kWindowsMetafile || !HasContext()) return;
  canvas_->ResetClip();  // replace, not intersect
  // Right and bottom are inclusive here, hence the + 1: 10 to 19 clips to a width of 10.
  canvas_->ClipRectangle(l, t, r + 1 - l, b + 1 - t);
  clipActive_ = true;
}

void GraphDC::ClipRect(const DeviceRect& rect, int margin) {
  // The margin is a switch, not a size: 5 widens the clip by one pixel just as 1 does.
  const int m = margin > 0 ? 1 : 0;
  SetClip(rect.left - m, rect.top - m, rect.right + m, rect.bottom + m);
}

void GraphDC::ResetClip() {
  if (kind_ == kPostScript) {
    if (ps_) ps_->InitClip();
    return;
  }
  if (!HasContext()) return;
  canvas_->ResetClip();
  clipActive_ = false;
}

void GraphDC::FillBackground(std::uint32_t colour, int flags, const DeviceRect* inner) {
  if (!drawEnabled_ || (!HasContext() && kind_ != kPostScript)) return;
  colour = MapColor(colour);
  // Either bit asks for a gradient over the whole rectangle, and inner is then ignored. 0x4000
  // puts the lighter tone at the top; 0x8000 alone puts the darker one there.
  if (flags & 0xC000) {
    GradientFill(rect_, colour, 255, (flags & 0x4000) != 0, false);
    return;
  }
  if (!inner) {
    FillRect(rect_, colour, 1);
    return;
  }
  const DeviceRect& R = rect_;
  const DeviceRect& I = *inner;
  // Left and right strips take the full height, top and bottom strips only the width of the inner
  // rectangle, so the four do not overlap.
  FillRect({R.left, R.top, I.left, R.bottom}, colour, 1);
  FillRect({I.right, R.top, R.right, R.bottom}, colour, 1);
  FillRect({I.left, R.top, I.right, I.top}, colour, 1);
  FillRect({I.left, I.bottom, I.right, R.bottom}, colour, 1);
  // Comes last because EraseRect also clears row I.bottom, which the bottom strip has just
  // coloured.
  EraseRect(I);
}

void GraphDC::StrokeFigures(const std::vector<std::vector<DevicePoint>>& figures) {
  if (kind_ == kPostScript) {
    for (const auto& f : figures) {
      if (f.empty()) continue;
      if (ps_) ps_->StrokePolyline(f);
      curX_ = f.back().x;
      curY_ = f.back().y;
    }
    return;
  }
  if (!HasContext()) return;
  canvas::Path path;
  for (const auto& f : figures) {
    // A single point has no segment to stroke. The PostScript branch does pass such a figure on,
    // and unlike this one it also moves the current position.
    if (f.size() < 2) continue;
    path.MoveTo(f[0].x, f[0].y);
    for (size_t i = 1; i < f.size(); ++i) path.LineTo(f[i].x, f[i].y);
  }
  if (path.Empty()) return;
  // A copy, so that the bevel join does not stick to the selected pen.
  canvas::Pen pen = canvasPen_;
  pen.join = canvas::LineJoin::Bevel;
  canvas_->Save();
  canvas_->SetPen(pen);
  canvas_->SetBrush(canvas::Brush::Null());
  canvas_->DrawPath(path, canvas::FillRule::EvenOdd);
  canvas_->Restore();
}

namespace {
// One value shared by all devices, atomic so that threads may read and set it. At 0,
// DrawSpreadText stops placing single characters on kinds above kWindow.
std::atomic<int> g_metafileKern{1};
}  // namespace

void GraphDC::SetMetafileKern(int value) { g_metafileKern = value; }
int GraphDC::MetafileKern() { return g_metafileKern; }
