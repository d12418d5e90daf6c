/*
 * Draws canvas shapes, images and text as vector operators on the current page of a PDF document.
 * Shape calls build a path in the caller's coordinates, which Stroke or Shape emits between Begin
 * and End. The transform and the clips live in state_ rather than on the page: Begin sets only the
 * scale from device units to points and replays the clips, and the transform is applied as each
 * drawing is emitted. Each Begin therefore needs its End on the same page, while Save and Restore
 * touch only saved_ and write nothing to the page.
 */
#include "output/filters/pdf_canvas.h"

#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "libs/common/encodings/code_page_text.h"
#include "output/tables/table_entries.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

float unit(std::uint8_t v) { return static_cast<float>(v) / 255.0f; }

// No points give an empty path, which Stroke and Shape skip.
canvas::Path polygon_path(std::span<const canvas::PointF> points, bool close) {
  canvas::Path p;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0) p.MoveTo(points[i].x, points[i].y);
    else p.LineTo(points[i].x, points[i].y);
  }
  if (close && !points.empty()) p.Close();
  return p;
}

canvas::Path rectangle_path(double x, double y, double w, double h) {
  const canvas::PointF corners[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  return polygon_path(corners, true);
}

}  // namespace

void append_elliptic_arc(canvas::Path& path, double cx, double cy, double rx, double ry, double startDeg,
                         double sweepDeg, bool moveFirst) {
  // The sine is subtracted because y grows downwards: 90 degrees gives cy - ry, the top of the
  // ellipse.
  const auto at = [&](double t) { return canvas::PointF{cx + rx * std::cos(t), cy - ry * std::sin(t)}; };
  const double start = startDeg * kPi / 180, sweep = sweepDeg * kPi / 180;
  // One cubic covers at most a quarter turn, which keeps it close to the true arc: 100 degrees
  // become two pieces of 50. The small subtraction stops rounding from turning an exact 360 into
  // five pieces. A negative sweep makes step and k negative and runs clockwise.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
  const double step = sweep / pieces;
  // Control-point distance of a cubic that follows a circular arc of the step's angle.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  const canvas::PointF first = at(start);
  if (moveFirst) path.MoveTo(first.x, first.y);
  else path.LineTo(first.x, first.y);
  for (int i = 0; i < pieces; ++i) {
    const double t0 = start + i * step, t1 = t0 + step;
    const canvas::PointF p0 = at(t0), p3 = at(t1);
    // Derivatives of (rx cos t, -ry sin t).
    const canvas::PointF d0{-rx * std::sin(t0), -ry * std::cos(t0)}, d1{-rx * std::sin(t1), -ry * std::cos(t1)};
    // The inner control points lie k derivatives away from the ends. For a quarter circle of
    // radius 100 that starts at angle 0, k is about 0.552, so the first control point is 55.2
    // units straight above the start.
    path.CurveTo(p0.x + k * d0.x, p0.y + k * d0.y, p3.x - k * d1.x, p3.y - k * d1.y, p3.x, p3.y);
  }
}

PdfCanvas::PdfCanvas(PDFInfo& pdf, double leftPoints, double topPoints, double unitsPerInch)
    : pdf_(pdf), left_(leftPoints), top_(topPoints), unitsPerInch_(unitsPerInch) {}

// Transform, clips, pen, brush, font and text colour come back together, because the whole State
// is stacked. A call without a matching Save does nothing.
void PdfCanvas::Restore() {
  if (saved_.empty()) return;
  state_ = std::move(saved_.back());
  saved_.pop_back();
}

void PdfCanvas::Translate(double dx, double dy) {
  Affine& m = state_.m;
  // The shift runs through the linear part of the map, so it follows axes that are already turned:
  // after Rotate(90), Translate(10, 0) moves the origin 10 units up the screen.
  m.e += m.a * dx + m.c * dy;
  m.f += m.b * dx + m.d * dy;
}

void PdfCanvas::Rotate(double degrees) {
  // Counter-clockwise on the screen, where y grows downwards.
  const double t = -degrees * kPi / 180, cs = std::cos(t), sn = std::sin(t);
  Affine& m = state_.m;
  // The copy is needed because a and b are overwritten before c and d are computed from their old
  // values. e and f stay as they are, so the turn is about the current origin.
  const Affine old = m;
  m.a = old.a * cs + old.c * sn;
  m.b = old.b * cs + old.d * sn;
  m.c = -old.a * sn + old.c * cs;
  m.d = -old.b * sn + old.d * cs;
  // Kept beside the matrix because Text builds its own text matrix from an angle.
  state_.angle += degrees;
}

