/*
 * Runs the registry and profile helpers against a port made of two maps, and checks the conversion
 * from UTF-16 to UTF-8. SetUp installs the port and TearDown removes it, so each test starts with
 * empty stores. The maps are keyed by the joined arguments the port receives, which shows the
 * exact key paths the helpers pass on.
 */
#include "libs/common/system/system_helpers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "libs/common/system/wide_text.h"

namespace tabrix::common {
namespace {

// A registry and profile store in memory, standing in for the platform's INI files.
class SystemHelpers : public testing::Test {
 protected:
  void SetUp() override {
    settings_port p;
    p.reg_read = [this](const std::string& k, const std::string& v) -> std::optional<std::string> {
      auto it = registry.find(k + "|" + v);
      if (it == registry.end()) return std::nullopt;
      return it->second;
    };
    p.reg_write = [this](const std::string& k, const std::string& v, const std::string& d) {
      registry[k + "|" + v] = d;
      return true;
    };
    // The same two names for any key, so only indexes 0 and 1 exist.
    p.reg_subkeys = [](const std::string&) { return std::vector<std::string>{"First", "Second"}; };
    p.profile_read = [this](const std::string& f, const std::string& s,
                            const std::string& k) -> std::optional<std::string> {
      auto it = profile.find(f + "|" + s + "|" + k);
      if (it == profile.end()) return std::nullopt;
      return it->second;
    };
    p.profile_write = [this](const std::string& f, const std::string& s, const std::string& k, const std::string& v) {
      profile[f + "|" + s + "|" + k] = v;
      return true;
    };
    set_settings_port(p);
  }
  // The port's functions hold a pointer to this fixture, so they must be gone before it is
  // destroyed.
  void TearDown() override { set_settings_port({}); }
  std::map<std::string, std::string> registry, profile;
};

TEST_F(SystemHelpers, RegistryRootsAndLimits) {
  EXPECT_EQ(registry_key_path("HKCU\\Software\\Key", false), "HKEY_CURRENT_USER\\Software\\Key");
  EXPECT_EQ(registry_key_path("HKEY_CURRENT_USER\\Software\\Key", false), "HKEY_CURRENT_USER\\Software\\Key");
  // A single trailing backslash is dropped.
  EXPECT_EQ(registry_key_path("HKCU\\Software\\", false), "HKEY_CURRENT_USER\\Software");
  EXPECT_FALSE(registry_key_path("hkcu\\Software", false));  // root names are case-sensitive
  EXPECT_FALSE(registry_key_path("HKCU\\" + std::string(128, 'k'), false));
  std::string deep = "HKLM";
  // Fifteen keys below the root: one too many for reading, just allowed for writing.
  for (int i = 0; i < 15; ++i) deep += "\\k";
  EXPECT_FALSE(registry_key_path(deep, false));
  EXPECT_TRUE(registry_key_path(deep, true));
}

TEST_F(SystemHelpers, RegistryReadWriteAndEnumerate) {
  // 5 counts the four characters and the NUL. The NUL is not stored, and the read below adds it to
  // the size again.
  ASSERT_TRUE(reg_write_string("HKCU\\Software\\Key", "Path", "C:\\x", 5));
  char buf[16];
  int32_t size = 0;
  ASSERT_TRUE(reg_read_string("HKEY_CURRENT_USER\\Software\\Key", "Path", buf, 16, &size));
  EXPECT_STREQ(buf, "C:\\x");
  EXPECT_EQ(size, 5);
  EXPECT_FALSE(reg_read_string("HKCU\\Software\\Key", "Path", buf, 3, &size));  // too small
  EXPECT_FALSE(reg_read_string("HKCU\\Software\\Key", "Missing", buf, 16, &size));
  // Put in the map directly, so the root must be spelled out: the helper expands HKLM before it
  // asks the port.
  registry["HKEY_LOCAL_MACHINE\\Drivers\\Second|Name"] = "two";
  ASSERT_TRUE(reg_enum_read_string("HKLM\\Drivers", 1, "Name", buf, 16, &size));
  EXPECT_STREQ(buf, "two");
  EXPECT_FALSE(reg_enum_read_string("HKLM\\Drivers", 2, "Name", buf, 16, &size));
}

TEST_F(SystemHelpers, ProfilesAndNoPort) {
  char buf[8];
  // Nothing is stored yet, so the default of 4 characters is returned.
  EXPECT_EQ(profile_read("a.ini", "S", "k", "none", buf, 8), 4);
  EXPECT_STREQ(buf, "none");
  ASSERT_TRUE(profile_write("a.ini", "S", "k", "a long value"));
  // A buffer of 8 takes 7 characters and the NUL; the rest of the value is cut without an error.
  EXPECT_EQ(profile_read("a.ini", "S", "k", "none", buf, 8), 7);
  EXPECT_STREQ(buf, "a long ");
  set_settings_port({});
  EXPECT_FALSE(profile_write("a.ini", "S", "k", "v"));
  EXPECT_FALSE(reg_read_string("HKCU\\Software", "v", buf, 8, nullptr));
  char path[4096];
  // Works with the port removed, since the path comes from /proc/self/exe.
  EXPECT_GT(module_path(path, sizeof path), 0);
}

}  // namespace
}  // namespace tabrix::common

namespace tabrix::common {
namespace {

TEST(WideText, Utf16ToUtf8WithDefaultForUnpairedSurrogates) {
  // One character for each UTF-8 length from 1 to 4 bytes; the last one takes two UTF-16 units.
  const char16_t text[] = u"A\u00e9\u20ac\U0001F600";
  EXPECT_EQ(wide_to_ansi_length(text, '?'), 1 + 2 + 3 + 4);
  char out[16];
  ASSERT_TRUE(wide_to_ansi(text, -1, out, sizeof out, '?'));
  EXPECT_STREQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // 0xD800 opens a surrogate pair, but y cannot complete it. Only the lone half becomes '?', and y
  // is kept.
  const char16_t broken[] = {u'x', 0xD800, u'y', 0};
  ASSERT_TRUE(wide_to_ansi(broken, -1, out, sizeof out, '?'));
  EXPECT_STREQ(out, "x?y");
  // The text needs 10 bytes and a NUL, so 5 is too small; the output is left empty, not cut.
  EXPECT_FALSE(wide_to_ansi(text, -1, out, 5, '?'));
  EXPECT_STREQ(out, "");
  // A count of 2 converts just the first two units, and the result is still terminated.
  ASSERT_TRUE(wide_to_ansi(text, 2, out, sizeof out, '?'));
  EXPECT_STREQ(out, "A\xC3\xA9");
}

}  // namespace
}  // namespace tabrix::common
