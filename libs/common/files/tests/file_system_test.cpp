/*
 * Exercises the path, copy, remove, rename, listing and replacement functions against real files
 * in a scratch folder. Failures are checked by number through error_code_of, and the disk is read
 * back afterwards to show that a refused call left the files as they were. The tests also cover
 * two pieces of state beyond the files themselves: the pool of parked file handles, and the
 * temporary that a replacement_file keeps until commit.
 */
#include "libs/common/files/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "libs/common/files/atomic_replace.h"
#include "libs/common/streams/file_handle.h"
#include "libs/common/streams/file_handle_pool.h"
#include "libs/common/streams/tests/stream_test_support.h"

namespace tabrix::common {
namespace {

using namespace testing_support;

work_string ws(const std::string& s) { return work_string(std::string_view(s)); }

TEST(PathParts, FileNameAndFolder) {
  // Both separators are accepted, and the cut falls at the last one, which belongs to neither
  // part: C:\x.tdb gives the folder C: without its backslash.
  const struct {
    const char* path;
    const char* name;
    const char* folder;
  } cases[] = {
      {"C:\\data\\x.tdb", "x.tdb", "C:\\data"},
      {"x.tdb", "x.tdb", ""},
      {"C:\\data\\", "", "C:\\data"},
      {"/srv/data/y.tdb", "y.tdb", "/srv/data"},
      {"C:\\x.tdb", "x.tdb", "C:"},
      {"/x", "x", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_file_name(work_string(c.path)).str(), c.name) << c.path;
    EXPECT_EQ(path_folder(work_string(c.path)).str(), c.folder) << c.path;
  }
}

// GoogleTest builds a new fixture for each test, so files made in one test are not seen by the
// next.
class FileSystem : public testing::Test {
 protected:
  scratch_folder dir;
};

TEST_F(FileSystem, CopyRulesAndPieces) {
  const std::string src = dir.file("src.bin");
  std::string content(70000, '\0');
  // The bytes repeat only every 256 positions because 7 is odd, so a piece that is lost or shifted
  // by another distance shows up in the comparison.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  write_bytes(src, content);
  EXPECT_EQ(error_code_of([&] { file_copy(ws(src), ws(src), 1); }), 114);
  // The same file under another spelling is still refused with 114, so comparing the two path
  // strings would not be enough.
  EXPECT_EQ(error_code_of([&] { file_copy(ws(src), ws(dir.path() + "/./src.bin"), 1); }), 114);

  file_copy(ws(src), ws(dir.file("dst.bin")), 0);
  EXPECT_EQ(read_bytes(dir.file("dst.bin")), content);

  std::filesystem::create_directory(dir.file("sub"));
  // A folder as the target receives the copy under the source's own name, here sub/src.bin.
  file_copy(ws(src), ws(dir.file("sub")), 0);
  EXPECT_EQ(read_bytes(dir.file("sub/src.bin")), content);

  write_bytes(dir.file("keep.bin"), "keep");
  // The last argument decides about an existing target: 0 refuses with 106 and leaves its content,
  // 1 overwrites it.
  EXPECT_EQ(error_code_of([&] { file_copy(ws(src), ws(dir.file("keep.bin")), 0); }), 106);
  EXPECT_EQ(read_bytes(dir.file("keep.bin")), "keep");
  file_copy(ws(src), ws(dir.file("keep.bin")), 1);
  EXPECT_EQ(read_bytes(dir.file("keep.bin")), content);
  // A missing source must be noticed before the target is created, or an empty m2 would remain.
  EXPECT_EQ(error_code_of([&] { file_copy(ws(dir.file("missing")), ws(dir.file("m2")), 1); }), 104);
  EXPECT_FALSE(std::filesystem::exists(dir.file("m2")));
}

TEST_F(FileSystem, RemoveAndRenameReportFailures) {
  EXPECT_EQ(error_code_of([&] { file_remove(ws(dir.file("none")), 1); }), 104);
  // The same missing file is an error (104) with 1 and passes quietly with 0.
  EXPECT_EQ(error_code_of([&] { file_remove(ws(dir.file("none")), 0); }), 0);
  std::filesystem::create_directory(dir.file("full"));
  write_bytes(dir.file("full/f"), "f");
  // The folder still holds a file, so its removal fails with 101 instead of taking the content
  // along.
  EXPECT_EQ(error_code_of([&] { file_remove(ws(dir.file("full")), 1); }), 101);

  write_bytes(dir.file("a"), "a");
  write_bytes(dir.file("b"), "b");
  try {
    file_rename(ws(dir.file("a")), ws(dir.file("b")));
    FAIL();
  } catch (const db_exception& e) {
    EXPECT_EQ(e.code(), 106);
    // The exception names the target that is in the way, not the file being renamed.
    EXPECT_EQ(e.argument(), dir.file("b"));
  }
  EXPECT_EQ(read_bytes(dir.file("b")), "b");
  EXPECT_EQ(error_code_of([&] { file_rename(ws(dir.file("zz")), ws(dir.file("c"))); }), 104);
  // A missing target folder gives 105, which callers can tell from the 104 of a missing source.
  EXPECT_EQ(error_code_of([&] { file_rename(ws(dir.file("a")), ws(dir.file("no/c"))); }), 105);
  file_rename(ws(dir.file("a")), ws(dir.file("c")));
  EXPECT_EQ(read_bytes(dir.file("c")), "a");
}

TEST_F(FileSystem, ParkedStreamDoesNotBlockRemoveOrRename) {
  const std::string p = dir.file("pooled.bin");
  write_bytes(p, "data");
  { file_handle f(ws(p), 0, 1, 0, 1, 1); }
  // The handle has gone out of scope, yet its stream stays parked in the pool under the old name.
  EXPECT_EQ(file_handle_pool_size(), 1);
  file_rename(ws(p), ws(dir.file("moved.bin")));
  // The rename has to drop the parked stream, or a later open could be handed one that belongs to
  // the old name.
  EXPECT_EQ(file_handle_pool_size(), 0);
  { file_handle f(ws(dir.file("moved.bin")), 0, 1, 0, 1, 1); }
  file_remove(ws(dir.file("moved.bin")), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("moved.bin")));
  file_handle other(ws(p), 2, 1, 0, 1, 0);  // nothing holds the old name
}

TEST_F(FileSystem, ListingAndUniqueNames) {
  write_bytes(dir.file("x.tdb"), "");
  write_bytes(dir.file("y.TDB"), "");
  write_bytes(dir.file(".hidden.tdb"), "");
  write_bytes(dir.file("z.txt"), "");
  std::filesystem::create_directory(dir.file("folder.tdb"));
  // The pattern ignores case, while the hidden file and the folder whose name also matches are
  // left out. The separator stands between names, not after the last.
  EXPECT_EQ(folder_list_files(ws(dir.path()), work_string("*.TDB"), work_string(";")).str(), "x.tdb;y.TDB");
  EXPECT_EQ(folder_list_files(ws(dir.path()), work_string(""), work_string(";")).str(), "");
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_EQ(folder_list_files(ws(dir.file("none")), work_string("*"), work_string(";")).str(), "");

  write_bytes(dir.file("tmp.xml"), "");
  write_bytes(dir.file("tmp1.xml"), "");
  std::filesystem::create_directory(dir.file("tmp2.xml"));
  work_string name;
  ASSERT_TRUE(folder_unique_name(ws(dir.path()), work_string("tmp"), work_string("xml"), name));
  // tmp.xml, tmp1.xml and tmp2.xml are taken, the last by a folder, so the first free number is 3.
  EXPECT_EQ(name.str(), dir.file("tmp3.xml"));
  EXPECT_EQ(path_is_folder(ws(dir.path())), 1);
  EXPECT_EQ(path_is_file(ws(dir.file("tmp.xml"))), 1);
  EXPECT_GT(file_mtime(ws(dir.file("tmp.xml"))), 1600000000);
  EXPECT_EQ(file_mtime(ws(dir.file("none"))), -1);
}

TEST_F(FileSystem, AtomicReplaceKeepsTheOldFileUntilCommit) {
  const std::string p = dir.file("settings.ini");
  write_bytes(p, "old");
  {
    replacement_file out(ws(p), true);
    out.stream().write("new", 3);
    EXPECT_EQ(read_bytes(p), "old");
  }  // abandoned: the old file stays, the temporary is gone
  EXPECT_EQ(read_bytes(p), "old");
  size_t entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
  // A temporary left behind would make this 2.
  EXPECT_EQ(entries, 1u);
  atomic_replace_file(ws(p), "fresh", 5);
  EXPECT_EQ(read_bytes(p), "fresh");

  // A replacement that may not replace finds the target made meanwhile: 106, the other file stays.
  replacement_file late(ws(dir.file("late.ini")), false);
  write_bytes(dir.file("late.ini"), "first");
  EXPECT_EQ(error_code_of([&] { late.commit(); }), 106);
  EXPECT_EQ(read_bytes(dir.file("late.ini")), "first");
}

}  // namespace
}  // namespace tabrix::common
