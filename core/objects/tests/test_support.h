/*
 * Gives a test its own directory that lives as long as the ScratchFolder object, whole-file byte
 * reads and writes for preparing and checking files in it, and a fixture that keeps errors of one
 * test out of the next. File() just joins a name to the directory's path, so nothing exists under
 * that name until write_all or the tested code creates it.
 */
#pragma once
// Shared pieces of the object-layer tests: a scratch folder and file helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/errors/error_state.h"

class ScratchFolder {
public:
  ScratchFolder() {
    char templ[] = "/tmp/tabrix-objects-XXXXXX";
    // mkdtemp fills in the six X characters in place, so the template has to be a writable array.
    path_ = mkdtemp(templ);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    // Names come in the directory's own order, so a caller that compares the list has to sort it
    // first.
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    return names;
  }

private:
  std::string path_;
};

inline std::vector<uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void write_all(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Clears the thread's error state before and after each test.
class ErrorClean : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};
