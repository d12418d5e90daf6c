/*
 * Checks the order in which environment variables choose the settings folder, and the creation of
 * nested folders. ScopedEnv puts the old values back after a case, so cases do not affect one
 * another or the later fixtures, which read TABRIX_CONFIG_DIR themselves.
 */
#include "platform/settings/settings_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "platform/settings/tests/settings_test_folder.h"

namespace {

// Sets or unsets environment variables for one test and restores them afterwards.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The text is copied because setenv may invalidate the pointer from getenv; an empty old_
    // records that the variable was unset.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

// A null pointer means that the variable is unset, unlike an empty string.
struct FolderCase {
  const char* configDir;
  const char* xdg;
  const char* home;
  const char* expected;
};

TEST(DefaultSettingsFolder, FollowsTheFolderRule) {
  const FolderCase cases[] = {
      {"/t/cfg", "/x", "/h", "/t/cfg"},            // the override wins
      {"/t/cfg//", nullptr, "/h", "/t/cfg"},
      {"", "/x/conf", "/h", "/x/conf/tabrix"},     // an empty override counts as unset
      {nullptr, "/x/conf/", "/h", "/x/conf/tabrix"},
      {nullptr, "relative", "/home/u", "/home/u/.config/tabrix"},  // XDG must be absolute
      {nullptr, "", "/home/u", "/home/u/.config/tabrix"},
      {nullptr, nullptr, "/home/u/", "/home/u/.config/tabrix"},
  };
  for (const FolderCase& c : cases) {
    // These are destroyed at the end of each pass, which restores the environment before the next
    // case.
    ScopedEnv a("TABRIX_CONFIG_DIR", c.configDir), b("XDG_CONFIG_HOME", c.xdg), h("HOME", c.home);
    EXPECT_EQ(DefaultSettingsFolder(), c.expected)
        << (c.configDir ? c.configDir : "-") << " " << (c.xdg ? c.xdg : "-");
  }
}

class EnsureFolderTest : public TempFolderTest {};

TEST_F(EnsureFolderTest, CreatesMissingLevels) {
  const std::string deep = Path("a/b/c");
  EXPECT_TRUE(EnsureFolder(deep));
  EXPECT_TRUE(EnsureFolder(deep + "/"));
  struct stat st {};
  ASSERT_EQ(stat(deep.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  WriteText(Path("file"), "x");
  EXPECT_FALSE(EnsureFolder(Path("file/sub")));  // a level that is a file
  EXPECT_FALSE(EnsureFolder(""));
}

}  // namespace
