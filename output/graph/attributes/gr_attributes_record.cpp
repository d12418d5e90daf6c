/*
 * Turns a GrAttributes object into one stored record and back. Both directions walk the fields in
 * the same order, group by group; the unkeyed form also holds counts and filler values in line,
 * and a field read out of turn would shift those after it. Element data is spread over three
 * parallel arrays matched by index. The writer emits the full layout, while the reader uses the
 * file version to decide which later parts are present and keeps or derives the rest. Both do
 * nothing when an error is already set, and the reading loops stop at the first one.
 */
#include "output/graph/attributes/gr_attributes_record.h"

#include <cstring>
#include <memory>

#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/record_helpers.h"
#include "data/workfile/series/color_map.h"
#include "data/workfile/series/color_map_records.h"
#include "output/graph/attributes/gr_attributes.h"
#include "output/graph/attributes/gr_mixed_layer_info.h"
#include "output/graph/records/graph_record_fields.h"
#include "output/graph/attributes/element_colour_map.h"

using graph_records::GetFont;
using graph_records::PutFont;

namespace {

IOSpecification* SpecOf(diskBuffer& b) { return &b.File()->Spec(); }

// Leaves the target's present font alone when the record yields none.
void ReadFontInto(diskBuffer& in, const char* name, GrFont& target) {
  if (auto f = GetFont(in, name)) target = *f;
}

}  // namespace

// The size handed to the buffer when it is created: a fixed part plus 8 for each layer's 64-bit
// word and 89 for each element. One layer and two elements give 933 + 8 + 178 + 26 = 1145.
// WriteEntry later takes the length from the buffer itself.
int AttributesRecordSize(const GrAttributes& a) {
  return 933 + 8 * a.LayerCount() + 89 * a.SeriesCount() + 26;
}

