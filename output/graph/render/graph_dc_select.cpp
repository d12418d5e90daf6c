// Pens, brushes, fonts and the text colour of the graph device.
#include <algorithm>
#include <cmath>

#include "output/graph/render/graph_dc.h"
#include "output/graph/render/graph_font.h"
#include "output/graph/render/graph_pen.h"
#include "platform/canvas/font_families.h"

using canvas::Color;

namespace {

constexpr std::uint32_t kGreyPenColour = 0x808080;
constexpr std::uint32_t kWindowTextColour = 0x000000;

canvas::Pen CanvasPenFor(const GraphPen& p) {
  if (p.isNull) return canvas::Pen::Null();
  canvas::Pen c;
  const bool advanced = p.HasAdvanced();
  // The pen's alpha counts only when the pen is advanced; otherwise it draws opaque.
  c.color = Color::FromRgb(p.colour, static_cast<std::uint8_t>(advanced ? std::clamp(p.alpha, 0, 255) : 255));
  // A width of 0 is drawn as one pixel.
  c.width = std::max(p.width, 1);
  c.cap = (p.style & kPenCapSquare) ? canvas::LineCap::Square
          : (p.style & kPenCapFlat) ? canvas::LineCap::Flat
                                    : canvas::LineCap::Round;
  c.dashes = StrokeDashes(p);
  return c;
}

// Leaves a trial font on the measuring canvas when the height is positive, so the caller has to
// set the returned font afterwards.
canvas::Font CanvasFontFor(const GraphFontDescription& d, canvas::Canvas* measure) {
  canvas::Font f;
  f.family = canvas::MapFontFamily(d.faceName);
  f.bold = d.weight >= kFontWeightBold;
  f.italic = d.italic;
  f.underline = d.underline;
  f.strikeout = d.strikeOut;
  if (d.height < 0) {
    // A negative height is the em size itself: -12 gives 12.
    f.size = -d.height;
  } else if (d.height > 0 && measure) {
    // A positive height is the cell (ascent + descent): scale the em size to fit it.
    f.size = d.height;
    measure->SetFont(f);
    const canvas::FontMetrics m = measure->Metrics();
    // Measured at size 20, a cell of 25 gives 20 * 20 / 25 = 16, whose cell is then about 20.
    if (m.ascent + m.descent > 0) f.size = d.height * d.height / (m.ascent + m.descent);
  } else {
    f.size = d.height > 0 ? d.height : 12;
  }
  return f;
}

}  // namespace

bool GraphDC::UsesAdvancedPen() const { return pen_ && pen_->HasAdvanced(); }
// The brush has a flag of its own because on PDF every selected brush counts as advanced, whatever
// its record says.
bool GraphDC::UsesAdvancedBrush() const { return canvasBrushAdvanced_; }

void GraphDC::ApplyPenToCanvas() {
  if (canvas_) canvas_->SetPen(canvasPen_);
}

void GraphDC::ApplyBrushToCanvas() {
  if (!canvas_) return;
  // Works on a copy, so that a later SetBkMode can choose the background anew from the unchanged
  // canvasBrush_.
  canvas::Brush b = canvasBrush_;
  // A plain hatch brush paints its background only on an opaque background.
  if (!b.none && b.hatch != canvas::Hatch::None && !canvasBrushAdvanced_)
    b.color = backgroundMode_ == kBackgroundModeOpaque ? Color::FromRgb(0xFFFFFF) : Color{255, 255, 255, 0};
  canvas_->SetBrush(b);
}

void GraphDC::ReplacePen(GraphPen* pen) {
  // Selecting the same pen again must not delete it, and a pen the device does not own is left to
  // its owner. The old pointer is picked before pen_ is overwritten.
  GraphPen* old = (ownsPen_ && pen_ != pen) ? pen_ : nullptr;
  pen_ = pen;
  ownsPen_ = pen && pen->owned;
  if (old) {
    old->Release();
    delete old;
  }
}

// Follows the same ownership rule as ReplacePen.
void GraphDC::ReplaceBrush(GraphBrush* brush) {
  GraphBrush* old = (ownsBrush_ && brush_ != brush) ? brush_ : nullptr;
  brush_ = brush;
  ownsBrush_ = brush && brush->owned;
  if (old) {
    old->Release();
    delete old;
  }
}

// The pen must not be null. canvasPen_ is updated in any case, and StrokeFigures draws with it,
// but the canvas itself changes only if the pen has its object or the kind is PDF.
void GraphDC::SelectPen(GraphPen* pen) {
  if (kind_ == kPostScript && ps_) ps_->SetPen(*pen);
  canvasPen_ = CanvasPenFor(*pen);
  GraphPen* keep = pen;
  if (pen->HasObject() || kind_ == kPdf) ApplyPenToCanvas();
  // Comes last, since it may delete the pen selected before.
  ReplacePen(keep);
}

