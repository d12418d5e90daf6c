// Spreadsheet exchange: fast-table records byte by byte, and XLSX workbooks read back by a
// spreadsheet library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/io_specification.h"
#include "output/filters/tests/read_back.h"
#include "output/filters/tests/sample_table.h"
#include "output/filters/xlsx_filter.h"
#include "output/filters/xlsx_number_formats.h"

namespace {

std::string record(uint16_t type, const std::string& data) {
  std::string r{static_cast<char>(type & 0xFF), static_cast<char>(type >> 8), static_cast<char>(data.size() & 0xFF),
                static_cast<char>(data.size() >> 8)};
  return r + data;
}

TEST(FastTable, NumbersMissingValuesIntegersAndBlanks) {
  DenseTable t(2, 2);
  t.PutNumber(0, 0, 1.5, 0, 0);
  t.PutNumber(1, 0, dNA, 0, 0);
  t.PutNumber(0, 1, -2, 0, 0);
  t.PutString(1, 1, "ab", 0);
  TableRange range;
  range.rowCount = 2;
  range.colCount = 2;
  RamSpool spool;
  XLTableWriteFilter f;
  ASSERT_EQ(f.WriteTable(spool, t, range), 1);
  f.EndDocument(spool);
  double x = 1.5, y = -2;
  const std::string expected = record(0x10, std::string("\x02\x00\x02\x00", 4)) +
                               record(0x01, std::string(reinterpret_cast<char*>(&x), 8)) +
                               record(0x04, std::string("\x2a\x00", 2)) +
                               record(0x01, std::string(reinterpret_cast<char*>(&y), 8)) +
                               record(0x02, std::string("\x02" "ab", 3)) + std::string(1, '\0');
  EXPECT_EQ(spool.Contents(), expected);
}

TEST(FastTable, ValueRecords) {
  XLTableWriteFilter f;
  RamSpool spool;
  f.WriteValue(spool, {kValueInt, "", 70000}, true);
  f.WriteValue(spool, {kValueInt, "", 7}, false);
  f.WriteValue(spool, {kValueEmpty, ""}, false);
  f.WriteValue(spool, {kValueBool, "", 3}, false);
  double big = 70000;
  EXPECT_EQ(spool.Contents(), record(0x01, std::string(reinterpret_cast<char*>(&big), 8)) +
                                  record(0x06, std::string("\x07\x00", 2)) + record(0x05, std::string("\x01\x00", 2)) +
                                  record(0x03, std::string("\x01\x00", 2)));
  RamSpool lines;
  f.WriteTextLines(lines, {"a", "bc", ""});
  EXPECT_EQ(lines.Contents(), record(0x10, std::string("\x03\x00\x01\x00", 4)) + record(0x02, "\x01" "a") +
                                  record(0x02, "\x02" "bc") + record(0x02, std::string(1, '\0')));
}

TEST(Xlsx, CellReferences) {
  EXPECT_EQ(xlsx_cell_reference(0, 0), "A1");
  EXPECT_EQ(xlsx_cell_reference(25, 9), "Z10");
  EXPECT_EQ(xlsx_cell_reference(26, 0), "AA1");
  EXPECT_EQ(xlsx_cell_reference(701, 0), "ZZ1");
  EXPECT_EQ(xlsx_cell_reference(702, 0), "AAA1");
}

class XlsxFiles : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    dir_ = std::filesystem::temp_directory_path() / ("tabrix_xlsx_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ClearError();
  }
  int Save(const std::string& path, const std::string* na) {
    std::unique_ptr<DenseTable> t = filter_sample_table();
    TableRange range;
    range.rowCount = t->Rows();
    range.colCount = t->Columns();
    range.naText = na;
    DiskSpool spool(path, "skip");
    XLSXTableWriteFilter f;
    f.BeginDocument(spool);
    const int ok = f.WriteTable(spool, *t, range);
    f.EndDocument(spool);
    return ok;
  }
  // The output of a Python script run on the workbook at path; its exit status in status.
  std::string RunPython(const std::string& script, const std::string& path, int& status) {
    const std::string scriptPath = (dir_ / "read_back.py").string();
    std::ofstream(scriptPath) << script;
    return command_output("/usr/bin/python3 " + scriptPath + " " + path, status);
  }
  std::filesystem::path dir_;
};

