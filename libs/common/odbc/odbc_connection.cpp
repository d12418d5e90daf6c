/*
 * Wraps ODBC connection and statement handles and keeps one counted environment that connections
 * and enumerations share. Opening a connection first turns a data source name, file name or full
 * connection string into text for the driver manager, then connects without dialogs. A statement
 * is allocated on an open connection, is executed directly or prepared and executed, delivers rows
 * through bound buffers or get_text, and is closed before its next use. Statement calls pass their
 * ODBC return code through one check that stores the first diagnostic in err_, so a false result
 * is explained there.
 */
#include "libs/common/odbc/odbc_connection.h"

#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <vector>

#include "libs/common/text/text_helpers.h"

namespace tabrix::odbc {

namespace {

using common::equal_ignoring_case;

// The environment is shared by connections and enumerations; callers serialise them.
SQLHENV g_env = SQL_NULL_HENV;
// Number of references to g_env; the handle is valid while this is above zero.
int g_env_users = 0;

// The first user allocates the environment and declares ODBC 3 behaviour, which must happen before
// a connection handle is allocated on it. A true result must be paired with one
// release_environment(); a failed allocation leaves the count at zero.
bool acquire_environment() {
  if (g_env_users == 0) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &g_env))) return false;
    SQLSetEnvAttr(g_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  ++g_env_users;
  return true;
}
void release_environment() {
  if (g_env_users <= 0) return;
  if (--g_env_users == 0) {
    SQLFreeHandle(SQL_HANDLE_ENV, g_env);
    g_env = SQL_NULL_HENV;
  }
}

bool regular_file(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
// The casts to unsigned char matter because toupper and tolower are undefined for negative char
// values. "TABLE" becomes "Table".
std::string capitalised(std::string s) {
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(s[i]))
                                    : std::tolower(static_cast<unsigned char>(s[i])));
  return s;
}
// ODBC takes text through non-const pointers, hence the mutable string. The pointer is good while
// the string lives and is not resized.
SQLCHAR* sql_text(std::string& s) { return reinterpret_cast<SQLCHAR*>(s.data()); }

// The first diagnostic record of a handle as "SQLSTATE;text", the text without the driver
// manager's and driver's "[...]" prefixes. False when the handle has none.
bool read_diagnostics(SQLSMALLINT type, SQLHANDLE handle, OdbcError& err) {
  // Five SQLSTATE characters and a terminating NUL.
  SQLCHAR state[6] = {0};
  SQLCHAR message[512] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length))) return false;
  std::string text(reinterpret_cast<char*>(message), strnlen(reinterpret_cast<char*>(message), sizeof message));
  // Cutting after the last ']' removes all prefixes at once: "[unixODBC][Driver Manager]Data
  // source name not found" with state IM002 ends up as "IM002;Data source name not found".
  size_t bracket = text.rfind(']');
  if (bracket != std::string::npos) text = text.substr(bracket + 1);
  err.code = kOdbcError;
  err.argument = std::string(reinterpret_cast<char*>(state), strnlen(reinterpret_cast<char*>(state), 5)) + ";" +
                 common::trim_white_space(text);
  return true;
}

}  // namespace

// Splits the argument that read_diagnostics builds: "08001;Login failed" becomes "ODBC Error
// 08001: Login failed". Texts set in this code without a state, such as "unable to connect to
// driver", have no semicolon and follow "ODBC Error: " whole. Other codes give an empty string.
std::string OdbcError::message() const {
  if (code == kUserAbort) return "operation aborted by user";
  if (code != kOdbcError) return {};
  size_t semi = argument.rfind(';');
  if (semi == std::string::npos || semi == 0) return "ODBC Error: " + argument.substr(semi == 0 ? 1 : 0);
  return "ODBC Error " + argument.substr(0, semi) + ": " + argument.substr(semi + 1);
}

// Gives the part before the semicolon, or an empty string when the error is not an ODBC one or was
// recorded without a state.
std::string odbc_error_state(const OdbcError& err) {
  if (err.code != kOdbcError) return {};
  size_t semi = err.argument.rfind(';');
  return semi == std::string::npos ? std::string() : err.argument.substr(0, semi);
}

