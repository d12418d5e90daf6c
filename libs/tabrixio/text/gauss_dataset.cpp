/*
 * Moves GAUSS datasets row by row between disk and the row cells. The constructor chooses the
 * direction: a file with content is opened and its header parsed, otherwise a staged replacement
 * is started. Reading relies on open_table to seek to row 0 before read_row walks forward. Writing
 * expects set_var_count, then set_var for each variable, then write_row, whose first call puts the
 * header in place. The destructor runs finish, which stores the final row count and commits the
 * staged file. Both directions share header_, vars_, row_size_ and the position of file_, which
 * must agree with current_row_.
 */
#include "libs/tabrixio/text/gauss_dataset.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"

using tabrix::common::lower_ascii;

namespace tabrix::io {
namespace {

namespace fs = std::filesystem;

// Five 4-byte groups, each all ones or all zeros, so the marker compares equal whichever byte
// order the rest of the file uses.
constexpr uint8_t kMarker[20] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
// The int16 element that stands for a missing value; it is never a data value.
constexpr int16_t kMissingInt16 = std::numeric_limits<int16_t>::min();

uint32_t swap32(uint32_t v) { return __builtin_bswap32(v); }

// Replaces a ".dat" ending in any letter case and appends otherwise: "Sales.DAT" gives
// "Sales.dht", while "sales.bin" gives "sales.bin.dht".
std::string header_file_name(const std::string& name) {
  if (name.size() >= 4) {
    if (lower_ascii(name.substr(name.size() - 4)) == ".dat") return name.substr(0, name.size() - 4) + ".dht";
  }
  return name + ".dht";
}

int16_t get16(const uint8_t* p, bool big) {
  return static_cast<int16_t>(big ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
}
int32_t get32(const uint8_t* p, bool big) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(big ? swap32(v) : v);
}

struct old_header {
  int32_t variables = 0, element_size = 8, complex = 0;
  std::vector<std::string> names;
};

// The older ".dht" header, or false.
bool read_dht(const std::string& path, old_header& h) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t head[128] = {};
  const size_t n = std::fread(head, 1, sizeof head, f);
  bool ok = false;
  int32_t names_at = 0;
  // The two layouts differ in field positions and in where names begin. The minimum length covers
  // the last field read: 24 bytes for the 16-bit value at offset 22, 22 bytes for the one at
  // offset 20.
  if (n >= 24 && head[0] == 0xDA && head[1] == 0xDA) {
    h.variables = get16(head + 6, false);
    h.element_size = get16(head + 12, false);
    h.complex = get16(head + 22, false);
    names_at = 128;
    ok = true;
  } else if (n >= 22 && head[0] == 0xEE && head[1] == 0xDA) {
    h.element_size = get16(head + 2, false);
    h.variables = get32(head + 4, false);
    h.complex = get16(head + 20, false);
    names_at = 120;
    ok = true;
  }
  // Bounds the name loop below, so a damaged count cannot make it run through billions of entries.
  if (ok && (h.variables < 0 || h.variables > 1000000)) ok = false;
  if (ok && std::fseek(f, names_at, SEEK_SET) == 0) {
    for (int32_t i = 0; i < h.variables && ok; ++i) {
      // Names take 8 bytes on disk with no guaranteed terminator; the ninth byte stays zero and
      // ends the string.
      char name[9] = {};
      if (std::fread(name, 1, 8, f) != 8) ok = false;
      h.names.emplace_back(name);
    }
  }
  std::fclose(f);
  return ok;
}

bool legal_name(const std::string& n) {
  // The limit of 32 is the size of the name slot that commit_header writes.
  if (n.empty() || n.size() > 32) return false;
  if (!(std::isalpha(static_cast<unsigned char>(n[0])) || n[0] == '_')) return false;
  for (char c : n)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// A float or double element; one whose exponent bits are all set (infinity or NaN) is missing.
template <class Float, class Bits>
void put_ieee_number(ds_cell& cell, const uint8_t* raw, Bits exponent_mask) {
  Bits bits;
  std::memcpy(&bits, raw, sizeof bits);
  Float v;
  std::memcpy(&v, raw, sizeof v);
  // Tests the bit pattern instead of the value, so an infinity and any NaN, whatever its payload,
  // both become state 9.
  if ((bits & exponent_mask) == exponent_mask) cell.set_state(9);
  else cell.set_number(v);
}

}  // namespace

bool is_gauss_file(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f) {
    uint8_t head[20];
    const bool marked = std::fread(head, 1, 20, f) == 20 && std::memcmp(head, kMarker, 20) == 0;
    std::fclose(f);
    if (marked) return true;
  }
  // A ".dat" of the older form carries no marker of its own, so the evidence has to come from the
  // header beside it.
  old_header h;
  return read_dht(header_file_name(name), h);
}