void PdfCanvas::Begin() {
  HPDF_Page page = pdf_.CurrentPage();
  HPDF_Page_GSave(page);
  const double s = 72.0 / unitsPerInch_;
  // Scales device units to points and flips y, since PDF pages grow upwards. With 96 units per
  // inch s is 0.75, so device point (96, 96) lands 72 points right of and 72 points below the
  // rectangle's top left.
  HPDF_Page_Concat(page, static_cast<float>(s), 0, 0, static_cast<float>(-s), static_cast<float>(left_),
                   pdf_.PageHeightPoints() - static_cast<float>(top_));
  // These corners were mapped when the clip was set, so state_.m must not be applied again. Each
  // clip intersects with those before it, leaving only their common area drawable.
  for (const auto& clip : state_.clips) {
    for (size_t i = 0; i < clip.size(); ++i) {
      if (i == 0) HPDF_Page_MoveTo(page, static_cast<float>(clip[i].x), static_cast<float>(clip[i].y));
      else HPDF_Page_LineTo(page, static_cast<float>(clip[i].x), static_cast<float>(clip[i].y));
    }
    HPDF_Page_ClosePath(page);
    HPDF_Page_Clip(page);
    // A clip takes effect only when its path ends, and this ends it without painting.
    HPDF_Page_EndPath(page);
  }
}

void PdfCanvas::End() { HPDF_Page_GRestore(pdf_.CurrentPage()); }

// Mapping the control points is enough for curves, as an affine map of a Bezier curve is the curve
// of the mapped points. The path is left open on the page, so the caller must follow with a
// stroke, fill or clip operator.
void PdfCanvas::EmitPath(const canvas::Path& path) {
  HPDF_Page page = pdf_.CurrentPage();
  const auto pt = [this](canvas::PointF p) { return state_.m.Apply(p); };
  for (const canvas::Path::Segment& s : path.Segments()) {
    switch (s.op) {
      case canvas::Path::Op::Move: {
        const canvas::PointF p = pt(s.p[0]);
        HPDF_Page_MoveTo(page, static_cast<float>(p.x), static_cast<float>(p.y));
        break;
      }
      case canvas::Path::Op::Line: {
        const canvas::PointF p = pt(s.p[0]);
        HPDF_Page_LineTo(page, static_cast<float>(p.x), static_cast<float>(p.y));
        break;
      }
      case canvas::Path::Op::Curve: {
        const canvas::PointF a = pt(s.p[0]), b = pt(s.p[1]), c = pt(s.p[2]);
        HPDF_Page_CurveTo(page, static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
                          static_cast<float>(b.y), static_cast<float>(c.x), static_cast<float>(c.y));
        break;
      }
      case canvas::Path::Op::Close: HPDF_Page_ClosePath(page); break;
    }
  }
}

void PdfCanvas::ApplyPen() {
  HPDF_Page page = pdf_.CurrentPage();
  const canvas::Pen& pen = state_.pen;
  HPDF_Page_SetRGBStroke(page, unit(pen.color.r), unit(pen.color.g), unit(pen.color.b));
  // The width is in device units, with a floor of half a unit so that thin pens stay visible.
  HPDF_Page_SetLineWidth(page, static_cast<float>(std::max(pen.width, 0.5)));
  HPDF_Page_SetLineCap(page, pen.cap == canvas::LineCap::Round    ? HPDF_ROUND_END
                             : pen.cap == canvas::LineCap::Square ? HPDF_PROJECTING_SCUARE_END
                                                                  : HPDF_BUTT_END);
  HPDF_Page_SetLineJoin(page, pen.join == canvas::LineJoin::Round   ? HPDF_ROUND_JOIN
                              : pen.join == canvas::LineJoin::Bevel ? HPDF_BEVEL_JOIN
                                                                    : HPDF_MITER_JOIN);
  // The library takes at most eight whole dash lengths.
  HPDF_UINT16 dashes[8];
  HPDF_UINT n = 0;
  // Entries after the eighth are dropped. Lengths are rounded and kept within 1 to 65535, so 0.4
  // becomes 1 and 2.6 becomes 3.
  for (double d : pen.dashes)
    if (n < 8) dashes[n++] = static_cast<HPDF_UINT16>(std::clamp(std::lround(d), 1L, 65535L));
  // A pen without dashes passes null and zero, which selects a solid line.
  HPDF_Page_SetDash(page, n ? dashes : nullptr, n, 0);
}

