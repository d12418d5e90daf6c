/*
 * Turns a format text such as (F8,2X,A10) into the byte code that the record interpreter runs.
 * compile_format() frames the program with its read, select, write and end opcodes; in between, a
 * recursive parser walks the text and emits code as it goes, numbering data fields as columns from
 * field_count. Cursor, counters, field layouts and code all live in the format_program, so nested
 * lists and repeats work on the same state. In types mode the same parse fills the layouts but
 * emits no code.
 */
#include "libs/tabrixio/text/record_program.h"

#include <algorithm>
#include <cctype>

#include "libs/common/messages/host_channel.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"

using tabrix::common::char_upper;

namespace tabrix::io {
namespace {

// The largest value that the 16-bit numbers of field_layout and a signed move operand can hold;
// larger widths and tab counts raise 1920.
constexpr int32_t kLimit = 32767;

int32_t host_default_width() {
  int32_t n = 0;
  try {
    n = common::get_max_alpha_len();
  } catch (...) {
    n = 0;
  }
  return std::max(250, n);
}

// Parse methods start at the cursor and leave it behind what they took. False means that the text
// does not fit the grammar, while missing or too large numbers raise.
class format_compiler {
 public:
  format_compiler(format_program& p, const text_layout& L, bool reading, bool types_mode)
      : p_(p), L_(L), reading_(reading), types_(types_mode) {}

  bool list() {
    if (at() != '(') return false;
    ++p_.cursor;
    skip_blanks();
    // The item count decides whether a comma is a separator, so a nested list starts its own and
    // gives the outer one back.
    const int32_t saved_items = p_.items;
    p_.items = 0;
    while (p_.cursor < p_.text.size() && at() != ')') {
      if (p_.items > 0 && at() == ',') {
        ++p_.cursor;
        skip_blanks();
      }
      // A failed item is not yet an error: in (A8,) the comma is taken, no item follows, and the
      // closing parenthesis is still accepted below.
      if (!item()) break;
      skip_blanks();
    }
    p_.items = saved_items;
    if (at() != ')') return false;
    ++p_.cursor;
    skip_blanks();
    return true;
  }

 private:
  char at() const { return p_.cursor < p_.text.size() ? p_.text[p_.cursor] : '\0'; }
  char up() const { return char_upper(at()); }
  bool digit() const { return std::isdigit(static_cast<unsigned char>(at())) != 0; }
  void skip_blanks() {
    while (at() == ' ' || at() == '\t') ++p_.cursor;
  }
  int64_t number() {
    int64_t n = 0;
    while (digit()) {
      // The cap keeps a long digit string from overflowing. 99999999999 becomes 1000000000, which
      // is still above kLimit, so the width checks catch it. Without digits the result is 0.
      n = std::min<int64_t>(n * 10 + (at() - '0'), 1000000000);
      ++p_.cursor;
    }
    return n;
  }
  bool fixed_positions() const { return L_.is_binary || L_.fieldtype == 1; }

  void emit(uint8_t b) {
    if (!types_) p_.code.push_back(b);
  }
  // Stored low byte first, as run() reads it. Negative moves survive as two's complement, -3 as FD
  // FF.
  void emit_word(int32_t w) {
    emit(static_cast<uint8_t>(w & 0xFF));
    emit(static_cast<uint8_t>((w >> 8) & 0xFF));
  }
  void emit_op(uint8_t op) { emit(op); }
  void emit_op_word(uint8_t op, int32_t w) {
    emit(op);
    emit_word(w);
  }
  void emit_text(uint8_t op, const std::string& t) {
    emit(op);
    for (char c : t) emit(static_cast<uint8_t>(c));
    emit(0);
  }
  void advance_column(int32_t n) {
    p_.column = std::max(0, p_.column + n);
    p_.extent = std::max(p_.extent, p_.column);
  }

