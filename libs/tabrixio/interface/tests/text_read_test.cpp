// Reading text and CSV files through the exported interface. The expected values of the sample
// CSV were read once with pandas (read_csv, the amount column through to_numeric with coerce,
// which is what this library's default of turning bad fields into NA does); unquoted fields
// lose their surrounding blanks here where pandas keeps them.
#include <gtest/gtest.h>

#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/interface/tests/text_driver.h"

namespace tabrixio_test {
namespace {

// Small text files are written to temporary paths, opened through the exported interface, and
// their names, classes, rows and error codes compared with expected ones. Most tests go through
// read_text_table, which opens, reads and hands back a whole table in one call. The OpenTextTable
// fixture keeps one handle open instead, so that counting, seeking, aborting and heading
// attributes can be tried step by step on the same table. Failures are checked twice: the number
// through DsGetErrno and the text through last_error, which puts that number in front of the
// message.
const char kSampleCsv[] =
    "id,name,when,amount\r\n"
    "1,\"Smith, John\",2024-01-15,10.5\r\n"
    "2,\"Line\nbreak\",2024-02-29,NA\r\n"
    "3,plain,2024-03-01,\r\n"
    "4,\"He said \"\"hi\"\"\",2024-12-31,abc\r\n"
    "5, spaced ,2025-01-01,-3.25\r\n"
    "6,x,2025-01-02,1e3\r\n"
    "7,y,2025-01-03,0.125\r\n"
    "8,z,2025-01-04,7\r\n"
    "9,w,2025-01-05,8\r\n"
    "10,v,2025-01-06,9\r\n"
    "11,u,2025-01-07,10\r\n"
    "12,short,2025-01-08\r\n";

TEST(TextRead, CsvMatchesPandas) {
  const std::string path = temp_path("sample.csv");
  write_file(path, kSampleCsv);
  read_table t;
  ASSERT_TRUE(read_text_table(path, "", t)) << last_error();
  EXPECT_EQ(t.heading_rows, 1);
  EXPECT_EQ(t.names, (std::vector<std::string>{"id", "name", "when", "amount"}));
  // The amount column is still numeric although it holds NA, an empty field and abc; with the
  // default options those three cells become missing instead of turning the column into text.
  EXPECT_EQ(t.classes, (std::vector<int>{2, 1, 3, 2}));
  const std::vector<std::vector<std::string>> expected = {
      {"1", "Smith, John", "2024-01-15", "10.5"}, {"2", "Line\nbreak", "2024-02-29", "NA"},
      {"3", "plain", "2024-03-01", "NA"},        {"4", "He said \"hi\"", "2024-12-31", "NA"},
      {"5", "spaced", "2025-01-01", "-3.25"},    {"6", "x", "2025-01-02", "1000"},
      {"7", "y", "2025-01-03", "0.125"},         {"8", "z", "2025-01-04", "7"},
      {"9", "w", "2025-01-05", "8"},             {"10", "v", "2025-01-06", "9"},
      {"11", "u", "2025-01-07", "10"},           {"12", "short", "2025-01-08", "NA"},
  };
  // Row 12 has only three fields, so its amount is missing rather than an error, and 1e3 comes
  // back as 1000 because the driver renders numbers in shortest form.
  EXPECT_EQ(t.rows, expected);
  EXPECT_NE(t.open_info.find("delim=comma"), std::string::npos) << t.open_info;
  EXPECT_NE(t.open_info.find("colhead=1"), std::string::npos) << t.open_info;
}

}  // namespace
}  // namespace tabrixio_test

