#pragma once
// SPSS portable files: text in lines of 80 characters holding a fixed header, a dictionary of
// tagged records and the cases as base-30 numbers and counted strings. A file with content is
// read; an empty (new) file is written.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/stats/stat_stream.h"

namespace tabrix::io {

struct por_var_record {
  bool defined = false;
  std::string name;
  int32_t width = 0;  // 0 numeric
  int32_t format[6] = {5, 8, 2, 5, 8, 2};
  std::string label;
  int32_t label_set = -1;
  std::string value_label_name;
  int32_t date_kind = 0;
  int32_t missing_count = 0;  // discrete missing values, and ranges as lo/hi pairs
  std::vector<double> missing_values;
  std::vector<std::pair<double, double>> missing_ranges;
  std::vector<std::string> missing_texts;
};

class spssport_file : public Dataset {
 public:
  spssport_file(const std::string& name, int32_t create_mode, int32_t writable);
  ~spssport_file() override;

  int32_t get_format() const override { return 102; }
  std::string get_dataset_label() override { return file_label_; }
  int32_t get_table_count() override { return static_cast<int32_t>(tables_.size()) + 1; }
  bool get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) override;
  void open_table(const std::string& table, int32_t mode, int32_t option) override;
  void close_table() override;
  void get_open_table_info(std::string& text, int32_t* value) override;
  void set_open_table_info(const std::string& text, int32_t value) override;
  int32_t get_var_count() override;
  void get_var(ds_variable& out, int32_t index) override;
  void set_var_count(int32_t count) override;
  void set_var(const ds_variable& var, int32_t index) override;
  void commit_header() override;
  int32_t get_row_count() override;
  void seek_row(int32_t row) override;
  int32_t tell_row() override { return row_; }
  bool read_row() override;
  void write_row(double height) override;

 private:
  struct label_table {
    int64_t position = 0;  // of the label count, for tables read
    int32_t longest_value = -1;
    int32_t longest_label = -1;
    std::string name;  // tables written
    std::vector<std::pair<double, std::string>> rows;
  };
  // Reading.
  char next_char();
  int64_t read_integer();
  double read_number();  // NaN for the system-missing value
  std::string read_string();
  std::string read_field(size_t limit);
  void load_line();
  void read_header();
  void seek_position(int64_t position);
  int64_t position() const { return line_start_ * 128 + column_; }  // line start * 128 + column
  bool skip_case();
  bool data_ends();
  // Writing.
  void put_char(char c);
  void put_text(const std::string& s);
  void put_integer(int64_t v);
  void put_number(double v);
  void put_string(const std::string& s);
  void write_header();
  void flush_line();

  void build_cells();
  void require_table() const;
  void record_row_position();
  bool is_missing(const por_var_record& v, double x) const;

  std::unique_ptr<stat_stream> file_;
  int32_t create_mode_ = 0;
  bool header_present_ = false;
  int32_t line_end_ = 0;  // 1 LF, 2 CR LF, 0 unknown
  char line_[80] = {};
  int32_t column_ = 80;
  int64_t line_start_ = -81;
  bool dirty_ = false;
  int64_t file_size_ = 0;

  std::string date_, time_, product_, author_, file_label_, weight_, document_;
  int64_t variable_count_ = 0, precision_ = 12;
  std::vector<por_var_record> vars_;
  std::vector<label_table> tables_;   // read
  std::vector<label_table> written_;  // written
  std::vector<int64_t> row_positions_;
  int32_t highest_row_ = 0;
  int32_t row_ = -1;
  int32_t row_count_ = -1;
  int32_t open_ = -1;
  int32_t open_mode_ = 0;
  int32_t label_count_ = -1;
  std::vector<bool> cut_reported_;
};

}  // namespace tabrix::io
