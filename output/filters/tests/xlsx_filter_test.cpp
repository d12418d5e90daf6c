// Spreadsheet exchange: fast-table records byte by byte, and XLSX workbooks read back by a
// spreadsheet library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/base/error_state.h"
#include "core/objects/io_specification.h"
#include "output/filters/tests/sample_table.h"
#include "output/filters/xlsx_filter.h"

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
  const std::string scriptPath = (dir_ / "read.py").string();
  std::ofstream(scriptPath) << script;
  FILE* p = popen(("/usr/bin/python3 " + scriptPath + " " + path).c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ASSERT_EQ(pclose(p), 0) << out;
  EXPECT_EQ(out,
            "{\"cells\": [[null, \"Estimates\", null], [\"Variable\", \"Coefficient\", \"Std. Error\"], "
            "[\"a_b & c%, \\\"q\\\"\", 1.234567, 0.25], [\"x\\\\{y}\\nz\", \"NA\", -0.5], [null, null, null], "
            "[\"<Obs> caf\\u00e9\", 42, null]], \"merged\": [\"B1:C1\"]}\n");
}

TEST_F(XlsxFiles, FailedWriteIsReported) {
  EXPECT_EQ(Save((dir_ / "no_such_folder" / "x.xlsx").string(), nullptr), 0);
  EXPECT_EQ(ErrorCode(), kErrWritingFile);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no_such_folder"));
}

}  // namespace
