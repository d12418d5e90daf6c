/*
 * Reads raw data lines and turns them into rows by interpreting the record programs of a parsed
 * SAS program. read_row runs each program in turn; its operations move line_ and column_ over the
 * lines buffered in lines_, mark where a field starts, and decode the text between mark_ and
 * column_ into a cell. Lines are fetched on demand through ensure_line and next_line. The held_
 * flag outlives a run, so a later program can go on in the same record.
 */
#include "libs/tabrixio/stats/sas_record_reader.h"

#include <cmath>
#include <cstring>

#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/stats/sas_informats.h"
#include "libs/tabrixio/stats/stat_text.h"

namespace tabrix::io {
namespace {

// 715509 days from 0001-01-01 to 1960-01-01, times 86400 seconds.
constexpr double kSecondsTo1960 = 61819977600.0;
constexpr size_t kMaxLine = 1048576;

// Sign-extends the operand, so the bytes FE FF give -2 and kColumnBy can move left. Steps i past
// both bytes.
int32_t u16_at(const std::vector<uint8_t>& b, size_t& i) {
  const int32_t v = static_cast<int16_t>(b[i] | b[i + 1] << 8);
  i += 2;
  return v;
}

}  // namespace

sas_record_reader::sas_record_reader(const std::string& path, const sas_program& program) : path_(path), program_(program) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) raise(104, path);
  const sas_infile_settings& s = program.infile();
  if (s.dsd) {
    delimiters_ = s.delimiters.empty() ? "," : s.delimiters;
    // An empty quotes_ also serves as the sign that DSD is off, which kSkipBlanks relies on.
    quotes_ = "'\"";
  } else {
    delimiters_ = s.delimiters.empty() ? " " : s.delimiters;
  }
  std::string skipped;
  // With first_record 2 one line is dropped. These are physical lines, and they do not count in
  // records_read_.
  for (int32_t i = 1; i < s.first_record && next_line(skipped); ++i) {
  }
}

sas_record_reader::~sas_record_reader() {
  if (file_) std::fclose(file_);
}

bool sas_record_reader::next_line(std::string& line) {
  const sas_infile_settings& s = program_.infile();
  line.clear();
  if (s.record_format == 0 || s.record_format == 2) {  // fixed records of LRECL bytes
    // No line ends are looked for here. A last record shorter than the record length is kept at
    // the size read; only zero bytes mean the end.
    line.resize(static_cast<size_t>(std::max(s.record_length, 1)));
    const size_t n = std::fread(line.data(), 1, line.size(), file_);
    line.resize(n);
    if (n == 0) return false;
  } else {
    int c;
    // Tells an empty line, which is returned, from the end of the file, which is not. A last line
    // without a newline still counts.
    bool any = false;
    while ((c = std::fgetc(file_)) != EOF) {
      any = true;
      if (c == '\n') break;
      if (line.size() >= kMaxLine) raise(1914);
      line.push_back(static_cast<char>(c));
    }
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (static_cast<int32_t>(line.size()) > s.record_length) line.resize(static_cast<size_t>(std::max(s.record_length, 0)));
  }
  if (s.expand_tabs) {
    std::string expanded;
    for (char ch : line) {
      // Fills up to the next multiple of 8: in "ab", tab, "c" the tab becomes six blanks and c
      // lands in column 8. The line was cut to the record length before this, so expansion can
      // make it longer again.
      if (ch == '\t') expanded.append(8 - expanded.size() % 8, ' ');
      else expanded.push_back(ch);
    }
    line = expanded;
  }
  if (s.pad && static_cast<int32_t>(line.size()) < s.record_length) line.resize(static_cast<size_t>(s.record_length), ' ');
  return true;
}

// On failure the lines already read stay in lines_, so callers can still use a record cut short by
// the end of the data.
bool sas_record_reader::ensure_line(size_t index) {
  while (lines_.size() <= index) {
    std::string line;
    if (!next_line(line)) return false;
    lines_.push_back(std::move(line));
  }
  return true;
}

bool sas_record_reader::is_delimiter(char c) const { return delimiters_.find(c) != std::string::npos; }

