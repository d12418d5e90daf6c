/*
 * Converts three ways of describing a record (Fortran format statements, C printf/scanf formats
 * and column ranges) into the text of one comma-separated format language. The Fortran path is a
 * recursive-descent pass with a cursor and an output buffer, the C path a single scan over the
 * characters, and the column path a walk over ranges already parsed by parse_column_ranges. Each
 * converter builds its result in a local buffer and assigns it to the caller's string last. Bad
 * input leaves through raise with 1921, so the returned bool is true whenever a converter returns
 * at all.
 */
#include "libs/tabrixio/text/format_converters.h"

#include <cctype>
#include <vector>

#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/text/file_options.h"

using tabrix::common::char_upper;

namespace tabrix::io {
namespace {

[[noreturn]] void syntax(const std::string& text) { raise(1921, text); }

// The cast matters: isdigit has undefined behaviour for negative char values, which bytes above
// 127 can be where char is signed.
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Good for one run() only, since position, output and sign mode are never reset. It keeps a
// reference to the statement, which must outlive it.
class fortran_format_translator {
 public:
  fortran_format_translator(const std::string& text, bool reading) : text_(text), reading_(reading) {}

  std::string run() {
    // list() stops at the first ')' it did not open, so leftover text is an error even on success:
    // "I5)" fails at the ')'.
    const bool ok = list();
    if (!ok || pos_ < text_.size()) {
      if (pos_ >= text_.size()) syntax("fortran format string ends unexpectedly");
      syntax(std::string("unexpected character '") + text_[pos_] + "' in fortran format string");
    }
    return out_;
  }

 private:
  // Gives '\0' past the end, so callers can compare the next character without a bounds check.
  char at() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void skip_blanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  void copy_digits() {
    while (is_digit(at())) out_.push_back(text_[pos_++]);
  }

  // Handles the outermost list and, through item(), nested groups; parentheses are optional, so
  // "I5,F8.2" is accepted bare.
  bool list() {
    const bool parenthesised = at() == '(';
    if (parenthesised) out_.push_back(text_[pos_++]);
    skip_blanks();
    bool any = false;
    while (pos_ < text_.size() && at() != ')') {
      if (any) {
        // The comma is optional in the input but written in the output: "I5/I3" becomes "I5,/,I3".
        if (at() == ',') ++pos_;
        skip_blanks();
        // Checked before the separator is written, so a trailing comma as in "(I5,)" is dropped.
        if (pos_ >= text_.size() || at() == ')') break;
        if (!no_comma_) out_.push_back(',');
      }
      no_comma_ = false;
      const size_t length_before = out_.size();
      if (!item()) return false;
      // Items that write nothing (S, BN, ...) leave no comma behind either.
      if (out_.size() == length_before && !out_.empty() && out_.back() == ',') out_.pop_back();
      any = true;
      skip_blanks();
    }
    if (parenthesised) {
      if (at() != ')') syntax("mismatched parentheses in fortran format statement");
      out_.push_back(text_[pos_++]);
      skip_blanks();
    }
    return true;
  }

