/*
 * Reads and writes SAS transport files, which are built from 80-byte records: a library header,
 * then members made of headers, variable descriptors and packed fixed-length rows. For reading,
 * scan_members finds the member offsets, open_table decodes the descriptors into vars_, and
 * read_row fills row_cells_ from the current file position. For writing, the order is open_table,
 * set_var_count, set_var and write_row, where the first row commits the header, and close_table
 * pads the last record. Both directions share vars_, row_cells_ and the file position, so one
 * table can be open at a time.
 */
#include "libs/tabrixio/stats/sasport_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "libs/common/encodings/foreign_floats.h"
#include "libs/common/messages/host_channel.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/format_table.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/stats/stat_text.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_spaces;
using tabrix::common::upper_ascii;

namespace tabrix::io {
namespace {

const std::string kLibraryHeader = "HEADER RECORD*******LIBRARY HEADER RECORD!!!!!!!000000000000000000000000000000  ";
// The five digits at offset 73 give the descriptor length, 140 here; open_table also accepts 136.
const std::string kMemberHeader = "HEADER RECORD*******MEMBER  HEADER RECORD!!!!!!!000000000000000001600000000140  ";
const std::string kDescriptorHeader = "HEADER RECORD*******DSCRPTR HEADER RECORD!!!!!!!000000000000000000000000000000  ";
// The x's at offsets 54 to 57 mark the variable count. They are left out of comparisons and
// replaced when the record is written.
const std::string kNamestrHeader = "HEADER RECORD*******NAMESTR HEADER RECORD!!!!!!!000000xxxx00000000000000000000  ";
const std::string kObsHeader = "HEADER RECORD*******OBS     HEADER RECORD!!!!!!!000000000000000000000000000000  ";
// SAS datetimes count seconds from 1960. This is added on reading to get the cell's own count and
// subtracted on writing.
constexpr double kSecondsTo1960 = 61819977600.0;

// Cuts as well as pads, so the result has exactly width characters and fixed offsets hold.
std::string padded(const std::string& s, size_t width) {
  std::string t = s.substr(0, width);
  t.resize(width, ' ');
  return t;
}

int16_t be16(const uint8_t* p) { return static_cast<int16_t>(p[0] << 8 | p[1]); }
// The top byte is made unsigned first, because shifting a value of 0x80 or more by 24 would
// overflow an int.
int32_t be32(const uint8_t* p) { return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]); }
void put16(std::string& s, int16_t v) {
  s.push_back(static_cast<char>(v >> 8 & 0xFF));
  s.push_back(static_cast<char>(v & 0xFF));
}
void put32(std::string& s, int32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// The caller guarantees at + n characters. "00140" gives 140; on a non-digit the result is false
// and out holds a partial number.
bool decimal_field(const std::string& s, size_t at, size_t n, int32_t& out) {
  out = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// A number stored in fewer than 8 bytes lacks its low fraction bytes, so zeros on the right
// restore it.
double ibm_value(const uint8_t* p, int32_t length) {
  uint8_t b[8] = {};
  std::memcpy(b, p, static_cast<size_t>(std::min(length, 8)));
  uint32_t w[2] = {0, 0};
  // Words are assembled by shifts, so the result does not depend on the byte order of the host.
  for (int i = 0; i < 4; ++i) w[0] = (w[0] << 8) | b[i], w[1] = (w[1] << 8) | b[4 + i];
  double v;
  common::ibm_to_double(w, &v);
  return v;
}

void ibm_bytes(double v, uint8_t out[8]) {
  uint32_t w[2];
  common::double_to_ibm(v, w);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(w[0] >> (24 - 8 * i)), out[4 + i] = static_cast<uint8_t>(w[1] >> (24 - 8 * i));
}

}  // namespace

// Returns 1 for dates, 2 for times, 3 for datetimes and 0 for other formats; the result indexes
// the kTypes tables. Entries match as prefixes of the name padded to 8. The trailing blank in
// "DATE " demands the whole name, so "DATETIME" passes the date list and ends as 3.
int32_t xpt_format_date_kind(const std::string& f) {
  static const char* const dates[] = {"DATE ", "DAY", "DDMMYY", "DOWNAME", "EURDFDD", "EURDFDE", "EURDFDN", "EURDFDWN", "EURDFDMN",
                                      "EURDFMY", "EURDFQDX", "EURDFWKX", "JULDAY", "JULIAN", "MINGUO", "MMDDYY", "MMYY", "MONNAME",
                                      "MONTH", "MONYY", "NENGO", "PDJULG", "PDJULI", "QTR ", "QTRR", "WEEKDATE", "WEEKDATX",
                                      "WEEKDAY", "WORDDATE", "WORDDATX", "YEAR", "YYMM", "YYMMDD", "YYMON", "YYQ ", "YYQR"};
  static const char* const times[] = {"TIME ", "TIMEAMPM", "HHMM", "HOUR", "MMSS"};
  static const char* const stamps[] = {"DATETIME", "DATEAMPM", "EURDFDT", "TOD"};
  const std::string name = padded(upper_ascii(f), 8);
  auto starts = [&](const char* p) { return name.compare(0, std::strlen(p), p) == 0; };
  for (const char* p : dates)
    if (starts(p)) return 1;
  for (const char* p : times)
    if (starts(p)) return 2;
  for (const char* p : stamps)
    if (starts(p)) return 3;
  return 0;
}

// The text has 16 characters, such as "01JAN70:00:00:00", which is the width of the stamp fields
// in the headers.
std::string sasport_file::time_text(int64_t seconds) const {
  int y, m, d, h, mi, s;
  epoch_to_local(seconds, y, m, d, h, mi, s);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d%s%02d:%02d:%02d:%02d", d, upper_ascii(month_abbreviation(m)).c_str(), y % 100, h, mi, s);
  return std::string(buffer).substr(0, 16);
}

sasport_file::sasport_file(const std::string& name, int32_t create_mode, int32_t writable) {
  file_ = std::make_unique<stat_stream>(name, create_mode, writable);
  file_->set_big_endian(true);
  const std::string now = time_text(-1);
  // Fills two records: 64 characters plus a 16-character stamp, then a stamp padded to 80.
  library_header_ = padded("SAS     SAS     SASLIB  6.06    MAC0.0.0", 64) + now + padded(now, 80);
  member_header_ = padded("SAS     TABNAME SASDATA 6.06    ", 64) + now + padded(now, 80);
  const bool empty = file_->size() == 0;
  // Modes 1 and 3 start a new library, as does mode 2 on an empty file; mode 2 on a file with
  // content reads the existing header.
  if (create_mode == 1 || create_mode == 3 || (create_mode == 2 && empty)) {
    write_record_bytes(kLibraryHeader + library_header_);
    // Members start after three records of 80 bytes.
    first_member_ = 240;
    // A new library has no members, so no scan is needed.
    members_known_ = true;
  } else if (create_mode == 0 || create_mode == 2) {
    const std::string first = record_at(0);
    if (first.compare(0, 78, kLibraryHeader, 0, 78) != 0) file_->fail(1500);
    library_header_ = record_at(80) + record_at(160);
    first_member_ = 240;
  }
}

sasport_file::~sasport_file() {
  // An exception leaving a destructor would end the program, so a db_exception is recorded
  // instead. The table is closed first because that may still write a header and padding.
  try {
    close_table();
    file_->flush();
    file_->commit();
  } catch (const db_exception& e) {
    record_error(e);
  }
}

// Moves the file position, so a caller in the middle of reading rows must seek back before
// read_row.
std::string sasport_file::record_at(int64_t offset) {
  file_->seek(offset);
  std::string r(80, '\0');
  file_->read(r.data(), 80);
  return r;
}

void sasport_file::write_record_bytes(const std::string& bytes) {
  file_->write(bytes.data(), static_cast<int64_t>(bytes.size()));
  // commit_header resets this count at the start of a member, and pad_record relies on it.
  written_bytes_ += static_cast<int64_t>(bytes.size());
}

void sasport_file::pad_record() {
  // After 420 bytes, 420 % 80 is 20 and 60 blanks follow. The outer remainder turns 80 into 0 when
  // the record is already full.
  const int64_t rest = (80 - written_bytes_ % 80) % 80;
  if (rest) write_record_bytes(std::string(static_cast<size_t>(rest), ' '));
}

// Builds the list of names and offsets once; writing or deleting a member clears members_known_
// and forces a new scan.
void sasport_file::scan_members() {
  if (members_known_) return;
  members_.clear();
  const int64_t size = file_->size();
  int64_t at = first_member_;
  int64_t blocks = 0;
  bool shown = false;
  std::clock_t last = std::clock();
  while (at + 80 <= size) {
    const std::string r = record_at(at);
    // Comparing 74 characters leaves out the digits that differ between descriptor lengths 140 and
    // 136.
    if (r.compare(0, 74, kMemberHeader, 0, 74) != 0) file_->fail(1500);
    // A member has at least four records before its variable count: two headers and two records of
    // member data.
    if (at + 320 > size) file_->fail(1500);
    if (record_at(at + 80).compare(0, 78, kDescriptorHeader, 0, 78) != 0) file_->fail(1500);
    // The name is in bytes 8 to 15 of the third record, where open_table puts it for a new member.
    members_.push_back(member{trim_spaces(record_at(at + 160).substr(8, 8)), at});
    // The next member begins at the next record that is a member header.
    at += 320;
    while (at + 80 <= size) {
      char head[74];
      file_->seek(at);
      file_->read(head, 74);
      if (std::memcmp(head, kMemberHeader.data(), 74) == 0) break;
      at += 80;
      // The clock is looked at once per 10 records, and a message appears after more than half a
      // second of processor time.
      if (++blocks % 10 == 0 && std::clock() - last > CLOCKS_PER_SEC / 2) {
        last = std::clock();
        shown = true;
        common::status_message((std::to_string(blocks) + " blocks read...").c_str());
        // Leaving here keeps members_known_ false, so the next call starts over with an empty
        // list.
        if (common::abort_requested()) common::throw_user_abort();
      }
    }
  }
  if (shown) common::status_message("");
  members_known_ = true;
}

int32_t sasport_file::find_member(const std::string& raw) {
  scan_members();
  // Names hold 8 characters, so a longer request is cut before the caseless comparison.
  const std::string name = trim_spaces(raw).substr(0, 8);
  for (size_t i = 0; i < members_.size(); ++i)
    if (equal_ignoring_case(members_[i].name, name)) return static_cast<int32_t>(i);
  return -1;
}

int32_t sasport_file::get_table_count() {
  scan_members();
  return static_cast<int32_t>(members_.size());
}

bool sasport_file::get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) {
  scan_members();
  // A bad index returns false and leaves the outputs untouched.
  if (index < 0 || index >= static_cast<int32_t>(members_.size())) return false;
  name = members_[static_cast<size_t>(index)].name;
  description.clear();
  *kind = 0;
  return true;
}

