// ODBC datasets through SQLite's ODBC driver on a temporary database file, by the exported
// interface the host uses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "libs/common/odbc/odbc_connection.h"
#include "libs/tabrixio/interface/tabrixio.h"

namespace {

// Runs the exported dataset functions against a real SQLite database that each test gets as a
// fresh temporary file. A test usually fills it with run_sql over a connection of its own, then
// calls open to get the dataset handle that the other helpers share through handle_. Reading goes
// row by row: next_row moves to a row, then number and text fetch its cells by column index.
// TearDown closes the handle and deletes the file. Without the ODBC driver the tests are skipped.
constexpr const char* kDriver = "SQLite3";
constexpr int kOdbcDataSource = 109;

// The buffer starts zeroed and the length is capped at 1199, because the library may report a
// message longer than what was copied.
std::string last_error() {
  char buffer[1200] = {0};
  int length = 0;
  DsGetErrMsg(buffer, sizeof buffer, &length);
  return std::string(buffer, static_cast<size_t>(std::min(length, 1199)));
}

// Width and decimals stay at -1 unless given, so a test states them only where they matter, as
// with spec_of(17, 10, 2) for an exact number.
value_spec spec_of(int type, int width = -1, int decimals = -1) {
  value_spec s;
  s.type = type;
  s.width = width;
  s.decimals = decimals;
  return s;
}

// Holds one database file, its connection string and at most one open dataset per test. GoogleTest
// builds a new fixture object for each test, so nothing carries over between them through these
// fields.
class OdbcDataset : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tabrix::odbc::odbc_is_driver_installed(kDriver))
      GTEST_SKIP() << "SQLite's ODBC driver (packages libsqliteodbc, odbcinst) is not installed";
    char name[] = "/tmp/tabrix-odbcset-XXXXXX";
    // mkstemp replaces the X's in place, so the name must be a writable array. It leaves an empty
    // file, which SQLite accepts as an empty database.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // Only the unique name is needed; the driver opens the file itself.
    close(fd);
    path_ = name;
    connection_ = std::string("Driver=") + kDriver + ";Database=" + path_;
  }
  void TearDown() override {
    // The dataset is closed before its file is removed. The handle is still null when a test was
    // skipped or never opened one.
    if (handle_) DsCloseDataset(handle_);
    if (!path_.empty()) std::remove(path_.c_str());
  }

  // Executes the statements on a separate connection. Both objects are locals, so the statement is
  // released before the connection, and both are gone when the function returns.
  void run_sql(const std::vector<std::string>& statements) {
    tabrix::odbc::OdbcError err;
    auto c = tabrix::odbc::odbc_connection::open(connection_, false, 5, 5, err);
    ASSERT_TRUE(c) << err.message();
    auto s = tabrix::odbc::odbc_statement::open(*c, err);
    ASSERT_TRUE(s) << err.message();
    for (const std::string& sql : statements) {
      ASSERT_TRUE(s->execute_direct(sql)) << sql << ": " << s->error().message();
      // Closing after each statement lets the same object execute the next one.
      s->close();
    }
  }
  // Mode 0 is used by tests that only read and mode 1, the default, by those that create tables.
  // The connection string takes the place of a file path.
  void open(int mode = 1) {
    ASSERT_EQ(DsOpenDataset(&handle_, kOdbcDataSource, connection_.c_str(), 0, mode, "", "", "", 5, 5, nullptr, 0,
                            0, 0, 0),
              0)
        << last_error();
  }
  std::vector<std::string> tables() {
    std::vector<std::string> out;
    int count = -1;
    // The start value of -1 keeps the loop from running if the call fails without setting a count.
    EXPECT_EQ(DsGetTableCount(handle_, &count), 0) << last_error();
    for (int i = 0; i < count; ++i) {
      char name[256] = {0}, description[256] = {0};
      int kind = -1;
      EXPECT_EQ(DsGetTableInfo(handle_, name, sizeof name, description, sizeof description, &kind, i), 0);
      out.push_back(name);
    }
    return out;
  }
  // A number (type 20), or a date as a day number from 0001-01-01 with the time as fraction (30).
  double number(int column, int* state, int type = 20) {
    double v = 0;
    int result = 0;
    // The target spec names the type the caller wants, not the type of the column, so the library
    // converts: an INTEGER column is read here as a double.
    const value_spec target = spec_of(type);
    EXPECT_EQ(DsReadElem(handle_, &result, column, &target, &v, state), 0) << last_error();
    return v;
  }
  std::string text(int column, int* state) {
    char buffer[2100] = {0};
    int result = 0;
    // The requested width of 2048 stays below the 2100-byte zeroed buffer, so the text is
    // terminated either way.
    const value_spec target = spec_of(2, 2048);
    EXPECT_EQ(DsReadElem(handle_, &result, column, &target, buffer, state), 0) << last_error();
    return buffer;
  }
  // Has to be called before the first cell is read, since opening a table does not yet stand on a
  // row. Returns false after the last row.
  bool next_row() {
    int more = 0;
    EXPECT_EQ(DsReadRow(handle_, &more), 0) << last_error();
    return more != 0;
  }

  std::string path_, connection_;
  DsHandle handle_ = nullptr;
};

