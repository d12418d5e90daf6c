/*
 * Turns 1-2-3 records into cells row by row, and cells into WK1 records. A reading constructor
 * loads the file into memory, scans the header records for names and extent, and stops at the
 * first cell record, whose place becomes the start of the data. From there read_cell hands out one
 * cell per call and returns false when the row is done, which also moves current_row on; a record
 * that belongs to a later row stays pending until that row is asked for. Writing streams records
 * into a replacement file, and finish_write must run last to rewrite the range record and commit.
 */
#include "libs/tabrixio/spreadsheet/lotus_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "libs/common/encodings/code_page_text.h"
#include "libs/common/messages/host_channel.h"
#include "libs/common/streams/ram_file.h"
#include "libs/tabrixio/framework/io_error_state.h"

using tabrix::common::append_code_page_byte;
using tabrix::common::utf8_to_code_page_1252;

namespace tabrix::io {
namespace {

namespace fs = std::filesystem;

// Writing counts this in code page 1252 bytes, one per character; label_text stops at twice as
// many bytes of UTF-8.
constexpr uint32_t kLabelLimit = 240;
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
constexpr double kPlusInfinity = std::numeric_limits<double>::infinity();

// Reading starts again at the record at `offset`, as row 0.
void restart_at(SpreadsheetFile& file, int64_t offset) {
  // The pending flag has to go together with the old position: a record still pending would be
  // delivered before the one at the new offset.
  file.stream->seek_to(offset);
  file.record_type = kNoRecord;
  file.record_pending = false;
  file.current_row = 0;
}

// Reads whole rows until the reader stands at `row`, stopping early where a row reads nothing or
// `sheet_ended()` holds.
template <class SheetEnded>
void read_rows_until(SpreadsheetFile& file, uint32_t row, SheetEnded sheet_ended) {
  while (file.current_row < row && !sheet_ended()) {
    int32_t kind, length, column, flag;
    const void* value;
    const uint32_t before = file.current_row;
    // The row is passed by value, so the increment of current_row that ends the row does not
    // disturb the call in progress. The cells themselves are discarded.
    while (file.read_cell(kind, value, length, column, file.current_row, flag)) {
    }
    if (file.current_row == before) break;
  }
}

// The file's bytes in a memory stream, after the check of its first four bytes.
common::ram_file* load(const std::string& path, uint8_t bof_length) {
  // The checks run from the outside in, so the error tells a missing folder (105) from a missing
  // file (104), an unreadable one (101) and one with the wrong opening record (1500).
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    const fs::path p(path);
    if (p.has_parent_path() && !fs::exists(p.parent_path(), ec)) raise(105, path);
    raise(104, path);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) raise(101, path);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The four bytes are the first record's type, which must be 0, and its length, low byte first: 2
  // for WK1 and 0x1A for WK3. The size test comes first so that a shorter file is refused without
  // indexing past its end.
  if (bytes.size() < 4 || bytes[0] != 0 || bytes[1] != 0 || static_cast<uint8_t>(bytes[2]) != bof_length || bytes[3] != 0)
    raise(1500, path);
  auto* memory = new common::ram_file(common::work_string(std::string_view(path)), static_cast<int64_t>(bytes.size()), 1);
  memory->write(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing left the position at the end; record reading has to begin at the first byte.
  memory->seek_to(0);
  return memory;
}

// A label's text after its alignment prefix, to its NUL, at most 240 characters, as UTF-8.
std::string label_text(const SpreadsheetFile& f, int32_t at) {
  std::string out;
  // Starting at `at + 1` steps over the prefix. The record length bounds the scan, so a label
  // without a NUL ends with its record.
  for (int32_t i = at + 1; i < f.record_length && out.size() < kLabelLimit * 2; ++i) {
    const uint8_t c = f.record_data[i];
    if (c == 0) break;
    append_code_page_byte(out, c, 1252);
  }
  return out;
}

// The label at `at` as the cell read; false for an empty label, which is no cell.
bool label_cell(SpreadsheetFile& f, int32_t at, int32_t& kind, const void*& value, int32_t& length) {
  // The value handed out points into text_buffer, so it holds until the next label is read into
  // the same buffer.
  f.text_buffer = label_text(f, at);
  if (f.text_buffer.empty()) return false;
  kind = kCellText;
  value = f.text_buffer.data();
  length = static_cast<int32_t>(f.text_buffer.size());
  return true;
}

// The reader is past the row's last cell: the column beyond the window, and the next row.
bool row_ended(SpreadsheetFile& f, int32_t& column) {
  // The false result is what read_cell returns to its caller, so the end of a row and the step to
  // the next one cannot come apart.
  column = f.window_last_column + 1;
  ++f.current_row;
  return false;
}

// Errors are stored as non-finite doubles: the exact bits of minus infinity mean kCellErrorNA,
// while plus infinity and NaN become error 2015. A finite value is a number, or a serial turned
// into a day number when `date` is set. The result points at a member of the file object and is
// overwritten by the next such cell.
void error_or_number(SpreadsheetFile& f, int32_t& kind, const void*& value, double v, bool date) {
  if (!std::isfinite(v)) {
    f.int_value = std::bit_cast<uint64_t>(v) == 0xFFF0000000000000ull ? kCellErrorNA : 2015;
    kind = kCellError;
    value = &f.int_value;
    return;
  }
  f.number_value = date ? serial_to_day_number(v, false) : v;
  kind = date ? kCellDate : kCellNumber;
  value = &f.number_value;
}

}  // namespace

// Bits 4 to 6 must all be set, and the low four bits then pick the kind; bit 7 is ignored. So
// 0xF2, which write_cell gives to dates, is a date, while 0xF1, which it gives to plain numbers,
// is not.
bool lotus_format_is_date(uint8_t format) {
  if ((format & 0x70) != 0x70) return false;
  switch (format & 0x0F) {
    case 2: case 3: case 4: case 7: case 8: case 9: case 10: case 11: case 12: return true;
    default: return false;
  }
}

// An even value is a 15-bit signed integer above the flag bit: 0xFFFE gives -1. An odd value has a
// factor index in bits 1 to 3 and a signed 12-bit count above them: 0x0035 has index 2 and count
// 3, so 3 * 0.05 = 0.15. The cast to a signed type before the shift keeps negative values
// negative.
double wk3_small_number(uint16_t v) {
  static constexpr double kFactors[8] = {5000, 500, 0.05, 0.005, 0.0005, 0.00005, 0.0625, 0.015625};
  if (!(v & 1)) return static_cast<int16_t>(v) >> 1;
  return (static_cast<int16_t>(v) >> 4) * kFactors[(v >> 1) & 7];
}

// Bytes 0 to 7 hold the mantissa with its leading 1 stored explicitly, bytes 8 and 9 the sign and
// a 15-bit exponent biased by 16383. The further 63 makes up for reading the mantissa as a whole
// number: 1.0 is mantissa 2^63 with exponent 16383, so ldexp(2^63, -63) = 1.
double extended_to_double(const uint8_t* b) {
  uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = mantissa << 8 | b[i];
  const uint16_t top = static_cast<uint16_t>(b[8] | b[9] << 8);
  const bool negative = top & 0x8000;
  const int exponent = top & 0x7FFF;
  double v;
  // The shift drops the explicit leading bit, so the fraction alone decides between infinity and
  // NaN.
  if (exponent == 0x7FFF) v = (mantissa << 1) == 0 ? kPlusInfinity : std::numeric_limits<double>::quiet_NaN();
  else if (exponent == 0 && mantissa == 0) v = 0;
  else v = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return negative ? -v : v;
}

LotusWk1File::LotusWk1File(const std::string& path, int32_t open_mode, bool write) {
  max_columns = 256;
  max_rows = 8192;
  max_text_length = static_cast<int32_t>(kLabelLimit);
  if (write) {
    std::error_code ec;
    // Mode 0 needs an existing file, although the new contents are built in a replacement and not
    // in the file itself.
    if (open_mode == 0 && !fs::exists(path, ec)) raise(104, path);
    output_ = std::make_unique<common::replacement_file>(common::work_string(std::string_view(path)), open_mode != 1);
    attach_stream(&output_->stream(), true, path, false);
    auto words = [&](uint16_t type, std::initializer_list<uint16_t> values) {
      begin_record(type);
      for (uint16_t v : values) put_u16(v);
      write_record();
    };
    auto byte = [&](uint16_t type, uint8_t v) {
      begin_record(type);
      put_u8(v);
      write_record();
    };
    words(0x0000, {0x0404});
    // The used range is unknown until the last cell is written, so this record is a placeholder.
    // finish_write comes back to this position and overwrites it with a record of the same size,
    // four 16-bit values.
    range_pos_ = stream->tell();
    words(0x0006, {0, 0, 0xFFFF, 0xFFFF});
    byte(0x002F, 0);
    byte(0x0002, 0xFF);
    byte(0x0004, 0);
    begin_record(0x0007);
    put_u16(0);
    put_u16(0);
    put_u8(0xF1);
    put_u8(0);
    put_u16(12);
    put_u16(8);
    put_u16(18);
    for (int i = 0; i < 8; ++i) put_u16(0);
    put_u16(80);
    put_u8(0);
    write_record();
    byte(0x0031, 0);
    byte(0x0024, 0);
    byte(0x0026, 0);
    byte(0x0025, 0);
    begin_record(0x002A);
    for (int i = 0; i < 16; ++i) put_u8(0xFF);
    write_record();
    data_start = stream->tell();
    // The extent starts inside out, so the first min and max taken against it set real bounds, and
    // a sheet that received nothing can still be told apart in finish_write.
    first_row = 65535;
    end_row = 0;
    first_column = 255;
    end_column = 0;
    return;
  }
  attach_stream(load(path, 2), false, path, true);
  bool named = false;
  while (read_record()) {
    if (record_type == 0x0001) break;
    if (record_type >= 0x000C && record_type <= 0x0010) {
      // The first cell record is already read here; it is kept pending, and its start becomes
      // data_start below.
      record_pending = true;
      break;
    }
    if (record_type == 0x0006) {
      // The stored order is column, row, column, row with inclusive ends, while end_column and
      // end_row are exclusive: 0, 0, 3, 9 becomes end_column 4 and end_row 10.
      first_column = record_u16(0);
      first_row = record_u16(2);
      end_column = record_u16(4) + 1;
      end_row = record_u16(6) + 1u;
    } else if (record_type == 0x000B) {
      // The 24 bytes cover the 16-byte name and the four 16-bit values after it. A name that fills
      // its field has no NUL, hence the bounded length.
      require_record_bytes(0, 24);
      const std::string name(reinterpret_cast<const char*>(record_data), strnlen(reinterpret_cast<const char*>(record_data), 16));
      add_name(name, 0, record_u16(18), record_u16(22), record_u16(16), record_u16(20));
      named = true;
    }
  }
  // Without a named range, the columns and the end row taken from the range record give way to the
  // full size of the format; first_row keeps its value.
  if (!named) {
    first_column = 0;
    end_column = 256;
    end_row = 8192;
  }
  // The extent stays inside the format's limits whatever the header says.
  end_row = std::min<uint32_t>(end_row, 8192);
  end_column = std::min(end_column, 256);
  // With no record at hand the data starts where the stream stands; otherwise at the record that
  // stopped the scan, so that select_sheet reads it again.
  data_start = record_type == kNoRecord ? stream->tell() : current_record_start();
  sheet_start = data_start;
}

LotusWk1File::~LotusWk1File() {
  // A caller that did not finish the file gets it completed here. The exception has to stop
  // inside, because one leaving a destructor ends the process.
  if (write_mode && !finished_) {
    try {
      finish_write();
    } catch (const db_exception&) {
      // The temporary file is removed; the target keeps what it held.
    }
  }
}

bool LotusWk1File::select_sheet(int32_t sheet) {
  if (sheet != 0) return false;
  selected_sheet = 0;
  // Records are appended at the stream's position, so a file being written must not be moved.
  if (write_mode) return true;
  restart_at(*this, data_start);
  return true;
}

bool LotusWk1File::seek_row(uint32_t row) {
  if (write_mode) return true;
  // Records can be read forwards only, so going back means starting over. Standing exactly at
  // `row` restarts as well, since some of its cells may already have been taken: from row 7,
  // seeking row 5 reads rows 0 to 4 again.
  if (current_row >= row) restart_at(*this, data_start);
  read_rows_until(*this, row, [] { return false; });
  return true;
}

bool LotusWk1File::read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& column, uint32_t row,
                             int32_t& flag) {
  flag = 0;
  kind = kCellEmpty;
  value = nullptr;
  length = 0;
  for (;;) {
    if (record_pending) record_pending = false;
    else if (!read_record()) {
      record_pending = true;
      return row_ended(*this, column);
    }
    if (record_type == kNoRecord || record_type == 0x0001) {
      // Keeping the end record pending makes later calls meet it again and end their row at once,
      // instead of reading beyond it.
      record_pending = true;
      return row_ended(*this, column);
    }
    if (record_type < 0x000C || record_type > 0x0010) continue;
    const uint8_t format = record_u8(0);
    const uint16_t c = record_u16(1), r = record_u16(3);
    // A record below the window is dropped, not held, so the scan goes on to the next record.
    if (r > window_last_row) continue;
    if (r > row) {
      // This cell belongs to a later row. It is held with its read position reset, so its fields
      // can be read afresh: if row 2 is asked for and the next record is in row 5, rows 2, 3 and 4
      // end empty and row 5 then finds it.
      record_pending = true;
      record_pos = 0;
      return row_ended(*this, column);
    }
    // Cells of rows already passed are lost here, so a row's cells are found only if the records
    // come in row order.
    if (r < row || c < window_first_column || c > window_last_column) continue;
    column = c;
    switch (record_type) {
      case 0x000D: error_or_number(*this, kind, value, static_cast<int16_t>(record_u16(5)), lotus_format_is_date(format)); return true;
      // Both types carry a double at offset 5; whatever follows it in the record is not read.
      case 0x000E:
      case 0x0010: error_or_number(*this, kind, value, record_f64(5), lotus_format_is_date(format)); return true;
      case 0x000F:
        if (label_cell(*this, 5, kind, value, length)) return true;
        continue;
      default: continue;
    }
  }
}

