#pragma once
// The dataset of ODBC sources (Access and SAS files, file data sources, query files, data
// sources, SQL Server, Oracle and DB2 databases): one connection whose tables are read through a
// forward-only cursor bound straight into the row cells and written through CREATE TABLE and a
// prepared INSERT.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/common/odbc/odbc_connection.h"
#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/odbc/odbc_connect_spec.h"
#include "libs/tabrixio/odbc/sql_dialect.h"

namespace tabrix::io {

struct open_request;

class OdbcSet : public Dataset {
 public:
  explicit OdbcSet(const open_request& request);
  ~OdbcSet() override;

  int32_t get_format() const override { return format_; }
  // The completed connection string with its password masked.
  std::string get_odbc_connect_string() override;
  std::string build_sql_query(int32_t check_only) override;
  std::string make_quoted_identifier(const std::string& name) override;
  int32_t get_table_count() override;
  bool get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) override;
  void delete_table(const std::string& table, int32_t must_exist) override;
  void open_table(const std::string& table, int32_t mode, int32_t option) override;
  void close_table() override;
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
  std::string get_dbms_name() const { return dbms_name_; }

 private:
  void read_driver_information();
  void cache_type_information();
  void cache_table_names();
  bool table_exists(const std::string& name);
  void execute_query(const std::string& named_table);
  void describe_and_bind();
  void bind_parameters();
  void fail_statement();

  int32_t format_ = 0;
  odbc_connect_spec spec_;
  std::unique_ptr<odbc::odbc_connection> connection_;
  sql_dialect dialect_;
  double driver_odbc_version_ = 0;
  std::string dbms_name_;
  int max_table_name_length_ = 0;
  int max_column_name_length_ = 0, max_columns_ = 0;
  bool exact_row_count_ = false;
  bool tables_cached_ = false;
  std::vector<std::string> table_names_;
  std::vector<int32_t> table_kinds_;
  std::unique_ptr<odbc::odbc_statement> statement_;
  std::string query_text_;
  int64_t row_count_ = -1;
  int32_t open_mode_ = 0;
  std::string write_table_;
  int64_t row_position_ = -1;
  bool header_committed_ = false;
  std::vector<odbc_column> columns_;
  std::vector<int64_t> indicators_;
  // Exact numerics travel as text and are converted to and from the cells' numeric records.
  std::vector<std::string> numeric_text_;
  std::vector<const uint8_t*> bound_data_;
  std::vector<bool> cut_reported_;
};

void register_odbc_formats();

}  // namespace tabrix::io
