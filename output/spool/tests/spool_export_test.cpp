// Saving a spool: option words, and the files of each type read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/spool/spool_export.h"
#include "output/spool/spool_object.h"
#include "output/tables/dense_sheet.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SpoolSave : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    dir_ = std::filesystem::temp_directory_path() / ("tabrix_spool_save_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    spool_.SetTitleLines({"Results"});
    for (const char* n : {"T1", "T2"}) {
      auto t = std::make_unique<DenseSheet>(2, 2);
      t->PutString(0, 0, std::string("a,") + n, 0);
      t->PutNumber(1, 1, 2.5, 0, 0);
      t->SetName(vstring(n), false);
      std::unique_ptr<nobject> o = std::move(t);
      spool_.AddMember(o);
    }
    spool_.SetMemberComment(1, "second table");
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ClearError();
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
  SpoolViewObject spool_{"OUT"};
};

TEST_F(SpoolSave, OptionWords) {
  SpoolSaveOptions o;
  ASSERT_TRUE(ParseSpoolSaveOptions({"t=csv", "title", "-comment", "mode=i", "landscape"}, o));
  EXPECT_EQ(o.type, 4);
  EXPECT_TRUE(o.names);
  EXPECT_FALSE(o.comments);
  EXPECT_EQ(o.pageMode, 2);
  EXPECT_TRUE(o.landscape);
  const std::pair<const char*, int> bad[] = {{"T=DOC", kErrInvalidFileType}, {"MODE=X", kErrSpoolSaveMode}, {"FOO", kErrSaveOption}};
  for (const auto& [word, code] : bad) {
    ClearError();
    EXPECT_FALSE(ParseSpoolSaveOptions({word}, o));
    EXPECT_EQ(ErrorCode(), code) << word;
  }
  ClearError();
}

TEST_F(SpoolSave, CsvFileWithNamesAndComments) {
  ASSERT_TRUE(SpoolSaveAs(spool_, {"t=csv", "title", "comment"}, "\"" + Path("out") + "\"")) << ErrorMessage().str();
  EXPECT_EQ(read_file(Path("out.csv")),
            "Results\r\nt1\r\n\r\n\"a,T1\",\r\n,2.500000\r\n\r\nt2\r\nsecond table\r\n\r\n\"a,T2\",\r\n,2.500000\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(SpoolSave, EveryTypeWritesAFile) {
  for (const char* type : {"txt", "rtf", "csv", "tex", "md", "pdf"}) {
    ClearError();
    const std::string path = Path("all") + std::string(".") + type;
    ASSERT_TRUE(SpoolSaveAs(spool_, {std::string("t=") + type}, path)) << type << " " << ErrorMessage().str();
    const std::string bytes = read_file(path);
    EXPECT_NE(bytes.find(std::string(type) == "pdf" ? "%PDF" : "2.5"), std::string::npos) << type;
  }
}

TEST_F(SpoolSave, MissingNameAndFailedWriteKeepTheOldFile) {
  EXPECT_FALSE(SpoolSaveAs(spool_, {}, "  "));
  EXPECT_EQ(ErrorCode(), kErrFilenameNotSpecified);
  ClearError();
  EXPECT_FALSE(SpoolSaveAs(spool_, {}, Path("missing/x.txt")));
  EXPECT_NE(ErrorCode(), 0);
  ClearError();
  // A bad option leaves an existing file untouched.
  std::ofstream(Path("keep.txt")) << "old";
  EXPECT_FALSE(SpoolSaveAs(spool_, {"bogus"}, Path("keep.txt")));
  EXPECT_EQ(read_file(Path("keep.txt")), "old");
}

}  // namespace
