/*
 * Serves a Stata file as a set of tables: index 0 is the data, higher indexes are value-label
 * tables with the columns Value and Label. open_table selects one, read_row decodes a row into
 * row_cells_ or write_row encodes it from them, and both move row_ on. To define a data table,
 * set_var_count has to come before set_var, and the first row written commits the header. A label
 * table being written gathers in writing_table_ and goes to write_label_table on closing. Cell
 * states carry the presence of a value: 0 is a value, 1 not set, 3 missing.
 */
#include "libs/tabrixio/stats/stata_dataset.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "libs/common/encodings/code_page_text.h"
#include "libs/common/messages/host_channel.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/format_table.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/stats/stat_text.h"
#include "libs/tabrixio/stats/stata_dates.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_spaces;

namespace tabrix::io {

// A string's type code is its width, so codes up to 2045 are their own answer; 0, a column not yet
// defined, and unknown codes take no bytes. row_width and the pointer steps in read_row and
// write_data_row all rely on this function, which keeps the row layout consistent between them.
int32_t stata::storage_width(uint16_t type) {
  switch (type) {
    case kDouble: return 8;
    case kFloat:
    case kLong: return 4;
    case kInt: return 2;
    case kByte: return 1;
    case kStrL: return 8;
    default: return type <= kMaxStringWidth ? type : 0;
  }
}

namespace {

constexpr float kFloatMissing = 1.7014118346046923e38f;   // 2^127
constexpr double kDoubleMissing = 8.98846567431158e307;  // 2^1023

// The match is exact and case-sensitive: "if" is reserved, "If" is not.
bool reserved_name(const std::string& name) {
  static const std::set<std::string> words = {"byte", "double", "float", "if", "in", "int", "long", "using", "with", "_all",
                                              "_b", "_coef", "_cons", "_n", "_N", "_pi", "_pred", "_rc", "_se", "_skip"};
  return words.count(name) > 0;
}

// Goes through a byte copy because values are packed in the row without alignment. Swapping for
// big-endian files takes a little-endian host for granted: bytes 1, 2 become 2, 1 and load as the
// int16_t 258.
template <typename T>
T load(const uint8_t* p, bool big) {
  uint8_t b[sizeof(T)];
  std::memcpy(b, p, sizeof(T));
  if (big)
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
  T v;
  std::memcpy(&v, b, sizeof(T));
  return v;
}

// The inverse of load: the int16_t 258 is stored as bytes 1, 2 when big is set.
template <typename T>
void put(uint8_t* p, T v, bool big) {
  std::memcpy(p, &v, sizeof(T));
  if (big)
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(p[i], p[sizeof(T) - 1 - i]);
}

template <typename T>
void store_cell(ds_cell& c, T v) {
  std::memcpy(c.data(), &v, sizeof v);
}

}  // namespace

stata_dataset::stata_dataset(const std::string& name, int32_t create_mode, int32_t writable)
    : create_mode_(create_mode), writable_(writable) {
  file_ = std::make_unique<stat_stream>(name, create_mode, writable);
}

stata_dataset::~stata_dataset() = default;

// The limits are the largest real values of the integer types. read_row takes anything above them
// as missing, and write_data_row writes the limit plus one for a missing value. A byte of 101 is
// therefore missing from release 113 on but a plain value in release 112, where only 127 is
// missing.
void stata_dataset::set_release_limits() {
  if (release_ > 112) {
    max_byte_ = 100, max_int_ = 32740, max_long_ = 2147483620;
  } else {
    max_byte_ = 126, max_int_ = 32766, max_long_ = 2147483646;
  }
}

int32_t stata_dataset::row_width() const {
  int32_t w = 0;
  for (const auto& v : vars_) w += stata::storage_width(v.type);
  return w;
}

// Offsets, values and text have to be read in this order. The total is formed in 64 bits, so a
// large count cannot overflow it, and is required before a vector is resized by it: 3 entries with
// 20 bytes of text ask for 44 bytes.
void stata_dataset::read_label_entries(stat_stream& f, stata_label_table& t) {
  const int32_t n = f.i32();
  const int32_t text_length = f.i32();
  if (n < 0 || text_length < 0) f.fail(1500);
  f.require(8 * static_cast<int64_t>(n) + text_length);
  t.offsets.resize(static_cast<size_t>(n));
  t.values.resize(static_cast<size_t>(n));
  for (auto& o : t.offsets) o = f.i32();
  for (auto& v : t.values) v = f.i32();
  t.text.resize(static_cast<size_t>(text_length));
  f.read(t.text.data(), text_length);
}

// Depends on release_, so a reader has to set that before it converts its first text.
std::string stata_dataset::text_from_file(const std::string& bytes) const {
  return release_ >= 118 ? bytes : common::code_page_1252_to_utf8(bytes);
}

std::string stata_dataset::text_to_file(const std::string& text) const {
  return release_ >= 118 ? text : common::utf8_to_code_page_1252(text.data(), text.size());
}

void stata_dataset::require_table() const {
  if (open_ == -1) raise(1905);
}

bool stata_dataset::get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) {
  // The data table takes index 0 and shifts labels_ by one, so an index equal to labels_.size() is
  // still valid: with two label tables the range is 0 to 2.
  if (index < 0 || index > static_cast<int32_t>(labels_.size())) return false;
  if (index == 0) {
    name = kDataTableName;
    description = kDataTableDescription;
    *kind = 0;
  } else {
    name = labels_[static_cast<size_t>(index - 1)].name;
    description.clear();
    *kind = 1;
  }
  return true;
}

