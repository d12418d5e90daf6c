#pragma once
// The spreadsheet dataset: a rectangular block of cells as a table. Each variable is a column of
// the block (a row in by-row mode), each observation a row; heading lines above the data give
// names, descriptions and named attributes. Cells pass only through a SpreadsheetWrapper.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/framework/dataset_factory.h"
#include "libs/tabrixio/spreadsheet/column_analyzer.h"
#include "libs/tabrixio/spreadsheet/sheet_range.h"
#include "libs/tabrixio/spreadsheet/spreadsheet_wrapper.h"

namespace tabrix::io {

// Heading roles (option namepos).
enum naming_mode : int32_t {
  kNamesAll = 0,
  kNamesFirst = 1,
  kNamesLast = 2,
  kNamesNone = 3,
  kNamesDiscard = 4,
  kNamesAttributesOnly = 5,
  kNamesFirstAttributes = 6,
  kNamesLastAttributes = 7,
  kNamesCustom = 8,
  kNamesRaw = 9,
};

// The given types of the options format and types: "(2A, 3*F, d)" -> 2 2 6 6 6 7 (1 keeps the
// analysed type); raises 1921 "invalid format string".
std::vector<int32_t> parse_format_string(const std::string& text);

class XLSet : public Dataset {
 public:
  // Open request: code 115/118/121, name, disposition (creation mode), mode (write flag),
  // text1 the source option ("refresh"), int13 stored-extent flag, flag14 built-in xlsx flag,
  // int15 the xlsx option.
  explicit XLSet(const open_request& request);
  ~XLSet() override;

  int32_t get_format() const override { return format_; }
  int32_t get_table_count() override;
  int32_t get_default_table() override;
  bool get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) override;
  void open_table(const std::string& table, int32_t mode, int32_t option) override;
  void close_table() override;
  void get_open_table_info(std::string& text, int32_t* value) override;
  int32_t get_var_count() override;
  ds_variable& var_attributes(int32_t index) override;
  void get_var(ds_variable& out, int32_t index) override;
  void set_var_count(int32_t count) override;
  void set_var(const ds_variable& var, int32_t index) override;
  void commit_header() override;
  int32_t get_row_count() override;
  void seek_row(int32_t) override {}
  int32_t tell_row() override { return 0; }
  bool read_row() override;
  void write_row(double height) override;
  void set_col_width(int32_t column, double width) override;
  int32_t get_col_head_row_count() override { return heading_rows_; }
  void set_col_head_row_count(int32_t count) override;
  std::string get_var_att(int32_t index) override;
  void set_var_att(int32_t index, const std::string& name) override;

 private:
  struct table_entry {
    std::string name;
    std::string description;
  };
  void build_table_list();
  void read_options(const std::string& text, bool writing);
  void choose_range(const std::string& options_text, bool writing);
  void analyse_columns();
  void setup_read_buffers();
  void fit_attribute_names();
  void apply_default_attribute_names();
  // The line's cells through the wrapper (by row or not).
  void begin_source(bool writing);
  void seek_line(int32_t line);
  bool next_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& position);
  bool next_line_for_write();
  bool put_cell(int32_t kind, const void* value, int32_t length, int32_t position, const ds_cell* source);
  // The cell as text: trimmed, NA text and blanks empty. Numbers in 15 significant digits.
  std::string cell_text(int32_t kind, const void* value, int32_t length) const;
  int32_t lines() const;
  int32_t positions() const;
  void require_open() const;
  void clear_table_state();

  int32_t format_ = 0;
  std::unique_ptr<SpreadsheetWrapper> source_;
  bool tables_listed_ = false;
  std::vector<table_entry> tables_;
  int32_t default_table_ = -1;
  int32_t option_flags_ = 0;
  std::string range_text_;
  bool by_row_ = false;
  int32_t heading_rows_ = 0;
  bool heading_automatic_ = true;
  int32_t naming_mode_ = kNamesAll;
  std::vector<std::string> heading_names_;
  std::string na_text_ = "#N/A";
  bool na_automatic_ = true;
  std::vector<std::string> given_names_;
  std::vector<std::string> given_descriptions_;
  std::vector<int32_t> given_types_;
  std::string open_table_name_;
  bool writing_ = false;
  std::vector<ds_variable> columns_;
  std::vector<column_analyzer> analyzers_;
  SheetRange range_;
  int32_t current_line_ = -1;
  bool stored_extent_ = false;
};

void register_spreadsheet_formats();

}  // namespace tabrix::io