bool LotusWk1File::next_row() {
  // Rows enter the written extent here, columns in write_cell.
  ++current_row;
  first_row = std::min(first_row, current_row);
  end_row = std::max(end_row, current_row + 1);
  return true;
}

bool LotusWk1File::write_cell(int32_t kind, const void* value, int32_t length, int32_t column, const uint8_t*, int32_t) {
  // The row is stored in 16 bits, so a higher one is refused instead of wrapping round.
  if (!write_mode || column < window_first_column || column > window_last_column || current_row > 0xFFFF) return false;
  auto start = [&](uint16_t type, uint8_t format) {
    begin_record(type);
    put_u8(format);
    put_u16(static_cast<uint16_t>(column));
    put_u16(static_cast<uint16_t>(current_row));
  };
  // Whole numbers that fit 16 signed bits take the short integer record, the rest a double: 7.0
  // becomes type 0x000D, 0.5 and 40000 become 0x000E. A value that is not finite is written as
  // plus infinity with a plain format, which error_or_number reads back as an error.
  auto number = [&](uint8_t format, double v) {
    if (std::isfinite(v) && v == std::floor(v) && v >= -32768 && v <= 32767) {
      start(0x000D, format);
      put_u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    } else {
      start(0x000E, std::isfinite(v) ? format : 0xF1);
      put_f64(std::isfinite(v) ? v : kPlusInfinity);
    }
    write_record();
  };
  switch (kind) {
    case kCellEmpty: break;
    case kCellText: {
      if (length <= 0 || !value) break;
      std::string t = utf8_to_code_page_1252(static_cast<const char*>(value), static_cast<size_t>(length));
      // The cut is made after the conversion, where one byte is one character, so no character is
      // split. The host is warned for the first cut text of the file and not again.
      if (t.size() > kLabelLimit) {
        t.resize(kLabelLimit);
        if (!texts_cut_) common::warning_message(("texts longer than 240 characters were cut in " + path).c_str());
        texts_cut_ = true;
      }
      start(0x000F, 0x81);
      // An apostrophe is the alignment prefix that label_text steps over, and the zero byte below
      // is the end it looks for.
      put_u8(0x27);
      put_bytes(t.data(), static_cast<int32_t>(t.size()));
      put_u8(0);
      write_record();
      break;
    }
    case kCellBoolean:
      // Stored as an integer 0 or 1, so it comes back as a number and not as a boolean.
      start(0x000D, 0xF1);
      put_u16(*static_cast<const int32_t*>(value) ? 1 : 0);
      write_record();
      break;
    case kCellInteger: number(0xF1, *static_cast<const int32_t*>(value)); break;
    case kCellNumber: number(0xF1, *static_cast<const double*>(value)); break;
    case kCellDate: {
      const double serial = day_number_to_serial(*static_cast<const double*>(value), false);
      // 0xF2 is what makes the cell a date again on reading. A date without a finite serial goes
      // out as an error under the plain format.
      number(std::isfinite(serial) ? 0xF2 : 0xF1, serial);
      break;
    }
    case kCellError:
      start(0x000E, 0xF1);
      // The two infinities mirror error_or_number. Error codes other than kCellErrorNA share one
      // value and cannot be told apart afterwards.
      put_f64(*static_cast<const int32_t*>(value) == kCellErrorNA ? kMinusInfinity : kPlusInfinity);
      write_record();
      break;
    default: return false;
  }
  // Empty cells and empty texts get here too, so they widen the columns although no record was
  // written for them.
  first_column = std::min(first_column, column);
  end_column = std::max(end_column, column + 1);
  return true;
}

