/*
 * Draws on a cairo surface, either in memory or bound to a PNG, SVG, PostScript or PDF file, with
 * pango laying out the text. The factories build an Impl that owns the surface, the context and
 * one text layout. Shape calls put a path in the context and hand it to Stroke or FillAndStroke,
 * which take pen and brush from the current DrawState; Save and Restore keep that state in step
 * with cairo's own stack. Finish completes a file and ends drawing, so later drawing calls return
 * without effect.
 */
#include "platform/canvas/cairo_canvas.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/canvas/font_families.h"

namespace canvas {
namespace {

// Callers give angles in degrees counter-clockwise, while positive angles turn clockwise on
// cairo's y-down surface, hence the minus sign wherever this is used: 90 degrees becomes -pi/2.
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr int kHatchStep = 8;  // device units between hatch lines

// The settings that cairo's own save does not carry, kept together so that Save and Restore can
// copy them whole.
struct DrawState {
  Pen pen;
  Brush brush;
  Font font;
  Color textColor{0, 0, 0, 255};
};

void SetSource(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0); }

// A tile of the brush colour crossed by the hatch lines, repeated over the fill.
cairo_pattern_t* MakeHatchPattern(const Brush& b) {
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kHatchStep, kHatchStep);
  cairo_t* t = cairo_create(tile);
  SetSource(t, b.color);
  cairo_paint(t);
  SetSource(t, b.hatchColor);
  cairo_set_line_width(t, 1);
  const double s = kHatchStep;
  // The half unit centres the line on a row of pixels: in a tile of 8 it lies at 4.5 and covers
  // row 4 exactly instead of blurring over two rows.
  auto horizontal = [&] { cairo_move_to(t, 0, s / 2 + 0.5); cairo_line_to(t, s, s / 2 + 0.5); };
  auto vertical = [&] { cairo_move_to(t, s / 2 + 0.5, 0); cairo_line_to(t, s / 2 + 0.5, s); };
  // Diagonals run corner to corner with one unit of overdraw so the tiles join.
  auto forward = [&] { cairo_move_to(t, -1, s + 1); cairo_line_to(t, s + 1, -1); };
  auto backward = [&] { cairo_move_to(t, -1, -1); cairo_line_to(t, s + 1, s + 1); };
  switch (b.hatch) {
    case Hatch::Horizontal: horizontal(); break;
    case Hatch::Vertical: vertical(); break;
    case Hatch::ForwardDiagonal: forward(); break;
    case Hatch::BackwardDiagonal: backward(); break;
    case Hatch::Cross: horizontal(); vertical(); break;
    case Hatch::DiagonalCross: forward(); backward(); break;
    case Hatch::None: break;
  }
  cairo_stroke(t);
  cairo_destroy(t);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  // The pattern keeps its own reference to the tile, so this gives up just ours. The caller owns
  // the returned pattern and must destroy it.
  cairo_surface_destroy(tile);
  return p;
}

}  // namespace

