/*
 * Steps through byte code that moves a cursor, line_ and position_, over the buffered lines of one
 * record. When reading, next_record() refills the buffer from the host, a mark sets field_start_,
 * a scan or move carries position_ past the field, and a store hands the bytes between the two to
 * the host. When writing, the same cursor pads and overwrites the lines until the write opcode
 * passes them on. For relative moves and searches, the layout's eoltype decides what a line that
 * is too short means: an error, carrying on in the next record, or stopping at the line end.
 */
#include "libs/tabrixio/text/record_interpreter.h"

#include <algorithm>
#include <cstring>

#include "libs/common/messages/host_channel.h"
#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {
namespace {

constexpr int32_t kLineRecordLimit = 1 << 20;

bool contains(const std::string& set, char c) { return set.find(c) != std::string::npos; }

}  // namespace

// Program, layout and host are kept by reference and must outlive the interpreter. A reclines of 0
// still gives one line, because current() indexes lines_ without a check.
record_interpreter::record_interpreter(const format_program& program, const text_layout& layout, record_host& host)
    : program_(program), L_(layout), host_(host), lines_(std::max<uint32_t>(layout.reclines, 1)) {
  pad_char_ = layout.is_binary ? '\0' : ' ';
}

int64_t record_interpreter::current_line_number() const {
  return std::max<int64_t>(record_first_line_ + line_, 1);
}

void record_interpreter::end_of_line_error() {
  raise(1916, host_.file_name() + ";" + std::to_string(current_line_number()));
}

void record_interpreter::end_of_file_error() {
  raise(1915, host_.file_name() + ";" + std::to_string(current_line_number()));
}

void record_interpreter::reset() {
  for (std::string& l : lines_) l.clear();
  line_ = 0;
  position_ = 0;
  written_end_ = 0;
  record_pending_ = false;
  at_end_ = false;
  eol_reported_ = false;
}

bool record_interpreter::next_record() {
  // The host must learn how far the first line was used before position_ is zeroed below. On a
  // later line position_ says nothing about the first one, so nothing is reported.
  if (line_ == 0 && !writing_) host_.record_consumed(position_);
  for (std::string& l : lines_) l.clear();
  const bool ok = host_.read_record(lines_);
  at_end_ = !ok;
  record_first_line_ = host_.line_number() - static_cast<int64_t>(lines_.size()) + 1;
  line_ = 0;
  position_ = 0;
  written_end_ = 0;
  eol_reported_ = false;
  return ok;
}

int32_t record_interpreter::line_end() const {
  if (!writing_) return static_cast<int32_t>(lines_[static_cast<size_t>(line_)].size());
  if (L_.rectype == 1 && L_.reclen > 0) return L_.reclen;
  return kLineRecordLimit;
}

void record_interpreter::fill_to(int32_t position) {
  if (!writing_) return;
  std::string& l = current();
  if (static_cast<int32_t>(l.size()) < position) l.resize(static_cast<size_t>(position), pad_char_);
  written_end_ = std::max(written_end_, position);
}

// A line outside the record raises 1919, for instance a step to a second line when the record has
// one. The column restarts at 0, and a delimiter still owed to the line just left is dropped.
void record_interpreter::select_line(int64_t target) {
  if (target < 0 || target >= static_cast<int64_t>(lines_.size())) raise(1919);
  line_ = static_cast<int32_t>(target);
  position_ = 0;
  written_end_ = static_cast<int32_t>(current().size());
  delimiter_pending_ = false;
  eol_reported_ = false;
}

void record_interpreter::move_to(int64_t target, bool warn) {
  target = std::max<int64_t>(target, 0);
  if (target > line_end()) {
    switch (L_.eoltype) {
      case 0:
        end_of_line_error();
      case 4: {
        // The columns left over count from the start of the next record: with a line of 10
        // characters and a target of 13, position_ becomes 3 there.
        const int64_t beyond = target - line_end();
        if (!next_record()) {
          position_ = line_end();
          return;
        }
        // The marked start belonged to the replaced buffer. Set to 0, the field covers its part in
        // the new record.
        if (field_start_ >= 0) field_start_ = 0;
        target = std::min<int64_t>(beyond, line_end());
        break;
      }
      case 3:
        if (warn && common::warning_message(("unexpected eol on line " + std::to_string(current_line_number())).c_str()))
          common::throw_user_abort();
        target = line_end();
        break;
      default:
        target = line_end();
        break;
    }
  }
  position_ = static_cast<int32_t>(target);
  if (writing_ && position_ > written_end_) fill_to(position_);
}

