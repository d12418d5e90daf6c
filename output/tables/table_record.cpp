/*
 * Stores a table as one flat binary record and builds a sheet back from it. emit lays the fields
 * down in a fixed order through a Sink and runs twice, once to count the bytes and once to fill a
 * buffer made with that size. Read takes the fields in the same order, so a change on one side
 * needs the matching change on the other. A large sheet with little in use is first copied and cut
 * down, while keyed files go through WriteKeyed and ReadKeyed. Failures are left as a pending
 * error, which is tested between groups of steps.
 */
#include "output/tables/table_record.h"

#include <algorithm>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_transfer.h"
#include "output/tables/dense_sheet.h"

namespace {
bool pending() { return ErrorCode() != 0; }

// These codes tag the entries of a cell's short lists: the code, then its value, and kListEnd
// after the last entry. A cell with suffix 4 and prefix 2 gives 15, 4, 14, 2, 99.
inline constexpr int16_t kListComment = 1;
inline constexpr int16_t kListPrefix = 14;
inline constexpr int16_t kListSuffix = 15;
inline constexpr int16_t kListEnd = 99;
// A text is a child record whose header lives in the main part.
inline constexpr int64_t kTextBytes = kEntryHeader64Bytes;
// Cells name strings by a 16-bit index.
inline constexpr int kMaxStringSlot = 32767;

// While a trimmed copy is written it is not trimmed again.
thread_local bool writing_compacted = false;

// Either counts the bytes of the record or writes them.
class Sink {
public:
  // A null buffer selects counting; with a buffer, size stays 0 and the bytes go to the buffer.
  explicit Sink(diskBuffer* buffer) : buffer_(buffer) {}
  int64_t size = 0;
  // The void(...) casts give both arms of the conditional the same type. The amount counted here
  // must equal what the buffer call stores, or the buffer is created with the wrong size.
  void Char(uint8_t v) { buffer_ ? buffer_->PutChar(v) : void(size += 1); }
  // Takes int so that flags and counts can be passed directly; just the low 16 bits are stored.
  void Short(int v) { buffer_ ? buffer_->PutShort(static_cast<int16_t>(v)) : void(size += 2); }
  void Int(int32_t v) { buffer_ ? buffer_->PutInt(v) : void(size += 4); }
  void Bytes(const void* p, int64_t n) { buffer_ ? void(buffer_->PutBytes(p, n)) : void(size += n); }
  // A text counts as its header alone, whatever its length, because the characters are not part of
  // the main part's size.
  void Text(const std::string& text) {
    if (!buffer_) {
      size += kTextBytes;
      return;
    }
    ObjEntry header;
    const vstring value(text);
    buffer_->PutString(header, &value, false, nullptr);
  }
  void Cell(const CellRecord& rec) { buffer_ ? rec.Write(*buffer_) : void(size += CellRecord::kStoredSize); }
  void Attributes(const CellRecord& rec) { buffer_ ? rec.WriteAttributes(*buffer_) : void(size += rec.AttributesSize()); }
  void Font(const LogFont& font) {
    uint8_t bytes[LogFont::kStoredSize];
    font.Encode(bytes);
    Bytes(bytes, sizeof bytes);
  }

private:
  diskBuffer* buffer_;
};

// Must produce the same sequence in both passes, so nothing here may depend on which kind of sink
// it got or change the table.
void emit(DenseTable& t, Sink& s) {
  s.Text(t.Title());
  s.Short(t.TableType());
  s.Int(t.Columns());
  s.Int(t.Rows());
  s.Int(t.ExtendedColumns());
  s.Short(t.HeaderColumns());
  s.Short(t.HeaderRows());
  s.Short(t.HasGrid());
  s.Short(t.UsingSample());
  s.Short(t.DisplayLabels());
  s.Short(t.EditMode());
  s.Short(t.PrintRowsSkip());
  s.Short(t.PrintHeaderRow());
  s.Short(t.PrintFirstColAsHeader());
  s.Char(t.TableFont() ? 1 : 0);
  if (t.TableFont()) s.Font(*t.TableFont());
  s.Int(t.TextColor());
  s.Int(t.Background());
  for (int c = 0; c < t.Columns(); ++c) s.Short(t.GetColWidth(c));
  for (int r = 0; r < t.Rows(); ++r) s.Short(t.GetRowHeight(r));
  for (int r = 0; r < t.Rows(); ++r) s.Short(t.RowFlags(r));
  // Visits the cells row by row, left to right. Read walks them in the same order, which is what
  // ties a text or list to its cell, as no cell position is stored with it.
  auto each = [&](auto&& f) {
    for (int r = 0; r < t.Rows(); ++r)
      for (int c = 0; c < t.Columns(); ++c) f(*t.Record(c, r));
  };
  each([&](const CellRecord& rec) { s.Cell(rec); });
  each([&](const CellRecord& rec) {
    // A long-text cell without a text still writes an empty one. Read expects one text for each
    // cell of this kind and would otherwise take the next cell's.
    if (rec.kind == kCellLongText) s.Text(rec.text ? *rec.text : std::string());
  });
  each([&](const CellRecord& rec) {
    if (!rec.attributes) return;
    if (!rec.Comment().empty()) {
      s.Short(kListComment);
      s.Text(rec.Comment());
    }
    // The end code is written even when the cell has no comment, since Read looks for a list for
    // each cell that has attributes.
    s.Short(kListEnd);
  });
  const PtrTable<LogFontEntry>* fonts = t.FontTable();
  s.Int(fonts ? fonts->Count() : 0);
  // Slots may have gaps, so the index goes out with each entry: fonts in slots 0 and 3 give the
  // count 2 and return to 0 and 3, which keeps references by index valid.
  if (fonts)
    for (int i = 0; i < fonts->Slots(); ++i)
      if (const LogFontEntry* e = fonts->At(i)) {
        s.Short(i);
        s.Font(e->font);
      }
  const PtrTable<ColorEntry>* colors = t.ColorTable();
  s.Int(colors ? colors->Count() : 0);
  if (colors)
    for (int i = 0; i < colors->Slots(); ++i)
      if (const ColorEntry* e = colors->At(i)) {
        s.Short(i);
        // A colour with useMap set is written as 0 here. The second colour list further down
        // carries the flag and the real value, and Read lets that list override this one.
        s.Int(e->useMap ? 0 : e->color);
      }
  const PtrTable<ColorComboEntry>* combos = t.ComboTable();
  s.Int(combos ? combos->Count() : 0);
  if (combos)
    for (int i = 0; i < combos->Slots(); ++i)
      if (const ColorComboEntry* e = combos->At(i)) {
        s.Short(i);
        s.Short(e->text);
        s.Short(e->fill);
      }
  s.Short(t.ScaleHeight());
  s.Short(t.ScaleWidth());
  each([&](const CellRecord& rec) {
    if (!rec.attributes) return;
    if (rec.Suffix() >= 0) {
      s.Short(kListSuffix);
      s.Int(rec.Suffix());
    }
    if (rec.Prefix() >= 0) {
      s.Short(kListPrefix);
      s.Int(rec.Prefix());
    }
    s.Short(kListEnd);
  });
  const PtrTable<VStringEntry>* strings = t.StringTable();
  s.Int(strings ? strings->Count() : 0);
  if (strings)
    for (int i = 0; i < strings->Slots(); ++i)
      if (const VStringEntry* e = strings->At(i)) {
        s.Int(i);
        s.Text(e->text);
      }
  s.Int(colors ? colors->Count() : 0);
  if (colors)
    for (int i = 0; i < colors->Slots(); ++i)
      if (const ColorEntry* e = colors->At(i)) {
        s.Short(i);
        s.Char(e->useMap ? 1 : 0);
        s.Int(e->color);
      }
  s.Char(0);  // no colour-map manager
  each([&](const CellRecord& rec) {
    if (rec.attributes) s.Attributes(rec);
  });
  s.Short(t.FixedCols());
  s.Short(t.FixedRows());
}

// The trimmed copy of a large, mostly empty sheet; null when the sheet is stored whole.
std::unique_ptr<DenseSheet> compacted_copy(DenseTable& t) {
  // The flag keeps the nested Write of the copy from trimming again; tables of other types are
  // always stored whole.
  if (writing_compacted || t.TableType() != kTableSheet) return nullptr;
  const int64_t cells = static_cast<int64_t>(t.Columns()) * t.Rows();
  if (cells <= 5000) return nullptr;
  int usedCols = 0, usedRows = 0;
  t.UsedSize(usedCols, usedRows);
  // At least 10 rows and 10 columns are kept, or all of them if the sheet has fewer. With 10
  // columns and 1000 rows, of which 2 columns and 100 rows are used, u is 100 and v is 10; 1000 of
  // 10000 cells is 0.1, so the sheet is trimmed.
  const int u = std::min(t.Rows(), std::max(usedRows, 10));
  const int v = std::min(t.Columns(), std::max(usedCols, 10));
  if (static_cast<double>(u) * v / static_cast<double>(cells) >= 0.8) return nullptr;
  auto copy = std::make_unique<DenseSheet>(static_cast<Table&>(t));
  if (!pending() && v < copy->Columns()) copy->RemoveCells(copy->Columns() - v, 0, v, 0, -1, -1);
  if (!pending() && u < copy->Rows()) copy->RemoveCells(0, copy->Rows() - u, 0, u, -1, -1);
  // Trimming is optional: if it fails, its error is dropped and the caller stores the whole sheet.
  // Write returns early on a pending error, so no earlier error is lost here.
  if (pending()) {
    ClearError();
    return nullptr;
  }
  copy->SetTitle(t.Title());
  return copy;
}
}  // namespace