// Reuses cells that exist and only sets their type again, so it can run after each set_var.
// Columns still undefined get cell type 0.
void stata_dataset::build_data_cells() {
  row_cells_.resize(vars_.size());
  for (size_t i = 0; i < vars_.size(); ++i) {
    if (!row_cells_[i]) row_cells_[i] = std::make_unique<ds_cell>();
    const stata_variable& v = vars_[i];
    int32_t type = 0, width = 0;
    switch (v.type) {
      case 0: break;
      case stata::kByte: type = 7; break;
      case stata::kInt: type = 9; break;
      case stata::kLong: type = 11; break;
      case stata::kFloat: type = 19; break;
      case stata::kDouble: type = 20; break;
      case stata::kStrL: type = 2, width = strl_width_; break;
      // A code page 1252 byte takes up to three in UTF-8: the cell holds the column's texts
      // whole, wider than a reader's buffer of the column's width, which then sees the cut.
      default: type = 2, width = release_ >= 118 ? v.type : 3 * v.type; break;
    }
    // The numeric codes are the highest ones, so the comparison with kDouble leaves out strings
    // and strL. A date column gets one cell type whatever its storage, because read_row turns its
    // values into day numbers held as double.
    if (v.date_kind && v.type >= stata::kDouble) type = 30;
    row_cells_[i]->set_type(type, width, 0, "");
  }
}