  // False means an item that cannot be translated; run() turns it into the error message from the
  // position reached.
  bool item() {
    const char c = at();
    if (c == '(') return list();
    // A repeat count is copied and the item it applies to is read by recursion, so "3(I5)" and
    // "2X" both work. In "3*I5" the star is dropped. A count at the end of the text fails in the
    // recursive call.
    if (is_digit(c)) {
      copy_digits();
      if (at() == '*') ++pos_;
      skip_blanks();
      return item();
    }
    if (c == '\'') {
      out_.push_back(text_[pos_++]);
      for (;;) {
        if (pos_ >= text_.size()) syntax("mismatched quotes in fortran format statement");
        out_.push_back(text_[pos_++]);
        // A quote ends the literal unless another follows; the doubled pair is copied as it
        // stands, so 'it''s' stays one item.
        if (out_.back() == '\'') {
          if (at() != '\'') return true;
          out_.push_back(text_[pos_++]);
        }
      }
    }
    if (c == '/') {
      while (at() == '/') out_.push_back(text_[pos_++]);
      return true;
    }
    switch (char_upper(c)) {
      case 'A': case 'E': case 'F': case 'G': case 'I': case 'O': case 'D': {
        // D becomes E with its case kept: "d12.4" gives "e12.4".
        const char letter = char_upper(c) == 'D' ? (c == 'd' ? 'e' : 'E') : c;
        ++pos_;
        out_.push_back(letter);
        // The sign goes between letter and width, and only when writing: after SP, "F8.2" becomes
        // "F+8.2".
        if (sign_plus_ && !reading_ && char_upper(c) != 'A') out_.push_back('+');
        if (!is_digit(at()))
          syntax(std::string("missing field width after '") + c + "' in fortran format statement");
        copy_digits();
        if (at() == '.') {
          out_.push_back(text_[pos_++]);
          copy_digits();
        }
        return true;
      }
      case 'X':
        out_.push_back(text_[pos_++]);
        copy_digits();
        return true;
      case 'T':
        out_.push_back(text_[pos_++]);
        if (char_upper(at()) == 'L' || char_upper(at()) == 'R') out_.push_back(text_[pos_++]);
        if (!is_digit(at())) syntax("missing column count after T, TL or TR");
        copy_digits();
        return true;
      // S, SP and SS write nothing themselves; they switch the sign mode, which holds for later
      // items, across parentheses too, until the next one.
      case 'S': {
        ++pos_;
        const char next = char_upper(at());
        if (next == 'P') {
          ++pos_;
          sign_plus_ = true;
          no_comma_ = true;
        } else {
          if (next == 'S') ++pos_, no_comma_ = true;
          sign_plus_ = false;
        }
        return true;
      }
      case 'B':
        ++pos_;
        if (char_upper(at()) == 'N' || char_upper(at()) == 'Z') ++pos_, no_comma_ = true;
        return true;
      case 'P':
        syntax("precision option 'kP' not supported in fortran format statement");
      default:
        // L, Z, H, Q, ':' and the rest have no counterpart in the format language.
        return false;
    }
  }

