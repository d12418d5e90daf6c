/*
 * Appends lines to an RTF file in a temporary folder and reads the bytes back, to check that the
 * file is a complete document after the appends, that backslashes and braces are escaped, and that
 * a file which is not RTF is refused and left as it was.
 */
#include "output/view_commands/rtf_echo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(RtfEcho, EachLineIsAParagraphOfOneCompleteDocument) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("tabrix-rtf-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "echo.rtf").string();
  ASSERT_TRUE(append_rtf_line(file, "smpl @all"));
  ASSERT_TRUE(append_rtf_line(file, "genr y = {x}\\2"));
  const std::string doc = read_all(file);
  EXPECT_EQ(doc.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(doc.find("smpl @all\\par\ngenr y = \\{x\\}\\\\2\\par\n}"), std::string::npos);
  // Braces balance: the document closes once, at the end.
  int depth = 0;
  for (size_t i = 0; i < doc.size(); ++i) {
    if (doc[i] == '\\') {
      // Steps over the character after a backslash, so escaped braces do not count as groups.
      ++i;
      continue;
    }
    if (doc[i] == '{') ++depth;
    if (doc[i] == '}') --depth;
  }
  EXPECT_EQ(depth, 0);
  std::ofstream(folder / "plain.rtf") << "not rtf";
  EXPECT_FALSE(append_rtf_line((folder / "plain.rtf").string(), "x"));
  EXPECT_EQ(read_all((folder / "plain.rtf").string()), "not rtf");
  std::filesystem::remove_all(folder);
}

}  // namespace