bool LotusWk1File::finish_write() {
  if (!write_mode || finished_) return true;
  // Set before the first write: if a later step throws, the destructor does not try again and
  // commit a half-finished file.
  finished_ = true;
  begin_record(0x0001);
  write_record();
  const int64_t end = stream->tell();
  stream->seek_to(range_pos_);
  // An extent that is still inside out means nothing was recorded, and the range is then written
  // as zeros. Otherwise the exclusive ends become inclusive again.
  const bool any = end_row > first_row && end_column > first_column;
  begin_record(0x0006);
  put_u16(any ? static_cast<uint16_t>(first_column) : 0);
  put_u16(any ? static_cast<uint16_t>(first_row) : 0);
  put_u16(any ? static_cast<uint16_t>(end_column - 1) : 0);
  put_u16(any ? static_cast<uint16_t>(end_row - 1) : 0);
  write_record();
  stream->seek_to(end);
  output_->commit();
  return true;
}

LotusWk3File::LotusWk3File(const std::string& path, int32_t, bool) {
  max_columns = 256;
  max_rows = 8192;
  max_text_length = static_cast<int32_t>(kLabelLimit);
  attach_stream(load(path, 0x1A), false, path, true);
  int32_t named_sheets = 1;
  while (read_record()) {
    if (record_type == 0x0001) break;
    if (record_type >= 0x0014 && record_type <= 0x0019) {
      record_pending = true;
      break;
    }
    if (record_type == 0x0009) {
      require_record_bytes(0, 26);
      const std::string name(reinterpret_cast<const char*>(record_data + 2), strnlen(reinterpret_cast<const char*>(record_data + 2), 16));
      const uint8_t sheet = record_u8(20);
      add_name(name, sheet, record_u16(18), record_u16(22), record_u8(21), record_u8(25));
      named_sheets = std::max(named_sheets, sheet + 1);
    } else if (record_type == 0x001F) {
      const uint8_t s = record_u8(0), c = record_u8(1);
      const uint16_t r1 = record_u16(4), r2 = record_u16(6);
      // A known sheet is widened to take in the record's block. A new one first gets the sheets
      // below it at full size, as no record has described them, and then takes its own bounds from
      // the record: with no sheets yet, s = 2 makes A and B full and C as stored.
      if (s < sheet_count) {
        sheet_block& e = sheet_extents_[s];
        e.first_column = std::min<uint16_t>(e.first_column, c);
        e.last_column = std::max<uint16_t>(e.last_column, c);
        e.first_row = std::min<int32_t>(e.first_row, r1);
        e.last_row = std::max<int32_t>(e.last_row, r2);
      } else {
        ensure_sheets(s, true);
        ensure_sheets(s + 1, false);
        sheet_block& e = sheet_extents_[s];
        e.first_column = e.last_column = c;
        e.first_row = std::min(r1, r2);
        e.last_row = std::max(r1, r2);
      }
    }
  }
  // At least one sheet must exist before sheet_offsets[0] is set. The other sheets keep the offset
  // -1 until select_sheet looks for them.
  ensure_sheets(named_sheets, true);
  default_sheet = 0;
  sheet_offsets[0] = record_type == kNoRecord ? stream->tell() : current_record_start();
}

