/*
 * Copies chosen groups of graph attributes from one set to another and applies the numbered
 * built-in looks. CopyByCategory runs one block for each category bit in its mask, in a fixed
 * order, and the target's locks hold back parts of the copy. Later blocks read what earlier ones
 * wrote, so their order matters. PresetOfTemplateName turns a template name into the number
 * ApplyPreset expects, and ApplyPreset ends with ApplyTemplateOptions, which adjusts whatever
 * sizes and widths are then in place.
 */
#include "output/graph/attributes/gr_attribute_copy.h"

#include <algorithm>

#include "libs/common/text/text_helpers.h"
#include "output/graph/attributes/gr_attributes.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::equal_ignoring_case;

namespace {

// True when at least one of the bits is set, so a combined argument asks for any of the
// categories, not for all of them.
bool Has(std::uint64_t mask, std::uint64_t bits) { return (mask & bits) != 0; }

// Replaces only the masked bits: target 0x31, source 0x0E and bits 0x0F give 0x3E.
template <typename T>
void CopyBits(T& target, T source, unsigned bits) {
  target = static_cast<T>((target & ~bits) | (source & bits));
}

bool IsMultiple(const GrAttributes& a) { return a.TypeWord(0) & 0x1000000000ULL; }
// The kind sits in bits 20 to 27 of the first layer's type word, so 0x500000 reads as 5.
bool IsBoxPlot(const GrAttributes& a) { return ((a.TypeWord(0) >> 20) & 0xFF) == 5; }
bool CommonLegend(const GrAttributes& a) { return a.legend.attr & kLegendShared; }

void CopyLegendPosition(GrAttributes& t, const GrAttributes& s) {
  t.legend.x = s.legend.x;
  t.legend.y = s.legend.y;
  t.legend.posType = s.legend.posType;
  t.legend.inBox = s.legend.inBox;
  t.legend.maxColumns = s.legend.maxColumns;
}

void CopyAxisLabelLook(GrAxisAttr& t, const GrAxisAttr& s) {
  t.font = s.font;
  t.fontColor = s.fontColor;
  t.angle = s.angle;
  t.angleSpec = s.angleSpec;
}

}  // namespace

