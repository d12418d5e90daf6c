/*
 * Reads and writes SPSS portable files as a dataset: one data table plus a table for each set of
 * value labels. Text passes through one 80-column line buffer, so numbers and strings may run
 * across line ends. For an existing file the constructor parses the header and notes where labels
 * and data start; the start of each further row is remembered as it is reached. For a new file,
 * variables and labels gather in memory until the header goes out, at commit_header or the first
 * data row, so both must be complete by then. Closing the data table writes the end mark.
 */
#include "libs/tabrixio/stats/spssport_file.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "libs/common/messages/host_channel.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/format_table.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/stats/por_numbers.h"
#include "libs/tabrixio/stats/spss_file.h"
#include "libs/tabrixio/stats/spss_values.h"
#include "libs/tabrixio/stats/stat_text.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_spaces;

namespace tabrix::io {
namespace {

constexpr int64_t kColumns = 128;  // a stream position is line start * 128 + column

const std::string& standard_table() {
  static const std::string table = [] {
    // Places not filled below keep '0'. Digits, capitals, small letters, blank and point fill 64
    // to 127 without a gap, which is the stretch read_header compares.
    std::string t(256, '0');
    for (int i = 0; i < 10; ++i) t[static_cast<size_t>(64 + i)] = static_cast<char>('0' + i);
    for (int i = 0; i < 26; ++i) t[static_cast<size_t>(74 + i)] = static_cast<char>('A' + i), t[static_cast<size_t>(100 + i)] = static_cast<char>('a' + i);
    t[126] = ' ';
    t[127] = '.';
    const char* rest = "<(+0&[]!$*);^-/|,%_>?`:#@'=\"";
    for (size_t i = 0; rest[i]; ++i) t[128 + i] = rest[i];
    t[162] = '~';
    t[184] = '{';
    t[185] = '}';
    t[186] = '\\';
    return t;
  }();
  return table;
}

// The pieces must add up to 200 characters, because read_header skips exactly that many before the
// character table.
std::string splash() {
  std::string s;
  const unsigned char ebcdic[20] = {0xC1, 0xE2, 0xC3, 0xC9, 0xC9, 0x40, 0xE2, 0xD7, 0xE2, 0xE2, 0x40, 0xD7, 0xD6, 0xD9, 0xE3, 0x40, 0xC6, 0xC9, 0xD3, 0xC5};
  s.append(reinterpret_cast<const char*>(ebcdic), 20);
  s.append(20, '\x40');
  s += "ASCII SPSS PORT FILE                    ";
  s += "00000-0000-0000-0000--------------------";
  s += "!3#))0303300/240&),%00000000000000000000";
  s += "0200002'220'&)3000#000000000000000000000";
  return s;
}

}  // namespace

spssport_file::spssport_file(const std::string& name, int32_t create_mode, int32_t writable) : create_mode_(create_mode) {
  file_ = std::make_unique<stat_stream>(name, create_mode, writable);
  file_size_ = file_->size();
  // The size is taken once, at opening, and is not updated by writing. Later tests of file_size_
  // therefore tell an existing file from one being created. If read_header throws, the destructor
  // does not run, as the object was never complete.
  if (file_size_ > 0) {
    read_header();
    header_present_ = true;
    return;
  }
  int y, m, d, h, mi, s;
  epoch_to_local(-1, y, m, d, h, mi, s);
  char date[16], clock[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", y, m, d);
  std::snprintf(clock, sizeof clock, "%02d%02d%02d", h, mi, s);
  date_ = date;
  time_ = clock;
  product_ = "Tabrix";
  file_label_ = "File created by Tabrix";
  line_end_ = 2;
  column_ = 0;
  line_start_ = 0;
}

spssport_file::~spssport_file() {
  // The table is closed first, since that may still write the end mark that flush must include.
  // Only a new file whose header was written is committed. An error is recorded because an
  // exception leaving a destructor would end the program.
  try {
    close_table();
    file_->flush();
    if (header_present_ && file_size_ == 0) file_->commit();
  } catch (const db_exception& e) {
    record_error(e);
  }
}

// ---------------------------------------------------------------------------------------------
// Reading

void spssport_file::load_line() {
  // Kept for the positions: a place in the file is this offset together with the column.
  line_start_ = file_->tell();
  int32_t n = 0;
  char c = 0;
  while (n < 80) {
    if (file_->read_some(&c, 1) != 1) break;
    if (c == '\n') break;
    if (c == '\r') {
      if (file_->read_some(&c, 1) == 1 && c != '\n') file_->fail(1500);
      break;
    }
    line_[n++] = c;
  }
  // After 80 characters the line break is still unread and must be taken here, or the next line
  // would begin with it. Anything else in its place means a line that is too long.
  if (n == 80 && file_->tell() < file_size_) {
    if (file_->read_some(&c, 1) == 1) {
      if (c == '\r') {
        if (file_->read_some(&c, 1) == 1 && c != '\n') file_->fail(1500);
      } else if (c != '\n') {
        file_->fail(1500);
      }
    }
  }
  // An empty line inside the file is allowed and reads as 80 blanks; only a line that begins at
  // the end of the file fails.
  if (n == 0 && file_->tell() >= file_size_ && line_start_ >= file_size_) file_->fail(1515);
  // Lines whose trailing blanks were dropped read as full lines.
  std::memset(line_ + n, ' ', static_cast<size_t>(80 - n));
  column_ = 0;
}

char spssport_file::next_char() {
  // The next line is loaded only when a character of it is wanted, so column_ can rest at 80 and
  // the last character of a file is read without touching the end.
  if (column_ >= 80) load_line();
  return line_[column_++];
}

void spssport_file::seek_position(int64_t p) {
  // Reading and writing share line_, so unwritten text must go out before another line is loaded
  // over it. For p = 128017 the line starts at 128017 / 128 = 1000 and the column is 17; it is set
  // last because load_line resets it to 0.
  if (dirty_) flush_line();
  file_->seek(p / kColumns);
  load_line();
  column_ = static_cast<int32_t>(p % kColumns);
}

// Skips leading blanks and reads up to the '/', which is consumed and not returned. A 'Z' in first
// place is the end of the data. With a limit of 8 the ninth character fails, so a missing '/'
// cannot run on through the file.
std::string spssport_file::read_field(size_t limit) {
  char c = next_char();
  while (c == ' ') c = next_char();
  if (c == 'Z') file_->fail(1515);
  std::string s;
  while (c != '/') {
    s.push_back(c);
    if (s.size() > limit) file_->fail(1500);
    c = next_char();
  }
  return s;
}

int64_t spssport_file::read_integer() {
  int64_t v = 0;
  if (!por_parse_integer(read_field(8), v)) file_->fail(1500);
  return v;
}

double spssport_file::read_number() {
  char c = next_char();
  while (c == ' ') c = next_char();
  if (c == 'Z') file_->fail(1515);
  if (c == '*') {
    // Consumes the character after the '*', as put_number writes a missing value as "*.".
    next_char();
    return std::numeric_limits<double>::quiet_NaN();
  }
  // Hands the character back to read_field. next_char leaves column_ at 1 or more, so one step
  // back stays inside the loaded line.
  --column_;
  double v = 0;
  if (!por_parse_number(read_field(40), v)) file_->fail(1500);
  return v;
}

// The length comes first, then exactly that many characters, so "3/A/B" gives "A/B" with its
// slash. Blanks are kept, and line ends do not count.
std::string spssport_file::read_string() {
  const int64_t n = read_integer();
  if (n < 0 || n > 32767) file_->fail(1500);
  std::string s;
  s.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) s.push_back(next_char());
  return s;
}

void spssport_file::read_header() {
  file_->seek(0);
  // Marks the buffer as used up, so the first next_char loads the line at offset 0.
  column_ = 80;
  std::string table;
  for (int i = 0; i < 200; ++i) next_char();
  for (int i = 0; i < 256; ++i) table.push_back(next_char());
  // The digits, letters, blank and point must stand where the numbers and tags expect them.
  if (table.compare(64, 64, standard_table(), 64, 64) != 0) file_->fail(1500);
  std::string tag;
  for (int i = 0; i < 8; ++i) tag.push_back(next_char());
  if (tag != "SPSSPORT" || next_char() != 'A') file_->fail(1500);
  date_ = read_string();
  time_ = read_string();
  variable_count_ = -1;
  precision_ = -1;
  char t = next_char();
  // These tags may come in any order. The first tag that is none of them ends the loop and stays
  // in t, where the variables below expect it.
  for (;; t = next_char()) {
    if (t == '1') product_ = read_string();
    else if (t == '2') author_ = read_string();
    else if (t == '3') file_label_ = read_string();
    else if (t == '6') weight_ = read_string();
    else if (t == '4') variable_count_ = read_integer();
    else if (t == '5') precision_ = read_integer();
    else break;
  }
  // The -1 set above remains if tag '4' was absent. The file size is an upper bound because each
  // variable takes several characters, and it is checked before the vector is allocated.
  if (variable_count_ < 0 || variable_count_ > file_size_) file_->fail(1500);
  vars_.assign(static_cast<size_t>(variable_count_), por_var_record());
  for (auto& v : vars_) {
    if (t != '7') file_->fail(1500);
    const int64_t width = read_integer();
    if (width < 0 || width > 32767) file_->fail(1500);
    v.width = static_cast<int32_t>(width);
    v.name = read_string();
    for (int32_t& f : v.format) f = static_cast<int32_t>(read_integer());
    v.date_kind = v.width == 0 ? spss_format_date_kind(v.format[0]) : 0;
    for (t = next_char(); t == '8' || t == '9' || t == 'A' || t == 'B'; t = next_char()) {
      // Text variables keep only single missing values. The second text of a 'B' range must still
      // be read, or every later tag would be out of step.
      if (v.width > 0) {
        const std::string a = read_string();
        if (t == 'B') read_string();
        else if (t == '8') v.missing_texts.push_back(trim_right_blanks(a));
        continue;
      }
      const double a = read_number();
      // Ranges open at one end are stored with an infinity, so is_missing needs only one kind of
      // test. For 'B' the lower bound is already in a when the upper one is read.
      if (t == '8') v.missing_values.push_back(a);
      else if (t == '9') v.missing_ranges.emplace_back(-std::numeric_limits<double>::infinity(), a);
      else if (t == 'A') v.missing_ranges.emplace_back(a, std::numeric_limits<double>::infinity());
      else v.missing_ranges.emplace_back(a, read_number());
    }
    if (t == 'C') {
      v.label = read_string();
      t = next_char();
    }
    v.defined = true;
  }
  while (t == 'D' || t == 'E') {
    if (t == 'D') {
      label_table table_read;
      const int64_t n = read_integer();
      if (n < 0 || n > variable_count_) file_->fail(1500);
      int32_t width = 0;
      for (int64_t i = 0; i < n; ++i) {
        const std::string name = read_string();
        for (auto& v : vars_)
          if (equal_ignoring_case(v.name, name)) {
            // The table is appended at the end of this block, so the present size is its coming
            // index.
            v.label_set = static_cast<int32_t>(tables_.size());
            width = v.width;
            break;
          }
      }
      // Taken before the count, so open_table can seek here, read the count again and stand at the
      // first label.
      table_read.position = position();
      const int64_t labels = read_integer();
      if (labels < 0 || labels > file_size_) file_->fail(1500);
      // The labels are read only to measure them and to get past them; the texts themselves are
      // read again when the table is opened.
      for (int64_t i = 0; i < labels; ++i) {
        if (width > 0) table_read.longest_value = std::max<int32_t>(table_read.longest_value, static_cast<int32_t>(read_string().size()));
        else read_number();
        table_read.longest_label = std::max<int32_t>(table_read.longest_label, static_cast<int32_t>(read_string().size()));
      }
      tables_.push_back(table_read);
    } else {
      const int64_t lines = read_integer();
      if (lines < 0 || lines > file_size_) file_->fail(1500);
      for (int64_t i = 0; i < lines; ++i) document_ += (i ? "\n" : "") + read_string();
    }
    t = next_char();
  }
  if (t != 'F') file_->fail(1500);
  // row_positions_[r] is where row r starts, for r from 0 to highest_row_. The vector thus has one
  // entry more than highest_row_.
  row_positions_.assign(1, position());
  highest_row_ = 0;
}

// Looks ahead without using up the next value: a character other than 'Z' is given back. The
// blanks skipped on the way do no harm, as values begin with a field that skips blanks itself.
bool spssport_file::data_ends() {
  char c = next_char();
  while (c == ' ') c = next_char();
  if (c == 'Z') return true;
  --column_;
  return false;
}

// Call it after row_ has gone up and the row is read to its end. After the first row, row_ is 1
// and the position becomes entry 1. Rows read again add nothing, which keeps index and row in
// step.
void spssport_file::record_row_position() {
  if (row_ > highest_row_) {
    row_positions_.push_back(position());
    highest_row_ = row_;
  }
}

bool spssport_file::skip_case() {
  if (data_ends()) return false;
  // Values have no fixed length, so the only way past a row is to read each one.
  for (const auto& v : vars_) {
    if (v.width > 0) read_string();
    else read_number();
  }
  ++row_;
  record_row_position();
  return true;
}

bool spssport_file::is_missing(const por_var_record& v, double x) const {
  for (double m : v.missing_values)
    if (x == m) return true;
  for (const auto& [lo, hi] : v.missing_ranges)
    if (x >= lo && x <= hi) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Writing

void spssport_file::flush_line() {
  if (column_ == 0 && !dirty_) return;
  // A part-filled line is padded, so flush_line writes 80 characters and a line break whatever the
  // column is.
  std::memset(line_ + column_, ' ', static_cast<size_t>(80 - column_));
  file_->write(line_, 80);
  file_->write("\r\n", 2);
  column_ = 0;
  dirty_ = false;
}

void spssport_file::put_char(char c) {
  line_[column_++] = c;
  dirty_ = true;
  if (column_ == 80) flush_line();
}

void spssport_file::put_text(const std::string& s) {
  for (char c : s) put_char(c);
}

void spssport_file::put_integer(int64_t v) { put_text(por_format_integer(v) + "/"); }

void spssport_file::put_number(double v) {
  if (!std::isfinite(v)) put_text("*.");
  else put_text(por_format_number(v) + "/");
}

void spssport_file::put_string(const std::string& raw) {
  // Readers take a string of length 0 for a broken one; a blank says "empty" to all of them.
  const std::string s = raw.empty() ? std::string(" ") : raw;
  put_integer(static_cast<int64_t>(s.size()));
  for (char c : s) put_char(static_cast<unsigned char>(c) < 32 || c == 127 ? ' ' : c);
}

void spssport_file::write_header() {
  // Checked before the first character is written, so an undefined variable leaves the file
  // without a partial header.
  for (const auto& v : vars_)
    if (!v.defined) raise(1911);
  put_text(splash());
  put_text(standard_table());
  put_text("SPSSPORT");
  put_text("A");
  put_string(date_.substr(0, 8));
  put_string(time_.substr(0, 6));
  put_char('1');
  put_string(product_);
  if (!file_label_.empty()) put_char('3'), put_string(file_label_);
  put_char('4');
  put_integer(static_cast<int64_t>(vars_.size()));
  put_char('5');
  put_integer(precision_);
  for (const auto& v : vars_) {
    put_char('7');
    put_integer(v.width);
    put_string(v.name);
    for (int32_t f : v.format) put_integer(f);
    if (!v.label.empty()) put_char('C'), put_string(v.label);
  }
  // Tables are joined to variables by name, and one that no variable uses is left out. Labels
  // added after this point do not reach the file.
  for (const auto& t : written_) {
    std::vector<std::string> names;
    for (const auto& v : vars_)
      if (equal_ignoring_case(v.value_label_name, t.name)) names.push_back(v.name);
    if (names.empty()) continue;
    put_char('D');
    put_integer(static_cast<int64_t>(names.size()));
    for (const auto& n : names) put_string(n);
    put_integer(static_cast<int64_t>(t.rows.size()));
    for (const auto& [value, label] : t.rows) {
      put_number(value);
      put_string(label);
    }
  }
  put_char('F');
  row_ = 0;
  highest_row_ = 0;
  // Stops commit_header and write_row from writing a second header.
  header_present_ = true;
}

// ---------------------------------------------------------------------------------------------
// The dataset

bool spssport_file::get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) {
  return describe_spss_table(vars_, static_cast<int32_t>(tables_.size()), index, name, description, kind);
}

void spssport_file::require_table() const {
  if (open_ == -1) raise(1905);
}

void spssport_file::build_cells() {
  // Indexed by date_kind: 0 gives 20, 1 gives 26, 2 gives 28 and 3 gives 31. get_var reports the
  // same types.
  static const int32_t kTypes[4] = {20, 26, 28, 31};
  row_cells_.resize(vars_.size());
  for (size_t i = 0; i < vars_.size(); ++i) {
    // Existing cells are kept and only retyped, so a pointer to a cell survives a call that
    // changes another variable.
    if (!row_cells_[i]) row_cells_[i] = std::make_unique<ds_cell>();
    const por_var_record& v = vars_[i];
    if (!v.defined) row_cells_[i]->set_type(0, 0, 0, "");
    else if (v.width > 0) row_cells_[i]->set_type(1, v.width, 0, "");
    else row_cells_[i]->set_type(kTypes[v.date_kind], 0, 0, "");
  }
}

void spssport_file::open_table(const std::string& table, int32_t mode, int32_t) {
  // Only one table can be open, since there is one set of cells and one stream position. In open_,
  // -1 means none, 0 the data and n the label table with index n - 1.
  if (open_ != -1) raise(1904);
  open_mode_ = mode == 3 ? 1 : mode;
  const std::string name = trim_spaces(table);
  if (name.empty() || is_data_table_name(name)) {
    if (mode == 0) {
      if (!header_present_) raise(1902, table);
      seek_position(row_positions_[0]);
      build_cells();
    }
    open_ = 0;
    row_ = 0;
    cut_reported_.assign(vars_.size(), false);
    return;
  }
  row_cells_.clear();
  row_cells_.push_back(std::make_unique<ds_cell>());
  row_cells_.push_back(std::make_unique<ds_cell>());
  if (create_mode_ == 0) {
    const int32_t k = label_set_index(name);
    if (k < 0 || k >= static_cast<int32_t>(tables_.size())) {
      // An unknown label table does not raise an error; open_ stays -1, so later calls that need a
      // table fail in require_table.
      row_cells_.clear();
      return;
    }
    const label_table& t = tables_[static_cast<size_t>(k)];
    if (t.longest_value >= 0) row_cells_[0]->set_type(2, t.longest_value, 0, "");
    else row_cells_[0]->set_type(20, 0, 0, "");
    row_cells_[1]->set_type(2, t.longest_label, 0, "");
    seek_position(t.position);
    // Leaves the stream at the first value, where read_row goes on.
    label_count_ = static_cast<int32_t>(read_integer());
    open_ = k + 1;
    open_mode_ = 0;
    row_ = 0;
    return;
  }
  // A new label table exists only in memory; write_row adds to its rows and write_header puts them
  // into the file.
  label_table t;
  t.name = name;
  written_.push_back(std::move(t));
  row_cells_[0]->set_type(20, 0, 0, "");
  row_cells_[1]->set_type(2, 120, 0, "");
  open_ = static_cast<int32_t>(written_.size());
  open_mode_ = 1;
  row_ = 0;
}

void spssport_file::close_table() {
  if (open_ == -1) return;
  // With 75 columns used, five 'Z' fill the line. In column 0 the loop still runs once and so
  // writes a whole line of them, because readers need at least one 'Z' to see the end.
  if (open_ == 0 && open_mode_ == 1 && header_present_ && file_->writable()) {
    // The end of the data: the last line filled with "Z".
    do put_char('Z');
    while (column_ != 0);
  }
  open_ = -1;
  row_ = -1;
  label_count_ = -1;
  row_cells_.clear();
}

void spssport_file::get_open_table_info(std::string& text, int32_t* value) {
  require_table();
  text = trim_spaces(file_label_);
  *value = 0;
  int y, m, d, h, mi, s;
  // The fields have fixed widths, so "20240305" and "143000" give 2024, 3, 5, 14, 30 and 0. If
  // fewer than six numbers are found the value stays 0.
  if (std::sscanf((date_.substr(0, 8) + time_.substr(0, 6)).c_str(), "%4d%2d%2d%2d%2d%2d", &y, &m, &d, &h, &mi, &s) == 6)
    *value = static_cast<int32_t>(local_to_epoch(y, m, d, h, mi, s));
}

void spssport_file::set_open_table_info(const std::string& text, int32_t value) {
  require_table();
  // Label, date and time are only kept here and reach the file with write_header, so they must be
  // set before it runs.
  file_label_ = text;
  int y, m, d, h, mi, s;
  epoch_to_local(value, y, m, d, h, mi, s);
  char date[16], clock[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", y, m, d);
  std::snprintf(clock, sizeof clock, "%02d%02d%02d", h, mi, s);
  date_ = date;
  time_ = clock;
}

int32_t spssport_file::get_var_count() {
  require_table();
  return open_ == 0 ? static_cast<int32_t>(vars_.size()) : 2;
}

void spssport_file::get_var(ds_variable& out, int32_t index) {
  require_table();
  out.reset();
  if (open_ != 0) {
    if (index == 0) out.name = "Value", out.spec = row_cells_[0]->spec();
    else if (index == 1) out.name = "Label", out.spec = row_cells_[1]->spec();
    return;
  }
  if (index < 0 || index >= static_cast<int32_t>(vars_.size())) raise(1911);
  const por_var_record& v = vars_[static_cast<size_t>(index)];
  static const int32_t kTypes[4] = {20, 26, 28, 31};
  // Widths match how the cells store their values: 8 bytes for a number or date-time, 4 for a day
  // or a time.
  static const int32_t kWidths[4] = {8, 4, 4, 8};
  out.name = v.name;
  out.label = v.label;
  if (v.width > 0) out.spec.type = 1, out.spec.width = v.width;
  else out.spec.type = kTypes[v.date_kind], out.spec.width = kWidths[v.date_kind];
  if (v.label_set >= 0) out.value_map = label_table_name(v.label_set);
}

void spssport_file::set_var_count(int32_t count) {
  require_table();
  if (open_ != 0) return;
  if (count < 0) raise(1906, "2147483647");
  // Added variables start undefined, and write_header refuses to run until set_var has filled each
  // one.
  vars_.resize(static_cast<size_t>(count));
  variable_count_ = count;
  build_cells();
  cut_reported_.assign(vars_.size(), false);
}

void spssport_file::set_var(const ds_variable& var, int32_t index) {
  require_table();
  if (open_ != 0) return;
  if (index < 0 || index >= static_cast<int32_t>(vars_.size())) raise(1911);
  const std::string name = trim_spaces(var.name);
  if (!spss_name_is_legal(name)) raise(1908, name + ";" + format_description(102));
  // Built aside and moved into vars_ only at the end, so an illegal name or type leaves the old
  // definition in place.
  por_var_record v;
  v.name = name;
  const int32_t t = var.spec.type;
  auto format = [&](int32_t type, int32_t width, int32_t decimals) {
    // Entries 0 to 2 are one format and 3 to 5 the other; both get the same type, width and
    // decimals.
    v.format[0] = v.format[3] = type;
    v.format[1] = v.format[4] = width;
    v.format[2] = v.format[5] = decimals;
  };
  // Format codes as in system files: 20 DATE, 21 TIME, 22 DATETIME.
  if (t == 1 || t == 2) {
    v.width = std::max(1, std::min(var.spec.width, 32767));
    // The variable may be wider than its format: a width of 1000 stays 1000, while the format gets
    // 255.
    format(1, std::min(v.width, 255), 0);
  } else if ((t >= 4 && t <= 17) || (t >= 19 && t <= 23)) {
    // This affects only the format recorded in the header; put_number does not round values to two
    // decimals.
    format(5, 10, 2);
  } else if (t == 26 || t == 27) {
    format(20, 11, 0), v.date_kind = 1;
  } else if (t == 28 || t == 29) {
    format(21, 8, 0), v.date_kind = 2;
  } else if (t == 24 || t == 25 || (t >= 30 && t <= 32)) {
    format(22, 20, 0), v.date_kind = 3;
  } else {
    raise(1909, name + ";" + format_description(102));
  }
  v.label = var.label;
  v.value_label_name = trim_spaces(var.value_map);
  v.defined = true;
  vars_[static_cast<size_t>(index)] = std::move(v);
  build_cells();
}

void spssport_file::commit_header() {
  if (open_ > 0 || header_present_) return;
  write_header();
}

int32_t spssport_file::get_row_count() {
  require_table();
  if (open_ > 0) return open_mode_ == 1 ? static_cast<int32_t>(written_[static_cast<size_t>(open_ - 1)].rows.size()) : label_count_;
  if (row_count_ >= 0) return row_count_;
  // While a file is being created, the rows written so far are the count and there is nothing to
  // scan.
  if (!header_present_ || (file_->writable() && file_size_ == 0)) return highest_row_;
  const int32_t here = row_;
  // Scanning starts at the last known row, not at the first. The row number must match that
  // position, so that skip_case records the new rows under their right index.
  row_ = highest_row_;
  seek_position(row_positions_[static_cast<size_t>(highest_row_)]);
  std::clock_t last = std::clock();
  bool shown = false;
  while (skip_case()) {
    // The clock is asked only at every tenth row, and a message appears at most about twice per
    // second of processor time. An abort leaves row_count_ unset but keeps the row positions
    // found, so a later count goes on from there.
    if (row_ % 10 == 0 && std::clock() - last > CLOCKS_PER_SEC / 2) {
      last = std::clock();
      shown = true;
      common::status_message((std::to_string(row_) + " rows read...").c_str());
      if (common::abort_requested()) common::throw_user_abort();
    }
  }
  if (shown) common::status_message("");
  row_count_ = highest_row_;
  // Counting must not move the reader, so it returns to the row it came from.
  seek_row(here < 0 ? 0 : here);
  return row_count_;
}

// A row already reached is a direct jump. For a later one the rows between are read through: with
// highest_row_ at 10 and r at 12, skip_case runs twice and leaves row_ at 12. Running into the end
// of the data is an error.
void spssport_file::seek_row(int32_t r) {
  if (open_ != 0 || r < 0 || !header_present_ || row_positions_.empty()) {
    row_ = r;
    return;
  }
  if (r <= highest_row_) {
    seek_position(row_positions_[static_cast<size_t>(r)]);
    row_ = r;
    return;
  }
  row_ = highest_row_;
  seek_position(row_positions_[static_cast<size_t>(highest_row_)]);
  while (highest_row_ < r)
    if (!skip_case()) file_->fail(1515);
}

bool spssport_file::read_row() {
  require_table();
  if (open_ > 0) {
    // Label rows are counted and not marked by 'Z', so label_count_ ends them. A label table being
    // written cannot be read back.
    if (open_mode_ == 1 || row_ >= label_count_) return false;
    const label_table& t = tables_[static_cast<size_t>(open_ - 1)];
    if (t.longest_value >= 0) row_cells_[0]->set_text(read_string());
    else row_cells_[0]->set_number(read_number());
    row_cells_[1]->set_text(read_string());
    ++row_;
    return true;
  }
  if (open_mode_ != 0 || !header_present_ || data_ends()) return false;
  for (size_t i = 0; i < vars_.size(); ++i) {
    const por_var_record& v = vars_[i];
    ds_cell& c = *row_cells_[i];
    if (v.width > 0) {
      const std::string s = read_string();
      c.set_text(s.substr(0, static_cast<size_t>(v.width)));
      // The missing test uses the whole text without trailing blanks, not the text cut to the
      // width. A blank text counts as missing, which also covers the single blank that put_string
      // writes for an empty one.
      const std::string trimmed = trim_right_blanks(s);
      bool missing = trimmed.empty();
      for (const auto& m : v.missing_texts) missing = missing || trimmed == m;
      if (missing) c.set_state(1);
      continue;
    }
    const double x = read_number();
    if (std::isnan(x) || is_missing(v, x)) {
      c.set_state(1);
      continue;
    }
    // Must come before store_spss_number, which may mark the cell missing again for a day or time
    // out of range.
    c.set_state(0);
    store_spss_number(c, v.date_kind, x);
  }
  ++row_;
  record_row_position();
  return true;
}

void spssport_file::write_row(double) {
  require_table();
  if (open_ > 0) {
    if (open_mode_ != 1) return;
    double value = 0;
    if (row_cells_[0]->state() == 0) std::memcpy(&value, row_cells_[0]->data(), 8);
    std::string label;
    if (row_cells_[1]->state() == 0) row_cells_[1]->format_text(label);
    written_[static_cast<size_t>(open_ - 1)].rows.emplace_back(value, label);
    // Both cells go back to missing, so a value not set for the next row does not repeat this one.
    row_cells_[0]->set_state(1);
    row_cells_[1]->set_state(1);
    ++row_;
    return;
  }
  // An existing file cannot be extended; only a file that was empty at opening takes rows.
  if (header_present_ && file_size_ > 0) raise(1900, format_description(102));
  // The first row fixes the header, so variables and labels must be ready before it.
  if (!header_present_) commit_header();
  for (size_t i = 0; i < vars_.size(); ++i) {
    const por_var_record& v = vars_[i];
    ds_cell& c = *row_cells_[i];
    if (!v.defined) raise(1911);
    if (v.width > 0) {
      std::string text;
      if (c.state() == 0) c.format_text(text);
      if (static_cast<int32_t>(text.size()) > v.width) {
        // The flag limits the warning to one for each column until the table is opened again or
        // the variable count is set.
        if (!cut_reported_[i]) {
          cut_reported_[i] = true;
          common::warning_message(("texts of column '" + v.name + "' were cut to " + std::to_string(v.width) + " characters").c_str());
        }
        text.resize(static_cast<size_t>(v.width));
      }
      put_string(text);
    } else if (c.state() != 0) {
      put_text("*.");
    } else {
      put_number(spss_number_of_cell(c, v.date_kind));
    }
    c.set_state(1);
  }
  ++row_;
  // This is the count get_row_count returns during writing. No row positions are recorded here.
  highest_row_ = row_;
}

}  // namespace tabrix::io
