#pragma once
// Runs compiled record programs against one record buffer: a reading program locates each field
// of the current record and hands its bytes to the columns; a writing program has each column
// format its value into the buffer and writes the record out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libs/tabrixio/text/file_options.h"
#include "libs/tabrixio/text/record_program.h"

namespace tabrix::io {

// What the interpreter needs of the engine (records) and of the columns (values).
class record_host {
 public:
  virtual ~record_host() = default;
  // Fills `lines` with the next record (reclines lines, or one block of bytes); false at the end.
  virtual bool read_record(std::vector<std::string>& lines) = 0;
  // The current record was used up to `position` of its first line (streamed records keep the
  // rest for the next record).
  virtual void record_consumed(int32_t position) {}
  // Writes lines 0..last of the record.
  virtual void write_record(const std::vector<std::string>& lines, int32_t last) = 0;
  virtual int64_t line_number() const = 0;
  virtual const std::string& file_name() const = 0;

  virtual bool is_text_column(int32_t column) const = 0;
  // Converts the text; returns the characters used (0 when it did not convert).
  virtual int32_t convert_text(int32_t column, std::string_view text) = 0;
  virtual void convert_raw(int32_t column, std::string_view bytes) = 0;
  // 0 value present, 1 did not convert, 3 empty or NA.
  virtual void set_status(int32_t column, int32_t status) = 0;
  // The column's value as text of at most `width` characters; false when missing.
  virtual bool format_text(int32_t column, int32_t width, std::string& out) = 0;
  virtual void format_raw(int32_t column, int32_t width, std::string& out) = 0;
};

class record_interpreter {
 public:
  record_interpreter(const format_program& program, const text_layout& layout, record_host& host);

  // Runs program `index`; 1 when it reached its end, 0 when the data ended. `field_count`
  // receives the fields stored or put. Mode bit 1 (row counting) locates fields only.
  int32_t run(size_t index, int32_t& field_count, int32_t mode_flags = 0);
  // Forgets the current record (the host was repositioned).
  void reset();

 private:
  bool next_record();
  int32_t line_end() const;
  std::string& current() { return lines_[static_cast<size_t>(line_)]; }
  void select_line(int64_t target);
  void move_to(int64_t target, bool warn);
  void column_move(int32_t target);
  void fill_to(int32_t position);
  void search(std::string_view text);
  void expect(std::string_view text);
  void skip_white();
  void scan_field(uint8_t op, int32_t width);
  int32_t store_text(int32_t column);
  void put_text_field(int32_t column, int32_t width);
  void put_literal(std::string_view text);
  void write_delimiter();
  // The physical line of the current line of the record.
  int64_t current_line_number() const;
  [[noreturn]] void end_of_line_error();
  [[noreturn]] void end_of_file_error();

  const format_program& program_;
  const text_layout& L_;
  record_host& host_;
  std::vector<std::string> lines_;
  int32_t line_ = 0;
  int64_t record_first_line_ = 0;
  int32_t position_ = 0;
  int32_t written_end_ = 0;
  int32_t field_start_ = -1;
  bool writing_ = false;
  bool delimiter_pending_ = false;
  bool record_pending_ = false;
  bool at_end_ = false;
  bool eol_reported_ = false;
  char pad_char_ = ' ';
};

}  // namespace tabrix::io
