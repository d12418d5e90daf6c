/*
 * Tests RegistryStore and the Profile functions beneath it on real files in a temporary folder.
 * The registry tests write through one store and read back through other spellings of the key
 * path, a second store or the raw file text. The profile tests cover number parsing, defaults for
 * missing files and noticing changes made behind the cache.
 */
#include "platform/settings/registry_store.h"

#include "platform/settings/profile_file.h"
#include "platform/settings/tests/settings_test_folder.h"

namespace {

class RegistryStoreTest : public TempFolderTest {};

TEST_F(RegistryStoreTest, ValuesUnderKeyPaths) {
  RegistryStore reg(folder_.string());
  EXPECT_FALSE(reg.ReadString(kRegistryRoot, "IniPath").has_value());
  ASSERT_TRUE(reg.WriteString(kRegistryRoot, "reserve_mem", "12"));
  // Sub itself gets no value, so it exists solely through the section for Sub\Deeper; the Subkeys
  // and KeyExists checks below depend on that.
  ASSERT_TRUE(reg.WriteInt(std::string(kRegistryRoot) + "\\Sub\\Deeper", "Count", -4));
  ASSERT_TRUE(reg.WriteString(std::string(kRegistryRoot) + "\\Other", "x", "y"));
  // Key paths and value names ignore case; a trailing backslash names the same key.
  EXPECT_EQ(reg.ReadString("hkey_current_user\\software\\corvane tabrix\\tabrix\\", "RESERVE_MEM"),
            "12");
  EXPECT_EQ(reg.ReadInt(std::string(kRegistryRoot) + "\\sub\\deeper", "count"), -4);
  // The order follows the sections in the file, where Sub\Deeper was written before Other.
  EXPECT_EQ(reg.Subkeys(kRegistryRoot), (std::vector<std::string>{"Sub", "Other"}));
  EXPECT_TRUE(reg.KeyExists(std::string(kRegistryRoot) + "\\Sub"));  // only a subkey has values

  // Another store over the same folder reads what was written.
  EXPECT_EQ(RegistryStore(folder_.string()).ReadString(kRegistryRoot, "reserve_mem"), "12");
  EXPECT_EQ(reg.FilePath(), Path("registry.ini"));
}

TEST_F(RegistryStoreTest, DeletingValuesAndKeys) {
  RegistryStore reg(folder_.string());
  reg.WriteString(kRegistryRoot, "a", "1");
  reg.WriteString(kRegistryRoot, "b", "2");
  reg.WriteString(std::string(kRegistryRoot) + "\\Sub", "c", "3");
  // The legacy root parts from the main root after Software, so deleting the main key must leave
  // it alone.
  reg.WriteString(kRegistryLegacyRoot, "d", "4");
  EXPECT_TRUE(reg.DeleteValue(kRegistryRoot, "A"));
  EXPECT_FALSE(reg.ReadString(kRegistryRoot, "a").has_value());
  EXPECT_EQ(reg.ReadString(kRegistryRoot, "b"), "2");
  EXPECT_TRUE(reg.DeleteKey(kRegistryRoot));
  EXPECT_FALSE(reg.KeyExists(kRegistryRoot));
  EXPECT_FALSE(reg.ReadString(std::string(kRegistryRoot) + "\\Sub", "c").has_value());
  EXPECT_EQ(reg.ReadString(kRegistryLegacyRoot, "d"), "4");
}

TEST_F(RegistryStoreTest, WriteCreatesTheFolder) {
  // Neither new nor settings exists yet, so the write has to create two levels.
  RegistryStore reg(Path("new/settings"));
  EXPECT_TRUE(reg.WriteString(kRegistryRoot, "v", "1"));
  EXPECT_EQ(ReadText(Path("new/settings/registry.ini")),
            "[HKEY_CURRENT_USER\\Software\\Corvane Tabrix\\Tabrix]\nv=1\n");
}

struct IntCase {
  const char* text;
  int expected;
};

TEST(ProfileIntFromText, LeadingSignedDigits) {
  // Parsing stops at the first character that is no digit, so "0x10" gives 0. The lowest int is
  // spelled -2147483647 - 1 because 2147483648 does not fit in an int.
  const IntCase cases[] = {{"42", 42},          {"-17", -17},  {"+5", 5},   {"12abc", 12},
                           {"abc", 0},          {"", 0},       {" 7", 7},   {"0x10", 0},
                           {"99999999999", 2147483647},        {"-99999999999", -2147483647 - 1}};
  for (const IntCase& c : cases) EXPECT_EQ(ProfileIntFromText(c.text), c.expected) << c.text;
}

class ProfileFileTest : public TempFolderTest {};

TEST_F(ProfileFileTest, MissingFileReadsDefaultsAndWritesCreateIt) {
  const std::string path = Path("p.ini");
  EXPECT_EQ(ProfileReadString(path, "Options", "Proxy Server", "none"), "none");
  EXPECT_EQ(ProfileReadInt(path, "Options", "Pool Threads", 3), 3);
  EXPECT_TRUE(ProfileReadSection(path, "Options").empty());
  ASSERT_TRUE(ProfileWriteInt(path, "Options", "Pool Threads", 8));
  ASSERT_TRUE(ProfileWriteString(path, "Options", "Name", "abc"));
  EXPECT_EQ(ProfileReadInt(path, "options", "pool threads", 3), 8);
  EXPECT_EQ(ReadText(path), "[Options]\nPool Threads=8\nName=abc\n");
  ASSERT_TRUE(ProfileRemoveKey(path, "Options", "Name"));
  // Removing what is not there counts as success and leaves the file as it is.
  ASSERT_TRUE(ProfileRemoveSection(path, "Absent"));
  EXPECT_EQ(ReadText(path), "[Options]\nPool Threads=8\n");
}

TEST_F(ProfileFileTest, SeesChangesMadeOutsideTheProcess) {
  const std::string path = Path("p.ini");
  // The write leaves the contents cached, so the later reads must notice the changed or missing
  // file rather than answer from memory.
  ASSERT_TRUE(ProfileWriteString(path, "S", "k", "1"));
  EXPECT_EQ(ProfileReadString(path, "S", "k", ""), "1");
  WriteText(path, "[S]\nk=22\n");  // same inode, new size
  EXPECT_EQ(ProfileReadString(path, "S", "k", ""), "22");
  std::filesystem::remove(path);
  EXPECT_EQ(ProfileReadString(path, "S", "k", "gone"), "gone");
}

}  // namespace
