/*
 * Presents an ODBC connection as a dataset of tables. One statement serves catalog listings,
 * queries and inserts alike, so it has to be closed, and its error copied, before the next use.
 * Reading goes from opening a table through executing and binding to fetching rows into cells;
 * writing goes from opening through setting the column count and the columns to the first row,
 * which creates the table and prepares the insert. The columns, indicators, numeric texts and
 * cells are parallel arrays sharing one index. A table counts as open while there are columns or a
 * name to write to.
 */
#include "libs/tabrixio/odbc/odbc_set.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <ctime>

#include "libs/common/messages/host_channel.h"
#include "libs/common/mpint/odbc_numeric.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/dataset_factory.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/odbc/query_agent.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_blanks_and_line_ends;
using tabrix::common::upper_ascii;

namespace tabrix::io {
namespace {

// The buffer width for text and binary columns whose mapping gives a negative width, meaning no
// usable limit.
constexpr int kLongTextWidth = 1024;
// Decimals travel as text, and this leaves ample room for 38 digits, a sign, a decimal point and
// the terminator.
constexpr size_t kNumericTextSize = 80;

[[noreturn]] void raise_odbc(const odbc::OdbcError& e) { raise(e.code ? e.code : odbc::kOdbcError, e.argument); }

// Statements are executed unchanged when the text is an escape, a "q)" query or starts with a
// statement keyword.
bool is_query_text(const std::string& text) {
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') return true;
  if (text.size() >= 3 && (text[0] == 'q' || text[0] == 'Q') && text[1] == ')') return true;
  // The first word must match in full: "select(a)" yields SELECT and is a query, while "Selection"
  // matches nothing and is treated as a table name. Without a delimiter the whole text is the
  // word.
  const size_t end = text.find_first_of(" ,<>=()\t\r\n");
  const std::string word = upper_ascii(text.substr(0, end));
  static const char* const kWords[] = {"SELECT", "INSERT", "DELETE", "UPDATE", "CREATE", "ALTER",  "DROP",
                                       "BEGIN",  "COMMIT", "ROLLBACK", "GRANT", "REVOKE", "CALL", "EXECUTE"};
  for (const char* w : kWords)
    if (word == w) return true;
  return false;
}

bool is_text_field(int32_t type) { return type >= 1 && type <= 3; }
bool is_binary_field(int32_t type) { return type >= 33 && type <= 35; }

}  // namespace

// The order is fixed by what each step needs. Building the string may create the file or database
// to connect to, the settings need the driver name of the open connection, and the dialect limits
// read last depend on those settings.
OdbcSet::OdbcSet(const open_request& r) : format_(r.code) {
  spec_.build(r.code, r.name, r.disposition, r.mode, r.text1, r.text2, r.text3);
  odbc::OdbcError err;
  connection_ = odbc::odbc_connection::open(spec_.connection_string, r.mode == 0, r.int9, r.int10, err);
  if (!connection_) raise_odbc(err);
  spec_.apply_driver_settings(connection_->driver_name());
  statement_ = odbc::odbc_statement::open(*connection_, err);
  if (!statement_) raise_odbc(err);
  // Set before the first execution, so that the initial statement and the catalog queries already
  // run under the driver's setting.
  statement_->set_reset_on_close(spec_.reallocate_statement != 0);
  if (!spec_.initial_statement.empty()) {
    if (!statement_->execute_direct(spec_.initial_statement)) raise_odbc(statement_->error());
    statement_->close();
  }
  read_driver_information();
  cache_type_information();
}

OdbcSet::~OdbcSet() {
  // An exception leaving a destructor would end the program, so a failure to close the table is
  // swallowed.
  try {
    close_table();
  } catch (const db_exception&) {
    // Closing is best effort here; the handles go with the members.
  }
  // The statement goes before the connection it was opened on.
  statement_.reset();
  connection_.reset();
}

void OdbcSet::read_driver_information() {
  SQLHDBC dbc = connection_->handle();
  auto text = [&](SQLUSMALLINT type) {
    SQLSMALLINT length = 0;
    std::vector<char> buffer(256, 0);
    // SQLGetInfo reports the full length even when the buffer is too small. A keyword list of 3000
    // characters fails to fit the 256 bytes and is fetched again with 3001, the extra byte being
    // for the terminator.
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, type, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length)))
      return std::string();
    if (length >= static_cast<SQLSMALLINT>(buffer.size())) {
      buffer.assign(static_cast<size_t>(length) + 1, 0);
      if (!SQL_SUCCEEDED(SQLGetInfo(dbc, type, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length)))
        return std::string();
    }
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
  };
  auto u16 = [&](SQLUSMALLINT type) {
    SQLUSMALLINT v = 0;
    // A failed call gives 0, which the later length and column checks take to mean that there is
    // no limit.
    return SQL_SUCCEEDED(SQLGetInfo(dbc, type, &v, sizeof v, nullptr)) ? static_cast<int>(v) : 0;
  };
  driver_odbc_version_ = connection_->driver_odbc_version();
  dbms_name_ = connection_->dbms_name();
  dialect_.catalog_at_start = u16(SQL_CATALOG_LOCATION) == SQL_CL_START;
  dialect_.catalog_separator = text(SQL_CATALOG_NAME_SEPARATOR);
  max_table_name_length_ = u16(SQL_MAX_TABLE_NAME_LEN);
  max_column_name_length_ = u16(SQL_MAX_COLUMN_NAME_LEN);
  dialect_.quote_char = text(SQL_IDENTIFIER_QUOTE_CHAR);
  dialect_.special_characters = text(SQL_SPECIAL_CHARACTERS);
  max_columns_ = u16(SQL_MAX_COLUMNS_IN_TABLE);
  SQLUINTEGER attributes = 0;
  // A row count from the driver is used in open_table just when the driver declares it exact for
  // forward-only cursors.
  if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, &attributes, sizeof attributes, nullptr)))
    exact_row_count_ = (attributes & SQL_CA2_CRC_EXACT) != 0;
  dialect_.set_reserved_words(text(SQL_KEYWORDS));
  dialect_.quote_non_alphanumeric = spec_.quote_non_alphanumeric != 0;
  dialect_.keep_numeric = spec_.keep_numeric != 0;
  dialect_.numeric38_as_double = spec_.numeric38_as_double != 0;
  dialect_.timestamp_size = spec_.timestamp_size;
  dialect_.timestamp_digits = spec_.timestamp_digits;
}