// Copies the text part by part between semicolons and replaces what follows '=' when the trimmed
// key is PWD or PASSWORD in either case. "DSN=a;Pwd=x;" becomes "DSN=a;Pwd=***;". Key spelling,
// blanks and separators are kept, and a part without '=' is copied as it stands.
std::string odbc_masked_connection_string(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(';', i);
    std::string_view part = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    size_t eq = part.find('=');
    std::string key = common::trim_white_space(part.substr(0, eq == std::string_view::npos ? part.size() : eq));
    if (eq != std::string_view::npos && (equal_ignoring_case(key, "PWD") || equal_ignoring_case(key, "PASSWORD")))
      out += std::string(part.substr(0, eq + 1)) + "***";
    else
      out += part;
    if (end == std::string_view::npos) break;
    out += ';';
    i = end + 1;
  }
  return out;
}

std::string odbc_data_source_folder() { return "/etc/ODBCDataSources"; }

// A call with first set takes an environment reference that stays held between calls, because the
// driver manager keeps the enumeration position in that handle. The call that returns false gives
// the reference back, so a caller must go on until it sees false. Name and description are left
// unchanged on that last call.
bool odbc_next_data_source(bool first, std::string& name, std::string& description) {
  if (first && !acquire_environment()) return false;
  if (g_env_users == 0) return false;
  SQLCHAR n[128], d[128];
  SQLSMALLINT nl = 0, dl = 0;
  SQLRETURN rc = SQLDataSources(g_env, first ? SQL_FETCH_FIRST : SQL_FETCH_NEXT, n, sizeof n, &nl, d, sizeof d, &dl);
  if (rc != SQL_SUCCESS) {
    release_environment();
    return false;
  }
  name = reinterpret_cast<char*>(n);
  description = reinterpret_cast<char*>(d);
  return true;
}

// Names match without regard to case or surrounding blanks; blank text is never a data source.
bool odbc_is_data_source(std::string_view text) {
  std::string wanted = common::trim_white_space(text), name, description;
  if (wanted.empty()) return false;
  for (bool first = true; odbc_next_data_source(first, name, description); first = false) {
    if (equal_ignoring_case(name, wanted)) {
      // End the enumeration: its environment reference goes with it.
      while (odbc_next_data_source(false, name, description)) {}
      return true;
    }
  }
  return false;
}

bool odbc_is_driver_installed(std::string_view text) {
  if (!acquire_environment()) return false;
  std::string wanted = common::trim_white_space(text);
  bool found = false;
  SQLCHAR description[256], attributes[1024];
  SQLSMALLINT dl = 0, al = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  // The loop ends through its condition rather than an early return, so the single release below
  // covers the found and not-found cases alike.
  while (!found && SQLDrivers(g_env, direction, description, sizeof description, &dl, attributes, sizeof attributes,
                              &al) == SQL_SUCCESS) {
    found = equal_ignoring_case(reinterpret_cast<char*>(description), wanted);
    direction = SQL_FETCH_NEXT;
  }
  release_environment();
  return found;
}

// A registered data source wins over a file: "sales" becomes "DSN=sales" if it is listed,
// otherwise "FILEDSN=sales" if sales.dsn exists in the working directory or the data source
// folder. Text that matches neither is passed on as a connection string. Blank input gives an
// empty string.
std::string odbc_connection_text(std::string_view data_source) {
  std::string text = common::trim_white_space(data_source);
  if (text.empty()) return text;
  if (odbc_is_data_source(text)) return "DSN=" + text;
  // A full connection string is never a file name.
  if (text.find('=') == std::string::npos) {
    // The extension is added for the lookup; the returned text keeps the name as the caller wrote
    // it.
    std::string file = text.size() >= 4 && text.compare(text.size() - 4, 4, ".dsn") == 0 ? text : text + ".dsn";
    if (regular_file(file) || regular_file(odbc_data_source_folder() + "/" + file)) return "FILEDSN=" + text;
  }
  return text;
}

