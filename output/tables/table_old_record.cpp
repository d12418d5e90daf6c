// The positional table record of the oldest workfiles (kind 29). Only read: tables are always
// saved as the current record.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/table_record.h"

namespace {

constexpr int64_t kOldCellBytes = 16;  // 4 unused, flags, kind, format bytes a and b, 8 payload

bool pending() { return ErrorCode() != 0; }

// A long text cell gets no text here; ReadOld adds it once the kinds of the cells are known.
void fill_old_cell(CellRecord& rec, const uint8_t* bytes, bool swapped) {
  const uint8_t oldFlags = bytes[4];
  const uint8_t kind = bytes[5];
  const uint8_t a = bytes[6], b = bytes[7];
  const uint8_t* payload = bytes + 8;
  if (kind != kCellLongText && kind != kCellNumber && kind != kCellGraph && kind != kCellInlineText) {
    rec = CellRecord();
    // Bit 4 is added to the one old bit that is kept: 0x8 gives 12, 0x10 gives 20, and 0x8 wins
    // when both are set.
    rec.flags = (oldFlags & 0x8) ? 12u : (oldFlags & 0x10) ? 20u : 4u;
    return;
  }
  rec.kind = kind;
  rec.flags = oldFlags;
  rec.indent = 1;
  rec.font = -1;
  rec.format = kDefaultCellFormat;
  if (kind == kCellNumber) {
    uint8_t raw[8];
    std::memcpy(raw, payload, 8);
    if (swapped) std::reverse(raw, raw + 8);
    double x = 0;
    std::memcpy(&x, raw, 8);
    rec.SetNumber(x);
    // The first byte counts only when it is negative as a signed byte: a = 0xFE gives -2, while a
    // = 2 with b = 4 gives 4.
    const int digits = static_cast<int8_t>(a) < 0 ? static_cast<int8_t>(a) : static_cast<int8_t>(b);
    FormatCode code = rec.format;
    format_code_set_digits(code, digits);
    rec.format = code;
  } else if (kind == kCellGraph || kind == kCellInlineText) {
    // In these kinds the two format bytes and the payload form ten consecutive bytes.
    rec.area[0] = a;
    rec.area[1] = b;
    std::memcpy(rec.area.data() + 2, payload, 8);
  }
}

}  // namespace

// Fields are read in their stored order, so even the unused ones must be read to keep the
// position. A failure returns null and frees the sheet; on success the caller owns it.
DenseSheet* TableRecordIO::ReadOld(diskBuffer& b, workIOFile& file) {
  auto sheet = std::make_unique<DenseSheet>(1, 1, 100, false);
  DenseSheet& t = *sheet;
  const std::string title = b.GetText(nullptr).str();
  b.GetShort();
  const int columns = b.GetInt();
  const int rows = b.GetInt();
  const int xcols = b.GetInt();
  if (pending()) return nullptr;
  // The cell block is the record's second part: it must hold every cell the counts claim.
  const ObjEntry& entry = b.Entry();
  // Multiplied in 64 bits so that large counts cannot wrap. A 10 by 20 table needs at least 60
  // bytes for widths and row flags and 3200 for its cells; testing this first bounds the
  // allocations below.
  const int64_t cells = static_cast<int64_t>(columns) * rows;
  if (columns < 0 || rows < 0 || 2LL * columns + 2LL * rows > b.RecordSize() ||
      cells > kMaxRecordBytes / kOldCellBytes || static_cast<int64_t>(entry.extraLength) < cells * kOldCellBytes ||
      entry.extraLength > entry.length) {
    SetError(kErrBadWorkfile);
    return nullptr;
  }
  PrepareSheet(t, columns, rows, xcols, kTableSheet);
  t.SetTitle(title);
  const int hcols = b.GetShort();
  const int hrows = b.GetShort();
  t.SetHeaderCounts(hcols, hrows);
  b.GetShort();
  t.SetGrid(b.GetShort() != 0);
  t.SetUsingSample(b.GetShort() != 0);
  t.SetDisplayLabels(b.GetShort() != 0);
  t.SetEditMode(b.GetShort() != 0);
  t.SetPrintRowsSkip(b.GetShort());
  t.SetPrintHeaderRow(b.GetShort());
  for (int c = 0; c < columns && !pending(); ++c) t.SetColWidth(c, b.GetShort());
  for (int r = 0; r < rows && !pending(); ++r) t.SetRowFlags(r, static_cast<uint16_t>(b.GetShort()));
  if (pending()) return nullptr;
  t.ResetChangeMarker();
  // Must come before the Record calls, which write into the grid.
  if (!t.AllocateGrid()) return nullptr;

  std::vector<uint8_t> block(static_cast<size_t>(cells * kOldCellBytes));
  // The cells are the last extraLength bytes: an entry at 1000 of length 5000 with 3200 extra has
  // them at 2800.
  const uint64_t blockAt = entry.position + (entry.length - entry.extraLength);
  if (cells > 0 && !file.ReadAt(blockAt, static_cast<int64_t>(block.size()), block.data(), nullptr)) return nullptr;
  const bool swapped = file.Swapped();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      fill_old_cell(*t.Record(c, r), block.data() + (static_cast<int64_t>(r) * columns + c) * kOldCellBytes, swapped);
  // Long texts follow the row flags in the first part, one for each long text cell in row order,
  // so the kinds must be known by now and none may be skipped.
  for (int r = 0; r < rows && !pending(); ++r)
    for (int c = 0; c < columns && !pending(); ++c) {
      CellRecord* rec = t.Record(c, r);
      if (rec->kind == kCellLongText) rec->text = std::make_unique<std::string>(b.GetText(nullptr).str());
    }
  // Each later field is read only from versions that store it; without a stored font the default
  // one stays.
  if (file.Version() > 800003) t.SetPrintFirstColAsHeader(b.GetShort() != 0);
  LogFont font = default_table_font();
  if (file.Version() > 800013) {
    uint8_t bytes[LogFont::kStoredSize];
    b.GetBytes(bytes, sizeof bytes);
    font = LogFont::Decode(bytes);
  }
  if (pending()) return nullptr;
  t.SetTableFont(&font);
  t.SetFrozen(true);
  t.ClearSelection();
  t.SetScrollPos(0, 0);
  return sheet.release();
}