void OdbcSet::cache_type_information() {
  common::status_message("Caching type information...");
  if (!statement_->catalog_query(0, "", SQL_ALL_TYPES)) raise_odbc(statement_->error());
  // Gives the stated default for a null or empty value. Size and scales use -1, so an absent value
  // stays distinct from a real 0.
  auto number = [&](int column, int64_t if_null) {
    std::string t;
    return statement_->get_text(column, t) && !t.empty() ? std::strtoll(t.c_str(), nullptr, 10) : if_null;
  };
  while (statement_->fetch()) {
    odbc_type_info info;
    std::string name;
    statement_->get_text(1, name);
    info.type_name = name.substr(0, 63);
    info.data_type = static_cast<int16_t>(number(2, 0));
    info.column_size = static_cast<int32_t>(number(3, -1));
    info.nullable = static_cast<int16_t>(number(7, 0));
    info.unsigned_attribute = static_cast<int16_t>(number(10, 0));
    info.fixed_prec_scale = static_cast<int16_t>(number(11, 0));
    info.auto_unique_value = static_cast<int16_t>(number(12, 0));
    info.minimum_scale = static_cast<int16_t>(number(14, -1));
    info.maximum_scale = static_cast<int16_t>(number(15, -1));
    dialect_.type_info.push_back(info);
  }
  // The fetch loop ends both after the last row and on an error, so the error must be examined. It
  // is copied first because closing may replace it, and raised after the status message is
  // cleared.
  const odbc::OdbcError failure = statement_->error();
  statement_->close();
  common::status_message("");
  if (!failure.ok()) raise_odbc(failure);
}

std::string OdbcSet::get_odbc_connect_string() {
  // The connection string can contain the password added from the login fields, so callers get it
  // through the masking helper.
  return odbc::odbc_masked_connection_string(connection_->connection_string());
}