// The attributes are not const, because an axis flag is brought into line with the grid mode on
// the way out. The values must be put in the order in which ReadAttributesRecord gets them, so a
// new field needs a change in both.
void WriteAttributesRecord(GrAttributes& a, workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  diskBuffer out(file, GrAttributes::kRecordType, AttributesRecordSize(a));
  IOSpecWriteObjectHelper root(out, "_grattributes");
  // Null holds the place of the panel chain, which is not stored here; the reader steps over the
  // same slot.
  graph_records::PutChild(out, "next attr", nullptr);
  out.PutInt64(static_cast<int64_t>(a.initType), "init type");
  out.PutChar(a.contractMethod, "contract method");
  out.PutShort(a.contractArg, "contract arg");
  // The creation options are not stored either: an object that is read into keeps whatever options
  // it already had.
  graph_records::PutChild(out, "create opt", nullptr);
  graph_records::PutChild(out, "by create opt", nullptr);
  out.PutInt(a.renderChecksum, "render checksum");
  {
    IOSpecWriteObjectHelper g(out, "frame");
    const auto& f = a.frame;
    out.PutShort(static_cast<int16_t>(f.attr), "attr");
    out.PutShort(f.height, "height");
    out.PutShort(f.width, "width");
    out.PutChar(f.axes, "axes");
    out.PutChar(static_cast<uint8_t>(f.frameWidth), "frame width");
    out.PutChar(static_cast<uint8_t>(f.indentH), "indent h");
    out.PutChar(static_cast<uint8_t>(f.indentV), "indent v");
    out.PutInt(static_cast<int32_t>(f.backColor), "back color");
    out.PutInt(static_cast<int32_t>(f.boxColor), "box color");
    out.PutInt(static_cast<int32_t>(f.frameColor), "frame color");
    out.PutInt(static_cast<int32_t>(f.gridColor), "grid color");
    out.PutChar(f.gridWidth, "grid width");
    out.PutChar(f.gridPattern, "grid pattern");
    out.PutChar(f.solidLines, "solid lines");
    out.PutChar(f.patternLines, "pattern lines");
    // fillAttr is a field of the attributes, not of Frame, yet its place in the record is inside
    // this group.
    out.PutShort(static_cast<int16_t>(a.fillAttr), "fill attr");
  }
  {
    IOSpecWriteObjectHelper g(out, "box plots");
    const auto& b = a.boxPlots;
    out.PutInt(static_cast<int32_t>(b.boxColor), "box color");
    out.PutInt(static_cast<int32_t>(b.medianColor), "median color");
    out.PutInt(static_cast<int32_t>(b.nearColor), "near color");
    out.PutInt(static_cast<int32_t>(b.farColor), "far color");
    out.PutInt(static_cast<int32_t>(b.meanColor), "mean color");
    out.PutChar(b.boxWidth, "box width");
    out.PutChar(b.medianWidth, "median width");
    out.PutChar(b.boxPattern, "box pattern");
    out.PutChar(b.medianPattern, "median pattern");
    out.PutChar(b.nearWidth, "near width");
    out.PutChar(b.farWidth, "far width");
    out.PutChar(b.meanWidth, "mean width");
    out.PutChar(b.nearSymbol, "near symbol");
    out.PutChar(b.farSymbol, "far symbol");
    out.PutChar(b.meanSymbol, "mean symbol");
    out.PutChar(b.nearSize, "near size");
    out.PutChar(b.farSize, "far size");
    out.PutChar(b.meanSize, "mean size");
    out.PutChar(b.boxAttr, "box attr");
  }
  {
    IOSpecWriteObjectHelper g(out, "legend");
    const auto& l = a.legend;
    out.PutChar(l.attr, "attr");
    out.PutChar(l.posType, "pos type");
    out.PutChar(l.inBox, "in box");
    out.PutChar(l.maxColumns, "max columns");
    out.PutShort(l.x, "x");
    out.PutShort(l.y, "y");
    out.PutInt(static_cast<int32_t>(l.fontColor), "font color");
    out.PutInt(static_cast<int32_t>(l.boxColor), "box color");
    out.PutInt(static_cast<int32_t>(l.frameColor), "frame color");
    PutFont(out, &l.font, "font");
  }
  {
    IOSpecWriteObjectHelper g(out, "dates");
    const auto& d = a.dates;
    out.PutChar(d.method, "method");
    out.PutInt(d.step, "step");
    // Only the top four bits of dateFormat are kept in this group, folded into 9 for a value of 10
    // and 0 for others. A dateFormat of 0xA000000000FF0000 gives 9 here; the whole 64 bits follow
    // further down.
    out.PutChar((d.dateFormat >> 60) == 10 ? 9 : 0, "category");
    // The exact four bits go out as well when the file is not keyed, and the reader then prefers
    // them to the category.
    if (!out.Keyed()) out.PutChar(static_cast<uint8_t>(d.dateFormat >> 60));
    out.PutShort(static_cast<int16_t>(d.axisAttr), "axis attr");
    out.PutChars(d.align, 16, "align", "");
    out.PutChars(d.custom, 24, "custom", "");
  }
  {
    IOSpecWriteObjectHelper g(out, "init");
    const auto& i = a.init;
    out.PutInt(static_cast<int32_t>(i.drawShadeColor), "draw shade color");
    out.PutInt(static_cast<int32_t>(i.lineColor), "line color");
    out.PutChar(i.linePattern, "line pattern");
    out.PutChar(i.lineWidth, "line width");
    out.PutInt(static_cast<int32_t>(i.textFrameColor), "text frame color");
    out.PutInt(static_cast<int32_t>(i.textBoxColor), "text box color");
    out.PutInt(static_cast<int32_t>(i.textColor), "text color");
    PutFont(out, &i.textFont, "text font");
  }
  {
    IOSpecWriteObjectHelper g(out, "misc");
    // Part of Dates in memory, but stored with the miscellaneous fields; reading puts it back into
    // dates.
    out.PutChar(a.dates.sampleBreaks, "sample breaks");
    out.PutShort(a.panelMethod, "panel method");
    out.PutInt64(static_cast<int64_t>(a.locks), "locks");
  }
  {
    IOSpecWriteArrayHelper array("axes");
    for (auto& axis : a.axes) {
      array.Begin(SpecOf(out));
      IOSpecWriteObjectHelper item(SpecOf(out), nullptr);
      // Bit 0x04 repeats whether the axis has a grid, because the reader first derives gridMode
      // from it. It cannot tell mode 1 from mode 2, which is why the mode itself is written under
      // grids.
      if (axis.gridMode) axis.attr |= 0x04;
      else axis.attr &= static_cast<std::uint8_t>(~0x04);
      out.PutChar(axis.method, "method");
      out.PutChar(axis.endPoint, "end point");
      out.PutChar(axis.ticks, "ticks");
      out.PutChar(axis.scaleType, "scale type");
      out.PutChar(axis.angleSpec, "angle spec");
      out.PutChar(axis.attr, "attr");
      out.PutChar(axis.attr2, "attr2");
      out.PutChar(axis.prefix, "prefix");
      out.PutChar(axis.suffix, "suffix");
      out.PutDouble(axis.scaleBlock ? (*axis.scaleBlock)[0] : 1e200, "min init");
      out.PutDouble(axis.scaleBlock ? (*axis.scaleBlock)[1] : -1e200, "max init");
      out.PutDouble(axis.userMax, "user max");
      out.PutDouble(axis.userMin, "user min");
      out.PutInt(static_cast<int32_t>(axis.fontColor), "font color");
      // Filler in the unkeyed layout, matched by a discarded GetInt in the reader; dropping one
      // side alone would shift the font and what follows.
      if (!out.Keyed()) out.PutInt(0);
      PutFont(out, &axis.font, "font");
    }
  }
  PutFont(out, &a.obsFont, "obs font");
  // Counts are written only in the unkeyed form; for a keyed file the reader asks the array for
  // its length.
  if (!out.Keyed()) out.PutShort(static_cast<int16_t>(a.LayerCount()), "layer count");
  {
    IOSpecWriteArrayHelper array("layer types");
    for (std::uint64_t w : a.typeWords) {
      array.Begin(SpecOf(out));
      out.PutInt64(static_cast<int64_t>(w));
    }
  }
  const int n = a.SeriesCount();
  if (!out.Keyed()) out.PutShort(static_cast<int16_t>(n), "series count");
  out.PutShort(a.usedSeriesCount, "used series count");
  {
    IOSpecWriteArrayHelper array("series attributes");
    // This loop and the two later ones over the elements share n and the same order, since the
    // reader joins the three arrays by index.
    for (int k = 0; k < n; ++k) {
      const GrElemStyle& e = *a.GetElem(k, false);
      array.Begin(SpecOf(out));
      IOSpecWriteObjectHelper item(SpecOf(out), nullptr);
      out.PutInt(static_cast<int32_t>(e.lineColor), "color");
      out.PutInt(static_cast<int32_t>(e.fillColor), "bar color");
      out.PutChar(e.pattern, "pattern");
      out.PutChar(e.symbol, "symbol");
      out.PutChar(e.lineWidth, "line width");
      out.PutChar(e.barGray, "bar gray");
      out.PutChar(e.barHatch, "bar hatch");
      out.PutChar(e.scaleSelect, "scale select");
      out.PutChar(e.legendFlags, "legend attr");
      ObjEntry te;
      const vstring name(e.displayName.c_str());
      out.PutString(te, &name, false, "display name");
      out.PutChar(e.symbolSize, "symbol size");
      out.PutChar(e.scatFlags, "scat attr");
      if (!out.Keyed()) out.PutInt(0);
    }
  }
  // The complete format, including the low 60 bits that the dates group leaves out.
  out.PutInt64(static_cast<int64_t>(a.dates.dateFormat), "date format");
  out.PutChar(a.dates.tsGridMode, "ts grid mode");
  out.PutShort(static_cast<int16_t>(a.dates.tsGridStep), "ts grid step");
  out.PutChar(a.gridToFront, "grid to front");
  out.PutChar(a.lineSmooth, "line smooth");
  {
    ObjEntry te;
    const vstring label(a.obsLabelSeries.c_str());
    out.PutString(te, &label, false, "obs label series");
  }
  // Even with nothing to store the slot is written, as the reader asks for this child from version
  // 801010 on.
  if (a.mixedInfo.empty()) {
    graph_records::PutChild(out, "mixed info", nullptr);
  } else {
    graph_records::PutChild(out, "mixed info",
                            [&](workIOFile& f, ObjEntry& e) { mixed_layers::WriteRecord(a, f, e); });
  }
  {
    IOSpecWriteArrayHelper array("bubble plots");
    // Held apart from the first element array because the reader expects these fields only from
    // version 801019 on; merging them would break the layout of older records.
    for (int k = 0; k < n; ++k) {
      const GrElemStyle& e = *a.GetElem(k, false);
      array.Begin(SpecOf(out));
      IOSpecWriteObjectHelper item(SpecOf(out), nullptr);
      out.PutInt(e.symbolSeries, "symbol series");
      out.PutChar(static_cast<uint8_t>(e.bubbleVisible), "visible");
      out.PutInt(e.bubbleScale, "scale");
      out.PutChar(static_cast<uint8_t>(e.bubbleSize), "mean size");
      out.PutChar(static_cast<uint8_t>(e.showNegative), "show negative");
      out.PutChar(static_cast<uint8_t>(e.bubbleMethod), "method");
      out.PutChar(static_cast<uint8_t>(e.autoSize), "auto size");
      out.PutChar(e.inUse, "in use");
    }
  }
  {
    IOSpecWriteArrayHelper array("ticks");
    for (const auto& axis : a.axes) {
      array.Begin(SpecOf(out));
      out.PutChar(axis.tickStyle);
    }
  }
  {
    IOSpecWriteArrayHelper array("grids");
    for (const auto& axis : a.axes) {
      array.Begin(SpecOf(out));
      IOSpecWriteObjectHelper item(SpecOf(out), nullptr);
      out.PutChar(axis.gridMode, "mode");
      out.PutShort(static_cast<int16_t>(axis.gridCount), "count");
    }
  }
  {
    IOSpecWriteArrayHelper array("series attributes2");
    for (int k = 0; k < n; ++k) {
      const GrElemStyle& e = *a.GetElem(k, false);
      array.Begin(SpecOf(out));
      IOSpecWriteObjectHelper item(SpecOf(out), nullptr);
      out.PutDouble(e.lineOpacity, "line opacity");
      out.PutDouble(e.fillOpacity, "bar opacity");
      const ColorMap* map = element_colour_map(e);
      // The flag tells the reader whether an object follows; without it the reader could not tell
      // a map from the opacity mode that comes next.
      out.PutChar(map ? 1 : 0, "has colormap");
      if (map) {
        ObjEntry header;
        // The element hands out a const map, so a temporary clone is passed and released at the
        // end of the block.
        const std::unique_ptr<ColorMap> copy = map->Clone();
        out.PutObject(header, copy.get(), false, "line color map");
      }
      out.PutChar(static_cast<uint8_t>(e.lineOpacityMode), "line opacity mode");
      out.PutChar(static_cast<uint8_t>(e.fillOpacityMode), "bar opacity mode");
    }
  }
  out.PutShort(a.labelUseLineColor, "label use line color");
  out.PutShort(static_cast<int16_t>(a.labelMode), "label mode");
  {
    ObjEntry te;
    const vstring label(a.labelString.c_str());
    out.PutString(te, &label, false, "label string");
  }
  out.PutShort(static_cast<int16_t>(a.labelPos), "label pos");
  file.WriteEntry(&entry, GrAttributes::kRecordType, &out, out.RecordSize(), nullptr, 0, 0, false);
}

