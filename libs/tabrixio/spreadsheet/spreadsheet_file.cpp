/*
 * Finds sheets by name, limits reads to a window, locates the main table on a sheet, and moves
 * typed records between a stream and one buffer. The block search needs select_sheet first,
 * because it relies on the extent in first_row, end_row, first_column and end_column, and it pulls
 * cells through the virtual seek_row and read_cell. Ends of the extent are exclusive, while window
 * and block ends are inclusive. Reading and writing records share record_data and record_pos, so
 * one record is in progress at a time.
 */
#include "libs/tabrixio/spreadsheet/spreadsheet_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {
namespace {

constexpr int32_t kTitleRowsReach = 50;
constexpr int32_t kSmallBlockCells = 30;

}  // namespace

SpreadsheetFile::~SpreadsheetFile() {
  if (owns_stream) delete stream;
}

// Puts the position, extent and window back to those of a file with no sheet selected. current_row
// starts at the largest uint32, so that adding one gives row 0. The title drops the folder and the
// last extension: "data/sales.2020.xls" gives "sales.2020".
void SpreadsheetFile::attach_stream(common::seekable_stream* s, bool write, const std::string& p, bool owns) {
  stream = s;
  write_mode = write ? 1 : 0;
  owns_stream = owns;
  path = p;
  const size_t slash = p.find_last_of("/\\");
  title = slash == std::string::npos ? p : p.substr(slash + 1);
  const size_t dot = title.rfind('.');
  if (dot != std::string::npos) title.erase(dot);
  sheet_count = 0;
  default_sheet = -1;
  defined_names.clear();
  selected_sheet = -1;
  sheet_start = 0;
  first_row = end_row = 0;
  first_column = end_column = 0;
  window_first_row = 0;
  window_last_row = std::numeric_limits<uint32_t>::max();
  window_first_column = 0;
  window_last_column = 65535;
  current_row = std::numeric_limits<uint32_t>::max();
  record_length = 0;
  record_pos = 0;
  record_pending = false;
}

// The three lists run in parallel: one index means the same sheet in all of them.
void SpreadsheetFile::add_sheet_entry(const std::string& name, int64_t offset, uint8_t kind) {
  sheet_names.push_back(name);
  sheet_offsets.push_back(offset);
  sheet_kinds.push_back(kind);
  sheet_count = static_cast<int32_t>(sheet_names.size());
}

void SpreadsheetFile::add_name(const std::string& name, int32_t sheet, int32_t fr, int32_t lr, int32_t fc,
                               int32_t lc) {
  defined_name n;
  n.name = name.substr(0, 255);
  n.sheet = static_cast<int16_t>(sheet);
  n.first_row = fr, n.last_row = lr;
  n.first_column = static_cast<int16_t>(fc), n.last_column = static_cast<int16_t>(lc);
  defined_names.push_back(std::move(n));
}

int32_t SpreadsheetFile::find_sheet(const std::string& name) const {
  if (sheet_count == 0) return common::equal_ignoring_case(name, title) ? 0 : -1;
  for (int32_t i = 0; i < sheet_count; ++i)
    if (common::equal_ignoring_case(sheet_names[static_cast<size_t>(i)], name)) return i;
  return -1;
}

bool SpreadsheetFile::select_sheet_by_name(const std::string& name) {
  const int32_t i = find_sheet(name);
  if (i >= 0) return select_sheet(i);
  if (write_mode) pending_sheet_name = name;
  return false;
}

void SpreadsheetFile::set_read_window(uint32_t fr, int32_t fc, uint32_t lr, int32_t lc) {
  if (end_row != 0 && lr > end_row - 1) lr = end_row - 1;
  if (end_column > 0 && lc > end_column - 1) lc = end_column - 1;
  window_first_row = fr;
  window_last_row = lr;
  window_first_column = static_cast<uint16_t>(std::clamp(fc, 0, 65535));
  window_last_column = static_cast<uint16_t>(std::clamp(lc, 0, 65535));
  seek_row(fr);
  // Writing starts one row before the window, so that adding one lands on fr; for fr 0 this wraps
  // to the largest uint32, the start value of attach_stream.
  current_row = write_mode ? fr - 1 : fr;
}

// Widens the window to the whole extent and returns to the sheet's start. The buffered record is
// dropped too, because after the seek it no longer matches the stream position.
uint32_t SpreadsheetFile::rewind_sheet() {
  window_first_row = first_row;
  window_last_row = end_row > 0 ? end_row - 1 : 0;
  window_first_column = static_cast<uint16_t>(std::clamp(first_column, 0, 65535));
  window_last_column = static_cast<uint16_t>(std::clamp(end_column - 1, 0, 65535));
  if (stream) stream->seek_to(sheet_start);
  record_type = kNoRecord;
  record_length = 0;
  record_pos = 0;
  record_pending = false;
  current_row = first_row;
  return first_row;
}

