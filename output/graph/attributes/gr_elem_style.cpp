/*
 * Builds, copies and reads the style of one drawn element. A new style starts from the shared
 * default attributes or, when they give none, from built-in palettes that repeat past their end.
 * Copy functions then move a whole style, or just its fill or line part, to another one. Readers
 * turn a stored opacity into the one in effect, using its mode, the graph's series count and a
 * process-wide PDF flag that affects lines but not fills.
 */
#include "output/graph/attributes/gr_elem_style.h"

#include <algorithm>
#include <array>

#include "output/graph/attributes/gr_attributes.h"
#include "output/graph/core/graph.h"

namespace {

template <size_t N>
std::uint32_t FromTable(const std::array<std::uint32_t, N>& table, int i) {
  // Wraps past the end: in the 13-entry line table, index 14 gives entry 1, 0x0000FF. The sign is
  // tested first because a negative int cast to size_t becomes a huge number.
  return i < 0 ? 0 : table[static_cast<size_t>(i) % N];
}

constexpr std::array<std::uint32_t, 13> kLine = {0xFF0000, 0x0000FF, 0x007F00, 0x000000, 0x7F7F00, 0x7F007F, 0x007F7F,
                                                 0x7F0000, 0xFF00FF, 0x7F7F7F, 0xC0C0C0, 0xFFFF00, 0x00FFFF};
constexpr std::array<std::uint32_t, 20> kFill = {0xFFBE94, 0x5A5AFF, 0x78DC82, 0x60BEFF, 0xDC80C8, 0x96ECEC, 0xC0C0C0,
                                                 0xFF5541, 0xAA0AFF, 0x00CACA, 0xF3FB6F, 0x0000DC, 0x00A000, 0x64B1E8,
                                                 0x800080, 0x2CF3EA, 0x787878, 0xCEC400, 0xA6D726, 0xDBBFF9};
constexpr std::array<std::uint32_t, 8> kGray = {3, 7, 10, 12, 2, 5, 9, 15};
constexpr std::array<std::uint32_t, 10> kPresetA = {0xE10000, 0x0000E1, 0x44A000, 0x800080, 0x0096EB,
                                                    0x008080, 0x808000, 0x6600D6, 0xFF5151, 0x7F7F7F};
// Differs from kPresetA in the first two entries only.
constexpr std::array<std::uint32_t, 10> kPresetB = {0xE65200, 0x0000D2, 0x44A000, 0x800080, 0x0096EB,
                                                    0x008080, 0x808000, 0x6600D6, 0xFF5151, 0x7F7F7F};
constexpr std::array<std::uint32_t, 10> kPresetFill = {0xFFAB00, 0x5050FF, 0x64C800, 0x28A5FF, 0xFF80FF,
                                                       0xD2C824, 0x00A8A8, 0x7A00F4, 0xFF5151, 0x7F7F7F};

// A plain flag, not a count: one SetPdfDrawing(false) ends the mode however often it was switched
// on.
bool g_pdfDrawing = false;

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

}  // namespace

std::uint32_t BasicLineColor(int i) { return FromTable(kLine, i); }
std::uint32_t BasicFillColor(int i) { return FromTable(kFill, i); }
int BasicBarGray(int i) { return static_cast<int>(FromTable(kGray, i)); }
std::uint32_t PresetLineColorA(int i) { return FromTable(kPresetA, i); }
std::uint32_t PresetLineColorB(int i) { return FromTable(kPresetB, i); }
std::uint32_t PresetFillColor(int i) { return FromTable(kPresetFill, i); }

void SetPdfDrawing(bool on) { g_pdfDrawing = on; }
bool PdfDrawing() { return g_pdfDrawing; }

GrElemStyle::GrElemStyle(int index) {
  const GrElemStyle* model = DefaultGrAttributesHas(index % 30) ? DefaultGrAttributes().GetElem(index % 30, false)
                                                                  : nullptr;
  if (model) {
    model->CopyTo(false, this);
  } else {
    // The palettes take the full index, not index % 30. Index 40 without a default gives line
    // entry 1, fill entry 0, pattern 7 and symbol 4 + 128 = 132; the 128 is the hidden bit, so the
    // element starts as line only.
    lineColor = BasicLineColor(index);
    fillColor = BasicFillColor(index);
    pattern = static_cast<std::uint8_t>(index % 11);
    symbol = static_cast<std::uint8_t>((index % 12) + 128);
    barGray = static_cast<std::uint8_t>(BasicBarGray(index));
  }
  // Runs for both branches: CopyTo has also brought over the model's legend flags, symbol series,
  // bubble settings and use state, which a new element must not inherit.
  displayName.clear();
  legendFlags = 0;
  symbolSeries = -1;
  bubbleVisible = 1;
  bubbleScale = 0;
  bubbleSize = 2;
  showNegative = 0;
  bubbleMethod = 0;
  autoSize = 1;
  inUse = 1;
}