gauss96_set::gauss96_set(const open_request& r) : name_(r.name), mode_(r.mode) {
  std::error_code ec;
  const bool exists = fs::exists(name_, ec);
  if (r.disposition == 1 && exists) raise(106, name_);
  if (!exists && (r.disposition == 0 || r.mode == 0)) raise(104, name_);
  // An existing but empty file counts as having no data, so it can be opened for writing like a
  // new one. Disposition 3 ignores the old content altogether.
  const bool has_data = exists && r.disposition != 3 && fs::file_size(name_, ec) > 0;
  if (has_data) {
    file_ = std::fopen(name_.c_str(), "rb");
    if (!file_) raise(errno == EACCES ? 101 : 103, name_);
    read_header();
    // Refused only after the header has parsed, so a damaged or foreign file reports its own error
    // first.
    if (r.mode == 1) raise(1900, "Gauss Dataset file (appending to an existing dataset)");
  } else {
    if (r.mode != 1) raise(1500, name_);
    if (!staged_.open(name_, common::FileAccess::LikeTarget)) raise(errno == EACCES ? 101 : 103, name_);
    file_ = staged_.stream("w+b");
    if (!file_) raise(103, name_);
  }
}

gauss96_set::~gauss96_set() {
  try {
    finish();
  } catch (const db_exception&) {
    // The unfinished replacement goes with staged_.
  }
  // While staged_ is active the stream belongs to it and must not be closed here. After a commit
  // attempt finish has already cleared file_, so this closes just the stream opened for reading.
  if (file_ && !staged_.active()) std::fclose(file_);
}

void gauss96_set::finish() {
  if (!staged_.active()) return;
  // A dataset closed before its first row still gets a header, giving a valid file with zero rows.
  // An undefined variable makes this raise, and the target is then not replaced.
  if (!header_in_place_) commit_header();
  // Rewrite the header words so the final row count is stored.
  std::fseek(file_, 80, SEEK_SET);
  // Offset 80 is the 20-byte marker plus the 15 words that precede the row count in commit_header.
  // Adding or moving a word there means changing this offset too.
  write_bytes(&header_.rows, 4);
  file_ = nullptr;
  if (!staged_.commit()) raise(113, name_);
}

void gauss96_set::read_exact(void* out, size_t n) {
  if (std::fread(out, 1, n, file_) != n) raise(1515, name_);  // a short read is corruption
}

int32_t gauss96_set::read_int32() {
  uint32_t v;
  read_exact(&v, 4);
  return static_cast<int32_t>(swap_ ? swap32(v) : v);
}

void gauss96_set::write_bytes(const void* p, size_t n) {
  if (std::fwrite(p, 1, n, file_) != n) raise(113, name_);
}