void sas_record_reader::decode(ds_cell& cell, const sas_variable& v, int32_t code, int16_t width, int16_t decimals) {
  const std::string& line = current();
  const int32_t size = static_cast<int32_t>(line.size());
  const int32_t end_mode = program_.infile().end_of_line;
  // Both ends are clipped to the line. For a line of 8 characters and a field from 5 to 10,
  // TRUNCOVER and FLOWOVER decode the last three characters, MISSOVER gives a missing value and
  // STOPOVER raises.
  int32_t from = std::min(mark_, size), to = std::min(column_, size);
  if (missing_rest_ || (column_ > size && end_mode == 1)) {  // MISSOVER: a short field is missing
    cell.set_state(1);
    return;
  }
  if (column_ > size && end_mode == 0) raise(1916, path_ + ";" + std::to_string(records_read_));
  std::vector<uint8_t> value(v.kind == 2 ? static_cast<size_t>(std::max<int16_t>(v.length, 1)) : 8, 0);
  std::string field = line.substr(static_cast<size_t>(from), static_cast<size_t>(std::max(0, to - from)));
  // List fields quoted under DSD lose their quotes.
  if (!quotes_.empty() && field.size() >= 2 && quotes_.find(field[0]) != std::string::npos && field.back() == field[0]) {
    std::string inner;
    for (size_t i = 1; i + 1 < field.size(); ++i) {
      inner.push_back(field[i]);
      // A doubled quote is kept once: "a""b" becomes a"b.
      if (field[i] == field[0] && field[i + 1] == field[0]) ++i;
    }
    field = inner;
  }
  const bool ok = decode_informat_field(value.data(), static_cast<int32_t>(value.size()), code, width, decimals, field.data(),
                                        static_cast<int32_t>(field.size()));
  if (!ok) {
    cell.set_state(1);
    return;
  }
  if (v.kind == 2) {
    cell.set_text(trim_right_blanks(std::string(reinterpret_cast<const char*>(value.data()), value.size())));
    return;
  }
  double x;
  std::memcpy(&x, value.data(), 8);
  if (std::isnan(x)) {
    cell.set_state(1);
    return;
  }
  if (cell.spec().type == 31) {
    // Days or seconds from 1960 (times: seconds of the day) become seconds from 0001-01-01.
    const bool time_of_day = code == 86 || code == 87 || code == 132;
    const bool date_and_time = code == 134 || code == 135 || code == 136 || code == 140 || code == 141;
    if (date_and_time) x += kSecondsTo1960;
    else if (!time_of_day) x = (x + kDay1960) * 86400.0;
    if (!seconds_in_day_range(x)) {
      cell.set_state(1);
      return;
    }
  }
  std::memcpy(cell.data(), &x, 8);
  cell.set_state(0);
}