std::string OdbcSet::build_sql_query(int32_t check_only) {
  // The check raises when the query tool is absent and otherwise returns an empty text without
  // starting it.
  if (check_only) {
    if (!ms_query_installed()) raise(1600, "Microsoft Query");
    return std::string();
  }
  // The tool works on a local copy, so the connection string held by the open connection is not
  // changed.
  std::string connection = connection_->connection_string(), sql;
  run_ms_query(connection, sql, "Return to Tabrix");
  return sql;
}

std::string OdbcSet::make_quoted_identifier(const std::string& name) { return dialect_.quote_identifier(name, dbms_name_); }

// Lists the tables once and keeps the result. The cached flag is set at the very end, so a listing
// that failed is repeated at the next call and not taken for complete.
void OdbcSet::cache_table_names() {
  if (tables_cached_) return;
  common::status_message("Caching table names...");
  const std::string current_catalog = connection_->database_name(), user = connection_->user_name();
  std::vector<std::string> hidden;
  // Splits at the commas: SYS,SYSTEM,PUBLIC gives three names. After the last one, end is the
  // length 17, start becomes 18 and the loop stops.
  for (size_t start = 0; !spec_.hidden_schemas.empty() && start <= spec_.hidden_schemas.size();) {
    size_t end = spec_.hidden_schemas.find(',', start);
    if (end == std::string::npos) end = spec_.hidden_schemas.size();
    hidden.push_back(trim_blanks_and_line_ends(spec_.hidden_schemas.substr(start, end - start)));
    start = end + 1;
  }
  table_names_.clear();
  table_kinds_.clear();
  if (!statement_->catalog_query(3, "")) raise_odbc(statement_->error());
  while (statement_->fetch()) {
    std::string cat, schema, table, type;
    statement_->get_text(1, cat);
    const bool schema_present = statement_->get_text(2, schema);
    statement_->get_text(3, table);
    statement_->get_text(4, type);
    if (type != "TABLE" && type != "VIEW" && type != "SYNONYM" && type != "ALIAS") continue;
    bool skip = false;
    // Rows with a null schema are kept, since there is nothing to compare with the hidden names.
    if (schema_present)
      for (const std::string& h : hidden) skip = skip || equal_ignoring_case(h, schema);
    if (skip) continue;
    std::string name;
    // A name is qualified as far as it differs from the connection. With separator "." at the
    // start, table orders in schema dbo of another catalog sales becomes sales.dbo.orders; in the
    // current catalog it is dbo.orders, or just orders when the schema is the user's own.
    if (!cat.empty() && cat != current_catalog) {
      name = dialect_.catalog_at_start ? cat + dialect_.catalog_separator + schema + "." + table
                                       : schema + "." + table + dialect_.catalog_separator + cat;
    } else if (!schema.empty() && schema != user) {
      name = schema + "." + table;
    } else if (!table.empty()) {
      name = table;
    } else if (!cat.empty()) {
      // Without a table name the catalog is taken as a file path and its base name is used:
      // C:\data\book.xls gives book.
      const size_t slash = cat.find_last_of("\\/");
      const std::string file = slash == std::string::npos ? cat : cat.substr(slash + 1);
      const size_t dot = file.rfind('.');
      if (dot != std::string::npos) name = file.substr(0, dot);
    }
    table_names_.push_back(name);
    table_kinds_.push_back(type == "TABLE" ? 0 : 2);
  }
  const odbc::OdbcError failure = statement_->error();
  statement_->close();
  common::status_message("");
  if (!failure.ok()) raise_odbc(failure);
  tables_cached_ = true;
}

// Lists afresh, because tables may have come or gone since the names were cached. The listing runs
// on the shared statement, so callers must have copied their error and closed it beforehand.
bool OdbcSet::table_exists(const std::string& name) {
  tables_cached_ = false;
  cache_table_names();
  for (const std::string& t : table_names_)
    if (equal_ignoring_case(t, name)) return true;
  return false;
}

int32_t OdbcSet::get_table_count() {
  // A dataset that carries its own query shows a single table and needs no catalog listing.
  if (!spec_.query.empty()) return 1;
  cache_table_names();
  return static_cast<int32_t>(table_names_.size());
}

