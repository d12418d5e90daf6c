/*
 * Checks the reading of Python version tags, the listing of interpreters along a search path, and
 * the choice of a Python or R home. The tag cases are plain text, while the listing runs on a
 * scratch folder tree of fake programs built anew for each test. Those programs hold just a few
 * leading bytes, so the expected results rest on file names, links, permissions and these bytes.
 */
#include "core/settings/python_installs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/settings/tests/test_settings_folder.h"

namespace fs = std::filesystem;

namespace {

// The expected number is major times 1000000 plus minor times 1000 plus patch, so 3.11.4 gives
// 3011004. In 12.1000.5 the parts are capped at 9 and 999, which gives 9999005.
struct TagCase {
  const char* tag;
  const char* bitness;
  const char* version;
  int number;
};

TEST(PythonTag, VersionNumberAndBitness) {
  const TagCase cases[] = {
      {"3.9-32", "32", "3.9", 3009000},  {"3.12", "", "3.12", 3012000},
      {"3.11.4", "", "3.11.4", 3011004}, {"12.1000.5", "", "12.1000.5", 9999005},
      {"3", "", "3", 3000000},           {"3.10-64", "64", "3.10", 3010000},
  };
  for (const TagCase& c : cases) {
    PythonInstall p;
    parse_python_tag(c.tag, p);
    EXPECT_EQ(p.bitness, c.bitness) << c.tag;
    EXPECT_EQ(p.versionText, c.version) << c.tag;
    EXPECT_EQ(p.versionNumber, c.number) << c.tag;
  }
}

// Fake installations: prefix "a" with a 64-bit python3.11 (which python3 runs) and its library,
// prefix "b" with a 32-bit python3.9, and a wrapper script that is no interpreter.
class PythonInstallsTest : public ::testing::Test {
protected:
  void SetUp() override {
    scratch_.emplace(std::string("python-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    folder_ = scratch_->path();
    // The fifth byte of an ELF header is 1 for 32-bit and 2 for 64-bit programs. The literal is
    // split after \x7f because the E would otherwise be read as another hex digit.
    MakeProgram(folder_ / "b" / "bin" / "python3.9", std::string("\x7f" "ELF\x01", 5));
    MakeProgram(folder_ / "a" / "bin" / "python3.11", std::string("\x7f" "ELF\x02", 5));
    MakeProgram(folder_ / "shims" / "python3.10", "#!/bin/sh\n");
    fs::create_symlink("python3.11", folder_ / "a" / "bin" / "python3");
    fs::create_directories(folder_ / "links");
    fs::create_symlink(folder_ / "a" / "bin" / "python3.11", folder_ / "links" / "python3.11");
    std::ofstream(folder_ / "a" / "bin" / "python3.12") << "\x7f" "ELF\x02";  // not executable
    fs::create_directories(folder_ / "a" / "lib" / "x86_64-linux-gnu");
    std::ofstream(folder_ / "a" / "lib" / "x86_64-linux-gnu" / "libpython3.11.so.1.0") << "";
  }
  void TearDown() override { scratch_.reset(); }
  static void MakeProgram(const fs::path& p, const std::string& head) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << head;
    // This sets the execute bit, which the python3.12 file lacks.
    fs::permissions(p, fs::perms::owner_all);
  }
  std::string Bin(const char* prefix) const { return (folder_ / prefix / "bin").string(); }
  std::optional<TestSettingsFolder> scratch_;
  fs::path folder_;
};

TEST_F(PythonInstallsTest, ListsInterpretersAndFindsTheOnePythonThreeRuns) {
  // The links folder stands before "a", so that interpreter is first met through its link and must
  // still be listed under its real folder.
  const std::vector<std::string> path{(folder_ / "shims").string(), Bin("b"),
                                      (folder_ / "links").string(), Bin("a")};
  const auto list = list_python_installs(path);
  ASSERT_EQ(list.size(), 2u);  // the shim is skipped, the link names "a" once
  EXPECT_EQ(list[0].tag, "3.9");
  EXPECT_EQ(list[0].bitness, "32");
  EXPECT_EQ(list[0].installFolder, (folder_ / "b").string());
  EXPECT_EQ(list[0].libraryName, "");
  EXPECT_EQ(list[1].versionNumber, 3011000);
  EXPECT_EQ(list[1].bitness, "64");
  EXPECT_EQ(list[1].displayName, "Python 3.11");
  EXPECT_EQ(list[1].installFolder, (folder_ / "a").string());  // found through the link
  EXPECT_EQ(list[1].libraryName, "libpython3.11.so.1.0");
  // "b" comes first in both lists, yet "a" is chosen because its python3 link leads to python3.11.
  EXPECT_EQ(find_python(list, {Bin("b"), Bin("a")}), (folder_ / "a").string());
  EXPECT_EQ(find_python(list, {Bin("b")}), (folder_ / "b").string());  // no python3: the first
  EXPECT_EQ(find_python({}, path), "");
}

TEST(FindRHome, FirstExistingFolder) {
  // The empty and the missing entry are passed over, and "/" shows that the search stops at the
  // first folder that exists.
  EXPECT_EQ(find_r({"", "/no/such/R", "/proc", "/"}), "/proc");
  EXPECT_EQ(find_r({"/no/such/R"}), "");
}

}  // namespace
