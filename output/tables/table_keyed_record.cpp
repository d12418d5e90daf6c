// The keyed (JSON) form of the table record: every value under its key, counts implied by the
// lengths of the arrays, the cells as one array of rows x columns items in row-major order.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/table_record.h"

namespace {
// The field readers report trouble through the shared error state, so loops and stages here ask
// this instead of checking each value.
bool pending() { return ErrorCode() != 0; }

// Cells name strings by a 16-bit index.
constexpr int kMaxStringSlot = 32767;

// Keeps an error that is already set, since the first one says more about the cause than the
// general code.
void bad_record() {
  if (!pending()) SetError(kErrBadWorkfile);
}

void put_font(diskBuffer& b, const LogFont& f, const char* name) {
  IOSpecification& spec = b.File()->Spec();
  const int64_t member = spec.BeginObject(name);
  b.PutInt(f.height, "height");
  b.PutInt(f.width, "width");
  b.PutInt(f.escapement, "escapement");
  b.PutInt(f.orientation, "orientation");
  b.PutInt(f.weight, "weight");
  b.PutChar(f.italic, "italic");
  b.PutChar(f.underline, "underline");
  b.PutChar(f.strikeOut, "strikeout");
  b.PutChar(f.charSet, "charset");
  b.PutChar(f.outPrecision, "outprecision");
  b.PutChar(f.clipPrecision, "clipprecision");
  b.PutChar(f.quality, "quality");
  b.PutChar(f.pitchAndFamily, "pitchandfamily");
  // The length stops at the first zero byte and is capped at the array size, so a name without a
  // terminator is not read past its end.
  b.PutChars(f.faceName, static_cast<int64_t>(strnlen(f.faceName, sizeof f.faceName)), "facename", "");
  spec.EndObject(member, 0);
}

// False (nothing read) when the member is absent.
bool get_font(diskBuffer& b, LogFont& f, const char* name) {
  IOSpecification& spec = b.File()->Spec();
  if (!spec.HasMember(name) || !spec.EnterMember(name, true)) return false;
  f.height = b.GetInt("height");
  f.width = b.GetInt("width");
  f.escapement = b.GetInt("escapement");
  f.orientation = b.GetInt("orientation");
  f.weight = b.GetInt("weight");
  f.italic = b.GetChar("italic");
  f.underline = b.GetChar("underline");
  f.strikeOut = b.GetChar("strikeout");
  f.charSet = b.GetChar("charset");
  f.outPrecision = b.GetChar("outprecision");
  f.clipPrecision = b.GetChar("clipprecision");
  f.quality = b.GetChar("quality");
  f.pitchAndFamily = b.GetChar("pitchandfamily");
  // One byte fewer than the buffer is read into zeroed memory, so the last byte stays zero and the
  // name is terminated.
  char face[sizeof f.faceName] = {};
  b.GetChars(face, sizeof face - 1, "facename", "");
  std::memcpy(f.faceName, face, sizeof face);
  spec.LeaveMember();
  return !pending();
}

// An empty list writes no key at all; get_shorts in turn reads nothing when asked for 0 values.
void put_shorts(diskBuffer& b, const std::vector<int16_t>& values, const char* name) {
  if (!values.empty()) b.File()->Spec().WriteField(FieldKind::Int16, values.data(), static_cast<int64_t>(values.size()), name, nullptr);
}

std::vector<int16_t> get_shorts(diskBuffer& b, int n, const char* name, int16_t def) {
  // The result has exactly n elements, prefilled with def, which lets ReadKeyed index it by column
  // or row without a length check.
  std::vector<int16_t> values(static_cast<size_t>(n), def);
  if (n > 0) b.File()->Spec().ReadField(FieldKind::Int16, values.data(), n, name, &def);
  return values;
}

// Writes one object item per element of an array that is written only when it has items.
template <typename Each>
void put_items(diskBuffer& b, const char* name, int count, Each&& each) {
  // The count only decides whether the array is written. How many items it gets depends on how
  // often each calls the function handed to it, so a caller may pass 1 for any non-empty array, as
  // the cells do.
  if (count <= 0) return;
  IOSpecification& spec = b.File()->Spec();
  const int64_t array = spec.BeginArray(name);
  // The caller's loop receives a function that wraps one set of fields in its own object. It can
  // therefore skip empty slots without leaving a gap in the array.
  each([&](auto&& fields) {
    const int64_t item = spec.BeginObject(nullptr);
    fields();
    spec.EndObject(item, 0);
  });
  spec.EndArray(array);
}

// Calls read once per item of the array; a missing array has none.
template <typename Read>
void get_items(diskBuffer& b, const char* name, Read&& read) {
  IOSpecification& spec = b.File()->Spec();
  if (pending() || !spec.HasMember(name) || !spec.EnterMember(name, true)) return;
  // Each item entered is left again before the next, and the call after the loop leaves the array
  // itself. Both also run after an error, so the nesting stays balanced.
  while (!pending() && spec.EnterNextItem()) {
    read();
    spec.LeaveMember();
  }
  spec.LeaveMember();
}

// Takes the eight bytes that follow the first two of the area. They are copied because that offset
// is not aligned for a 64-bit read; read_cell puts them back at the same place.
int64_t payload_bits(const CellRecord& rec) {
  int64_t bits = 0;
  std::memcpy(&bits, rec.area.data() + 2, sizeof bits);
  return bits;
}

void write_cell(diskBuffer& b, const CellRecord& rec) {
  // The common cell fields come first, then one value whose key depends on the kind, then the
  // attributes. read_cell goes through the same three steps.
  rec.Write(b);
  switch (rec.kind) {
    case kCellNone: break;
    case kCellNumber: {
      // Never left out: a zero default would lose the sign of -0.
      const double x = rec.Number();
      b.File()->Spec().WriteField(FieldKind::Double, &x, 1, "double", nullptr);
      break;
    }
    // Inline text lives partly in the payload the keyed cell fields leave out.
    case kCellLongText:
    case kCellInlineText: {
      ObjEntry header;
      const vstring text(rec.Text());
      b.PutString(header, &text, false, "string");
      break;
    }
    // Matrix, graph, text reference and combo cells keep their payload as raw bits, with no
    // meaning given to them here.
    default: b.PutInt64(payload_bits(rec), "payload"); break;
  }
  // An empty attribute list is treated like a missing one.
  if (!rec.attributes || rec.attributes->Empty()) return;
  const auto& items = rec.attributes->Items();
  put_items(b, "attr", static_cast<int>(items.size()), [&](auto&& item) {
    for (const CellAttribute& a : items) item([&] { CellRecord::WriteAttribute(b, a); });
  });
}

void read_cell(diskBuffer& b, CellRecord& rec) {
  // Has to come before the switch, which goes by the kind this call leaves in rec.
  const bool hasAttributes = rec.Read(b);
  switch (rec.kind) {
    case kCellNone: break;
    case kCellNumber: rec.SetNumber(b.GetDouble("double")); break;
    case kCellLongText: rec.text = std::make_unique<std::string>(b.GetText("string").str()); break;
    case kCellInlineText: {
      const std::string text = b.GetText("string").str();
      // Nine bytes are the most an inline text may have; a tenth makes the record bad instead of
      // being cut off.
      if (text.size() > kInlineTextMax) bad_record();
      else rec.SetInlineText(text);
      break;
    }
    default: {
      const int64_t bits = b.GetInt64("payload");
      std::memcpy(rec.area.data() + 2, &bits, sizeof bits);
      break;
    }
  }
  if (!hasAttributes) return;
  rec.attributes = std::make_unique<CellAttributeList>();
  get_items(b, "attr", [&] { rec.ReadAttribute(b, b.GetShort("type")); });
  // A cell announced with attributes but whose array is missing or empty ends up without a list,
  // the same state as a cell that had none.
  if (rec.attributes && rec.attributes->Empty()) rec.attributes.reset();
}
}  // namespace

