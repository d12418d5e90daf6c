/*
 * Turns a format code from 105 to 112, a name, a mode and a login into an ODBC connection string,
 * and carries out what must happen before connecting, such as creating an Access file or a server
 * database. Problems leave through raise, so a caller that gets control back has a finished
 * string. The build step comes first; once a connection is open, the driver's file name selects
 * the settings that differ from the defaults. The listing of data sources runs the build step just
 * for its checks and discards the string.
 */
#include "libs/tabrixio/odbc/odbc_connect_spec.h"

#include <odbcinst.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>

#include "libs/common/odbc/odbc_connection.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::lower_ascii;
using tabrix::common::trim_blanks_and_line_ends;

namespace tabrix::io {
namespace {

constexpr const char* kAccessNew = "Microsoft Access Driver (*.mdb, *.accdb)";
constexpr const char* kAccessOld = "Microsoft Access Driver (*.mdb)";

// The length test must come first: with a tail longer than s the subtraction would wrap around and
// substr would throw.
bool ends_with_caseless(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && equal_ignoring_case(s.substr(s.size() - tail.size()), tail);
}

// A directory of that name counts as absent, because the mode must be that of a regular file.
bool file_exists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A connection-string value: one holding ';', braces or edge blanks is braced (a '}' inside
// doubled), so that no value can add attributes of its own.
std::string attribute_value(const std::string& v) {
  // For example, a;b} becomes {a;b}}}: the inner brace is doubled and the last one closes the
  // value.
  const bool plain = v.find_first_of(";{}") == std::string::npos && trim_blanks_and_line_ends(v) == v;
  if (plain) return v;
  std::string out = "{";
  for (char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

// Each part begins with its own separator, so the result can be appended directly to a string that
// already holds an attribute. Empty fields are left out instead of being sent as empty values.
std::string login_parts(const std::string& user_id, const std::string& password) {
  std::string out;
  if (!user_id.empty()) out += "; UID=" + attribute_value(user_id);
  if (!password.empty()) out += "; PWD=" + attribute_value(password);
  return out;
}

void require_driver(const char* driver) {
  if (!odbc::odbc_is_driver_installed(driver)) raise(1801, driver);
}

bool plain_identifier(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != '#') return false;
  return true;
}

// The database name of CREATE and DROP DATABASE, bracket-quoted.
std::string server_database_name(const std::string& name) {
  // A closing bracket is doubled so that it cannot end the name early: a]b becomes [a]]b].
  std::string out = "[";
  for (char c : name) {
    out += c;
    if (c == ']') out += ']';
  }
  return out + "]";
}

// Runs one statement on a connection of its own; the SQLSTATEs listed are no failure.
void run_on_server(const std::string& connection_string, const std::string& sql, const std::string& ignored_a,
                   const std::string& ignored_b) {
  odbc::OdbcError err;
  std::unique_ptr<odbc::odbc_connection> c = odbc::odbc_connection::open(connection_string, false, 10, 30, err);
  // A failed open that left no code of its own is reported as 1800.
  if (!c) raise(err.code ? err.code : 1800, err.argument);
  std::unique_ptr<odbc::odbc_statement> s = odbc::odbc_statement::open(*c, err);
  if (!s) raise(err.code, err.argument);
  if (s->execute_direct(sql)) return;
  const std::string state = odbc::odbc_error_state(s->error());
  // The test for an empty state matters because callers pass "" for a slot they do not use;
  // without it a failure that carries no SQLSTATE would match that slot and be ignored.
  if (!state.empty() && (state == ignored_a || state == ignored_b)) return;
  raise(s->error().code, s->error().argument);
}

void build_access(odbc_connect_spec& spec, const std::string& name, int32_t mode, int32_t read_write,
                  const std::string& user_id, const std::string& password) {
  // Either driver will do for .mdb files, but .accdb needs the newer one. When neither is
  // installed, the error names the newer.
  const bool has_new = odbc::odbc_is_driver_installed(kAccessNew);
  if (!has_new && !odbc::odbc_is_driver_installed(kAccessOld)) raise(1801, kAccessNew);
  const std::string driver = has_new ? kAccessNew : kAccessOld;
  std::string path = trim_blanks_and_line_ends(name);
  const bool accdb = ends_with_caseless(path, ".accdb");
  if (accdb && !has_new) raise(1801, kAccessNew);
  // A name without a known ending gets .mdb, so "sales" becomes "sales.mdb"; this has to precede
  // the file checks, which use the full path.
  if (!accdb && !ends_with_caseless(path, ".mdb")) path += ".mdb";
  // Replacing is removal followed by mode 1. The result of the removal is not looked at: if the
  // file is still there, the existence check below raises 106.
  if (mode == 3) {
    std::remove(path.c_str());
    mode = 1;
  }
  if (mode == 1 || mode == 2) {
    if (!file_exists(path)) {
      // SQLConfigDataSource expects a list ended by two null characters. The one added here is the
      // first, and c_str() supplies the second.
      const std::string attributes = std::string(accdb ? "CREATE_DBV12=" : "CREATE_DB=") + "\"" + path + "\"" + '\0';
      const bool made = SQLConfigDataSource(nullptr, ODBC_ADD_SYS_DSN, driver.c_str(), attributes.c_str());
      if (!made && mode == 1) raise(1505, path);
    } else if (mode == 1) {
      raise(106, path);
    }
  } else if (!file_exists(path)) {
    raise(104, path);
  }
  spec.connection_string = "DRIVER={" + driver + "}; DBQ=" + attribute_value(path);
  if (!read_write) spec.connection_string += "; READONLY=True";
  spec.connection_string += login_parts(user_id, password) + "; ExtendedAnsiSQL=1";
}

void read_query_file(odbc_connect_spec& spec, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) raise(104, path);
  std::string lines[4];
  int n = 0;
  // The counter n tells how many lines were really read, so a short file fails the header checks
  // below. A missing third or fourth line leaves its string empty. Trimming also removes the
  // carriage returns that binary mode keeps.
  for (; n < 4 && std::getline(in, lines[n]); ++n) lines[n] = trim_blanks_and_line_ends(lines[n]);
  if (n < 1 || lines[0] != "XLODBC") raise(1500, path);
  if (n < 2 || lines[1] != "1") raise(1501, path);
  spec.connection_string = lines[2];
  spec.query = lines[3];
}

}  // namespace

void odbc_connect_spec::build(int32_t format, const std::string& name, int32_t mode, int32_t read_write,
                              const std::string& second, const std::string& user_id, const std::string& password) {
  switch (format) {
    case 105: build_access(*this, name, mode, read_write, user_id, password); break;
    case 106: {
      constexpr const char* kSas = "SAS Universal ODBC Driver";
      require_driver(kSas);
      // This format is for reading: both a creating mode and write access are refused before the
      // path is looked at.
      if (mode != 0 || read_write) raise(1900, "SAS");
      std::string path = trim_blanks_and_line_ends(name);
      for (char& c : path)
        if (c == '/') c = '\\';
      if (!file_exists(path)) raise(104, path);
      connection_string = std::string("DRIVER={") + kSas + "}; DBQ=" + attribute_value(path) + login_parts(user_id, password);
      break;
    }
    case 107: {
      const std::string path = trim_blanks_and_line_ends(name);
      // A file DSN can be opened but not created here, so mode 2 passes just when the file exists,
      // and modes 1 and 3 are refused.
      if (!(mode == 0 || (mode == 2 && file_exists(path)))) raise(1900, "ODBC DSN");
      connection_string = "FILEDSN=" + attribute_value(path) + login_parts(user_id, password);
      break;
    }
    case 108:
      if (mode != 0 || read_write) raise(1900, "ODBC Query");
      read_query_file(*this, trim_blanks_and_line_ends(name));
      break;
    case 109: connection_string = name; break;
    case 110: {
      require_driver("SQL Server");
      const std::string database = trim_blanks_and_line_ends(name);
      std::string text = "DRIVER={SQL Server}";
      if (!second.empty()) text += "; SERVER=" + attribute_value(second);
      // Without a user name the Windows login is used, and a password given alone is ignored.
      if (user_id.empty()) text += "; TRUSTED_CONNECTION=Yes";
      else text += login_parts(user_id, password);
      // The text has no DATABASE attribute yet, because these statements must run while the
      // database may not exist. Mode 3 tolerates 42S02, the state for a missing object, on the
      // drop and then goes on as mode 1.
      if (mode == 3) {
        run_on_server(text, "DROP DATABASE " + server_database_name(database), "42S02", "");
        mode = 1;
      }
      if (mode == 1) run_on_server(text, "CREATE DATABASE " + server_database_name(database), "", "");
      // Mode 2 attempts the creation without asking first and accepts the two states listed as a
      // sign to go on with the database already there.
      if (mode == 2) run_on_server(text, "CREATE DATABASE " + server_database_name(database), "42S01", "42000");
      connection_string = text + "; DATABASE=" + attribute_value(database);
      break;
    }
    case 111: {
      require_driver("Oracle ODBC Driver");
      std::string text = "DRIVER={Oracle ODBC Driver}";
      text += read_write ? "; DBA=W" : "; DBA=R";
      if (!second.empty()) text += "; DBQ=" + attribute_value(second);
      if (!user_id.empty()) text += login_parts(user_id, password);
      connection_string = text;
      const std::string schema = trim_blanks_and_line_ends(name);
      if (!schema.empty()) {
        // A schema name that is no plain identifier is double-quoted, so it stays a name.
        std::string quoted = schema;
        if (!plain_identifier(schema)) {
          quoted = "\"";
          // Quotes inside the name are doubled: a"b becomes "a""b".
          for (char c : schema) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
          quoted += "\"";
        }
        // The schema is not part of this connection string; OdbcSet runs the statement once, right
        // after connecting.
        initial_statement = "ALTER SESSION SET CURRENT_SCHEMA = " + quoted;
      }
      break;
    }
    case 112: {
      require_driver("IBM DB2 ODBC DRIVER");
      std::string text = "DRIVER={IBM DB2 ODBC DRIVER}";
      if (!second.empty()) text += "; DSN=" + attribute_value(second);
      text += login_parts(user_id, password);
      const std::string schema = trim_blanks_and_line_ends(name);
      if (!schema.empty()) text += "; CURRENTSCHEMA=" + attribute_value(schema);
      connection_string = text;
      break;
    }
    default: raise(1920, std::to_string(format));
  }
}

// Changes just the fields in which a driver differs from the defaults in the header, comparing the
// whole file name without regard to case. The Access driver keeps the defaults, and a driver not
// listed gets its statement reallocated.
void odbc_connect_spec::apply_driver_settings(const std::string& driver_file) {
  const std::string d = lower_ascii(trim_blanks_and_line_ends(driver_file));
  if (d == "odbcjt32.dll") return;
  if (d == "sqlsrv32.dll" || d == "sqlncli.dll" || d == "sqlncli10.dll") {
    hidden_schemas = "INFORMATION_SCHEMA";
    listing_kind = "CATALOG";
    timestamp_size = 23;
    timestamp_digits = 3;
  } else if (d == "db2cli.dll") {
    hidden_schemas = "SYSCAT,SYSSTAT,SYSIBM";
    listing_kind = "SCHEMA";
    count_without_data = 0;
    keep_numeric = 0;
  } else if (d == "sqora32.dll") {
    hidden_schemas = "SYS,SYSTEM,PUBLIC";
    listing_kind = "SCHEMA";
    // With this off, OdbcSet does not ask the driver for the number of rows and counts them by
    // fetching.
    use_row_count = 0;
    quote_non_alphanumeric = 0;
    numeric38_as_double = 1;
  } else if (d == "syodbase.dll") {
    reallocate_statement = 1;
    listing_kind = "CATALOG";
  } else if (d == "sasuvdrv.dll" || d == "sasdrv32.dll") {
    reallocate_statement = 1;
    count_without_data = 0;
  } else if (d == "msorcl32.dll") {
    reallocate_statement = 1;
    keep_numeric = 0;
  } else {
    reallocate_statement = 1;
  }
}

std::string list_odbc_datasets(int32_t format, const std::string& second, const std::string& user_id,
                               const std::string& password) {
  if (format < 109 || format > 112) return std::string();
  odbc_connect_spec spec;
  // The empty name and mode 0 keep the build from creating anything. What counts is that it raises
  // 1801 when the driver of formats 110 to 112 is not installed.
  spec.build(format, std::string(), 0, 0, second, user_id, password);
  std::string out, name, description;
  for (bool first = true; odbc::odbc_next_data_source(first, name, description); first = false) {
    if (!out.empty()) out += " ";
    out += "\"" + name + "\"";
  }
  return out;
}

}  // namespace tabrix::io
