/*
 * Runs the ODBC layer against a real SQLite database through the driver manager, then checks its
 * time, message and connection-text helpers without a database. Each fixture test works on its own
 * temporary file and connection. Statements live inside the test bodies, so they are destroyed
 * before TearDown drops the connection they point to, and the file is removed last. Bound
 * variables are shared with the driver: executions read them and fetches write them.
 */
#include "libs/common/odbc/odbc_connection.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tabrix::odbc {
namespace {

// Serves both as the name looked up among the installed drivers and as the DRIVER value of the
// connection string, so it must match the registered name.
constexpr const char* kDriver = "SQLite3";

class SqliteOdbc : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a fatal failure in SetUp bypasses the test body, but TearDown still runs and has
    // to cope with a half-built fixture.
    if (!odbc_is_driver_installed(kDriver))
      GTEST_SKIP() << "SQLite's ODBC driver (packages libsqliteodbc, odbcinst) is not installed";
    // mkstemp overwrites the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/tabrix-odbc-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // Only the unique name is needed; SQLite accepts the empty file as a new database.
    close(fd);
    path_ = name;
    OdbcError err;
    conn_ = odbc_connection::open("  DRIVER=" + std::string(kDriver) + ";Database=" + path_ + "  ", false, 5, 5, err);
    ASSERT_TRUE(conn_) << err.message();
  }
  void TearDown() override {
    // The connection goes first so that the driver no longer has the file open when it is removed.
    conn_.reset();
    if (!path_.empty()) std::remove(path_.c_str());
  }
  // The ASSERT_ macros return without a value and so cannot be used in a function that returns
  // one; hence EXPECT_ here and in count_rows.
  std::unique_ptr<odbc_statement> statement() {
    OdbcError err;
    auto s = odbc_statement::open(*conn_, err);
    EXPECT_TRUE(s) << err.message();
    return s;
  }
  int count_rows(const char* table) {
    auto s = statement();
    EXPECT_TRUE(s->execute_direct(std::string("SELECT COUNT(*) FROM ") + table)) << s->error().message();
    // Starts at -1, which no COUNT(*) yields, so a fetch that delivers nothing cannot pass for an
    // empty table.
    int32_t n = -1;
    int64_t ind = 0;
    s->bind_int_column(1, &n, &ind);
    EXPECT_TRUE(s->fetch());
    return n;
  }

  std::string path_;
  std::unique_ptr<odbc_connection> conn_;
};

