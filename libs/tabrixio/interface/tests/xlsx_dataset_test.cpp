// Spreadsheet datasets through the exported interface: workbooks written by spreadsheet
// programs, what is written read back by this library and by openpyxl, the open options and the
// column analysis.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "libs/common/errors/db_exception.h"
#include "libs/tabrixio/spreadsheet/xl_set.h"
#include "libs/tabrixio/interface/tabrixio.h"
#include "libs/tabrixio/spreadsheet/tests/python_runner.h"
#include "libs/tabrixio/interface/tests/spreadsheet_driver.h"

namespace tabrixio_test {
namespace {

namespace fs = std::filesystem;

// Workbooks are written through the interface and read back as texts, and samples made by other
// programs are read the same way, with code 121 for xlsx, 115 for xls, and 118 for wk1 and, when
// reading, for the other two as well. Where openpyxl or xlrd is installed, a script run through
// run_python prints what that library sees, and its output is compared word for word; without it a
// test skips after its own checks have run. The process id in the script name keeps parallel runs
// apart. Tests of warnings share one list, which has to be emptied before each use.
std::string run_python(const std::string& script) {
  return run_python_script(script, temp_path("tbx_script_" + std::to_string(getpid()) + ".py"));
}

TEST(XlsxDataset, ListsTheSheetsOfAWorkbook) {
  workbook_tables t;
  ASSERT_TRUE(list_workbook(121, spreadsheet_data("deaths.xlsx"), t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"arts", "other"}));
  EXPECT_EQ(t.descriptions, (std::vector<std::string>{"Sheet", "Sheet"}));
  EXPECT_EQ(t.default_table, 1);  // the active sheet
}

TEST(XlsxDataset, ReadsARangeOfAWorkbookWrittenBySpreadsheetSoftware) {
  // Values as openpyxl reads them (data_only) from the same file.
  for (const int code : {121, 118}) {
    read_table t;
    ASSERT_TRUE(read_sheet(code, spreadsheet_data("deaths.xlsx"), "range=arts!A5:F15", t)) << last_error();
    EXPECT_EQ(t.heading_rows, 1);
    EXPECT_EQ(t.names, (std::vector<std::string>{"Name", "Profession", "Age", "Has kids", "Date of birth",
                                                 "Date of death"}));
    // Has kids is a logical column, which arrives as a number with 1 for true and 0 for false.
    EXPECT_EQ(t.classes, (std::vector<int>{1, 1, 2, 2, 3, 3}));
    ASSERT_EQ(t.rows.size(), 10u);
    EXPECT_EQ(t.rows[0], (std::vector<std::string>{"David Bowie", "musician", "69", "1", "1947-01-08", "2016-01-10"}));
    EXPECT_EQ(t.rows[5], (std::vector<std::string>{"Alan Rickman", "actor", "69", "0", "1946-02-21", "2016-01-14"}));
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break the b of bor would become part of \xa1.
    EXPECT_EQ(t.rows[8][0], "Zsa Zsa G\xc3\xa1" "bor");
    // The open info gives the range back in absolute form. Its first 21 characters are compared,
    // which is exactly the length of that part, and the settings after it are left open.
    EXPECT_EQ(t.open_info.substr(0, 21), "range=arts!$A$5:$F$15");
  }
}

TEST(XlsxDataset, ReadsASheetByName) {
  read_table t;
  // A bare word in the options selects the sheet of that name.
  ASSERT_TRUE(read_sheet(121, spreadsheet_data("datasets.xlsx"), "iris", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width",
                                               "Species"}));
  ASSERT_EQ(t.rows.size(), 150u);
  EXPECT_EQ(t.rows[0], (std::vector<std::string>{"5.1", "3.5", "1.4", "0.2", "setosa"}));
  EXPECT_EQ(t.rows[149], (std::vector<std::string>{"5.9", "3", "5.1", "1.8", "virginica"}));
  workbook_tables list;
  ASSERT_TRUE(list_workbook(121, spreadsheet_data("datasets.xlsx"), list));
  EXPECT_EQ(list.names, (std::vector<std::string>{"iris", "mtcars", "chickwts", "quakes"}));
}