// Brings the cells in line with vars_ and recomputes the row length; it must run after each change
// to vars_. Existing cells are kept and retyped. Numbers get 8-byte cells even when the file
// stores fewer bytes.
void sasport_file::prepare_variables() {
  static const int32_t kTypes[4] = {23, 26, 28, 31};
  row_cells_.resize(vars_.size());
  observation_length_ = 0;
  for (size_t i = 0; i < vars_.size(); ++i) {
    if (!row_cells_[i]) row_cells_[i] = std::make_unique<ds_cell>();
    const xpt_variable& v = vars_[i];
    if (!v.defined) row_cells_[i]->set_type(0, 0, 0, "");
    else if (v.type == 1) row_cells_[i]->set_type(kTypes[v.date_kind], 8, 0, "");
    else if (v.type == 2) row_cells_[i]->set_type(1, v.length, 0, "");
    else file_->fail(1500);
    // Rows are packed without gaps: a number of 8 bytes and a text of 20 make a row of 28.
    observation_length_ += v.length;
  }
}

void sasport_file::open_table(const std::string& table, int32_t mode, int32_t) {
  // An open table has to be closed first, since its variables and position would be overwritten.
  if (open_member_ != -1 || writing_) raise(1904);
  std::string name = trim_spaces(table);
  if (is_data_table_name(name)) name.clear();
  if (name.empty()) raise(1912);
  if (mode == 0) {
    const int32_t index = find_member(name);
    if (index < 0) raise(1902, name);
    const int64_t at = members_[static_cast<size_t>(index)].offset;
    const std::string header = record_at(at);
    // The fixed text is compared up to the length digits, which are then read and limited to the
    // two known sizes.
    if (header.compare(0, 73, kMemberHeader, 0, 73) != 0 || !decimal_field(header, 73, 5, descriptor_length_) ||
        (descriptor_length_ != 140 && descriptor_length_ != 136))
      file_->fail(1500);
    member_header_ = record_at(at + 160) + record_at(at + 240);
    const std::string names = record_at(at + 320);
    int32_t count = 0;
    // Compares the text on both sides of the four count digits.
    if (names.compare(0, 54, kNamestrHeader, 0, 54) != 0 || names.compare(58, 20, kNamestrHeader, 58, 20) != 0 ||
        !decimal_field(names, 54, 4, count))
      file_->fail(1500);
    const int64_t size = file_->size();
    const int64_t descriptors = static_cast<int64_t>(count) * descriptor_length_;
    // Checked before the buffer is allocated, so a wrong count cannot ask for more bytes than the
    // file has.
    if (at + 400 + descriptors > size) file_->fail(1500);
    std::vector<uint8_t> raw(static_cast<size_t>(descriptors));
    file_->seek(at + 400);
    file_->read(raw.data(), descriptors);
    vars_.assign(static_cast<size_t>(count), xpt_variable());
    for (int32_t i = 0; i < count; ++i) {
      // The stride comes from the member header. The fields read below end at byte 88, so they lie
      // inside both descriptor sizes.
      const uint8_t* d = raw.data() + static_cast<size_t>(i) * static_cast<size_t>(descriptor_length_);
      xpt_variable& v = vars_[static_cast<size_t>(i)];
      v.type = be16(d);
      v.length = be16(d + 4);
      v.number = be16(d + 6);
      v.name.assign(reinterpret_cast<const char*>(d + 8), 8);
      v.label.assign(reinterpret_cast<const char*>(d + 16), 40);
      v.format.assign(reinterpret_cast<const char*>(d + 56), 8);
      v.format_length = be16(d + 64);
      v.format_decimals = be16(d + 66);
      v.justification = be16(d + 68);
      v.informat.assign(reinterpret_cast<const char*>(d + 72), 8);
      v.informat_length = be16(d + 80);
      v.informat_decimals = be16(d + 82);
      // read_row does not use this position; it walks the variables in stored order and adds up
      // their lengths.
      v.position = be32(d + 84);
      // Numbers take 2 to 8 bytes; texts 1 to 32767.
      if ((v.type == 1 && (v.length < 2 || v.length > 8)) || (v.type == 2 && v.length < 1) || (v.type != 1 && v.type != 2))
        file_->fail(1500);
      v.defined = true;
      v.date_kind = v.type == 1 ? xpt_format_date_kind(v.format) : 0;
    }
    // Descriptors are padded to a full record: three of 140 bytes take 420, rounded up to 480.
    const int64_t obs_header = at + 400 + (descriptors + 79) / 80 * 80;
    if (obs_header + 80 > size || record_at(obs_header).compare(0, 78, kObsHeader, 0, 78) != 0) file_->fail(1500);
    data_start_ = obs_header + 80;
    // No row count is stored, so the data runs to the next member or to the end of the file.
    data_end_ = static_cast<size_t>(index) + 1 < members_.size() ? members_[static_cast<size_t>(index) + 1].offset : size;
    // Must come before the row count, which divides by observation_length_.
    prepare_variables();
    // Rows that lie wholly in the blank padding of the last record are no data.
    row_count_ = observation_length_ > 0 ? static_cast<int32_t>(std::min<int64_t>((data_end_ - data_start_) / observation_length_, INT32_MAX)) : 0;
    std::vector<uint8_t> tail(static_cast<size_t>(observation_length_));
    // With rows of 10 bytes, five real rows in one 80-byte record first count as 8; the three
    // blank ones at the end are then dropped, which leaves 5.
    while (row_count_ > 0) {
      const int64_t start = data_start_ + static_cast<int64_t>(row_count_ - 1) * observation_length_;
      // Padding is shorter than one record, so a row that starts before the last 80 bytes must be
      // data.
      if (start < data_end_ - 80) break;
      file_->seek(start);
      file_->read(tail.data(), observation_length_);
      if (!std::all_of(tail.begin(), tail.end(), [](uint8_t c) { return c == ' '; })) break;
      --row_count_;
    }
    // Set after the checks have passed, so a failed open leaves no table marked as open.
    open_member_ = index;
    row_ = 0;
    // The search through the tail moved the position, and read_row reads from wherever the file
    // stands.
    file_->seek(data_start_);
    return;
  }
  if (mode != 1 && mode != 3) return;
  // Mode 1 refuses an existing name, while mode 3 deletes the old member and accepts that there
  // may be none.
  if (mode == 1 && find_member(name) >= 0) raise(1903, name);
  if (mode == 3) delete_table(name, 0);
  // The member reaches the file with its descriptors, so an unfinished one leaves no trace.
  std::string first = member_header_.substr(0, 80);
  // Bytes 8 to 15 of the first member record hold the name that scan_members later reads.
  first.replace(8, 8, padded(upper_ascii(name), 8));
  member_header_ = first + member_header_.substr(80);
  header_committed_ = false;
  vars_.clear();
  row_cells_.clear();
  writing_ = true;
  row_ = 0;
  row_count_ = -1;
}

