#pragma once
// What the ODBC dataset knows of a driver's SQL: identifier quoting and legal names, the map
// between SQL types and field types in both directions (with a fall-back through the types the
// driver offers), and the column declarations of CREATE TABLE.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "libs/tabrixio/framework/value_cell.h"

namespace tabrix::io {

// One row of the driver's type information (SQLGetTypeInfo), NULLs already replaced.
struct odbc_type_info {
  std::string type_name;
  int16_t data_type = 0;
  int32_t column_size = -1;
  int16_t nullable = 0;
  int16_t unsigned_attribute = 0;
  int16_t fixed_prec_scale = 0;
  int16_t auto_unique_value = 0;
  int16_t minimum_scale = -1;
  int16_t maximum_scale = -1;
};

// A column of the open table: described by the driver when reading, defined by the caller when
// writing.
struct odbc_column {
  std::string name;
  std::string label;
  int16_t sql_type = 0;
  int64_t unsigned_flag = 0;
  int64_t auto_unique = 0;
  int64_t column_size = 0;
  int16_t decimal_digits = 0;
  int16_t nullable = 0;
};

// How a field type travels to the driver.
struct sql_binding {
  int c_type = 0;
  int sql_type = 0;
  int64_t column_size = 0;
  int decimal_digits = 0;
  int unsigned_flag = 0;
};

// Raises a name error (1901, 1908, 1909) with the name and the DBMS name as its two arguments;
// their separator is one no name holds, so a ';' in a name stays in the message.
[[noreturn]] void raise_name_error(int32_t code, const std::string& name, const std::string& dbms);

class sql_dialect {
 public:
  // Driver facts (SQLGetInfo).
  std::string quote_char = "\"";
  std::string catalog_separator = ".";
  bool catalog_at_start = true;
  std::string special_characters;
  // Driver settings.
  bool quote_non_alphanumeric = true;
  bool keep_numeric = true;
  bool numeric38_as_double = false;
  int timestamp_size = 16;
  int timestamp_digits = 0;
  std::vector<odbc_type_info> type_info;

  // The standard reserved keywords and the driver's own (a comma-separated list), upper case.
  void set_reserved_words(const std::string& driver_keywords);
  bool is_reserved(const std::string& word) const;

  // The name quoted part by part for SQL. Raises 1901 (name; dbms) for a part the driver cannot
  // quote (it needs quoting and the driver has no quote character).
  std::string quote_identifier(const std::string& name, const std::string& dbms) const;
  bool is_legal_name(const std::string& name) const;

  // SQL type -> field type, width and decimals of the column buffer.
  value_spec reading_map(int sql_type, bool is_unsigned, int64_t column_size, int decimal_digits) const;
  // Field type -> C and SQL type, with the driver's types tried in the fall-back order; false
  // when the driver has no suitable type.
  bool writing_map(const value_spec& spec, sql_binding& out) const;
  // One column of CREATE TABLE (the name quoted); false when the driver has no such type.
  bool column_declaration(const odbc_column& column, const std::string& dbms, std::string& out) const;

  // The C type a cell of this field type is bound with (0 for none).
  static int c_type_of(int32_t field_type);

  // A type-information row of that DATA_TYPE and UNSIGNED_ATTRIBUTE (and size, when >= 0).
  bool has_type(int sql_type, int unsigned_flag, int64_t column_size = -1) const;

 private:
  bool fall_back(int& sql_type, int& unsigned_flag) const;
  std::string quote_part(const std::string& part, const std::string& whole, const std::string& dbms) const;

  std::set<std::string> reserved_words_;
};

}  // namespace tabrix::io