  bool item() {
    const char c = at();
    bool ok;
    if (c == '(') {
      ok = list();
    } else if (c == ',' && types_) {
      // In types mode an empty place skips a column: (A,,F) gives A column 0 and F column 2, and
      // leaves the layout of column 1 unset.
      ++p_.cursor;
      ++p_.field_count;
      ok = true;
    } else if (digit()) {
      ok = repeated();
    } else if (c == '\'') {
      ok = literal();
    } else if (c == '/') {
      int32_t k = 0;
      while (at() == '/') ++p_.cursor, ++k;
      // Slashes in a row become one advance by their count, /// by 3. With rectype 2 they are
      // taken from the text but emit nothing.
      if (L_.rectype != 2) {
        emit(op_advance_lines);
        emit(static_cast<uint8_t>(static_cast<int8_t>(std::min(k, 127))));
        p_.line += k;
        p_.max_line = std::max(p_.max_line, p_.line);
        p_.column = 0;
      }
      ok = true;
    } else if (up() == 'T') {
      ok = tab();
    } else if (up() == 'X') {
      ++p_.cursor;
      ok = skip_fields(1, false);
    } else {
      ok = data_field();
    }
    if (ok) ++p_.items;
    return ok;
  }

  bool repeated() {
    const int64_t n = number();
    if (at() == '*') ++p_.cursor;
    if (up() == 'X' && fixed_positions()) {
      ++p_.cursor;
      return skip_fields(n, true);
    }
    const size_t start = p_.cursor;
    // Parsing the same text again gives each round its own columns, so 3F8 fills three. A count of
    // 0 works like 1.
    const int64_t times = std::max<int64_t>(n, 1);
    for (int64_t i = 0; i < times; ++i) {
      p_.cursor = start;
      if (!item()) return false;
      --p_.items;  // the repeat counts as one item
    }
    return true;
  }

  // "X" skips: columns in binary and fixed layouts, fields otherwise. `count` comes from "nX".
  bool skip_fields(int64_t count, bool counted) {
    char modifier = '\0';
    if (!counted && (at() == '<' || at() == '=' || at() == '>')) modifier = at(), ++p_.cursor;
    int64_t m = digit() ? number() : (fixed_positions() ? 1 : 32);
    if (m > kLimit) raise(1920, "'Xn' with n>32767");
    if (fixed_positions()) {
      // A move operand is signed 16-bit. Three skips of 20000 make 60000, which would read back as
      // -5536, so three separate moves are emitted instead.
      const int64_t total = count * m;
      if (total <= kLimit) {
        emit_op_word(op_move, static_cast<int32_t>(total));
      } else {
        for (int64_t i = 0; i < count; ++i) emit_op_word(op_move, static_cast<int32_t>(m));
      }
      advance_column(static_cast<int32_t>(std::min<int64_t>(total, 1 << 30)));
      return true;
    }
    for (int64_t i = 0; i < count; ++i) {
      if (L_.fieldtype == 0) {
        if (reading_) {
          // Skips a field with the steps of a stored one but without mark and store, so no column
          // number is used up.
          emit_op(op_skip_white);
          scan_by_modifier(modifier, static_cast<int32_t>(m), L_.double_delimiters ? op_double_delimited_field : op_delimited_field);
          emit_op(L_.double_delimiters ? op_skip_double_delimiter : op_skip_delimiter);
        } else {
          emit_op(op_delimiter_before_next);
        }
      } else if (L_.fieldtype == 2) {
        emit_op(op_skip_white);
        scan_by_modifier(modifier, static_cast<int32_t>(m), op_white_field);
      }
      if (L_.fieldtype != 3) advance_column(static_cast<int32_t>(m));
    }
    return true;
  }

  // With = the field takes exactly w characters, with > at least w and then up to 999 more until
  // it ends, and with < or no modifier at most w, quotes aside.
  void scan_by_modifier(char modifier, int32_t w, uint8_t scan_op) {
    if (modifier == '=') {
      emit_op_word(op_move, w);
    } else if (modifier == '>') {
      emit_op_word(op_move, w);
      emit_op_word(scan_op, 999);
    } else {
      emit_op_word(scan_op, w);
    }
  }

