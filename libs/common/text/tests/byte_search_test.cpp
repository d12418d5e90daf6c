/*
 * Checks the byte searches against positions known in advance, and the character sets on one short
 * text. The searches run over differing start offsets, because the code treats unaligned heads,
 * whole words and tails separately.
 */
#include "libs/common/text/byte_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tabrix::common {
namespace {

TEST(ByteSearch, FindsAtEveryAlignmentAndNeverPassesTheEnd) {
  std::string text(64, 'a');
  // Nine consecutive heads cover each offset within an eight-byte word, wherever the string's
  // storage begins.
  for (size_t head = 0; head < 9; ++head) {
    for (size_t at = head; at < 40; ++at) {
      std::string t = text;
      t[at] = '\n';
      const char* s = t.data() + head;
      EXPECT_EQ(find_either_byte(s, 40 - static_cast<int64_t>(head), '\r', '\n'), t.data() + at);
    }
    EXPECT_EQ(find_byte(text.data() + head, 30, 'z'), text.data() + head + 30);
  }
  const char* line = "abc\r\n";
  EXPECT_EQ(find_either_byte(line, 5, '\r', '\n'), line + 3);
  std::string high(20, 'x');
  // A byte above 0x7F is negative where char is signed, so it would expose a sign-extended search
  // pattern.
  high[13] = '\xE9';
  EXPECT_EQ(find_byte(high.data(), 20, '\xE9'), high.data() + 13);
}

TEST(Charset, FindAndSpan) {
  const char* t = "a;b,c";
  const char* end = t + 5;
  charset none;
  EXPECT_EQ(charset_find(none, t, end, t), end);
  charset semi;
  charset_add(semi, ';');
  EXPECT_EQ(charset_find(semi, t, end, t) - t, 1);
  charset both;
  charset_add_text(both, ",;");
  EXPECT_EQ(charset_find(both, t, end, t) - t, 1);  // any member, not only the first added
  EXPECT_EQ(charset_find(both, t, end, t + 2) - t, 3);
  uint64_t letters[4] = {};
  charset_add_bytes(letters, reinterpret_cast<const unsigned char*>("ab;"), 3);
  // 'a', ';' and 'b' are members; the comma at index 3 ends the span.
  EXPECT_EQ(charset_span(letters, t, end, t) - t, 3);
}

}  // namespace
}  // namespace tabrix::common