void gauss96_set::read_header() {
  uint8_t marker[20];
  if (std::fread(marker, 1, 20, file_) != 20 || std::memcmp(marker, kMarker, 20) != 0) {
    if (!read_old_header()) raise(1500, name_);
    return;
  }
  uint32_t order;
  read_exact(&order, 4);
  header_.byte_order = static_cast<int32_t>(order);
  // The order word is read raw because swapping is not yet decided. Any nonzero value turns on
  // swapping for the read_int32 calls that follow and for the numbers in read_row.
  swap_ = order != 0;
  // The result is dropped, but the read is needed to keep later words at their positions; the same
  // holds for the other bare read_int32 calls.
  read_int32();
  header_.magic = static_cast<uint32_t>(read_int32());
  if (header_.magic != 0xABCDEF01u && header_.magic != 0xABCDEF02u) raise(1501, name_);
  header_.version = read_int32();
  if (header_.version > 1) raise(1501, name_);
  read_int32();
  header_.header_kind = read_int32();
  if (header_.header_kind != 1) raise(1502, name_);
  header_.data_type = read_int32();
  header_.element_size = read_int32();
  header_.complex = read_int32();
  header_.field56 = read_int32();
  header_.object_kind = read_int32();
  header_.dataset_flag = read_int32();
  read_int32();
  header_.header_length = read_int32();
  read_int32();
  header_.rows = read_int32();
  header_.variables = read_int32();
  uint8_t reserved[40];
  read_exact(reserved, 40);
  // 0xABCDEF01 passes the earlier test and is turned away here, with 1500 instead of 1501.
  if (header_.magic != 0xABCDEF02u) raise(1500, name_);
  if (header_.dataset_flag != 1 || header_.complex != 0) raise(1502, name_);
  // Type and element size must agree, since read_row reads element_size bytes and then decodes
  // them by data_type. An unknown type yields 0 and is refused.
  const int32_t expected_size = header_.data_type == 12 ? 2 : header_.data_type == 1004 ? 4 : header_.data_type == 1008 ? 8 : 0;
  if (expected_size == 0 || header_.element_size != expected_size || header_.variables < 0 || header_.rows < 0)
    raise(1500, name_);
  vars_.assign(static_cast<size_t>(header_.variables), variable());
  for (variable& v : vars_) {
    // A 32-character name fills its slot without a terminator; the extra byte supplies one.
    char name[33] = {};
    read_exact(name, 32);
    v.name = name;
    v.defined = true;
  }
  for (variable& v : vars_) read_exact(&v.numeric, 1);
  const int64_t names_bytes = 33 * static_cast<int64_t>(vars_.size());
  // Names and type bytes take 33 bytes per variable, padded to a multiple of 8. Three variables
  // take 99 bytes, so pad is 5 and the rows start at 128 + 104 = 232.
  const int64_t pad = (8 - names_bytes % 8) % 8;
  if (pad) {
    uint8_t zeros[8];
    read_exact(zeros, static_cast<size_t>(pad));
  }
  data_start_ = ftello(file_);
  row_size_ = static_cast<int64_t>(header_.element_size) * static_cast<int64_t>(vars_.size());
  current_row_ = 0;
  header_in_place_ = true;
  update_cells();
}

bool gauss96_set::read_old_header() {
  old_header h;
  if (!read_dht(header_file_name(name_), h)) return false;
  // Sizes other than 2 and 4 are taken as 8, and the data type is derived from the size because
  // this header has no type word that is read.
  header_.element_size = h.element_size == 2 ? 2 : h.element_size == 4 ? 4 : 8;
  header_.data_type = header_.element_size == 2 ? 12 : header_.element_size == 4 ? 1004 : 1008;
  header_.complex = h.complex;
  if (h.complex) raise(1502, name_);
  header_.field56 = 2;
  header_.variables = h.variables;
  header_.header_length = 128 + 33 * h.variables;
  vars_.clear();
  // The older form has no type bytes; the case of a name's first letter decides. "AGE" is numeric,
  // "age" is character.
  for (const std::string& n : h.names)
    vars_.push_back(variable{true, n, static_cast<uint8_t>(!n.empty() && std::isupper(static_cast<unsigned char>(n[0])))});
  data_start_ = 0;
  row_size_ = static_cast<int64_t>(header_.element_size) * h.variables;
  std::error_code ec;
  const uintmax_t size = fs::file_size(name_, ec);
  // The row count comes from the file size, and a partial last row is not counted: 1000 bytes with
  // three doubles per row give 1000 / 24 = 41 rows. The cap keeps the count within int32.
  header_.rows = row_size_ > 0 ? static_cast<int32_t>(std::min<uintmax_t>(size / static_cast<uintmax_t>(row_size_), INT32_MAX)) : 0;
  current_row_ = 0;
  header_in_place_ = true;
  update_cells();
  return true;
}

void gauss96_set::update_cells() {
  row_cells_.clear();
  for (const variable& v : vars_) {
    auto cell = std::make_unique<ds_cell>();
    if (!v.numeric) cell->set_type(1, 8, 0, "");
    else cell->set_type(header_.data_type == 12 ? 9 : header_.data_type == 1004 ? 19 : 20, 0, 0, "");
    row_cells_.push_back(std::move(cell));
  }
}

bool gauss96_set::get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) {
  if (index != 0 && index != 1) return false;
  name = kDataTableName;
  description = kDataTableDescription;
  *kind = 0;
  return true;
}

void gauss96_set::open_table(const std::string& table, int32_t, int32_t) {
  if (table_open_) raise(1904);
  if (!table.empty() && !is_data_table_name(table)) raise(1902, table);
  table_open_ = true;
  // A new dataset has no header yet, so there is no data start to seek to; commit_header leaves
  // the stream there later.
  if (header_in_place_) seek_row(0);
}