void sasport_file::close_table() {
  if (writing_) {
    // An empty variable list also counts as defined, so such a table still gets its headers.
    const bool defined = std::all_of(vars_.begin(), vars_.end(), [](const xpt_variable& v) { return v.defined; });
    // With undefined variables and no header in the file, the new member is given up and nothing
    // is written.
    writing_ = !header_committed_ && !defined ? false : writing_;
    if (writing_) {
      // A table closed without any rows has not passed through write_row, so its header is written
      // here.
      if (!header_committed_) commit_header();
      pad_record();
      writing_ = false;
      // The file now ends with a member that the cached list does not contain.
      members_known_ = false;
    }
  }
  vars_.clear();
  row_cells_.clear();
  open_member_ = -1;
  // A negative row makes read_row return false.
  row_ = -1;
}

void sasport_file::delete_table(const std::string& table, int32_t must_exist) {
  // Closing may append a pending member, so it has to happen before the offsets are looked up.
  if (open_member_ != -1 || writing_) close_table();
  const int32_t index = find_member(table);
  if (index < 0) {
    if (must_exist) raise(1902, trim_spaces(table));
    return;
  }
  const int64_t c = members_[static_cast<size_t>(index)].offset;
  const int64_t e = file_->size();
  const int64_t d = static_cast<size_t>(index) + 1 < members_.size() ? members_[static_cast<size_t>(index) + 1].offset : e;
  std::vector<char> chunk(512);
  // Moves the bytes after the member down in ascending blocks. The target lies below the source,
  // so each write covers only bytes that were already copied or belong to the deleted member.
  for (int64_t from = d, to = c; from < e;) {
    const int64_t n = std::min<int64_t>(512, e - from);
    file_->seek(from);
    file_->read(chunk.data(), n);
    file_->seek(to);
    file_->write(chunk.data(), n);
    from += n;
    to += n;
  }
  file_->flush();
  // With the member at 240 to 1200 in a file of 2000 bytes, 1040 bytes remain.
  file_->truncate(e - (d - c));
  // Later members have moved, so their cached offsets are stale.
  members_known_ = false;
}