// Locks work at two levels: the frame blocks test single lock bits, while most axis settings are
// copied only when the target has no lock at all. Copying a set onto itself does nothing.
void CopyByCategory(GrAttributes& t, const GrAttributes& s, std::uint64_t m) {
  if (&t == &s) return;
  const bool unlocked = t.locks == 0;
  if (Has(m, kCatAxisLayout)) {
    CopyLegendPosition(t, s);
    CopyBits<std::uint16_t>(t.dates.axisAttr, s.dates.axisAttr, 0x21);
    for (int k = 0; k < 4; ++k) {
      GrAxisAttr& ta = t.axes[k];
      const GrAxisAttr& sa = s.axes[k];
      ta.method = sa.method;
      ta.endPoint = sa.endPoint;
      ta.scaleType = sa.scaleType;
      // Bit 0 is left out here; it follows only for an unlocked target, where the whole byte is
      // copied below.
      CopyBits<std::uint8_t>(ta.attr, sa.attr, 0xFE);
      if (unlocked) {
        ta.ticks = sa.ticks;
        ta.attr = sa.attr;
        CopyAxisLabelLook(ta, sa);
        ta.tickStyle = sa.tickStyle;
        ta.gridMode = sa.gridMode;
        ta.gridCount = sa.gridCount;
      }
    }
  }
  // A whole template is copied by calling this function again with a fixed mask, then the axis
  // layout is put back to the defaults. The return means that other categories in m add nothing.
  // Neither inner mask may contain kCatWholeTemplate, or the recursion would not end.
  if (Has(m, kCatWholeTemplate)) {
    // Saved because the inner copy may overwrite the legend flags, which a template must not
    // change.
    const std::uint8_t legendAttr = t.legend.attr;
    // The low four bits of the source's panel method select the mask: 3 and 4 take the special
    // one, other values kMaskTemplate.
    const bool summary = (s.panelMethod & 0xF) == 3 || (s.panelMethod & 0xF) == 4;
    CopyByCategory(t, s, summary ? 0x82000000fdff7f8ULL : kMaskTemplate);
    t.legend.attr = legendAttr;
    CopyByCategory(t, DefaultGrAttributes(), kCatAxisLayout);
    t.dates.sampleBreaks = s.dates.sampleBreaks;
    t.mixedInfo = s.mixedInfo;
    t.mixedLinesLast = s.mixedLinesLast;
    return;
  }
  if (Has(m, kCatPanelMethod)) t.panelMethod = s.panelMethod;
  if (Has(m, kCatFrameSize)) {
    // Lock 0x2 keeps the size and the low four frame flags; either bit of 0x30 keeps the indents.
    if (!(t.locks & 0x2)) {
      t.frame.height = s.frame.height;
      t.frame.width = s.frame.width;
      CopyBits<std::uint16_t>(t.frame.attr, s.frame.attr, 0x0F);
    }
    if (!(t.locks & 0x30)) {
      t.frame.indentH = s.frame.indentH;
      t.frame.indentV = s.frame.indentV;
    }
  }
  if (Has(m, kCatFrameStyle)) {
    // Takes bits 4, 5 and 12 to 15, none of which the frame size block copies. Bits 6 to 11 are
    // copied by neither.
    CopyBits<std::uint16_t>(t.frame.attr, s.frame.attr, 0xF030);
    if (!(t.locks & 0x4)) t.frame.axes = s.frame.axes;
    t.frame.backColor = s.frame.backColor;
    t.frame.boxColor = s.frame.boxColor;
    t.frame.frameColor = s.frame.frameColor;
    t.frame.frameWidth = s.frame.frameWidth;
  }
  if (Has(m, kCatGrid)) {
    t.frame.gridColor = s.frame.gridColor;
    t.frame.gridWidth = s.frame.gridWidth;
    t.frame.gridPattern = s.frame.gridPattern;
    t.gridToFront = s.gridToFront;
    t.dates.tsGridMode = s.dates.tsGridMode;
    t.dates.tsGridStep = s.dates.tsGridStep;
    // The grid mode is copied here whatever the locks, unlike in the axis blocks.
    for (int k = 0; k < 4; ++k) t.axes[k].gridMode = s.axes[k].gridMode;
  }
  if (Has(m, kCatIndents) && !(t.locks & 0x30)) {
    t.frame.indentH = s.frame.indentH;
    t.frame.indentV = s.frame.indentV;
  }
  if (Has(m, kCatLines)) {
    t.frame.solidLines = s.frame.solidLines;
    t.frame.patternLines = s.frame.patternLines;
    t.obsFont = s.obsFont;
    t.lineSmooth = s.lineSmooth;
    t.labelUseLineColor = s.labelUseLineColor;
    t.labelMode = s.labelMode;
    t.labelString = s.labelString;
    t.labelPos = s.labelPos;
  }
  if (Has(m, kCatFillAttr)) {
    // The target's own bit has to be read before the assignment overwrites it; kCatKeepStackSigned
    // then puts it back.
    const std::uint16_t keep = t.fillAttr & kFillStackSigned;
    t.fillAttr = s.fillAttr;
    if (Has(m, kCatKeepStackSigned)) t.fillAttr = static_cast<std::uint16_t>((t.fillAttr & ~kFillStackSigned) | keep);
  }
  if (Has(m, kCatLegend)) {
    // Same pattern for the shared-legend flag. The element loop below reads the flag as it stands
    // after this block.
    const std::uint8_t keep = t.legend.attr & kLegendShared;
    t.legend.attr = s.legend.attr;
    if (Has(m, kCatKeepCommonLegend)) t.legend.attr = static_cast<std::uint8_t>((t.legend.attr & ~kLegendShared) | keep);
    CopyLegendPosition(t, s);
    t.legend.font = s.legend.font;
    t.legend.fontColor = s.legend.fontColor;
    t.legend.boxColor = s.legend.boxColor;
    t.legend.frameColor = s.legend.frameColor;
  }
  if (Has(m, kCatDates)) {
    // Mask 0x5A shares no bit with the 0x20 of axis scaling or the 0x01 of axis labels, so each of
    // the three categories moves its own flags.
    CopyBits<std::uint16_t>(t.dates.axisAttr, s.dates.axisAttr, 0x5A);
    t.dates.method = s.dates.method;
    t.dates.dateFormat = s.dates.dateFormat;
    std::copy(std::begin(s.dates.custom), std::end(s.dates.custom), std::begin(t.dates.custom));
    std::copy(std::begin(s.dates.align), std::end(s.dates.align), std::begin(t.dates.align));
    t.dates.step = s.dates.step;
    // kCatKeepScales keeps the target's label series here, and its scale types and ranges in the
    // axis blocks.
    if (!Has(m, kCatKeepScales)) t.obsLabelSeries = s.obsLabelSeries;
    for (int k = 0; k < 4; ++k) {
      GrAxisAttr& ta = t.axes[k];
      const GrAxisAttr& sa = s.axes[k];
      CopyAxisLabelLook(ta, sa);
      if (unlocked) {
        if (!Has(m, kCatKeepScales)) ta.scaleType = sa.scaleType;
        ta.ticks = sa.ticks;
        ta.tickStyle = sa.tickStyle;
        CopyBits<std::uint8_t>(ta.attr, sa.attr, 0x01);
        ta.gridMode = sa.gridMode;
        ta.gridCount = sa.gridCount;
      }
    }
  }
  if (Has(m, kCatAxisScaling)) {
    CopyBits<std::uint16_t>(t.dates.axisAttr, s.dates.axisAttr, 0x20);
    // With any lock set the loop does not run at all.
    for (int k = 0; k < 4 && unlocked; ++k) {
      GrAxisAttr& ta = t.axes[k];
      const GrAxisAttr& sa = s.axes[k];
      ta.method = sa.method;
      if (!Has(m, kCatKeepScales)) {
        ta.endPoint = sa.endPoint;
        ta.scaleType = sa.scaleType;
        // A multiple-graph target gets no fixed range. Otherwise the limits are copied one by one,
        // except that an NA limit from a multiple-graph source is skipped: with userMax NA and
        // userMin 0, the target keeps its maximum and takes 0 as minimum. The target's type is
        // tested before the layers block below can change it.
        if (IsMultiple(t)) {
          ta.userMax = ta.userMin = dNA;
        } else {
          if (!(IsMultiple(s) && IsNA(sa.userMax))) ta.userMax = sa.userMax;
          if (!(IsMultiple(s) && IsNA(sa.userMin))) ta.userMin = sa.userMin;
        }
      }
      CopyBits<std::uint8_t>(ta.attr, sa.attr, 0x08);
      ta.gridMode = sa.gridMode;
      ta.gridCount = sa.gridCount;
    }
  }
  if (Has(m, kCatAxisLabels)) {
    CopyBits<std::uint16_t>(t.dates.axisAttr, s.dates.axisAttr, 0x01);
    for (int k = 0; k < 4; ++k) {
      GrAxisAttr& ta = t.axes[k];
      const GrAxisAttr& sa = s.axes[k];
      CopyAxisLabelLook(ta, sa);
      if (unlocked) {
        if (!Has(m, kCatKeepScales)) ta.scaleType = sa.scaleType;
        ta.ticks = sa.ticks;
        ta.tickStyle = sa.tickStyle;
        // The complement of the 0x08 that axis scaling copies, so both categories together cover
        // the whole byte.
        CopyBits<std::uint8_t>(ta.attr, sa.attr, 0xF7);
        ta.attr2 = sa.attr2;
        ta.prefix = sa.prefix;
        ta.suffix = sa.suffix;
        ta.gridMode = sa.gridMode;
        ta.gridCount = sa.gridCount;
      }
    }
  }
  if (Has(m, kCatInit)) t.init = s.init;
  const int elements = s.SeriesCount();
  if (Has(m, kCatLayers)) {
    // When either side is a box plot, the type words, mixed-graph settings and creation options
    // stay as they are; the settings after this block are still copied.
    if (!IsBoxPlot(t) && !IsBoxPlot(s)) {
      // The count only grows, and must do so before the type words are written. A source with 1
      // layer leaves layers 1 and 2 of a three-layer target unchanged.
      if (s.LayerCount() > t.LayerCount()) t.SetLayerCount(s.LayerCount());
      for (int k = 0; k < s.LayerCount(); ++k) t.TypeWord(k) = s.TypeWord(k);
      t.mixedInfo = s.mixedInfo;
      t.mixedLinesLast = s.mixedLinesLast;
      t.SetCreateOpt(s.CreateOpt());
    }
    t.dates.sampleBreaks = s.dates.sampleBreaks;
    t.initType = s.initType;
    for (int k = 0; k < elements; ++k) t.GetElem(k, true)->scatFlags = s.GetElem(k)->scatFlags;
    t.contractMethod = s.contractMethod;
    t.contractArg = s.contractArg;
  }
  if (Has(m, kCatByOptions)) t.SetByCreateOpt(s.ByCreateOpt());
  if (Has(m, kCatSampleBreaks)) t.dates.sampleBreaks = s.dates.sampleBreaks;
  for (int k = 0; k < elements; ++k) {
    const GrElemStyle& se = *s.GetElem(k);
    // The mask does not change inside the loop, so this leaves on the first pass when no element
    // category is wanted, before any target element is requested.
    if (!Has(m, kCatLines | kCatFills | kCatAxisScaling | kCatDates | kCatLegend | kCatLegendFlags)) break;
    GrElemStyle& te = *t.GetElem(k, true);
    if (Has(m, kCatLines)) se.CopyLineStyleTo(&te);
    if (Has(m, kCatFills)) {
      te.fillColor = se.fillColor;
      te.barGray = se.barGray;
      te.barHatch = se.barHatch;
      te.fillOpacity = se.fillOpacity;
      te.fillOpacityMode = se.fillOpacityMode;
    }
    if (Has(m, kCatAxisScaling | kCatDates) && !Has(m, kCatKeepScales)) {
      te.axis = se.axis;
      te.scaleSelect = se.scaleSelect;
    }
    // With kCatNamesIfCommonLegend a name is copied only if the target's legend is shared and the
    // source's name is not empty.
    const bool nameRule = !Has(m, kCatNamesIfCommonLegend) || (CommonLegend(t) && !se.displayName.empty());
    // If either side is a multiple graph, names are copied only under a shared legend and for
    // elements without legend flags. The flags must be tested before the line below replaces them.
    const bool panelRule = (!IsMultiple(t) && !IsMultiple(s)) || (CommonLegend(t) && te.legendFlags == 0);
    if (Has(m, kCatLegend) && nameRule && panelRule) te.displayName = se.displayName;
    if (Has(m, kCatLegendFlags)) te.legendFlags = se.legendFlags;
  }
  if (Has(m, kCatBoxPlots)) t.boxPlots = s.boxPlots;
}

