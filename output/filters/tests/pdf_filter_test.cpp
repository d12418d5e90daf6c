// PDF output of the sample table, read back by poppler's pdfinfo and pdftotext.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors/error_state.h"
#include "output/filters/pdf_filter.h"
#include "output/filters/tests/read_back.h"
#include "output/filters/tests/sample_table.h"

namespace {

// Each test works in a folder named after the process, so test programs running at the same time
// do not touch each other's files; TearDown deletes it with its contents.
class PdfFiles : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    dir_ = std::filesystem::temp_directory_path() / ("tabrix_pdf_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ClearError();
  }
  std::filesystem::path dir_;
};

TEST_F(PdfFiles, SampleTableReadsBack) {
  const std::string path = (dir_ / "sample.pdf").string();
  {
    std::unique_ptr<DenseTable> t = filter_sample_table();
    // The spool gets no explicit Close: leaving the block destroys it, and only then are the error
    // state and the finished file examined.
    DiskSpool spool(path, nullptr);
    ASSERT_TRUE(spool.IsOpen());
    PDFFilter f;
    f.BeginDocument(spool);
    TableRange range;
    range.rowCount = t->Rows();
    range.colCount = t->Columns();
    ASSERT_EQ(f.WriteTable(spool, *t, range), 1) << ErrorMessage().str();
    f.EndDocument(spool);
  }
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(read_file(path).substr(0, 5), "%PDF-");
  int status = 0;
  // command -v exits with a nonzero status when a program is absent, and && makes the one status
  // cover both tools.
  command_output("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1", status);
  if (status != 0) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string info = command_output("pdfinfo " + path, status);
  ASSERT_EQ(status, 0) << info;
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), 1) << info;
  const std::string text = command_output("pdftotext -layout -enc UTF-8 " + path + " -", status);
  ASSERT_EQ(status, 0);
  const std::string golden = std::string(TABRIX_FILTERS_TEST_DATA) + "/sample.pdf.txt";
  // With the variable set, the golden file is first replaced by the current text, so the
  // comparison below then checks the text against itself. The temporary stream closes at the end
  // of this statement, before the file is read.
  if (std::getenv("TABRIX_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << text;
  EXPECT_EQ(text, read_file(golden)) << text;
}

TEST_F(PdfFiles, TextLinesGetAPage) {
  RamSpool spool;
  PDFFilter f;
  // BeginDocument is not called, so writing the lines must open a page by itself. The accented
  // letter goes in as the UTF-8 bytes C3 A9 and must come back as the same two.
  EXPECT_EQ(f.WriteTextLines(spool, {"first line", "caf\xc3\xa9"}), 1);
  f.EndDocument(spool);
  const std::string path = (dir_ / "text.pdf").string();
  std::ofstream(path, std::ios::binary) << spool.Contents();
  int status = 0;
  command_output("command -v pdftotext >/dev/null 2>&1", status);
  if (status != 0) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string text = command_output("pdftotext -enc UTF-8 " + path + " -", status);
  EXPECT_NE(text.find("first line"), std::string::npos) << text;
  EXPECT_NE(text.find("caf\xc3\xa9"), std::string::npos) << text;
}

}  // namespace