// A null result comes with err filled: kUserAbort when the driver manager reports no data or when
// blank input yields no connection string, kOdbcError otherwise.
std::unique_ptr<odbc_connection> odbc_connection::open(std::string_view data_source, bool read_only,
                                                       int login_timeout_s, int timeout_s, OdbcError& err) {
  err.clear();
  if (!acquire_environment()) {
    err = OdbcError{kOdbcError, "unable to allocate the ODBC environment"};
    return nullptr;
  }
  std::unique_ptr<odbc_connection> c(new odbc_connection);
  c->timeout_ = timeout_s;
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, g_env, &dbc))) {
    release_environment();
    err = OdbcError{kOdbcError, "unable to connect to driver"};
    return nullptr;
  }
  c->dbc_ = dbc;
  // These attributes go in before SQLDriverConnect because the login timeout has to be in force
  // while the connection is being made. Their results are not checked, so a driver that rejects
  // one is still tried.
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(login_timeout_s)), 0);
  SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(timeout_s)), 0);
  if (read_only) SQLSetConnectAttr(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);

  std::string text = odbc_connection_text(data_source);
  std::vector<SQLCHAR> out(1024, 0);
  SQLSMALLINT out_length = 0;
  // No driver dialogs here: the connection text must be complete.
  SQLRETURN rc = SQLDriverConnect(dbc, nullptr, sql_text(text), static_cast<SQLSMALLINT>(text.size()), out.data(),
                                  static_cast<SQLSMALLINT>(out.size()), &out_length, SQL_DRIVER_NOPROMPT);
  if (rc == SQL_NO_DATA) {
    err = OdbcError{kUserAbort, {}};
    return nullptr;  // the destructor frees the handle and the environment reference
  }
  if (!SQL_SUCCEEDED(rc)) {
    OdbcError diag;
    if (read_diagnostics(SQL_HANDLE_DBC, dbc, diag)) err = diag;
    else err = OdbcError{kOdbcError, "unable to connect to driver"};
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    // The handle has just been freed, so clearing the member keeps the destructor from
    // disconnecting and freeing it again. The destructor still gives back the environment
    // reference.
    c->dbc_ = nullptr;
    return nullptr;
  }
  // The driver reports the full length even when the text was cut to fit the buffer, so the length
  // is limited to what is actually there. A negative length counts as zero.
  size_t n = std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(out_length, 0)),
                              strnlen(reinterpret_cast<char*>(out.data()), out.size()));
  c->connection_string_ = common::trim_white_space(std::string_view(reinterpret_cast<char*>(out.data()), n));
  if (common::trim_white_space(data_source).empty() && c->connection_string_.empty()) {
    err = OdbcError{kUserAbort, {}};
    return nullptr;
  }
  return c;
}

// The order is fixed: a connected handle cannot be freed, and the environment cannot be freed
// while a connection handle exists on it. SQLDisconnect also drops statements still allocated on
// the connection, so odbc_statement objects must be destroyed first.
odbc_connection::~odbc_connection() {
  if (dbc_) {
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  }
  release_environment();
}

bool odbc_connection::set_autocommit(bool on) {
  return SQL_SUCCEEDED(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0));
}
// ODBC has no explicit begin. With autocommit off, the next statement starts the transaction, and
// commit() or rollback() ends it.
bool odbc_connection::begin_transaction() { return set_autocommit(false); }
bool odbc_connection::commit() {
  bool ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT));
  // set_autocommit stands left of && so that it runs even when SQLEndTran failed; the result is
  // true when both succeeded.
  return set_autocommit(true) && ok;
}
bool odbc_connection::rollback() {
  // The rollback has to precede the return to autocommit, because switching autocommit on commits
  // an open transaction.
  bool ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK));
  return set_autocommit(true) && ok;
}
bool odbc_connection::set_current_catalog(std::string_view name) {
  std::string n(name);
  return SQL_SUCCEEDED(SQLSetConnectAttr(dbc_, SQL_ATTR_CURRENT_CATALOG, sql_text(n), static_cast<SQLINTEGER>(n.size())));
}
// The level goes to the driver unchanged, so it must be one of ODBC's SQL_TXN_ values.
bool odbc_connection::set_isolation(int level) {
  return SQL_SUCCEEDED(SQLSetConnectAttr(dbc_, SQL_ATTR_TXN_ISOLATION,
                                         reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(level)), 0));
}