// Owns the cairo and pango objects behind a canvas. Pointers are null until set, so an Impl
// abandoned halfway through a failed creation can still be destroyed.
struct CairoCanvas::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PangoLayout* layout = nullptr;
  SurfaceFormat format = SurfaceFormat::Png;
  bool isFile = false;
  bool finished = false;
  std::string path;
  double pixelsPerInch = 96;
  DrawState state;
  std::vector<DrawState> saved;

  // Released in reverse order of creation: the layout was made from the context, and the context
  // draws on the surface.
  ~Impl() {
    if (layout) g_object_unref(layout);
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }

  // The test made before drawing: Finish may have closed the surface, and cairo would go into
  // error if drawn on after that.
  bool Live() const { return cr != nullptr && !finished; }

  // Copies state.font into the layout, which keeps its own description and does not follow changes
  // of state. SetFont and Restore must therefore call this after they replace the font.
  void ApplyFont() {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, MapFontFamily(state.font.family).c_str());
    // An absolute size is in user units times PANGO_SCALE, so 12 becomes 12288 whatever the
    // resolution. A zero or negative size is raised to 0.1.
    pango_font_description_set_absolute_size(d, std::max(state.font.size, 0.1) * PANGO_SCALE);
    pango_font_description_set_weight(d, state.font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, state.font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    // The new list replaces the old one even when it is empty, which removes the underline or
    // strikeout of an earlier font.
    PangoAttrList* attrs = pango_attr_list_new();
    if (state.font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (state.font.strikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }

  // Needs surface, format, isFile and pixelsPerInch to be set already, as the scale and the layout
  // are derived from them.
  void Init() {
    cr = cairo_create(surface);
    // Vector surfaces count in points, 72 to the inch, so the caller's pixels are scaled down: at
    // 96 per inch a line of 96 units becomes 72 points. Image surfaces, PNG files included, keep
    // one unit per pixel.
    if (isFile && format != SurfaceFormat::Png) cairo_scale(cr, 72.0 / pixelsPerInch, 72.0 / pixelsPerInch);
    layout = pango_cairo_create_layout(cr);
    // Unhinted metrics scale linearly, so a graph measures the same on every surface.
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), fo);
    cairo_font_options_destroy(fo);
    // The layout measures in device units at 72 units per inch of font size; sizes are absolute.
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72);
    // The layout must be told that its context changed, or it could go on using measurements made
    // with the earlier options.
    pango_layout_context_changed(layout);
    ApplyFont();
  }

  void Stroke() {
    const Pen& p = state.pen;
    if (p.none || p.width <= 0) {
      // Without a pen the path still has to be dropped, as cairo_stroke would have done, so that
      // both ways leave the context without a path.
      cairo_new_path(cr);
      return;
    }
    SetSource(cr, p.color);
    cairo_set_line_width(cr, p.width);
    cairo_set_line_cap(cr, p.cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                           : p.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                      : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, p.join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : p.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_MITER);
    // An empty dash list gives a count of 0, which turns dashing off and so undoes the pattern of
    // an earlier pen.
    cairo_set_dash(cr, p.dashes.data(), static_cast<int>(p.dashes.size()), 0);
    cairo_stroke(cr);
  }

  // Fills the current path with the brush (keeping the path) and strokes it with the pen.
  void FillAndStroke(FillRule rule) {
    cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    const Brush& b = state.brush;
    if (!b.none) {
      if (b.hatch == Hatch::None) {
        SetSource(cr, b.color);
      } else {
        cairo_pattern_t* pat = MakeHatchPattern(b);
        cairo_set_source(cr, pat);
        // The context holds its own reference to the pattern from here on.
        cairo_pattern_destroy(pat);
      }
      cairo_fill_preserve(cr);
    }
    Stroke();
  }

  // Sets an arc of an ellipse as the current path, joined to the centre and closed for a pie. It
  // draws a unit circle in scaled coordinates, so a zero radius would give a matrix that cannot be
  // inverted and put cairo in error; the callers rule that out.
  void EllipsePath(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg, bool fromCentre) {
    cairo_new_path(cr);
    if (fromCentre) cairo_move_to(cr, cx, cy);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Counter-clockwise on a y-down surface is cairo's negative direction.
    const double a0 = -startDeg * kDegree, a1 = -(startDeg + sweepDeg) * kDegree;
    // The sign of the sweep picks the direction. Start 0 with sweep 90 runs from 0 to -pi/2, from
    // the right edge up to the top.
    if (sweepDeg >= 0)
      cairo_arc_negative(cr, 0, 0, 1, a0, a1);
    else
      cairo_arc(cr, 0, 0, 1, a0, a1);
    // Undone before stroking, otherwise the line width would be stretched along with the ellipse.
    // The path itself keeps its shape.
    cairo_restore(cr);
    if (fromCentre) cairo_close_path(cr);
  }
};