// Values are found by key when read back, but a default given here as the last argument must match
// the one in ReadKeyed: the column count for "xcols", -1 for the print header row, 255 for the
// combination colours.
void TableRecordIO::WriteKeyed(DenseTable& t, diskBuffer& b) {
  ObjEntry header;
  const vstring title(t.Title());
  b.PutString(header, &title, false, "title");
  b.PutShort(static_cast<int16_t>(t.TableType()), "table type");
  b.PutInt(t.Columns(), "columns");
  b.PutInt(t.Rows(), "rows");
  b.PutInt(t.ExtendedColumns(), "xcols", t.Columns());
  b.PutShort(static_cast<int16_t>(t.HeaderColumns()), "hcolumns");
  b.PutShort(static_cast<int16_t>(t.HeaderRows()), "hrows");
  b.PutShort(t.HasGrid(), "has grid");
  b.PutShort(t.UsingSample(), "using sample");
  b.PutShort(t.DisplayLabels(), "display labels");
  b.PutShort(t.EditMode(), "display edit field");
  b.PutShort(static_cast<int16_t>(t.PrintRowsSkip()), "print rows skip");
  b.PutShort(static_cast<int16_t>(t.PrintHeaderRow()), "print header row", -1);
  b.PutShort(t.PrintFirstColAsHeader(), "print first col as header");
  if (t.TableFont()) put_font(b, *t.TableFont(), "tab font");
  b.PutInt(t.TextColor(), "tab color");
  b.PutInt(t.Background(), "background color");
  std::vector<int16_t> widths, heights, rowChars;
  for (int c = 0; c < t.Columns(); ++c) widths.push_back(static_cast<int16_t>(t.GetColWidth(c)));
  for (int r = 0; r < t.Rows(); ++r) {
    heights.push_back(static_cast<int16_t>(t.GetRowHeight(r)));
    // The unsigned flag word is stored as a signed 16-bit value, and ReadKeyed casts it back, so
    // its bits survive: 0xFFFF travels as -1.
    rowChars.push_back(static_cast<int16_t>(t.RowFlags(r)));
  }
  put_shorts(b, widths, "column widths");
  put_shorts(b, heights, "row heights");
  put_shorts(b, rowChars, "row chars");
  const PtrTable<LogFontEntry>* fonts = t.FontTable();
  // Only filled slots are written, with their index. Entries in slots 0 and 2 give two items with
  // idx 0 and 2, and the reader restores the gap, so the indexes held by cells still fit.
  put_items(b, "font table", fonts ? fonts->Count() : 0, [&](auto&& item) {
    for (int i = 0; i < fonts->Slots(); ++i)
      if (const LogFontEntry* e = fonts->At(i)) item([&] {
          b.PutShort(static_cast<int16_t>(i), "idx");
          put_font(b, e->font, "font");
        });
  });
  const PtrTable<ColorEntry>* colors = t.ColorTable();
  put_items(b, "color table", colors ? colors->Count() : 0, [&](auto&& item) {
    for (int i = 0; i < colors->Slots(); ++i)
      if (const ColorEntry* e = colors->At(i)) item([&] {
          b.PutShort(static_cast<int16_t>(i), "idx");
          // A colour taken from the map is written as 0 here. Its map index follows in "color map
          // table", which lists the same slots again.
          b.PutInt(e->useMap ? 0 : e->color, "color");
        });
  });
  const PtrTable<ColorComboEntry>* combos = t.ComboTable();
  put_items(b, "color combo table", combos ? combos->Count() : 0, [&](auto&& item) {
    for (int i = 0; i < combos->Slots(); ++i)
      if (const ColorComboEntry* e = combos->At(i)) item([&] {
          b.PutShort(static_cast<int16_t>(i), "idx");
          b.PutShort(e->text, "text color", 255);
          b.PutShort(e->fill, "fill color", 255);
        });
  });
  b.PutShort(static_cast<int16_t>(t.ScaleHeight()), "scale height");
  b.PutShort(static_cast<int16_t>(t.ScaleWidth()), "scale width");
  const PtrTable<VStringEntry>* strings = t.StringTable();
  put_items(b, "string table", strings ? strings->Count() : 0, [&](auto&& item) {
    for (int i = 0; i < strings->Slots(); ++i)
      if (const VStringEntry* e = strings->At(i)) item([&] {
          b.PutInt(i, "idx");
          ObjEntry text;
          const vstring value(e->text);
          b.PutString(text, &value, false, "string");
        });
  });
  put_items(b, "color map table", colors ? colors->Count() : 0, [&](auto&& item) {
    for (int i = 0; i < colors->Slots(); ++i)
      if (const ColorEntry* e = colors->At(i)) item([&] {
          b.PutShort(static_cast<int16_t>(i), "idx");
          b.PutChar(e->useMap ? 1 : 0, "use map");
          b.PutInt(e->color, e->useMap ? "map idx" : "color");
        });
  });
  // Widened before multiplying, so that a large grid does not overflow an int.
  const int64_t cells = static_cast<int64_t>(t.Columns()) * t.Rows();
  put_items(b, "cells", cells > 0 ? 1 : 0, [&](auto&& item) {
    // Rows form the outer loop because the items carry no position: the reader works out column
    // and row from the item's place in the array. An error ends both loops early.
    for (int r = 0; r < t.Rows() && !pending(); ++r)
      for (int c = 0; c < t.Columns() && !pending(); ++c) item([&] { write_cell(b, *t.Record(c, r)); });
  });
  b.PutShort(static_cast<int16_t>(t.FixedCols()), "fixed cols");
  b.PutShort(static_cast<int16_t>(t.FixedRows()), "fixed rows");
}