TEST_F(SqliteOdbc, CreateInsertWithParametersAndSelect) {
  auto s = statement();
  ASSERT_TRUE(s->execute_direct("CREATE TABLE obs (id INTEGER PRIMARY KEY, name VARCHAR(20), value DOUBLE)"))
      << s->error().message();
  ASSERT_TRUE(s->close());
  ASSERT_TRUE(s->prepare("INSERT INTO obs (id, name, value) VALUES (?, ?, ?)")) << s->error().message();
  int32_t id = 0;
  char name[21] = {0};
  double value = 0;
  // SQL_NTS marks the name as null-terminated, so texts of different lengths can be sent without
  // changing the indicator.
  int64_t id_ind = 0, name_ind = SQL_NTS, value_ind = 0;
  ASSERT_TRUE(s->bind_int_parameter(1, &id, &id_ind));
  ASSERT_TRUE(s->bind_text_parameter(2, name, 20, &name_ind));
  ASSERT_TRUE(s->bind_double_parameter(3, &value, &value_ind));
  // The quote and the semicolon in the last name would break a statement put together as text; as
  // a parameter the name must come back unchanged.
  const char* names[] = {"alpha", "beta", "o'hara; DROP obs"};
  // The parameters are bound once by address, so assigning the variables before each execute is
  // enough to insert a new row.
  for (int k = 0; k < 3; ++k) {
    id = k + 1;
    std::snprintf(name, sizeof name, "%s", names[k]);
    value = 1.5 * (k + 1);
    ASSERT_TRUE(s->execute()) << s->error().message();
  }
  ASSERT_TRUE(s->close());
  ASSERT_TRUE(s->execute_direct("SELECT id, name, value FROM obs ORDER BY id")) << s->error().message();
  EXPECT_EQ(s->column_count(), 3);
  // column_name counts from 0 while describe_column and the bind calls count from 1: index 1 here
  // is the second column, and 3 below is the third.
  EXPECT_EQ(s->column_name(1), "name");
  odbc_statement::ColumnInfo info;
  ASSERT_TRUE(s->describe_column(3, info));
  EXPECT_EQ(info.name, "value");
  EXPECT_EQ(info.label, "");
  int32_t got_id = 0;
  double got_value = 0;
  int64_t ind1 = 0, ind3 = 0;
  // Columns 1 and 3 arrive in bound variables at each fetch; column 2 stays unbound and is read
  // with get_text.
  ASSERT_TRUE(s->bind_int_column(1, &got_id, &ind1));
  ASSERT_TRUE(s->bind_double_column(3, &got_value, &ind3));
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(s->fetch());
    EXPECT_EQ(got_id, k + 1);
    EXPECT_DOUBLE_EQ(got_value, 1.5 * (k + 1));
    std::string text;
    ASSERT_TRUE(s->get_text(2, text));
    EXPECT_EQ(text, names[k]);
  }
  // fetch returns false both at the end and on failure, so the error has to be checked as well to
  // prove a normal end.
  EXPECT_FALSE(s->fetch());
  EXPECT_TRUE(s->error().ok());
  s->close();
  EXPECT_EQ(count_rows("obs"), 3);
}

TEST_F(SqliteOdbc, DriverErrorsCarryStateAndText) {
  auto s = statement();
  EXPECT_FALSE(s->execute_direct("SELECT * FROM no_such_table"));
  const OdbcError& e = s->error();
  EXPECT_EQ(e.code, kOdbcError);
  std::string state = odbc_error_state(e);
  EXPECT_EQ(state.size(), 5u) << e.argument;
  EXPECT_NE(e.message().find("no such table"), std::string::npos) << e.message();
  // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
  EXPECT_EQ(e.message().rfind("ODBC Error " + state + ": ", 0), 0u) << e.message();
}

TEST_F(SqliteOdbc, RollbackUndoesAndCommitKeeps) {
  auto s = statement();
  // The table is created before the transaction begins, so the rollback removes the row but not
  // the table, and the count is 0 instead of an error.
  ASSERT_TRUE(s->execute_direct("CREATE TABLE t (x INTEGER)"));
  s->close();
  ASSERT_TRUE(conn_->begin_transaction());
  ASSERT_TRUE(s->execute_direct("INSERT INTO t VALUES (1)"));
  s->close();
  ASSERT_TRUE(conn_->rollback());
  EXPECT_EQ(count_rows("t"), 0);
  ASSERT_TRUE(conn_->begin_transaction());
  ASSERT_TRUE(s->execute_direct("INSERT INTO t VALUES (2)"));
  s->close();
  ASSERT_TRUE(conn_->end_transaction(true));
  // One row means that only the second insert survived; an ineffective rollback would have left
  // two.
  EXPECT_EQ(count_rows("t"), 1);
}

TEST_F(SqliteOdbc, CatalogAndDriverInformation) {
  auto s = statement();
  ASSERT_TRUE(s->execute_direct("CREATE TABLE listed (x INTEGER)"));
  s->close();
  ASSERT_TRUE(s->catalog_query(3, "")) << s->error().message();
  bool found = false;
  while (s->fetch()) {
    std::string table;
    // In the ODBC table listing the catalog and schema come first, so the table name is column 3.
    s->get_text(3, table);
    found = found || table == "listed";
  }
  EXPECT_TRUE(found);
  EXPECT_FALSE(conn_->driver_name().empty());
  EXPECT_EQ(conn_->dbms_name(), "SQLite");
  EXPECT_GE(conn_->driver_odbc_version(), 3.0);
  EXPECT_NE(conn_->connection_string().find("Database="), std::string::npos);
}

