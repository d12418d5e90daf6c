#pragma once
// A thin layer over the ODBC driver manager (unixODBC): a data-source text resolved into a
// connection string, a connection with its transactions and driver information, statements
// with bound columns and parameters, and driver diagnostics turned into error 1800. Failures
// are reported by result and an OdbcError.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tabrix::odbc {

inline constexpr int kOdbcError = 1800;
inline constexpr int kUserAbort = 902;

struct OdbcError {
  int code = 0;
  std::string argument;  // 1800: "SQLSTATE;driver text", or the text alone when there is no state
  bool ok() const { return code == 0; }
  void clear() { code = 0; argument.clear(); }
  // "ODBC Error 42S02: Table not found"; "ODBC Error: unable to connect to driver" without state.
  std::string message() const;
};

// The SQLSTATE of a 1800 error ("" for other codes and for errors without one).
std::string odbc_error_state(const OdbcError& err);

// DSN=name for a registered data source, FILEDSN=text for a file data source, else the text
// itself (a full connection string); blanks trimmed.
std::string odbc_connection_text(std::string_view data_source);
// unixODBC's folder of file data sources.
std::string odbc_data_source_folder();
bool odbc_is_data_source(std::string_view name);
bool odbc_is_driver_installed(std::string_view description);
// One step of the data-source enumeration (first: start it); false at the end.
bool odbc_next_data_source(bool first, std::string& name, std::string& description);
// A connection string with the values of PWD and PASSWORD replaced by "***", for messages.
std::string odbc_masked_connection_string(std::string_view text);

// The driver manager's date, time and timestamp records, field for field (ODBC's DATE_STRUCT,
// TIME_STRUCT and TIMESTAMP_STRUCT), so that callers need not include the ODBC headers.
struct OdbcDate {
  int16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
};
struct OdbcTime {
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
};
struct OdbcTimestamp {
  int16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint32_t fraction = 0;  // nanoseconds
};

// The timestamp read as local time (the fraction ignored, daylight saving decided by the time
// zone rules) in seconds since 1970-01-01 UTC; false when the local-time conversion fails.
bool odbc_timestamp_to_time(const OdbcTimestamp& ts, int64_t& seconds);

class odbc_statement;

class odbc_connection {
 public:
  static std::unique_ptr<odbc_connection> open(std::string_view data_source, bool read_only, int login_timeout_s,
                                               int timeout_s, OdbcError& err);
  ~odbc_connection();
  odbc_connection(const odbc_connection&) = delete;
  odbc_connection& operator=(const odbc_connection&) = delete;

  // The completed string returned by the driver; it can hold a password: show it masked.
  const std::string& connection_string() const { return connection_string_; }
  int timeout() const { return timeout_; }
  void* handle() const { return dbc_; }

  bool begin_transaction();
  bool commit();
  bool rollback();
  bool end_transaction(bool commit_it) { return commit_it ? commit() : rollback(); }
  bool set_autocommit(bool on);
  bool set_current_catalog(std::string_view name);
  bool set_isolation(int level);

  std::string driver_name() const;
  std::string database_name() const;
  std::string dbms_name() const;
  std::string dbms_version() const;
  std::string user_name() const;
  double driver_odbc_version() const;
  std::string identifier_quote() const;
  std::string catalog_separator() const;
  std::string catalog_term() const;   // first letter upper case, the rest lower
  std::string schema_term() const;
  std::string table_term() const;
  std::string procedure_term() const;
  int max_column_name_length() const;
  int max_table_name_length() const;
  bool is_read_only() const;
  bool supports_procedures() const;

 private:
  odbc_connection() = default;
  std::string info_text(int type, int size) const;
  int info_u16(int type) const;
  bool info_yes(int type) const;

  void* dbc_ = nullptr;
  std::string connection_string_;
  int timeout_ = 0;
};

class odbc_statement {
 public:
  static std::unique_ptr<odbc_statement> open(odbc_connection& connection, OdbcError& err);
  ~odbc_statement();
  odbc_statement(const odbc_statement&) = delete;
  odbc_statement& operator=(const odbc_statement&) = delete;

  const OdbcError& error() const { return err_; }
  void set_reset_on_close(bool on) { reset_on_close_ = on; }

  bool close();
  void apply_timeout(int seconds);
  bool execute_direct(std::string_view sql, int cursor_type = 0, int timeout_s = -1);
  bool prepare(std::string_view sql, int cursor_type = 0, int timeout_s = -1);
  bool execute(int timeout_s = -1);
  // kind 0 type info (of the data type), 1 catalogs, 2 schemas, 3 tables, 4 procedures,
  // 5 primary keys of the named table.
  bool catalog_query(int kind, std::string_view name, int data_type = 0, int cursor_type = 0, int timeout_s = -1);

  // true for a row; false at the end and on error (error() tells them apart).
  bool fetch();
  bool fetch_scroll(int orientation, long offset);
  bool more_results();
  bool rewind();
  int column_count();
  int64_t row_count();

  struct ColumnInfo {
    std::string name;
    std::string label;  // empty when equal to the name
    int sql_type = 0;
    uint64_t size = 0;
    int decimal_digits = 0;
    int nullable = 0;
    bool is_unsigned = false;
    bool auto_increment = false;
  };
  bool describe_column(int column, ColumnInfo& info);  // 1-based
  std::string column_name(int column);                 // 0-based

  // The caller's buffers must outlive the fetches or executions that use them.
  bool bind_column(int column, int c_type, void* buffer, int64_t length, int64_t* indicator);
  bool bind_text_column(int column, char* buffer, int64_t length, int64_t* indicator);
  bool bind_int_column(int column, int32_t* value, int64_t* indicator);
  bool bind_double_column(int column, double* value, int64_t* indicator);
  bool bind_short_column(int column, int16_t* value, int64_t* indicator);
  bool bind_date_column(int column, OdbcDate* value, int64_t* indicator);
  bool bind_time_column(int column, OdbcTime* value, int64_t* indicator);
  bool bind_timestamp_column(int column, OdbcTimestamp* value, int64_t* indicator);
  bool bind_parameter(int number, int io, int c_type, int sql_type, uint64_t column_size, int digits, void* value,
                      int64_t length, int64_t* indicator);
  bool bind_text_parameter(int number, char* value, int64_t length, int64_t* indicator);
  bool bind_int_parameter(int number, int32_t* value, int64_t* indicator);
  bool bind_double_parameter(int number, double* value, int64_t* indicator);
  bool bind_date_parameter(int number, OdbcDate* value, int64_t* indicator);
  bool bind_time_parameter(int number, OdbcTime* value, int64_t* indicator);
  bool bind_timestamp_parameter(int number, OdbcTimestamp* value, int64_t* indicator);

  // One column of the current row as text (1-based); false for NULL or on error.
  bool get_text(int column, std::string& out);

 private:
  explicit odbc_statement(odbc_connection& c) : connection_(&c) {}
  bool reported(short rc);   // SQL_ERROR -> diagnostics into err_
  bool set_cursor_type(int cursor_type);

  odbc_connection* connection_;
  void* stmt_ = nullptr;
  bool reset_on_close_ = false;
  bool prepared_ = false;
  int query_timeout_ = 0;
  OdbcError err_;
};

}  // namespace tabrix::odbc