bool OdbcSet::get_table_info(std::string& name, std::string& description, int32_t* kind, int32_t index) {
  description.clear();
  if (!spec_.query.empty()) {
    if (index != 0) return false;
    name = kDataTableName;
    if (kind) *kind = 2;
    return true;
  }
  cache_table_names();
  if (index < 0 || index >= static_cast<int32_t>(table_names_.size())) return false;
  name = table_names_[static_cast<size_t>(index)];
  if (kind) *kind = table_kinds_[static_cast<size_t>(index)];
  return true;
}

void OdbcSet::delete_table(const std::string& table, int32_t must_exist) {
  // An open table may hold the shared statement, and executing a drop on it would disturb the
  // reading or the insert.
  if (!columns_.empty() || !write_table_.empty()) raise(1904);
  const std::string name = trim_blanks_and_line_ends(table);
  if (!dialect_.is_legal_name(name)) raise_name_error(1901, name, dbms_name_);
  if (statement_->execute_direct("DROP TABLE " + make_quoted_identifier(name), SQL_CURSOR_STATIC)) {
    statement_->close();
    return;
  }
  const odbc::OdbcError failure = statement_->error();
  statement_->close();
  // Drivers that give no 42S02 for a missing table are asked whether it exists.
  const bool missing = odbc::odbc_error_state(failure) == "42S02" || !table_exists(name);
  if (missing && !must_exist) return;
  if (missing) raise(1902, name);
  raise_odbc(failure);
}

// Mode 0 executes a query at once. The other modes just check the name and remember it, because
// the table cannot be created until its columns are known.
void OdbcSet::open_table(const std::string& table, int32_t mode, int32_t) {
  if (!columns_.empty() || !write_table_.empty()) raise(1904);
  std::string text = trim_blanks_and_line_ends(table);
  if (is_data_table_name(text)) text.clear();
  if (mode == 0) {
    std::string named;
    // The choice is made in this order: a statement given as the name, then the dataset's stored
    // query for an empty name, then the default table, then the named table.
    if (!text.empty() && is_query_text(text)) {
      query_text_ = text;
    } else if (text.empty() && !spec_.query.empty()) {
      query_text_ = spec_.query;
    } else {
      if (text.empty()) {
        const int32_t index = get_default_table();
        cache_table_names();
        if (index >= 0 && index < static_cast<int32_t>(table_names_.size())) text = table_names_[static_cast<size_t>(index)];
        if (text.empty()) raise(1912);
      } else if (!dialect_.is_legal_name(text)) {
        raise_name_error(1901, text, dbms_name_);
      }
      // Remembered separately so that execute_query can report a missing table by name; it stays
      // empty for free query text, where such a report would mislead.
      named = text;
      query_text_ = "SELECT * FROM " + make_quoted_identifier(text);
    }
    execute_query(named);
    // The value -1 means unknown and makes get_row_count count by fetching. It is replaced when
    // the driver speaks ODBC 3, the settings allow it and the count is declared exact.
    row_count_ = -1;
    if (driver_odbc_version_ >= 3.0 && spec_.use_row_count && exact_row_count_) {
      const int64_t n = statement_->row_count();
      if (n >= 0) row_count_ = n;
    }
    row_position_ = 0;
    open_mode_ = 0;
    return;
  }
  if (text.empty()) raise(1912);
  if ((max_table_name_length_ != 0 && static_cast<int>(text.size()) > max_table_name_length_) ||
      !dialect_.is_legal_name(text))
    raise_name_error(1901, text, dbms_name_);
  // Quoting must work before anything is dropped.
  make_quoted_identifier(text);
  // The 0 lets a table that does not exist pass, so mode 3 also works for a new name.
  if (mode == 3) delete_table(text, 0);
  write_table_ = text;
  row_position_ = 0;
  open_mode_ = mode;
  header_committed_ = false;
}

void OdbcSet::execute_query(const std::string& named_table) {
  if (!statement_->execute_direct(query_text_, SQL_CURSOR_FORWARD_ONLY)) {
    const odbc::OdbcError failure = statement_->error();
    statement_->close();
    if (!named_table.empty()) {
      const std::string state = odbc::odbc_error_state(failure);
      // The two states are tested first, so the catalog is listed just for drivers that report
      // something else.
      if (state == "42S02" || state == "42000" || !table_exists(named_table)) raise(1902, named_table);
    }
    raise_odbc(failure);
  }
  try {
    describe_and_bind();
  } catch (const db_exception&) {
    // Some columns may already be bound when this fails, so the result and the buffers are given
    // up together.
    fail_statement();
    throw;
  }
}

