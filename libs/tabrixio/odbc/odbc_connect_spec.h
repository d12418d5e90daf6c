#pragma once
// The connection description of an ODBC dataset: the connection string each format forms (with
// the checks, file creation and database creation that go with it) and the settings that apply
// to particular drivers once connected.
#include <cstdint>
#include <string>

namespace tabrix::io {

struct odbc_connect_spec {
  std::string connection_string;
  int prompt = 1;
  std::string initial_statement;
  std::string query;
  std::string hidden_schemas;
  int use_row_count = 1;
  int reallocate_statement = 0;
  int count_without_data = 1;
  int keep_numeric = 1;
  int numeric38_as_double = 0;
  std::string listing_kind;
  int quote_non_alphanumeric = 1;
  int timestamp_size = 16;
  int timestamp_digits = 0;

  // Formats 105 to 112; creation modes 0 open, 1 create new, 2 open or create, 3 replace.
  void build(int32_t format, const std::string& name, int32_t creation_mode, int32_t read_write,
             const std::string& second_field, const std::string& user_id, const std::string& password);
  // By the driver's file name as SQL_DRIVER_NAME reports it.
  void apply_driver_settings(const std::string& driver_file);
};

// The data sources of the driver manager for formats 109 to 112, each in double quotes and
// separated by one blank; empty for the other formats.
std::string list_odbc_datasets(int32_t format, const std::string& second_field, const std::string& user_id,
                               const std::string& password);

}  // namespace tabrix::io
