#pragma once
// The base of every foreign dataset: tables, one open at a time, whose variables are described by
// ds_variable records, optional heading rows of attributes, and rows that pass through one row of
// value cells. Failures leave as db_exception.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/tabrixio/framework/value_cell.h"

namespace tabrix::io {

struct ds_variable {
  value_spec spec;
  std::string name;
  std::string label;
  std::string remark;
  std::vector<std::string> att_values;
  std::string value_map;

  // Type and decimals 0, texts emptied; width and attribute values kept.
  void reset();
};

inline constexpr const char* kDataTableName = "<data table>";
inline constexpr const char* kDataTableDescription = "Main data table";

// "Series01", "Attribute01", "label01": the prefix and the 1-based number in at least two digits.
std::string numbered_name(const char* prefix, int32_t number);
// True when `table` trimmed equals "<data table>" without regard to case.
bool is_data_table_name(const std::string& table);
// The value-label set a table name "labelNN" selects (NN - 1), or -1.
int32_t label_set_index(const std::string& table);

// The smallest storage type for integers in [minimum, maximum] scaled by 10^decimals.
void select_integer_type(value_spec& spec, int32_t minimum, int32_t maximum, int32_t decimals);

class Dataset {
 public:
  Dataset() = default;
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;
  virtual ~Dataset() = default;

  virtual int32_t get_format() const = 0;
  virtual std::string get_odbc_connect_string() { return std::string(); }
  virtual std::string get_dataset_label() { return std::string(); }
  virtual std::string build_sql_query(int32_t flag);
  virtual std::string make_quoted_identifier(const std::string& name) { return name; }
  virtual int32_t get_table_count() = 0;
  virtual int32_t get_default_table() { return 0; }
  virtual bool get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) = 0;
  virtual void delete_table(const std::string& table, int32_t flag) {}
  virtual void open_table(const std::string& table, int32_t mode, int32_t option) = 0;
  virtual void close_table() = 0;
  virtual void get_open_table_info(std::string& text, int32_t* value) {
    text.clear();
    *value = -1;
  }
  virtual void set_open_table_info(const std::string& text, int32_t value) {}
  virtual void select_number_format(value_spec& spec, bool flag, int32_t minimum, int32_t maximum,
                                    int32_t decimals) {
    select_integer_type(spec, minimum, maximum, decimals);
  }
  virtual int32_t get_var_count() = 0;
  virtual ds_variable& var_attributes(int32_t index) { return scratch_variable_; }
  virtual void get_var(ds_variable& out, int32_t index) = 0;
  virtual void set_var_count(int32_t count) = 0;
  virtual void set_var(const ds_variable& var, int32_t index) = 0;
  virtual void commit_header() = 0;
  virtual int32_t get_row_count() = 0;
  virtual void seek_row(int32_t row) = 0;
  virtual int32_t tell_row() = 0;
  virtual bool read_row() = 0;
  virtual void write_row(double height) = 0;
  virtual void set_col_width(int32_t column, double width) {}
  virtual int32_t get_col_head_row_count() { return 0; }
  virtual void set_col_head_row_count(int32_t count) {}
  virtual std::string get_var_att(int32_t index) { return std::string(); }
  virtual void set_var_att(int32_t index, const std::string& name) {}

  // The current row's cells, one per variable of the open table.
  virtual std::vector<std::unique_ptr<ds_cell>>& row_cells() { return row_cells_; }

 protected:
  ds_variable scratch_variable_;
  std::vector<std::unique_ptr<ds_cell>> row_cells_;
};

}  // namespace tabrix::io