bool SpreadsheetFile::seek_row_tracked(uint32_t row) {
  if (!seek_row(row)) return false;
  current_row = row;
  return true;
}

bool SpreadsheetFile::named_sheet_data_block(int32_t& fr, int32_t& fc, int32_t& lr, int32_t& lc,
                                             const std::string& sheet) {
  const int32_t i = find_sheet(sheet);
  return i >= 0 && sheet_data_block(fr, fc, lr, lc, i);
}

// Answers from sheet_blocks when the sheet was searched before; that path does not select the
// sheet. Otherwise the block is the stored extent or the result of a search, which starts at the
// top left corner, steps over small text blocks, then cuts title rows. The search changes the
// window and the stream position.
bool SpreadsheetFile::sheet_data_block(int32_t& fr, int32_t& fc, int32_t& lr, int32_t& lc, int32_t sheet) {
  for (const sheet_block& b : sheet_blocks)
    if (b.sheet == sheet) {
      fr = b.first_row, lr = b.last_row, fc = b.first_column, lc = b.last_column;
      return true;
    }
  if (!select_sheet(sheet)) return false;
  const int32_t top = static_cast<int32_t>(first_row);
  if (use_stored_extent()) {
    fr = top, lr = static_cast<int32_t>(end_row) - 1, fc = first_column, lc = end_column - 1;
  } else {
    bool all_text = false;
    int32_t b1[4];
    find_data_block(b1[0], b1[1], b1[2], b1[3], top, first_column, top, &all_text);
    int32_t b[4] = {b1[0], b1[1], b1[2], b1[3]};
    bool take_first = false;
    // Corners are kept as first row, first column, last row, last column. A text block of 2 rows
    // by 3 columns has 6 cells and the search goes on; 5 by 6 gives 30 and ends it.
    auto cells = [](const int32_t* x) { return int64_t{x[2] - x[0] + 1} * (x[3] - x[1] + 1); };
    while (cells(b) < kSmallBlockCells && all_text) {
      // A small block of texts (a title) may stand above the table: look for the next block that
      // starts in the sheet's first column not far below.
      int32_t row = b[2] + 1;
      bool found = false;
      window_first_column = static_cast<uint16_t>(std::max(first_column, 0));
      window_last_column = static_cast<uint16_t>(std::clamp(end_column - 1, 0, 65535));
      seek_row(static_cast<uint32_t>(row));
      for (; row < static_cast<int32_t>(end_row) && row <= top + kTitleRowsReach; ++row) {
        int32_t kind, length, column, flag = 0;
        const void* value;
        while (read_cell(kind, value, length, column, static_cast<uint32_t>(row), flag))
          if (column == first_column) found = true;
        if (found) break;
      }
      if (!found) {
        take_first = true;
        break;
      }
      int32_t next[4];
      // b[1] still equals first_column, as a block grown from there cannot reach further left.
      // Scanning from b[2] + 1 keeps the block just passed out of the new one.
      find_data_block(next[0], next[1], next[2], next[3], row, b[1], b[2] + 1, &all_text);
      if (next[0] > top + kTitleRowsReach) {
        take_first = true;
        break;
      }
      std::copy(next, next + 4, b);
    }
    if (take_first) std::copy(b1, b1 + 4, b);
    fr = b[0], fc = b[1], lr = b[2], lc = b[3];
    // Title rows: at most one text cell and nothing else, above a block of three or more columns.
    if (lc - fc + 1 >= 3) {
      // Keeps the cut near the sheet's top and leaves at least the block's last row. With top 0
      // and a block in rows 4 to 20, reach is 46 and n is min(46, 16) = 16.
      const int32_t reach = top - fr + kTitleRowsReach;
      const int32_t n = std::min(reach, lr - fr);
      window_first_column = static_cast<uint16_t>(fc);
      window_last_column = static_cast<uint16_t>(lc);
      seek_row(static_cast<uint32_t>(fr));
      int32_t dropped = 0;
      for (; dropped < n; ++dropped) {
        int32_t kind, length, column, flag = 0, texts = 0;
        const void* value;
        bool stop = false;
        while (read_cell(kind, value, length, column, static_cast<uint32_t>(fr + dropped), flag)) {
          // A second text or a value of another kind ends the title rows; stored empty cells do
          // not.
          if (kind == kCellText || kind == kCellWideText) {
            if (++texts > 1) stop = true;
          } else if (kind != kCellEmpty) {
            stop = true;
          }
        }
        if (stop) break;
      }
      fr += dropped;
    }
  }
  sheet_block entry;
  entry.sheet = static_cast<uint16_t>(sheet);
  entry.first_row = fr, entry.last_row = lr;
  entry.first_column = static_cast<uint16_t>(fc), entry.last_column = static_cast<uint16_t>(lc);
  sheet_blocks.push_back(entry);
  return true;
}

