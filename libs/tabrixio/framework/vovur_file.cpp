/*
 * Reads a table file of fixed-length records into one cell per field. The constructor opens the
 * file and read_header turns the field descriptors into storage types, cells and a record buffer.
 * open_table must follow before fields, rows or positions are asked for; until then those methods
 * raise 1905. Each read_row loads the next record into the buffer and converts it field by field,
 * so the cells hold one row at a time.
 */
#include "libs/tabrixio/framework/vovur_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "libs/common/calendar/calendar_core.h"
#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {
namespace {

// Julian day number of 0001-01-01, the library's day 0.
constexpr int64_t kJulianDayOfDayZero = 1721426;

// The top byte is widened before the shift, since a value of 128 or more shifted by 24 would not
// fit a signed int.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::string trimmed(const uint8_t* p, int32_t n) {
  const char* s = reinterpret_cast<const char*>(p);
  int32_t a = 0, b = n;
  while (a < b && (s[a] == ' ' || s[a] == '\0')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\0')) --b;
  return std::string(s + a, static_cast<size_t>(b - a));
}

}  // namespace

vovur_file::vovur_file(const open_request& r) : name_(r.name) {
  file_ = std::fopen(name_.c_str(), "rb");
  if (!file_) {
    // errno is examined right after the failed open, before another call can change it.
    if (errno == ENOENT) raise(104, name_);
    if (errno == EACCES || errno == EPERM) raise(101, name_);
    raise(103, name_);
  }
  read_header();
}

vovur_file::~vovur_file() {
  if (file_) std::fclose(file_);
}

void vovur_file::read_header() {
  uint8_t h[32] = {};
  // The version byte is read alone because it decides how much follows: 7 more bytes for version
  // 2, 31 for the others.
  if (std::fread(h, 1, 1, file_) != 1) raise(1500, name_);
  version_ = h[0];
  int32_t expected;
  if (version_ == 2) {
    if (std::fread(h + 1, 1, 7, file_) != 7) raise(1500, name_);
    records_ = le16(h + 1);
    record_length_ = le16(h + 6);
    // The fixed length is 8 header bytes, 32 descriptors of 16 bytes and 1 closing byte.
    header_length_ = 521;
    expected = 32;
  } else {
    if (std::fread(h + 1, 1, 31, file_) != 31) raise(1500, name_);
    records_ = le32(h + 4);
    header_length_ = le16(h + 8);
    record_length_ = le16(h + 10);
    // The header's own 32 bytes and the closing byte are taken off first: a header length of 129
    // leaves 96, or 3 descriptors.
    expected = (header_length_ - 33) / 32;
  }
  if (record_length_ < 1 || header_length_ < 8) raise(1500, name_);
  const size_t size = version_ == 2 ? 16 : 32;
  for (int32_t i = 0; i < expected; ++i) {
    uint8_t d[32] = {};
    // The 0x0D mark ends the list early, so expected is only an upper limit.
    if (std::fread(d, 1, 1, file_) != 1 || d[0] == 0x0D) break;
    if (std::fread(d + 1, 1, size - 1, file_) != size - 1) break;
    field f;
    // One byte longer than the 11 copied, so the name ends in a zero even when it fills its place.
    char name[12] = {};
    std::memcpy(name, d, 11);
    f.name = name;
    f.type = static_cast<char>(d[11]);
    f.length = version_ == 2 ? d[12] : d[16];
    fields_.push_back(f);
  }
  const bool fox = version_ == 0x30 || version_ == 0x31;
  int32_t used = 1;
  for (field& f : fields_) {
    char t = f.type;
    // In these two versions 'B' is an 8-byte floating-point number; elsewhere it stays a text type
    // of width 10. The changed letter is stored back, since read_row switches on it.
    if (fox && t == 'B') t = '8';
    switch (t) {
      case 'C': f.storage = 1, f.width = f.length; break;
      case 'N': case 'F': case '8': case 'Y': f.storage = 20, f.width = 8; break;
      case '2': f.storage = 9, f.width = 2; break;
      case '4': case 'I': f.storage = 11, f.width = 4; break;
      case 'D': case 'T': f.storage = 30, f.width = 8; break;
      case 'L': f.storage = 6, f.width = 1; break;
      case 'B': case 'G': case 'M': case 'P': f.storage = 1, f.width = 10; break;
      case '0': f.storage = 1, f.width = 0; break;
      default: f.storage = 0, f.width = 0; break;
    }
    f.type = t;
    // The count starts at 1 for the mark byte that precedes the fields in a record.
    used += f.length;
  }
  // Fields that run past the record would read outside it.
  if (used > record_length_) raise(1500, name_);
  record_.assign(static_cast<size_t>(record_length_), 0);
  row_cells_.clear();
  for (const field& f : fields_) {
    auto cell = std::make_unique<ds_cell>();
    cell->set_type(f.storage, f.width, 0, "");
    row_cells_.push_back(std::move(cell));
  }
}

bool vovur_file::get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) {
  if (index != 0) return false;
  name = kDataTableName;
  description = kDataTableDescription;
  *kind = 0;
  return true;
}

void vovur_file::open_table(const std::string&, int32_t, int32_t) {
  if (table_open_) raise(1904);
  if (std::fseek(file_, header_length_, SEEK_SET) != 0) raise(103, name_);
  table_open_ = true;
  row_ = -1;
}

void vovur_file::require_open() const {
  if (!table_open_) raise(1905);
}

