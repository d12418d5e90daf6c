// The exported interface: error protocol, format table, identification and the factory's refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "libs/tabrixio/interface/tabrixio.h"

namespace {

// Calls the exported functions with null handles, bad indexes, refused formats and a scratch file,
// and checks both the return value and the recorded error. The library keeps the last error
// between calls, so a test that asserts on it first clears it or provokes a fresh failure.
// last_error fetches the text; the reported length is that of the whole message and may exceed the
// buffer, so it is capped at 1199.
std::string last_error() {
  char buffer[1200];
  int length = 0;
  DsGetErrMsg(buffer, sizeof buffer, &length);
  return std::string(buffer, static_cast<size_t>(std::min(length, 1199)));
}

TEST(DsLibrary, VersionAndNullHandles) {
  EXPECT_EQ(DsDllVersion(), 100);
  // Clearing first lets the 0 below prove that closing a null handle records no error.
  DsClearError();
  EXPECT_EQ(DsCloseDataset(nullptr), 0);
  EXPECT_EQ(DsGetErrno(), 0);
  int count = 7;
  EXPECT_EQ(DsGetVarCount(nullptr, &count), 1);
  EXPECT_EQ(DsGetErrno(), 701);
  EXPECT_EQ(last_error(), "invalid database handle");
  DsClearError();
  EXPECT_EQ(DsGetErrno(), 0);
  EXPECT_EQ(last_error(), "");
}

TEST(DsLibrary, ErrorMessageIsCopiedWithoutNulWhenTheBufferIsFull) {
  EXPECT_EQ(DsGetVarCount(nullptr, nullptr), 1);
  char buffer[10];
  std::memset(buffer, 'x', sizeof buffer);
  int length = 0;
  DsGetErrMsg(buffer, sizeof buffer, &length);
  // The length counts the whole message, 23 characters, although only 10 fit, so a caller must
  // bound it before using the buffer.
  EXPECT_EQ(length, 23);
  EXPECT_EQ(std::string(buffer, 10), "invalid da");
}

TEST(DsFormatTable, RecordsAndLookups) {
  EXPECT_EQ(DsGetFormatCount(), 23);
  EXPECT_EQ(DsGetFormatTableEntry(-1), nullptr);
  // With 23 records the valid indexes are 0 to 22. DsGetFormatAttr takes a format code instead,
  // such as 100 for record 0.
  EXPECT_EQ(DsGetFormatTableEntry(23), nullptr);
  ASSERT_NE(DsGetFormatTableEntry(0), nullptr);
  EXPECT_EQ(DsGetFormatTableEntry(0)->code, 100);
  const ds_format_record* text = DsGetFormatAttr(113);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->keyword, "text;txt");
  EXPECT_STREQ(text->alternatives, "Text;CSV");
  EXPECT_EQ(DsGetFormatAttr(119), nullptr);
}

TEST(DsFormatTable, IdentifiesByExtension) {
  struct Case {
    const char* name;
    int found, code;
  } cases[] = {
      {"a.csv", 1, 113},     {"a.CSV", 1, 113},    {" \"b.dta\" ", 1, 100}, {"c.sas7bdat", 1, 122},
      {"d.dbf", 0, 113},     {"e.wk1", 0, 113},    {"f.xlsm", 1, 121},      {"noext", 0, 113},
      {"g.htm", 1, 117},     {"<CLIPBOARD>", 0, 113},
  };
  for (const Case& c : cases) {
    // The odd start value shows that the code is written even without a match: "noext" returns 0
    // and still sets 113.
    int code = -5;
    EXPECT_EQ(DsFormatFromFilename(&code, c.name), c.found) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
}

TEST(DsFactory, RefusesReadOnlyFormatsForWritingAndTableau) {
  // A non-null start value proves that a refused open resets the handle to null.
  DsHandle h = reinterpret_cast<DsHandle>(1);
  EXPECT_EQ(DsOpenDataset(&h, 116, "prog.sas", 3, 1, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(DsGetErrno(), 1900);
  EXPECT_EQ(last_error(), "write access not supported for SAS Program file(*.sas)  format datasets");
  EXPECT_EQ(DsOpenDataset(&h, 124, "x.tde", 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 2300);
  EXPECT_EQ(DsOpenDataset(&h, 119, "x", 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(DsGetErrno(), 203);
}

TEST(DsFactory, DeleteDataset) {
  const std::string path = (std::filesystem::temp_directory_path() / ("tabrixio_delete_me_" + std::to_string(getpid()) + ".txt")).string();
  // The temporary stream ends with this statement, so the file is flushed and closed before the
  // deletion.
  std::ofstream(path) << "x\n";
  EXPECT_EQ(DsDeleteDataset(113, path.c_str(), "", "", ""), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(DsDeleteDataset(113, path.c_str(), "", "", ""), 1);
  EXPECT_EQ(DsGetErrno(), 104);
  EXPECT_EQ(DsDeleteDataset(110, "server db", "", "", ""), 0);
}

TEST(DsValues, DecodeAndAnalyze) {
  value_spec spec;
  spec.type = 30;
  spec.width = 8;
  int cls = -1, width = -1;
  EXPECT_EQ(DsDecodeVarFormat(&cls, &width, &spec), 0);
  EXPECT_EQ(cls, 3);
  EXPECT_EQ(width, 8);
  int special = 0, lo = 0, hi = 0, scale = 0;
  EXPECT_EQ(DsAnalyzeDouble(&special, &lo, &hi, &scale, 1.5), 1);
  EXPECT_EQ(DsAnalyzeDouble(&special, &lo, &hi, &scale, 2.25), 1);
  // 0.0 / 0.0 yields NaN, which is reported through the special flag.
  EXPECT_EQ(DsAnalyzeDouble(&special, &lo, &hi, &scale, 0.0 / 0.0), 1);
  EXPECT_EQ(special, 1);
}

}  // namespace