TEST(XlsxDataset, WrittenWorkbookReadsBack) {
  const std::string path = temp_path("tbx_written.xlsx");
  // The values probe the edges: a very small number, texts with characters that XML reserves, and
  // 1900-03-01, serial 61, the first date after the 1900-02-29 that spreadsheet serials count
  // although it never existed.
  const std::vector<write_column> columns = {
      {"x", 2, {"1.5", "NA", "-2.5e-300", "123456789.125"}},
      {"name", 1, {"abc", "a&b <c> \"q\"", "abc", "Zsa Zsa G\xc3\xa1" "bor"}},
      {"when", 3, {"2020-01-31", "NA", "1900-03-01", "1999-12-31"}},
  };
  // Without options the table goes to Sheet1 from A1 on, so a heading and four rows fill A1:C5.
  ASSERT_TRUE(write_sheet(121, path, "", columns)) << last_error();
  read_table t;
  ASSERT_TRUE(read_sheet(121, path, "", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"x", "name", "when"}));
  EXPECT_EQ(t.classes, (std::vector<int>{2, 1, 3}));
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_EQ(t.rows[0], (std::vector<std::string>{"1.5", "abc", "2020-01-31"}));
  EXPECT_EQ(t.rows[1], (std::vector<std::string>{"NA", "a&b <c> \"q\"", "NA"}));
  EXPECT_EQ(t.rows[2], (std::vector<std::string>{"-2.5e-300", "abc", "1900-03-01"}));
  EXPECT_EQ(t.rows[3][0], "123456789.125");
  if (!have_python_module("openpyxl")) GTEST_SKIP() << "python3-openpyxl is not installed";
  const std::string out = run_python(
      "import openpyxl\n"
      "wb = openpyxl.load_workbook('" + path + "')\n"
      "ws = wb.active\n"
      "print(wb.sheetnames, ws.dimensions)\n"
      "for row in ws.iter_rows(values_only=True): print(row)\n");
  // Missing values are stored as #N/A cells in the number and the date column alike, and dates are
  // real date cells, not texts.
  EXPECT_EQ(out,
            "['Sheet1'] A1:C5\n"
            "('x', 'name', 'when')\n"
            "(1.5, 'abc', datetime.datetime(2020, 1, 31, 0, 0))\n"
            "('#N/A', 'a&b <c> \"q\"', '#N/A')\n"
            "(-2.5e-300, 'abc', datetime.datetime(1900, 3, 1, 0, 0))\n"
            "(123456789.125, 'Zsa Zsa G\xc3\xa1" "bor', datetime.datetime(1999, 12, 31, 0, 0))\n");
  fs::remove(path);
}

TEST(XlsxDataset, WritesARangeOnANamedSheetWithGivenMissingText) {
  const std::string path = temp_path("tbx_range.xlsx");
  const std::vector<write_column> columns = {{"v", 2, {"1", "NA"}}, {"s", 1, {"NA", "t"}}};
  // Only the start cell is given, so the table grows from B2 to C4: the heading in row 2 and the
  // data in rows 3 and 4. The empty na text leaves missing cells without #N/A.
  ASSERT_TRUE(write_sheet(121, path, "range=Sheet9!B2 na=\"\"", columns)) << last_error();
  workbook_tables list;
  ASSERT_TRUE(list_workbook(121, path, list));
  EXPECT_EQ(list.names, (std::vector<std::string>{"Sheet9"}));
  read_table t;
  ASSERT_TRUE(read_sheet(121, path, "range=Sheet9!B2:C4 colhead=1", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"v", "s"}));
  ASSERT_EQ(t.rows.size(), 2u);
  // An empty cell reads as missing in the number column and in the text column.
  EXPECT_EQ(t.rows[0], (std::vector<std::string>{"1", "NA"}));
  EXPECT_EQ(t.rows[1], (std::vector<std::string>{"NA", "t"}));
  fs::remove(path);
}