TEST_F(OdbcDataset, EmptyDatabaseHasNoTablesAndNoDefault) {
  open();
  EXPECT_TRUE(tables().empty());
  // An empty name asks for the default table, which fails with 1912 here, while an unknown name
  // gives 1902.
  EXPECT_EQ(DsOpenTable(handle_, "", 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1912);
  EXPECT_EQ(DsOpenTable(handle_, "nothing_here", 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1902);
  EXPECT_EQ(last_error(), "table 'nothing_here' does not exist");
}

TEST_F(OdbcDataset, ListsTablesAndViews) {
  run_sql({"CREATE TABLE alpha (x INTEGER)", "CREATE TABLE beta (y INTEGER)", "CREATE VIEW gamma AS SELECT x FROM alpha"});
  open();
  std::vector<std::string> names = tables();
  // The order in which the driver lists tables is not part of the check, so the names are sorted.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta", "gamma"}));
  for (int i = 0; i < 3; ++i) {
    char name[64] = {0}, description[64] = {0};
    int kind = -1;
    ASSERT_EQ(DsGetTableInfo(handle_, name, sizeof name, description, sizeof description, &kind, i), 0);
    // Kind 2 marks a view and 0 a plain table.
    EXPECT_EQ(kind, std::string(name) == "gamma" ? 2 : 0) << name;
  }
}

TEST_F(OdbcDataset, ReadsNumbersTextsDatesAndNulls) {
  run_sql({"CREATE TABLE obs (id INTEGER, name VARCHAR(20), value DOUBLE, day DATE, stamp TIMESTAMP, "
           "amount NUMERIC(10,2))",
           "INSERT INTO obs VALUES (1, 'alpha', 1.5, '2024-03-15', '1999-12-31 23:59:58', 12.34)",
           "INSERT INTO obs VALUES (2, NULL, NULL, NULL, NULL, NULL)",
           "INSERT INTO obs VALUES (-3, 'o''hara', -0.25, '1999-12-31', '2024-03-15 00:00:00', -0.05)"});
  open(0);
  ASSERT_EQ(DsOpenTable(handle_, "obs", 0, 0), 0) << last_error();
  int count = 0;
  ASSERT_EQ(DsGetVarCount(handle_, &count), 0);
  ASSERT_EQ(count, 6);
  char name[64] = {0}, label[64] = {0}, map[8] = {0};
  value_spec spec;
  ASSERT_EQ(DsGetVar(handle_, 1, name, sizeof name, label, sizeof label, map, sizeof map, &spec), 0);
  EXPECT_STREQ(name, "name");
  EXPECT_EQ(spec.type, 2);
  EXPECT_EQ(spec.width, 20);
  ASSERT_EQ(DsGetVar(handle_, 3, name, sizeof name, label, sizeof label, map, sizeof map, &spec), 0);
  // The DATE column reports type 27, yet its cells are read below as type 30.
  EXPECT_EQ(spec.type, 27);

  int state = -1;
  ASSERT_TRUE(next_row());
  EXPECT_EQ(number(0, &state), 1);
  EXPECT_EQ(text(1, &state), "alpha");
  EXPECT_EQ(number(2, &state), 1.5);
  // Day numbers count from 0001-01-01 (Python's toordinal() - 1).
  EXPECT_EQ(number(3, &state, 30), 738959);
  // 23:59:58 is 86398 seconds, so the fraction is 86398 / 86400, just under a full day. The
  // tolerance of 1e-9 days is less than a tenth of a millisecond.
  EXPECT_NEAR(number(4, &state, 30), 730118 + (23 * 3600 + 59 * 60 + 58) / 86400.0, 1e-9);
  EXPECT_DOUBLE_EQ(number(5, &state), 12.34);

  ASSERT_TRUE(next_row());
  EXPECT_EQ(number(0, &state), 2);
  for (int column = 1; column < 6; ++column) {
    // Resetting the state each time keeps a flag left by the previous column from passing for this
    // one.
    state = 0;
    number(column, &state, column == 3 || column == 4 ? 30 : 20);
    EXPECT_NE(state, 0) << "column " << column << " should read as missing";
  }
  ASSERT_TRUE(next_row());
  EXPECT_EQ(number(0, &state), -3);
  EXPECT_EQ(text(1, &state), "o'hara");
  EXPECT_EQ(number(2, &state), -0.25);
  // This row swaps the two dates of the first, so each passes once through the DATE and once
  // through the TIMESTAMP column.
  EXPECT_EQ(number(3, &state, 30), 730118);
  EXPECT_EQ(number(4, &state, 30), 738959);
  EXPECT_DOUBLE_EQ(number(5, &state), -0.05);
  EXPECT_FALSE(next_row());
}

TEST_F(OdbcDataset, CountingRowsStartsReadingAgain) {
  run_sql({"CREATE TABLE t (x INTEGER)", "INSERT INTO t VALUES (10)", "INSERT INTO t VALUES (20)",
           "INSERT INTO t VALUES (30)", "INSERT INTO t VALUES (40)"});
  open(0);
  ASSERT_EQ(DsOpenTable(handle_, "SELECT x FROM t ORDER BY x", 0, 0), 0) << last_error();
  int state = 0;
  // Three of the four rows are consumed first, so the count of 4 must cover the whole result and
  // not just the rest.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(next_row());
  int rows = 0;
  ASSERT_EQ(DsGetRowCount(handle_, &rows), 0) << last_error();
  EXPECT_EQ(rows, 4);
  ASSERT_TRUE(next_row());
  // After counting, the next row is the first again, 10, and not 40. Callers that count in
  // mid-read lose their position.
  EXPECT_EQ(number(0, &state), 10);
}

TEST_F(OdbcDataset, WritesATableAndReadsItBack) {
  open();
  ASSERT_EQ(DsOpenTable(handle_, "results", 1, 0), 0) << last_error();
  ASSERT_EQ(DsSetVarCount(handle_, 5), 0);
  const value_spec number_spec = spec_of(20), text_spec = spec_of(2, 40), date_spec = spec_of(30), int_spec = spec_of(11);
  ASSERT_EQ(DsSetVar(handle_, 0, "value", "", "", &number_spec), 0) << last_error();
  ASSERT_EQ(DsSetVar(handle_, 1, "label", "", "", &text_spec), 0) << last_error();
  ASSERT_EQ(DsSetVar(handle_, 2, "day", "", "", &date_spec), 0) << last_error();
  // A reserved word as a column name is quoted.
  ASSERT_EQ(DsSetVar(handle_, 3, "order", "", "", &int_spec), 0) << last_error();
  // SQLite's driver offers no NUMERIC or DECIMAL type: an exact number has no column type.
  const value_spec exact_spec = spec_of(17, 10, 2), float_spec = spec_of(19);
  // The refused definition leaves slot 4 open, so it can be defined again below with another type.
  EXPECT_EQ(DsSetVar(handle_, 4, "amount", "", "", &exact_spec), 1);
  EXPECT_EQ(last_error(), "data type of column 'amount' is not supported in SQLite datasets");
  // Single precision falls back from REAL (absent) to FLOAT.
  ASSERT_EQ(DsSetVar(handle_, 4, "amount", "", "", &float_spec), 0) << last_error();
  // One record to write; missing applies to all its cells, and the values beside it are then mere
  // placeholders.
  struct row {
    double value;
    const char* label;
    double day;
    int32_t order;
    bool missing;
  };
  const row rows[] = {{2.5, "first", 738959, 7, false},
                      {0, "", 0, 0, true},
                      {-1e10, "a much longer label than twelve", 730118.5, -2, false}};
  for (const row& r : rows) {
    int result = 0;
    const int st = r.missing ? 1 : 0;
    ASSERT_EQ(DsWriteElem(handle_, &result, 0, &number_spec, &r.value, st), 0) << last_error();
    // The width describes the text passed, not the 40-character column: "first" is passed as 5,
    // the empty label as 0.
    const value_spec label_spec = spec_of(2, static_cast<int>(std::strlen(r.label)));
    ASSERT_EQ(DsWriteElem(handle_, &result, 1, &label_spec, r.label, st), 0) << last_error();
    ASSERT_EQ(DsWriteElem(handle_, &result, 2, &date_spec, &r.day, st), 0) << last_error();
    ASSERT_EQ(DsWriteElem(handle_, &result, 3, &int_spec, &r.order, st), 0) << last_error();
    // The quarters 0.625 and -2.5e9 are both exact in single precision, so they compare equal even
    // if the column stores floats.
    const double amount = r.value / 4;
    ASSERT_EQ(DsWriteElem(handle_, &result, 4, &number_spec, &amount, st), 0) << last_error();
    ASSERT_EQ(DsWriteRow(handle_, 0), 0) << last_error();
  }
  // The written table is closed before the same handle opens it again for reading.
  ASSERT_EQ(DsCloseTable(handle_), 0);

  ASSERT_EQ(DsOpenTable(handle_, "results", 0, 0), 0) << last_error();
  int state = 0;
  ASSERT_TRUE(next_row());
  EXPECT_EQ(number(0, &state), 2.5);
  EXPECT_EQ(text(1, &state), "first");
  EXPECT_EQ(number(2, &state, 30), 738959);
  EXPECT_EQ(number(3, &state), 7);
  EXPECT_DOUBLE_EQ(number(4, &state), 0.625);
  ASSERT_TRUE(next_row());
  for (int column = 0; column < 5; ++column) {
    state = 0;
    number(column, &state, column == 2 ? 30 : 20);
    // The row flagged missing must come back as missing in all five columns, not as zeros or an
    // empty text.
    EXPECT_NE(state, 0) << "a missing value is written as NULL (column " << column << ")";
  }
  ASSERT_TRUE(next_row());
  EXPECT_EQ(number(0, &state), -1e10);
  EXPECT_EQ(text(1, &state), "a much longer label than twelve");
  EXPECT_DOUBLE_EQ(number(2, &state, 30), 730118.5);
  EXPECT_EQ(number(3, &state), -2);
  EXPECT_DOUBLE_EQ(number(4, &state), -2.5e9);
  EXPECT_FALSE(next_row());
  ASSERT_EQ(DsCloseTable(handle_), 0);

  // Mode 1 refuses an existing table, mode 2 appends to it, mode 3 replaces it.
  EXPECT_EQ(DsOpenTable(handle_, "results", 1, 0), 0);
  ASSERT_EQ(DsSetVarCount(handle_, 1), 0);
  ASSERT_EQ(DsSetVar(handle_, 0, "value", "", "", &number_spec), 0);
  // Opening in mode 1 succeeds even though the table exists; the refusal, 1903, comes only when
  // the header is committed.
  EXPECT_EQ(DsCommitHeader(handle_), 1);
  EXPECT_EQ(DsGetErrno(), 1903);
  ASSERT_EQ(DsCloseTable(handle_), 0);
  // The order matters for the counts: mode 2 adds one row to the three already there and gives 4,
  // then mode 3 replaces the table and leaves 1.
  for (int mode : {2, 3}) {
    ASSERT_EQ(DsOpenTable(handle_, "results", mode, 0), 0) << last_error();
    ASSERT_EQ(DsSetVarCount(handle_, 1), 0);
    ASSERT_EQ(DsSetVar(handle_, 0, "value", "", "", &number_spec), 0);
    const double v = 99;
    int result = 0;
    ASSERT_EQ(DsWriteElem(handle_, &result, 0, &number_spec, &v, 0), 0);
    // No DsCommitHeader is called here; writing the row works without it.
    ASSERT_EQ(DsWriteRow(handle_, 0), 0) << "mode " << mode << ": " << last_error();
    ASSERT_EQ(DsCloseTable(handle_), 0);
    ASSERT_EQ(DsOpenTable(handle_, "results", 0, 0), 0);
    int rows = 0;
    ASSERT_EQ(DsGetRowCount(handle_, &rows), 0);
    EXPECT_EQ(rows, mode == 2 ? 4 : 1) << "mode " << mode;
    ASSERT_EQ(DsCloseTable(handle_), 0);
  }
  // Mode 3 on a missing table is no error.
  ASSERT_EQ(DsOpenTable(handle_, "fresh", 3, 0), 0) << last_error();
  // The table is closed without any column having been defined, and that is no error either.
  ASSERT_EQ(DsCloseTable(handle_), 0);
}

TEST_F(OdbcDataset, HostileTableNamesStayNames) {
  run_sql({"CREATE TABLE victim (x INTEGER)", "INSERT INTO victim VALUES (1)"});
  open();
  // A name the legal-name test refuses never reaches the driver.
  EXPECT_EQ(DsOpenTable(handle_, "victim; DROP TABLE victim", 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1901);
  // The double quote would end a quoted identifier early; the name is refused for writing just as
  // the one above is for reading.
  EXPECT_EQ(DsOpenTable(handle_, "x\"; DROP TABLE victim; --", 1, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1901);
  EXPECT_EQ(DsDeleteTable(handle_, "victim; --", 0), 1);
  EXPECT_EQ(DsGetErrno(), 1901);
  // A legal name with blanks and a keyword is one quoted name.
  const std::string odd = "victim drop table";
  char quoted[128] = {0};
  ASSERT_EQ(DsMakeQuotedIdentifier(handle_, quoted, sizeof quoted, odd.c_str()), 0);
  EXPECT_EQ(std::string(quoted), "\"victim drop table\"");
  ASSERT_EQ(DsOpenTable(handle_, odd.c_str(), 1, 0), 0) << last_error();
  ASSERT_EQ(DsSetVarCount(handle_, 1), 0);
  const value_spec int_spec = spec_of(11);
  // The column name is a keyword as well, so the statements that create and fill the table must
  // quote it too.
  ASSERT_EQ(DsSetVar(handle_, 0, "select", "", "", &int_spec), 0);
  const int32_t v = 5;
  int result = 0;
  ASSERT_EQ(DsWriteElem(handle_, &result, 0, &int_spec, &v, 0), 0);
  ASSERT_EQ(DsWriteRow(handle_, 0), 0) << last_error();
  ASSERT_EQ(DsCloseTable(handle_), 0);
  std::vector<std::string> names = tables();
  std::sort(names.begin(), names.end());
  // Exactly two tables prove that victim was not dropped and that the odd name became one table.
  // The row read below shows that its content survived.
  EXPECT_EQ(names, (std::vector<std::string>{"victim", "victim drop table"}));
  ASSERT_EQ(DsOpenTable(handle_, "victim", 0, 0), 0) << last_error();
  EXPECT_TRUE(next_row());
}

TEST_F(OdbcDataset, QueriesRunUnchangedAndQueryBuildingFails) {
  run_sql({"CREATE TABLE t (x INTEGER)", "INSERT INTO t VALUES (4)"});
  open(0);
  // The blanks around it and the lower-case keyword do not stop the text from being taken as a
  // query. The stored 4 comes back as 8.
  ASSERT_EQ(DsOpenTable(handle_, "  select x * 2 AS twice FROM t  ", 0, 0), 0) << last_error();
  int state = 0;
  ASSERT_TRUE(next_row());
  EXPECT_EQ(number(0, &state), 8);
  ASSERT_EQ(DsCloseTable(handle_), 0);
  // A statement that yields no rows cannot serve as a table and fails with 1800.
  EXPECT_EQ(DsOpenTable(handle_, "DELETE FROM t", 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1800);
  EXPECT_EQ(last_error(), "ODBC Error : statement did not return a result set");
  EXPECT_EQ(DsBuildSqlQuery(handle_, nullptr, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1600);
  char sql[64] = {0};
  // With a usable buffer the call gets past the argument check that gave 1600 and fails for
  // another reason.
  EXPECT_EQ(DsBuildSqlQuery(handle_, sql, sizeof sql), 1);
  EXPECT_EQ(last_error(), "unable to find Microsoft Query directory");
}

TEST_F(OdbcDataset, QueryFileServesItsQueryAsTheOneTable) {
  run_sql({"CREATE TABLE t (x INTEGER)", "INSERT INTO t VALUES (3)", "INSERT INTO t VALUES (5)"});
  const std::string query_file = path_ + ".dqy";
  {
    std::FILE* f = std::fopen(query_file.c_str(), "w");
    ASSERT_TRUE(f);
    // The file has four lines ended by CR LF: a type tag, a version, the connection string and the
    // query.
    std::fprintf(f, "XLODBC  \r\n1\r\n%s\r\nSELECT SUM(x) AS total FROM t\r\n", connection_.c_str());
    // Closing flushes the text to disk before the library opens the file.
    std::fclose(f);
  }
  // Format 108 takes the path of the query file, where 109 takes a connection string.
  ASSERT_EQ(DsOpenDataset(&handle_, 108, query_file.c_str(), 0, 0, "", "", "", 5, 5, nullptr, 0, 0, 0, 0), 0)
      << last_error();
  int count = 0;
  ASSERT_EQ(DsGetTableCount(handle_, &count), 0);
  EXPECT_EQ(count, 1);
  char name[64] = {0}, description[64] = {0};
  int kind = -1;
  ASSERT_EQ(DsGetTableInfo(handle_, name, sizeof name, description, sizeof description, &kind, 0), 0);
  EXPECT_STREQ(name, "<data table>");
  // The query is reported with kind 2, like a view; its single row holds 3 + 5 = 8.
  EXPECT_EQ(kind, 2);
  ASSERT_EQ(DsOpenTable(handle_, "<data table>", 0, 0), 0) << last_error();
  int state = 0;
  ASSERT_TRUE(next_row());
  EXPECT_EQ(number(0, &state), 8);
  // TearDown removes only the database file, so the query file is deleted here.
  std::remove(query_file.c_str());
}

TEST_F(OdbcDataset, ConnectionStringComesBackWithoutPassword) {
  // The additions come before open, so the dataset is opened with them and has a password to leave
  // out.
  connection_ += ";PWD=secret;UID=someone";
  open(0);
  char text[1024] = {0};
  ASSERT_EQ(DsGetOdbcConnectString(handle_, text, sizeof text), 0);
  EXPECT_EQ(std::string(text).find("secret"), std::string::npos) << text;
}

TEST_F(OdbcDataset, LongTextsAreCutWithAWarning) {
  run_sql({"CREATE TABLE notes (body TEXT)", "INSERT INTO notes VALUES ('" + std::string(1500, 'z') + "')"});
  // The handler is a plain function pointer, so its lambda cannot capture and needs a static list.
  // A static outlives the test, hence the clear for repeated runs in one process.
  static std::vector<std::string> warnings;
  warnings.clear();
  DsSetWarningMessageHandler([](const char* text) {
    // A std::string must not be built from a null pointer, so null becomes an empty text.
    warnings.emplace_back(text ? text : "");
    return 0;
  });
  open(0);
  ASSERT_EQ(DsOpenTable(handle_, "notes", 0, 0), 0) << last_error();
  int state = 0;
  ASSERT_TRUE(next_row());
  // The 1500 stored characters come back as 1024, although the helper's buffer has room for all of
  // them.
  EXPECT_EQ(text(0, &state), std::string(1024, 'z'));
  // The handler is set without a dataset handle, so it is removed here rather than left to later
  // tests.
  DsSetWarningMessageHandler(nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "text of column 'body' cut to 1024 characters");
}

}  // namespace