void sasport_file::get_open_table_info(std::string& text, int32_t* value) {
  if (open_member_ == -1 && !writing_) raise(1905);
  text.clear();
  *value = 0;
  // The stamp in the second record is tried first and the one in the first record is the fallback.
  // If neither can be read, the value remains 0.
  for (const std::string& stamp : {member_header_.substr(80, 16), member_header_.substr(64, 16)}) {
    int d = 0, y = 0, h = 0, mi = 0, s = 0;
    char month[4] = {};
    // All six parts and a known month are required. Two-digit years below 60 fall in the 2000s: 59
    // is 2059 and 60 is 1960.
    if (std::sscanf(stamp.c_str(), "%2d%3s%2d:%2d:%2d:%2d", &d, month, &y, &h, &mi, &s) == 6 && month_from_abbreviation(month)) {
      *value = static_cast<int32_t>(local_to_epoch(y < 60 ? 2000 + y : 1900 + y, month_from_abbreviation(month), d, h, mi, s));
      return;
    }
  }
}

// Changes the header in memory; for a new member it reaches the file only if set before
// commit_header.
void sasport_file::set_open_table_info(const std::string&, int32_t value) {
  if (open_member_ == -1 && !writing_) raise(1905);
  const std::string stamp = time_text(value);
  member_header_.replace(64, 16, stamp);
  member_header_.replace(80, 16, stamp);
}