TEST(XlsxDataset, UpdatingAWorkbookAddsASheetAndKeepsTheRest) {
  const std::string path = temp_path("tbx_update.xlsx");
  // The update changes the file in place, so it works on a copy and the shared sample stays as it
  // was.
  fs::copy_file(spreadsheet_data("deaths.xlsx"), path, fs::copy_options::overwrite_existing);
  const std::vector<write_column> columns = {{"v", 2, {"1", "2.5"}}, {"when", 3, {"2020-01-31", "NA"}}};
  // The last argument is 2 for updating an existing workbook; the same call with 1, further down,
  // asks for a new file and fails.
  ASSERT_TRUE(write_sheet(121, path, "range=Added!B2", columns, 2)) << last_error();
  workbook_tables list;
  ASSERT_TRUE(list_workbook(121, path, list)) << last_error();
  EXPECT_EQ(list.names, (std::vector<std::string>{"Added", "arts", "other"}));  // the new sheet comes first
  read_table t;
  ASSERT_TRUE(read_sheet(121, path, "range=Added!B2:C4 colhead=1", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"v", "when"}));
  EXPECT_EQ(t.rows[0], (std::vector<std::string>{"1", "2020-01-31"}));
  EXPECT_EQ(t.rows[1], (std::vector<std::string>{"2.5", "NA"}));
  // The sheet that was already there must still give the same values after the update.
  ASSERT_TRUE(read_sheet(121, path, "range=arts!A5:F15", t)) << last_error();
  EXPECT_EQ(t.rows[0], (std::vector<std::string>{"David Bowie", "musician", "69", "1", "1947-01-08", "2016-01-10"}));
  // A new file may not replace an existing one.
  EXPECT_FALSE(write_sheet(121, path, "", columns, 1));
  EXPECT_EQ(DsGetErrno(), 106);
  if (!have_python_module("openpyxl")) GTEST_SKIP() << "python3-openpyxl is not installed";
  // The parts that were not changed are stored exactly as before.
  const std::string out = run_python(
      "import zipfile, openpyxl\n"
      "a = zipfile.ZipFile('" + spreadsheet_data("deaths.xlsx") + "')\n"
      "b = zipfile.ZipFile('" + path + "')\n"
      "same = [n for n in a.namelist() if n in b.namelist() and a.read(n) == b.read(n)]\n"
      "print('xl/worksheets/sheet1.xml' in same, 'xl/sharedStrings.xml' in same, 'xl/styles.xml' in same)\n"
      "wb = openpyxl.load_workbook('" + path + "')\n"
      "print(wb.sheetnames, wb['Added']['B3'].value, wb['Added']['C3'].value, wb['Added']['C3'].number_format)\n"
      "print(wb['arts']['A6'].value)\n");
  // The old sheet and the shared strings are byte for byte the same, so the new sheet must not
  // renumber or add shared strings. The styles do change, and C3 carries the date format
  // yyyy-mm-dd.
  EXPECT_EQ(out,
            "True True False\n"
            "['Added', 'arts', 'other'] 1 2020-01-31 00:00:00 yyyy-mm-dd\n"
            "David Bowie\n");
  fs::remove(path);
}

// A workbook written from a text table through this library, for the analysis cases.
std::string workbook_of(const std::string& name, const std::vector<write_column>& columns, const char* options = "colhead=0") {
  const std::string path = temp_path(name);
  // Not an ASSERT, because those return without a value and this function has to return the path.
  EXPECT_TRUE(write_sheet(121, path, options, columns)) << last_error();
  return path;
}

TEST(XlsxDataset, ColumnAnalysisFindsHeadingsAndMissingText) {
  // A heading line of texts over numbers.
  const std::string a = workbook_of("tbx_head.xlsx", {{"", 1, {"price", "1", "2", "3"}}, {"", 1, {"qty", "4", "5", "n.a."}}});
  read_table t;
  ASSERT_TRUE(read_sheet(121, a, "", t)) << last_error();
  EXPECT_EQ(t.heading_rows, 1);
  EXPECT_EQ(t.names, (std::vector<std::string>{"price", "qty"}));
  // Two numeric lines at the top give no heading.
  const std::string b = workbook_of("tbx_nohead.xlsx", {{"", 2, {"1", "2", "3", "4"}}});
  ASSERT_TRUE(read_sheet(121, b, "", t)) << last_error();
  EXPECT_EQ(t.heading_rows, 0);
  // Columns without a heading get made-up names that count from 01.
  EXPECT_EQ(t.names, (std::vector<std::string>{"Series01"}));
  EXPECT_EQ(t.rows.size(), 4u);
  // n.a. three times in numeric columns becomes the missing-value text.
  const std::string c = workbook_of("tbx_na.xlsx", {{"", 1, {"a", "1", "2", "3", "4", "5", "n.a.", "7", "n.a.", "9", "10"}},
                                                    {"", 1, {"b", "1", "2", "3", "4", "5", "6", "7", "8", "n.a.", "10"}}});
  ASSERT_TRUE(read_sheet(121, c, "", t)) << last_error();
  EXPECT_EQ(t.classes, (std::vector<int>{2, 2}));
  // Row 5 is the sixth row of data, where column a holds its first n.a. and column b holds 6.
  EXPECT_EQ(t.rows[5], (std::vector<std::string>{"NA", "6"}));
  EXPECT_EQ(t.rows[8], (std::vector<std::string>{"9", "NA"}));
  // The range covers the heading and ten rows, and the missing-value text found in the data is
  // reported as if it had been given as an option.
  EXPECT_EQ(t.open_info, "range=Sheet1!$A$1:$B$11, colhead=1, na=\"n.a.\"");
  for (const auto& p : {a, b, c}) fs::remove(p);
}