void record_interpreter::column_move(int32_t target) {
  position_ = std::min(target, line_end());
  if (writing_) fill_to(position_);
  delimiter_pending_ = false;
}

// Leaves position_ just after the first match at or after the cursor. Under eoltype 4 the search
// goes on from column 0 of the following records until one matches or the data ends. Otherwise a
// miss raises an error for eoltype 0 and leaves the cursor at the line end for the rest.
void record_interpreter::search(std::string_view text) {
  for (;;) {
    const std::string& l = current();
    const size_t found = l.find(text.data(), static_cast<size_t>(position_), text.size());
    if (found != std::string::npos) {
      position_ = static_cast<int32_t>(found + text.size());
      return;
    }
    if (L_.eoltype == 4 && next_record()) continue;
    if (L_.eoltype == 0) {
      if (at_end_) end_of_file_error();
      end_of_line_error();
    }
    position_ = line_end();
    return;
  }
}

// Under eoltype 4 a line with nothing but white characters left does not stop the skip, so the
// next field can start in a later record.
void record_interpreter::skip_white() {
  for (;;) {
    const std::string& l = current();
    while (position_ < static_cast<int32_t>(l.size()) && contains(L_.white, l[static_cast<size_t>(position_)])) ++position_;
    if (position_ < static_cast<int32_t>(l.size()) || L_.eoltype != 4 || !next_record()) return;
  }
}

// Compares without searching: after optional white characters the text must stand right at the
// cursor, else 1918 reports the found and expected text, the line and the 1-based column. At the
// line end a missing text is an error for eoltype 0, a warning for 3 and passed over otherwise.
void record_interpreter::expect(std::string_view text) {
  skip_white();
  const std::string& l = current();
  if (position_ >= static_cast<int32_t>(l.size())) {
    if (L_.eoltype == 0) {
      if (at_end_) end_of_file_error();
      end_of_line_error();
    }
    if (L_.eoltype == 3 &&
        common::warning_message(("unexpected end of line: line " + std::to_string(current_line_number())).c_str()))
      common::throw_user_abort();
    return;
  }
  const std::string found = l.substr(static_cast<size_t>(position_), text.size());
  if (found != text)
    throw db_exception(1918,
                       common::work_string(std::string_view(found + "\t" + std::string(text) + "\t" +
                                                            std::to_string(current_line_number()) + "\t" +
                                                            std::to_string(position_ + 1))),
                       '\t');
  position_ += static_cast<int32_t>(text.size());
}