CairoCanvas::CairoCanvas(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CairoCanvas::~CairoCanvas() = default;

// Makes a canvas in memory. isFile stays false, so Finish writes nothing and the pixels are
// fetched with ToImage. The resolution is stored for callers to ask for and does not scale the
// drawing.
std::unique_ptr<CairoCanvas> CairoCanvas::CreateImage(int width, int height, double pixelsPerInch) {
  if (width <= 0 || height <= 0 || pixelsPerInch <= 0) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  impl->pixelsPerInch = pixelsPerInch;
  impl->Init();
  return std::unique_ptr<CairoCanvas>(new CairoCanvas(std::move(impl)));
}

std::unique_ptr<CairoCanvas> CairoCanvas::CreateFile(SurfaceFormat format, const std::string& path, double width,
                                                     double height, double pixelsPerInch) {
  // Written as negated comparisons so that NaN, which fails every comparison, is refused as well.
  if (!(width > 0) || !(height > 0) || !(pixelsPerInch > 0)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->format = format;
  impl->isFile = true;
  impl->path = path;
  impl->pixelsPerInch = pixelsPerInch;
  // 960 pixels at 96 per inch are 10 inches, or 720 points.
  const double wPt = width * 72.0 / pixelsPerInch, hPt = height * 72.0 / pixelsPerInch;
  switch (format) {
    case SurfaceFormat::Png: {
      // Only PNG writes at the end; make sure now that the file can be created.
      if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fclose(f);
      } else {
        return nullptr;
      }
      // Rounded up so that a fractional size keeps its last pixel: a width of 100.2 makes 101
      // pixels.
      impl->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(width)),
                                                 static_cast<int>(std::ceil(height)));
      break;
    }
    case SurfaceFormat::Svg: impl->surface = cairo_svg_surface_create(path.c_str(), wPt, hPt); break;
    case SurfaceFormat::PostScript:
      impl->surface = cairo_ps_surface_create(path.c_str(), wPt, hPt);
      // Has to be chosen before anything is drawn on the surface.
      cairo_ps_surface_set_eps(impl->surface, TRUE);
      break;
    case SurfaceFormat::Pdf: impl->surface = cairo_pdf_surface_create(path.c_str(), wPt, hPt); break;
  }
  if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  impl->Init();
  return std::unique_ptr<CairoCanvas>(new CairoCanvas(std::move(impl)));
}

// Works once; a second call returns false and touches nothing. Errors made while drawing count
// too, because cairo keeps the first one in the context's status.
bool CairoCanvas::Finish() {
  Impl& m = *impl_;
  if (m.finished) return false;
  m.finished = true;
  bool ok = cairo_status(m.cr) == CAIRO_STATUS_SUCCESS;
  if (m.isFile) {
    if (m.format == SurfaceFormat::Png) {
      cairo_surface_flush(m.surface);
      // The write stands before ok in the condition, so the file is written even when drawing had
      // already failed.
      ok = cairo_surface_write_to_png(m.surface, m.path.c_str()) == CAIRO_STATUS_SUCCESS && ok;
    } else {
      cairo_show_page(m.cr);
      // Finishing writes out the rest of the file, so the surface status tells of a failed write
      // after this call and not before.
      cairo_surface_finish(m.surface);
      ok = cairo_surface_status(m.surface) == CAIRO_STATUS_SUCCESS && ok;
    }
  }
  return ok;
}

// Copies the pixels out with straight alpha, rows from the top. A canvas on a vector surface has
// none and gives an empty image.
Image CairoCanvas::ToImage() {
  Image img;
  Impl& m = *impl_;
  if (cairo_surface_get_type(m.surface) != CAIRO_SURFACE_TYPE_IMAGE) return img;
  // Pending drawing must reach the memory before it is read directly.
  cairo_surface_flush(m.surface);
  img.width = cairo_image_surface_get_width(m.surface);
  img.height = cairo_image_surface_get_height(m.surface);
  const int stride = cairo_image_surface_get_stride(m.surface);
  const unsigned char* data = cairo_image_surface_get_data(m.surface);
  img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
  for (int y = 0; y < img.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < img.width; ++x) {
      const std::uint32_t px = row[x];  // premultiplied ARGB in native order
      const unsigned a = px >> 24;
      // Undoes the premultiplication, rounding to nearest: red 64 at alpha 128 gives (64 * 255 +
      // 64) / 128 = 128. Alpha 0 keeps no colour and must not be divided by.
      auto un = [a](unsigned c) { return static_cast<std::uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a); };
      std::uint8_t* out = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
      out[0] = un((px >> 16) & 0xFF);
      out[1] = un((px >> 8) & 0xFF);
      out[2] = un(px & 0xFF);
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
  return img;
}