int32_t vovur_file::get_var_count() {
  require_open();
  return static_cast<int32_t>(fields_.size());
}

void vovur_file::get_var(ds_variable& out, int32_t index) {
  require_open();
  if (index < 0 || index >= static_cast<int32_t>(fields_.size())) raise(1911);
  const field& f = fields_[static_cast<size_t>(index)];
  out = ds_variable();
  out.name = f.name;
  out.spec.type = f.storage;
  out.spec.width = f.width;
  out.spec.decimals = 0;
}

// This is the header's count, capped to the signed range. read_row passes over marked records, so
// it may deliver fewer rows.
int32_t vovur_file::get_row_count() {
  require_open();
  return static_cast<int32_t>(std::min<uint32_t>(records_, INT32_MAX));
}

// Rows count from 0 and include the marked records. The product is taken in 64 bits, and row_ is
// set one back because it names the last record read.
void vovur_file::seek_row(int32_t row) {
  require_open();
  if (fseeko(file_, header_length_ + static_cast<int64_t>(row) * record_length_, SEEK_SET) != 0) raise(103, name_);
  row_ = row - 1;
}

int32_t vovur_file::tell_row() {
  require_open();
  return static_cast<int32_t>(row_ + 1);
}

bool vovur_file::read_row() {
  require_open();
  // A record whose first byte is not a blank is skipped but still counted in row_, which keeps
  // tell_row in step with seek_row. An incomplete record ends the data.
  do {
    if (std::fread(record_.data(), 1, record_.size(), file_) != record_.size()) return false;
    ++row_;
  } while (record_[0] != ' ');
  const uint8_t* p = record_.data() + 1;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const field& f = fields_[i];
    ds_cell& cell = *row_cells_[i];
    const uint8_t* v = p;
    // Moved on before the switch, so a field that turns out missing cannot shift the ones after
    // it.
    p += f.length;
    switch (f.type) {
      case 'C': {
        std::string text(reinterpret_cast<const char*>(v), static_cast<size_t>(f.length));
        cell.set_text(text);
        break;
      }
      case 'N':
      case 'F': {
        // from_chars does not skip blanks, so they go first. The whole rest must then be a number:
        // "12a" is missing, not 12.
        const std::string t = trimmed(v, f.length);
        double x = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
        // A blank or unreadable number is missing, never zero.
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) cell.set_missing();
        else cell.set_number(x);
        break;
      }
      case '8': {
        double x;
        // A shorter field would make the copy read into its neighbour.
        if (f.length < 8) {
          cell.set_missing();
          break;
        }
        std::memcpy(&x, v, 8);
        cell.set_number(x);
        break;
      }
      case 'Y': {
        // Currency: a 64-bit integer of ten-thousandths.
        if (f.length < 8) {
          cell.set_missing();
          break;
        }
        int64_t units;
        std::memcpy(&units, v, 8);
        // A stored 12345 becomes 1.2345.
        cell.set_number(static_cast<double>(units) / 10000.0);
        break;
      }
      case '2':
        if (f.length < 2) cell.set_missing();
        else cell.set_number(static_cast<int16_t>(le16(v)));
        break;
      case '4':
      case 'I':
        if (f.length < 4) cell.set_missing();
        else cell.set_number(static_cast<int32_t>(le32(v)));
        break;
      case 'D': {
        const std::string t = trimmed(v, f.length);
        int y = 0, m = 0, d = 0;
        cal::CalDate date;
        // Eight digits and nothing else, so the stoi calls cannot throw; "20240229" splits into
        // 2024, 2 and 29.
        const bool digits = t.size() == 8 && t.find_first_not_of("0123456789") == std::string::npos;
        if (digits) {
          y = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(4, 2)), d = std::stoi(t.substr(6, 2));
        }
        // A blank or impossible date is missing rather than 0001-01-01.
        if (digits && cal::date_from_ymd(date, y, m, d, 0) && date.day >= 0) cell.set_number(date.day);
        else cell.set_missing();
        break;
      }
      case 'T': {
        // Date and time: the Julian day number and the milliseconds since midnight.
        if (f.length < 8) {
          cell.set_missing();
          break;
        }
        const int64_t julian = static_cast<int32_t>(le32(v));
        const int64_t ms = static_cast<int32_t>(le32(v + 4));
        // For example, day 2451546 less 1721426 is 730120, which is 2000-01-02; 43200000 ms add
        // the half day for noon. A zeroed field has day number 0 and is missing.
        if (julian <= 0 || ms < 0 || ms >= 86400000) cell.set_missing();
        else cell.set_number(static_cast<double>(julian - kJulianDayOfDayZero) + static_cast<double>(ms) / 86400000.0);
        break;
      }
      case 'L': {
        // A field of length 0 is treated as blank and so as missing. Letters other than T and Y,
        // in either case, count as false.
        const uint8_t c = f.length > 0 ? v[0] : ' ';
        if (c == '?' || c == ' ') cell.set_missing();
        else cell.set_number(c == 'T' || c == 'Y' || c == 't' || c == 'y' ? 1 : 0);
        break;
      }
      default: cell.set_missing(); break;
    }
  }
  return true;
}

void register_vovur_format() {
  // The code must equal that of the table row in format_table.cpp, which carries 120 as well.
  register_dataset_constructor(120, [](const open_request& r) -> std::unique_ptr<Dataset> {
    return std::make_unique<vovur_file>(r);
  });
}

}  // namespace tabrix::io