void record_interpreter::scan_field(uint8_t op, int32_t width) {
  const std::string& l = current();
  const int32_t end = line_end();
  const bool quoting = !L_.quotes.empty();
  // The two quotes do not count towards the width: width 5 at position 10 gives limit 17, just
  // enough for five characters and their quotes.
  const int32_t limit = std::min<int64_t>(end, static_cast<int64_t>(position_) + width + (quoting ? 2 : 0));
  int32_t p = position_;
  auto ch = [&](int32_t i) { return l[static_cast<size_t>(i)]; };
  // Here a single delimiter belongs to the field and two in a row end it. With a semicolon as
  // delimiter, a;b;;c stops at index 3. Between quotes even two are field text.
  if (op == op_double_delimited_field) {
    bool inside = false;
    while (p < limit) {
      const char c = ch(p);
      if (quoting && contains(L_.quotes, c)) inside = !inside;
      else if (!inside && contains(L_.delimiters, c) && p + 1 < end && contains(L_.delimiters, ch(p + 1))) break;
      ++p;
    }
  } else {
    if (p < limit && quoting && contains(L_.quotes, ch(p))) {
      const char q = ch(p++);
      while (p < limit) {
        if (ch(p) == q) {
          // Two quotes in a row are text for op_delimited_field, while for op_white_field the
          // first matching quote closes. Either way the scan then runs on to the stop character.
          if (op == op_delimited_field && p + 1 < end && ch(p + 1) == q) {
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        ++p;
      }
    }
    const std::string& stop = op == op_white_field ? L_.white : L_.delimiters;
    while (p < limit && !contains(stop, ch(p))) ++p;
  }
  position_ = p;
  // One field may end at the line end; a further one that starts there is missing. With eoltype 0,
  // reading three fields from a;b fails on the third: b set the flag, and the third starts at 3,
  // the line length. From a;b; the third is accepted as an empty field.
  if (p == end) {
    if (!eol_reported_) {
      eol_reported_ = true;
    } else if (field_start_ == end) {
      if (L_.eoltype == 0) end_of_line_error();
    }
  }
}

// Takes the bytes from field_start_ to position_, strips white characters, then quotes, then
// reduces doubled quotes, and lets the host convert the rest. Returns 0 when the data ended and
// nothing was left; a field that does not convert still returns 1 and shows in its status, unless
// badfield 0 raises.
int32_t record_interpreter::store_text(int32_t column) {
  const std::string& l = current();
  const int32_t start = std::clamp(field_start_, 0, static_cast<int32_t>(l.size()));
  const int32_t stop = std::clamp(position_, start, static_cast<int32_t>(l.size()));
  std::string_view f(l.data() + start, static_cast<size_t>(stop - start));
  if (f.empty() && at_end_) return 0;
  while (!f.empty() && contains(L_.white, f.front())) f.remove_prefix(1);
  while (!f.empty() && contains(L_.white, f.back())) f.remove_suffix(1);
  char quote = '\0';
  if (!L_.quotes.empty() && !f.empty() && contains(L_.quotes, f.front())) {
    const char q = f.front();
    f.remove_prefix(1);
    if (!f.empty() && f.back() == q) f.remove_suffix(1), quote = q;
  }
  if (f.empty()) {
    host_.set_status(column, 3);
    return 1;
  }
  const bool text_column = host_.is_text_column(column);
  // The NA text is compared after unquoting. In a text column the same letters are data, so they
  // are not checked there.
  if (!text_column && f.size() == L_.na_text.size() && f == L_.na_text) {
    host_.set_status(column, 3);
    return 1;
  }
  // Once doubled quotes are reduced, f points into this string, so it has to live until the
  // conversion and the error message are done.
  std::string unquoted;
  if (quote && f.find(quote) != std::string_view::npos) {
    // A doubled quote inside a quoted field stands for one.
    for (size_t i = 0; i < f.size(); ++i) {
      unquoted.push_back(f[i]);
      if (f[i] == quote && i + 1 < f.size() && f[i + 1] == quote) ++i;
    }
    f = unquoted;
  }
  const int32_t used = host_.convert_text(column, f);
  if (used >= static_cast<int32_t>(f.size())) {
    host_.set_status(column, 0);
    return 1;
  }
  switch (L_.badfield) {
    case 0: {
      std::string shown(f);
      shown.erase(std::remove(shown.begin(), shown.end(), '"'), shown.end());
      raise(1917, shown + ";" + std::to_string(current_line_number()) + ";" + std::to_string(start + 1));
    }
    case 1:
      host_.set_status(column, 1);
      break;
    // A partly converted value is accepted: 12x with two characters used gets status 0, while abc
    // with none used gets 1.
    default:
      host_.set_status(column, used > 0 ? 0 : 1);
      break;
  }
  return 1;
}

// Delimiters are written late, just before the next field, so that the last field of a line gets
// none. The resize sets the line length to position_, which pads a short line and cuts off
// anything to the right.
void record_interpreter::write_delimiter() {
  if (!delimiter_pending_) return;
  const char d = L_.delimiters.empty() ? '\t' : L_.delimiters[0];
  std::string& l = current();
  l.resize(static_cast<size_t>(position_), pad_char_);
  l.push_back(d);
  if (L_.double_delimiters) l.push_back(d);
  position_ = static_cast<int32_t>(l.size());
  written_end_ = std::max(written_end_, position_);
  delimiter_pending_ = false;
}

// Overwrites in place and cuts text that does not fit before the line end. XY put at position 2 of
// abcdef gives abXYef; at the end of the string the line grows.
void record_interpreter::put_literal(std::string_view text) {
  if (position_ >= line_end()) return;
  const size_t room = static_cast<size_t>(line_end() - position_);
  if (text.size() > room) text = text.substr(0, room);
  std::string& l = current();
  if (static_cast<int32_t>(l.size()) < position_) l.resize(static_cast<size_t>(position_), pad_char_);
  l.replace(static_cast<size_t>(position_), std::min(text.size(), l.size() - static_cast<size_t>(position_)), text);
  position_ += static_cast<int32_t>(text.size());
  written_end_ = std::max(written_end_, position_);
}

void record_interpreter::put_text_field(int32_t column, int32_t width) {
  write_delimiter();
  std::string text;
  const bool present = host_.format_text(column, width, text);
  const bool text_column = host_.is_text_column(column);
  if (!present) {
    // A missing number shows the NA text, or nothing when that is wider than the field, rather
    // than a cut piece of it.
    text = text_column ? std::string() : L_.na_text;
    if (static_cast<int32_t>(text.size()) > width) text.clear();
  }
  if (static_cast<int32_t>(text.size()) > width) text.resize(static_cast<size_t>(width));
  if (L_.fixed_fields && static_cast<int32_t>(text.size()) < width) {
    // Numbers right-aligned, texts left-aligned, both padded to the width.
    const std::string pad(static_cast<size_t>(width) - text.size(), pad_char_);
    text = text_column ? text + pad : pad + text;
  }
  // Quotes are added after the cut to the width, so a quoted field can take width + 2 characters,
  // the same room scan_field() allows. In fixed fields they would shift the columns that follow.
  if (!L_.quotes.empty() && !L_.fixed_fields) {
    const std::string& special = L_.fieldtype == 2 ? L_.white : L_.delimiters;
    if (text.find_first_of(special) != std::string::npos) text = L_.quotes[0] + text + L_.quotes[0];
  }
  put_literal(text);
}

int32_t record_interpreter::run(size_t index, int32_t& field_count, int32_t mode_flags) {
  const std::vector<uint8_t>& code = program_.code;
  size_t pc = static_cast<size_t>(program_.starts.at(index));
  field_start_ = -1;
  field_count = 0;
  const bool counting = (mode_flags & 1) != 0;
  auto byte = [&] { return pc < code.size() ? code[pc++] : uint8_t{0}; };
  auto word = [&] {
    const uint32_t lo = byte();
    const uint32_t hi = byte();
    return static_cast<int32_t>(lo | (hi << 8));
  };
  // Moves to the left are stored as 16-bit two's complement: the bytes FD FF read as 65533 and
  // become -3.
  auto signed_word = [&] { return static_cast<int32_t>(static_cast<int16_t>(word())); };
  auto text = [&] {
    const size_t from = pc;
    while (pc < code.size() && code[pc] != 0) ++pc;
    std::string t(reinterpret_cast<const char*>(code.data() + from), pc - from);
    ++pc;
    return t;
  };
  while (pc < code.size()) {
    const uint8_t op = byte();
    switch (op) {
      case op_select_line:
        writing_ = true;
        // A writing program starts with an empty record.
        if (pc == static_cast<size_t>(program_.starts.at(index)) + 1) {
          // byte() has moved pc one past the opcode, so the test holds just for the program's
          // first instruction. A later line selection keeps the lines already filled.
          for (std::string& l : lines_) l.clear();
        }
        select_line(byte());
        break;
      case op_advance_lines: {
        const int32_t d = static_cast<int8_t>(byte());
        select_line(static_cast<int64_t>(line_) + d);
        break;
      }
      case op_line_start:
        position_ = 0;
        delimiter_pending_ = false;
        break;
      case op_goto_column:
        column_move(word());
        break;
      case op_move:
        move_to(static_cast<int64_t>(position_) + signed_word(), true);
        break;
      case op_scan_to_nul: {
        // With width 8 and abc plus a NUL at the cursor, position_ moves by 8 when rectype is 1
        // and by 4, just past the NUL, otherwise.
        const int32_t w = word();
        const std::string& l = current();
        int32_t p = position_;
        const int32_t stop = std::min(position_ + w, line_end());
        while (p < stop && l[static_cast<size_t>(p)] != '\0') ++p;
        // Fixed-length records keep the field's full width (the NUL only ends its text), so the
        // fields after a short string stay where the writer put them.
        position_ = L_.rectype == 1 ? stop : p < stop ? p + 1 : stop;
        break;
      }
      case op_line_end:
        column_move(line_end());
        break;
      case op_skip_past_char: {
        const char c = static_cast<char>(byte());
        search(std::string_view(&c, 1));
        break;
      }
      case op_skip_past_text: {
        const std::string t = text();
        search(t);
        break;
      }
      case op_delimited_field:
      case op_double_delimited_field:
      case op_white_field:
        scan_field(op, word());
        break;
      case op_skip_delimiter: {
        const std::string& l = current();
        if (position_ < static_cast<int32_t>(l.size()) && contains(L_.delimiters, l[static_cast<size_t>(position_)])) ++position_;
        break;
      }
      case op_skip_double_delimiter: {
        const std::string& l = current();
        for (int i = 0; i < 2; ++i)
          if (position_ < static_cast<int32_t>(l.size()) && contains(L_.delimiters, l[static_cast<size_t>(position_)])) ++position_;
        break;
      }
      case op_skip_white:
        skip_white();
        break;
      case op_expect_char: {
        const char c = static_cast<char>(byte());
        expect(std::string_view(&c, 1));
        break;
      }
      case op_expect_text: {
        const std::string t = text();
        expect(t);
        break;
      }
      case op_put_char: {
        const char c = static_cast<char>(byte());
        put_literal(std::string_view(&c, 1));
        break;
      }
      case op_put_text: {
        const std::string t = text();
        write_delimiter();
        put_literal(t);
        break;
      }
      case op_delimiter_before_next:
        delimiter_pending_ = true;
        break;
      case op_mark_field:
        field_start_ = position_;
        break;
      case op_store_raw: {
        const int32_t column = word();
        const std::string& l = current();
        const int32_t start = std::clamp(field_start_, 0, static_cast<int32_t>(l.size()));
        const int32_t stop = std::clamp(position_, start, static_cast<int32_t>(l.size()));
        if (stop == start && at_end_) return 0;
        if (!counting) {
          host_.convert_raw(column, std::string_view(l.data() + start, static_cast<size_t>(stop - start)));
          host_.set_status(column, 0);
        }
        ++field_count;
        break;
      }
      case op_store_text: {
        const int32_t column = word();
        if (!counting && store_text(column) == 0) return 0;
        ++field_count;
        break;
      }
      // The seven operand bytes are read though not used; otherwise pc would stop inside them and
      // take the next opcode from there.
      case op_store_informat:
        // Informat fields belong to SAS programs, which have their own reader.
        word(), byte(), word(), word();
        ++field_count;
        break;
      case op_put_raw: {
        const int32_t column = word();
        const int32_t width = word();
        std::string bytes;
        host_.format_raw(column, width, bytes);
        bytes.resize(static_cast<size_t>(width), '\0');
        put_literal(bytes);
        ++field_count;
        break;
      }
      case op_put_text_field: {
        const int32_t column = word();
        const int32_t width = word();
        put_text_field(column, width);
        ++field_count;
        break;
      }
      // After op_record_already_read the buffer is used as it stands. The flag counts for one
      // read, and the following one fetches from the host again.
      case op_read_record:
        writing_ = false;
        if (record_pending_) {
          record_pending_ = false;
          if (at_end_) return 0;
        } else if (!next_record()) {
          return 0;
        }
        break;
      case op_write_record:
        if (record_pending_) {
          record_pending_ = false;
        } else {
          if (L_.rectype == 1 && L_.reclen > 0) {
            std::string& l = current();
            l.resize(static_cast<size_t>(L_.reclen), pad_char_);
          }
          host_.write_record(lines_, line_);
        }
        // Drops the delimiter owed after the last field, so the next record does not begin with
        // it.
        delimiter_pending_ = false;
        break;
      case op_record_already_read:
        record_pending_ = true;
        break;
      // Programs lie one behind the other in the code, so a run without this stop would go on into
      // the next program.
      case op_end:
        return 1;
      default:
        break;
    }
  }
  return 1;
}

}  // namespace tabrix::io