// size is the space offered to the driver, terminator included. The buffer has one extra zero byte
// and the length is found by strnlen, so the result does not depend on the length the driver
// reports. A failed query gives an empty string.
std::string odbc_connection::info_text(int type, int size) const {
  std::vector<char> buf(static_cast<size_t>(size) + 1, 0);
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc_, static_cast<SQLUSMALLINT>(type), buf.data(), static_cast<SQLSMALLINT>(size), &length)))
    return {};
  return std::string(buf.data(), strnlen(buf.data(), static_cast<size_t>(size)));
}
// Zero stands for a failed query as well as for ODBC's own "no limit or unknown".
int odbc_connection::info_u16(int type) const {
  SQLUSMALLINT value = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc_, static_cast<SQLUSMALLINT>(type), &value, sizeof value, nullptr))) return 0;
  return value;
}
bool odbc_connection::info_yes(int type) const {
  // Two bytes hold the "Y" or "N" and its NUL. A query the driver cannot answer counts as no.
  std::string t = info_text(type, 2);
  return !t.empty() && t[0] == 'Y';
}

std::string odbc_connection::driver_name() const { return info_text(SQL_DRIVER_NAME, 256); }
std::string odbc_connection::database_name() const { return info_text(SQL_DATABASE_NAME, 256); }
std::string odbc_connection::dbms_name() const { return info_text(SQL_DBMS_NAME, 256); }
std::string odbc_connection::dbms_version() const { return info_text(SQL_DBMS_VER, 256); }
std::string odbc_connection::user_name() const { return info_text(SQL_USER_NAME, 256); }
double odbc_connection::driver_odbc_version() const {
  // The version has the form "03.80", five characters and a NUL, and reads as 3.8.
  std::string v = info_text(SQL_DRIVER_ODBC_VER, 6);
  return v.empty() ? 0.0 : std::strtod(v.c_str(), nullptr);
}
std::string odbc_connection::identifier_quote() const { return info_text(SQL_IDENTIFIER_QUOTE_CHAR, 16); }
std::string odbc_connection::catalog_separator() const { return info_text(SQL_CATALOG_NAME_SEPARATOR, 9); }
std::string odbc_connection::catalog_term() const { return capitalised(info_text(SQL_CATALOG_TERM, 65)); }
std::string odbc_connection::schema_term() const { return capitalised(info_text(SQL_SCHEMA_TERM, 65)); }
std::string odbc_connection::table_term() const { return capitalised(info_text(SQL_TABLE_TERM, 65)); }
std::string odbc_connection::procedure_term() const { return capitalised(info_text(SQL_PROCEDURE_TERM, 65)); }
int odbc_connection::max_column_name_length() const { return info_u16(SQL_MAX_COLUMN_NAME_LEN); }
int odbc_connection::max_table_name_length() const { return info_u16(SQL_MAX_TABLE_NAME_LEN); }
bool odbc_connection::is_read_only() const { return info_yes(SQL_DATA_SOURCE_READ_ONLY); }
bool odbc_connection::supports_procedures() const { return info_yes(SQL_PROCEDURES); }

// The statement takes over the connection's timeout as its default and keeps using the connection,
// which must outlive it. err is written on failure and left alone on success.
std::unique_ptr<odbc_statement> odbc_statement::open(odbc_connection& connection, OdbcError& err) {
  std::unique_ptr<odbc_statement> s(new odbc_statement(connection));
  s->query_timeout_ = connection.timeout();
  SQLHSTMT h = SQL_NULL_HSTMT;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &h);
  if (!SQL_SUCCEEDED(rc)) {
    // No statement handle exists yet, so the diagnostic is read from the connection.
    if (!read_diagnostics(SQL_HANDLE_DBC, connection.handle(), err)) err = OdbcError{kOdbcError, "unable to allocate a statement"};
    return nullptr;
  }
  s->stmt_ = h;
  return s;
}