void PdfCanvas::Stroke(const canvas::Path& path) {
  if (state_.pen.none || state_.pen.color.a == 0 || path.Empty()) return;
  Begin();
  // Pen settings must come before the path, because PDF allows no graphics state changes between
  // building a path and painting it.
  ApplyPen();
  EmitPath(path);
  HPDF_Page_Stroke(pdf_.CurrentPage());
  End();
}

// Fill and outline are two separate drawings, each with its own Begin and End and each skipped on
// its own, so a shape without a brush still gets its outline.
void PdfCanvas::Shape(const canvas::Path& path, canvas::FillRule rule, bool fill) {
  HPDF_Page page = pdf_.CurrentPage();
  const canvas::Brush& brush = state_.brush;
  if (fill && !brush.none && brush.color.a != 0 && !path.Empty()) {
    Begin();
    HPDF_Page_SetRGBFill(page, unit(brush.color.r), unit(brush.color.g), unit(brush.color.b));
    EmitPath(path);
    if (rule == canvas::FillRule::EvenOdd) HPDF_Page_Eofill(page);
    else HPDF_Page_Fill(page);
    // Filling used up the path, so it is emitted again to serve as the clip for the hatch lines.
    if (brush.hatch != canvas::Hatch::None) {
      // Hatch lines every 8 units over the shape's bounds, clipped to the shape.
      EmitPath(path);
      if (rule == canvas::FillRule::EvenOdd) HPDF_Page_Eoclip(page);
      else HPDF_Page_Clip(page);
      HPDF_Page_EndPath(page);
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      // A curve contributes its control points too, so the bounds can be larger than the shape.
      // The clip cuts off the excess. A Close segment has no points to read.
      for (const auto& s : path.Segments())
        for (int k = 0; k < (s.op == canvas::Path::Op::Curve ? 3 : s.op == canvas::Path::Op::Close ? 0 : 1); ++k) {
          const canvas::PointF p = state_.m.Apply(s.p[k]);
          x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
      HPDF_Page_SetRGBStroke(page, unit(brush.hatchColor.r), unit(brush.hatchColor.g), unit(brush.hatchColor.b));
      HPDF_Page_SetLineWidth(page, 1);
      // Diagonal lines also shift sideways by the shape's height, so their start positions must
      // cover width plus height. For a shape 40 wide and 20 high at the origin, the forward lines
      // start at x = 0, 8, up to 56, and the last one runs from (56, 0) to (36, 20).
      const double span = (x1 - x0) + (y1 - y0);
      const auto lines = [&](double dx0, double dy0, double dx1, double dy1, double from, double to, bool alongX) {
        for (double v = from; v <= to; v += 8) {
          if (alongX) {
            HPDF_Page_MoveTo(page, static_cast<float>(v + dx0), static_cast<float>(y0 + dy0));
            HPDF_Page_LineTo(page, static_cast<float>(v + dx1), static_cast<float>(y1 + dy1));
          } else {
            HPDF_Page_MoveTo(page, static_cast<float>(x0), static_cast<float>(v));
            HPDF_Page_LineTo(page, static_cast<float>(x1), static_cast<float>(v));
          }
        }
      };
      const canvas::Hatch h = brush.hatch;
      if (h == canvas::Hatch::Horizontal || h == canvas::Hatch::Cross) lines(0, 0, 0, 0, y0, y1, false);
      if (h == canvas::Hatch::Vertical || h == canvas::Hatch::Cross) lines(0, 0, 0, 0, x0, x1, true);
      if (h == canvas::Hatch::ForwardDiagonal || h == canvas::Hatch::DiagonalCross)
        lines(0, 0, -(y1 - y0), 0, x0, x0 + span, true);
      if (h == canvas::Hatch::BackwardDiagonal || h == canvas::Hatch::DiagonalCross)
        lines(0, 0, y1 - y0, 0, x0 - (y1 - y0), x1, true);
      HPDF_Page_Stroke(page);
    }
    End();
  }
  // Drawn after End has dropped the hatch clip, which would otherwise cut away the outer half of
  // the pen.
  Stroke(path);
}

void PdfCanvas::Line(double x1, double y1, double x2, double y2) {
  canvas::Path p;
  p.MoveTo(x1, y1);
  p.LineTo(x2, y2);
  Stroke(p);
}

void PdfCanvas::Polyline(std::span<const canvas::PointF> points) { Stroke(polygon_path(points, false)); }

void PdfCanvas::Arc(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) {
  canvas::Path p;
  append_elliptic_arc(p, cx, cy, rx, ry, startDeg, sweepDeg, true);
  Stroke(p);
}

void PdfCanvas::Polygon(std::span<const canvas::PointF> points, canvas::FillRule rule) {
  Shape(polygon_path(points, true), rule, true);
}

void PdfCanvas::Rectangle(double x, double y, double w, double h) {
  Shape(rectangle_path(x, y, w, h), canvas::FillRule::Winding, true);
}

void PdfCanvas::Ellipse(double x, double y, double w, double h) {
  canvas::Path p;
  // A full turn gives four curves, and closing the path joins its ends instead of leaving two line
  // caps.
  append_elliptic_arc(p, x + w / 2, y + h / 2, w / 2, h / 2, 0, 360, true);
  p.Close();
  Shape(p, canvas::FillRule::Winding, true);
}

void PdfCanvas::Pie(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) {
  canvas::Path p;
  p.MoveTo(cx, cy);
  // Passing false for moveFirst draws the first radius from the centre to the arc's start. Close
  // then draws the second one back.
  append_elliptic_arc(p, cx, cy, rx, ry, startDeg, sweepDeg, false);
  p.Close();
  Shape(p, canvas::FillRule::Winding, true);
}

void PdfCanvas::DrawPath(const canvas::Path& path, canvas::FillRule rule) { Shape(path, rule, true); }

void PdfCanvas::FillRectangle(double x, double y, double w, double h, canvas::Color color) {
  if (color.a == 0) return;
  const canvas::Brush saved = state_.brush;
  const canvas::Pen pen = state_.pen;
  state_.brush = canvas::Brush::Solid(color);
  // Rectangle also strokes, so the pen is switched off to keep the area at exactly w by h. The
  // caller's brush and pen are put back afterwards.
  state_.pen = canvas::Pen::Null();
  Rectangle(x, y, w, h);
  state_.brush = saved;
  state_.pen = pen;
}

void PdfCanvas::LinearGradient(double x, double y, double w, double h, canvas::PointF from, canvas::PointF to,
                               std::span<const canvas::GradientStop> stops) {
  if (stops.empty()) return;
  // Expects stops in rising offset order and holds the end colours outside them. With stops at 0.2
  // and 0.6, t = 0.3 gives u = 0.25, so a channel going from 0 to 200 becomes 50.
  const auto colour_at = [&](double t) {
    if (t <= stops.front().offset) return stops.front().color;
    for (size_t i = 1; i < stops.size(); ++i) {
      if (t <= stops[i].offset) {
        const double span = stops[i].offset - stops[i - 1].offset;
        const double u = span > 0 ? (t - stops[i - 1].offset) / span : 1;
        const auto mix = [u](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(std::lround(a + (b - a) * u)); };
        const canvas::Color a = stops[i - 1].color, b = stops[i].color;
        return canvas::Color{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
      }
    }
    return stops.back().color;
  };
  // Bands across the gradient line, clipped to the rectangle.
  Save();
  // The clip joins those already set, and the Restore at the end removes it again.
  ClipRectangle(x, y, w, h);
  const double dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
  const int bands = 64;
  // No two points of the rectangle are further apart than its diagonal, so bands reaching this far
  // to both sides cover it when the gradient line starts and ends inside.
  const double reach = std::hypot(w, h);
  // Equal from and to points give no direction to divide by, so nothing is drawn.
  for (int i = 0; i < bands && len > 0; ++i) {
    const double t0 = double(i) / bands, t1 = double(i + 1) / bands;
    const double ux = dx / len, uy = dy / len;  // along the line; (-uy, ux) across it
    // The first and last bands are stretched outwards, so the areas before from and after to are
    // painted in the end bands' colours.
    const double ext0 = i == 0 ? -reach : 0, ext1 = i == bands - 1 ? reach : 0;
    const canvas::PointF a{from.x + dx * t0 + ux * ext0, from.y + dy * t0 + uy * ext0};
    const canvas::PointF b{from.x + dx * t1 + ux * ext1, from.y + dy * t1 + uy * ext1};
    const canvas::PointF band[] = {{a.x - uy * reach, a.y + ux * reach}, {b.x - uy * reach, b.y + ux * reach},
                                   {b.x + uy * reach, b.y - ux * reach}, {a.x + uy * reach, a.y - ux * reach}};
    const canvas::Brush brush = state_.brush;
    const canvas::Pen pen = state_.pen;
    // Each band has one flat colour, taken at its middle: band 0 uses t = 1/128.
    state_.brush = canvas::Brush::Solid(colour_at((t0 + t1) / 2));
    state_.pen = canvas::Pen::Null();
    Polygon(band, canvas::FillRule::Winding);
    state_.brush = brush;
    state_.pen = pen;
  }
  Restore();
}

void PdfCanvas::DrawImage(double x, double y, double w, double h, const canvas::Image& image) {
  if (image.width <= 0 || image.height <= 0) return;
  std::vector<HPDF_BYTE> rgb(static_cast<size_t>(image.width) * image.height * 3);
  for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i) {
    // The raw image carries only RGB, so each pixel is blended over white. A channel of 100 with
    // alpha 128 gives (12800 + 32385 + 127) / 255 = 177, where the 127 rounds to the nearest
    // value. The pixel data must hold four bytes for each of width times height pixels.
    const unsigned a = image.rgba[4 * i + 3];
    for (int k = 0; k < 3; ++k) rgb[3 * i + k] = static_cast<HPDF_BYTE>((image.rgba[4 * i + k] * a + 255 * (255 - a) + 127) / 255);
  }
  HPDF_Image im = HPDF_LoadRawImageFromMem(pdf_.Document(), rgb.data(), static_cast<HPDF_UINT>(image.width),
                                           static_cast<HPDF_UINT>(image.height), HPDF_CS_DEVICE_RGB, 8);
  // Leaves before Begin, so no saved page state is left open.
  if (!im) return;
  Begin();
  const Affine& m = state_.m;
  // An image is placed by a box rather than by points that could be mapped one by one, so the
  // transform goes onto the page itself, on top of Begin's scale.
  HPDF_Page_Concat(pdf_.CurrentPage(), static_cast<float>(m.a), static_cast<float>(m.b), static_cast<float>(m.c),
                   static_cast<float>(m.d), static_cast<float>(m.e), static_cast<float>(m.f));
  // Device rows run downwards: the image's top row goes to y.
  HPDF_Page_DrawImage(pdf_.CurrentPage(), im, static_cast<float>(x), static_cast<float>(y + h), static_cast<float>(w),
                      static_cast<float>(-h));
  End();
}

// Starts from the default table font so that fields not set here keep usable values. The callers
// test the result: on null, measuring returns default values and Text draws nothing.
HPDF_Font PdfCanvas::FontFor(const canvas::Font& font) {
  LogFont f = default_table_font(font.bold);
  f.SetFace(font.family);
  f.weight = font.bold ? 700 : 400;
  f.italic = font.italic ? 1 : 0;
  return pdf_.StandardFont(f);
}

canvas::FontMetrics PdfCanvas::Metrics() {
  canvas::FontMetrics m;
  HPDF_Font f = FontFor(state_.font);
  if (!f) return m;
  const double size = state_.font.size;
  // Font measures are in thousandths of the font size, so an ascent of 718 at size 20 is 14.36
  // units. The descent is negative below the baseline and is turned into a positive distance.
  m.ascent = HPDF_Font_GetAscent(f) * size / 1000;
  m.descent = -HPDF_Font_GetDescent(f) * size / 1000;
  m.internalLeading = std::max(0.0, m.ascent + m.descent - size);
  m.averageCharWidth = HPDF_Font_TextWidth(f, reinterpret_cast<const HPDF_BYTE*>("x"), 1).width * size / 1000;
  return m;
}

canvas::TextExtent PdfCanvas::MeasureText(std::string_view text) {
  canvas::TextExtent e;
  HPDF_Font f = FontFor(state_.font);
  if (!f) return e;
  // The same conversion as in Text, so the measured width belongs to the bytes that are drawn.
  const std::string bytes = tabrix::common::utf8_to_code_page_1252(text.data(), text.size());
  const double size = state_.font.size;
  e.width = HPDF_Font_TextWidth(f, reinterpret_cast<const HPDF_BYTE*>(bytes.data()), static_cast<HPDF_UINT>(bytes.size())).width *
            size / 1000;
  e.height = (HPDF_Font_GetAscent(f) - HPDF_Font_GetDescent(f)) * size / 1000;
  return e;
}

void PdfCanvas::Text(double x, double y, std::string_view text, double angleDeg) {
  HPDF_Font f = FontFor(state_.font);
  if (!f || text.empty() || state_.textColor.a == 0) return;
  HPDF_Page page = pdf_.CurrentPage();
  const double size = state_.font.size;
  const double ascent = HPDF_Font_GetAscent(f) * size / 1000;
  // The canvas rotation is added to the text's own angle because the text matrix below does not go
  // through state_.m; only the corner is mapped by it.
  const double angle = (angleDeg + state_.angle) * kPi / 180, cs = std::cos(angle), sn = std::sin(angle);
  const canvas::PointF corner = state_.m.Apply({x, y});
  // The baseline lies one ascent below the top-left corner, across the turned text.
  const double ox = corner.x + ascent * sn, oy = corner.y + ascent * cs;
  const std::string bytes = tabrix::common::utf8_to_code_page_1252(text.data(), text.size());
  Begin();
  HPDF_Page_SetRGBFill(page, unit(state_.textColor.r), unit(state_.textColor.g), unit(state_.textColor.b));
  HPDF_Page_BeginText(page);
  HPDF_Page_SetFontAndSize(page, f, static_cast<float>(size));
  // The second column undoes the y flip from Begin, so glyphs stand upright. At angle 0 the matrix
  // is (1, 0, 0, -1). At 90 degrees it is (0, -1, -1, 0), which makes the text run up the screen.
  HPDF_Page_SetTextMatrix(page, static_cast<float>(cs), static_cast<float>(-sn), static_cast<float>(-sn),
                          static_cast<float>(-cs), static_cast<float>(ox), static_cast<float>(oy));
  HPDF_Page_ShowText(page, bytes.c_str());
  HPDF_Page_EndText(page);
  // The lines are drawn after EndText, since PDF does not allow path operators inside a text
  // object.
  if (state_.font.underline || state_.font.strikeout) {
    const double width = HPDF_Font_TextWidth(f, reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
                                             static_cast<HPDF_UINT>(bytes.size())).width * size / 1000;
    HPDF_Page_SetRGBStroke(page, unit(state_.textColor.r), unit(state_.textColor.g), unit(state_.textColor.b));
    HPDF_Page_SetLineWidth(page, static_cast<float>(std::max(size / 18, 0.5)));
    // 1e300 marks a line that is not wanted. At size 20 the underline lies 2 units below the
    // baseline and the strikeout 6 units above it.
    for (const double offset : {state_.font.underline ? size * 0.1 : 1e300, state_.font.strikeout ? -size * 0.3 : 1e300}) {
      if (offset > 1e299) continue;
      // offset below the baseline, across the turned text.
      const double bx = ox + offset * sn, by = oy + offset * cs;
      HPDF_Page_MoveTo(page, static_cast<float>(bx), static_cast<float>(by));
      HPDF_Page_LineTo(page, static_cast<float>(bx + width * cs), static_cast<float>(by - width * sn));
    }
    HPDF_Page_Stroke(page);
  }
  End();
}

// The corners are stored already mapped, so later moves and turns leave the clip in place, and a
// turned rectangle clips as a turned polygon. Nothing reaches the page until the next Begin.
void PdfCanvas::ClipRectangle(double x, double y, double w, double h) {
  std::vector<canvas::PointF> corners;
  for (const canvas::PointF p : {canvas::PointF{x, y}, canvas::PointF{x + w, y}, canvas::PointF{x + w, y + h},
                                 canvas::PointF{x, y + h}})
    corners.push_back(state_.m.Apply(p));
  state_.clips.push_back(std::move(corners));
}