namespace tabrixio_test {
namespace {

// Small files whose layout is guessed (or given) and their rows as the driver renders them.
TEST(TextRead, GuessedAndGivenLayouts) {
  // Empty options leave the layout to be guessed. In given.txt, skip=1 drops the first line, the
  // names option replaces the heading v,w, the blank line gives no row and the text after # is cut
  // off, which leaves 1,2 and 3,4. In ctrlz.csv the line holding only the byte 0x1A gives no row,
  // but the 2 after it is still read.
  struct Case {
    const char* name;
    const char* bytes;
    const char* options;
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {"tabs.txt", "a\tb\n1\t2\n3\t4\n5\t6\n", "", {"a", "b"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
      {"noheader.txt", "1,2\n3,4\n5,6\n", "", {"Series01", "Series02"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
      {"spaces.txt", "x   y\n 1  2\n 3  4\n 5  6\n", "", {"x", "y"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
      {"semi.txt", "p;q\n1;x\n2;y\n3;z\n", "delim=;", {"p", "q"}, {{"1", "x"}, {"2", "y"}, {"3", "z"}}},
      {"given.txt", "# c\nv,w\n1,2\n\n3,4 # tail\n", "skip=1, comment=#, names=(first, second)",
       {"first", "second"}, {{"1", "2"}, {"3", "4"}}},
      {"obs.csv", "k\n1\n2\n3\n4\n5\n", "firstobs=2, lastobs=4", {"k"}, {{"2"}, {"3"}, {"4"}}},
      {"dot.csv", "u,v\n1,.\n.,2\n3,.\n4,5\n", "", {"u", "v"}, {{"1", "NA"}, {"NA", "2"}, {"3", "NA"}, {"4", "5"}}},
      {"trail.csv", "a,b,c\n1,2,\n3,4,\n5,6,7\n", "", {"a", "b", "c"}, {{"1", "2", "NA"}, {"3", "4", "NA"}, {"5", "6", "7"}}},
      {"nolineend.csv", "a\n1\n2", "", {"a"}, {{"1"}, {"2"}}},
      {"ctrlz.csv", "a\n1\n\x1a\n2\n", "", {"a"}, {{"1"}, {"2"}}},
      {"twoheads.csv", "first,second\nname,name\n1,2\n3,4\n5,6\n", "colhead=2",
       {"first name", "second name"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
      // Decimal commas: given (the semicolons are then found), or seen in the values.
      {"euro.csv", "a;b\n1,5;1.234,5\n2,25;2\n3;-0,5\n", "fpoint=comma", {"a", "b"},
       {{"1.5", "1234.5"}, {"2.25", "2"}, {"3", "-0.5"}}},
      {"euro_given.csv", "a;b\n1,234;1.000\n2;3\n", "fpoint=comma, delim=;", {"a", "b"}, {{"1.234", "1000"}, {"2", "3"}}},
      {"euro_seen.txt", "x;y\n1,5;1.234,5\n2,5;3\n", "delim=;", {"x", "y"}, {{"1.5", "1234.5"}, {"2.5", "3"}}},
      {"thousands.csv", "n\n\"1,234\"\n\"12,345.5\"\n7\n", "", {"n"}, {{"1234"}, {"12345.5"}, {"7"}}},
  };
  // With a decimal comma the period groups thousands, so 1.234,5 is 1234.5 and 1.000 is 1000; with
  // a decimal point the roles swap and the quoted 12,345.5 is 12345.5. The open info is printed on
  // a mismatch because it shows which layout was settled on.
  for (const Case& c : cases) {
    const std::string path = temp_path(c.name);
    write_file(path, c.bytes);
    read_table t;
    ASSERT_TRUE(read_text_table(path, c.options, t)) << c.name << " " << last_error();
    EXPECT_EQ(t.names, c.names) << c.name << " " << t.open_info;
    EXPECT_EQ(t.rows, c.rows) << c.name << " " << t.open_info;
  }
}

// A heading "a", thirty numbers and one last line.
std::string numbers_then(const std::string& last) {
  std::string s = "a\n";
  for (int i = 1; i <= 30; ++i) s += std::to_string(i) + "\n";
  return s + last + "\n";
}

// Open and read failures with their messages.
TEST(TextRead, Failures) {
  // The bytes are a std::string, not a C string, because the UTF-16 sample contains zero bytes and
  // needs its explicit length of 6.
  struct Case {
    const char* name;
    std::string bytes;
    const char* options;
    int code;
    const char* message;
  } cases[] = {
      {"skipfar.txt", "1\n2\n", "skip=5", 1925, "illegal file option settings: skip option exceeds file size (2 lines)"},
      {"utf16.txt", std::string("\xFF\xFE" "a\0b\0", 6), "", 1930, "file 'utf16.txt' uses an unsupported text format"},
      {"badfield.csv", numbers_then("x"), "badfield=error", 1917, "bad data field 'x' (line 32, col 1)"},
      {"shortrow.csv", "a,b\n1,2\n3\n", "eoltype=error", 1916, "unexpected end of line in '%' (line 3)"},
      {"longline.txt", std::string(1100000, 'x'), "", 1914, "maximum line length exceeded (file may not have line breaks)"},
  };
  for (const Case& c : cases) {
    const std::string path = temp_path(c.name);
    write_file(path, c.bytes);
    read_table t;
    EXPECT_FALSE(read_text_table(path, c.options, t)) << c.name;
    EXPECT_EQ(DsGetErrno(), c.code) << c.name;
    // A % in an expected message stands for the full temporary path, which is known only at run
    // time. The shortrow message carries that path, while the utf16 message names the bare file
    // and is compared as it stands.
    std::string want = c.message;
    const size_t mark = want.find('%');
    if (mark != std::string::npos) want.replace(mark, 1, path);
    EXPECT_EQ(last_error(), std::to_string(c.code) + ": " + want) << c.name;
  }
  // A missing file already fails when the dataset is opened, before there is a table to open.
  DsHandle h = nullptr;
  EXPECT_EQ(DsOpenDataset(&h, 113, temp_path("missing.txt").c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 104);
}

// Holds one dataset with a table open for reading; open has to be called first in each test, since
// the other helpers work on h_.
class OpenTextTable : public ::testing::Test {
 protected:
  void open(const std::string& bytes, const std::string& options = "") {
    // Naming the file after the running test keeps the tests of this fixture from overwriting each
    // other's samples.
    path_ = temp_path(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".csv");
    write_file(path_, bytes);
    ASSERT_EQ(DsOpenDataset(&h_, -1, path_.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 0) << last_error();
    ASSERT_EQ(DsOpenTable(h_, options.c_str(), 0, 0), 0) << last_error();
  }
  void TearDown() override {
    DsCloseDataset(h_);
    // The handler is set without a dataset handle, so one left installed would also act on later
    // tests. TearDown runs even when an assertion has ended the test body early.
    DsSetStatusMessageHandler(nullptr);
  }
  // Reads a cell of the current row as a number; a missing value comes back as -999, which none of
  // the samples contains.
  double number(int column) {
    value_spec spec;
    spec.type = 20;
    double v = -1;
    int result = 0, state = 0;
    EXPECT_EQ(DsReadElem(h_, &result, column, &spec, &v, &state), 0);
    return state == 0 ? v : -999;
  }
  std::string path_;
  DsHandle h_ = nullptr;
};

TEST_F(OpenTextTable, RowCountSeekAndSecondOpen) {
  open("n\n10\n20\n30\n40\n");
  int rows = 0;
  ASSERT_EQ(DsGetRowCount(h_, &rows), 0);
  EXPECT_EQ(rows, 4);
  int more = 0;
  // Counting the rows must not use them up: the first read after it still delivers 10.
  ASSERT_EQ(DsReadRow(h_, &more), 0);
  EXPECT_EQ(more, 1);
  EXPECT_EQ(number(0), 10);
  // One dataset holds one open table at a time, so a second open is refused and the first table
  // stays usable.
  EXPECT_EQ(DsOpenTable(h_, "", 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 1904);
  // Row positions count from 0, so seeking to 2 among 10, 20, 30, 40 makes the next read deliver
  // 30. The handle is cast to the library's own Dataset class to reach seek_row.
  reinterpret_cast<tabrix::io::Dataset*>(h_)->seek_row(2);
  ASSERT_EQ(DsReadRow(h_, &more), 0);
  EXPECT_EQ(number(0), 30);
  ASSERT_EQ(DsCloseTable(h_), 0);
  // Once the table is closed, questions about its columns fail, while the dataset stays open until
  // TearDown.
  EXPECT_EQ(DsGetVarCount(h_, &rows), 1);
  EXPECT_EQ(DsGetErrno(), 1905);
}

// A nonzero result from the status handler asks the running operation to stop.
int stop_at_once(const char*) { return 1; }

TEST_F(OpenTextTable, AnAbortedRowCountIsReportedNotTruncated) {
  std::string bytes = "n\n";
  for (int i = 0; i < 200000; ++i) bytes += std::to_string(i) + "\n";
  open(bytes);
  // Installed only after open, so that it can stop the row count but not the opening. The 200000
  // lines make the count long enough to be interrupted.
  DsSetStatusMessageHandler(stop_at_once);
  int rows = -1;
  EXPECT_EQ(DsGetRowCount(h_, &rows), 1);
  EXPECT_EQ(DsGetErrno(), 902);
}

TEST_F(OpenTextTable, HeadingRowsAndAttributes) {
  open("Name,id,price\nUnit,,USD\nName,id,price\nx,1,2.5\ny,2,3.5\nz,3,4.5\n", "colhead=3, namepos=firstatt");
  char name[64], value[64];
  // With namepos=firstatt the first cell of a heading row names the attribute, so Unit is the name
  // and USD the value for column 2. Column 0 supplied the name and therefore has an empty value.
  ASSERT_EQ(DsGetVarAtt(h_, 2, 1, name, sizeof name, value, sizeof value), 0);
  EXPECT_STREQ(name, "Unit");
  EXPECT_STREQ(value, "USD");
  ASSERT_EQ(DsGetVarAtt(h_, 0, 1, name, sizeof name, value, sizeof value), 0);
  EXPECT_STREQ(value, "");
  // An attribute number beyond the heading rows is no error: the call succeeds and returns an
  // empty name.
  ASSERT_EQ(DsGetVarAtt(h_, 0, 7, name, sizeof name, value, sizeof value), 0);
  EXPECT_STREQ(name, "");
}

}  // namespace
}  // namespace tabrixio_test

namespace tabrixio_test {
namespace {

// Fixed-width text, with the column breaks found from the data and given as column ranges.
// Expected values read once with pandas read_fwf (inferred and explicit colspecs agree).
TEST(TextRead, FixedWidthMatchesPandas) {
  const std::string path = temp_path("fixed.txt");
  // The value field spans positions 9 to 15 and the date starts at 18, inside the range 16-27. On
  // the fig line positions 9 to 15 are blank, which must give a missing number and not shift the
  // date.
  write_file(path,
             "name      value  when\n"
             "apple      1.50  2024-01-02\n"
             "banana    12.25  2024-01-03\n"
             "cherry   100.00  2024-01-04\n"
             "fig              2024-01-05\n");
  const std::vector<std::vector<std::string>> expected = {{"apple", "1.5", "2024-01-02"},
                                                          {"banana", "12.25", "2024-01-03"},
                                                          {"cherry", "100", "2024-01-04"},
                                                          {"fig", "NA", "2024-01-05"}};
  // Found breaks and given ranges have to agree. The .2 in 9-15.2 does not rescale a number that
  // has its own decimal point: 1.50 stays 1.5.
  for (const char* options : {"fieldtype=fixed", "rformat=\"name $ 1-8 value 9-15.2 when 16-27\", colhead=1"}) {
    read_table t;
    ASSERT_TRUE(read_text_table(path, options, t)) << options << " " << last_error();
    EXPECT_EQ(t.names, (std::vector<std::string>{"name", "value", "when"})) << options << " " << t.open_info;
    EXPECT_EQ(t.classes, (std::vector<int>{1, 2, 3})) << options;
    EXPECT_EQ(t.rows, expected) << options << " " << t.open_info;
  }
}

TEST(TextRead, LongFieldsAreKeptWhole) {
  const std::string path = temp_path("long.csv");
  // Far longer than an ordinary field, yet below the 1100000 characters that the longline failure
  // case rejects.
  const std::string big(100000, 'w');
  write_file(path, "a,b\n" + big + ",1\nx,2\ny,3\n");
  read_table t;
  ASSERT_TRUE(read_text_table(path, "", t)) << last_error();
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0][0], big);
}

}  // namespace
}  // namespace tabrixio_test