// Mode 0 reads, modes 1 and 3 write, and any other mode returns with no table open. A blank name
// selects the data table. Opened for writing, that table gets no cells here, since set_var_count
// and set_var supply them.
void stata_dataset::open_table(const std::string& table, int32_t mode, int32_t) {
  if (open_ != -1) raise(1904);
  const std::string name = trim_spaces(table);
  const bool write = mode == 1 || mode == 3;
  if (name.empty() || is_data_table_name(name)) {
    if (mode == 0) {
      // read_row does not seek, so the file has to stand at the first row when row_ is 0. A
      // negative data_offset_ means there is no place to go to.
      if (data_offset_ >= 0) file_->seek(data_offset_);
      build_data_cells();
    } else if (!write) {
      return;
    }
    open_ = 0;
    writing_ = write;
    row_ = 0;
    cut_reported_.assign(vars_.size(), false);
    return;
  }
  const int32_t value_type = value_column_is_int16() ? 9 : 11;
  if (write) {
    // The new table is built apart from labels_. open_ becomes 1 only to say that a label table is
    // open, so labels_[open_ - 1] must not be used while writing_ is set.
    writing_table_ = stata_label_table();
    writing_table_.name = name;
    writing_table_.old_layout = value_column_is_int16();
    row_cells_.clear();
    row_cells_.push_back(std::make_unique<ds_cell>());
    row_cells_.push_back(std::make_unique<ds_cell>());
    row_cells_[0]->set_type(value_type, 0, 0, "");
    row_cells_[1]->set_type(2, value_column_is_int16() ? 8 : 80, 0, "");
    open_ = 1;
    writing_ = true;
    row_ = 0;
    return;
  }
  if (mode != 0) return;
  // Names are compared without regard to case, and the first match wins if two tables share a
  // name.
  for (size_t i = 0; i < labels_.size(); ++i) {
    if (!equal_ignoring_case(labels_[i].name, name)) continue;
    stata_label_table& t = labels_[i];
    if (!t.loaded) load_label_table(t);
    // The Label column is as wide as the longest text after conversion, since one code page 1252
    // byte can take several in UTF-8. An offset outside the text counts as an empty label, and a
    // label ends at its NUL or at the end of the text. With "No", NUL, "Yes", NUL as text, offsets
    // 0 and 3 give a width of 3.
    longest_label_ = -1;
    for (size_t k = 0; k < t.offsets.size(); ++k) {
      const int32_t o = t.offsets[k];
      std::string label;
      if (o >= 0 && static_cast<size_t>(o) < t.text.size())
        label.assign(t.text.data() + o, strnlen(t.text.data() + o, t.text.size() - static_cast<size_t>(o)));
      longest_label_ = std::max(longest_label_, static_cast<int32_t>(text_from_file(label).size()));
    }
    row_cells_.clear();
    row_cells_.push_back(std::make_unique<ds_cell>());
    row_cells_.push_back(std::make_unique<ds_cell>());
    row_cells_[0]->set_type(t.old_layout ? 9 : 11, 0, 0, "");
    row_cells_[1]->set_type(2, longest_label_, 0, "");
    open_ = static_cast<int32_t>(i) + 1;
    writing_ = false;
    row_ = 0;
    return;
  }
  raise(1902, table);
}

void stata_dataset::close_table() {
  if (open_ == -1) return;
  if (open_ > 0 && writing_) {
    // The table is moved out and the state reset before write_label_table runs, so the dataset
    // already counts as closed if that write fails.
    stata_label_table t = std::move(writing_table_);
    writing_table_ = stata_label_table();
    open_ = -1;
    row_ = -1;
    writing_ = false;
    row_cells_.clear();
    write_label_table(t);
    return;
  }
  row_cells_.clear();
  open_ = -1;
  row_ = -1;
  writing_ = false;
}

void stata_dataset::get_open_table_info(std::string& text, int32_t* value) {
  require_table();
  text = data_label_;
  *value = 0;
  int day = 0, year = 0, hour = 0, minute = 0;
  char month[4] = {};
  // All five parts and a known month name are needed; otherwise the value stays 0. The width in
  // %3s leaves room for the terminator in the four-byte month buffer.
  if (std::sscanf(timestamp_.c_str(), "%d %3s %d %d:%d", &day, month, &year, &hour, &minute) == 5) {
    const int m = month_from_abbreviation(month);
    if (m > 0) *value = static_cast<int32_t>(local_to_epoch(year, m, day, hour, minute, 0));
  }
}

// With a three-letter month the text has 2 + 1 + 3 + 1 + 4 + 1 + 5 = 17 characters, the length
// that read_descriptor also cuts a timestamp to and the layout that get_open_table_info parses.
std::string stata_dataset::timestamp_text(int64_t seconds) const {
  int y, m, d, h, mi, s;
  epoch_to_local(seconds, y, m, d, h, mi, s);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%02d %s %04d %02d:%02d", d, month_abbreviation(m), y, h, mi);
  return std::string(buffer).substr(0, 17);
}

void stata_dataset::set_open_table_info(const std::string& text, int32_t value) {
  require_table();
  data_label_ = text_to_file(text).substr(0, release_ < 108 ? 31 : 80);
  timestamp_ = timestamp_text(value);
}

// Picks the smallest integer type that holds both bounds once they are scaled by 10 to the power
// of decimals. In release 117, 0 to 1 with two decimals scales to 0 to 100 and gives type 7, while
// 0 to 5 reaches 500 and gives type 9. Type 20 stays when decimals lie outside 0 to 8 or a scaled
// bound would leave the int32_t range.
void stata_dataset::select_number_format(value_spec& spec, bool, int32_t minimum, int32_t maximum, int32_t decimals) {
  spec.type = 20;
  if (decimals < 0 || decimals > 8) return;
  double p = 1;
  for (int32_t i = 0; i < decimals; ++i) p *= 10;
  if (!(minimum > INT32_MIN / p && maximum < INT32_MAX / p)) return;
  const double lo = minimum * p, hi = maximum * p;
  if (lo >= -127 && hi <= max_byte_) spec.type = 7;
  else if (lo >= -32767 && hi <= max_int_) spec.type = 9;
  else if (lo >= -2147483647.0 && hi <= max_long_) spec.type = 11;
}

