/*
 * Turns the bytes of a file into physical lines, the lines into cleaned lines, and those into
 * fields. read_line strips line ends and counts lines, next_line adds the comment, empty line and
 * tab rules, and record_reader::read_record passes the result to scan_fields. A quoted field that
 * runs past its line pulls further lines through a callback straight from read_line, so comments
 * and tabs inside it stay as they are. The file position and line_count_ must move together, which
 * is why seek takes both.
 */
#include "libs/tabrixio/text/rawfile_engine.h"

#include <cerrno>
#include <cstring>

#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {
namespace {

std::string expand_tabs(const std::string& line, int32_t width) {
  std::string out;
  out.reserve(line.size() + 16);
  for (char c : line) {
    if (c == '\t') {
      // A tab moves to the next multiple of the width, and by at least one column. With width 8, a
      // tab after 2 characters adds 6 blanks and one after 8 adds 8. The width must not be 0.
      const size_t next = (out.size() / static_cast<size_t>(width) + 1) * static_cast<size_t>(width);
      out.append(next - out.size(), ' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool in_set(const std::string& set, char c) { return set.find(c) != std::string::npos; }

// Scans the fields of a record. `more` supplies the next physical line when a quoted field runs
// over the line end; it returns false at the end of the data.
template <typename More>
void scan_fields(std::string text, const text_layout& L, text_row& out, More&& more, int32_t line_index = 0) {
  out.clear();
  if (L.fieldtype == 1) {
    // Fixed columns of this line of the record; blanks around a field are not part of it.
    for (const column_range& r : L.ranges) {
      if (r.line != line_index) continue;
      std::string f;
      // A range that starts beyond a short line still yields an empty field, so later fields keep
      // their places. The end is exclusive, and a negative one means the rest of the line.
      if (static_cast<size_t>(r.start) < text.size()) {
        const size_t n = r.end < 0 ? std::string::npos : static_cast<size_t>(r.end - r.start);
        f = text.substr(static_cast<size_t>(r.start), n);
      }
      size_t a = 0, b = f.size();
      while (a < b && in_set(L.white, f[a])) ++a;
      while (b > a && in_set(L.white, f[b - 1])) --b;
      out.push_back(text_field{f.substr(a, b - a), false});
    }
    return;
  }
  if (L.fieldtype == 3) {
    out.push_back(text_field{text, false});
    return;
  }
  size_t i = 0;
  auto skip_white = [&] {
    while (i < text.size() && in_set(L.white, text[i])) ++i;
  };
  auto at_delimiter = [&](size_t k) {
    if (k >= text.size() || !in_set(L.delimiters, text[k])) return false;
    // In double mode a single delimiter character is ordinary text unless it is the last one on
    // the line.
    return !L.double_delimiters || (k + 1 < text.size() && in_set(L.delimiters, text[k + 1])) || k + 1 == text.size();
  };
  skip_white();
  // A blank line gives no fields at all, not one empty field.
  if (i >= text.size()) return;
  for (;;) {
    text_field f;
    if (i < text.size() && L.has_quotes && in_set(L.quotes, text[i])) {
      const char q = text[i++];
      f.quoted = true;
      for (;;) {
        if (i >= text.size()) {
          std::string next;
          if (!more(next)) break;  // an unclosed quote ends with the data
          // The line break becomes part of the field, and the loop goes on at the same index in
          // the longer text.
          text += '\n';
          text += next;
          continue;
        }
        if (text[i] == q) {
          // A doubled quote stands for one: "a""b" gives a"b.
          if (i + 1 < text.size() && text[i + 1] == q) {
            f.text.push_back(q);
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        f.text.push_back(text[i++]);
      }
      // Text after the closing quote up to the delimiter belongs to the field.
      while (i < text.size() && !at_delimiter(i)) {
        if (!in_set(L.white, text[i])) f.text.push_back(text[i]);
        ++i;
      }
    } else {
      const size_t start = i;
      while (i < text.size() && !at_delimiter(i)) ++i;
      size_t end = i;
      while (end > start && in_set(L.white, text[end - 1])) --end;
      f.text = text.substr(start, end - start);
    }
    out.push_back(std::move(f));
    if (i >= text.size()) return;
    // Step over the delimiter (both of a doubled one), then white space.
    ++i;
    if (L.double_delimiters)
      while (i < text.size() && in_set(L.delimiters, text[i])) ++i;
    // Decides what a delimiter at the end of the line means: "a,b," has a third, empty field,
    // while "a b " split at blanks has two.
    const bool delimiter_is_white = in_set(L.white, text[i - 1]);
    skip_white();
    if (i >= text.size()) {
      if (!delimiter_is_white) out.push_back(text_field{});  // a final delimiter ends an empty field
      return;
    }
  }
}

}  // namespace

void record_reader::rewind() {
  std::fseek(file_, 0, SEEK_SET);
  line_count_ = 0;
}

void record_reader::seek(int64_t offset, int64_t line_count) {
  if (fseeko(file_, offset, SEEK_SET) != 0) raise(103, "");
  line_count_ = line_count;
}

int64_t record_reader::tell() const { return ftello(file_); }

bool record_reader::read_line(std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = getc_unlocked(file_)) != EOF) {
    any = true;
    if (c == '\n') break;
    // A last line without a line end still counts, since `any` is set by its first byte.
    line.push_back(static_cast<char>(c));
    if (line.size() > kMaxLineLength) raise(1914);
  }
  if (!any) {
    if (std::ferror(file_)) raise(103, "");
    return false;
  }
  ++line_count_;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A line that begins with byte 26 is emptied but does not end the reading.
  if (!line.empty() && line[0] == 26) line.clear();
  return true;
}

bool record_reader::next_line(std::string& line) {
  for (;;) {
    if (!read_line(line)) return false;
    if (!layout_.comment.empty()) {
      const size_t p = line.find(layout_.comment);
      if (p != std::string::npos) line.resize(p);
    }
    // Tested after the comment is cut, so a line holding only a comment is dropped too.
    if (line.empty() && layout_.emptylines) continue;
    if ((layout_.eolpad & 2) && line.find('\t') != std::string::npos) line = expand_tabs(line, layout_.tabwidth);
    return true;
  }
}

bool record_reader::read_record(text_row& fields) {
  fields.clear();
  text_row part;
  for (uint32_t k = 0; k < layout_.reclines; ++k) {
    if (!next_line(buffer_)) {
      // Only a missing first line ends the data; a record cut short later returns the fields it
      // has.
      if (k == 0) return false;
      break;
    }
    scan_fields(buffer_, layout_, part, [&](std::string& next) { return read_line(next); }, static_cast<int32_t>(k));
    fields.insert(fields.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
  }
  return true;
}

text_row split_line(const std::string& line, const text_layout& layout) {
  text_row out;
  scan_fields(line, layout, out, [](std::string&) { return false; });
  return out;
}

}  // namespace tabrix::io
