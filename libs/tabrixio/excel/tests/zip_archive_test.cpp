// Zip extraction and entry writing; entries that would land outside the destination are refused.
#include <unistd.h>
#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "libs/common/errors/db_exception.h"
#include "libs/common/messages/error_message.h"
#include "libs/tabrixio/excel/excel_connection.h"
#include "libs/tabrixio/excel/zip_archive.h"

namespace tabrix::io {
namespace {

namespace fs = std::filesystem;

// Each test works below root_: make_archive writes the archive there, and extraction goes to out
// or to a folder named by the test. A file that escapes from out therefore still lands inside
// root_, where the test can look for it.
class ZipArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    // CTest runs the cases at once: each gets its own folder.
    root_ = fs::temp_directory_path() / ("tabrixio_zip_" + std::to_string(::getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Process numbers can be reused, so a folder left by an earlier run is emptied first.
    fs::remove_all(root_);
    fs::create_directories(root_ / "out");
  }
  // An archive holding the entries (name, content) in order.
  std::string make_archive(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The file name is fixed, so a second call in the same test replaces the first archive.
    const std::string path = (root_ / "a.zip").string();
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& [name, data] : entries) {
      zip_fileinfo info{};
      // The name is stored as given, which lets the tests write backslashes and parent folders
      // into an archive.
      zipOpenNewFileInZip(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
      zipWriteInFileInZip(z, data.data(), static_cast<unsigned>(data.size()));
      zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
    return path;
  }
  // A file that cannot be opened reads as empty text, so comparing with non-empty content also
  // proves that the file exists.
  static std::string content(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path root_;
};

// An empty result means that the entry is refused. Backslashes count as separators, so the
// absolute and drive forms are caught in either style. Parent steps that leave the destination are
// refused, and so is a/.., which names the destination itself. A trailing slash is kept, because
// it marks a folder.
TEST(ZipEntryNames, SafePaths) {
  struct Case {
    const char* entry;
    const char* path;
  } cases[] = {
      {"xl/workbook.xml", "xl/workbook.xml"}, {"xl\\worksheets\\sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"docProps/", "docProps/"},             {"./a.txt", "a.txt"},
      {"../evil.txt", ""},                    {"a/../../evil.txt", ""},
      {"/etc/passwd", ""},                    {"\\share\\x", ""},
      {"C:\\windows\\x", ""},                 {"a/..", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(safe_entry_path(c.entry), c.path) << c.entry;
}

TEST_F(ZipArchive, ExtractsEntriesWithDirectories) {
  const std::string zip = make_archive({{"dir/", ""}, {"xl\\sub\\b.xml", "<b/>"}, {"top.txt", "hello"}});
  const fs::path out = root_ / "out";
  // The working folder belongs to the whole process, so extraction must leave it as it was.
  const fs::path before = fs::current_path();
  EXPECT_TRUE(unzip_extract_all(zip, out.string()));
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_TRUE(fs::is_directory(out / "dir"));
  EXPECT_EQ(content(out / "xl/sub/b.xml"), "<b/>");
  EXPECT_EQ(content(out / "top.txt"), "hello");
  // The folder "one" does not exist yet; extraction has to create it.
  EXPECT_TRUE(unzip_extract_one(zip, (root_ / "one").string(), "top.txt"));
  EXPECT_EQ(content(root_ / "one/top.txt"), "hello");
  // An entry that is not in the archive is reported by the return value, not by an exception.
  EXPECT_FALSE(unzip_extract_one(zip, (root_ / "one").string(), "absent.txt"));
}

TEST_F(ZipArchive, RefusesEntriesOutsideTheDestination) {
  const std::string zip = make_archive({{"ok.txt", "1"}, {"../escaped.txt", "2"}});
  EXPECT_FALSE(unzip_extract_all(zip, (root_ / "out").string()));
  // This is where ../escaped.txt would land when joined to the out folder.
  EXPECT_FALSE(fs::exists(root_ / "escaped.txt"));
}

TEST_F(ZipArchive, CapsTheTotalSize) {
  // A run of one letter compresses to far less than 50000 bytes, so the cap must count unpacked
  // bytes. It is inclusive: exactly 100000 bytes pass with a cap of 100000.
  const std::string zip = make_archive({{"big.bin", std::string(100000, 'z')}});
  EXPECT_FALSE(unzip_extract_all(zip, (root_ / "out").string(), 50000));
  EXPECT_TRUE(unzip_extract_all(zip, (root_ / "out").string(), 100000));
}

TEST_F(ZipArchive, MissingArchivesRaiseFileErrors) {
  try {
    unzip_extract_all((root_ / "none.zip").string(), (root_ / "out").string());
    // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
    FAIL();
  } catch (const common::db_exception& e) {
    // A missing file in an existing folder gives 104; a missing folder on the way gives 105.
    EXPECT_EQ(e.code(), 104);
  }
  try {
    unzip_extract_all((root_ / "no/such/dir/a.zip").string(), (root_ / "out").string());
    FAIL();
  } catch (const common::file_exception& e) {
    EXPECT_EQ(e.code(), 105);
  }
}

TEST_F(ZipArchive, AddsFilesWithSlashNames) {
  const std::string zip = make_archive({{"first.txt", "1"}});
  const fs::path source = root_ / "part.xml";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is added to the archive.
  std::ofstream(source, std::ios::binary) << std::string(8192, 'p');
  zip_handle z = zip_open_for_adding(zip);
  ASSERT_NE(z, nullptr);
  std::string error;
  EXPECT_TRUE(zip_add_file(z, source.string(), "xl\\worksheets\\sheet1.xml", error)) << error;
  // A source that cannot be opened fails with a message but leaves the archive usable: closing
  // still succeeds and the entry added before can be read.
  EXPECT_FALSE(zip_add_file(z, (root_ / "absent").string(), "x.xml", error));
  EXPECT_EQ(error, "Could not open source file.");
  // Closing writes the zip directory at the end of the file, so it must come before the
  // extraction.
  EXPECT_EQ(zip_close_archive(z), 0);
  // The entry was added with backslashes and is found under its name with slashes.
  EXPECT_TRUE(unzip_extract_one(zip, (root_ / "back").string(), "xl/worksheets/sheet1.xml"));
  EXPECT_EQ(content(root_ / "back/xl/worksheets/sheet1.xml"), std::string(8192, 'p'));
}

TEST(ExcelConnection, UnavailableOnThisPlatform) {
  XLComConnection c;
  try {
    c.Connect(true, 0);
    FAIL();
  } catch (const common::db_exception& e) {
    EXPECT_EQ(e.code(), 1601);
    // The message is built from the caught exception, so this checks the text for the code as well
    // as the code.
    EXPECT_EQ(tabrix::common::error_message(e).str(), "unable to load Excel library");
  }
  EXPECT_FALSE(c.connected());
}

}  // namespace
}  // namespace tabrix::io