TEST_F(SqliteOdbc, DateTimeAndTimestampRoundTrip) {
  auto s = statement();
  ASSERT_TRUE(s->execute_direct("CREATE TABLE events (id INTEGER, d DATE, t TIME, ts TIMESTAMP)"))
      << s->error().message();
  ASSERT_TRUE(s->close());
  ASSERT_TRUE(s->prepare("INSERT INTO events (id, d, t, ts) VALUES (?, ?, ?, ?)")) << s->error().message();
  int32_t id = 0;
  OdbcDate d;
  OdbcTime t;
  OdbcTimestamp ts;
  int64_t id_ind = 0, d_ind = 0, t_ind = 0, ts_ind = 0;
  ASSERT_TRUE(s->bind_int_parameter(1, &id, &id_ind));
  ASSERT_TRUE(s->bind_date_parameter(2, &d, &d_ind)) << s->error().message();
  ASSERT_TRUE(s->bind_time_parameter(3, &t, &t_ind)) << s->error().message();
  ASSERT_TRUE(s->bind_timestamp_parameter(4, &ts, &ts_ind)) << s->error().message();
  // The rows cover a leap day, the last second of a year, midnight and year 1.
  struct Row { OdbcDate d; OdbcTime t; OdbcTimestamp ts; } rows[] = {
      {{2024, 2, 29}, {23, 59, 58}, {1999, 12, 31, 23, 59, 59, 0}},
      {{1, 1, 1}, {0, 0, 0}, {2001, 1, 1, 0, 0, 0, 0}},
  };
  for (int k = 0; k < 2; ++k) {
    id = k;
    d = rows[k].d;
    t = rows[k].t;
    ts = rows[k].ts;
    ASSERT_TRUE(s->execute()) << s->error().message();
  }
  id = 2;
  // The NULL indicator overrides the buffers, which still hold the values of the second row.
  d_ind = t_ind = ts_ind = SQL_NULL_DATA;
  ASSERT_TRUE(s->execute()) << s->error().message();
  ASSERT_TRUE(s->close());

  ASSERT_TRUE(s->execute_direct("SELECT d, t, ts FROM events ORDER BY id")) << s->error().message();
  // The variables that fed the insert now receive the results, which is why the expected values
  // are compared with rows.
  ASSERT_TRUE(s->bind_date_column(1, &d, &d_ind));
  ASSERT_TRUE(s->bind_time_column(2, &t, &t_ind));
  ASSERT_TRUE(s->bind_timestamp_column(3, &ts, &ts_ind));
  for (const Row& r : rows) {
    ASSERT_TRUE(s->fetch()) << s->error().message();
    EXPECT_EQ(d.year, r.d.year);
    EXPECT_EQ(d.month, r.d.month);
    EXPECT_EQ(d.day, r.d.day);
    EXPECT_EQ(t.hour, r.t.hour);
    EXPECT_EQ(t.minute, r.t.minute);
    EXPECT_EQ(t.second, r.t.second);
    EXPECT_EQ(ts.year, r.ts.year);
    EXPECT_EQ(ts.month, r.ts.month);
    EXPECT_EQ(ts.day, r.ts.day);
    EXPECT_EQ(ts.hour, r.ts.hour);
    EXPECT_EQ(ts.minute, r.ts.minute);
    EXPECT_EQ(ts.second, r.ts.second);
  }
  // The row with id 2 sorts last; its indicators are checked because the buffers carry no meaning
  // for NULL.
  ASSERT_TRUE(s->fetch());
  EXPECT_EQ(d_ind, SQL_NULL_DATA);
  EXPECT_EQ(ts_ind, SQL_NULL_DATA);
  EXPECT_FALSE(s->fetch());
}