int32_t stata_dataset::get_var_count() {
  require_table();
  return open_ == 0 ? static_cast<int32_t>(vars_.size()) : 2;
}

void stata_dataset::get_var(ds_variable& out, int32_t index) {
  require_table();
  if (open_ != 0) {
    out.reset();
    // A table being written has no entry in labels_ yet, so its layout comes from
    // value_column_is_int16 instead.
    const bool int16 = writing_ ? value_column_is_int16() : labels_[static_cast<size_t>(open_ - 1)].old_layout;
    if (index == 0) {
      out.name = "Value";
      out.spec.type = int16 ? 9 : 11;
      out.spec.width = int16 ? 2 : 4;
    } else if (index == 1) {
      out.name = "Label";
      out.spec.type = 2;
      out.spec.width = writing_ ? (int16 ? 8 : 80) : longest_label_;
    }
    return;
  }
  if (index < 0 || index >= static_cast<int32_t>(vars_.size())) raise(1911);
  const stata_variable& v = vars_[static_cast<size_t>(index)];
  if (v.type == 0) raise(1911);
  out.name = v.name;
  out.label = v.label;
  out.value_map = v.value_label;
  out.spec.decimals = 0;
  switch (v.type) {
    case stata::kByte: out.spec.type = 7, out.spec.width = 1; break;
    case stata::kInt: out.spec.type = 9, out.spec.width = 2; break;
    case stata::kLong: out.spec.type = 11, out.spec.width = 4; break;
    case stata::kFloat: out.spec.type = 19, out.spec.width = 4; break;
    case stata::kDouble: out.spec.type = 20, out.spec.width = 8; break;
    case stata::kStrL: out.spec.type = 2, out.spec.width = strl_width_; break;
    // Reports the width in the file, not that of the cell: a 10-byte string column of release 117
    // gives 10 here while its cell holds 30.
    default: out.spec.type = 2, out.spec.width = v.type; break;
  }
  if (v.date_kind && v.type >= stata::kDouble) out.spec.type = 30;
}

// Columns below the new count keep their definitions; added ones have type 0 until set_var runs,
// and get_var and write_data_row refuse a column in that state.
void stata_dataset::set_var_count(int32_t count) {
  require_table();
  if (open_ != 0) return;
  if (count < 0 || count > column_limit()) raise(1906, std::to_string(column_limit()));
  vars_.resize(static_cast<size_t>(count));
  // All zeros mean no sort order; the extra entry leaves room for the zero that ends the list even
  // when every column is a sort key.
  sort_list_.assign(static_cast<size_t>(count) + 1, 0);
  row_cells_.resize(static_cast<size_t>(count));
  for (auto& c : row_cells_)
    if (!c) c = std::make_unique<ds_cell>();
  cut_reported_.assign(vars_.size(), false);
}