odbc_statement::~odbc_statement() {
  if (stmt_) {
    SQLFreeStmt(stmt_, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
  }
}

// Turns a return code into success or failure and fills err_ on failure. Codes other than
// SQL_ERROR pass, including SQL_NO_DATA, which ODBC returns for an UPDATE or DELETE that touched
// no rows. err_ is not cleared here; methods that start a new operation do that themselves.
bool odbc_statement::reported(short rc) {
  if (rc != SQL_ERROR) return true;
  if (!read_diagnostics(SQL_HANDLE_STMT, stmt_, err_)) return true;  // no record: nothing to report
  return false;
}

// Closing the cursor alone keeps the handle with its bindings and attributes. After prepare(), or
// with reset_on_close_ set, the handle is replaced, which also drops the prepared statement and
// the column and parameter bindings, so callers must bind again.
bool odbc_statement::close() {
  err_.clear();
  if (!reported(SQLFreeStmt(stmt_, SQL_CLOSE))) return false;
  if (prepared_ || reset_on_close_) {
    SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    // Cleared before the new allocation so that, if it fails, the destructor does not free the old
    // handle twice.
    stmt_ = nullptr;
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection_->handle(), &h))) {
      err_ = OdbcError{kOdbcError, "unable to allocate a statement"};
      return false;
    }
    stmt_ = h;
    prepared_ = false;
  }
  return true;
}

// A negative value selects the timeout taken from the connection; zero means no limit in ODBC. The
// result is ignored, so a driver without query timeouts can still run the statement.
void odbc_statement::apply_timeout(int seconds) {
  if (seconds < 0) seconds = query_timeout_;
  SQLSetStmtAttr(stmt_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(seconds)), SQL_IS_INTEGER);
}

bool odbc_statement::set_cursor_type(int cursor_type) {
  return reported(SQLSetStmtAttr(stmt_, SQL_ATTR_CURSOR_TYPE,
                                 reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(cursor_type)), 0));
}

bool odbc_statement::execute_direct(std::string_view sql, int cursor_type, int timeout_s) {
  err_.clear();
  apply_timeout(timeout_s);
  // The cursor type has to be set before the statement is prepared or executed, because ODBC does
  // not allow changing it on an open cursor.
  if (!set_cursor_type(cursor_type)) return false;
  std::string text(sql);
  return reported(SQLExecDirect(stmt_, sql_text(text), static_cast<SQLINTEGER>(text.size())));
}

bool odbc_statement::prepare(std::string_view sql, int cursor_type, int timeout_s) {
  err_.clear();
  apply_timeout(timeout_s);
  if (!set_cursor_type(cursor_type)) return false;
  std::string text(sql);
  if (!reported(SQLPrepare(stmt_, sql_text(text), static_cast<SQLINTEGER>(text.size())))) return false;
  // Set after success only; it tells close() to replace the handle.
  prepared_ = true;
  return true;
}

// Runs what prepare() compiled, with the cursor type chosen there. Bound parameter buffers are
// read during this call, so their values must be in place beforehand.
bool odbc_statement::execute(int timeout_s) {
  err_.clear();
  apply_timeout(timeout_s);
  return reported(SQLExecute(stmt_));
}