// Works in stages: sizes are read and checked, the sheet is prepared and its grid allocated, then
// attribute tables and cells are filled in. A failure returns null and the unique_ptr frees the
// partial sheet; on success the caller owns the result.
DenseSheet* TableRecordIO::ReadKeyed(diskBuffer& b) {
  IOSpecification& spec = b.File()->Spec();
  auto sheet = std::make_unique<DenseSheet>(1, 1, 100, false);
  DenseSheet& t = *sheet;
  t.SetTitle(b.GetText("title").str());
  const int type = b.GetShort("table type");
  const int columns = b.GetInt("columns");
  const int rows = b.GetInt("rows");
  const int xcols = b.GetInt("xcols", columns);
  if (pending()) return nullptr;
  // The cells array must hold every grid position before the grid is allocated.
  const int64_t cells = static_cast<int64_t>(columns) * rows;
  int64_t stored = 0;
  if (columns >= 0 && rows >= 0 && cells > 0 && spec.HasMember("cells") && spec.EnterMember("cells", true)) {
    stored = spec.ElementCount();
    spec.LeaveMember();
  }
  // An empty grid passes without a cells array, since both counts are 0; a grid of 3 columns and 4
  // rows needs exactly 12 items. The size limit is divided instead of the cell count multiplied,
  // which rules out an overflow in the test.
  if (columns < 0 || rows < 0 || stored != cells || cells > kMaxRecordBytes / CellRecord::kStoredSize) {
    bad_record();
    return nullptr;
  }
  PrepareSheet(t, columns, rows, xcols, type);
  const int hcols = b.GetShort("hcolumns");
  const int hrows = b.GetShort("hrows");
  t.SetHeaderCounts(hcols, hrows);
  t.SetGrid(b.GetShort("has grid") != 0);
  t.SetUsingSample(b.GetShort("using sample") != 0);
  t.SetDisplayLabels(b.GetShort("display labels") != 0);
  t.SetEditMode(b.GetShort("display edit field") != 0);
  t.SetPrintRowsSkip(b.GetShort("print rows skip"));
  t.SetPrintHeaderRow(b.GetShort("print header row", -1));
  t.SetPrintFirstColAsHeader(b.GetShort("print first col as header") != 0);
  // Held until the end of the function, where it becomes the table font. Without a "tab font"
  // member it remains the default.
  LogFont tableFont = default_table_font();
  get_font(b, tableFont, "tab font");
  const int textColor = b.GetInt("tab color");
  const int background = b.GetInt("background color");
  t.SetTableColors(textColor, background);
  const std::vector<int16_t> widths = get_shorts(b, columns, "column widths", 100);
  const std::vector<int16_t> heights = get_shorts(b, rows, "row heights", 0);
  const std::vector<int16_t> rowChars = get_shorts(b, rows, "row chars", 0);
  // Stops before any of the widths, heights and row flags are applied if one of the reads has
  // failed.
  if (pending()) return nullptr;
  for (int c = 0; c < columns; ++c) t.SetColWidth(c, widths[static_cast<size_t>(c)]);
  for (int r = 0; r < rows; ++r) {
    t.SetRowHeight(r, heights[static_cast<size_t>(r)]);
    t.SetRowFlags(r, static_cast<uint16_t>(rowChars[static_cast<size_t>(r)]));
  }
  t.ResetChangeMarker();
  // The grid must exist before the cells loop below asks for its records.
  if (!t.AllocateGrid()) return nullptr;

  get_items(b, "font table", [&] {
    const int idx = b.GetShort("idx");
    LogFont font;
    get_font(b, font, "font");
    // An item with a negative index is skipped without an error; the other attribute tables do the
    // same.
    if (idx >= 0) t.AddFont(font, idx);
  });
  get_items(b, "color table", [&] {
    const int idx = b.GetShort("idx");
    ColorEntry e;
    e.color = b.GetInt("color");
    // The entry goes in as a plain colour with useMap 0. The colour map table, read later,
    // corrects those that refer to the map.
    if (idx >= 0) t.MakeColorTable().Put(e, idx);
  });
  get_items(b, "color combo table", [&] {
    const int idx = b.GetShort("idx");
    ColorComboEntry e;
    e.text = static_cast<uint8_t>(b.GetShort("text color", 255));
    e.fill = static_cast<uint8_t>(b.GetShort("fill color", 255));
    if (idx >= 0) t.MakeComboTable().Put(e, idx);
  });
  const int scaleHeight = b.GetShort("scale height");
  const int scaleWidth = b.GetShort("scale width");
  t.SetScale(scaleHeight, scaleWidth);
  get_items(b, "string table", [&] {
    const int idx = b.GetInt("idx");
    VStringEntry e;
    e.text = b.GetText("string").str();
    // A higher index could not be named by a cell, and Put would grow the table up to it, so the
    // record is refused.
    if (idx > kMaxStringSlot) bad_record();
    else if (idx >= 0) t.MakeStringTable().Put(e, idx);
  });
  get_items(b, "color map table", [&] {
    const int idx = b.GetShort("idx");
    ColorEntry e;
    e.useMap = b.GetChar("use map");
    e.color = b.GetInt(e.useMap ? "map idx" : "color");
    if (idx < 0) return;
    // An entry from the colour table is changed in place; one that appears only in this array is
    // added at its index.
    if (ColorEntry* existing = t.MakeColorTable().At(idx)) {
      existing->useMap = e.useMap;
      existing->color = e.color;
    } else {
      t.MakeColorTable().Put(e, idx);
    }
  });
  int64_t index = 0;
  get_items(b, "cells", [&] {
    // With 3 columns, item 7 belongs to column 1 of row 2. Surplus items are passed over but still
    // counted, and the test against cells also keeps an empty grid from dividing by zero.
    if (index < cells) read_cell(b, *t.Record(static_cast<int>(index % columns), static_cast<int>(index / columns)));
    ++index;
  });
  // The loop may end short of the count or run past it; either makes the record bad, unless
  // another error is already set.
  if (!pending() && index != cells) bad_record();
  const int fixedCols = b.GetShort("fixed cols");
  const int fixedRows = b.GetShort("fixed rows");
  if (pending()) return nullptr;
  t.SetFixed(fixedCols, fixedRows);
  // Comes after both the tables and the cells are loaded, because entries stored with Put above
  // start with a use count of 0.
  t.RecountUses(true);
  t.SetFrozen(true);
  t.ClearSelection();
  t.SetScrollPos(0, 0);
  t.SetTableFont(&tableFont);
  // Hands the sheet over to the caller; up to here every early return has freed it.
  return sheet.release();
}
