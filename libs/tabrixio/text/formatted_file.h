#pragma once
// The text file dataset: one table whose specification is the file-option text. Reading guesses
// what the options leave open; writing goes to a temporary file in the same folder that replaces
// the target when the table is closed, so a failed write never loses the old file.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "libs/common/files/staged_file.h"
#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/framework/dataset_factory.h"
#include "libs/tabrixio/text/file_options.h"
#include "libs/tabrixio/text/program_records.h"
#include "libs/tabrixio/text/spreadsheet_cache.h"
#include "libs/tabrixio/text/rawfile_engine.h"

namespace tabrix::io {

class formatted_file : public Dataset {
 public:
  // `binary` makes binary records the default file type (the binary file format).
  explicit formatted_file(const open_request& request, bool binary = false);
  // Reads text held in memory (a table taken from a page); `display_name` names it in messages.
  formatted_file(const std::string& display_name, std::string contents);
  ~formatted_file() override;

  int32_t get_format() const override { return binary_ ? 114 : 113; }
  int32_t get_table_count() override { return 1; }
  bool get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) override;
  void delete_table(const std::string& table, int32_t flag) override;
  void open_table(const std::string& spec, int32_t mode, int32_t option) override;
  void close_table() override;
  void get_open_table_info(std::string& text, int32_t* value) override;
  int32_t get_var_count() override;
  ds_variable& var_attributes(int32_t index) override;
  void get_var(ds_variable& out, int32_t index) override;
  void set_var_count(int32_t count) override;
  void set_var(const ds_variable& var, int32_t index) override;
  void commit_header() override;
  int32_t get_row_count() override;
  void seek_row(int32_t row) override;
  int32_t tell_row() override;
  bool read_row() override;
  void write_row(double height) override;
  int32_t get_col_head_row_count() override { return layout_.colhead_count; }
  void set_col_head_row_count(int32_t count) override;
  std::string get_var_att(int32_t index) override;
  void set_var_att(int32_t index, const std::string& name) override;

  const text_layout& layout() const { return layout_; }

 private:
  void require_open() const;
  void check_column(int32_t index) const;
  void apply_read_options();
  // Tables whose records are described by a record format (given, converted or built).
  bool uses_program() const;
  void open_program_read();
  void open_program_write();
  // One record stepped over, and record positions, under either reader.
  bool step_record();
  // The next record's fields: a line record, or with byrow the next column of the file.
  bool read_fields(text_row& fields);
  // byrow: every record of the file, read once; the table's rows are its columns.
  void load_by_cells();
  int64_t record_offset() const;
  void seek_record(int64_t offset, int64_t count);
  void apply_write_options();
  void pad_heading_kinds();
  void name_columns(const std::vector<text_row>& heading);
  // Names the columns from the sample's heading rows and makes row cells of the columns' types.
  void settle_columns(const std::vector<text_row>& sample);
  void position_at_data();
  void write_line(const std::vector<std::string>& fields);
  std::string quote_field(const std::string& text, bool is_text) const;
  void finish_write();
  void abandon_write();

  std::string name_;
  bool binary_ = false;
  std::string memory_;  // the text of a memory source; file_ reads it
  int32_t disposition_ = 0;
  int32_t mode_ = 0;
  std::FILE* file_ = nullptr;
  text_layout layout_;
  std::unique_ptr<record_reader> reader_;
  std::unique_ptr<program_records> program_;
  std::vector<uint32_t> parse_formats_;
  spreadsheet_cache cells_by_row_;
  int32_t cache_column_ = 0;  // byrow: the file column the next table row is read from
  int32_t cache_reader_column_ = -1;  // the column the cache's column reader stands at
  bool table_open_ = false;
  bool writing_ = false;
  bool header_written_ = false;
  std::string option_text_;
  std::string open_info_;
  std::vector<ds_variable> columns_;
  std::vector<common::column_stats> column_types_;  // the sampled evidence decides each field's reading
  int64_t skip_offset_ = 0, skip_lines_ = 0;  // after the skipped lines
  int64_t data_offset_ = 0, data_lines_ = 0;  // after the heading rows
  int32_t next_row_ = 0;                      // index of the next data row, counted from firstobs
  int32_t row_count_ = -1;
  // Writing.
  common::StagedFile staged_;
  std::FILE* out_ = nullptr;  // the stream of staged_
  char out_delimiter_ = '\t';
};

// Registers the text format's constructor with the factory.
void register_text_formats();

}  // namespace tabrix::io