// Sets TZ for one test and restores it.
class LocalZone {
 public:
  explicit LocalZone(const char* tz) {
    // The old value is copied because setenv may invalidate the pointer from getenv; had_ tells an
    // unset TZ from an empty one.
    if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
    setenv("TZ", tz, 1);
    // Makes the C library take up the changed TZ.
    tzset();
  }
  ~LocalZone() {
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

// Noon on 1 July in the EST5EDT zone is 16:00 UTC, and 12:30 on 15 January is 17:30 UTC. The case
// expecting -1 is the second before the epoch, a value mktime also returns on failure, so success
// must be reported separately from the result.
TEST(OdbcTimestampToTime, LocalTimeToEpochSeconds) {
  // Expected values from Python's calendar.timegm of the UTC times.
  struct Case { const char* tz; OdbcTimestamp ts; int64_t seconds; } cases[] = {
      {"UTC0", {2001, 1, 1, 0, 0, 0, 0}, 978307200},
      {"UTC0", {2001, 1, 1, 0, 0, 0, 999999999}, 978307200},  // the fraction is ignored
      {"UTC0", {1969, 12, 31, 23, 59, 59, 0}, -1},
      {"EST5EDT,M3.2.0,M11.1.0", {2024, 7, 1, 12, 0, 0, 0}, 1719849600},  // summer time, UTC-4
      {"EST5EDT,M3.2.0,M11.1.0", {2024, 1, 15, 12, 30, 0, 0}, 1705339800},  // winter, UTC-5
  };
  for (const auto& c : cases) {
    // Constructed per case, so the zone is restored after each one, also when the ASSERT leaves
    // the test early.
    LocalZone zone(c.tz);
    int64_t got = 0;
    ASSERT_TRUE(odbc_timestamp_to_time(c.ts, got)) << c.tz << " " << c.ts.year;
    EXPECT_EQ(got, c.seconds) << c.tz << " " << c.ts.year;
  }
}

TEST(OdbcConnect, FailureMessageIsReadable) {
  OdbcError err;
  auto c = odbc_connection::open("DRIVER=NoSuchDriverHere;PWD=hunter2", false, 5, 5, err);
  EXPECT_FALSE(c);
  EXPECT_EQ(err.code, kOdbcError);
  std::string m = err.message();
  EXPECT_EQ(m.rfind("ODBC Error ", 0), 0u) << m;
  EXPECT_EQ(m.find("hunter2"), std::string::npos) << m;
  // Two colons with a blank between them would betray an empty part in the composed message.
  EXPECT_EQ(m.find(": :"), std::string::npos) << m;
  EXPECT_EQ(OdbcError({kOdbcError, "unable to connect to driver"}).message(), "ODBC Error: unable to connect to driver");
  EXPECT_EQ(odbc_error_state(OdbcError{kOdbcError, "unable to connect to driver"}), "");
  EXPECT_EQ(OdbcError({kOdbcError, "42S02;Table not found"}).message(), "ODBC Error 42S02: Table not found");
  EXPECT_EQ(odbc_error_state(OdbcError{kOdbcError, "42S02;Table not found"}), "42S02");
}

TEST(OdbcText, ConnectionTextsAndMasking) {
  EXPECT_EQ(odbc_connection_text("  DRIVER=SQLite3;Database=x.db "), "DRIVER=SQLite3;Database=x.db");
  // The key matches in mixed case, the blank before the equals sign stays, and everything after
  // that sign up to the next semicolon or the end is replaced.
  EXPECT_EQ(odbc_masked_connection_string("DSN=a;UID=bob;PWD=hunter2;Password = x"), "DSN=a;UID=bob;PWD=***;Password =***");
}

}  // namespace
}  // namespace tabrix::odbc