// The stored fields stay untouched, so the real values return once the flag is cleared.
float GrElemStyle::LineOpacity() const { return g_pdfDrawing ? 1.0f : lineOpacity; }
int GrElemStyle::LineOpacityMode() const { return g_pdfDrawing ? kOpacityNever : lineOpacityMode; }

// With opacity 0.75 in automatic mode, one primary and one secondary series give 0.75, while a
// single series or a null graph gives 1.
float GrElemStyle::EffectiveOpacity(const Graph* graph, int mode, float opacity) const {
  if (mode == kOpacityAlways) return opacity;
  if (mode == kOpacityAuto && graph && graph->PrimarySeriesCount() + graph->SecondarySeriesCount() > 1) return opacity;
  return 1.0f;
}

float GrElemStyle::EffectiveLineOpacity(const Graph* graph) const {
  // Comes before the mode test, so even kOpacityAlways draws opaque lines here.
  if (g_pdfDrawing) return 1.0f;
  return EffectiveOpacity(graph, lineOpacityMode, lineOpacity);
}

float GrElemStyle::EffectiveFillOpacity(const Graph* graph) const {
  return EffectiveOpacity(graph, fillOpacityMode, fillOpacity);
}

int GrElemStyle::DrawKind() const {
  // Tested first, so an element with both line and symbol hidden also yields 0; callers that need
  // to know must check LineHidden too.
  if (SymbolHidden()) return 0;
  if (LineHidden()) return 1;
  return 2;
}

void GrElemStyle::SetLineOpacity(float x) { lineOpacity = Clamp01(x); }
void GrElemStyle::SetFillOpacity(float x) { fillOpacity = Clamp01(x); }

// Unlike CopyTo, this takes the display name and shares the colour map, and copies symbol size and
// line width unchecked.
void GrElemStyle::Assign(const GrElemStyle& source) { *this = source; }

GrElemStyle* GrElemStyle::CopyTo(bool withName, GrElemStyle* target) const {
  // The Blank constructor skips the lookup of defaults. The caller owns the new node.
  if (!target) target = new GrElemStyle(Blank{});
  target->lineColor = lineColor;
  target->fillColor = fillColor;
  target->pattern = pattern;
  target->symbol = symbol;
  // Sizes above 15 and widths above 23 are not passed on; the target keeps its own value, which is
  // 2 and 3 in a new node.
  if (symbolSize <= 15) target->symbolSize = symbolSize;
  if (lineWidth <= 23) target->lineWidth = lineWidth;
  target->barGray = barGray;
  target->barHatch = barHatch;
  target->axis = axis;
  target->scaleSelect = scaleSelect;
  target->scatFlags = scatFlags;
  target->symbolSeries = symbolSeries;
  target->bubbleVisible = bubbleVisible;
  target->bubbleScale = bubbleScale;
  target->bubbleSize = bubbleSize;
  target->showNegative = showNegative;
  target->bubbleMethod = bubbleMethod;
  target->autoSize = autoSize;
  target->legendFlags = legendFlags;
  target->inUse = inUse;
  target->lineOpacity = lineOpacity;
  target->lineOpacityMode = lineOpacityMode;
  target->fillOpacity = fillOpacity;
  target->fillOpacityMode = fillOpacityMode;
  if (withName) target->displayName = displayName;
  return target;
}

GrElemStyle* GrElemStyle::CopyFillStyleTo(GrElemStyle* target) const {
  // No target means there is no line part to preserve, so the result is a full copy without the
  // name.
  if (!target) return CopyTo(false, nullptr);
  target->fillColor = fillColor;
  target->barGray = barGray;
  target->barHatch = barHatch;
  target->symbolSeries = symbolSeries;
  target->bubbleVisible = bubbleVisible;
  target->inUse = inUse;
  target->fillOpacity = fillOpacity;
  target->fillOpacityMode = fillOpacityMode;
  return target;
}

// Fill colour, shade, hatch, axis and legend flags of an existing target survive. Symbol series,
// bubble visibility and use state are copied here and by CopyFillStyleTo alike.
GrElemStyle* GrElemStyle::CopyLineStyleTo(GrElemStyle* target) const {
  if (!target) return CopyTo(false, nullptr);
  target->lineColor = lineColor;
  target->pattern = pattern;
  target->symbol = symbol;
  if (symbolSize <= 15) target->symbolSize = symbolSize;
  if (lineWidth <= 23) target->lineWidth = lineWidth;
  target->symbolSeries = symbolSeries;
  target->bubbleVisible = bubbleVisible;
  target->bubbleScale = bubbleScale;
  target->bubbleSize = bubbleSize;
  target->showNegative = showNegative;
  target->bubbleMethod = bubbleMethod;
  target->autoSize = autoSize;
  target->inUse = inUse;
  target->lineOpacity = lineOpacity;
  target->lineOpacityMode = lineOpacityMode;
  return target;
}