void TableRecordIO::Write(DenseTable& table, workIOFile& file, ObjEntry& entry) {
  if (pending()) return;
  if (std::unique_ptr<DenseSheet> copy = compacted_copy(table)) {
    writing_compacted = true;
    // Uses the caller's file and entry, so the entry ends up describing the trimmed record and the
    // table itself is left as it was.
    Write(*copy, file, entry);
    writing_compacted = false;
    return;
  }
  if (!file.IsBinary()) {
    diskBuffer buffer(file, kRecordTable, 0);
    WriteKeyed(table, buffer);
    // The keyed record has no byte length; the entry only has to show that it exists.
    if (!pending()) file.WriteEntry(&entry, kRecordTable, &buffer, 1, nullptr, 0, 0, false);
    return;
  }
  // The counting pass has to come first because the buffer takes its size on construction.
  Sink counter(nullptr);
  emit(table, counter);
  diskBuffer buffer(file, kRecordTable, counter.size);
  Sink writer(&buffer);
  emit(table, writer);
  if (pending()) return;
  file.WriteEntry(&entry, kRecordTable, &buffer, buffer.RecordSize(), nullptr, 0, 0, false);
}

void TableRecordIO::PrepareSheet(DenseSheet& t, int columns, int rows, int xcols, int type) {
  t.grid_.clear();
  // The size and the extended columns are zero while SetSize runs, so it starts from an empty
  // sheet and not from the one the constructor made; the stored extended columns are put in
  // afterwards.
  t.columns_ = t.rows_ = 0;
  t.colWidths_.clear();
  t.rowFlags_.clear();
  t.rowHeights_.clear();
  t.extendedColumns_ = 0;
  t.SetSize(columns, rows, 100, 10);
  t.extendedColumns_ = xcols;
  t.SetRowHeightMode(2, true);
  t.tableType_ = type == 0 ? kTableSheet : type;
}