// Returns the reading side to the state without an open table. The statement is closed before its
// buffers are freed, and the empty column list lets a later open_table pass its first check.
void OdbcSet::fail_statement() {
  statement_->close();
  columns_.clear();
  indicators_.clear();
  numeric_text_.clear();
  row_cells_.clear();
}

void OdbcSet::describe_and_bind() {
  int n = statement_->column_count();
  // A batch can yield results without columns, such as the count of an update. These are skipped
  // until a result set appears; running out of results is an error.
  while (n < 1) {
    if (n < 0) raise_odbc(statement_->error());
    if (!statement_->more_results()) {
      if (!statement_->error().ok()) raise_odbc(statement_->error());
      raise(odbc::kOdbcError, ";statement did not return a result set");
    }
    n = statement_->column_count();
  }
  const auto count = static_cast<size_t>(n);
  // The arrays get their full size before the first column is bound, because the driver keeps the
  // addresses and a later growth would move them. The cells are held by pointer for the same
  // reason.
  columns_.assign(count, odbc_column{});
  indicators_.assign(count, 0);
  numeric_text_.assign(count, std::string());
  cut_reported_.assign(count, false);
  row_cells_.clear();
  for (size_t k = 0; k < count; ++k) row_cells_.push_back(std::make_unique<ds_cell>());
  for (size_t k = 0; k < count; ++k) {
    const int column = static_cast<int>(k) + 1;
    odbc::odbc_statement::ColumnInfo info;
    if (!statement_->describe_column(column, info)) raise_odbc(statement_->error());
    odbc_column& c = columns_[k];
    c.name = info.name.substr(0, 255);
    c.label = info.label.substr(0, 255);
    c.sql_type = static_cast<int16_t>(info.sql_type);
    c.unsigned_flag = info.is_unsigned ? 1 : 0;
    c.auto_unique = info.auto_increment ? 1 : 0;
    c.column_size = static_cast<int64_t>(info.size);
    c.decimal_digits = static_cast<int16_t>(info.decimal_digits);
    c.nullable = static_cast<int16_t>(info.nullable);
    const value_spec v = dialect_.reading_map(c.sql_type, c.unsigned_flag != 0, c.column_size, c.decimal_digits);
    ds_cell& cell = *row_cells_[k];
    int64_t* indicator = &indicators_[k];
    if (is_text_field(v.type)) {
      const int32_t width = v.width < 0 ? kLongTextWidth : v.width;
      cell.set_type(v.type, width, -1, "");
      // The extra byte holds the terminator the driver adds to text. Binary data below has none
      // and is bound with its exact width.
      if (!statement_->bind_column(column, SQL_C_CHAR, cell.data(), width + 1, indicator)) raise_odbc(statement_->error());
    } else if (v.type == 17) {
      cell.set_type(17, v.width, v.decimals, "");
      // Type 17 is fetched as text into a buffer of its own, and read_row converts it into the
      // cell after each fetch.
      numeric_text_[k].assign(kNumericTextSize, '\0');
      if (!statement_->bind_column(column, SQL_C_CHAR, numeric_text_[k].data(), kNumericTextSize, indicator))
        raise_odbc(statement_->error());
    } else if (is_binary_field(v.type)) {
      const int32_t width = v.width < 0 ? kLongTextWidth : v.width;
      cell.set_type(v.type, width, -1, "");
      if (!statement_->bind_column(column, SQL_C_BINARY, cell.data(), width, indicator)) raise_odbc(statement_->error());
    } else if (v.type != 0) {
      cell.set_type(v.type, v.width, v.decimals, "");
      if (!statement_->bind_column(column, sql_dialect::c_type_of(v.type), cell.data(), storage_type_size(v.type),
                                   indicator))
        raise_odbc(statement_->error());
    }
  }
}

void OdbcSet::close_table() {
  // Calling this without an open table does nothing, so the destructor can call it
  // unconditionally.
  if (columns_.empty() && write_table_.empty()) return;
  statement_->close();
  write_table_.clear();
  row_position_ = -1;
  header_committed_ = false;
  columns_.clear();
  indicators_.clear();
  numeric_text_.clear();
  bound_data_.clear();
  row_cells_.clear();
}

