// SAS transport files through the exported interface: files another program wrote, members
// written, replaced and deleted, blank padding, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "libs/tabrixio/interface/tests/stats_test_support.h"

namespace tabrixio_test {
namespace {

using rows_t = std::vector<text_row>;

// Lists the member names in the order the dataset reports them, opening the file with mode 0,
// which is for reading. A failed open yields an empty list, so a comparison with expected names
// fails instead of using a null handle.
std::vector<std::string> members(const std::string& path) {
  std::vector<std::string> out;
  DsHandle h = nullptr;
  if (DsOpenDataset(&h, 103, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0)) return out;
  int count = 0;
  DsGetTableCount(h, &count);
  for (int i = 0; i < count; ++i) {
    char name[64] = {}, description[64] = {};
    int kind = 0;
    DsGetTableInfo(h, name, sizeof name, description, sizeof description, &kind, i);
    out.push_back(name);
  }
  DsCloseDataset(h);
  return out;
}

TEST(XptRead, FilesOfAnotherProgram) {
  EXPECT_EQ(members(sample_path("haven.xpt")), (std::vector<std::string>{"PEOPLE"}));
  read_table t;
  // The lower-case name must find the member listed above as PEOPLE, so the lookup has to ignore
  // case.
  ASSERT_TRUE(read_table_named(sample_path("haven.xpt"), "people", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"ID", "NAME", "X", "BORN"}));
  // A missing number and a missing date come back as "NA", while a blank text comes back as an
  // empty string.
  EXPECT_EQ(t.rows, (rows_t{{"1", "alpha", "1.5", "2000-01-01"}, {"2", "beta", "NA", "1960-01-01"}, {"3", "", "-2.25", "NA"}}));
  // Three one-byte texts in one record: the blank padding after them is no data.
  read_table chars;
  ASSERT_TRUE(read_table_named(sample_path("chars.xpt"), "CHARS", chars)) << last_error();
  EXPECT_EQ(chars.rows, (rows_t{{"a"}, {"b"}, {"c"}}));
}

struct member_def {
  const char* name;
  std::vector<column_def> columns;
  rows_t rows;
};

// Runs the whole writing sequence for one member: open, table, column count, columns, rows, close.
// The flag ok keeps the first failure and skips the writing steps after it. Callers read
// DsGetErrno afterwards, so they rely on the final close leaving that error number in place.
bool write_member(const std::string& path, int disposition, int mode, const member_def& m) {
  DsHandle h = nullptr;
  if (DsOpenDataset(&h, 103, path.c_str(), disposition, 1, "", "", "", 0, 0, nullptr, 0, 0, 0, 0)) return false;
  bool ok = DsOpenTable(h, m.name, mode, 0) == 0 && DsSetVarCount(h, static_cast<int>(m.columns.size())) == 0;
  for (size_t i = 0; ok && i < m.columns.size(); ++i) {
    value_spec spec;
    spec.type = m.columns[i].type;
    spec.width = m.columns[i].width;
    ok = DsSetVar(h, static_cast<int>(i), m.columns[i].name.c_str(), m.columns[i].label.c_str(), "", &spec) == 0;
  }
  for (const auto& row : m.rows) {
    for (size_t i = 0; ok && i < row.size(); ++i) {
      int result = 0;
      const bool missing = row[i] == "NA";
      value_spec spec;
      // Text is passed with the length of the value, not the width of the column: "xy" for a
      // column of width 5 goes in with width 2.
      if (m.columns[i].type == 1 || m.columns[i].type == 2) {
        spec.type = 2;
        spec.width = static_cast<int>(row[i].size());
        ok = DsWriteElem(h, &result, static_cast<int>(i), &spec, row[i].c_str(), missing) == 0;
      } else {
        const int t = m.columns[i].type;
        // The source type says how to read the double. A type 26 column gets its values as type
        // 30, so 715509 is taken as a day number; a type 7 column gets them as type 20 and leaves
        // the narrowing to the library.
        spec.type = t >= 24 && t <= 32 ? 30 : 20;  // dates as day numbers
        // std::stod would throw on "NA", so a missing value sends 0 together with the missing
        // flag.
        const double v = missing ? 0 : std::stod(row[i]);
        ok = DsWriteElem(h, &result, static_cast<int>(i), &spec, &v, missing) == 0;
      }
    }
    ok = ok && DsWriteRow(h, -1) == 0;
  }
  ok = ok && DsCloseTable(h) == 0;
  // The close stands before ok in the condition, so the handle is released even when an earlier
  // step failed.
  return DsCloseDataset(h) == 0 && ok;
}

TEST(XptWrite, MembersAreAppendedReplacedAndDeleted) {
  const std::string path = temp_path("written.xpt");
  std::filesystem::remove(path);
  const member_def first{"first", {{"a", 20, 0, "Label of a"}, {"s", 2, 5}, {"k", 7}}, {{"1.5", "xy", "3"}, {"NA", "NA", "-4"}}};
  const member_def second{"second", {{"x", 20}}, {{"10"}, {"20"}, {"30"}}};
  const member_def third{"third", {{"t", 2, 3}}, {{"abc"}}};
  // Disposition 3 starts a new file; the later calls use 0 to open that same file and append to
  // it.
  ASSERT_TRUE(write_member(path, 3, 1, first)) << last_error();
  ASSERT_TRUE(write_member(path, 0, 1, second)) << last_error();
  ASSERT_TRUE(write_member(path, 0, 1, third)) << last_error();
  // Table mode 1 refuses a name that is already present, and the listing below shows that the
  // refused attempt left the three members as they were.
  EXPECT_FALSE(write_member(path, 0, 1, second));
  EXPECT_EQ(DsGetErrno(), 1903);
  EXPECT_EQ(members(path), (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
  // A transport file consists of 80-byte records, so the padding must bring the size to a multiple
  // of 80.
  EXPECT_EQ(read_file(path).size() % 80, 0u);

  read_table t;
  ASSERT_TRUE(read_table_named(path, "FIRST", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"A", "S", "K"}));
  // The text written as missing returns as an empty string, because the format stores missing text
  // as blanks; the missing number survives as "NA".
  EXPECT_EQ(t.rows, (rows_t{{"1.5", "xy", "3"}, {"NA", "", "-4"}}));
  ASSERT_TRUE(read_table_named(path, "second", t));
  EXPECT_EQ(t.rows, (rows_t{{"10"}, {"20"}, {"30"}}));


  // Deleting the middle member moves the last one down.
  const size_t before = read_file(path).size();
  DsHandle h = nullptr;
  ASSERT_EQ(DsOpenDataset(&h, 103, path.c_str(), 0, 1, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0);
  ASSERT_EQ(DsDeleteTable(h, "SECOND", 0), 0) << last_error();
  // A second delete of the same name must fail with 1902 even though the last argument is 0.
  EXPECT_EQ(DsDeleteTable(h, "SECOND", 0), 1);
  EXPECT_EQ(DsGetErrno(), 1902);
  DsCloseDataset(h);
  EXPECT_LT(read_file(path).size(), before);
  EXPECT_EQ(members(path), (std::vector<std::string>{"FIRST", "THIRD"}));
  ASSERT_TRUE(read_table_named(path, "THIRD", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"abc"}}));

  // Mode 3 replaces a member of that name.
  ASSERT_TRUE(write_member(path, 0, 3, member_def{"first", {{"n", 9}}, {{"7"}}})) << last_error();
  // The replacement is stored at the end, so FIRST now follows THIRD instead of keeping its old
  // place.
  EXPECT_EQ(members(path), (std::vector<std::string>{"THIRD", "FIRST"}));
  ASSERT_TRUE(read_table_named(path, "FIRST", t));
  EXPECT_EQ(t.rows, (rows_t{{"7"}}));
}

TEST(XptWrite, DatesAndShortNumbers) {
  const std::string path = temp_path("dates.xpt");
  // The two day numbers lie 14610 apart: 40 years of 365 days plus 10 leap days, which takes
  // 1960-01-01 to 2000-01-01.
  ASSERT_TRUE(write_member(path, 3, 1, member_def{"d", {{"day", 26}, {"small", 7}}, {{"715509", "100"}, {"730119", "-3"}}}));
  read_table t;
  ASSERT_TRUE(read_table_named(path, "D", t)) << last_error();
  EXPECT_EQ(t.rows, (rows_t{{"1960-01-01", "100"}, {"2000-01-01", "-3"}}));
  const std::string bytes = read_file(path);
  // The 1960-01-01 date is an IBM zero; a 3-byte number follows it.
  const size_t data = bytes.find("HEADER RECORD*******OBS") + 80;
  EXPECT_EQ(bytes.substr(data, 8), std::string(8, '\0'));
  // The first byte 0x42 is the exponent 64 + 2, so the fraction 0x64 / 256 times 16^2 gives 100.
  // The length 3 is passed explicitly because the last byte is zero and would otherwise end the
  // string.
  EXPECT_EQ(bytes.substr(data + 8, 3), std::string("\x42\x64\x00", 3));  // 100 = 0x64 * 16^0

  // pandas reads an IBM zero as 16^-65, hence the rounding.
  const std::string out = run_python("d = pd.read_sas('" + path + "', format='xport').round(6)\nprint(d.to_csv(index=False), end='')\n");
  if (out == "SKIP\n") GTEST_SKIP() << "pandas is not installed";
  EXPECT_EQ(out, "DAY,SMALL\n0.0,100.0\n14610.0,-3.0\n");  // SAS dates count days from 1960
}

TEST(XptRead, Refusals) {
  const std::string path = temp_path("bad.xpt");
  // The file has the size of one full record but the wrong content, so the header check has to
  // refuse it and not a length check.
  write_file(path, std::string(80, 'x'));
  DsHandle h = nullptr;
  EXPECT_EQ(DsOpenDataset(&h, 103, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1500);
  ASSERT_EQ(DsOpenDataset(&h, 103, sample_path("haven.xpt").c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0);
  EXPECT_EQ(DsOpenTable(h, "<data table>", 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1912);
  // The same handle is used after a refused open and must report the error of this call, 1902, not
  // the earlier 1912.
  EXPECT_EQ(DsOpenTable(h, "nobody", 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1902);
  DsCloseDataset(h);
  // The name has 11 characters, more than the 8 a transport variable name can hold.
  EXPECT_FALSE(write_member(temp_path("names.xpt"), 3, 1, member_def{"m", {{"toolongname", 20}}, {}}));
  EXPECT_EQ(DsGetErrno(), 1908);
  const std::string good = read_file(sample_path("haven.xpt"));
  // Steps of 40 cut the file both between records and in the middle of one, starting with an empty
  // file.
  for (size_t n = 0; n < good.size(); n += 40) {
    write_file(path, good.substr(0, n));
    read_table t;
    read_table_named(path, "PEOPLE", t);  // an error or fewer rows, never a crash
  }
}

}  // namespace
}  // namespace tabrixio_test

namespace tabrixio_test {
namespace {

TEST(SasOleDb, NoProviderHere) {
  const std::string folder = temp_path("");
  // One byte of content is enough, since no case expects the file to be parsed.
  for (const char* name : {"class.sas7bdat", "CLASS.SD2", "a.sd2"}) std::ofstream(folder + name) << "x";
  struct open_case {
    std::string name;
    int disposition, mode, error;
  };
  // The cases fix the order of the checks: creating or writing gives 1900 even for an existing
  // file, a missing file 104, a missing folder 105, and 2201 is left for an existing file opened
  // for reading.
  const open_case cases[] = {{folder + "class.sas7bdat", 0, 0, 2201}, {folder + "CLASS.SD2", 0, 0, 2201},
                             {folder + "absent.sas7bdat", 0, 0, 104}, {"absent-here.sas7bdat", 0, 0, 104},
                             {"/no/such/folder/x.sas7bdat", 0, 0, 105},
                             {folder + "class.sas7bdat", 1, 0, 1900},  {folder + "class.sas7bdat", 0, 1, 1900}};
  for (const auto& c : cases) {
    DsHandle h = nullptr;
    EXPECT_EQ(DsOpenDataset(&h, 122, c.name.c_str(), c.disposition, c.mode, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
    EXPECT_EQ(DsGetErrno(), c.error) << c.name;
    EXPECT_EQ(h, nullptr);
  }
  char message[200];
  int length = 0;
  // No address for a handle is given, yet the call must still get as far as the provider check,
  // whose message is read next.
  DsOpenDataset(nullptr, 122, (folder + "a.sd2").c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0);
  DsGetErrMsg(message, sizeof message, &length);
  EXPECT_EQ(std::string(message), "OLEDB Driver 'SAS.LocalProvider' is not installed.");
}

}  // namespace
}  // namespace tabrixio_test