  // When reading, a delimited layout searches forward for the text, while the others expect it at
  // the cursor. A doubled quote in the format stands for one, and a missing closing quote returns
  // false.
  bool literal() {
    ++p_.cursor;
    std::string text;
    int32_t written = 0;
    for (;;) {
      if (p_.cursor >= p_.text.size()) return false;
      const char c = p_.text[p_.cursor++];
      ++written;
      if (c == '\'') {
        if (at() != '\'') break;
        ++p_.cursor;
        ++written;
      }
      text.push_back(c);
    }
    --written;  // the closing quote
    if (p_.separator_pending) advance_column(1), p_.separator_pending = false;
    const bool one = text.size() == 1;
    if (!reading_) {
      if (one) emit(op_put_char), emit(static_cast<uint8_t>(text[0]));
      else emit_text(op_put_text, text);
    } else if (L_.fieldtype == 0) {
      if (one) emit(op_skip_past_char), emit(static_cast<uint8_t>(text[0]));
      else emit_text(op_skip_past_text, text);
    } else {
      if (one) emit(op_expect_char), emit(static_cast<uint8_t>(text[0]));
      else emit_text(op_expect_text, text);
    }
    advance_column(written);
    return true;
  }

  bool tab() {
    ++p_.cursor;
    char kind = 'T';
    if (up() == 'L' || up() == 'R') kind = up(), ++p_.cursor;
    if (!digit()) raise(1921, "missing column count after T, TL or TR");
    const int64_t n = number();
    if (n > kLimit) raise(1920, "'Tn' with n>32767");
    p_.separator_pending = false;
    if (n == 0) return true;
    const int32_t k = static_cast<int32_t>(n);
    if (kind == 'T') {
      // T counts from 1 and the buffer from 0, so T10 goes to position 9.
      emit_op_word(op_goto_column, k - 1);
      p_.column = k - 1;
      p_.extent = std::max(p_.extent, p_.column);
    } else if (kind == 'L') {
      emit_op_word(op_move, -k);
      p_.column = std::max(0, p_.column - k);
    } else {
      emit_op_word(op_move, k);
      advance_column(k);
    }
    return true;
  }

  // E, F and G are all stored as F. An unknown letter returns false before the cursor moves. The
  // parts must come in the order letter, U after I, modifier, width, decimals.
  bool data_field() {
    char letter = up();
    uint8_t flags = 0;
    switch (letter) {
      case 'A': case 'D': case 'L': case 'W': break;
      case 'E': case 'F': case 'G': letter = 'F'; break;
      case 'I': break;
      default: return false;
    }
    ++p_.cursor;
    if (letter == 'I' && up() == 'U') flags = 2, ++p_.cursor;
    char modifier = '\0';
    if (at() == '<' || at() == '=' || at() == '>') modifier = at(), ++p_.cursor;
    const bool has_width = digit();
    int64_t width = has_width ? number() : 0;
    bool has_decimals = false;
    int64_t decimals = 0;
    if (at() == '.') {
      ++p_.cursor;
      has_decimals = true;
      decimals = number();
    }
    if (p_.separator_pending) {
      advance_column(L_.double_delimiters ? 2 : 1);
      p_.separator_pending = false;
    }
    if (!has_width) {
      if (L_.is_binary) {
        if (letter == 'F') width = 8;
        else if (letter == 'I') width = 4;
        else if (letter == 'L') width = 1;
        else raise(1921, "missing field width in format of binary file");
      } else if (L_.fieldtype == 1) {
        raise(1921, "missing field width in format for fixed width file");
      } else {
        switch (letter) {
          case 'A': case 'W': width = p_.default_width; break;
          case 'D': width = 32; break;
          case 'F': width = 24; break;
          case 'I': width = 9; break;
          case 'L': width = 1; break;
          default: raise(1921, "required field width not found");
        }
      }
    }
    if (!has_decimals) decimals = (letter == 'F' && !reading_) ? 2 : 0;
    if (width > kLimit) raise(1920, "data field with width > 32767");
    if (decimals > kLimit) raise(1920, "data field with decimals > 32767");
    const int32_t w = static_cast<int32_t>(width);
    const int32_t col = p_.field_count;
    std::vector<field_layout>& layouts = p_.field_layouts;
    if (static_cast<size_t>(col) >= layouts.size()) {
      // Doubling keeps regrowth rare: column 16 finds 16 entries and gets 32. compile_format()
      // cuts the spare ones after a full compile.
      const size_t grown = std::max<size_t>(16, layouts.size() * 2);
      field_layout fresh = default_field_layout();
      fresh.width = static_cast<int16_t>(p_.default_width);
      layouts.resize(std::max(grown, static_cast<size_t>(col) + 1), fresh);
    }
    layouts[static_cast<size_t>(col)] = field_layout{letter, flags, static_cast<int16_t>(w), static_cast<int16_t>(decimals)};
    emit_field_code(letter, modifier, w, col);
    int32_t step = w;
    if (L_.fieldtype == 0 && !L_.is_binary) step += reading_ ? (L_.double_delimiters ? 2 : 1) : 2;
    if (L_.is_binary || L_.fieldtype != 3) advance_column(step);
    ++p_.field_count;
    return true;
  }