int32_t OdbcSet::get_var_count() {
  if (columns_.empty()) raise(1905);
  return static_cast<int32_t>(columns_.size());
}

void OdbcSet::get_var(ds_variable& out, int32_t index) {
  if (columns_.empty()) raise(1905);
  if (index < 0 || index >= static_cast<int32_t>(columns_.size())) raise(1905);
  const odbc_column& c = columns_[static_cast<size_t>(index)];
  out.reset();
  out.name = c.name;
  out.label = c.label;
  out.remark.clear();
  out.value_map.clear();
  // Uses the same mapping as the binding, so the reported type agrees with the cell. A negative
  // width is passed on here, whereas the cell was given 1024.
  out.spec = dialect_.reading_map(c.sql_type, c.unsigned_flag != 0, c.column_size, c.decimal_digits);
}

bool OdbcSet::read_row() {
  if (columns_.empty() || open_mode_ != 0) raise(1905);
  // The driver fills the indicators of bound columns alone; clearing them keeps an unbound column
  // from showing an old value.
  for (int64_t& i : indicators_) i = 0;
  if (!statement_->fetch()) {
    if (!statement_->error().ok()) raise_odbc(statement_->error());
    return false;
  }
  for (size_t k = 0; k < columns_.size(); ++k) {
    ds_cell& cell = *row_cells_[k];
    const int64_t indicator = indicators_[k];
    // A null indicator is disregarded for a column the driver describes as not nullable.
    const bool null = columns_[k].nullable != SQL_NO_NULLS && indicator == SQL_NULL_DATA;
    // State 0 is a value and 9 a null; state 1 replaces either when the column's type is 0.
    cell.set_state(null ? 9 : 0);
    if (null || cell.spec().type == 0) {
      if (cell.spec().type == 0) cell.set_state(1);
      continue;
    }
    if (cell.spec().type == 17) {
      common::OdbcNumeric numeric;
      // The precision is held between 0 and 38, so a reported size of 50 becomes 38.
      numeric.precision = static_cast<uint8_t>(std::max<int64_t>(0, std::min<int64_t>(columns_[k].column_size, 38)));
      numeric.scale = static_cast<int8_t>(columns_[k].decimal_digits);
      const std::string& text = numeric_text_[k];
      common::odbc_numeric_from_text(numeric, text.data(), strnlen(text.data(), text.size()));
      std::memcpy(cell.data(), &numeric, sizeof numeric);
    } else if (is_text_field(cell.spec().type) && !cut_reported_[k] &&
               (indicator == SQL_NO_TOTAL || indicator > cell.spec().width)) {
      // The text did not fit its buffer: say so once per column rather than cut it silently.
      cut_reported_[k] = true;
      // A text of 3000 characters in a column of width 1024 has an indicator above the width and
      // leads here; so does SQL_NO_TOTAL, where the driver cannot tell the full length.
      const std::string message = "text of column '" + columns_[k].name + "' cut to " +
                                  std::to_string(cell.spec().width) + " characters";
      common::warning_message(message.c_str());
    }
  }
  ++row_position_;
  return true;
}

int32_t OdbcSet::get_row_count() {
  if (columns_.empty() || open_mode_ != 0) raise(1905);
  if (row_count_ != -1) return static_cast<int32_t>(row_count_);
  // Rows already read are included: after 5 rows, a fetch loop that finds 7 more gives 12.
  int64_t count = row_position_;
  std::clock_t last = std::clock();
  while (statement_->fetch()) {
    ++count;
    // The clock and the abort request are looked at on every tenth row, and the message appears at
    // most about twice a second, which keeps the loop cheap.
    if (count % 10 == 0) {
      const std::clock_t now = std::clock();
      if (static_cast<double>(now - last) * 1000.0 / CLOCKS_PER_SEC > 500.0) {
        last = now;
        common::status_message((std::to_string(count) + " rows read...").c_str());
      }
      if (common::abort_requested()) {
        common::status_message("");
        common::throw_user_abort();
      }
    }
  }
  const odbc::OdbcError failure = statement_->error();
  common::status_message("");
  statement_->close();
  if (!failure.ok()) {
    fail_statement();
    raise_odbc(failure);
  }
  // The count used up the cursor: run the query again so reading starts at the first row.
  if (!statement_->execute_direct(query_text_, SQL_CURSOR_FORWARD_ONLY)) {
    const odbc::OdbcError again = statement_->error();
    fail_statement();
    raise_odbc(again);
  }
  try {
    describe_and_bind();
  } catch (const db_exception&) {
    fail_statement();
    throw;
  }
  row_position_ = 0;
  row_count_ = count;
  return static_cast<int32_t>(count);
}

