// Exporting a table into a file through the text filter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/table_output.h"

namespace {
namespace fs = std::filesystem;

// Exports small sheets through the text filter and compares the file on disk with the expected
// text. The tests work in a temporary directory that the fixture creates and removes, and a file
// that cannot be opened reads as an empty string.
std::string read_all(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TableExport : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    // The process id keeps test programs that run at the same time out of each other's directory.
    dir = fs::temp_directory_path() / ("tabrix_table_export_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    ClearError();
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(TableExport, ReplacesAnExistingFileWithTheUsedPart) {
  DenseSheet t(6, 6);
  t.SetColWidth(0, 50);
  t.SetColWidth(1, 50);
  t.PutString(0, 0, "a", 0);
  t.PutString(1, 1, "b", 2);
  const fs::path target = dir / "table.txt";
  { std::ofstream(target) << "old contents\n"; }
  TextTableFilter filter;
  ASSERT_TRUE(export_table(t, target.string(), filter, TableExportRange()));
  // Two columns of width 50 make lines of ten characters, so the right-justified b follows nine
  // blanks.
  EXPECT_EQ(read_all(target), "a\n         b\n==========\n");
  // The target has to be the sole file left, with no temporary file beside it.
  for (const auto& entry : fs::directory_iterator(dir)) EXPECT_EQ(entry.path().filename(), "table.txt");
}

TEST_F(TableExport, Failures) {
  DenseSheet t(1, 1);
  TextTableFilter filter;
  EXPECT_FALSE(export_table(t, "", filter, TableExportRange()));
  EXPECT_EQ(ErrorCode(), kErrFilenameNotSpecified);
  ClearError();
  EXPECT_FALSE(export_table(t, (dir / "missing" / "t.txt").string(), filter, TableExportRange()));
  EXPECT_NE(ErrorCode(), 0);
}

}  // namespace