TEST(XlsxDataset, OpenOptions) {
  // The empty options replace the default colhead=0, so h1, h2 and h3 are written as a heading
  // line.
  const std::string p = workbook_of("tbx_opts.xlsx", {{"h1", 1, {"x", "y"}}, {"h2", 2, {"1", "2"}}, {"h3", 2, {"1995", "1750"}}},
                                    "");
  read_table t;
  // 2A makes the first two columns texts, which turns the number 1 into the text 1, and D makes
  // the third a date.
  ASSERT_TRUE(read_sheet(121, p, "colhead=1 format=(2A, D)", t)) << last_error();
  EXPECT_EQ(t.classes, (std::vector<int>{1, 1, 3}));
  EXPECT_EQ(t.rows[0], (std::vector<std::string>{"x", "1", "1995-01-01"}));  // a whole number is a year
  EXPECT_EQ(t.rows[1][2], "NA");                                            // outside 1800-2100
  // Fewer names than columns are allowed: the third column keeps h3 from the heading. The quotes
  // hold the name with a blank together.
  ASSERT_TRUE(read_sheet(121, p, "colhead=1 names=(a, \"b c\") descriptions=d1", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"a", "b c", "h3"}));
  // By row, variables are sheet rows: names from the first column, observations from the others.
  for (const char* options : {"byrow colhead=1", "range=A1 byrow colhead=1"}) {
    // The sheet rows are h1 h2 h3, x 1 1995 and y 2 1750. Read by row, the first column gives the
    // names h1, x, y, and each further column is one observation, so h2, 1, 2 is the first.
    ASSERT_TRUE(read_sheet(121, p, options, t)) << last_error();
    EXPECT_EQ(t.names, (std::vector<std::string>{"h1", "x", "y"}));
    EXPECT_EQ(t.classes, (std::vector<int>{1, 2, 2}));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0], (std::vector<std::string>{"h2", "1", "2"}));
    EXPECT_EQ(t.rows[1], (std::vector<std::string>{"h3", "1995", "1750"}));
  }
  // The codes tell the kinds of mistake apart: 1921 for a malformed format list, 1924 for a bad
  // value of a known option, 1923 for an unknown option and 1902 for a range that cannot be found.
  // Row 1048577 is one past the last row of an xlsx sheet.
  struct bad_case {
    const char* options;
    int code;
  };
  for (const bad_case& b : {bad_case{"format=2A 3F", 1921}, bad_case{"format=(2A,Q)", 1921},
                            bad_case{"colhead=x", 1924}, bad_case{"namepos=sideways", 1924},
                            bad_case{"bogus=1", 1923}, bad_case{"range=Nowhere!A1", 1902},
                            bad_case{"range=A1:B1048577", 1902}}) {
    EXPECT_FALSE(read_sheet(121, p, b.options, t)) << b.options;
    EXPECT_EQ(DsGetErrno(), b.code) << b.options;
  }
  fs::remove(p);
}

TEST(XlsxDataset, FormatStrings) {
  using tabrix::io::parse_format_string;
  // The result has one type code per column, so a repeat count is expanded: 3*F gives 6, 6, 6. The
  // star, the parentheses and the case of the letters make no difference.
  EXPECT_EQ(parse_format_string("(2A, 3*F, d)"), (std::vector<int32_t>{2, 2, 6, 6, 6, 7}));
  EXPECT_EQ(parse_format_string("2A,F"), (std::vector<int32_t>{2, 2, 6}));
  // W and X share code 1.
  EXPECT_EQ(parse_format_string("w, x, i"), (std::vector<int32_t>{1, 1, 5}));
  // In order: a missing comma, an unclosed and an unopened parenthesis, a repeat count that is too
  // large, nothing at all, and a count without a letter.
  for (const char* bad : {"2A 3F", "(2A", "A)", "1000A", "", "2"}) {
    bool thrown = false;
    try {
      parse_format_string(bad);
    } catch (const tabrix::common::db_exception& e) {
      // An exception with another code leaves thrown false, so the test insists on 1921 and not
      // just on some failure.
      thrown = e.code() == 1921;
    }
    EXPECT_TRUE(thrown) << bad;
  }
}

