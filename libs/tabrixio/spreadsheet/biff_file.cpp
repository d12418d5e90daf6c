/*
 * Reads and writes spreadsheets stored as BIFF records. For reading, the constructor loads the
 * file into memory and parse_globals collects formats, sheets, names and shared strings;
 * select_sheet then moves to a sheet's first cell record and read_cell returns its cells row by
 * row. The methods share one current record with a position in it, and record_pending marks a
 * record that is loaded but still to be used. For writing, the constructor puts out a fixed
 * header, next_row and write_cell append cells, and finish_write fills in the extent and commits
 * the file.
 */
#include "libs/tabrixio/spreadsheet/biff_file.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "libs/common/encodings/code_page_text.h"
#include "libs/common/messages/host_channel.h"
#include "libs/common/streams/ram_file.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/format_table.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/storage/compound_file.h"

using tabrix::common::append_code_page_byte;
using tabrix::common::append_utf16;
using tabrix::common::utf8_to_code_page_1252;

namespace tabrix::io {
namespace {

namespace fs = std::filesystem;

// Record type that carries on the data of the record before it.
constexpr uint16_t kContinue = 0x003C;

// Indexed by the one-character code that read_name finds in place of a built-in name, so code 6
// gives Print_Area. The order must not change.
constexpr const char* kBuiltinNames[14] = {"Consolidate_Area", "Auto_Open",    "Auto_Close",    "Extract",
                                           "Database",         "Criteria",     "Print_Area",    "Print_Titles",
                                           "Recorder",         "Data_Form",    "Auto_Activate", "Auto_Deactivate",
                                           "Sheet_Title",      "_FilterDatabase"};

constexpr const char* kWrittenFormats[32] = {
    "General", "0", "0.00", "#,##0", "#,##0.00", "\"$\"#,##0;\\-\"$\"#,##0", "\"$\"#,##0;[Red]\\-\"$\"#,##0",
    "\"$\"#,##0.00;\\-\"$\"#,##0.00", "\"$\"#,##0.00;[Red]\\-\"$\"#,##0.00", "0%", "0.00%", "0.00E+00", "#\\ ?/?",
    "#\\ ?" "?/??", "d/mm/yyyy", "d\\-mmm\\-yy", "d\\-mmm", "mmm\\-yy", "h:mm\\ AM/PM", "h:mm:ss\\ AM/PM", "h:mm",
    "h:mm:ss", "d/mm/yyyy\\ h:mm", "#,##0.000_ ;[Red]\\-#,##0.000\\ ", "#,##0;\\-#,##0", "#,##0;[Red]\\-#,##0",
    "#,##0.00;\\-#,##0.00", "#,##0.00;[Red]\\-#,##0.00", "##0.0E+0", "mm:ss", "@", "yyyy-mm-dd"};

// Record types at which read_cell stops looking for cells. It leaves such a record pending, so
// that calls for later rows end at once too.
bool is_cell_table_end(uint16_t type) {
  switch (type) {
    case 0x000A: case 0x001C: case 0x001D: case 0x003D: case 0x005D: case 0x00EC: case 0x01B6: case 0x023E:
      return true;
    default: return false;
  }
}

// Returns the BIFF bytes either from the workbook stream of a compound file or from a plain file,
// so the constructor need not know which it was.
std::string load_source(const std::string& path) {
  if (is_storage_file(path)) {
    compound_file_stream s(path, "Workbook", "Book");
    std::string bytes(static_cast<size_t>(s.size()), '\0');
    s.read_exact(bytes.data(), s.size());
    return bytes;
  }
  std::error_code ec;
  const fs::path p(path);
  if (!fs::exists(p, ec)) {
    // A missing folder gives 105 and a missing file 104. A bare file name has no parent path and
    // always gives 104.
    if (p.has_parent_path() && !fs::exists(p.parent_path(), ec)) raise(105, path);
    raise(104, path);
  }
  std::ifstream in(path, std::ios::binary);
  // The file exists but cannot be opened.
  if (!in) raise(101, path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Before type 0x0809 the version is in the high byte of the record type: 0x0009 gives (0 + 4) / 2
// = 2, 0x0209 gives 3 and 0x0409 gives 4. Later files state it in a field, where 0x0500 is split
// into 5 and 7 by year and build. An unknown version becomes 999, which passes the ">= 5" tests
// but not the "== 8" ones.
int32_t biff_version_from_bof(uint16_t type, uint16_t version, uint16_t build, uint16_t year) {
  if (type != 0x0809) return ((type >> 8) + 4) / 2;
  if (version == 0x0500) return year < 1994 || build == 2412 || build == 3218 || build == 3321 ? 5 : 7;
  if (version == 0x0600) return 8;
  return 999;
}

// Unpacks a number held in 32 bits. Bit 1 tells a 30-bit signed integer from the top 30 bits of a
// double, and bit 0 says that the value was multiplied by 100.
double rk_to_double(uint32_t rk) {
  double v;
  if (rk & 2) {
    // The cast to a signed type comes before the shift so that negative integers keep their sign.
    v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t bits = uint64_t{rk & 0xFFFFFFFCu} << 32;
    std::memcpy(&v, &bits, 8);
  }
  return rk & 1 ? v / 100 : v;
}

// Looks for a 32-bit form that gives back exactly x, first for x and then for x * 100, and returns
// false if the full 8 bytes are needed. For 1.23 the second pass finds 123, whose double has an
// empty lower half, and yields 0x405EC001.
bool double_to_rk(double x, uint32_t& rk) {
  for (uint32_t m = 0; m < 2; ++m) {
    const double y = m ? x * 100 : x;
    uint64_t bits;
    std::memcpy(&bits, &y, 8);
    // The packed form drops the low 34 bits of the double, so they must all be zero.
    if ((bits & 0xFFFFFFFFull) == 0 && ((bits >> 32) & 3) == 0) {
      rk = static_cast<uint32_t>(bits >> 32) + m;
      if (rk_to_double(rk) == x) return true;
    }
    // The range of a 30-bit signed integer. 1048575 has too many mantissa bits for the form above
    // and is stored here as 1048575 * 4 + 2 = 4194302.
    if (y >= -536870912.0 && y <= 536870911.0) {
      const double n = std::floor(y + 0.5);
      if (n == y) {
        rk = static_cast<uint32_t>(static_cast<int32_t>(n) * 4 + 2) + m;
        // The value read back must be the value written.
        if (rk_to_double(rk) == x) return true;
      }
    }
  }
  return false;
}

// Judges a format by its first significant character, after leading escapes, one bracketed part
// and one quoted part. "d/mm/yyyy" is a date, while "[Red]0.00" leaves '0' and is not.
bool is_biff_date_format(const std::string& raw) {
  std::string t;
  for (char c : raw) t.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  size_t i = 0;
  // A backslash and the character it escapes are passed over together, so an escaped letter is not
  // taken for a date code.
  auto skip_escapes = [&] {
    while (i + 1 < t.size() && t[i] == '\\') i += 2;
  };
  skip_escapes();
  if (i < t.size() && t[i] == '[') {
    const size_t close = t.find(']', i);
    // An unclosed bracket, like an unclosed quote below, makes the format count as a number
    // format.
    if (close == std::string::npos) return false;
    i = close + 1;
  }
  if (i < t.size() && t[i] == '"') {
    const size_t close = t.find('"', i + 1);
    if (close == std::string::npos) return false;
    i = close + 1;
    skip_escapes();
  }
  return i < t.size() && std::strchr("DHMSY", t[i]) != nullptr;
}

XLFile::XLFile(const std::string& raw_path, int32_t open_mode, bool write, bool stored_extent)
    : stored_extent_(stored_extent) {
  std::string path = raw_path;
  while (!path.empty() && path.front() == ' ') path.erase(0, 1);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  if (is_data_source_name(path)) raise(1518);
  if (write) {
    std::error_code ec;
    // Mode 0 needs an existing target, so a missing one is reported before any output is set up.
    if (open_mode == 0 && !fs::exists(path, ec)) raise(104, path);
    // Output goes to a temporary file, and the target is replaced only by the commit in
    // finish_write.
    output_ = std::make_unique<common::replacement_file>(common::work_string(std::string_view(path)),
                                                         open_mode != 1);
    attach_stream(&output_->stream(), true, path, false);
    max_columns = 256;
    max_rows = 65536;
    max_text_length = 255;
    biff_version_ = 3;
    // The extent starts inside out, with the first row and column at their maximum and the ends at
    // 0, so that min and max can narrow it as cells arrive. If no row is added it stays inverted,
    // which finish_write recognises.
    first_row = 65535;
    end_row = 0;
    first_column = 255;
    end_column = 0;
    data_start = 0;
    write_header();
    return;
  }
  const std::string bytes = load_source(path);
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  // The file must begin with one of the record types 0x0009, 0x0209, 0x0409 or 0x0809, stored low
  // byte first.
  if (bytes.size() < 4 || b[0] != 0x09 || (b[1] != 0 && b[1] != 2 && b[1] != 4 && b[1] != 8)) raise(1500, path);
  auto* memory = new common::ram_file(common::work_string(std::string_view(path)), static_cast<int64_t>(bytes.size()), 1);
  attach_stream(memory, false, path, true);
  memory->write(bytes.data(), static_cast<int32_t>(bytes.size()));
  memory->seek_to(0);
  max_columns = 256;
  max_rows = 65536;
  max_text_length = 32767;
  // parse_globals examines the current record before it reads another, so the first one has to be
  // loaded here.
  read_record();
  parse_globals();
  // A file with a sheet list has no cells at this point, and select_sheet finds them by offset.
  // Without a list, parse_globals has stopped right behind the extent record, where the only
  // sheet's cells begin.
  data_start = sheet_count > 0 ? -1 : current_record_start();
  sheet_start = data_start;
}

// Finishes a file the caller did not finish. Exceptions must not leave a destructor, and since
// finish_write sets finished_ first, an attempt that already failed is not repeated here.
XLFile::~XLFile() {
  if (write_mode && !finished_) {
    try {
      finish_write();
    } catch (const db_exception&) {
      // The temporary file is removed; the target keeps what it held.
    }
  }
}

// Used where data must go on: the end of the file or any other record type in its place is an
// error.
void XLFile::continue_record() {
  if (!read_record() || record_type != kContinue) raise(1530, path);
}

// Skips bytes that may spread over several continuation records. The count is 64-bit because four
// bytes for each of up to 65535 runs plus a 32-bit extension size can exceed 32 bits.
void XLFile::skip_across(uint64_t bytes) {
  while (bytes > 0) {
    if (record_pos >= record_length) continue_record();
    const uint64_t n = std::min<uint64_t>(bytes, static_cast<uint64_t>(record_length - record_pos));
    record_pos += static_cast<int32_t>(n);
    bytes -= n;
  }
}

// Reads count characters, not bytes, from record_pos into UTF-8, moving into continuation records
// as needed. With biff8_options an options byte comes first, and its bits tell of 16-bit
// characters, formatting runs and an extension.
std::string XLFile::read_biff_string(uint32_t count, bool biff8_options) {
  std::string out;
  bool wide = false;
  uint32_t runs = 0, extension = 0;
  if (biff8_options) {
    if (record_pos >= record_length) continue_record();
    const uint8_t options = record_u8(record_pos++);
    wide = options & 1;
    // The run count is stored before the extension size, so the two reads must keep this order.
    if (options & 8) runs = record_u16(record_pos), record_pos += 2;
    if (options & 4) extension = record_u32(record_pos), record_pos += 4;
  }
  // UTF-16 units are gathered and converted together, so a surrogate pair split between two
  // records stays whole.
  std::vector<uint16_t> units;
  for (uint32_t i = 0; i < count; ++i) {
    if (record_pos >= record_length) {
      continue_record();
      // A continued string may change its character width.
      if (biff8_options) wide = record_u8(record_pos++) & 1;
    }
    if (wide) {
      units.push_back(record_u16(record_pos));
      record_pos += 2;
    } else {
      const uint8_t c = record_u8(record_pos++);
      // A narrow BIFF8 character is the low byte of a UTF-16 unit. In older files it is a byte of
      // the workbook's code page.
      if (biff8_options || code_page_ == 1200) {
        units.push_back(c);
      } else {
        if (!units.empty()) append_utf16(out, units.data(), units.size()), units.clear();
        append_code_page_byte(out, c, code_page_);
      }
    }
  }
  if (!units.empty()) append_utf16(out, units.data(), units.size());
  // The runs and the extension stand behind the characters. Passing over them leaves record_pos at
  // the next string, which read_sst relies on.
  if (biff8_options) skip_across(uint64_t{runs} * 4 + extension);
  return out;
}

// Records whether a format number shows dates. The flag is only ever set here, so a later text
// cannot take it back.
void XLFile::register_number_format(int32_t index, const std::string& text) {
  if (index < 0 || index > 0xFFFF) return;
  if (static_cast<size_t>(index) >= format_is_date_.size()) {
    const size_t old = format_is_date_.size();
    // Doubling keeps the number of resizes low: index 164 gives 328 entries. The second bound
    // covers index 0, which would otherwise give none.
    format_is_date_.resize(std::max<size_t>(static_cast<size_t>(index) * 2, static_cast<size_t>(index) + 1), 0);
    // From version 5 on, the built-in numbers 14 to 22 and 45 to 47 are dates even when the file
    // gives no text for them, so new entries in those ranges start as dates.
    if (biff_version_ >= 5)
      for (size_t i = old; i < format_is_date_.size(); ++i)
        if ((i >= 14 && i <= 22) || (i >= 45 && i <= 47)) format_is_date_[i] = 1;
  }
  if (is_biff_date_format(text)) format_is_date_[static_cast<size_t>(index)] = 1;
}

// Goes from the cell's XF number to a format number and on to the date flag. Numbers outside
// either table mean a plain number.
bool XLFile::xf_is_date(uint32_t xf) const {
  if (format_is_date_.empty() || xf >= xf_formats_.size()) return false;
  const uint16_t f = xf_formats_[xf];
  return f < format_is_date_.size() && format_is_date_[f] == 1;
}

void XLFile::read_format() {
  int32_t index;
  std::string text;
  record_pos = 0;
  if (biff_version_ >= 5) {
    index = record_u16(0);
    if (biff_version_ == 8) {
      const uint16_t n = record_u16(2);
      record_pos = 4;
      text = read_biff_string(n, true);
    } else {
      const uint8_t n = record_u8(2);
      record_pos = 3;
      text = read_biff_string(n, false);
    }
  } else {
    // Before version 5 the record has no format number, so its position among the format records
    // serves as one. Version 4 has two more bytes in front of the length.
    index = format_count_++;
    record_pos = biff_version_ == 4 ? 2 : 0;
    const uint8_t n = record_u8(record_pos++);
    text = read_biff_string(n, false);
  }
  register_number_format(index, text.substr(0, 128));
}

// From version 5 on the record gives the sheet's offset, kind and name. Earlier ones hold the name
// alone, leaving offset and kind at 0.
void XLFile::read_boundsheet() {
  std::string name;
  int64_t offset = 0;
  uint8_t kind = 0;
  if (biff_version_ >= 5) {
    offset = record_u32(0);
    kind = record_u8(5);
    const uint8_t n = record_u8(6);
    record_pos = 7;
    name = read_biff_string(n, biff_version_ == 8);
  } else {
    const uint8_t n = record_u8(0);
    record_pos = 1;
    name = read_biff_string(n, false);
  }
  if (name.size() > 200) name.resize(200);
  if (name.empty()) name = "Sheet1";
  add_sheet_entry(name, offset, kind);
}

// Builds the table through which BIFF8 formulas name sheets. Every reference gets an entry, -1 if
// it is not a single sheet of this workbook, because parse_name_formula looks it up by position.
void XLFile::read_externsheet() {
  if (biff_version_ != 8) return;
  uint32_t count = record_u16(0);
  record_pos = 2;
  for (uint32_t i = 0; i < count; ++i) {
    // An entry of six bytes is never split: the list may go on in another record only when this
    // one is used up exactly.
    if (record_length - record_pos < 6) {
      if (record_pos < record_length) raise_format();
      continue_record();
    }
    const uint16_t book = record_u16(record_pos), first = record_u16(record_pos + 2), last = record_u16(record_pos + 4);
    record_pos += 6;
    // Looks up the workbook flags collected from earlier records, so those must have been read
    // before this one.
    const bool own = book < supbook_external_.size() && supbook_external_[book] == 0;
    externsheet_sheets_.push_back(own && first == last && first < sheet_count ? first : -1);
  }
}

// Accepts a name whose formula begins with a cell or an area reference and returns inclusive row
// and column bounds. It reads at fixed offsets and leaves record_pos where it was.
bool XLFile::parse_name_formula(int32_t size, int32_t& sheet, int32_t& fr, int32_t& lr, int32_t& fc, int32_t& lc) {
  if (size <= 0) return false;
  const int32_t start = record_pos;
  require_record_bytes(start, size);
  const uint8_t token = record_u8(start);
  int32_t p = start + 1;
  sheet = 0;
  if (biff_version_ <= 4) {
    if (token == 0x2C) {
      // In versions before 8 the row takes 14 bits and the upper two bits are flags, which must be
      // masked off.
      fr = lr = record_u16(p) & 0x3FFF;
      fc = lc = record_u8(p + 2);
    } else if (token == 0x2D) {
      fr = record_u16(p) & 0x3FFF;
      lr = record_u16(p + 2) & 0x3FFF;
      fc = record_u8(p + 4);
      lc = record_u8(p + 5);
    } else {
      return false;
    }
  } else if (biff_version_ == 8) {
    if (token != 0x3A && token != 0x3B) return false;
    const uint16_t ref = record_u16(p);
    if (ref >= externsheet_sheets_.size() || externsheet_sheets_[ref] < 0) return false;
    sheet = externsheet_sheets_[ref];
    if (token == 0x3A) {
      fr = lr = record_u16(p + 2);
      fc = lc = record_u16(p + 4) & 0xFF;
    } else {
      fr = record_u16(p + 2);
      lr = record_u16(p + 4);
      fc = record_u16(p + 6) & 0xFF;
      lc = record_u16(p + 8) & 0xFF;
    }
  } else {
    if (token != 0x3A && token != 0x3B) return false;
    if (record_u16(p) < 0x1000) return false;
    // The reference may span sheets, but a name is kept only when it starts and ends on the same
    // one. The cell bounds follow after 14 bytes.
    const uint16_t first = record_u16(p + 10), last = record_u16(p + 12);
    if (first != last) return false;
    sheet = first;
    p += 14;
    if (token == 0x3A) {
      fr = lr = record_u16(p) & 0x3FFF;
      fc = lc = record_u8(p + 2);
    } else {
      fr = record_u16(p) & 0x3FFF;
      lr = record_u16(p + 2) & 0x3FFF;
      fc = record_u8(p + 4);
      lc = record_u8(p + 5);
    }
  }
  // Reversed bounds and sheets beyond the list are refused. A file without a sheet list has
  // nothing to check the sheet against.
  return fr <= lr && fc <= lc && (sheet_count == 0 || sheet < sheet_count);
}

void XLFile::read_name() {
  const uint8_t length = record_u8(3);
  int32_t formula_size;
  if (biff_version_ == 2) {
    formula_size = record_u8(4);
    record_pos = 5;
  } else {
    formula_size = record_u16(4);
    record_pos = biff_version_ <= 4 ? 6 : 14;
  }
  std::string name;
  if (biff_version_ == 8) {
    name = read_biff_string(length, true);
  } else {
    require_record_bytes(record_pos, length);
    name = read_biff_string(length, false);
  }
  // Built-in names are stored as one character from 0 to 13. They must be replaced before the next
  // test, which drops names that begin with a blank or a control character.
  if (name.size() == 1 && static_cast<uint8_t>(name[0]) <= 13) name = kBuiltinNames[static_cast<uint8_t>(name[0])];
  int32_t sheet, fr, lr, fc, lc;
  if (!name.empty() && static_cast<uint8_t>(name[0]) > ' ' && parse_name_formula(formula_size, sheet, fr, lr, fc, lc))
    add_name(name, sheet, fr, lr, fc, lc);
}

// Loads the shared strings that cells refer to by index. Returns true when the record after the
// table is already loaded, so that parse_globals does not read past it.
bool XLFile::read_sst() {
  const uint32_t unique = record_u32(4);
  record_pos = 8;
  // The count comes from the file, so the advance reservation is limited to 65536 entries; the
  // list still grows beyond that if the strings are there.
  sst_.reserve(std::min<uint32_t>(unique, 1u << 16));
  for (uint32_t i = 0; i < unique; ++i) {
    // A string's length field is not split between records, so fewer than two remaining bytes mean
    // that the next string starts in a continuation record.
    if (record_length - record_pos < 2) {
      if (!read_record()) return true;
      if (record_type != kContinue) return true;  // the table ends early: the next record is loaded
    }
    const uint16_t n = record_u16(record_pos);
    record_pos += 2;
    sst_.push_back(read_biff_string(n, biff_version_ == 8));
  }
  return false;
}

// Handles records from the current one up to the extent record or the end of the section, and
// leaves the record after it loaded. It runs once for the workbook and again in select_sheet for
// each sheet's opening records.
void XLFile::parse_globals() {
  for (;;) {
    bool loaded = false;
    switch (record_type) {
      case kNoRecord: return;
      case 0x0000:
      case 0x0200: {
        uint32_t fr, er;
        uint16_t fc, ec;
        // BIFF8 stores rows in 32 bits, which moves the columns to offsets 8 and 10; the other
        // versions use four 16-bit words.
        if (biff_version_ == 8 && record_length >= 14) {
          fr = record_u32(0), er = record_u32(4), fc = record_u16(8), ec = record_u16(10);
        } else {
          fr = record_u16(0), er = record_u16(2), fc = record_u16(4), ec = record_u16(6);
        }
        // Rows out of order together with a column count mean an unusable extent, so the largest
        // one is assumed and no cell is left out.
        if (er <= fr && ec != 0) fr = 0, er = 65538, fc = 0, ec = 258;
        // The extent never reaches past the format's limits, whatever the file claims.
        first_row = std::min<uint32_t>(fr, 65536);
        end_row = std::min<uint32_t>(er, 65538);
        first_column = std::min<int32_t>(fc, 256);
        end_column = std::min<int32_t>(ec, 258);
        // Loads the first record behind the extent, whose start the callers take as the start of
        // the cells.
        read_record();
        return;
      }
      case 0x0009:
      case 0x0209:
      case 0x0409:
      case 0x0809:
        // The version is set by the first such record alone; those that open the single sheets do
        // not change it.
        if (biff_version_ == -1) {
          const uint16_t version = record_length >= 2 ? record_u16(0) : 0;
          const uint16_t build = record_length >= 6 ? record_u16(4) : 0;
          const uint16_t year = record_length >= 8 ? record_u16(6) : 0;
          biff_version_ = biff_version_from_bof(record_type, version, build, year);
        }
        break;
      case 0x000A: read_record(); return;
      case 0x000B:
      case 0x020B: {
        // Rows are found by reading from the sheet's first cell record; the index is not needed.
        break;
      }
      // Reserves one entry per announced reference, all marked as unusable.
      case 0x0016: externsheet_sheets_.assign(record_u16(0), -1); break;
      case 0x0017: read_externsheet(); break;
      case 0x0018:
      case 0x0218: read_name(); break;
      case 0x001E:
      case 0x041E: read_format(); break;
      case 0x0022: date1904_ = record_u16(0) != 0; break;
      case 0x003D: default_sheet = biff_version_ >= 5 ? record_u16(10) : 0; break;
      case 0x0042: code_page_ = record_u16(0); break;
      case 0x0043:
      case 0x0243:
      case 0x0443:
      case 0x00E0:
        // The entries are added in file order, so their position is the XF number a cell gives.
        // The format number is six bits in version 2, a byte in 3 and 4, and a word from 5 on.
        if (biff_version_ == 2) xf_formats_.push_back(record_u8(2) & 0x3F);
        else if (biff_version_ <= 4) xf_formats_.push_back(record_u8(1));
        else xf_formats_.push_back(record_u16(2));
        break;
      case 0x0085: read_boundsheet(); break;
      case 0x00FC: loaded = read_sst(); break;
      // The value 0x0401 marks the workbook itself, stored as 0; everything else counts as
      // external.
      case 0x01AE: supbook_external_.push_back(record_u16(0) != 0 && record_u16(2) == 0x0401 ? 0 : 1); break;
      default: break;
    }
    if (!loaded) read_record();
  }
}

// Decides from a sheet's opening records without reading cells. It moves the shared stream and
// drops the current record, so seek_row or select_sheet has to follow before cells are read again.
bool XLFile::is_sheet_empty(int32_t sheet) {
  // A file without a sheet list has just sheet 0, which is treated as not empty.
  if (sheet_count == 0) return sheet != 0;
  if (sheet < 0 || sheet >= sheet_count || sheet_kinds[static_cast<size_t>(sheet)] != 0) return true;
  const int64_t offset = sheet_offsets[static_cast<size_t>(sheet)];
  stream->seek(0, 2);
  if (offset < 0 || offset >= stream->tell()) return true;
  stream->seek_to(offset);
  record_type = kNoRecord;
  record_pending = false;
  mul_last_column_ = -1;
  const bool biff8 = biff_version_ == 8;
  while (read_record()) {
    if (record_type == 0x000A) return true;
    // The index record gives the first row and the row after the last, so equal values mean no
    // rows.
    if (record_type == 0x000B || record_type == 0x020B) {
      const uint32_t fr = biff8 ? record_u32(4) : record_u16(4), er = biff8 ? record_u32(8) : record_u16(6);
      if (fr == er) return true;
    }
    if (record_type == 0x0000 || record_type == 0x0200) {
      const uint32_t fr = biff8 ? record_u32(0) : record_u16(0), er = biff8 ? record_u32(4) : record_u16(2);
      // A DIMENSIONS whose rows are out of order says nothing: the sheet is read.
      return fr == 0 && er == 0;
    }
  }
  return true;
}

// Makes a sheet current and places the stream at its first cell. Returns false for a number
// outside the list or a sheet that is not of kind 0.
bool XLFile::select_sheet(int32_t sheet) {
  if (write_mode) {
    // The one sheet being written; the stream stays where the writer is.
    selected_sheet = 0;
    return true;
  }
  if (sheet_count == 0) {
    selected_sheet = 0;
    sheet_start = data_start;
    rewind_sheet();
    mul_last_column_ = -1;
    return true;
  }
  // The extent and the window of the current sheet are kept, and only the reading position goes
  // back.
  if (sheet == selected_sheet && sheet >= 0) {
    rewind_sheet();
    mul_last_column_ = -1;
    return true;
  }
  // The old state is cleared before the checks, so after a refusal or an error no sheet counts as
  // selected.
  selected_sheet = -1;
  sheet_start = 0;
  first_row = end_row = 0;
  first_column = end_column = 0;
  // The window opens to the whole sheet, which drops limits set for the previous one.
  window_first_row = 0;
  window_last_row = 0xFFFFFFFFu;
  window_first_column = 0;
  window_last_column = 65535;
  if (sheet < 0 || sheet >= sheet_count || sheet_kinds[static_cast<size_t>(sheet)] != 0) return false;
  const int64_t offset = sheet_offsets[static_cast<size_t>(sheet)];
  stream->seek(0, 2);
  if (offset < 0 || offset >= stream->tell()) raise_format();
  stream->seek_to(offset);
  record_type = kNoRecord;
  mul_last_column_ = -1;
  read_record();
  parse_globals();
  selected_sheet = sheet;
  sheet_start = record_type == kNoRecord ? stream->tell() : current_record_start();
  // parse_globals has already loaded the first record behind the extent. Unless it is marked as
  // pending, read_cell would read past it and lose a cell.
  record_pending = record_type != kNoRecord;
  return true;
}

// Always returns to the start of the sheet, whatever the row, because read_cell itself passes over
// the cells of earlier rows.
bool XLFile::seek_row(uint32_t row) {
  if (write_mode) return true;
  stream->seek_to(sheet_start);
  record_type = kNoRecord;
  record_length = 0;
  record_pos = 0;
  record_pending = false;
  mul_last_column_ = -1;
  return true;
}

// The value pointer refers to a member that the next numeric cell overwrites, so callers must use
// it before reading on.
void XLFile::number_cell(int32_t& kind, const void*& value, double v, uint32_t xf) {
  if (xf_is_date(xf)) {
    number_value = serial_to_day_number(v, date1904_);
    kind = kCellDate;
  } else {
    number_value = v;
    kind = kCellNumber;
  }
  value = &number_value;
}

// Returns the next filled cell of the row inside the window, or false at the end of the row with
// column just past the window. Rows must be asked for in ascending order: cells of rows before the
// requested one are dropped until seek_row starts again.
bool XLFile::read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& column, uint32_t row,
                       int32_t&) {
  kind = kCellEmpty;
  value = nullptr;
  length = 0;
  auto end_row_here = [&] {
    column = window_last_column + 1;
    return false;
  };
  for (;;) {
    if (mul_last_column_ >= 0) {
      // The next column of the MULRK record in progress.
      if (static_cast<int32_t>(mul_column_) > mul_last_column_) {
        mul_last_column_ = -1;
        continue;
      }
      if (mul_row_ != row) {
        // The record belongs to a later row, so it stays in progress for the call that asks for
        // that row.
        if (mul_row_ > row) return end_row_here();
        mul_last_column_ = -1;
        continue;
      }
      const uint32_t c = mul_column_++;
      // Behind the row and first column each cell takes six bytes, a format word and the packed
      // number. For first column 2, column 4 lies at 4 + 2 * 6 = 16.
      const int32_t at = 4 + static_cast<int32_t>(c - record_u16(2)) * 6;
      if (c < window_first_column || c > window_last_column) continue;
      column = static_cast<int32_t>(c);
      number_cell(kind, value, rk_to_double(record_u32(at + 2)), record_u16(at));
      return true;
    }
    if (record_pending) {
      record_pending = false;
    } else if (!read_record()) {
      record_pending = true;
      return end_row_here();
    }
    const uint16_t type = record_type;
    if (type == kNoRecord || is_cell_table_end(type)) {
      record_pending = true;
      return end_row_here();
    }
    // BIFF2 cells carry three attribute bytes; FORMULA keeps its type 0x0006 in BIFF5 and later.
    const bool biff2_cell = (type >= 0x0002 && type <= 0x0005) || (type == 0x0006 && biff_version_ == 2);
    const bool cell = biff2_cell || type == 0x0203 || type == 0x0204 || type == 0x00D6 || type == 0x0205 ||
                      type == 0x0006 || type == 0x0206 || type == 0x0406 || type == 0x00BD || type == 0x00FD ||
                      type == 0x027E;
    if (!cell || record_length < 4) continue;
    const uint16_t r = record_u16(0), c = record_u16(2);
    // Nothing after this row can be in the window. The record is marked as none and left pending,
    // so later calls end without reading further.
    if (r > window_last_row) {
      record_type = kNoRecord;
      record_pending = true;
      return end_row_here();
    }
    // The first cell of a later row has been reached; it is kept for the call that asks for that
    // row.
    if (r > row) {
      record_pending = true;
      record_pos = 0;
      return end_row_here();
    }
    if (r < row) continue;
    if (type == 0x00BD) {
      mul_row_ = r;
      mul_column_ = c;
      // Six bytes of row, first and last column surround the cells. A length of 24 holds (24 - 6)
      // / 6 = 3 cells, so with first column 2 the last is 2 + 3 - 1 = 4, which the record's last
      // word must confirm.
      if (record_length < 12 || (record_length - 6) % 6 != 0) raise_format();
      mul_last_column_ = c + (record_length - 6) / 6 - 1;
      if (record_u16(record_length - 2) != mul_last_column_) raise_format();
      continue;
    }
    if (c < window_first_column || c > window_last_column) continue;
    const uint32_t xf = biff2_cell ? (record_u8(4) & 0x3F) : record_u16(4);
    const int32_t v = biff2_cell ? 7 : 6;  // where the value starts
    column = c;
    switch (type) {
      case 0x0002: number_cell(kind, value, record_u16(v), xf); return true;
      case 0x0003:
      case 0x0203: number_cell(kind, value, record_f64(v), xf); return true;
      case 0x027E: number_cell(kind, value, rk_to_double(record_u32(v)), xf); return true;
      case 0x0004:
      case 0x0204:
      case 0x00D6: {
        uint32_t n;
        if (type == 0x0004) {
          n = record_u8(v);
          record_pos = v + 1;
        } else {
          n = record_u16(v);
          record_pos = v + 2;
        }
        text_buffer = read_biff_string(n, biff_version_ == 8);
        // An empty text counts as no cell, and the search goes on in the same row.
        if (text_buffer.empty()) continue;
        kind = kCellText;
        value = text_buffer.data();
        length = static_cast<int32_t>(text_buffer.size());
        return true;
      }
      case 0x0005:
      case 0x0205: {
        const uint8_t b = record_u8(v), flag = record_u8(v + 1);
        // Error codes are moved up by 2000, and write_cell takes the same amount off again.
        int_value = flag == 0 ? b : 2000 + b;
        kind = flag == 0 ? kCellBoolean : kCellError;
        value = &int_value;
        return true;
      }
      case 0x00FD: {
        const uint32_t index = record_u32(v);
        if (index >= sst_.size() || sst_[index].empty()) continue;
        kind = kCellText;
        value = sst_[index].data();
        length = static_cast<int32_t>(sst_[index].size());
        return true;
      }
      default: {  // FORMULA: the cached result
        require_record_bytes(v, 8);
        const uint8_t* res = record_data + v;
        // Two 0xFF bytes at the top mark a result that is not a number; the first byte then tells
        // text, boolean and error apart.
        if (res[6] == 0xFF && res[7] == 0xFF) {
          if (res[0] == 1 || res[0] == 2) {
            int_value = res[0] == 1 ? res[2] : 2000 + res[2];
            kind = res[0] == 1 ? kCellBoolean : kCellError;
            value = &int_value;
            return true;
          }
          if (res[0] != 0) continue;
          // A text result follows in a STRING record; only the records that may stand between
          // are passed over, so no cell is lost.
          while (read_record()) {
            if (record_type == 0x0007 || record_type == 0x0207) {
              uint32_t n;
              if (record_type == 0x0007) n = record_u8(0), record_pos = 1;
              else n = record_u16(0), record_pos = 2;
              text_buffer = read_biff_string(n, biff_version_ == 8);
              if (text_buffer.empty()) break;
              kind = kCellText;
              value = text_buffer.data();
              length = static_cast<int32_t>(text_buffer.size());
              return true;
            }
            if (record_type != 0x04BC && record_type != 0x0221 && record_type != 0x0236 && record_type != kContinue) {
              // No text came, and this record may be the next cell, so it is kept for the next
              // round of the loop.
              record_pending = true;
              break;
            }
          }
          continue;
        }
        const double x = record_f64(v);
        // A formula made up of one call of function 10 with a cached 0 is returned as the error NA
        // instead of a number. The 25 bytes are 20 before the formula size, 2 for the size and 3
        // for the token.
        if (x == 0 && biff_version_ >= 5 && record_length >= 25 && record_u16(20) == 3) {
          const uint8_t token = record_u8(22);
          if ((token == 0x21 || token == 0x41 || token == 0x61) && record_u16(23) == 10) {
            int_value = kCellErrorNA;
            kind = kCellError;
            value = &int_value;
            return true;
          }
        }
        number_cell(kind, value, x, xf);
        return true;
      }
    }
  }
}

// Writes the records that come before the cells, the same for each file: settings, fonts, formats,
// cell formats and an empty extent.
void XLFile::write_header() {
  auto record = [&](uint16_t type, std::initializer_list<uint16_t> words) {
    begin_record(type);
    for (uint16_t w : words) put_u16(w);
    write_record();
  };
  auto real = [&](uint16_t type, double v) {
    begin_record(type);
    put_f64(v);
    write_record();
  };
  record(0x0209, {0x0000, 0x0010, 0x0000});
  // Must agree with the code page into which write_cell converts texts.
  record(0x0042, {1252});
  record(0x000D, {1});
  record(0x000C, {50});
  record(0x000F, {1});
  record(0x0011, {0});
  real(0x0010, 0.001);
  record(0x005F, {1});
  record(0x000E, {1});
  record(0x0022, {0});
  record(0x002A, {0});
  record(0x002B, {0});
  record(0x0082, {0});
  record(0x0080, {0, 0, 0, 0});
  record(0x0225, {0, 255});
  for (int i = 0; i < 4; ++i) {
    begin_record(0x0231);
    put_u16(200);
    put_u16(0);
    put_u16(0x7FFF);
    put_u8(5);
    put_bytes("Arial", 5);
    write_record();
  }
  begin_record(0x0014);
  write_record();
  begin_record(0x0015);
  write_record();
  record(0x0083, {0});
  record(0x0084, {0});
  real(0x0026, 0.75);
  real(0x0027, 0.75);
  real(0x0028, 1.0);
  real(0x0029, 1.0);
  record(0x0040, {0});
  // The order of the table gives the format numbers. The length has to fit in one byte.
  for (const char* f : kWrittenFormats) {
    begin_record(0x001E);
    const uint8_t n = static_cast<uint8_t>(std::strlen(f));
    put_u8(n);
    put_bytes(f, n);
    write_record();
  }
  record(0x0019, {0});
  struct xf_row {
    uint8_t font, format, type, attributes;
    uint16_t alignment;
  };
  // Cells refer to these rows by number: write_cell uses 0 for ordinary values and 17 for dates.
  // Rows 16 and 17 both use format 31, and row 16 is the one the "Date" style below names.
  for (int i = 0; i < 18; ++i) {
    xf_row x{0, 0, 0xF5, 0xF4, 0xFFF0};
    if (i == 0) x.attributes = 0x00;
    if (i == 1 || i == 2) x.font = 1;
    if (i == 3 || i == 4) x.font = 2;
    if (i == 15) x = {0, 0, 0x01, 0x00, 0x0000};
    if (i == 16) x = {1, 31, 0xF5, 0xF8, 0xFFF0};
    if (i == 17) x = {0, 31, 0x01, 0x00, 0x0100};
    begin_record(0x0243);
    put_u8(x.font);
    put_u8(x.format);
    put_u8(x.type);
    put_u8(x.attributes);
    put_u16(x.alignment);
    put_u16(0xCE00);
    put_u32(0);
    write_record();
  }
  begin_record(0x0293);
  put_u16(0x8000);
  put_u8(0);
  put_u8(0xFF);
  write_record();
  begin_record(0x0293);
  put_u16(16);
  put_u8(4);
  put_bytes("Date", 4);
  write_record();
  record(0x0055, {10});
  // The extent is not known yet. The five words hold its place and are overwritten by finish_write
  // with a record of the same size.
  dimensions_pos_ = stream->tell();
  record(0x0200, {0, 0, 0, 0, 0});
}

// Must be called before the cells of each row. end_row is one past the last row, and a row without
// cells widens the extent as well.
bool XLFile::next_row() {
  if (!write_mode) return false;
  ++current_row;
  first_row = std::min(first_row, current_row);
  end_row = std::max(end_row, current_row + 1);
  return true;
}

// Appends one cell to the current row. Returns false for a column outside the window, a row beyond
// 65535 or an unknown kind; an empty value writes nothing but still succeeds and widens the column
// extent.
bool XLFile::write_cell(int32_t kind, const void* value, int32_t length, int32_t column, const uint8_t*, int32_t) {
  if (!write_mode || column < window_first_column || column > window_last_column) return false;
  if (current_row > 65535) return false;
  auto start = [&](uint16_t type, uint16_t xf) {
    begin_record(type);
    put_u16(static_cast<uint16_t>(current_row));
    put_u16(static_cast<uint16_t>(column));
    put_u16(xf);
  };
  auto error_cell = [&](uint8_t code) {
    start(0x0205, 0);
    put_u8(code);
    put_u8(1);
    write_record();
  };
  switch (kind) {
    case kCellEmpty: break;
    case kCellText:
      if (length > 0 && value) {
        // Texts of this format are 8-bit (code page 1252) and hold at most 255 characters.
        std::string t = utf8_to_code_page_1252(static_cast<const char*>(value), static_cast<size_t>(length));
        if (t.size() > 255) {
          t.resize(255);
          // The flag limits the warning to one per file, however many texts are cut.
          if (!texts_cut_) common::warning_message(("texts longer than 255 characters were cut in " + path).c_str());
          texts_cut_ = true;
        }
        start(0x0204, 0);
        put_u16(static_cast<uint16_t>(t.size()));
        put_bytes(t.data(), static_cast<int32_t>(t.size()));
        write_record();
      }
      break;
    case kCellBoolean:
      start(0x0205, 0);
      put_u8(*static_cast<const int32_t*>(value) ? 1 : 0);
      put_u8(0);
      write_record();
      break;
    case kCellInteger: {
      const int32_t v = *static_cast<const int32_t*>(value);
      // Integers that fit in 30 bits take the short form. The multiplication is unsigned so that
      // negative values wrap as intended: -1 gives 0xFFFFFFFE, which reads back as -1.
      if (v >= -536870912 && v <= 536870911) {
        start(0x027E, 0);
        put_u32(static_cast<uint32_t>(v) * 4 + 2);
      } else {
        start(0x0203, 0);
        put_f64(v);
      }
      write_record();
      break;
    }
    case kCellNumber:
    case kCellDate: {
      double x = *static_cast<const double*>(value);
      const uint16_t xf = kind == kCellDate ? 17 : 0;
      if (kind == kCellDate) x = day_number_to_serial(x, date1904_);
      // The format has no cell for infinity or NaN, so such a value becomes an error cell and the
      // row keeps its place.
      if (!std::isfinite(x)) {
        error_cell(0x0F);
        break;
      }
      uint32_t rk;
      if (double_to_rk(x, rk)) {
        start(0x027E, xf);
        put_u32(rk);
      } else {
        start(0x0203, xf);
        put_f64(x);
      }
      write_record();
      break;
    }
    case kCellError: error_cell(static_cast<uint8_t>(*static_cast<const int32_t*>(value) - 2000)); break;
    default: return false;
  }
  first_column = std::min(first_column, column);
  end_column = std::max(end_column, column + 1);
  return true;
}

// Writes the closing records, goes back to fill in the extent and replaces the target. A second
// call does nothing.
bool XLFile::finish_write() {
  if (!write_mode || finished_) return true;
  // Set before any writing, so that the destructor does not try again after a failure.
  finished_ = true;
  begin_record(0x003D);
  put_u16(200);
  put_u16(200);
  put_u16(10000);
  put_u16(7000);
  put_u8(0);
  write_record();
  begin_record(0x001D);
  put_u8(3);
  put_u16(0);
  put_u16(0);
  put_u16(0);
  put_u16(1);
  put_u16(0);
  put_u16(0);
  put_u8(0);
  put_u8(0);
  write_record();
  begin_record(0x000A);
  write_record();
  const int64_t end = stream->tell();
  stream->seek_to(dimensions_pos_);
  begin_record(0x0200);
  const bool any = end_row > first_row;
  put_u16(any ? static_cast<uint16_t>(first_row) : 0);
  // The field has 16 bits, and a full sheet's end row of 65536 would wrap to 0, so it is held at
  // 65535.
  put_u16(any ? static_cast<uint16_t>(std::min<uint32_t>(end_row, 65535)) : 0);
  put_u16(any ? static_cast<uint16_t>(first_column) : 0);
  put_u16(any ? static_cast<uint16_t>(end_column) : 0);
  put_u16(0);
  write_record();
  // The stream goes back to the end of the data before the file is committed.
  stream->seek_to(end);
  output_->commit();
  return true;
}

}  // namespace tabrix::io