TEST_F(XlsxFiles, WorkbookReadsBackWithMergesAndMissingValues) {
  const std::string path = (dir_ / "sample.xlsx").string();
  const std::string na = "NA";
  ASSERT_EQ(Save(path, &na), 1) << ErrorMessage().str();
  if (system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") != 0) GTEST_SKIP() << "openpyxl is not installed";
  const std::string script =
      "import openpyxl,json,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
      "print(json.dumps({'cells':[[c.value for c in r] for r in ws.iter_rows()],"
      "'merged':sorted(str(m) for m in ws.merged_cells.ranges)}))\n";
  int status = 0;
  const std::string out = RunPython(script, path, status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out,
            "{\"cells\": [[null, \"Estimates\", null], [\"Variable\", \"Coefficient\", \"Std. Error\"], "
            "[\"a_b & c%, \\\"q\\\"\", 1.234567, 0.25], [\"x\\\\{y}\\nz\", \"NA\", -0.5], [null, null, null], "
            "[\"<Obs> caf\\u00e9\", 42, null]], \"merged\": [\"B1:C1\"]}\n");
}

TEST_F(XlsxFiles, FailedWriteIsReported) {
  EXPECT_EQ(Save((dir_ / "no_such_folder" / "x.xlsx").string(), nullptr), 0);
  EXPECT_EQ(ErrorCode(), kErrWriting);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no_such_folder"));
}

}  // namespace

namespace {

TEST(XlsxNumberFormats, DisplayCodesBecomeSpreadsheetFormats) {
  struct Case {
    FormatCode code;
    const char* format;
  } cases[] = {
      {0x0032, "0.00"},          {0x0030, "0"},          {0x1030, "#,##0"},         {0x0043, "0.000E+00"},
      {0x4032, "0.00_);(0.00)"}, {0x0832, "+0.00;-0.00"}, {0x8032, "0.00\"%\""},    {0x8051, "0.0%"},
      {0x0063, "# ???/???"},     {0x0023, ""},           {0x0019, ""},              {0x0080, "yyyy-mm-dd"},
      {0x2180, "dd/mm/yy"},      {0x0090, "yyyy-mm-dd hh:mm:ss"}, {0x00A0, "hh:mm:ss"}, {0x0071, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(xlsx_number_format(c.code), c.format) << std::hex << c.code;
}

TEST(XlsxNumberFormats, StylesAreSharedPerFormat) {
  XlsxStyleTable styles;
  EXPECT_EQ(styles.StyleOf(""), 0);
  EXPECT_EQ(styles.StyleOf("0.00"), 1);
  EXPECT_EQ(styles.StyleOf("#,##0"), 2);
  EXPECT_EQ(styles.StyleOf("0.00"), 1);
  const std::string xml = styles.StylesXml();
  EXPECT_NE(xml.find("<numFmt numFmtId=\"165\" formatCode=\"#,##0\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<cellXfs count=\"3\">"), std::string::npos) << xml;
}

TEST_F(XlsxFiles, NumbersKeepTheirValuesAndShowWithTheirFormats) {
  DenseTable t(8, 1);
  // Day numbers count from 0001-01-01: 738959 is 2024-03-15 (Python's toordinal() - 1).
  const struct {
    double x;
    FormatCode code;
  } cells[] = {{1234.5678, 0x0032}, {1234567, 0x1030}, {0.000123, 0x0043}, {-2.5, 0x4032},
               {738959, 0x0080},    {738959.5, 0x0090}, {0.25, 0x8051},   {7, 0x0023}};
  for (int c = 0; c < 8; ++c) t.PutFormattedNumber(c, 0, cells[c].x, cells[c].code);
  TableRange range;
  range.rowCount = 1;
  range.colCount = 8;
  const std::string path = (dir_ / "formats.xlsx").string();
  {
    DiskSpool spool(path, "skip");
    XLSXTableWriteFilter f;
    ASSERT_EQ(f.WriteTable(spool, t, range), 1) << ErrorMessage().str();
  }
  if (system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") != 0) GTEST_SKIP() << "openpyxl is not installed";
  int status = 0;
  const std::string out = RunPython(
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
      "for c in ws[1]: print(repr(c.value), '|', c.number_format)\n",
      path, status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out,
            "1234.5678 | 0.00\n"
            "1234567 | #,##0\n"
            "0.000123 | 0.000E+00\n"
            "-2.5 | 0.00_);(0.00)\n"
            "datetime.datetime(2024, 3, 15, 0, 0) | yyyy-mm-dd\n"
            "datetime.datetime(2024, 3, 15, 12, 0) | yyyy-mm-dd hh:mm:ss\n"
            "0.25 | 0.0%\n"
            "7 | General\n");
}

}  // namespace