TEST(XlsDataset, ReadsWorkbooksWrittenBySpreadsheetSoftware) {
  // The same data as the xlsx samples, in BIFF8 workbooks.
  for (const int code : {115, 118}) {
    read_table t;
    // Code 118 must recognise this older format as well, just as it reads the xlsx sample.
    ASSERT_TRUE(read_sheet(code, spreadsheet_data("deaths.xls"), "range=arts!A5:F15", t)) << last_error();
    EXPECT_EQ(t.names, (std::vector<std::string>{"Name", "Profession", "Age", "Has kids", "Date of birth",
                                                 "Date of death"}));
    EXPECT_EQ(t.classes, (std::vector<int>{1, 1, 2, 2, 3, 3}));
    ASSERT_EQ(t.rows.size(), 10u);
    EXPECT_EQ(t.rows[0], (std::vector<std::string>{"David Bowie", "musician", "69", "1", "1947-01-08", "2016-01-10"}));
    EXPECT_EQ(t.rows[8][0], "Zsa Zsa G\xc3\xa1" "bor");
  }
  workbook_tables list;
  ASSERT_TRUE(list_workbook(115, spreadsheet_data("datasets.xls"), list)) << last_error();
  EXPECT_EQ(list.names, (std::vector<std::string>{"iris", "mtcars", "chickwts", "quakes"}));
  read_table t;
  ASSERT_TRUE(read_sheet(115, spreadsheet_data("datasets.xls"), "iris", t)) << last_error();
  ASSERT_EQ(t.rows.size(), 150u);
  EXPECT_EQ(t.rows[0], (std::vector<std::string>{"5.1", "3.5", "1.4", "0.2", "setosa"}));
  EXPECT_EQ(t.rows[149], (std::vector<std::string>{"5.9", "3", "5.1", "1.8", "virginica"}));
}

TEST(XlsDataset, WrittenWorksheetReadsBack) {
  const std::string path = temp_path("tbx_written.xls");
  // The second row has a missing number and date and a euro sign; the third has an empty text and
  // a date before the first serial; the fourth has a character outside the code page.
  const std::vector<write_column> columns = {
      {"x", 2, {"1.5", "NA", "0.01", "1e300", "1234567"}},
      {"name", 1, {"abc", "G\xc3\xa1" "bor \xe2\x82\xac", "", "\xe4\xb8\xad", "e"}},
      {"when", 3, {"2020-01-31", "NA", "1899-12-31", "1999-12-31", "2000-02-29"}},
  };
  ASSERT_TRUE(write_sheet(115, path, "", columns)) << last_error();
  read_table t;
  ASSERT_TRUE(read_sheet(115, path, "", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"x", "name", "when"}));
  ASSERT_EQ(t.rows.size(), 5u);
  EXPECT_EQ(t.rows[0], (std::vector<std::string>{"1.5", "abc", "2020-01-31"}));
  // The format holds code page 1252 texts: the euro sign survives, a CJK character does not.
  EXPECT_EQ(t.rows[1], (std::vector<std::string>{"NA", "G\xc3\xa1" "bor \xe2\x82\xac", "NA"}));
  // The empty text reads back as missing, just like the date that could not be stored.
  EXPECT_EQ(t.rows[2], (std::vector<std::string>{"0.01", "NA", "NA"}));  // no serial before 1900-01-01
  EXPECT_EQ(t.rows[3], (std::vector<std::string>{"1e+300", "?", "1999-12-31"}));
  EXPECT_EQ(t.rows[4], (std::vector<std::string>{"1234567", "e", "2000-02-29"}));
  if (!have_python_module("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  const std::string out = run_python(
      "import xlrd\n"
      "b = xlrd.open_workbook('" + path + "')\n"
      "s = b.sheet_by_index(0)\n"
      "print(s.nrows, s.ncols)\n"
      "for r in range(s.nrows): print([(c.ctype, c.value) for c in s.row(r)])\n"
      "print(xlrd.xldate_as_tuple(s.cell_value(1, 2), b.datemode))\n");
  // Each cell is printed as its xlrd type and value: 1 text, 2 number, 3 date, 5 error and 0
  // empty. The missing cells carry error 42, while the date without a serial carries 15, so the
  // file keeps the two apart although both read back as NA. The six lines are the heading and five
  // rows.
  EXPECT_EQ(out,
            "6 3\n"
            "[(1, 'x'), (1, 'name'), (1, 'when')]\n"
            "[(2, 1.5), (1, 'abc'), (3, 43861.0)]\n"
            "[(5, 42), (1, 'G\xc3\xa1" "bor \xe2\x82\xac'), (5, 42)]\n"
            "[(2, 0.01), (0, ''), (5, 15)]\n"
            "[(2, 1e+300), (1, '?'), (3, 36525.0)]\n"
            "[(2, 1234567.0), (1, 'e'), (3, 36585.0)]\n"
            "(2020, 1, 31, 0, 0, 0)\n");
  fs::remove(path);
}