void OdbcSet::set_var_count(int32_t count) {
  if (write_table_.empty()) raise(1905);
  // The count can be set once for a table, since the arrays would otherwise lose columns already
  // described.
  if (!columns_.empty()) raise(1907);
  // A driver limit of 0 means that none was reported, so any count passes.
  if (max_columns_ != 0 && count > max_columns_) raise(1906, std::to_string(max_columns_));
  const auto n = static_cast<size_t>(std::max(count, 0));
  columns_.assign(n, odbc_column{});
  indicators_.assign(n, 0);
  numeric_text_.assign(n, std::string());
  bound_data_.assign(n, nullptr);
  row_cells_.clear();
  for (size_t k = 0; k < n; ++k) row_cells_.push_back(std::make_unique<ds_cell>());
}

void OdbcSet::set_var(const ds_variable& var, int32_t index) {
  if (columns_.empty()) raise(1905);
  if (index < 0 || index >= static_cast<int32_t>(columns_.size())) raise(1905);
  if (var.name.empty() || (max_column_name_length_ != 0 && static_cast<int>(var.name.size()) > max_column_name_length_) ||
      !dialect_.is_legal_name(var.name))
    raise_name_error(1908, var.name, dbms_name_);
  odbc_column& c = columns_[static_cast<size_t>(index)];
  c.name = var.name.substr(0, 255);
  c.label = var.label.substr(0, 255);
  sql_binding b;
  // The dialect picks the column type the server offers for the requested one, and a type it
  // cannot place is refused here, before anything is created.
  if (!dialect_.writing_map(var.spec, b)) raise_name_error(1909, var.name, dbms_name_);
  c.sql_type = static_cast<int16_t>(b.sql_type);
  c.unsigned_flag = b.unsigned_flag;
  c.column_size = b.column_size;
  c.decimal_digits = static_cast<int16_t>(b.decimal_digits);
  c.nullable = 1;
  // The chosen SQL type is mapped back, so the cell holds what a later reading of the column would
  // give, which can differ from the type asked for.
  const value_spec v = dialect_.reading_map(c.sql_type, c.unsigned_flag != 0, c.column_size, c.decimal_digits);
  ds_cell& cell = *row_cells_[static_cast<size_t>(index)];
  if (is_text_field(v.type) || is_binary_field(v.type))
    cell.set_type(v.type, v.width < 0 ? kLongTextWidth : v.width, -1, "");
  else
    cell.set_type(v.type, v.width, v.decimals, "");
  if (v.type == 17) numeric_text_[static_cast<size_t>(index)].assign(kNumericTextSize, '\0');
}

