#pragma once
// The record side of a text-family table read or written through a compiled record format:
// records of lines, of fixed length (text or binary) or streamed (runs of fields across lines), the conversion of located fields into
// the row cells, and the formatting of the row cells into written records.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "libs/common/inference/column_stats.h"
#include "libs/tabrixio/framework/value_cell.h"
#include "libs/tabrixio/text/field_column_types.h"
#include "libs/tabrixio/text/layout_guess.h"
#include "libs/tabrixio/text/rawfile_engine.h"
#include "libs/tabrixio/text/record_interpreter.h"

namespace tabrix::io {

class program_records : public record_host {
 public:
  // Reading: `lines` supplies line records; fixed-length records are read from `file`.
  program_records(const std::string& file_name, text_layout& layout, std::FILE* file, record_reader* lines);

  format_program& program() { return program_; }
  // Starts the interpreter once the program is compiled.
  void start();

  // Record positions (byte offset and records passed).
  int64_t tell() const;
  void seek(int64_t offset, int64_t records);
  // Steps over one record without converting it; false at the end.
  bool skip_record();
  // The fields of the next record as texts (raw bytes for binary fields); false at the end.
  bool capture_record(text_row& fields);
  // Converts the next record into `cells`; false at the end of the data.
  bool read_into(std::vector<std::unique_ptr<ds_cell>>& cells, const std::vector<uint32_t>& parse_formats,
                 const std::vector<common::column_stats>& guesses);

  // Writing: each record goes to `out`; `texts` overrides the cells (heading rows) when not null.
  void write_from(std::FILE* out, std::vector<std::unique_ptr<ds_cell>>& cells, const std::vector<std::string>* texts);

  // record_host
  bool read_record(std::vector<std::string>& lines) override;
  void record_consumed(int32_t position) override;
  void write_record(const std::vector<std::string>& lines, int32_t last) override;
  int64_t line_number() const override;
  const std::string& file_name() const override { return file_name_; }
  bool is_text_column(int32_t column) const override;
  int32_t convert_text(int32_t column, std::string_view text) override;
  void convert_raw(int32_t column, std::string_view bytes) override;
  void set_status(int32_t column, int32_t status) override;
  bool format_text(int32_t column, int32_t width, std::string& out) override;
  void format_raw(int32_t column, int32_t width, std::string& out) override;

 private:
  bool row_was_read(int32_t result, int32_t fields) const;
  ds_cell* cell(int32_t column) const;
  const field_layout& layout_of(int32_t column) const;

  std::string file_name_;
  text_layout& L_;
  std::FILE* file_;
  record_reader* lines_;
  format_program program_;
  std::unique_ptr<record_interpreter> interpreter_;
  int64_t records_ = 0;
  // The row being filled or written.
  std::vector<std::unique_ptr<ds_cell>>* cells_ = nullptr;
  const std::vector<uint32_t>* parse_formats_ = nullptr;
  const std::vector<common::column_stats>* guesses_ = nullptr;
  text_row* captured_ = nullptr;
  const std::vector<std::string>* texts_ = nullptr;
  std::FILE* out_ = nullptr;
  // Streamed records: the text not yet used, whole lines, and what the last record used of it.
  std::string window_;
  size_t window_used_ = 0;
};

}  // namespace tabrix::io
