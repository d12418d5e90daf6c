#pragma once
// Reads the records of a line-oriented text file and cuts them into fields under the layout of
// the file options: lines up to 1 MiB, CR LF or LF ends, comments, empty lines, tab expansion,
// quoted fields with doubled quotes and line breaks inside quotes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "libs/tabrixio/text/file_options.h"
#include "libs/tabrixio/text/layout_guess.h"

namespace tabrix::io {

inline constexpr size_t kMaxLineLength = 1048576;

class record_reader {
 public:
  record_reader(std::FILE* file, const text_layout& layout) : file_(file), layout_(layout) {}

  // Rewinds to the start of the file; the next record is the first one.
  void rewind();
  void seek(int64_t offset, int64_t line_count);
  int64_t tell() const;
  // The next raw line without its line end; false at the end. Raises 1914 for a line over 1 MiB.
  bool read_line(std::string& line);
  // The next line as the record reader sees it (comments cut, tabs expanded, empty lines dropped
  // when asked); false at the end.
  bool read_text_line(std::string& line) { return next_line(line); }
  // The next record's fields (its lines joined); false at the end of the data.
  bool read_record(text_row& fields);
  // Physical line number of the last line read (1-based).
  int64_t line_number() const { return line_count_; }

 private:
  // A physical line after comments and tab expansion; empty lines dropped when asked.
  bool next_line(std::string& line);
  void split(const std::string& first_line, text_row& fields);

  std::FILE* file_;
  const text_layout& layout_;
  int64_t line_count_ = 0;
  std::string buffer_;
};

// Splits one line (no embedded line breaks) under the layout; for tests and the guesses.
text_row split_line(const std::string& line, const text_layout& layout);

}  // namespace tabrix::io