void LotusWk3File::ensure_sheets(int32_t count, bool default_extent) {
  while (sheet_count < count && sheet_count < 256) {
    // Names run A to Z, then AA on: index 26 gives AA and 255, the last one possible, gives IV.
    // The loop relies on add_sheet_entry raising sheet_count, which is why the entry's own index
    // is sheet_count - 1 afterwards.
    std::string name(1, static_cast<char>('A' + sheet_count % 26));
    if (sheet_count >= 26) name = std::string(1, static_cast<char>('A' + sheet_count / 26 - 1)) + name;
    add_sheet_entry(name, -1, 0);
    sheet_block e;
    e.sheet = static_cast<uint16_t>(sheet_count - 1);
    e.first_row = 0;
    e.last_row = default_extent ? 8191 : 0;
    e.first_column = 0;
    e.last_column = default_extent ? 255 : 0;
    sheet_extents_.push_back(e);
  }
}

bool LotusWk3File::select_sheet(int32_t sheet) {
  if (sheet < 0 || sheet >= sheet_count) return false;
  // A reference, so an offset found below is kept for the next time the sheet is selected; a
  // negative value means it has not been looked up.
  int64_t& offset = sheet_offsets[static_cast<size_t>(sheet)];
  record_type = kNoRecord;
  record_pending = false;
  if (offset < 0) {
    int32_t known = sheet;
    while (known > 0 && sheet_offsets[static_cast<size_t>(known)] < 0) --known;
    stream->seek_to(std::max<int64_t>(sheet_offsets[static_cast<size_t>(known)], 0));
    while (read_record()) {
      if (record_type == 0x0001) break;
      if (record_type >= 0x0014 && record_type <= 0x0019 && record_length >= 4 && record_u8(2) == sheet) {
        offset = current_record_start();
        record_pending = true;
        break;
      }
    }
    if (offset < 0) offset = stream->tell();
  }
  // After a successful search the sheet's first record is already loaded and pending, so the
  // stream must stay behind it.
  if (!record_pending) stream->seek_to(offset);
  const sheet_block& e = sheet_extents_[static_cast<size_t>(sheet)];
  // The stored bounds are inclusive and are clipped to the format's limits before they become
  // exclusive ends. The window is then reset to the whole sheet, so a narrower one has to be set
  // after this call.
  first_row = static_cast<uint32_t>(e.first_row);
  end_row = static_cast<uint32_t>(std::min(e.last_row, 8191)) + 1;
  first_column = e.first_column;
  end_column = std::min<int32_t>(e.last_column, 255) + 1;
  window_first_row = first_row;
  window_last_row = end_row - 1;
  window_first_column = static_cast<uint16_t>(first_column);
  window_last_column = static_cast<uint16_t>(end_column - 1);
  selected_sheet = sheet;
  sheet_start = offset;
  current_row = 0;
  ended_ = false;
  return true;
}

