// SQL dialect rules, connection descriptions and the query builder, without a driver.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "libs/common/messages/error_message.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/odbc/odbc_connect_spec.h"
#include "libs/tabrixio/odbc/query_agent.h"
#include "libs/tabrixio/odbc/sql_dialect.h"

namespace tabrix::io {
namespace {

// Runs the body and turns a db_exception into its code and message, such as "1901 'two words' is
// not ...", so that one string comparison checks both. Other exception types pass through and fail
// the test.
template <typename Body>
std::string failure_of(Body&& body) {
  try {
    body();
  } catch (const db_exception& e) {
    return std::to_string(e.code()) + " " + tabrix::common::error_message(e).str();
  }
  return "no failure";
}

// Default settings plus two driver keywords. Their mixed case and the blank after the comma show
// that set_reserved_words has to trim and upper-case the list.
sql_dialect plain_dialect() {
  sql_dialect d;
  d.set_reserved_words("PRAGMA, vacuum");
  return d;
}

// The name is split at dots outside quotes and each part is judged alone, so "sales.my table"
// quotes only its second part while the dot inside "\"a.b\"" does not split.
TEST(SqlDialect, QuotesIdentifierParts) {
  struct Case {
    const char* name;
    // The setting decides only about names such as my_table, quoted when it is on and bare when it
    // is off. A reserved word such as date is quoted either way.
    bool quote_non_alphanumeric;
    const char* quoted;
  } cases[] = {
      {"plain", true, "plain"},
      {"Sales2024", true, "Sales2024"},
      {"date", true, "\"date\""},
      {"pragma", true, "\"pragma\""},  // a keyword of the driver
      {"my_table", true, "\"my_table\""},
      {"my_table", false, "my_table"},
      {"date", false, "\"date\""},
      {"sales.q1", true, "sales.q1"},
      {"sales.my table", true, "sales.\"my table\""},
      {"\"Mixed Case\".t", true, "\"Mixed Case\".t"},
      {"\"a.b\".c", true, "\"a.b\".c"},
      // A quote inside a name is doubled, so the name cannot close the quoting early.
      {"a\"b c", true, "\"a\"\"b c\""},
      {"\"x\" ; DROP TABLE t; --\"", true, "\"\"\"x\"\" ; DROP TABLE t; --\"\"\""},
      // Without the general rule, characters no plain identifier holds are still quoted.
      {"x; DROP TABLE t", false, "\"x; DROP TABLE t\""},
  };
  for (const Case& c : cases) {
    sql_dialect d = plain_dialect();
    d.quote_non_alphanumeric = c.quote_non_alphanumeric;
    // The name is streamed on failure because the table rows carry no other label.
    EXPECT_EQ(d.quote_identifier(c.name, "db"), c.quoted) << c.name;
  }
}

// With the catalog at the end, the part after '@' is the catalog and the rest still splits at
// dots: scott, my_emp and remote are three parts, and only my_emp needs quotes.
TEST(SqlDialect, CatalogPartsAtEitherEnd) {
  sql_dialect d = plain_dialect();
  d.catalog_separator = "@";
  d.catalog_at_start = false;
  EXPECT_EQ(d.quote_identifier("scott.my_emp@remote", "db"), "scott.\"my_emp\"@remote");
  EXPECT_EQ(d.quote_identifier("emp@remote db", "db"), "emp@\"remote db\"");
  // Now the catalog comes first, so the text before ':' is split off and the reserved word after
  // it is quoted on its own.
  d.catalog_separator = ":";
  d.catalog_at_start = true;
  EXPECT_EQ(d.quote_identifier("lib:date", "db"), "lib:\"date\"");
}

TEST(SqlDialect, NamesThatCannotBeQuotedAreRefused) {
  sql_dialect d = plain_dialect();
  // A driver reports a blank as its quote character when it has no quoted identifiers. Names that
  // need no quotes must still pass.
  d.quote_char = " ";  // the driver supports no quoted identifiers
  EXPECT_EQ(d.quote_identifier("plain", "Files"), "plain");
  EXPECT_EQ(failure_of([&] { d.quote_identifier("two words", "Files"); }),
            "1901 'two words' is not a legal table name in Files datasets");
}

// Legality is wider than being usable without quotes: "my table" is legal although it has to be
// quoted in SQL.
TEST(SqlDialect, LegalNames) {
  sql_dialect d = plain_dialect();
  // The driver's special characters and its catalog separator extend the accepted set, which is
  // why "a$b#c" and "t@link" pass below.
  d.special_characters = "$#";
  d.catalog_separator = "@";
  // The last name ends in a two-byte UTF-8 letter, so bytes above the ASCII range count as legal.
  for (const char* name : {"t", "my table", "s.t_1", "a$b#c", "t@link", "caf\xc3\xa9"}) EXPECT_TRUE(d.is_legal_name(name)) << name;
  // The empty name is refused, as is punctuation that is neither special nor a separator for this
  // driver.
  for (const char* name : {"", "t;", "t\"", "a-b", "t'--", "x(y)"}) EXPECT_FALSE(d.is_legal_name(name)) << name;
}

// Each row gives the driver's description of a column and the expected field type, width and
// decimals, where -1 means that the value is not set.
TEST(SqlDialect, ReadingMap) {
  struct Case {
    int sql_type;
    bool is_unsigned;
    // The size can change the result: SQL_FLOAT of size 4 gives type 19 but of size 15 type 20,
    // and SQL_WVARCHAR of 70000 loses its width.
    int64_t size;
    int digits;
    int type, width, decimals;
  } cases[] = {
      {SQL_CHAR, false, 10, 0, 1, 10, -1},         {SQL_WVARCHAR, false, 70000, 0, 2, -1, -1},
      {SQL_LONGVARCHAR, false, 65536, 0, 3, -1, -1}, {SQL_NUMERIC, false, 12, 3, 17, 12, 3},
      {SQL_INTEGER, true, 10, 0, 12, -1, -1},      {SQL_SMALLINT, false, 5, 0, 9, -1, -1},
      {SQL_FLOAT, false, 4, 0, 19, -1, -1},        {SQL_FLOAT, false, 15, 0, 20, -1, -1},
      {SQL_BIT, false, 1, 0, 6, -1, -1},           {SQL_TINYINT, true, 3, 0, 8, -1, -1},
      {SQL_BIGINT, false, 19, 0, 13, -1, -1},      {SQL_GUID, false, 36, 0, 33, 16, -1},
      {SQL_TYPE_DATE, false, 10, 0, 27, 6, -1},    {SQL_TYPE_TIMESTAMP, false, 23, 3, 32, 16, 3},
      {SQL_INTERVAL_DAY, false, 10, 0, 33, 28, -1}, {-150, false, 1, 0, 0, -1, -1},
  };
  // A const object is enough, since reading_map depends on the settings and its arguments alone.
  const sql_dialect d = plain_dialect();
  for (const Case& c : cases) {
    const value_spec v = d.reading_map(c.sql_type, c.is_unsigned, c.size, c.digits);
    EXPECT_EQ(v.type, c.type) << c.sql_type;
    EXPECT_EQ(v.width, c.width) << c.sql_type;
    EXPECT_EQ(v.decimals, c.decimals) << c.sql_type;
  }
  // The 38-digit setting turns NUMERIC(38, 0) into type 20 but leaves NUMERIC(38, 2) exact, as the
  // decimals show that it is a real decimal column.
  sql_dialect oracle = plain_dialect();
  oracle.numeric38_as_double = true;
  EXPECT_EQ(oracle.reading_map(SQL_NUMERIC, false, 38, 0).type, 20);
  EXPECT_EQ(oracle.reading_map(SQL_NUMERIC, false, 38, 2).type, 17);
  // DECIMAL(10, 2) does not match the 38-digit rule, so its change to type 20 comes from
  // keep_numeric alone.
  oracle.keep_numeric = false;
  EXPECT_EQ(oracle.reading_map(SQL_DECIMAL, false, 10, 2).type, 20);
}

// Builds a driver type row with just the members these tests vary. The int parameters save the
// callers from casting the SQL constants to int16_t.
odbc_type_info type_row(const char* name, int data_type, int size, int is_unsigned = 0, int fixed = 0, int max_scale = -1) {
  odbc_type_info t;
  t.type_name = name;
  t.data_type = static_cast<int16_t>(data_type);
  t.column_size = size;
  t.unsigned_attribute = static_cast<int16_t>(is_unsigned);
  t.fixed_prec_scale = static_cast<int16_t>(fixed);
  t.maximum_scale = static_cast<int16_t>(max_scale);
  return t;
}

// A width or decimals of -1 stands for "not given", matching what reading_map returns.
value_spec field(int type, int width = -1, int decimals = -1) {
  value_spec v;
  v.type = type;
  v.width = width;
  v.decimals = decimals;
  return v;
}

// One dialect serves all steps, and each step replaces type_info as a whole so that no type of an
// earlier step can be picked.
TEST(SqlDialect, WritingMapFallsBackThroughTheDriversTypes) {
  sql_dialect d;
  sql_binding b;
  // Single precision: REAL, FLOAT, DOUBLE, VARCHAR, CHAR, LONGVARCHAR in turn.
  d.type_info = {type_row("memo", SQL_LONGVARCHAR, 65536)};
  ASSERT_TRUE(d.writing_map(field(19), b));
  EXPECT_EQ(b.c_type, SQL_C_FLOAT);
  EXPECT_EQ(b.sql_type, SQL_LONGVARCHAR);
  EXPECT_EQ(b.column_size, 32);  // room for the number's text
  // A binary type is not among the fall-backs for numbers, so the mapping fails instead of storing
  // raw bytes.
  d.type_info = {type_row("blob", SQL_LONGVARBINARY, 65536)};
  EXPECT_FALSE(d.writing_map(field(19), b));
  d.type_info = {type_row("float", SQL_FLOAT, 24)};
  ASSERT_TRUE(d.writing_map(field(19), b));
  EXPECT_EQ(b.sql_type, SQL_FLOAT);
  // Exact numbers need NUMERIC or DECIMAL: nothing else is tried.
  d.type_info = {type_row("double", SQL_DOUBLE, 15)};
  EXPECT_FALSE(d.writing_map(field(17, 10, 2), b));
  d.type_info = {type_row("decimal", SQL_DECIMAL, 38)};
  ASSERT_TRUE(d.writing_map(field(17, 10, 2), b));
  EXPECT_EQ(b.sql_type, SQL_DECIMAL);
  EXPECT_EQ(b.column_size, 10);
  EXPECT_EQ(b.decimal_digits, 2);
  // Negative decimals mean zeros to the left of the point: width 8 with -2 decimals needs 8 + 2 =
  // 10 digits and no decimal digits.
  ASSERT_TRUE(d.writing_map(field(15, 8, -2), b));
  EXPECT_EQ(b.column_size, 10);
  EXPECT_EQ(b.decimal_digits, 0);
  // Unsigned 16 bits on a driver without unsigned types: a signed INTEGER.
  d.type_info = {type_row("smallint", SQL_SMALLINT, 5), type_row("integer", SQL_INTEGER, 10)};
  ASSERT_TRUE(d.writing_map(field(10), b));
  EXPECT_EQ(b.sql_type, SQL_INTEGER);
  EXPECT_EQ(b.unsigned_flag, 0);
  // The C type still follows the field type, because the cell in memory is unsigned 16-bit
  // whatever SQL type was chosen.
  EXPECT_EQ(b.c_type, SQL_C_USHORT);
  // Dates become timestamps, then texts.
  d.type_info = {type_row("timestamp", SQL_TYPE_TIMESTAMP, 23)};
  ASSERT_TRUE(d.writing_map(field(27), b));
  EXPECT_EQ(b.sql_type, SQL_TYPE_TIMESTAMP);
  d.type_info = {type_row("varchar", SQL_VARCHAR, 255)};
  ASSERT_TRUE(d.writing_map(field(2, 40), b));
  EXPECT_EQ(b.sql_type, SQL_VARCHAR);
  EXPECT_EQ(b.column_size, 40);
  // A text of type 3 given without a width gets a default size of 1024.
  ASSERT_TRUE(d.writing_map(field(3), b));
  EXPECT_EQ(b.column_size, 1024);
  EXPECT_FALSE(d.writing_map(field(36), b));
}

// Covers which row of type_info names the column type and when a size is written after it.
TEST(SqlDialect, ColumnDeclarations) {
  sql_dialect d = plain_dialect();
  d.type_info = {type_row("varchar", SQL_VARCHAR, 255), type_row("numeric", SQL_NUMERIC, 38),
                 type_row("money", SQL_NUMERIC, 19, 0, 1, 4), type_row("int", SQL_INTEGER, 10)};
  // Returns the declaration, or a fixed text when column_declaration reports false, so both
  // outcomes compare as strings.
  auto declare = [&](const char* name, int sql_type, int64_t size, int digits) {
    odbc_column c;
    c.name = name;
    c.sql_type = static_cast<int16_t>(sql_type);
    c.column_size = size;
    c.decimal_digits = static_cast<int16_t>(digits);
    std::string out;
    return d.column_declaration(c, "db", out) ? out : std::string("not supported");
  };
  EXPECT_EQ(declare("label", SQL_VARCHAR, 40, 0), "label varchar(40)");
  EXPECT_EQ(declare("amount", SQL_NUMERIC, 10, 2), "amount numeric(10, 2)");
  // Both NUMERIC rows share one SQL type. Precision 19 with scale 4 fits the fixed-precision money
  // row exactly, so that name is used without arguments, while (10, 2) above takes numeric.
  EXPECT_EQ(declare("price", SQL_NUMERIC, 19, 4), "price money");
  EXPECT_EQ(declare("date", SQL_INTEGER, 10, 0), "\"date\" int");
  // There is no fall-back here: SQL_DOUBLE is absent from the rows, so the column is refused
  // although numeric exists.
  EXPECT_EQ(declare("x", SQL_DOUBLE, 8, 0), "not supported");
}

// mkstemp creates the file and writes the final name into the array, which therefore has to be
// writable. Binary mode keeps the \r\n of the test contents. The caller removes the file.
std::string temp_file(const std::string& content) {
  char name[] = "/tmp/tabrix-odbc-spec-XXXXXX";
  const int fd = mkstemp(name);
  close(fd);
  std::ofstream(name, std::ios::binary) << content;
  return name;
}

TEST(OdbcConnectSpec, QueryFiles) {
  struct Case {
    const char* content;
    const char* failure;  // empty: accepted
  } cases[] = {
      {"XLODBC   \r\n1\r\nDSN=Sales;UID=me\r\nSELECT * FROM orders\r\nignored\r\n", ""},
      {"xlodbc\n1\nDSN=x\nSELECT 1\n", "1500"},
      {"XLODBC\n2\nDSN=x\nSELECT 1\n", "1501"},
  };
  for (const Case& c : cases) {
    const std::string path = temp_file(c.content);
    odbc_connect_spec spec;
    const std::string failure = failure_of([&] { spec.build(108, path, 0, 0, "", "", ""); });
    if (*c.failure) {
      // Only the four digits of the code are compared, not the message text.
      EXPECT_EQ(failure.substr(0, 4), c.failure) << c.content;
    } else {
      EXPECT_EQ(failure, "no failure");
      // The third line is the connection and the fourth the query, both without their carriage
      // return. The blanks after the signature and the fifth line have no effect.
      EXPECT_EQ(spec.connection_string, "DSN=Sales;UID=me");
      EXPECT_EQ(spec.query, "SELECT * FROM orders");
    }
    // Asking for write access fails with 1900 for the malformed files as well, so this check comes
    // before the signature check.
    EXPECT_EQ(failure_of([&] { odbc_connect_spec().build(108, path, 0, 1, "", "", ""); }),
              "1900 write access not supported for ODBC Query format datasets");
    std::remove(path.c_str());
  }
}

TEST(OdbcConnectSpec, FileDataSourcesAndLoginParts) {
  const std::string path = temp_file("[ODBC]\nDRIVER=SQLite3\n");
  odbc_connect_spec spec;
  // The blanks around the path are dropped. In the password the '}' is doubled and the whole is
  // wrapped in braces, while "me" needs none.
  spec.build(107, "  " + path + " ", 2, 1, "", "me", "p;w}d");
  // A value with ';' or braces is braced so that it cannot add attributes.
  EXPECT_EQ(spec.connection_string, "FILEDSN=" + path + "; UID=me; PWD={p;w}}d}");
  for (int mode : {1, 3})
    EXPECT_EQ(failure_of([&] { odbc_connect_spec().build(107, path, mode, 1, "", "", ""); }),
              "1900 write access not supported for ODBC DSN format datasets");
  std::remove(path.c_str());
  // Mode 2 was accepted above while the file existed; with the file removed, the same call is
  // refused.
  EXPECT_EQ(failure_of([&] { odbc_connect_spec().build(107, path, 2, 1, "", "", ""); }).substr(0, 4), "1900");
  // Format 109 takes the location as a complete connection string and passes it on unchanged.
  odbc_connect_spec direct;
  direct.build(109, "Driver=SQLite3;Database=x.db", 0, 0, "", "", "");
  EXPECT_EQ(direct.connection_string, "Driver=SQLite3;Database=x.db");
}

// These expectations hold on a machine where none of the named drivers is installed.
TEST(OdbcConnectSpec, MissingDriversAreNamed) {
  EXPECT_EQ(failure_of([] { odbc_connect_spec().build(105, "sales.accdb", 0, 0, "", "", ""); }),
            "1801 ODBC Driver 'Microsoft Access Driver (*.mdb, *.accdb)' is not installed.");
  EXPECT_EQ(failure_of([] { odbc_connect_spec().build(110, "db", 0, 0, "server", "", ""); }),
            "1801 ODBC Driver 'SQL Server' is not installed.");
  EXPECT_EQ(failure_of([] { odbc_connect_spec().build(111, "scott", 0, 0, "orcl", "", ""); }),
            "1801 ODBC Driver 'Oracle ODBC Driver' is not installed.");
  EXPECT_EQ(failure_of([] { list_odbc_datasets(112, "", "", ""); }),
            "1801 ODBC Driver 'IBM DB2 ODBC DRIVER' is not installed.");
  EXPECT_EQ(list_odbc_datasets(107, "", "", ""), "");
}

// The settings are chosen by the file name of the driver library, and the last case shows the
// values a driver without special rules keeps.
TEST(OdbcConnectSpec, DriverSettings) {
  odbc_connect_spec oracle;
  oracle.apply_driver_settings("SQORA32.DLL");
  EXPECT_EQ(oracle.hidden_schemas, "SYS,SYSTEM,PUBLIC");
  EXPECT_EQ(oracle.quote_non_alphanumeric, 0);
  EXPECT_EQ(oracle.use_row_count, 0);
  EXPECT_EQ(oracle.numeric38_as_double, 1);
  EXPECT_EQ(oracle.reallocate_statement, 0);
  odbc_connect_spec server;
  server.apply_driver_settings("sqlncli10.dll");
  EXPECT_EQ(server.timestamp_size, 23);
  EXPECT_EQ(server.timestamp_digits, 3);
  EXPECT_EQ(server.listing_kind, "CATALOG");
  odbc_connect_spec other;
  other.apply_driver_settings("libsqlite3odbc.so");
  EXPECT_EQ(other.reallocate_statement, 1);
  EXPECT_EQ(other.hidden_schemas, "");
}

TEST(QueryAgent, NoQueryProgramOnThisPlatform) {
  EXPECT_FALSE(ms_query_installed());
  // The connection is passed by reference, so the test also checks that a failed call leaves it
  // unchanged.
  std::string connection = "DSN=x", sql;
  EXPECT_EQ(failure_of([&] { run_ms_query(connection, sql, "Return to Tabrix"); }),
            "1600 unable to find Microsoft Query directory");
  EXPECT_EQ(connection, "DSN=x");
}

}  // namespace
}  // namespace tabrix::io