void sasport_file::get_var(ds_variable& out, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(vars_.size())) raise(1911);
  const xpt_variable& v = vars_[static_cast<size_t>(index)];
  static const int32_t kTypes[4] = {23, 26, 28, 31};
  out.reset();
  out.name = trim_spaces(v.name);
  out.label = trim_spaces(v.label);
  // The width is 8 even when the file stores a shorter number, to match the cell.
  if (v.type == 1) out.spec.type = kTypes[v.date_kind], out.spec.width = 8;
  else if (v.type == 2) out.spec.type = 1, out.spec.width = v.length;
  else file_->fail(1500);
}

void sasport_file::set_var_count(int32_t count) {
  // The variable number is a 16-bit field, which sets this limit.
  if (count < 0 || count > 32767) raise(1906, "32767");
  // Added variables are undefined until set_var fills them, and commit_header refuses to write
  // undefined ones.
  vars_.resize(static_cast<size_t>(count));
  prepare_variables();
}

void sasport_file::set_var(const ds_variable& var, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(vars_.size())) raise(1911);
  const std::string name = trim_spaces(var.name);
  // Names have 1 to 8 characters, start with a letter or underscore and continue with letters,
  // digits or underscores.
  bool legal = !name.empty() && name.size() <= 8 && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
  for (char ch : name) legal = legal && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_');
  if (!legal) raise(1908, name + ";" + format_description(103));
  xpt_variable v;
  // Numbers in the file start at 1, the index at 0.
  v.number = static_cast<int16_t>(index + 1);
  v.name = padded(upper_ascii(name), 8);
  v.label = padded(var.label, 40);
  const int32_t t = var.spec.type;
  // The length is how many leading bytes of the 8-byte number each row stores, and kind selects
  // the conversion in read_row and write_row.
  auto numeric = [&](int16_t length, const char* format, int16_t format_length, int16_t justification, int32_t kind) {
    v.type = 1, v.length = length, v.format = padded(format, 8), v.format_length = format_length;
    v.justification = justification, v.informat = padded("", 8), v.informat_length = 0, v.date_kind = kind;
  };
  if (t == 0) {
  } else if (t == 1 || t == 2) {
    // The length must fit a positive 16-bit field, so a width of 0 becomes 1.
    const int16_t w = static_cast<int16_t>(std::clamp(var.spec.width, 1, 32767));
    v.type = 2, v.length = w, v.format = padded("", 8), v.format_length = w, v.justification = 0;
    v.informat = std::string(1, '\0') + std::string(7, ' ');
    v.informat_length = w;
  } else if (t >= 4 && t <= 8) numeric(3, "BEST", 12, 1, 0);
  else if (t == 9 || t == 10) numeric(4, "BEST", 12, 1, 0);
  else if (t == 11 || t == 12) numeric(6, "BEST", 12, 1, 0);
  else if ((t >= 13 && t <= 17) || (t >= 19 && t <= 23)) numeric(8, "BEST", 12, 1, 0);
  else if (t == 24 || t == 25 || (t >= 30 && t <= 32)) numeric(8, "DATETIME", 18, 0, 3);
  else if (t == 26 || t == 27) numeric(8, "DATE", 7, 0, 1);
  else if (t == 28 || t == 29) numeric(8, "TIME", 0, 0, 2);
  else raise(1909, name + ";" + format_description(103));
  v.defined = true;
  // Replaces the old entry after the checks, so a refused name or type leaves it as it was.
  vars_[static_cast<size_t>(index)] = std::move(v);
  prepare_variables();
}