// Wraps the loaded surface in a temporary canvas, which takes ownership of it, so that ToImage can
// do the conversion. Init is not run, so there is no text layout. When loading fails the caller's
// image is left unchanged.
bool CairoCanvas::ReadPng(const std::string& path, Image* image) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  auto impl = std::make_unique<Impl>();
  impl->surface = s;
  impl->cr = cairo_create(s);
  CairoCanvas reader(std::move(impl));
  *image = reader.ToImage();
  return true;
}

double CairoCanvas::PixelsPerInch() const { return impl_->pixelsPerInch; }

// Pushes on both stacks together: transform and clip go on cairo's, pen, brush, font and text
// colour on ours. Restore relies on the two having the same depth.
void CairoCanvas::Save() {
  if (!impl_->Live()) return;
  impl_->saved.push_back(impl_->state);
  cairo_save(impl_->cr);
}

void CairoCanvas::Restore() {
  Impl& m = *impl_;
  if (!m.Live() || m.saved.empty()) return;  // an unbalanced restore would put cairo in error
  cairo_restore(m.cr);
  m.state = m.saved.back();
  m.saved.pop_back();
  m.ApplyFont();
}

void CairoCanvas::Translate(double dx, double dy) {
  if (impl_->Live()) cairo_translate(impl_->cr, dx, dy);
}

void CairoCanvas::Rotate(double degrees) {
  if (impl_->Live()) cairo_rotate(impl_->cr, -degrees * kDegree);
}

void CairoCanvas::SetPen(const Pen& pen) { impl_->state.pen = pen; }
void CairoCanvas::SetBrush(const Brush& brush) { impl_->state.brush = brush; }

void CairoCanvas::SetFont(const Font& font) {
  impl_->state.font = font;
  if (impl_->Live()) impl_->ApplyFont();
}

void CairoCanvas::SetTextColor(Color color) { impl_->state.textColor = color; }

void CairoCanvas::Line(double x1, double y1, double x2, double y2) {
  Impl& m = *impl_;
  if (!m.Live()) return;
  cairo_new_path(m.cr);
  cairo_move_to(m.cr, x1, y1);
  cairo_line_to(m.cr, x2, y2);
  m.Stroke();
}

