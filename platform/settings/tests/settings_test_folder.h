/*
 * Gives file-based tests a folder of their own, which SetUp makes before the test body runs. Path
 * names files inside it, while ReadText and WriteText reach the disk directly, past any cache in
 * the code under test.
 */
#pragma once
// A fresh, empty folder per test under the test configuration folder (or the system temporary
// folder), removed again at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* base = std::getenv("TABRIX_CONFIG_DIR");
    std::filesystem::path root = base && *base ? std::filesystem::path(base)
                                               : std::filesystem::temp_directory_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name together keep different tests from sharing a folder.
    folder_ = root / (std::string("tmp-") + info->test_suite_name() + "-" + info->name());
    // An aborted run skips TearDown, so leftovers are cleared first.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void WriteText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text can be read back once
    // the call returns.
    std::ofstream(path, std::ios::binary) << text;
  }

  std::filesystem::path folder_;
};
