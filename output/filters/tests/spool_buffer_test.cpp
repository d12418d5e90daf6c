// Memory and file spools: growth, truncation, the backward search, hex dumps, reopening a
// document and the atomic replace of the target file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/filters/latex_filter.h"
#include "output/filters/rtf_filter.h"
#include "output/filters/spool_buffer.h"
#include "output/filters/tests/read_back.h"

namespace {

// Fixture for the tests that need real files. The process id and the test's name in the folder
// name keep parallel runs and neighbouring tests apart, and the error state is cleared on both
// sides, so an error that one test provokes can't fail the next.
class SpoolFiles : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    dir_ = std::filesystem::temp_directory_path() / ("tabrix_spool_" + std::to_string(getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ClearError();
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST(RamSpool, GrowsByDoublingAndSeeksWithinCapacity) {
  // A size of 0 still gives 100 bytes; writing 150 takes one doubling, to 200. Seek drops what
  // lies behind the new position, so 10 of the 150 bytes stay. Position 200, equal to the
  // capacity, is refused and leaves the contents as they were.
  RamSpool spool(0);
  EXPECT_EQ(spool.Capacity(), 100);
  spool.Write(std::string(150, 'x'));
  EXPECT_EQ(spool.Capacity(), 200);
  EXPECT_EQ(spool.Seek(10), 1);
  EXPECT_EQ(spool.Contents(), std::string(10, 'x'));
  EXPECT_EQ(spool.Seek(200), 0);
  EXPECT_EQ(spool.Contents().size(), 10u);
}

// Positions count from 0, and -1 means not found. The long case has its brace at 100 with 50 other
// bytes behind it, and the last case has a pattern longer than the buffer.
TEST(RamSpool, FindLastSearchesTheWholeBuffer) {
  const struct {
    std::string bytes, pattern;
    int expected;
  } cases[] = {
      {"{\\rtf1 short}", "}", 12},                       // shorter than any search window
      {"ab}cd}", "}", 5},
      {"no brace here", "}", -1},
      {std::string(100, 'a') + "}" + std::string(50, 'b'), "}", 100},
      {"x\\end{document}\r\n", "\\end{document}", 1},
      {"}", "}}", -1},
  };
  for (const auto& c : cases) {
    RamSpool spool;
    spool.Write(c.bytes);
    EXPECT_EQ(spool.FindLast(c.pattern), c.expected) << c.bytes;
  }
}

TEST_F(SpoolFiles, AppendFileHexBreaksLinesOnDiskOnly) {
  std::string data(256, '\0');
  for (int i = 0; i < 256; ++i) data[i] = static_cast<char>(i);
  const std::string in = Path("in.bin");
  std::ofstream(in, std::ios::binary) << data;
  std::ofstream(Path("empty.bin"), std::ios::binary);
  RamSpool ram;
  ram.AppendFileHex(in);
  EXPECT_EQ(ram.Contents().size(), 512u);
  EXPECT_EQ(ram.Contents().substr(0, 6), "000102");
  {
    // The 256 bytes give 512 digits plus one line end, hence 514 on disk; the empty and the
    // missing file add nothing. The scope destroys the spool before the file is read.
    DiskSpool disk(Path("out.hex"), nullptr);
    disk.AppendFileHex(in);
    disk.AppendFileHex(Path("empty.bin"));
    disk.AppendFileHex(Path("missing.bin"));
  }
  const std::string out = read_file(Path("out.hex"));
  ASSERT_EQ(out.size(), 514u);
  EXPECT_EQ(out.substr(510), "ff\r\n");
}

// A short RTF document reopened for appending keeps one well-formed document group.
TEST_F(SpoolFiles, ReopenedShortRtfStaysWellFormed) {
  const std::string path = Path("short.rtf");
  {
    DiskSpool spool(path, nullptr);
    RTFFilter f;
    f.BeginDocument(spool);
    f.WriteTextBlock(spool, "one", false, false);
    f.EndDocument(spool);
  }
  const std::string first = read_file(path);
  {
    DiskSpool spool(path, "rb+");
    ASSERT_TRUE(spool.IsOpen());
    RTFFilter f;
    f.ReopenDocument(spool);
    f.WriteTextBlock(spool, "two", false, false);
    f.EndDocument(spool);
  }
  const std::string second = read_file(path);
  // The first document's last three bytes are the closing brace and the line end. Reopening must
  // take that brace away, so that the new text lands inside the group, and keep everything before
  // it byte for byte.
  EXPECT_EQ(second.substr(0, first.size() - 3), first.substr(0, first.size() - 3));
  EXPECT_EQ(second.substr(second.size() - 3), "}\r\n");
  EXPECT_NE(second.find("two"), std::string::npos);
  int depth = 0;
  // A backslash hides the character after it, so an escaped brace is not counted; the groups
  // balance when depth is back at 0.
  for (size_t i = 0; i < second.size(); ++i) {
    if (second[i] == '\\') { ++i; continue; }
    depth += second[i] == '{' ? 1 : second[i] == '}' ? -1 : 0;
  }
  EXPECT_EQ(depth, 0);
}

TEST_F(SpoolFiles, ReopenedLatexDocumentHasOneEnd) {
  const std::string path = Path("doc.tex");
  // The null mode makes the document and rb+ reopens it; each turn's spool is destroyed before the
  // next opens the path.
  for (const char* mode : {static_cast<const char*>(nullptr), "rb+"}) {
    DiskSpool spool(path, mode);
    TeXFilter f;
    f.SetFullDocument(true);
    f.SetTimeStamp("now");
    if (mode) f.ReopenDocument(spool);
    else f.BeginDocument(spool);
    f.WriteTextBlock(spool, mode ? "second" : "first", false, false);
    f.EndDocument(spool);
  }
  const std::string text = read_file(path);
  EXPECT_EQ(text.find("\\end{document}"), text.rfind("\\end{document}"));
  EXPECT_LT(text.find("first"), text.find("second"));
  EXPECT_LT(text.find("second"), text.find("\\end{document}"));
}

TEST_F(SpoolFiles, FailedWriteKeepsNoPartialFileAndReportsError) {
  DiskSpool spool(Path("missing_dir/out.txt"), nullptr);
  EXPECT_FALSE(spool.IsOpen());
  // The target's folder vanishes before the close: the old file is kept, the error pending.
  const std::string path = Path("keep.txt");
  std::ofstream(path) << "old";
  // On the heap, so that delete can wait until the folder is writable again.
  auto* late = new DiskSpool(path, nullptr);
  late->Write(std::string("new contents"));
  // Replacing a file needs write permission on its folder, so this makes the close fail while the
  // old file stays readable.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool closed = late->Close();
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
  delete late;
  if (geteuid() != 0) {  // root writes through the permission bits
    EXPECT_FALSE(closed);
    EXPECT_EQ(ErrorCode(), kErrUnableToOpen);
    EXPECT_EQ(read_file(path), "old");
  }
}

// The XLSX writer takes only the path from its spool and saves the file itself, so a skipping
// spool must not create it.
TEST_F(SpoolFiles, SkipModeOpensNothing) {
  DiskSpool spool(Path("x.xlsx"), "SKIP");
  EXPECT_FALSE(spool.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(Path("x.xlsx")));
}

}  // namespace