// Runs a catalog function whose answer is an ordinary result set, read with the same binding and
// fetch calls as a query. name is used by kinds 3 to 5 and data_type by kind 0.
bool odbc_statement::catalog_query(int kind, std::string_view name, int data_type, int cursor_type, int timeout_s) {
  err_.clear();
  apply_timeout(timeout_s);
  if (!set_cursor_type(cursor_type)) return false;
  std::string pattern(name);
  std::string percent = "%", empty, types = "TABLE,VIEW,SYNONYM,ALIAS";
  // An empty name is sent as a null pointer, which SQLTables and SQLProcedures take as no
  // restriction.
  SQLCHAR* p = pattern.empty() ? nullptr : sql_text(pattern);
  SQLSMALLINT pl = pattern.empty() ? 0 : static_cast<SQLSMALLINT>(pattern.size());
  SQLRETURN rc = SQL_SUCCESS;
  switch (kind) {
    case 0: rc = SQLGetTypeInfo(stmt_, static_cast<SQLSMALLINT>(data_type)); break;
    // "%" as catalog with empty, not null, schema and table names is ODBC's special form for
    // listing catalogs; the next case moves the "%" to list schemas.
    case 1: rc = SQLTables(stmt_, sql_text(percent), 1, sql_text(empty), 0, sql_text(empty), 0, nullptr, 0); break;
    case 2: rc = SQLTables(stmt_, sql_text(empty), 0, sql_text(percent), 1, sql_text(empty), 0, nullptr, 0); break;
    case 3: rc = SQLTables(stmt_, nullptr, 0, nullptr, 0, p, pl, sql_text(types), static_cast<SQLSMALLINT>(types.size())); break;
    case 4: rc = SQLProcedures(stmt_, nullptr, 0, nullptr, 0, p, pl); break;
    case 5: rc = SQLPrimaryKeys(stmt_, nullptr, 0, nullptr, 0, p, pl); break;
    default: return true;
  }
  return reported(rc);
}

// False means either the end of the rows or an error. Only an error writes err_, which is not
// cleared here, so it should be empty before the fetch loop starts.
bool odbc_statement::fetch() {
  SQLRETURN rc = SQLFetch(stmt_);
  if (SQL_SUCCEEDED(rc)) return true;
  if (rc != SQL_NO_DATA) reported(rc);
  return false;
}

bool odbc_statement::fetch_scroll(int orientation, long offset) {
  SQLRETURN rc = SQLFetchScroll(stmt_, static_cast<SQLSMALLINT>(orientation), offset);
  if (SQL_SUCCEEDED(rc)) return true;
  if (rc != SQL_NO_DATA) reported(rc);
  return false;
}

// Absolute position 0 lies before the first row, so the next fetch() delivers row 1. The cursor
// must be able to scroll.
bool odbc_statement::rewind() { return fetch_scroll(SQL_FETCH_ABSOLUTE, 0); }

// Moves to the next result set of a batch; as with fetch(), err_ separates an error from the end.
bool odbc_statement::more_results() {
  SQLRETURN rc = SQLMoreResults(stmt_);
  if (SQL_SUCCEEDED(rc)) return true;
  if (rc != SQL_NO_DATA) reported(rc);
  return false;
}

// Zero means the statement produced no result set, -1 that the query failed.
int odbc_statement::column_count() {
  SQLSMALLINT n = 0;
  return reported(SQLNumResultCols(stmt_, &n)) ? n : -1;
}

// ODBC itself uses -1 for an unknown count, so that value does not prove an error; err_ does.
int64_t odbc_statement::row_count() {
  SQLLEN n = 0;
  return reported(SQLRowCount(stmt_, &n)) ? n : -1;
}

// column counts from 1, unlike in column_name. The basic description comes from SQLDescribeCol and
// three more attributes are asked for one by one, so a failure part way leaves info partly filled.
bool odbc_statement::describe_column(int column, ColumnInfo& info) {
  SQLCHAR name[256] = {0};
  SQLSMALLINT name_length = 0, type = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
  if (!reported(SQLDescribeCol(stmt_, static_cast<SQLUSMALLINT>(column), name, sizeof name, &name_length, &type, &size,
                               &digits, &nullable)))
    return false;
  info.name = reinterpret_cast<char*>(name);
  info.sql_type = type;
  info.size = size;
  info.decimal_digits = digits;
  info.nullable = nullable;
  SQLLEN flag = 0;
  if (!reported(SQLColAttribute(stmt_, static_cast<SQLUSMALLINT>(column), SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &flag)))
    return false;
  info.is_unsigned = flag == SQL_TRUE;
  // Cleared so that the unsigned answer cannot be taken for this one if the driver writes nothing.
  flag = 0;
  if (!reported(SQLColAttribute(stmt_, static_cast<SQLUSMALLINT>(column), SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &flag)))
    return false;
  info.auto_increment = flag == SQL_TRUE;
  char label[256] = {0};
  SQLSMALLINT label_length = 0;
  if (!reported(SQLColAttribute(stmt_, static_cast<SQLUSMALLINT>(column), SQL_DESC_LABEL, label, sizeof label, &label_length, nullptr)))
    return false;
  // Compares contents, since info.name is a std::string. A label equal to the name is stored as
  // empty, so a filled label means a real alias or caption.
  info.label = label == info.name ? std::string() : std::string(label);
  return true;
}