void GraphDC::SelectBrush(GraphBrush* brush) {
  if (kind_ == kPostScript) {
    if (ps_) ps_->SetFill(brush->colour, brush->hatch);
  } else {
    // The brush object is made in the mapped colour, which ObjectColour is asked for below; PDF
    // takes the record's own colour instead.
    brush->Create(MapColor(brush->colour));
    canvas::Brush b;
    const std::uint32_t colour = kind_ == kPdf ? brush->colour : brush->ObjectColour();
    const bool advanced = brush->HasAdvanced() || kind_ == kPdf;
    const auto alpha = static_cast<std::uint8_t>(advanced ? std::clamp(brush->alpha, 0, 255) : 255);
    b.color = Color::FromRgb(colour, alpha);
    if (brush->hatch != kHatchNone) {
      // Held to 0..5 before the cast, so that a hatch number outside that range cannot become an
      // invalid enum value.
      b.hatch = static_cast<canvas::Hatch>(std::clamp(brush->hatch, 0, 5));
      b.hatchColor = Color{0, 0, 0, alpha};
    }
    canvasBrush_ = b;
    canvasBrushAdvanced_ = advanced;
    ApplyBrushToCanvas();
  }
  ReplaceBrush(brush);
}

void GraphDC::ApplyFontToCanvas(const GraphFont& font) {
  if (!canvas_) return;
  canvas_->SetFont(CanvasFontFor(font.logFont, canvas_));
  // Kept in tenths of a degree. The canvas font carries no rotation, so CanvasText passes the
  // angle with each text.
  fontEscapement_ = font.logFont.escapement;
}

void GraphDC::SelectFont(GraphFont* font) {
  if (kind_ == kPostScript && ps_) ps_->SetFont(font->logFont);
  if (!font->HasObject()) {
    font->device = this;
    font->Create();
  }
  ApplyFontToCanvas(*font);
  // Every font selection sets the text colour too, so a different colour has to be set after
  // SelectFont.
  SetTextColor(font->colour);
}

void GraphDC::SetTextColor(std::uint32_t colour) {
  colour = MapColor(colour);
  if (kind_ == kPostScript) {
    if (ps_) ps_->SetTextColour(colour);
    return;
  }
  if (canvas_) canvas_->SetTextColor(Color::FromRgb(colour));
}

void GraphDC::SelectBlackPen() {
  if (kind_ == kPostScript && ps_) ps_->SetBlackPen();
  // With the record dropped, UsesAdvancedPen answers false and shapes take the plain path with
  // this stock pen.
  ForgetPen(pen_);
  canvasPen_ = canvas::Pen::Solid(Color::FromRgb(0), 1);
  ApplyPenToCanvas();
}

void GraphDC::SelectGreyPen() {
  if (kind_ == kPostScript && ps_) ps_->SetGreyPen();
  ForgetPen(pen_);
  canvasPen_ = canvas::Pen::Solid(Color::FromRgb(kGreyPenColour), 1);
  ApplyPenToCanvas();
}

void GraphDC::SelectDefaultPen() {
  if (kind_ == kPostScript && ps_) ps_->SetBlackPen();
  ForgetPen(pen_);
  canvasPen_ = canvas::Pen::Solid(Color::FromRgb(kind_ == kPdf ? 0 : kWindowTextColour), 1);
  ApplyPenToCanvas();
}

void GraphDC::SelectHollowBrush() {
  if (kind_ == kPostScript && ps_) ps_->SetNoFill();
  ForgetBrush(brush_);
  canvasBrush_ = canvas::Brush::Null();
  // Stock brushes have no record, so the flag is cleared by hand; otherwise Rectangle and Ellipse
  // would go on treating the brush as advanced.
  canvasBrushAdvanced_ = false;
  ApplyBrushToCanvas();
}

void GraphDC::SelectWhiteBrush() {
  if (kind_ == kPostScript && ps_) ps_->SetWhiteFill();
  ForgetBrush(brush_);
  canvasBrush_ = canvas::Brush::Solid(Color::FromRgb(0xFFFFFF));
  canvasBrushAdvanced_ = false;
  ApplyBrushToCanvas();
}

// Does nothing for a pen that is not selected. Clearing the ownership keeps the destructor from
// deleting a record its owner destroys. The canvas keeps drawing with its own copy.
void GraphDC::ForgetPen(const GraphPen* pen) {
  if (pen && pen_ == pen) {
    pen_ = nullptr;
    ownsPen_ = false;
  }
}

void GraphDC::ForgetBrush(const GraphBrush* brush) {
  if (brush && brush_ == brush) {
    brush_ = nullptr;
    ownsBrush_ = false;
  }
}

void GraphDC::SelectSystemFont() {
  if (kind_ != kWindow || !window_ || !canvas_) return;
  canvas::Font system;
  system.size = 12;
  canvas_->SetFont(system);
  // Otherwise the rotation of the font selected before would carry over.
  fontEscapement_ = 0;
  SetTextColor(0);
}
