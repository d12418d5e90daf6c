#pragma once
// SPSS system files through the SPSS I/O module: the module's dictionary becomes the data table
// and one label table per distinct set of value labels; the same object either reads an existing
// file or writes a new one.
#include <cstdint>
#include <string>
#include <vector>

#include "libs/tabrixio/framework/dataset.h"

namespace tabrix::io {

struct spss_var_record {
  std::string name;
  std::string label;
  int32_t type = -1;  // 0 numeric, n a string of n bytes, -1 not yet defined
  int32_t measure = 0;
  int32_t column_width = 0;
  int32_t alignment = 0;
  int32_t print[3] = {0, 0, 0};  // type, width, decimals
  int32_t write[3] = {0, 0, 0};
  int32_t missing_format = 0;
  double missing[3] = {0, 0, 0};
  std::string missing_text[3];
  int32_t label_set = -1;
  std::string value_label_name;
  double handle = 0;
  int32_t date_kind = 0;
};

// 0 number, 1 date, 2 time, 3 date and time, by the print format's type code.
int32_t spss_format_date_kind(int32_t format_type);
bool spss_name_is_legal(const std::string& name);

class SpssFile : public Dataset {
 public:
  SpssFile(const std::string& name, int32_t create_mode, int32_t access_mode);
  ~SpssFile() override;

  int32_t get_format() const override { return 101; }
  std::string get_dataset_label() override { return file_label_; }
  int32_t get_table_count() override { return label_tables_ + 1; }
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
  void seek_row(int32_t) override {}
  int32_t tell_row() override { return 0; }
  bool read_row() override;
  void write_row(double height) override;

 private:
  struct written_table {
    std::string name;
    std::vector<std::pair<double, std::string>> rows;
  };
  void read_dictionary();
  void group_label_sets();
  void build_column_buffers();
  bool is_missing(const spss_var_record& v, double value) const;
  void require_table() const;

  int32_t access_ = 0;
  int handle_ = 0;
  bool open_ok_ = false;
  std::string name_;
  std::string file_label_;
  std::string creation_date_, creation_time_;
  std::vector<spss_var_record> vars_;
  bool committed_ = false;
  int32_t label_tables_ = 0;
  int32_t open_ = -1;
  int32_t open_mode_ = 0;
  int32_t row_ = 0;
  // The open label table as read.
  std::vector<double> label_values_;
  std::vector<std::string> label_texts_, label_keys_;
  bool label_numeric_ = true;
  int32_t label_width_ = 0;
  int32_t longest_label_ = -1;
  std::vector<written_table> written_;
  std::vector<bool> cut_reported_;
};

}  // namespace tabrix::io