// column counts from 0 while ODBC counts from 1, its column 0 being the bookmark, hence the + 1.
// Names longer than 79 characters are cut to fit the buffer.
std::string odbc_statement::column_name(int column) {
  SQLCHAR name[80] = {0};
  SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
  if (!reported(SQLDescribeCol(stmt_, static_cast<SQLUSMALLINT>(column + 1), name, sizeof name, &length, &type, &size,
                               &digits, &nullable)))
    return {};
  return reinterpret_cast<char*>(name);
}

// The driver keeps the two pointers and writes through them on later fetches, so buffer and
// indicator must stay alive and in place while the binding lasts. The indicator receives the
// length or SQL_NULL_DATA. The assertion backs the pointer cast below.
bool odbc_statement::bind_column(int column, int c_type, void* buffer, int64_t length, int64_t* indicator) {
  static_assert(sizeof(SQLLEN) == sizeof(int64_t));
  return reported(SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(column), static_cast<SQLSMALLINT>(c_type), buffer, length,
                             reinterpret_cast<SQLLEN*>(indicator)));
}
bool odbc_statement::bind_text_column(int column, char* buffer, int64_t length, int64_t* indicator) {
  return bind_column(column, SQL_C_CHAR, buffer, length, indicator);
}
bool odbc_statement::bind_int_column(int column, int32_t* value, int64_t* indicator) {
  return bind_column(column, SQL_C_SLONG, value, 4, indicator);
}
bool odbc_statement::bind_double_column(int column, double* value, int64_t* indicator) {
  return bind_column(column, SQL_C_DOUBLE, value, 8, indicator);
}
bool odbc_statement::bind_short_column(int column, int16_t* value, int64_t* indicator) {
  return bind_column(column, SQL_C_SSHORT, value, sizeof *value, indicator);
}

// The driver reads and writes these records through untyped pointers, so a layout difference would
// corrupt values without a compile error. The second assertion pins fraction, the one field wider
// than 16 bits, because equal sizes alone do not prove its position.
static_assert(sizeof(OdbcDate) == sizeof(SQL_DATE_STRUCT) && sizeof(OdbcTime) == sizeof(SQL_TIME_STRUCT) &&
              sizeof(OdbcTimestamp) == sizeof(SQL_TIMESTAMP_STRUCT));
static_assert(offsetof(OdbcTimestamp, fraction) == offsetof(SQL_TIMESTAMP_STRUCT, fraction));

// The buffer length of a fixed-size C type is the size of its record.
bool odbc_statement::bind_date_column(int column, OdbcDate* value, int64_t* indicator) {
  return bind_column(column, SQL_C_DATE, value, sizeof *value, indicator);
}
bool odbc_statement::bind_time_column(int column, OdbcTime* value, int64_t* indicator) {
  return bind_column(column, SQL_C_TIME, value, sizeof *value, indicator);
}
bool odbc_statement::bind_timestamp_column(int column, OdbcTimestamp* value, int64_t* indicator) {
  return bind_column(column, SQL_C_TIMESTAMP, value, sizeof *value, indicator);
}