  const std::string& text_;
  bool reading_;
  size_t pos_ = 0;
  std::string out_;
  bool sign_plus_ = false;
  // Holds back the separator before the next item, so "(BN,I5)" becomes "(I5)" and not "(,I5)".
  bool no_comma_ = false;
};

}  // namespace

bool fortran_to_format(std::string& format, const std::string& statement, bool reading) {
  fortran_format_translator t(statement, reading);
  format = t.run();
  return true;
}

// When writing, "%-8s|%+6.2f" gives "a-8,'|',f+6.2". The case of the type letter carries over to
// the result.
bool c_format_to_format(std::string& format, const std::string& spec, bool reading) {
  std::string out;
  bool first = true;  // no comma before the next item
  auto lead = [&] {
    if (!first) out.push_back(',');
    first = false;
  };
  size_t i = 0;
  const size_t n = spec.size();
  auto is_white = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (i < n) {
    const char c = spec[i];
    // When reading, white space only separates items; when writing, it is kept as literal text.
    if (reading && is_white(c)) {
      ++i;
      continue;
    }
    // Matches the two characters backslash and n, not a real newline. The slash separates by
    // itself, so "%d\n%d" gives "i/i".
    if (c == '\\' && i + 1 < n && spec[i + 1] == 'n') {
      out.push_back('/');
      first = true;
      i += 2;
      continue;
    }
    // "%%" is left to the literal branch below; a lone '%' at the end comes in here and fails for
    // want of a type.
    if (c == '%' && !(i + 1 < n && spec[i + 1] == '%')) {
      ++i;
      std::string flags;
      while (i < n && std::string(" #+-0").find(spec[i]) != std::string::npos) flags.push_back(spec[i++]);
      std::string width, precision;
      if (i < n && spec[i] == '*') syntax("width or precision of '*' not supported in C format specification");
      while (i < n && is_digit(spec[i])) width.push_back(spec[i++]);
      bool has_precision = false;
      if (i < n && spec[i] == '.') {
        ++i;
        has_precision = true;
        if (i < n && spec[i] == '*') syntax("width or precision of '*' not supported in C format specification");
        while (i < n && is_digit(spec[i])) precision.push_back(spec[i++]);
      }
      if (i >= n || !std::isalpha(static_cast<unsigned char>(spec[i])))
        syntax("type specifier not found after '%' in C format speficication");
      const char type = spec[i++];
      const bool lower = std::islower(static_cast<unsigned char>(type)) != 0;
      const auto has = [&](char f) { return flags.find(f) != std::string::npos; };
      char letter;
      switch (std::tolower(static_cast<unsigned char>(type))) {
        case 'd': case 'u': letter = 'I'; break;
        case 'e': case 'f': case 'i': case 'o': case 'x': letter = char_upper(type); break;
        case 'g': letter = has('#') ? 'Z' : 'G'; break;
        case 's': letter = 'A'; break;
        default:
          syntax(std::string("unrecognized or unsupported type '") + type + "' in C format speficication");
      }
      if (lower) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
      const char base = static_cast<char>(std::tolower(static_cast<unsigned char>(type)));
      // C prints six decimals when no precision is given, so "%f" becomes "f.6" when writing.
      // Reading leaves the precision out.
      if (!reading && !has_precision && (base == 'e' || base == 'f' || base == 'g')) precision = "6", has_precision = true;
      lead();
      out.push_back(letter);
      if (has('-')) out.push_back('-');
      // For strings, just the '-' flag is carried over. A plus wins over a blank, as in C.
      if (base != 's') {
        if (has('+')) out.push_back('+');
        else if (has(' ')) out.push_back(' ');
        if (has('#')) out.push_back('#');
        if (has('0')) out.push_back('0');
      }
      out += width;
      if (has_precision) out += "." + precision;
      continue;
    }
    // Literal text up to the next conversion.
    std::string literal;
    // The checks above ensure that at least one character is consumed here, so the outer loop
    // advances.
    while (i < n) {
      const char d = spec[i];
      if (d == '%') {
        if (i + 1 < n && spec[i + 1] == '%') {
          literal.push_back('%');
          i += 2;
          continue;
        }
        break;
      }
      if (reading && is_white(d)) break;
      if (d == '\\' && i + 1 < n && spec[i + 1] == 'n') break;
      if (d == '\\' && i + 1 < n && (spec[i + 1] == 't' || spec[i + 1] == 'T')) {
        literal.push_back('\t');
        i += 2;
        continue;
      }
      // Quotes are doubled because the literal is wrapped in quotes below.
      if (d == '\'') literal.push_back('\'');
      literal.push_back(d);
      ++i;
    }
    lead();
    out += "'" + literal + "'";
  }
  format = out;
  return true;
}

// Text in columns [0,8), a number in [9,15) with 2 decimals and an untyped field in [0,4) of the
// next line give "(A8,T10,F6.2/W4)". The count is then 4: three fields and one slash, with the T
// item left out.
bool rformat_to_format(std::string& format, std::string& names, int32_t& count, const std::string& spec) {
  const std::vector<column_range> ranges = parse_column_ranges(spec);
  std::string out = "(";
  names.clear();
  count = 0;
  int32_t line = 0, previous_end = 0;
  bool first = true;
  for (const column_range& r : ranges) {
    // Steps forward only, so ranges must come in line order. Columns restart on each line, hence
    // the reset of previous_end.
    for (; line < r.line; ++line) {
      out.push_back('/');
      ++count;
      previous_end = 0;
      first = true;
    }
    if (!first) out.push_back(',');
    // Tests the element's address rather than first, which is set again after every slash; the
    // loop variable must stay a reference for this to work.
    if (&r != &ranges.front()) names.push_back(',');
    first = false;
    // Adjacent fields need no positioning. Otherwise T jumps there, backwards too when fields
    // overlap; T columns count from 1, start from 0.
    if (r.start != previous_end) out += "T" + std::to_string(r.start + 1) + ",";
    out.push_back(r.kind == 1 ? 'A' : r.kind == 2 ? 'F' : 'W');
    out += std::to_string(r.end - r.start);
    if (r.decimals >= 0) out += "." + std::to_string(r.decimals);
    names += r.name;
    previous_end = r.end;
    ++count;
  }
  out.push_back(')');
  format = out;
  return true;
}

}  // namespace tabrix::io
