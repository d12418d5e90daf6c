#pragma once
// Golden-file comparison of recorded drawings. Setting TABRIX_UPDATE_GOLDEN=1 rewrites the files
// (then review them with the diff tool before keeping them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace canvas::golden {

inline void ExpectMatchesGolden(const std::string& dataDir, const std::string& name, const std::string& actual) {
  const std::string path = dataDir + "/" + name;
  if (const char* u = std::getenv("TABRIX_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing golden file " << path;
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), actual) << "golden file " << path;
}

}  // namespace canvas::golden
