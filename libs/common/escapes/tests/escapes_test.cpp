/*
 * Tests the number codes, the URL and XML escapes and the field scrambling. The scrambling test
 * also installs a host option callback, switched by g_key_answer, to show that a site's key takes
 * the place of the built-in one.
 */
#include <gtest/gtest.h>

#include "libs/common/errors/library_state.h"
#include "libs/common/escapes/field_scramble.h"
#include "libs/common/escapes/text_escapes.h"

namespace tabrix::common {
namespace {

TEST(NumberCode, EncodesLeastSignificantGroupFirst) {
  const struct {
    uint32_t value;
    // The value 4294967295 has five full groups of 63, written '-', and two remaining bits worth
    // 3, written 'D'. The value 64 has an empty first group and 1 in the second, hence "ABAAAA".
    const char* code;
  } cases[] = {{0u, "AAAAAA"}, {4294967295u, "-----D"}, {1u, "BAAAAA"}, {64u, "ABAAAA"}, {63u, "-AAAAA"}};
  for (const auto& c : cases) {
    EXPECT_EQ(number_code_encode(c.value).str(), c.code);
    EXPECT_EQ(number_code_decode(work_string(c.code)), c.value);
  }
  EXPECT_EQ(number_code_decode(work_string("BAAAA")), 0u);
  EXPECT_EQ(number_code_decode(work_string("BAAAAAxyz")), 1u);
}

TEST(UrlAndXml, EscapesAndDecodes) {
  EXPECT_EQ(url_encode(work_string("a b&c")).str(), "a+b%26c");
  // Escaping works on bytes, so the two-byte UTF-8 letter becomes two escapes.
  EXPECT_EQ(url_encode(work_string("\xC3\xA9/")).str(), "%C3%A9%2F");
  EXPECT_EQ(url_decode(work_string("a+b%26c")).str(), "a b&c");
  // An escape cut off by the end of the text stops the decoding, and its '%' and '4' are both
  // lost.
  EXPECT_EQ(url_decode(work_string("ab%4")).str(), "ab");
  EXPECT_EQ(url_decode(work_string("a%zzb")).str(), "ab");  // a bad escape drops itself
  EXPECT_EQ(url_decode(work_string("%41%62")).str(), "Ab");
  EXPECT_EQ(xml_escape(work_string("<a'>\"&")).str(), "&lt;a&apos;&gt;&quot;&amp;");
}

int g_key_answer = 0;
int key_host(void* buffer, int32_t size, const char* key) {
  // Returning 0 means the setting is not answered, which leaves the default key in force.
  if (std::string(key) != "SCRAMBLEKEY" || !g_key_answer) return 0;
  std::snprintf(static_cast<char*>(buffer), static_cast<size_t>(size), "0BADC0DE");
  return 1;
}

TEST(FieldScramble, RoundTripsAndDependsOnKeyAndSetting) {
  const work_string plain("s3cret pass");
  const work_string enc = field_scramble(plain, work_string("Pwd"), 1);
  EXPECT_EQ(enc.length(), plain.length() + 1);
  EXPECT_NE(enc.view().substr(0, plain.length()), plain.view());
  EXPECT_EQ(field_scramble(enc, work_string("Pwd"), 0).str(), plain.str());
  EXPECT_NE(field_scramble(enc, work_string("User"), 0).str(), plain.str());
  EXPECT_EQ(field_scramble(work_string(""), work_string("Pwd"), 1).length(), 0u);
  EXPECT_EQ(field_scramble(work_string(""), work_string("Pwd"), 0).length(), 0u);

  // A site key set through the host replaces the built-in default.
  set_host_handlers(nullptr, nullptr, key_host);
  g_key_answer = 1;
  const work_string site = field_scramble(plain, work_string("Pwd"), 1);
  EXPECT_NE(site.str(), enc.str());
  EXPECT_EQ(field_scramble(site, work_string("Pwd"), 0).str(), plain.str());
  g_key_answer = 0;
  // Getting the first result again shows that the secret is fetched on each call and not cached.
  EXPECT_EQ(field_scramble(plain, work_string("Pwd"), 1).str(), enc.str());
  // The handlers live in process-wide state, so key_host would otherwise stay installed for later
  // tests.
  set_host_handlers(nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace tabrix::common