  // Reading code goes mark, locate, store, because a store takes what lies between mark and
  // cursor. A first F8 in a delimited layout becomes skip white, mark, scan 8, store column 0,
  // skip delimiter. The put opcodes carry the column and then the width, the order in which run()
  // reads them.
  void emit_field_code(char letter, char modifier, int32_t w, int32_t col) {
    if (L_.is_binary) {
      if (!reading_) {
        emit_op_word(op_put_raw, col), emit_word(w);
        return;
      }
      emit_op(op_mark_field);
      if (L_.fieldtype == 3) emit_op(op_line_end);
      else if (letter == 'A' && L_.string_format == 2) emit_op_word(op_scan_to_nul, w);
      else emit_op_word(op_move, w);
      emit_op_word(op_store_raw, col);
      return;
    }
    switch (L_.fieldtype) {
      case 1:
        if (reading_) emit_op(op_mark_field), emit_op_word(op_move, w), emit_op_word(op_store_text, col);
        else emit_op_word(op_put_text_field, col), emit_word(w);
        break;
      case 0:
        if (reading_) {
          emit_op(op_skip_white);
          emit_op(op_mark_field);
          scan_by_modifier(modifier, w, L_.double_delimiters ? op_double_delimited_field : op_delimited_field);
          emit_op_word(op_store_text, col);
          emit_op(L_.double_delimiters ? op_skip_double_delimiter : op_skip_delimiter);
        } else {
          emit_op_word(op_put_text_field, col), emit_word(w);
          // Only notes that a delimiter is owed; the interpreter writes it before the next field
          // and drops it after the last.
          emit_op(op_delimiter_before_next);
          p_.separator_pending = true;
        }
        break;
      case 2:
        if (reading_) {
          emit_op(op_skip_white);
          emit_op(op_mark_field);
          scan_by_modifier(modifier, w, op_white_field);
          // No delimiter opcode is needed, as the white skip of the next field takes the
          // characters in between.
          emit_op_word(op_store_text, col);
        } else {
          emit_op_word(op_put_text_field, col), emit_word(w);
        }
        break;
      default:
        if (reading_) emit_op(op_mark_field), emit_op(op_line_end), emit_op_word(op_store_text, col);
        break;
    }
  }

  format_program& p_;
  const text_layout& L_;
  bool reading_;
  bool types_;
};

}  // namespace

field_layout default_field_layout() {
  return field_layout{'W', 0, static_cast<int16_t>(host_default_width()), 0};
}

format_program::format_program(std::string format_text) : text(std::move(format_text)), default_width(host_default_width()) {}

// Outside types mode each call appends a program, whose place in starts is the index for run().
// When the result is false, the code emitted up to the error is still there, so check it before
// running the program.
bool compile_format(format_program& p, const text_layout& L, bool reading, bool types_mode) {
  p.items = 0;
  p.column = p.extent = p.line = p.max_line = 0;
  p.separator_pending = false;
  p.starts.push_back(static_cast<int32_t>(p.code.size()));
  format_compiler compiler(p, L, reading, types_mode);
  if (types_mode) {
    p.field_count = 0;
    p.cursor = 0;
    const bool ok = compiler.list();
    // A types pass leaves code and starts as they were; its results are the layouts and
    // field_count.
    p.code.resize(static_cast<size_t>(p.starts.back()));
    p.starts.pop_back();
    return ok;
  }
  if (reading) {
    p.code.push_back(op_read_record);
  } else {
    // As the first instruction this makes run() clear the buffer, so nothing of the previous
    // record shows through in gaps.
    p.code.push_back(op_select_line);
    p.code.push_back(0);
  }
  p.cursor = 0;
  const bool ok = compiler.list();
  p.field_layouts.resize(static_cast<size_t>(p.field_count));
  if (!reading) p.code.push_back(op_write_record);
  p.code.push_back(op_end);
  return ok;
}

}  // namespace tabrix::io