// Appends the complete header of the new member; further calls do nothing. Variables set later no
// longer reach the file.
void sasport_file::commit_header() {
  if (header_committed_ || !writing_) return;
  int32_t position = 0;
  for (auto& v : vars_) {
    // Raised before the first write, so the file is still unchanged.
    if (!v.defined) raise(1911);
    // Running offset within the row: lengths 8 and 20 give positions 0 and 8.
    v.position = position;
    position += v.length;
  }
  file_->seek_end();
  written_bytes_ = 0;
  write_record_bytes(kMemberHeader + kDescriptorHeader + member_header_);
  char count[8];
  // Five digits take the place of one zero and the four x's, which keeps the record at 53 + 5 + 20
  // + 2 = 80 characters.
  std::snprintf(count, sizeof count, "%05d", static_cast<int>(vars_.size()));
  write_record_bytes(kNamestrHeader.substr(0, 53) + count + "00000000000000000000  ");
  std::string descriptors;
  for (const auto& v : vars_) {
    // The order and widths must match the offsets open_table reads. Name, label and format are
    // already padded to 8, 40 and 8, or the later fields would shift.
    put16(descriptors, v.type);
    put16(descriptors, 0);
    put16(descriptors, v.length);
    put16(descriptors, v.number);
    descriptors += v.name + v.label + v.format;
    put16(descriptors, v.format_length);
    put16(descriptors, v.format_decimals);
    put16(descriptors, v.justification);
    descriptors.append(2, '\0');
    descriptors += v.informat;
    put16(descriptors, v.informat_length);
    put16(descriptors, v.informat_decimals);
    put32(descriptors, v.position);
    // Fills the 88 bytes written so far up to the 140 that the member header announces.
    descriptors.append(52, '\0');
  }
  write_record_bytes(descriptors);
  // The next header has to start on a record boundary, where open_table looks for it.
  pad_record();
  write_record_bytes(kObsHeader);
  header_committed_ = true;
}