DenseSheet* TableRecordIO::Read(diskBuffer& b, workIOFile& file) {
  if (b.Keyed()) return ReadKeyed(b);
  // The 1 by 1 size is a placeholder that PrepareSheet replaces. The unique_ptr frees the sheet on
  // each early return.
  auto sheet = std::make_unique<DenseSheet>(1, 1, 100, false);
  DenseSheet& t = *sheet;
  t.SetTitle(b.GetText(nullptr).str());
  const int type = b.GetShort();
  const int columns = b.GetInt();
  const int rows = b.GetInt();
  const int xcols = b.GetInt();
  if (pending()) return nullptr;
  // Every column, row and cell takes bytes of the record: counts it cannot hold are corruption,
  // not a reason to allocate.
  const int64_t needed = 2LL * columns + 4LL * rows + CellRecord::kStoredSize * static_cast<int64_t>(columns) * rows;
  if (columns < 0 || rows < 0 || needed > b.RecordSize() ||
      static_cast<int64_t>(columns) * rows > kMaxRecordBytes / CellRecord::kStoredSize) {
    SetError(kErrBadWorkfile);
    return nullptr;
  }
  PrepareSheet(t, columns, rows, xcols, type);
  const int hcols = b.GetShort();
  const int hrows = b.GetShort();
  t.SetHeaderCounts(hcols, hrows);
  t.SetGrid(b.GetShort() != 0);
  t.SetUsingSample(b.GetShort() != 0);
  t.SetDisplayLabels(b.GetShort() != 0);
  t.SetEditMode(b.GetShort() != 0);
  t.SetPrintRowsSkip(b.GetShort());
  t.SetPrintHeaderRow(b.GetShort());
  t.SetPrintFirstColAsHeader(b.GetShort() != 0);
  bool hasFont = b.GetChar() != 0;
  // The font is kept as raw bytes until the end, where hasFont decides between decoding it and the
  // default font.
  uint8_t fontBytes[LogFont::kStoredSize] = {};
  if (hasFont) b.GetBytes(fontBytes, sizeof fontBytes);
  const int textColor = b.GetInt();
  const int background = b.GetInt();
  t.SetTableColors(textColor, background);
  for (int c = 0; c < columns && !pending(); ++c) t.SetColWidth(c, b.GetShort());
  for (int r = 0; r < rows && !pending(); ++r) t.SetRowHeight(r, b.GetShort());
  for (int r = 0; r < rows && !pending(); ++r) t.SetRowFlags(r, static_cast<uint16_t>(b.GetShort()));
  if (pending()) return nullptr;
  t.ResetChangeMarker();
  // The grid must exist before the cell loops below, which fill its records in place.
  if (!t.AllocateGrid()) return nullptr;

  // Holds the cells whose record announces a list, in reading order. The three later list passes
  // follow this order, and the pointers stay usable just as long as the grid is not resized.
  std::vector<CellRecord*> withList;
  for (int r = 0; r < rows && !pending(); ++r)
    for (int c = 0; c < columns && !pending(); ++c) {
      CellRecord* rec = t.Record(c, r);
      if (rec->Read(b)) {
        rec->attributes = std::make_unique<CellAttributeList>();
        withList.push_back(rec);
      }
    }
  for (int r = 0; r < rows && !pending(); ++r)
    for (int c = 0; c < columns && !pending(); ++c) {
      CellRecord* rec = t.Record(c, r);
      if (rec->kind == kCellLongText) rec->text = std::make_unique<std::string>(b.GetText(nullptr).str());
    }
  // The comment lists; comments come back with the full attribute lists further on.
  for (size_t i = 0; i < withList.size() && !pending(); ++i)
    for (int16_t code = b.GetShort(); code != kListEnd && !pending(); code = b.GetShort()) {
      if (code == kListComment) b.GetText(nullptr);
    }
  if (pending()) return nullptr;

  for (int n = b.GetInt(); n > 0 && !pending(); --n) {
    const int idx = b.GetShort();
    uint8_t bytes[LogFont::kStoredSize];
    b.GetBytes(bytes, sizeof bytes);
    // The entry's bytes are read before the index is judged, so a negative index skips the entry
    // without losing the position in the record.
    if (idx >= 0) t.AddFont(LogFont::Decode(bytes), idx);
  }
  for (int n = b.GetInt(); n > 0 && !pending(); --n) {
    const int idx = b.GetShort();
    ColorEntry e;
    e.color = b.GetInt();
    if (idx >= 0) t.MakeColorTable().Put(e, idx);
  }
  for (int n = b.GetInt(); n > 0 && !pending(); --n) {
    const int idx = b.GetShort();
    ColorComboEntry e;
    e.text = static_cast<uint8_t>(b.GetShort());
    e.fill = static_cast<uint8_t>(b.GetShort());
    if (idx >= 0) t.MakeComboTable().Put(e, idx);
  }
  const int scaleHeight = b.GetShort();
  const int scaleWidth = b.GetShort();
  t.SetScale(scaleHeight, scaleWidth);
  // The prefix and suffix lists; the attribute lists below carry the same indexes.
  for (size_t i = 0; i < withList.size() && !pending(); ++i)
    for (int16_t code = b.GetShort(); code != kListEnd && !pending(); code = b.GetShort()) {
      if (code == kListPrefix || code == kListSuffix) b.GetInt();
    }
  for (int n = b.GetInt(); n > 0 && !pending(); --n) {
    const int idx = b.GetInt();
    VStringEntry e;
    e.text = b.GetText(nullptr).str();
    // String indexes are stored in 32 bits, unlike those of the other tables, so the 16-bit limit
    // has to be enforced here before Put sees the slot.
    if (idx > kMaxStringSlot) {
      SetError(kErrBadWorkfile);
      return nullptr;
    }
    if (idx >= 0) t.MakeStringTable().Put(e, idx);
  }
  for (int n = b.GetInt(); n > 0 && !pending(); --n) {
    const int idx = b.GetShort();
    ColorEntry e;
    e.useMap = b.GetChar();
    e.color = b.GetInt();
    if (idx < 0) continue;
    // Normally the first colour list has already made the slot, and this one corrects it; a slot
    // found only here is added.
    if (ColorEntry* existing = t.MakeColorTable().At(idx)) {
      existing->useMap = e.useMap;
      existing->color = e.color;
    } else {
      t.MakeColorTable().Put(e, idx);
    }
  }
  // Steps over the single byte that emit writes between the colours and the attribute lists.
  b.GetChar();
  for (CellRecord* rec : withList) {
    if (pending()) break;
    for (int16_t kind = b.GetShort("type"); kind != kAttrListEnd && !pending(); kind = b.GetShort("type"))
      rec->ReadAttribute(b, kind);
    // The list was created on the announcement alone; if nothing was stored in it, the cell goes
    // back to having none.
    if (rec->attributes && rec->attributes->Empty()) rec->attributes.reset();
  }
  const int fixedCols = b.GetShort();
  const int fixedRows = b.GetShort();
  if (pending()) return nullptr;
  t.SetFixed(fixedCols, fixedRows);
  // Runs after the cells and the font, colour and string tables are all in place.
  t.RecountUses(true);
  t.SetFrozen(true);
  t.ClearSelection();
  t.SetScrollPos(0, 0);
  const LogFont font = hasFont ? LogFont::Decode(fontBytes) : default_table_font();
  t.SetTableFont(&font);
  // Ownership passes to the caller.
  return sheet.release();
}

void DenseTable::Write(workIOFile& file, ObjEntry& entry) { TableRecordIO::Write(*this, file, entry); }

void register_table_record_reader() {
  register_record_reader(kRecordTable, [](diskBuffer& buffer, workIOFile& file, bool) -> object* {
    return TableRecordIO::Read(buffer, file);
  });
  register_record_reader(kRecordTableOld, [](diskBuffer& buffer, workIOFile& file, bool) -> object* {
    return TableRecordIO::ReadOld(buffer, file);
  });
}