// Finds the rectangle around cell (R, C) that has a frame of empty cells, looking no higher than
// row S. Rows are read once, downwards. Below R, each row is tried as the bottom edge, then right
// and left edges moving outwards from C, then a top edge moving up from R - 1; the first fit wins.
// The window columns are left spanning the sheet, so callers set their own window before reading.
void SpreadsheetFile::find_data_block(int32_t& out_fr, int32_t& out_fc, int32_t& out_lr, int32_t& out_lc,
                                      int32_t R, int32_t C, int32_t S, bool* all_text) {
  const int32_t top = static_cast<int32_t>(first_row), bottom = static_cast<int32_t>(end_row);
  if (R < top || R >= bottom || C < first_column || C >= end_column) {
    out_fr = out_lr = R;
    out_fc = out_lc = C;
    if (all_text) *all_text = false;
    return;
  }
  S = std::min(std::max(S, top), R);
  window_first_column = static_cast<uint16_t>(std::max(first_column, 0));
  window_last_column = static_cast<uint16_t>(std::clamp(end_column - 1, 0, 65535));
  seek_row(static_cast<uint32_t>(S));
  // Rows S-1 .. R: the nearest occupied columns on either side of C.
  std::vector<int32_t> left(static_cast<size_t>(R - S + 2)), right(left.size());
  // Entry 0 stands for the row above the scan and counts as empty, so a top edge can rest there.
  left[0] = first_column - 2;
  right[0] = end_column + 1;
  // Columns first_column-1 .. end_column: the last row with a cell; the non-text marks.
  const int32_t col0 = first_column - 1;
  // Includes one border column on each side of the extent. Cells outside the extent are skipped
  // below, so these two stay empty and can serve as side edges. S - 2 means not seen.
  std::vector<int32_t> last_seen(static_cast<size_t>(end_column - col0 + 1), S - 2);
  std::vector<uint8_t> marked(last_seen.size(), 0);
  auto seen = [&](int32_t c) -> int32_t& { return last_seen[static_cast<size_t>(c - col0)]; };
  for (int32_t r = S; r <= bottom; ++r) {
    int32_t lo = first_column - 2, hi = end_column + 1;
    int32_t kind, length, c, flag = 0;
    const void* value;
    // Row `bottom` is not read and so counts as empty, which gives a block reaching the last row
    // its bottom edge.
    if (r < bottom) {
      while (read_cell(kind, value, length, c, static_cast<uint32_t>(r), flag)) {
        if (c < first_column || c >= end_column) continue;
        // Cells come in ascending order, so the last one left of C is the nearest. A cell in C
        // itself sets both to C, which rules this row out as an edge.
        if (c < C) lo = c;
        else if (c == C) lo = hi = C;
        else hi = std::min(hi, c);
        seen(c) = r;
        if (kind != kCellEmpty && kind != kCellText && kind != kCellWideText)
          marked[static_cast<size_t>(c - col0)] = 1;
      }
    }
    if (r <= R) {
      left[static_cast<size_t>(r - S + 1)] = lo;
      right[static_cast<size_t>(r - S + 1)] = hi;
      continue;
    }
    for (int32_t c2 = C + 1; c2 <= hi - 1; ++c2) {
      if (seen(c2) >= R) continue;
      for (int32_t c3 = C - 1; c3 >= lo + 1; --c3) {
        if (seen(c3) >= R) continue;
        const int32_t floor_row = std::max(seen(c2), seen(c3)) + 1;
        for (int32_t r2 = R - 1; r2 >= floor_row; --r2) {
          const size_t k = static_cast<size_t>(r2 - S + 1);
          // Take cells in rows 1 to 3, columns 1 and 2, with the start at (1, 1) and S 1. At row
          // 4, past the extent, lo is -1 and hi is 4. Column 2 was last seen in row 3 and is
          // skipped; columns 3 and 0 are free, and row 0 is the entry above the scan. The result
          // is rows 1 to 3, columns 1 to 2.
          if (left[k] < c3 && right[k] > c2) {
            out_fr = r2 + 1, out_lr = r - 1, out_fc = c3 + 1, out_lc = c2 - 1;
            if (all_text) {
              *all_text = true;
              for (int32_t c = out_fc; c <= out_lc; ++c)
                if (marked[static_cast<size_t>(c - col0)]) *all_text = false;
            }
            return;
          }
        }
      }
    }
  }
  // Not reached for a start cell inside the extent; the start cell alone otherwise.
  out_fr = out_lr = R;
  out_fc = out_lc = C;
  if (all_text) *all_text = false;
}