// Presets 1 to 8 first get common frame and element settings, which the cases then refine, so a
// case must stay after them to take effect. Preset 1 has no case and keeps the common look. Zero
// or less changes nothing but the template options.
void ApplyPreset(GrAttributes& a, int p, bool bold, bool wide, bool englishLabels) {
  static const std::uint8_t kGray[10] = {4, 9, 1, 7, 11, 3, 0, 6, 14, 10};
  auto setOpacities = [&](int i) {
    GrElemStyle& e = *a.GetElem(i, true);
    // Alpha values run from 0 to 255 and are stored as a fraction: 255 gives 1.0.
    e.SetLineOpacity(a.GetElemLineAlpha(i) / 255.0f);
    e.SetFillOpacity(a.GetElemFillAlpha(i) / 255.0f);
  };
  if (p > 0) {
    a.frame.attr &= static_cast<std::uint16_t>(~kFrameTransparent);
    a.frame.frameWidth = p <= 2 ? 2 : 3;
    for (int i = 0; i < 30; ++i) {
      GrElemStyle& e = *a.GetElem(i, true);
      e.lineWidth = 3;
      e.lineColor = p == 2 || p == 3 ? PresetLineColorA(i) : PresetLineColorB(i);
      e.fillColor = p <= 2 ? BasicFillColor(i) : PresetFillColor(i);
      setOpacities(i);
      // The ten grays repeat: element 12 gets kGray[2], which is 1.
      e.barGray = kGray[i % 10];
    }
    // Clears the top four frame flags, bits 12 to 15, for every preset but the first.
    if (p >= 2) a.frame.attr &= 0x0FFF;
  }
  switch (p) {
    case 2:
      a.frame.height = 300;
      a.frame.width = 400;
      a.frame.backColor = 0xE8E8E8;
      a.init.drawShadeColor = 0xE0E0E0;
      break;
    case 3:
      a.legend.font.height = -1200;
      a.init.textFont.height = -1200;
      a.init.drawShadeColor = 0xE0E0E0;
      a.frame.frameWidth = 4;
      a.frame.height = 300;
      a.frame.width = 400;
      // These two flags belong to the group that CopyByCategory also protects with lock 0x2.
      if (!(a.locks & 0x2)) a.frame.attr &= static_cast<std::uint16_t>(~0x06);
      a.frame.gridPattern = 1;
      a.frame.gridColor = 0xA8A8A8;
      a.frame.backColor = 0xC0FFFF;
      for (int i = 0; i < 30; ++i) {
        GrElemStyle& e = *a.GetElem(i, true);
        // Replaces both colours from the common loop, so line and fill match; the opacities are
        // then set again.
        e.lineColor = e.fillColor = BasicLineColor(i);
        setOpacities(i);
      }
      break;
    case 4:
      a.frame.backColor = 0xEBE6E1;
      a.frame.axes = 1;
      a.axes[kAxisLeft].gridMode = 1;
      a.frame.gridColor = 0xD2D2D2;
      a.frame.gridPattern = 1;
      a.frame.gridWidth = 2;
      a.frame.indentH = a.frame.indentV = 2;
      break;
    case 5:
      a.frame.backColor = 0xFFFFFF;
      a.frame.boxColor = 0xDCDCDC;
      a.frame.axes = 16;
      a.frame.frameWidth = 3;
      a.frame.indentH = a.frame.indentV = 2;
      a.frame.gridColor = 0xEBEBEB;
      a.axes[kAxisLeft].gridMode = 1;
      a.legend.boxColor = a.legend.frameColor = 0xDCDCDC;
      a.init.drawShadeColor = 0xB9B9B9;
      a.init.lineColor = 0xAAAAAA;
      a.init.lineWidth = 1;
      a.init.textBoxColor = a.init.textFrameColor = 0xDCDCDC;
      a.frame.gridPattern = 0;
      a.frame.gridWidth = 3;
      a.frame.frameColor = 0xAAAAAA;
      for (int i = 0; i < 30; ++i) a.GetElem(i, true)->lineWidth = 4;
      break;
    case 6: {
      a.frame.axes = 16;
      a.frame.backColor = 0xFFFFFF;
      a.frame.boxColor = 0x564132;
      a.frame.gridColor = 0xD2C0BE;
      a.legend.boxColor = 0x564132;
      a.init.lineColor = 0xD2C0BE;
      a.frame.indentH = a.frame.indentV = 2;
      a.frame.gridWidth = 3;
      a.axes[kAxisLeft].gridMode = 1;
      a.legend.fontColor = 0xF5F5F5;
      a.legend.frameColor = 0x564632;
      a.init.drawShadeColor = 0x6E584A;
      a.init.lineWidth = 2;
      a.init.textBoxColor = 0xD7D2C8;
      a.init.textFrameColor = 0xAFAAA0;
      static const std::uint32_t kFirst[5] = {0x60FFFF, 0xE6A0FF, 0x82FF96, 0, 0xF0F0F0};
      for (int i = 0; i < 30; ++i) {
        GrElemStyle& e = *a.GetElem(i, true);
        e.lineWidth = 5;
        e.fillColor = PresetFillColor(i);
        // Element 3 has no colour of its own in kFirst; its 0 is only a placeholder. It and
        // elements 5 to 29 take the fill colour, which must therefore be set first; element 2 gets
        // 0x82FF96.
        e.lineColor = i < 5 && i != 3 ? kFirst[i] : e.fillColor;
      }
      break;
    }
    case 7: {
      a.frame.axes = 0;
      a.legend.inBox = 0;
      a.legend.maxColumns = 1;
      a.legend.posType = 2;
      a.frame.backColor = 0xFFFFFF;
      GraphFontDescription d = DefaultGraphLogFont();
      a.legend.font.SetFromLogFont(a.legend.font.GetLogFont(d));
      a.dates.axisAttr |= 0x08;
      break;
    }
    case 8:
      a.frame.attr &= static_cast<std::uint16_t>(~(kFrameColour | kFrameTransparent));
      a.frame.axes = 1;
      a.frame.backColor = 0xFFFFFF;
      break;
    default:
      break;
  }
  // Comes last so that wide and bold start from the preset's own frame size and line widths.
  ApplyTemplateOptions(a, bold, wide, englishLabels);
}

