// Code page 1252 both ways: expected bytes from the published code page table (checked with
// Python's cp1252 codec), characters it lacks as '?', and the five unassigned bytes kept as
// their Latin-1 characters so that reading and writing again gives the same bytes.
#include "libs/common/encodings/code_page_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tabrix::common {
namespace {

TEST(CodePage1252, ConvertsBothWays) {
  const struct {
    const char* utf8;
    const char* cp1252;
  } cases[] = {
      {"Z\xC3\xBCrich", "Z\xFCrich"},
      {"S\xC3\xA3o", "S\xE3o"},
      // The 0x80-0x9F block: euro sign, en dash, curly quotes, oe, capital Y diaeresis.
      {"\xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Cq\xE2\x80\x9D \xC5\x93 \xC5\xB8", "\x80 \x96 \x93q\x94 \x9C \x9F"},
      {"plain ascii", "plain ascii"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_to_code_page_1252(c.utf8, std::string(c.utf8).size()), c.cp1252) << c.utf8;
    EXPECT_EQ(code_page_1252_to_utf8(c.cp1252), c.utf8) << c.utf8;
  }
}

TEST(CodePage1252, MissingCharactersAndUnassignedBytes) {
  const std::string cjk = "a\xE4\xB8\xAD" "b";
  EXPECT_EQ(utf8_to_code_page_1252(cjk.data(), cjk.size()), "a?b");
  const std::string broken = "\xC3";  // a lead byte without its continuation
  EXPECT_EQ(utf8_to_code_page_1252(broken.data(), broken.size()), "?");
  // 0x81 has no character in the code page: it stays U+0081 and goes back to 0x81.
  const std::string utf8 = code_page_1252_to_utf8("\x81");
  EXPECT_EQ(utf8, "\xC2\x81");
  EXPECT_EQ(utf8_to_code_page_1252(utf8.data(), utf8.size()), "\x81");
  // A zero byte is a character like any other.
  EXPECT_EQ(code_page_1252_to_utf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace tabrix::common