// The handler is a plain function pointer and cannot carry a list of its own, so the messages go
// to this one shared list, created on first use.
std::vector<std::string>& warnings() {
  static std::vector<std::string> w;
  return w;
}

int record_warning(const char* text) {
  warnings().push_back(text);
  // A handler result of 0 lets the write go on.
  return 0;
}

TEST(XlsDataset, TextsLongerThanTheFormatHoldsAreCutWithAWarning) {
  const std::string path = temp_path("tbx_long.xls");
  const std::string long_text(300, 'x');
  warnings().clear();
  DsSetWarningMessageHandler(record_warning);
  const bool written = write_sheet(115, path, "", {{"s", 1, {long_text, long_text}}});
  // Removed before the assertion, which would otherwise leave the test with the handler still
  // installed when the write fails.
  DsSetWarningMessageHandler(nullptr);
  ASSERT_TRUE(written) << last_error();
  ASSERT_EQ(warnings().size(), 1u);  // told once per file
  EXPECT_NE(warnings()[0].find("255"), std::string::npos);
  read_table t;
  ASSERT_TRUE(read_sheet(115, path, "colhead=1", t)) << last_error();
  ASSERT_EQ(t.rows.size(), 2u);
  // Of the 300 characters the first 255 are kept, the limit that the warning has to mention.
  EXPECT_EQ(t.rows[0][0], std::string(255, 'x'));
  fs::remove(path);
}

TEST(XlsxDataset, RowsBeyondTheRangeAreNotWrittenAndTheHostIsTold) {
  const std::string path = temp_path("tbx_beyond.xlsx");
  warnings().clear();
  DsSetWarningMessageHandler(record_warning);
  // A1:A3 has room for three lines. Rows that do not fit are dropped with one warning, and the
  // write still counts as a success.
  const bool written = write_sheet(121, path, "range=A1:A3", {{"v", 2, {"1", "2", "3", "4"}}});
  DsSetWarningMessageHandler(nullptr);
  ASSERT_TRUE(written) << last_error();
  ASSERT_EQ(warnings().size(), 1u);
  read_table t;
  ASSERT_TRUE(read_sheet(121, path, "", t)) << last_error();
  EXPECT_EQ(t.rows.size(), 2u);  // a heading line and two of the four rows fill A1:A3
  fs::remove(path);
}

TEST(LotusDataset, WrittenWorksheetReadsBack) {
  const std::string path = temp_path("tbx_written.wk1");
  // Row 1 is missing in both columns, which checks that a row without any value is kept and not
  // taken for the end of the table.
  const std::vector<write_column> columns = {{"x", 2, {"1.5", "NA", "12"}}, {"when", 3, {"2000-01-01", "NA", "1999-12-31"}}};
  ASSERT_TRUE(write_sheet(118, path, "", columns)) << last_error();
  workbook_tables list;
  ASSERT_TRUE(list_workbook(118, path, list)) << last_error();
  EXPECT_EQ(list.names, (std::vector<std::string>{"tbx_written"}));  // a one-sheet file is named by its title
  read_table t;
  ASSERT_TRUE(read_sheet(118, path, "", t)) << last_error();
  EXPECT_EQ(t.names, (std::vector<std::string>{"x", "when"}));
  // The date column must come back as dates and not as plain serial numbers.
  EXPECT_EQ(t.classes, (std::vector<int>{2, 3}));
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0], (std::vector<std::string>{"1.5", "2000-01-01"}));
  EXPECT_EQ(t.rows[1], (std::vector<std::string>{"NA", "NA"}));
  EXPECT_EQ(t.rows[2], (std::vector<std::string>{"12", "1999-12-31"}));
  fs::remove(path);
}

}  // namespace
}  // namespace tabrixio_test