bool LotusWk3File::seek_row(uint32_t row) {
  if (current_row >= row) {
    restart_at(*this, sheet_start);
    // Without this, a sheet once read to its end would keep ending its rows at once after the
    // restart.
    ended_ = false;
  }
  read_rows_until(*this, row, [this] { return ended_; });
  return true;
}

bool LotusWk3File::read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& column, uint32_t row,
                             int32_t& flag) {
  flag = 0;
  kind = kCellEmpty;
  value = nullptr;
  length = 0;
  for (;;) {
    // The end is remembered in a flag here, as the record that showed it may be a valid cell of
    // another sheet.
    if (ended_) return row_ended(*this, column);
    if (record_pending) record_pending = false;
    else if (!read_record()) {
      ended_ = true;
      return row_ended(*this, column);
    }
    if (record_type == kNoRecord || record_type == 0x0001) {
      ended_ = true;
      return row_ended(*this, column);
    }
    if (record_type < 0x0014 || record_type > 0x0019) continue;
    const uint16_t r = record_u16(0);
    const uint8_t sheet = record_u8(2), c = record_u8(3);
    // A row below the window ends the sheet too, which relies on its records being in row order.
    // The record is not kept, since the next sheet is reached by its own offset.
    if (static_cast<int32_t>(sheet) != selected_sheet || r > window_last_row) {
      // Another sheet's cells: this sheet has ended.
      ended_ = true;
      return row_ended(*this, column);
    }
    if (r > row) {
      record_pending = true;
      record_pos = 0;
      return row_ended(*this, column);
    }
    if (r < row || c < window_first_column || c > window_last_column) continue;
    column = c;
    switch (record_type) {
      case 0x0016:
        if (label_cell(*this, 4, kind, value, length)) return true;
        continue;
      case 0x0017:
      case 0x0019:
        // The ten bytes are read straight from record_data, so their presence has to be checked
        // first.
        require_record_bytes(4, 10);
        error_or_number(*this, kind, value, extended_to_double(record_data + 4), false);
        return true;
      case 0x0018: error_or_number(*this, kind, value, wk3_small_number(record_u16(4)), false); return true;
      default: continue;
    }
  }
}

}  // namespace tabrix::io