// Maps the cell type asked for to a storage type and a display format. Only the data table takes
// definitions; for a label table the call does nothing, as its two columns are fixed.
void stata_dataset::set_var(const ds_variable& var, int32_t index) {
  require_table();
  if (open_ != 0) return;
  if (index < 0 || index >= static_cast<int32_t>(vars_.size())) raise(1911);
  const std::string name = trim_spaces(var.name);
  bool legal = !name.empty() && !reserved_name(name) && static_cast<int32_t>(name.size()) <= name_limit() &&
               (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
  for (size_t i = 1; legal && i < name.size(); ++i)
    legal = std::isalnum(static_cast<unsigned char>(name[i])) || name[i] == '_';
  // isalpha and isalnum follow the locale and may accept accented letters, so this pass holds
  // names to ASCII.
  if (legal)
    for (char c : name) legal = legal && static_cast<unsigned char>(c) < 128;
  if (!legal) raise(1908, name + ";" + format_description(100));
  stata_variable& v = vars_[static_cast<size_t>(index)];
  v.name = name;
  v.label = text_to_file(var.label).substr(0, release_ < 108 ? 31 : 80);
  // Cleared first, so a date column redefined as a number does not keep its date handling.
  v.date_kind = 0;
  const int32_t t = var.spec.type;
  if (t == 1 || t == 2) {
    // The width becomes the type code, so it has to end up between 1 and 244, or 80 up to release
    // 110. A width of 100 gives type 80 and format %-80s in release 110; a width of 5 gives type 5
    // but format %-12s, as the display width is at least 12.
    int32_t w = var.spec.width;
    if (release_ <= 110 && w > 80) w = 80;
    w = std::min(w, 244);
    if (w <= 0) w = 1;
    v.type = static_cast<uint16_t>(w);
    v.format = "%-" + std::to_string(std::max(w, 12)) + "s";
  } else if (t == 6 || t == 7) {
    v.type = stata::kByte, v.format = "%8.0g";
  } else if (t == 8 || t == 9) {
    v.type = stata::kInt, v.format = "%8.0g";
  } else if (t == 10 || t == 11) {
    v.type = stata::kLong, v.format = "%10.0g";
  } else if (t == 19 || t == 21) {
    v.type = stata::kFloat, v.format = "%9.0g";
  } else if (t >= 24 && t <= 32) {
    // Dates are tested before the wider range of 1 to 32, which would otherwise make them plain
    // doubles.
    v.type = stata::kDouble, v.format = "%d", v.date_kind = 'd';
  } else if (t >= 1 && t <= 32 && t != 3 && t != 4 && t != 5 && t != 18) {
    v.type = stata::kDouble, v.format = "%10.0g";
  } else {
    raise(1909, name + ";" + format_description(100));
  }
  v.value_label = trim_spaces(var.value_map).substr(0, static_cast<size_t>(name_limit()));
  // Comes last because the cells take their type and width from the definition just stored.
  build_data_cells();
}

int32_t stata_dataset::get_row_count() {
  require_table();
  // observations_ has 64 bits but the result 32, so a larger table reports INT32_MAX.
  if (open_ == 0) return static_cast<int32_t>(std::min<int64_t>(observations_, INT32_MAX));
  if (writing_) return static_cast<int32_t>(writing_table_.values.size());
  return static_cast<int32_t>(labels_[static_cast<size_t>(open_ - 1)].values.size());
}

// Only the data table has a file position to move; a label table uses row_ as an index into its
// vectors. With a row width of 10, row 3 lies at data_offset_ + 30. A row out of range is accepted
// here and makes read_row return false.
void stata_dataset::seek_row(int32_t row) {
  if (open_ == 0 && data_offset_ >= 0 && row >= 0) file_->seek(data_offset_ + static_cast<int64_t>(row) * row_width());
  row_ = row;
}

bool stata_dataset::read_row() {
  require_table();
  if (open_ > 0) {
    if (writing_) return false;
    const stata_label_table& t = labels_[static_cast<size_t>(open_ - 1)];
    if (row_ < 0 || row_ >= static_cast<int32_t>(t.values.size())) return false;
    const size_t r = static_cast<size_t>(row_);
    if (t.old_layout) store_cell<int16_t>(*row_cells_[0], static_cast<int16_t>(t.values[r]));
    else store_cell<int32_t>(*row_cells_[0], t.values[r]);
    row_cells_[0]->set_state(0);
    const int32_t o = t.offsets[r];
    std::string label;
    if (o >= 0 && static_cast<size_t>(o) < t.text.size())
      label.assign(t.text.data() + o, strnlen(t.text.data() + o, t.text.size() - static_cast<size_t>(o)));
    row_cells_[1]->set_text(text_from_file(label));
    ++row_;
    return true;
  }
  // Reading starts at the current file position, which open_table or seek_row has to have matched
  // to row_. After that the two advance together, one row per call.
  if (writing_ || row_ < 0 || row_ >= observations_) return false;
  const int32_t width = row_width();
  row_buffer_.resize(static_cast<size_t>(width));
  file_->read(row_buffer_.data(), width);
  const bool big = file_->big_endian();
  const uint8_t* p = row_buffer_.data();
  for (size_t i = 0; i < vars_.size(); ++i) {
    const stata_variable& v = vars_[i];
    ds_cell& c = *row_cells_[i];
    c.set_state(0);
    double value = 0;
    bool missing = false;
    switch (v.type) {
      case 0: c.set_state(1); break;
      case stata::kByte: {
        const int8_t x = static_cast<int8_t>(*p);
        missing = x > max_byte_;
        if (!missing) store_cell(c, x);
        value = x;
        break;
      }
      case stata::kInt: {
        const int16_t x = load<int16_t>(p, big);
        missing = x > max_int_;
        if (!missing) store_cell(c, x);
        value = x;
        break;
      }
      case stata::kLong: {
        const int32_t x = load<int32_t>(p, big);
        missing = x > max_long_;
        if (!missing) store_cell(c, x);
        value = x;
        break;
      }
      case stata::kFloat: {
        const float x = load<float>(p, big);
        // From release 113 on, the values from the missing code upward are all missing codes;
        // before that only the exact code is. NaN counts as missing in either case.
        missing = std::isnan(x) || (release_ >= 113 ? x >= kFloatMissing : x == kFloatMissing);
        if (!missing && !v.date_kind) store_cell(c, x);
        value = x;
        break;
      }
      case stata::kDouble: {
        const double x = load<double>(p, big);
        missing = std::isnan(x) || (release_ >= 113 ? x >= kDoubleMissing : x == kDoubleMissing);
        if (!missing && !v.date_kind) store_cell(c, x);
        value = x;
        break;
      }
      case stata::kStrL: read_strl(p, c); break;
      default: {
        // A text that fills its column has no NUL, so the search stops at the column width. An
        // empty text is reported as missing.
        const size_t n = strnlen(reinterpret_cast<const char*>(p), v.type);
        missing = n == 0;
        if (missing) std::memset(c.data(), 0, static_cast<size_t>(c.spec().width) + 1);
        else c.set_text(text_from_file(std::string(reinterpret_cast<const char*>(p), n)));
        break;
      }
    }
    // Replaces whatever an integer case stored with the day number as a double; the float and
    // double cases skip their store for date columns for this reason. A missing or unconvertible
    // date gets one fixed NaN bit pattern, so its bytes do not depend on how the NaN arose.
    if (v.date_kind && v.type >= stata::kDouble) {
      const double day = missing ? std::nan("") : stata_value_to_day(v.date_kind, value);
      store_cell(c, std::isnan(day) ? std::bit_cast<double>(uint64_t{0xFFF8000000000000ull}) : day);
      if (std::isnan(day)) missing = true;
    }
    // A missing number outside a date column leaves the previous row's bytes in its cell, so the
    // state has to be checked before the data. For strL and undefined columns the flag stays
    // false, and the state set by their own cases stands.
    if (missing) c.set_state(3);
    p += stata::storage_width(v.type);
  }
  ++row_;
  return true;
}

void stata_dataset::write_row(double) {
  require_table();
  if (open_ == 0) {
    write_data_row();
    return;
  }
  if (!writing_) return;
  ds_cell& value = *row_cells_[0];
  ds_cell& label = *row_cells_[1];
  // Without a value there is no key to file the label under, so the entry is dropped with a
  // warning, yet row_ still moves on and can run ahead of the number of entries.
  if (value.state() != 0) {
    common::warning_message(("a value label of table '" + writing_table_.name + "' without a value was left out").c_str());
  } else {
    int32_t key = 0;
    if (value.spec().type == 9) {
      int16_t k;
      std::memcpy(&k, value.data(), 2);
      key = k;
    } else {
      std::memcpy(&key, value.data(), 4);
    }
    std::string text;
    if (label.state() == 0) label.format_text(text);
    text = text_to_file(text);
    // The offset is taken before the text is added: "No" and then "Yes" get offsets 0 and 3, and
    // with a NUL after each the text ends at 7 bytes.
    writing_table_.values.push_back(key);
    writing_table_.offsets.push_back(static_cast<int32_t>(writing_table_.text.size()));
    writing_table_.text += text;
    writing_table_.text.push_back('\0');
  }
  value.set_state(1);
  label.set_state(1);
  ++row_;
}

void stata_dataset::write_data_row() {
  // The header has to be in place before the first row; rows_present_ keeps later rows from
  // committing it again.
  if (!rows_present_) {
    commit_header();
    rows_present_ = true;
  }
  const bool big = file_->big_endian();
  // The zero bytes pad texts shorter than their column and stand for a text that is not set, which
  // read_row reports as missing.
  row_buffer_.assign(static_cast<size_t>(row_width()), 0);
  uint8_t* p = row_buffer_.data();
  for (size_t i = 0; i < vars_.size(); ++i) {
    const stata_variable& v = vars_[i];
    ds_cell& c = *row_cells_[i];
    const bool present = c.state() == 0;
    // Gives false for a cell that is not set and for NaN, so both end as the missing code. The
    // cell's type, not the column's storage type, decides how its bytes are read.
    auto number = [&](double& out) {
      if (!present) return false;
      out = 0;
      switch (c.spec().type) {
        case 7: out = static_cast<int8_t>(c.data()[0]); break;
        case 9: { int16_t x; std::memcpy(&x, c.data(), 2); out = x; break; }
        case 11: { int32_t x; std::memcpy(&x, c.data(), 4); out = x; break; }
        case 19: { float x; std::memcpy(&x, c.data(), 4); out = x; break; }
        default: std::memcpy(&out, c.data(), 8); break;
      }
      return !std::isnan(out);
    };
    auto out_of_range = [&]() {
      if (!cut_reported_[i]) {
        cut_reported_[i] = true;
        common::warning_message(("values of column '" + v.name + "' outside the range of its Stata type were written as missing").c_str());
      }
    };
    double x = 0;
    switch (v.type) {
      case stata::kByte: {
        // The second call to number tells a value out of range, which is reported, from a missing
        // one, which is not. Both are stored as max_byte_ + 1, so 101 from release 113 on and 127
        // before. The lower limit makes -128 out of range too. The int and long cases work the
        // same way with their own limits.
        const bool ok = number(x) && x >= -127 && x <= max_byte_;
        if (number(x) && !ok) out_of_range();
        p[0] = static_cast<uint8_t>(static_cast<int8_t>(ok ? x : max_byte_ + 1));
        break;
      }
      case stata::kInt: {
        const bool ok = number(x) && x >= -32767 && x <= max_int_;
        if (number(x) && !ok) out_of_range();
        put<int16_t>(p, static_cast<int16_t>(ok ? x : max_int_ + 1), big);
        break;
      }
      case stata::kLong: {
        const bool ok = number(x) && x >= -2147483647.0 && x <= max_long_;
        if (number(x) && !ok) out_of_range();
        put<int32_t>(p, static_cast<int32_t>(ok ? x : static_cast<double>(max_long_) + 1), big);
        break;
      }
      case stata::kFloat: put<float>(p, number(x) ? static_cast<float>(x) : kFloatMissing, big); break;
      case stata::kDouble: {
        const bool ok = number(x);
        // Stata counts days from 1 January 1960, so a date's day number is shifted by kDay1960 on
        // its way to the file.
        put<double>(p, ok ? (v.date_kind ? x - kDay1960 : x) : kDoubleMissing, big);
        break;
      }
      default: {
        if (v.type == 0) raise(1911);
        if (present) {
          const size_t n = strnlen(reinterpret_cast<const char*>(c.data()), static_cast<size_t>(std::max(c.spec().width, 0)));
          const std::string text = text_to_file(std::string(reinterpret_cast<const char*>(c.data()), n));
          // The length counts bytes after conversion to the file's encoding: up to release 117 an
          // é, two bytes in UTF-8, is one byte here and fits a column of width 1.
          if (text.size() > v.type && !cut_reported_[i]) {
            cut_reported_[i] = true;
            common::warning_message(("texts of column '" + v.name + "' were cut to " + std::to_string(v.type) + " characters").c_str());
          }
          std::memcpy(p, text.data(), std::min<size_t>(text.size(), v.type));
        }
        break;
      }
    }
    p += stata::storage_width(v.type);
    // A cell not filled again before the next row is then written as missing instead of repeating
    // this row's value.
    c.set_state(1);
  }
  file_->write(row_buffer_.data(), static_cast<int64_t>(row_buffer_.size()));
  ++row_;
  // The maximum keeps the count when an earlier row is written again: with 10 rows, writing row 2
  // leaves row_ at 3 and observations_ at 10.
  observations_ = std::max<int64_t>(observations_, row_);
}

}  // namespace tabrix::io