// Reads type and length, low byte first, then the data. Running out before a full type is the
// normal end and returns false; running out later raises instead.
bool SpreadsheetFile::read_record() {
  on_record_read();
  uint8_t head[2];
  for (;;) {
    if (!stream || stream->read_some(head, 2) < 2) {
      record_type = kNoRecord;
      record_length = 0;
      record_pos = 0;
      return false;
    }
    const uint16_t type = static_cast<uint16_t>(head[0] | head[1] << 8);
    // Zero words after an end-of-file record are padding.
    if (type == 0 && record_type == 10) continue;
    record_type = type;
    break;
  }
  if (stream->read_some(head, 2) < 2) raise_format();
  const uint16_t length = static_cast<uint16_t>(head[0] | head[1] << 8);
  if (length > kRecordCapacity) raise_format();
  if (length > 0 && stream->read_some(record_data, length) < length) raise_format();
  record_length = length;
  record_pos = 0;
  return true;
}

// Does not write out the record before it, so write_record has to come first or those bytes are
// lost.
void SpreadsheetFile::begin_record(uint16_t type) {
  record_type = type;
  record_length = kRecordCapacity;
  record_pos = 0;
}

// The length written is record_pos, the bytes put so far: type 0x0203 with 14 bytes gives the head
// 03 02 0E 00. Resetting the type makes a second call do nothing.
void SpreadsheetFile::write_record() {
  if (record_type == kNoRecord) return;
  uint8_t head[4] = {static_cast<uint8_t>(record_type), static_cast<uint8_t>(record_type >> 8),
                     static_cast<uint8_t>(record_pos), static_cast<uint8_t>(record_pos >> 8)};
  stream->write(head, 4);
  if (record_pos > 0) stream->write(record_data, record_pos);
  record_type = kNoRecord;
}

// Holds while the stream stands at the end of the record just read: position 120 with 16 data
// bytes gives 120 - 16 - 4 = 100.
int64_t SpreadsheetFile::current_record_start() { return stream->tell() - record_length - 4; }

void SpreadsheetFile::require_record_bytes(int32_t at, int32_t count) const {
  if (at < 0 || count < 0 || at + count > record_length) raise_format();
}

uint8_t SpreadsheetFile::record_u8(int32_t at) const {
  require_record_bytes(at, 1);
  return record_data[at];
}

uint16_t SpreadsheetFile::record_u16(int32_t at) const {
  require_record_bytes(at, 2);
  return static_cast<uint16_t>(record_data[at] | record_data[at + 1] << 8);
}

uint32_t SpreadsheetFile::record_u32(int32_t at) const {
  require_record_bytes(at, 4);
  return uint32_t{record_data[at]} | uint32_t{record_data[at + 1]} << 8 | uint32_t{record_data[at + 2]} << 16 |
         uint32_t{record_data[at + 3]} << 24;
}

// memcpy copes with an unaligned offset. The bytes keep the host's order, so unlike the shifted
// integers this counts on a little-endian machine, as does put_f64.
double SpreadsheetFile::record_f64(int32_t at) const {
  require_record_bytes(at, 8);
  double v;
  std::memcpy(&v, record_data + at, 8);
  return v;
}

// Tested before the copy, so a record can fill the buffer exactly but not pass it.
void SpreadsheetFile::put_bytes(const void* data, int32_t count) {
  if (count <= 0) return;
  if (record_pos + count > kRecordCapacity) raise(103, path);
  std::memcpy(record_data + record_pos, data, static_cast<size_t>(count));
  record_pos += count;
}

void SpreadsheetFile::put_u8(uint8_t v) { put_bytes(&v, 1); }
void SpreadsheetFile::put_u16(uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  put_bytes(b, 2);
}
void SpreadsheetFile::put_u32(uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  put_bytes(b, 4);
}
void SpreadsheetFile::put_f64(double v) { put_bytes(&v, 8); }

void SpreadsheetFile::raise_format() const { raise(1500, path); }

// From serial 60 on, the 1900 system loses one day for the date that did not exist: 59 and 60 both
// give 693653 (1900-02-28), and 61 gives 693654. NaN fails the comparison and passes through.
double serial_to_day_number(double x, bool date1904) {
  if (!(x >= 1)) return x;
  if (date1904) return x + 695055;
  return x + 693594 - (x >= 60 ? 1 : 0);
}

// In the 1900 system 693653 gives 59, while 693654 gives 60 and is moved on to 61, so serial 60 is
// not produced.
double day_number_to_serial(double x, bool date1904) {
  double y;
  if (x >= 1 && date1904) {
    y = x - 695055;
  } else {
    y = x - 693594;
    if (y >= 60) y += 1;
  }
  // Serial 0 of the 1900 system is no day (it shows as 1900-01-00): days before 1900-01-01 have
  // no serial there.
  if (!(y >= 0) || (!date1904 && x >= 1 && y < 1)) return std::bit_cast<double>(uint64_t{0xFFF8000000000000ull});
  return y;
}

}  // namespace tabrix::io