// Returns false when no complete row can be made, which ends the reading. i must move past exactly
// the operands of each operation, or the next operand byte would be taken for an operation.
bool sas_record_reader::run(size_t start, std::vector<std::unique_ptr<ds_cell>>& cells) {
  const std::vector<uint8_t>& b = program_.programs().bytes;
  const std::vector<sas_variable>& vars = program_.variables();
  const int32_t end_mode = program_.infile().end_of_line;
  size_t i = start;
  while (i < b.size()) {
    const uint8_t op = b[i++];
    switch (op) {
      case kStartRecord: {
        // After a hold, line_ and column_ stay where the previous INPUT left them and no new
        // record is counted. The flag is cleared below, so one hold serves one further INPUT.
        if (!held_) {
          // first_record 2 and last_record 5 allow 4 records.
          if (records_read_ >= program_.infile().last_record - program_.infile().first_record + 1) return false;
          lines_.clear();
          if (!ensure_line(static_cast<size_t>(std::max(program_.infile().lines_per_record, 1)) - 1) && lines_.empty()) return false;
          if (lines_.empty()) return false;
          ++records_read_;
          line_ = 0;
          column_ = 0;
        }
        held_ = false;
        missing_rest_ = false;
        break;
      }
      case kGoToLine: {
        const size_t n = b[i++];
        // The line number counts from 0. If the data end first, empty lines are added so that
        // line_ still points at an existing line.
        if (!ensure_line(n)) lines_.resize(n + 1);
        line_ = n;
        column_ = 0;
        break;
      }
      case kLinesForward: {
        const size_t n = b[i++];
        if (!ensure_line(line_ + n)) lines_.resize(line_ + n + 1);
        line_ += n;
        column_ = 0;
        missing_rest_ = false;
        break;
      }
      case kLineStart: column_ = 0; break;
      case kColumn: column_ = std::max(0, u16_at(b, i)); break;
      case kColumnBy: column_ = std::max(0, column_ + u16_at(b, i)); break;
      case kPastChar: {
        const char ch = static_cast<char>(b[i++]);
        // Searches from the current column and stops just after the match: in "id:42" a colon
        // moves column_ from 0 to 3. Without a match it goes to the end of the line.
        const size_t at = current().find(ch, static_cast<size_t>(std::min<int32_t>(column_, static_cast<int32_t>(current().size()))));
        column_ = at == std::string::npos ? static_cast<int32_t>(current().size()) : static_cast<int32_t>(at) + 1;
        break;
      }
      case kPastText: {
        const std::string text(reinterpret_cast<const char*>(b.data() + i));
        i += text.size() + 1;
        const size_t at = current().find(text, static_cast<size_t>(std::min<int32_t>(column_, static_cast<int32_t>(current().size()))));
        column_ = at == std::string::npos ? static_cast<int32_t>(current().size()) : static_cast<int32_t>(at + text.size());
        break;
      }
      case kSkipBlanks: {
        for (;;) {
          const std::string& line = current();
          // Without DSD, delimiters are skipped like blanks, so a run of them separates just two
          // fields. Under DSD they stay, so that two commas in a row can enclose an empty field.
          while (column_ < static_cast<int32_t>(line.size()) &&
                 (line[static_cast<size_t>(column_)] == ' ' || (quotes_.empty() && is_delimiter(line[static_cast<size_t>(column_)]))))
            ++column_;
          if (!at_line_end() || end_mode != 4) break;
          if (!ensure_line(line_ + 1)) return false;  // FLOWOVER ran out of data: the row is incomplete
          ++line_;
          column_ = 0;
        }
        if (at_line_end() && (end_mode == 1 || end_mode == 2)) missing_rest_ = true;
        break;
      }
      case kMarkField: mark_ = column_; break;
      case kListField:
      case kListFieldAmpersand: {
        const int32_t width = u16_at(b, i);
        const std::string& line = current();
        int32_t c = column_;
        const int32_t limit = static_cast<int32_t>(std::min<int64_t>(line.size(), static_cast<int64_t>(column_) + width));
        // A quoted field runs to its closing quote even beyond width, and delimiters inside it do
        // not end it. The quotes stay in the field until decode removes them.
        if (!quotes_.empty() && c < limit && quotes_.find(line[static_cast<size_t>(c)]) != std::string::npos) {
          const char q = line[static_cast<size_t>(c)];
          ++c;
          while (c < static_cast<int32_t>(line.size())) {
            if (line[static_cast<size_t>(c)] == q) {
              if (c + 1 < static_cast<int32_t>(line.size()) && line[static_cast<size_t>(c) + 1] == q) c += 2;
              else {
                ++c;
                break;
              }
            } else {
              ++c;
            }
          }
        } else {
          while (c < limit) {
            const char ch = line[static_cast<size_t>(c)];
            // A plain list field ends at one delimiter, the ampersand form only at two in a row:
            // from "New York  NY" it takes "New York".
            if (is_delimiter(ch) && (op == kListField || (c + 1 < limit && is_delimiter(line[static_cast<size_t>(c) + 1])))) break;
            ++c;
          }
        }
        column_ = c;
        break;
      }
      case kSkipDelimiter:
        if (!at_line_end() && is_delimiter(current()[static_cast<size_t>(column_)])) ++column_;
        break;
      case kSkipDelimiters:
        // Takes at most two, the pair that ends an ampersand field.
        for (int k = 0; k < 2 && !at_line_end() && is_delimiter(current()[static_cast<size_t>(column_)]); ++k) ++column_;
        break;
      case kDecode: {
        const int32_t column = u16_at(b, i);
        const int32_t code = b[i++];
        const int16_t width = static_cast<int16_t>(u16_at(b, i));
        const int16_t decimals = static_cast<int16_t>(u16_at(b, i));
        // Checked only after all operands are read, so that a skipped column still leaves i at the
        // next operation.
        if (column >= 0 && static_cast<size_t>(column) < cells.size())
          decode(*cells[static_cast<size_t>(column)], vars[static_cast<size_t>(column)], code, width, decimals);
        break;
      }
      case kHoldLine: held_ = true; break;
      case kEndRecord: return true;
      default: raise(1500, path_);
    }
  }
  return true;
}

bool sas_record_reader::read_row(std::vector<std::unique_ptr<ds_cell>>& cells) {
  // Cells start as missing, so a variable that no operation decodes does not keep its value from
  // the previous row.
  for (auto& c : cells) c->set_state(1);
  const std::vector<int32_t>& starts = program_.programs().starts;
  if (starts.empty()) return false;
  // Each program starts a new record unless the line is held, so two INPUT statements without a
  // hold use two records per row. If one runs out of data, the partly filled row is dropped.
  for (int32_t start : starts)
    if (!run(static_cast<size_t>(start), cells)) return false;
  return true;
}

}  // namespace tabrix::io