// Bold adds to the current widths, so applying it twice thickens again: a line of 3 becomes 6,
// then 8.
void ApplyTemplateOptions(GrAttributes& a, bool bold, bool wide, bool englishLabels) {
  if (wide) {
    a.NormalizeFrameSize();
    // Widens the frame to at least 2.5 times its height: 300 high and 400 wide becomes 750 wide. A
    // frame already wider keeps its width. The size is normalized before the comparison and again
    // after a change.
    if (2.5 * a.frame.height > a.frame.width) {
      a.frame.width = static_cast<std::int16_t>(5 * a.frame.height / 2);
      a.NormalizeFrameSize();
    }
    a.frame.indentV = 0;
  }
  if (bold) {
    int last = 6;
    for (int i = 0; i < 30; ++i) {
      GrElemStyle* e = a.GetElem(i, false);
      // Stops at the first missing element instead of creating it, so only existing styles are
      // thickened.
      if (!e) break;
      const int w = e->lineWidth;
      // Widths up to 4 grow by 3 and larger ones by 2, with 9 as the limit: 3 gives 6, 5 gives 7,
      // 8 gives 9.
      last = std::min(w <= 4 ? w + 3 : w + 2, 9);
      e->lineWidth = static_cast<std::uint8_t>(last);
    }
    // Grid, frame and drawn lines grow by 1 but may not exceed the last element's new width, or 6
    // when there are no elements. With a limit of 6, a grid width of 5 becomes 6 and one of 8
    // drops to 6.
    a.frame.gridWidth = static_cast<std::uint8_t>(std::min(last, a.frame.gridWidth + 1));
    a.frame.frameWidth = static_cast<std::int8_t>(std::min(last, a.frame.frameWidth + 1));
    a.init.lineWidth = static_cast<std::uint8_t>(std::min(last, a.init.lineWidth + 1));
  }
  if (englishLabels) a.dates.dateFormat = 0x8600B4;
}

// The position in the list plus one is the preset number, so the order must match the cases of
// ApplyPreset: "modern" gives 4 in any letter case. A null or unknown name gives 0, which
// ApplyPreset takes as no preset.
int PresetOfTemplateName(const char* name) {
  static const char* kNames[] = {"Tabrix7", "Tabrix6", "Tabrix5", "Modern", "Reverse", "Midnight", "Spartan",
                                 "Monochrome"};
  for (int i = 0; i < 8; ++i)
    if (name && equal_ignoring_case(name, kNames[i])) return i + 1;
  return 0;
}