void gauss96_set::get_var(ds_variable& out, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(vars_.size())) raise(1911);
  const variable& v = vars_[static_cast<size_t>(index)];
  out = ds_variable();
  out.name = v.name;
  // Variables exist from set_var_count on, but have neither name nor type until set_var fills them
  // in.
  if (!v.defined) {
    out.spec.type = 0;
    out.spec.width = 0;
  } else if (!v.numeric && header_.element_size == 8) {
    out.spec.type = 1;
    out.spec.width = 8;
  } else {
    out.spec.type = header_.data_type == 12 ? 9 : header_.data_type == 1004 ? 19 : header_.data_type == 1008 ? 20 : 0;
    out.spec.width = header_.element_size;
  }
}

void gauss96_set::set_var_count(int32_t count) {
  if (header_in_place_) raise(1907);
  if (count < 0) raise(1911);
  vars_.assign(static_cast<size_t>(count), variable());
  header_.variables = count;
  // Starts at the narrowest type so that set_var can only widen it.
  header_.data_type = 12;  // raised by each variable's storage
  header_.element_size = 2;
  // Rounds up to a multiple of 8, matching the padding commit_header writes: three variables give
  // (128 + 99 + 7) / 8 * 8 = 232.
  header_.header_length = static_cast<int32_t>((128 + 33 * static_cast<int64_t>(count) + 7) / 8 * 8);
  update_cells();
}

void gauss96_set::set_var(const ds_variable& var, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(vars_.size())) raise(1911);
  if (!legal_name(var.name)) raise(1908, var.name + ";Gauss");
  const int32_t t = var.spec.type;
  int32_t storage;
  bool numeric = true;
  // Text forces the 8-byte element for the whole dataset, because its characters occupy a double's
  // slot.
  if (t == 1 || t == 2) storage = 1008, numeric = false;
  else if (t >= 7 && t <= 9) storage = 12;
  else if (t == 10 || t == 19) storage = 1004;
  else if ((t >= 11 && t <= 17) || t == 20) storage = 1008;
  else raise(1909, var.name + ";Gauss");
  // The codes 12, 1004 and 1008 rise with element size, so max picks the widest need so far. A
  // type 9 variable beside a type 19 one moves both to 1004, making a row of 8 bytes.
  header_.data_type = std::max(header_.data_type, storage);
  header_.element_size = header_.data_type == 12 ? 2 : header_.data_type == 1004 ? 4 : 8;
  variable& v = vars_[static_cast<size_t>(index)];
  v.defined = true;
  v.name = var.name;
  v.numeric = numeric ? 1 : 0;
  // The cells hold doubles and texts; the element type is applied when a row is written.
  row_cells_[static_cast<size_t>(index)]->set_type(numeric ? 20 : 1, numeric ? 0 : 8, 0, "");
}

// Fixes the layout: row_size_ and data_start_ are derived here from the final element size, so the
// variables must be defined beforehand. Repeated calls do nothing.
void gauss96_set::commit_header() {
  if (header_in_place_) return;
  for (const variable& v : vars_)
    if (!v.defined) raise(1911);
  row_size_ = static_cast<int64_t>(header_.element_size) * static_cast<int64_t>(vars_.size());
  std::fseek(file_, 0, SEEK_SET);
  write_bytes(kMarker, 20);
  // The order word is 0 and the words go out in memory order, which read_header takes as needing
  // no swap. The row count is provisional until finish.
  const int32_t words[] = {0, 0, static_cast<int32_t>(header_.magic), header_.version, 0, header_.header_kind,
                           header_.data_type, header_.element_size, header_.complex, header_.field56,
                           header_.object_kind, header_.dataset_flag, 0, header_.header_length, 0,
                           header_.rows, header_.variables};
  write_bytes(words, sizeof words);
  const uint8_t reserved[40] = {};
  write_bytes(reserved, 40);
  for (const variable& v : vars_) {
    char name[32] = {};
    std::memcpy(name, v.name.data(), std::min<size_t>(v.name.size(), 32));
    write_bytes(name, 32);
  }
  for (const variable& v : vars_) write_bytes(&v.numeric, 1);
  const int64_t pad = (8 - (33 * static_cast<int64_t>(vars_.size())) % 8) % 8;
  // Borrows up to 7 of the reserved zeros as padding; a pad of 0 writes nothing and still
  // succeeds.
  write_bytes(reserved, static_cast<size_t>(pad));
  data_start_ = ftello(file_);
  header_in_place_ = true;
  current_row_ = 0;
}