int32_t sasport_file::get_row_count() {
  if (open_member_ == -1 && !writing_) raise(1905);
  // While writing, this is the number of rows written so far.
  return writing_ ? row_ : row_count_;
}

// Rows count from 0. The range is not checked here, because read_row tests it before reading.
void sasport_file::seek_row(int32_t row) {
  if (open_member_ != -1 && row >= 0) file_->seek(data_start_ + static_cast<int64_t>(row) * observation_length_);
  row_ = row;
}

bool sasport_file::read_row() {
  if (open_member_ == -1 || row_ < 0 || row_ >= row_count_) return false;
  row_buffer_.resize(static_cast<size_t>(observation_length_));
  file_->read(row_buffer_.data(), observation_length_);
  const uint8_t* p = row_buffer_.data();
  for (size_t i = 0; i < vars_.size(); ++i) {
    const xpt_variable& v = vars_[i];
    ds_cell& c = *row_cells_[i];
    if (!v.defined) raise(1911);
    c.set_state(0);
    if (v.type == 2) {
      // The extra byte leaves a terminating zero after a text that fills the whole width.
      std::memset(c.data(), 0, static_cast<size_t>(c.spec().width) + 1);
      std::memcpy(c.data(), p, static_cast<size_t>(v.length));
    } else if (v.date_kind == 0) {
      // Plain numbers stay in the file's own byte form in the cell. Zeros stand in for the bytes a
      // shorter number lacks.
      std::memset(c.data(), 0, 8);
      std::memcpy(c.data(), p, static_cast<size_t>(v.length));
    } else {
      const double x = ibm_value(p, v.length);
      if (!std::isfinite(x)) {
        c.set_state(3);
      } else if (v.date_kind == 1 || v.date_kind == 2) {
        int32_t n = 0;
        // Days are shifted from the 1960 origin to the cell's own and must lie between 0 and
        // kLastDay; times have no shift and need only fit an int32.
        if (floor_to_int32(v.date_kind == 1 ? x + kDay1960 : x, n) && (v.date_kind == 2 || (n >= 0 && n <= kLastDay)))
          std::memcpy(c.data(), &n, 4);
        else c.set_state(3);
      } else {
        const double s = x + kSecondsTo1960;
        if (!seconds_in_day_range(s)) c.set_state(3);
        std::memcpy(c.data(), &s, 8);
      }
    }
    // Advances by the stored length, not by the cell's 8 bytes.
    p += v.length;
  }
  ++row_;
  return true;
}