// As with columns, the pointers are kept and the value is read at execution, so one binding can
// serve repeated execute() calls with new contents. number counts from 1.
bool odbc_statement::bind_parameter(int number, int io, int c_type, int sql_type, uint64_t column_size, int digits,
                                    void* value, int64_t length, int64_t* indicator) {
  return reported(SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(number), static_cast<SQLSMALLINT>(io),
                                   static_cast<SQLSMALLINT>(c_type), static_cast<SQLSMALLINT>(sql_type), column_size,
                                   static_cast<SQLSMALLINT>(digits), value, length, reinterpret_cast<SQLLEN*>(indicator)));
}
// length serves both as the declared column size and as the buffer size; the indicator tells how
// much of the buffer is used.
bool odbc_statement::bind_text_parameter(int number, char* value, int64_t length, int64_t* indicator) {
  return bind_parameter(number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, static_cast<uint64_t>(length), 0, value,
                        length, indicator);
}
// For fixed-size types ODBC takes the size from the C type, so column size and buffer length are
// passed as 0.
bool odbc_statement::bind_int_parameter(int number, int32_t* value, int64_t* indicator) {
  return bind_parameter(number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, value, 0, indicator);
}
bool odbc_statement::bind_double_parameter(int number, double* value, int64_t* indicator) {
  return bind_parameter(number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, value, 0, indicator);
}
bool odbc_statement::bind_date_parameter(int number, OdbcDate* value, int64_t* indicator) {
  // Ten is the width of "yyyy-mm-dd".
  return bind_parameter(number, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, value, 0, indicator);
}
bool odbc_statement::bind_time_parameter(int number, OdbcTime* value, int64_t* indicator) {
  return bind_parameter(number, SQL_PARAM_INPUT, SQL_C_TYPE_TIME, SQL_TYPE_TIME, 10, 0, value, 0, indicator);
}
bool odbc_statement::bind_timestamp_parameter(int number, OdbcTimestamp* value, int64_t* indicator) {
  // Nineteen is the width of "yyyy-mm-dd hh:mm:ss", with no fractional digits.
  return bind_parameter(number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, value, 0,
                        indicator);
}

// Reads the timestamp as local time and drops its fraction. struct tm counts years from 1900 and
// months from 0, so January 2024 becomes 124 and 0. On failure seconds is left unchanged.
bool odbc_timestamp_to_time(const OdbcTimestamp& ts, int64_t& seconds) {
  std::tm t{};
  t.tm_year = ts.year - 1900;
  t.tm_mon = ts.month - 1;
  t.tm_mday = ts.day;
  t.tm_hour = ts.hour;
  t.tm_min = ts.minute;
  t.tm_sec = ts.second;
  // A negative value lets the library decide whether daylight saving time applies.
  t.tm_isdst = -1;
  // Kept because mktime normalises its argument in place, which would spoil the comparison below.
  const std::tm asked = t;
  std::time_t r = std::mktime(&t);
  if (r == static_cast<std::time_t>(-1)) {
    // -1 is also one second before the epoch: accept it only when it reads back as asked.
    std::tm back{};
    if (!localtime_r(&r, &back) || back.tm_year != asked.tm_year || back.tm_mon != asked.tm_mon ||
        back.tm_mday != asked.tm_mday || back.tm_hour != asked.tm_hour || back.tm_min != asked.tm_min ||
        back.tm_sec != asked.tm_sec)
      return false;
  }
  seconds = static_cast<int64_t>(r);
  return true;
}

// Collects a value of unknown length in pieces; repeated SQLGetData calls on one column continue
// where the last stopped. False covers both SQL NULL and an error, and a NULL writes nothing to
// err_.
bool odbc_statement::get_text(int column, std::string& out) {
  out.clear();
  char chunk[1024];
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt_, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, chunk, sizeof chunk, &indicator);
    if (rc == SQL_NO_DATA) return true;
    if (!SQL_SUCCEEDED(rc)) {
      reported(rc);
      return false;
    }
    if (indicator == SQL_NULL_DATA) return false;
    // The indicator is the length remaining before this call, so a value at or above the chunk
    // size means a full piece of 1023 characters plus NUL. A text of 2500 characters reports 2500,
    // 1477 and 454 and is appended as 1023, 1023 and 454.
    size_t got = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof chunk) ? sizeof chunk - 1
                                                                                              : static_cast<size_t>(indicator);
    out.append(chunk, got);
    // SQL_SUCCESS marks the last piece; a cut piece comes with SQL_SUCCESS_WITH_INFO and goes
    // round again.
    if (rc == SQL_SUCCESS) return true;
  }
}

}  // namespace tabrix::odbc