// Creates the table and prepares the insert at the first row, when the columns are known. The flag
// is set last, so a failure at any step leaves the header uncommitted.
void OdbcSet::commit_header() {
  if (header_committed_) return;
  if (columns_.empty()) raise(1905);
  std::string declarations;
  for (const odbc_column& c : columns_) {
    // Type 0 shows that set_var has not described this column.
    if (c.sql_type == 0) raise(1911);
    std::string one;
    if (!dialect_.column_declaration(c, dbms_name_, one)) raise_name_error(1909, c.name, dbms_name_);
    declarations += (declarations.empty() ? "" : ", ") + one;
  }
  const std::string table = make_quoted_identifier(write_table_);
  if (!statement_->execute_direct("CREATE TABLE " + table + " (" + declarations + ")")) {
    const odbc::OdbcError failure = statement_->error();
    statement_->close();
    const std::string state = odbc::odbc_error_state(failure);
    // Drivers report an existing table differently: by 42S01, by HY000 with Oracle's ORA-00955, or
    // by neither, in which case the catalog is listed.
    const bool exists = state == "42S01" || (state == "HY000" && failure.argument.find("ORA-00955") != std::string::npos) ||
                        table_exists(write_table_);
    if (!exists) raise_odbc(failure);
    // An existing table is an error in mode 1. In the other modes it is kept, and the rows are
    // added to it.
    if (open_mode_ == 1) raise(1903, write_table_);
  } else {
    statement_->close();
  }
  std::string names, marks;
  // Both lists grow together and so stay equal in length; two columns give two quoted names and
  // "?, ?".
  for (const odbc_column& c : columns_) {
    names += (names.empty() ? "" : ", ") + make_quoted_identifier(c.name);
    marks += marks.empty() ? "?" : ", ?";
  }
  if (!statement_->prepare("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")"))
    raise_odbc(statement_->error());
  // Null entries match no buffer address, so the first bind_parameters call binds every column.
  bound_data_.assign(columns_.size(), nullptr);
  bind_parameters();
  header_committed_ = true;
}

void OdbcSet::bind_parameters() {
  for (size_t k = 0; k < columns_.size(); ++k) {
    ds_cell& cell = *row_cells_[k];
    const odbc_column& c = columns_[k];
    const int32_t type = cell.spec().type;
    // A text cell that grew for a longer value has moved: bind it again.
    const uint8_t* data = type == 17 ? reinterpret_cast<const uint8_t*>(numeric_text_[k].data()) : cell.data();
    // A buffer still at its bound address needs no new call, which spares most of the binding work
    // on later rows.
    if (bound_data_[k] == data) continue;
    int c_type = sql_dialect::c_type_of(type);
    int64_t length = storage_type_size(type);
    void* buffer = cell.data();
    if (is_text_field(type)) {
      // The length covers the text and its terminator, and is taken from the cell's present width.
      length = cell.spec().width + 1;
    } else if (is_binary_field(type)) {
      length = cell.spec().width;
    } else if (type == 17) {
      c_type = SQL_C_CHAR;
      buffer = numeric_text_[k].data();
      length = static_cast<int64_t>(numeric_text_[k].size());
    }
    if (!statement_->bind_parameter(static_cast<int>(k) + 1, SQL_PARAM_INPUT, c_type, c.sql_type,
                                    static_cast<uint64_t>(c.column_size), c.decimal_digits, buffer, length,
                                    &indicators_[k]))
      raise_odbc(statement_->error());
    bound_data_[k] = data;
  }
}

void OdbcSet::write_row(double) {
  if (columns_.empty() || write_table_.empty()) raise(1905);
  if (!header_committed_) commit_header();
  for (size_t k = 0; k < columns_.size(); ++k) {
    ds_cell& cell = *row_cells_[k];
    const int32_t type = cell.spec().type;
    // Any state other than 0 is sent as a null, whatever the cell still contains.
    if (cell.state() != 0) {
      indicators_[k] = SQL_NULL_DATA;
      continue;
    }
    // Text, including converted decimals, is ended by a null character. Binary data may contain
    // such bytes and needs its length. For fixed-size types ODBC ignores the value.
    indicators_[k] = is_binary_field(type) ? cell.spec().width : SQL_NTS;
    if (type == 17) {
      common::OdbcNumeric numeric;
      std::memcpy(&numeric, cell.data(), sizeof numeric);
      std::string& text = numeric_text_[k];
      // One byte is held back for the terminator, and the limit on the next line keeps its
      // position inside the buffer.
      const size_t n = common::odbc_numeric_to_text(numeric, text.data(), text.size() - 1);
      text[std::min(n, text.size() - 1)] = '\0';
    }
  }
  // Must follow the filling of the cells and precede the execution, as a cell may have moved since
  // the previous row.
  bind_parameters();
  if (!statement_->execute()) raise_odbc(statement_->error());
  ++row_position_;
}

// Has to run before a dataset of formats 105 to 112 is opened through the factory. One constructor
// serves them all, since the code in the request decides how the connection string is built.
void register_odbc_formats() {
  for (int32_t code = 105; code <= 112; ++code)
    register_dataset_constructor(code, [](const open_request& r) -> std::unique_ptr<Dataset> {
      return std::make_unique<OdbcSet>(r);
    });
}

}  // namespace tabrix::io