void sasport_file::write_row(double) {
  if (!writing_) raise(1905);
  // The first row fixes the layout, because the descriptors precede the data in the file.
  if (!header_committed_) commit_header();
  std::string out;
  for (size_t i = 0; i < vars_.size(); ++i) {
    const xpt_variable& v = vars_[i];
    ds_cell& c = *row_cells_[i];
    if (!v.defined) raise(1911);
    if (v.type == 2) {
      // Starts as blanks, so a short text is padded and a cell whose state is not 0 is written as
      // all blanks.
      std::string text(static_cast<size_t>(v.length), ' ');
      if (c.state() == 0) {
        // Stops at the first zero or at the cell's width, so a text without a terminator is not
        // overrun.
        const size_t n = strnlen(reinterpret_cast<const char*>(c.data()), static_cast<size_t>(std::max(c.spec().width, 0)));
        std::memcpy(text.data(), c.data(), std::min(n, text.size()));
      }
      out += text;
    } else {
      uint8_t b[8];
      if (c.state() != 0) {
        ibm_bytes(std::nan(""), b);
      } else if (v.date_kind == 0) {
        // The cell already holds the file's byte form, as in read_row, so no conversion is made.
        std::memcpy(b, c.data(), 8);
      } else {
        double x = 0;
        if (v.date_kind == 1 || v.date_kind == 2) {
          int32_t n;
          std::memcpy(&n, c.data(), 4);
          // Reverses the shift of read_row: a day equal to kDay1960 is written as 0.
          x = v.date_kind == 1 ? n - kDay1960 : n;
        } else {
          std::memcpy(&x, c.data(), 8);
          x -= kSecondsTo1960;
        }
        ibm_bytes(x, b);
      }
      // Leading bytes are kept, so a shorter length costs low fraction bytes but not the sign or
      // exponent.
      out.append(reinterpret_cast<const char*>(b), static_cast<size_t>(v.length));
    }
    // Resets the cell, so one that is not filled again goes out as missing in the next row.
    c.set_state(1);
  }
  // The row is written in one piece once all its variables are encoded. Rows may cross record
  // boundaries, and padding waits until close_table.
  write_record_bytes(out);
  ++row_;
}

}  // namespace tabrix::io