void CairoCanvas::Polyline(std::span<const PointF> points) {
  Impl& m = *impl_;
  if (!m.Live() || points.size() < 2) return;
  cairo_new_path(m.cr);
  cairo_move_to(m.cr, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(m.cr, points[i].x, points[i].y);
  m.Stroke();
}

// An open arc, stroked with the pen and never filled; Pie draws the closed, filled form.
void CairoCanvas::Arc(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) {
  Impl& m = *impl_;
  if (!m.Live() || rx <= 0 || ry <= 0) return;
  m.EllipsePath(cx, cy, rx, ry, startDeg, sweepDeg, false);
  m.Stroke();
}

void CairoCanvas::Polygon(std::span<const PointF> points, FillRule rule) {
  Impl& m = *impl_;
  if (!m.Live() || points.empty()) return;
  cairo_new_path(m.cr);
  cairo_move_to(m.cr, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(m.cr, points[i].x, points[i].y);
  // Closing the path joins the last corner like the others; a line drawn back to the start would
  // end in two caps there.
  cairo_close_path(m.cr);
  m.FillAndStroke(rule);
}

void CairoCanvas::Rectangle(double x, double y, double w, double h) {
  Impl& m = *impl_;
  if (!m.Live()) return;
  cairo_new_path(m.cr);
  cairo_rectangle(m.cr, x, y, w, h);
  m.FillAndStroke(FillRule::Winding);
}

// Negative sizes are accepted: x = 10 with w = -4 gives centre 8 and radius 2, the same ellipse as
// x = 6 with w = 4.
void CairoCanvas::Ellipse(double x, double y, double w, double h) {
  Impl& m = *impl_;
  if (!m.Live() || w == 0 || h == 0) return;
  m.EllipsePath(x + w / 2, y + h / 2, std::fabs(w) / 2, std::fabs(h) / 2, 0, 360, false);
  cairo_close_path(m.cr);
  m.FillAndStroke(FillRule::Winding);
}

void CairoCanvas::Pie(double cx, double cy, double rx, double ry, double startDeg, double sweepDeg) {
  Impl& m = *impl_;
  if (!m.Live() || rx <= 0 || ry <= 0) return;
  m.EllipsePath(cx, cy, rx, ry, startDeg, sweepDeg, true);
  m.FillAndStroke(FillRule::Winding);
}

// Replays all segments into one cairo path before filling, so that the fill rule sees the subpaths
// together and can leave holes where they overlap. A curve uses three points, its two control
// points and its end.
void CairoCanvas::DrawPath(const Path& path, FillRule rule) {
  Impl& m = *impl_;
  if (!m.Live() || path.Empty()) return;
  cairo_new_path(m.cr);
  for (const Path::Segment& s : path.Segments()) {
    switch (s.op) {
      case Path::Op::Move: cairo_move_to(m.cr, s.p[0].x, s.p[0].y); break;
      case Path::Op::Line: cairo_line_to(m.cr, s.p[0].x, s.p[0].y); break;
      case Path::Op::Curve: cairo_curve_to(m.cr, s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y, s.p[2].x, s.p[2].y); break;
      case Path::Op::Close: cairo_close_path(m.cr); break;
    }
  }
  m.FillAndStroke(rule);
}

// Takes its colour from the argument, leaves pen and brush as they are and draws no outline.
void CairoCanvas::FillRectangle(double x, double y, double w, double h, Color color) {
  Impl& m = *impl_;
  if (!m.Live()) return;
  cairo_new_path(m.cr);
  cairo_rectangle(m.cr, x, y, w, h);
  SetSource(m.cr, color);
  cairo_fill(m.cr);
}

// The end points are in the same coordinates as the rectangle, which merely limits the area
// painted. Beyond them cairo continues the colours of the outermost stops.
void CairoCanvas::LinearGradient(double x, double y, double w, double h, PointF from, PointF to,
                                 std::span<const GradientStop> stops) {
  Impl& m = *impl_;
  if (!m.Live() || stops.empty()) return;
  cairo_pattern_t* p = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
  for (const GradientStop& s : stops)
    cairo_pattern_add_color_stop_rgba(p, s.offset, s.color.r / 255.0, s.color.g / 255.0, s.color.b / 255.0,
                                      s.color.a / 255.0);
  cairo_new_path(m.cr);
  cairo_rectangle(m.cr, x, y, w, h);
  cairo_set_source(m.cr, p);
  cairo_fill(m.cr);
  cairo_pattern_destroy(p);
}

void CairoCanvas::DrawImage(double x, double y, double w, double h, const Image& image) {
  Impl& m = *impl_;
  // The buffer must hold four bytes for each pixel; a shorter one is refused here, as the loop
  // below would read past its end.
  if (!m.Live() || image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
    return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int row = 0; row < image.height; ++row) {
    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(row) * stride);
    for (int col = 0; col < image.width; ++col) {
      const std::uint8_t* in = &image.rgba[(static_cast<size_t>(row) * image.width + col) * 4];
      const unsigned a = in[3];
      // Cairo stores colours multiplied by alpha. Adding 127 rounds to nearest: red 200 at alpha
      // 128 gives (25600 + 127) / 255 = 100.
      auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
      out[col] = (a << 24) | (pre(in[0]) << 16) | (pre(in[1]) << 8) | pre(in[2]);
    }
  }
  // Cairo has to be told that its pixels were written directly, or it may paint from an older
  // copy.
  cairo_surface_mark_dirty(s);
  cairo_save(m.cr);
  cairo_new_path(m.cr);
  cairo_rectangle(m.cr, x, y, w, h);
  // Clipped before scaling, so that smoothing at the image's edges does not spill outside the
  // rectangle.
  cairo_clip(m.cr);
  cairo_translate(m.cr, x, y);
  // An image 50 pixels wide drawn at w = 200 is scaled by 4. The translation came first, so x and
  // y are not scaled.
  cairo_scale(m.cr, w / image.width, h / image.height);
  cairo_set_source_surface(m.cr, s, 0, 0);
  cairo_paint(m.cr);
  cairo_restore(m.cr);
  cairo_surface_destroy(s);
}

// The point is the top left corner of the text, not its baseline, and also the centre of the
// rotation.
void CairoCanvas::Text(double x, double y, std::string_view text, double angleDeg) {
  Impl& m = *impl_;
  if (!m.Live() || text.empty()) return;
  pango_layout_set_text(m.layout, text.data(), static_cast<int>(text.size()));
  cairo_save(m.cr);
  cairo_translate(m.cr, x, y);
  if (angleDeg != 0) cairo_rotate(m.cr, -angleDeg * kDegree);
  cairo_new_path(m.cr);
  cairo_move_to(m.cr, 0, 0);
  SetSource(m.cr, m.state.textColor);
  // The layout must follow the rotated transform before it is shown.
  pango_cairo_update_layout(m.cr, m.layout);
  pango_cairo_show_layout(m.cr, m.layout);
  cairo_restore(m.cr);
  // Brings the layout back to the transform in force outside this call, so that the next
  // measurement is not made under the rotation.
  pango_cairo_update_layout(m.cr, m.layout);
}

FontMetrics CairoCanvas::Metrics() {
  Impl& m = *impl_;
  FontMetrics fm;
  if (!m.layout) return fm;
  // Measured on the drawing layout itself, so the figures are in the same user units as
  // MeasureText and drawing on every surface (the context's own font metrics ignore the scale
  // that file surfaces apply).
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Overwrites the text of the shared layout, which does no harm because Text and MeasureText set
  // their own before using it.
  pango_layout_set_text(m.layout, kAlphabet, -1);
  PangoRectangle logical;
  pango_layout_get_extents(m.layout, nullptr, &logical);
  const double height = logical.height / double(PANGO_SCALE);
  fm.ascent = pango_layout_get_baseline(m.layout) / double(PANGO_SCALE);
  fm.descent = std::max(0.0, height - fm.ascent);
  // sizeof counts the terminating zero, so one is taken off and the width is divided by the 52
  // letters.
  fm.averageCharWidth = logical.width / double(PANGO_SCALE) / (sizeof kAlphabet - 1);
  // The line height beyond the font size: ascent 11 and descent 3 at size 12 leave 2.
  fm.internalLeading = std::max(0.0, fm.ascent + fm.descent - m.state.font.size);
  fm.externalLeading = 0.0;
  return fm;
}

// Gives the logical size, which includes the advance of spaces and the full line height, not the
// inked box. It needs the layout but not a live canvas.
TextExtent CairoCanvas::MeasureText(std::string_view text) {
  Impl& m = *impl_;
  if (!m.layout || text.empty()) return {};
  pango_layout_set_text(m.layout, text.data(), static_cast<int>(text.size()));
  PangoRectangle logical;
  pango_layout_get_extents(m.layout, nullptr, &logical);
  return TextExtent{logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

// Intersects with the clip in force, so repeated calls can shrink the area but not widen it.
void CairoCanvas::ClipRectangle(double x, double y, double w, double h) {
  Impl& m = *impl_;
  if (!m.Live()) return;
  cairo_new_path(m.cr);
  cairo_rectangle(m.cr, x, y, w, h);
  cairo_clip(m.cr);
}

// Drops the whole clip, including what was set before the last Save; the matching Restore brings
// that part back.
void CairoCanvas::ResetClip() {
  if (impl_->Live()) cairo_reset_clip(impl_->cr);
}

}  // namespace canvas