void gauss96_set::seek_row(int32_t row) {
  // A row equal to the row count is allowed: it is the position just past the last row, where
  // read_row returns false.
  if (!header_in_place_ || row < 0 || row > header_.rows) raise(1925, "row " + std::to_string(row) + " is outside the dataset");
  if (fseeko(file_, data_start_ + row * row_size_, SEEK_SET) != 0) raise(103, name_);
  current_row_ = row;
}

bool gauss96_set::read_row() {
  if (!table_open_) raise(1905);
  if (current_row_ >= header_.rows) return false;
  for (size_t i = 0; i < vars_.size(); ++i) {
    ds_cell& cell = *row_cells_[i];
    uint8_t raw[8];
    read_exact(raw, static_cast<size_t>(header_.element_size));
    if (!vars_[i].numeric) {
      // Cells hold fixed 8-byte text, so zero bytes become blanks. Byte swapping comes after this
      // branch because characters are stored in reading order in either byte order.
      for (int k = 0; k < 8; ++k) cell.data()[k] = raw[k] ? raw[k] : ' ';
      cell.set_state(0);
      continue;
    }
    if (swap_) std::reverse(raw, raw + header_.element_size);
    switch (header_.data_type) {
      case 12: {
        int16_t v;
        std::memcpy(&v, raw, 2);
        if (v == kMissingInt16) cell.set_state(9);
        else cell.set_number(v);
        break;
      }
      case 1004: put_ieee_number<float, uint32_t>(cell, raw, 0x7F800000u); break;
      default: put_ieee_number<double, uint64_t>(cell, raw, 0x7FF0000000000000ull); break;
    }
  }
  ++current_row_;
  return true;
}

void gauss96_set::write_row(double) {
  if (!staged_.active()) raise(107, name_);
  if (!header_in_place_) commit_header();
  for (size_t i = 0; i < vars_.size(); ++i) {
    ds_cell& cell = *row_cells_[i];
    const bool present = cell.state() == 0;
    if (!vars_[i].numeric) {
      uint8_t slot[8] = {};
      if (present) {
        const char* text = reinterpret_cast<const char*>(cell.data());
        // Measured up to a zero byte or the cell width, then without trailing blanks, so padding
        // alone never triggers the length error.
        size_t n = strnlen(text, static_cast<size_t>(cell.spec().width));
        while (n > 0 && text[n - 1] == ' ') --n;
        if (n > 8) raise(1514);  // character variables hold 8 bytes; longer texts are not cut
        std::memcpy(slot, text, n);
      }
      write_bytes(slot, static_cast<size_t>(header_.element_size));
      continue;
    }
    double v = 0;
    if (present) std::memcpy(&v, cell.data(), 8);
    switch (header_.data_type) {
      case 12: {
        // Values that int16 cannot hold are refused rather than wrapped.
        if (present && (v != std::floor(v) || v <= kMissingInt16 || v > 32767))
          raise(1514);
        // The test above also refuses -32768, which would read back as missing, as well as 2.5 and
        // NaN, which differ from their floor.
        const int16_t e = present ? static_cast<int16_t>(v) : kMissingInt16;
        write_bytes(&e, 2);
        break;
      }
      case 1004: {
        // All exponent bits are set, so put_ieee_number reads this pattern back as missing; the
        // double pattern below works the same way.
        uint32_t bits = 0x7FFFFFFFu;
        if (present) {
          const float f = static_cast<float>(v);
          std::memcpy(&bits, &f, 4);
        }
        write_bytes(&bits, 4);
        break;
      }
      default: {
        uint64_t bits = 0x7FFFFFFF00000000ull;
        if (present) std::memcpy(&bits, &v, 8);
        write_bytes(&bits, 8);
        break;
      }
    }
    // A numeric cell not filled again before the next row is then written as missing instead of
    // repeating this value.
    cell.set_state(1);
  }
  ++current_row_;
  // Taking the maximum keeps the count when an earlier row is rewritten after seek_row: rewriting
  // row 2 of 10 leaves 10.
  header_.rows = std::max(header_.rows, current_row_);
}

void register_gauss_format() {
  // The constructor and the probe share 104, the number get_format returns.
  register_dataset_constructor(104, [](const open_request& r) -> std::unique_ptr<Dataset> {
    return std::make_unique<gauss96_set>(r);
  });
  register_format_probe(104, is_gauss_file);
}

}  // namespace tabrix::io