// Fills an existing object in place. Several parts that an older version lacks are left as they
// were, so the starting values of the object matter for such records.
void ReadAttributesRecord(GrAttributes& a, diskBuffer& in, workIOFile& file) {
  if (ErrorCode()) return;
  const int version = file.Version();
  IOSpecReadObjectHelper root(in, "_grattributes", true);
  graph_records::GetChild(in, "next attr", [](diskBuffer&, int) {});
  a.initType = static_cast<std::uint64_t>(in.GetInt64("init type"));
  a.contractMethod = in.GetChar("contract method");
  a.contractArg = in.GetShort("contract arg");
  graph_records::GetChild(in, "create opt", [](diskBuffer&, int) {});
  graph_records::GetChild(in, "by create opt", [](diskBuffer&, int) {});
  a.renderChecksum = static_cast<std::uint16_t>(in.GetInt("render checksum"));
  {
    IOSpecReadObjectHelper g(in, "frame", true);
    auto& f = a.frame;
    f.attr = static_cast<std::uint16_t>(in.GetShort("attr"));
    f.height = in.GetShort("height");
    f.width = in.GetShort("width");
    f.axes = in.GetChar("axes");
    f.frameWidth = static_cast<std::int8_t>(in.GetChar("frame width"));
    f.indentH = static_cast<std::int8_t>(in.GetChar("indent h"));
    f.indentV = static_cast<std::int8_t>(in.GetChar("indent v"));
    f.backColor = static_cast<std::uint32_t>(in.GetInt("back color"));
    f.boxColor = static_cast<std::uint32_t>(in.GetInt("box color"));
    f.frameColor = static_cast<std::uint32_t>(in.GetInt("frame color"));
    f.gridColor = static_cast<std::uint32_t>(in.GetInt("grid color"));
    f.gridWidth = in.GetChar("grid width");
    f.gridPattern = in.GetChar("grid pattern");
    f.solidLines = in.GetChar("solid lines");
    f.patternLines = in.GetChar("pattern lines");
    a.fillAttr = static_cast<std::uint16_t>(in.GetShort("fill attr"));
  }
  {
    IOSpecReadObjectHelper g(in, "box plots", true);
    auto& b = a.boxPlots;
    b.boxColor = static_cast<std::uint32_t>(in.GetInt("box color"));
    b.medianColor = static_cast<std::uint32_t>(in.GetInt("median color"));
    b.nearColor = static_cast<std::uint32_t>(in.GetInt("near color"));
    b.farColor = static_cast<std::uint32_t>(in.GetInt("far color"));
    b.meanColor = static_cast<std::uint32_t>(in.GetInt("mean color"));
    b.boxWidth = in.GetChar("box width");
    b.medianWidth = in.GetChar("median width");
    b.boxPattern = in.GetChar("box pattern");
    b.medianPattern = in.GetChar("median pattern");
    b.nearWidth = in.GetChar("near width");
    b.farWidth = in.GetChar("far width");
    b.meanWidth = in.GetChar("mean width");
    b.nearSymbol = in.GetChar("near symbol");
    b.farSymbol = in.GetChar("far symbol");
    b.meanSymbol = in.GetChar("mean symbol");
    b.nearSize = in.GetChar("near size");
    b.farSize = in.GetChar("far size");
    b.meanSize = in.GetChar("mean size");
    b.boxAttr = in.GetChar("box attr");
  }
  {
    IOSpecReadObjectHelper g(in, "legend", true);
    auto& l = a.legend;
    l.attr = in.GetChar("attr");
    l.posType = in.GetChar("pos type");
    l.inBox = in.GetChar("in box");
    l.maxColumns = in.GetChar("max columns");
    l.x = in.GetShort("x");
    l.y = in.GetShort("y");
    l.fontColor = static_cast<std::uint32_t>(in.GetInt("font color"));
    l.boxColor = static_cast<std::uint32_t>(in.GetInt("box color"));
    l.frameColor = static_cast<std::uint32_t>(in.GetInt("frame color"));
    ReadFontInto(in, "font", l.font);
  }
  {
    IOSpecReadObjectHelper g(in, "dates", true);
    auto& d = a.dates;
    d.method = in.GetChar("method");
    d.step = static_cast<std::uint16_t>(in.GetInt("step"));
    const int c = in.GetChar("category");
    // Inverse of the category written: 9 or more stands for a top value of 10, anything else for
    // 0.
    std::uint64_t top = c >= 9 ? 10 : 0;
    // Unkeyed files hold the exact four bits next, and this value must be read even where the
    // category would do, or the following fields shift.
    if (!in.Keyed()) top = in.GetChar();
    // Replaces bits 60 to 63 only: 0x0000000000FF0000 with a top of 10 becomes 0xA000000000FF0000.
    d.dateFormat = (d.dateFormat & 0x0FFFFFFFFFFFFFFFULL) | (top << 60);
    // A stored step of 0 becomes 1, so a loaded step is at least 1.
    if (d.step == 0) d.step = 1;
    d.axisAttr = static_cast<std::uint16_t>(in.GetShort("axis attr"));
    in.GetChars(d.align, 16, "align", "");
    in.GetChars(d.custom, 24, "custom", "");
  }
  {
    IOSpecReadObjectHelper g(in, "init", true);
    auto& i = a.init;
    i.drawShadeColor = static_cast<std::uint32_t>(in.GetInt("draw shade color"));
    i.lineColor = static_cast<std::uint32_t>(in.GetInt("line color"));
    i.linePattern = in.GetChar("line pattern");
    i.lineWidth = in.GetChar("line width");
    i.textFrameColor = static_cast<std::uint32_t>(in.GetInt("text frame color"));
    i.textBoxColor = static_cast<std::uint32_t>(in.GetInt("text box color"));
    i.textColor = static_cast<std::uint32_t>(in.GetInt("text color"));
    ReadFontInto(in, "text font", i.textFont);
  }
  {
    IOSpecReadObjectHelper g(in, "misc", true);
    a.dates.sampleBreaks = in.GetChar("sample breaks");
    a.panelMethod = in.GetShort("panel method");
    a.locks = static_cast<std::uint64_t>(in.GetInt64("locks"));
  }
  {
    IOSpecArrayScope array(SpecOf(in), "axes", 4, true);
    // axes has room for four entries, so a longer keyed array is cut to that; a shorter one leaves
    // the remaining axes as they were.
    const int total = in.Keyed() ? static_cast<int>(std::min<int64_t>(array.Count(), 4)) : 4;
    for (int k = 0; k < total && !ErrorCode(); ++k) {
      IOSpecItemScope item(array);
      GrAxisAttr& axis = a.axes[k];
      axis.method = in.GetChar("method");
      axis.endPoint = in.GetChar("end point");
      axis.ticks = in.GetChar("ticks");
      axis.scaleType = in.GetChar("scale type");
      // One angle value is stored, and both members are set from it.
      axis.angleSpec = axis.angle = in.GetChar("angle spec");
      axis.attr = in.GetChar("attr");
      axis.attr2 = in.GetChar("attr2");
      axis.prefix = in.GetChar("prefix");
      axis.suffix = in.GetChar("suffix");
      // Gives 0 or 1 from bit 0x04: an attr of 0x05 yields 1. Records from version 801024 on
      // replace this with the stored mode below.
      axis.gridMode = (axis.attr >> 2) & 1;
      const double minInit = in.GetDouble("min init"), maxInit = in.GetDouble("max init");
      if (!(minInit == 1e200 && maxInit == 1e200)) {
        axis.EnsureScaleBlock();
        (*axis.scaleBlock)[0] = minInit;
        (*axis.scaleBlock)[1] = maxInit;
      }
      axis.userMax = in.GetDouble("user max");
      axis.userMin = in.GetDouble("user min");
      axis.fontColor = static_cast<std::uint32_t>(in.GetInt("font color"));
      if (!in.Keyed()) in.GetInt();
      ReadFontInto(in, "font", axis.font);
    }
  }
  ReadFontInto(in, "obs font", a.obsFont);
  {
    int layers = 0;
    if (!in.Keyed()) layers = in.GetShort("layer count");
    IOSpecArrayScope array(SpecOf(in), "layer types", layers, true);
    const int total = in.Keyed() ? static_cast<int>(array.Count()) : layers;
    // An empty list leaves the present type words in place, so the object does not end up with no
    // layer.
    if (total > 0) {
      a.typeWords.assign(total, 0);
      for (int k = 0; k < total && !ErrorCode(); ++k) {
        IOSpecItemScope item(array);
        a.typeWords[k] = static_cast<std::uint64_t>(in.GetInt64(nullptr));
      }
    }
  }
  int n = 0;
  if (!in.Keyed()) n = in.GetShort("series count");
  a.usedSeriesCount = in.GetShort("used series count");
  a.TruncateElems(0);
  {
    IOSpecArrayScope array(SpecOf(in), "series attributes", n, true);
    const int total = in.Keyed() ? static_cast<int>(array.Count()) : n;
    for (int k = 0; k < total && !ErrorCode(); ++k) {
      IOSpecItemScope item(array);
      // Extending creates the style, so a value skipped below, such as a width code above 23,
      // stays as the constructor of the element set it.
      GrElemStyle& e = *a.GetElem(k, true);
      e.lineColor = static_cast<std::uint32_t>(in.GetInt("color"));
      e.fillColor = static_cast<std::uint32_t>(in.GetInt("bar color"));
      const int p = in.GetChar("pattern");
      // Keeps bit 128 and wraps the rest into the 11 patterns: 141 is 128 + 13, and 13 becomes 2,
      // so the result is 130.
      e.pattern = static_cast<std::uint8_t>(((p & 127) % 11) | (p & 128));
      e.symbol = in.GetChar("symbol");
      const int width = in.GetChar("line width");
      if (width <= 23) e.lineWidth = static_cast<std::uint8_t>(width);
      e.barGray = in.GetChar("bar gray");
      e.barHatch = in.GetChar("bar hatch");
      e.scaleSelect = in.GetChar("scale select");
      e.legendFlags = in.GetChar("legend attr");
      e.displayName = in.GetText("display name").str();
      e.symbolSize = in.GetChar("symbol size");
      e.scatFlags = in.GetChar("scat attr");
      if (!in.Keyed()) in.GetInt();
    }
    // From here on n is the number of elements read. In a keyed file it was still 0, and the later
    // loops and InitForSeries depend on it.
    n = total;
  }
  // The full format overwrites the top bits pieced together in the dates group. Older records lack
  // these fields and lose bit 0x40 of axisAttr instead, so 0x52 becomes 0x12.
  if (version >= 800606) {
    a.dates.dateFormat = static_cast<std::uint64_t>(in.GetInt64("date format"));
    a.dates.tsGridMode = in.GetChar("ts grid mode");
    a.dates.tsGridStep = static_cast<std::uint16_t>(in.GetShort("ts grid step"));
  } else {
    a.dates.axisAttr &= static_cast<std::uint16_t>(~0x40);
  }
  // Up to version 800600 the grid bit of the bottom axis also stands for tsGridMode 1; the axes
  // loop above has to have filled attr by now.
  if (version <= 800600 && (a.axes[kAxisBottom].attr & 0x04)) a.dates.tsGridMode = 1;
  if (version >= 800609) {
    a.gridToFront = in.GetChar("grid to front");
    a.lineSmooth = in.GetChar("line smooth");
  }
  if (version >= 800611) a.obsLabelSeries = in.GetText("obs label series").str();
  // With this bit set the first word speaks for the whole graph, as in HasLayerType, so words for
  // further layers are removed.
  if (a.TypeWord(0) & 0x1000000000ULL) a.SetLayerCount(1);
  // Before version 801010 no mixed-layer child is read, so the information is built from the first
  // type word when it has bit 0x1000. This is given the element count, and so comes after the
  // element array.
  if (version < 801010) {
    if (a.TypeWord(0) & 0x1000) mixed_layers::InitForSeries(a, n, a.TypeWord(0));
  } else {
    graph_records::GetChild(in, "mixed info", [&](diskBuffer& child, int type) {
      if (type == kRecMixedLayerInfoArray) mixed_layers::ReadRecord(a, child);
    });
  }
  if (version >= 801019) {
    IOSpecArrayScope array(SpecOf(in), "bubble plots", n, true);
    // Limited to n, so this array can only complete elements that exist and GetElem adds none.
    const int total = std::min<int>(in.Keyed() ? static_cast<int>(array.Count()) : n, n);
    for (int k = 0; k < total && !ErrorCode(); ++k) {
      IOSpecItemScope item(array);
      GrElemStyle& e = *a.GetElem(k, true);
      e.symbolSeries = in.GetInt("symbol series");
      e.bubbleVisible = in.GetChar("visible");
      e.bubbleScale = in.GetInt("scale");
      e.bubbleSize = in.GetChar("mean size");
      e.showNegative = in.GetChar("show negative");
      e.bubbleMethod = in.GetChar("method");
      e.autoSize = in.GetChar("auto size");
      e.inUse = in.GetChar("in use");
    }
  }
  if (version >= 801020) {
    IOSpecArrayScope array(SpecOf(in), "ticks", 4, true);
    const int total = in.Keyed() ? static_cast<int>(std::min<int64_t>(array.Count(), 4)) : 4;
    for (int k = 0; k < total && !ErrorCode(); ++k) {
      IOSpecItemScope item(array);
      a.axes[k].tickStyle = in.GetChar(nullptr);
    }
  }
  if (version >= 801024) {
    IOSpecArrayScope array(SpecOf(in), "grids", 4, true);
    const int total = in.Keyed() ? static_cast<int>(std::min<int64_t>(array.Count(), 4)) : 4;
    for (int k = 0; k < total && !ErrorCode(); ++k) {
      IOSpecItemScope item(array);
      // Takes precedence over the 0 or 1 derived from attr, and is the only way mode 2 comes back.
      a.axes[k].gridMode = in.GetChar("mode");
      a.axes[k].gridCount = in.GetShort("count");
    }
  }
  if (version >= 801066) {
    IOSpecArrayScope array(SpecOf(in), "series attributes2", n, true);
    const int total = std::min<int>(in.Keyed() ? static_cast<int>(array.Count()) : n, n);
    for (int k = 0; k < total && !ErrorCode(); ++k) {
      IOSpecItemScope item(array);
      GrElemStyle& e = *a.GetElem(k, true);
      e.lineOpacity = static_cast<float>(in.GetDouble("line opacity"));
      e.fillOpacity = static_cast<float>(in.GetDouble("bar opacity"));
      // The version is tested first so that the flag is not taken from records before 801075,
      // where the next value would be consumed in its place.
      if (version >= 801075 && in.GetChar("has colormap") != 0) {
        register_color_map_record_readers();
        std::unique_ptr<object> read(in.GetObject("line color map"));
        if (auto* map = dynamic_cast<ColorMap*>(read.get())) {
          // Ownership passes to the element only after the cast succeeds; an object of another
          // type is still held by read and deleted at the end of the block.
          read.release();
          set_element_colour_map(e, std::unique_ptr<ColorMap>(map));
        }
      }
      // Records before 801078 have no opacity modes, and both are set to kOpacityNever explicitly,
      // whatever a new element starts with.
      if (version < 801078) {
        e.lineOpacityMode = e.fillOpacityMode = kOpacityNever;
      } else {
        e.lineOpacityMode = in.GetChar("line opacity mode", kOpacityNever);
        e.fillOpacityMode = in.GetChar("bar opacity mode", kOpacityNever);
      }
    }
  }
  if (version >= 801071) {
    a.labelUseLineColor = static_cast<std::uint8_t>(in.GetShort("label use line color"));
    a.labelMode = in.GetShort("label mode");
    // Versions 801071 and 801072 have a short here instead of the string; it is read and dropped
    // so that the label position follows correctly, and labelString keeps its value.
    if (version < 801073) in.GetShort("label type");
    else a.labelString = in.GetText("label string").str();
    a.labelPos = in.GetShort("label pos");
  }
}
