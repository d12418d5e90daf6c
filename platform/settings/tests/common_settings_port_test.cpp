// The shared libraries' helpers reach the program's registry file and profile files.
#include "platform/settings/common_settings_port.h"

#include "libs/common/system/system_helpers.h"
#include "platform/settings/profile_file.h"
#include "platform/settings/registry_store.h"
#include "platform/settings/tests/settings_test_folder.h"

namespace {

class CommonSettingsPortTest : public TempFolderTest {
protected:
  // The settings port is set through a global call, so it is emptied here lest later tests use a
  // folder that is about to be deleted.
  void TearDown() override {
    tabrix::common::set_settings_port({});
    TempFolderTest::TearDown();
  }
};

TEST_F(CommonSettingsPortTest, LibraryHelpersUseTheProgramStores) {
  InstallCommonSettingsPort(folder_.string());
  const std::string key = std::string(kRegistryRoot) + "\\Databases";
  // The length 4 counts the terminating zero of "abc", which is not part of the value read back.
  ASSERT_TRUE(tabrix::common::reg_write_string(key, "Path", "abc", 4));
  EXPECT_EQ(RegistryStore(folder_.string()).ReadString(key, "Path"), "abc");

  char buffer[16];
  int32_t needed = 0;
  ASSERT_TRUE(tabrix::common::reg_read_string(key, "Path", buffer, sizeof buffer, &needed));
  EXPECT_STREQ(buffer, "abc");

  const std::string ini = Path("lib.ini");
  ASSERT_TRUE(tabrix::common::profile_write(ini, "Options", "Digits", "17"));
  EXPECT_EQ(ProfileReadString(ini, "options", "digits", ""), "17");
  // The result 4 is the length of "none" without its terminator; a missing key yields the default
  // text.
  EXPECT_EQ(tabrix::common::profile_read(ini, "Options", "Missing", "none", buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "none");
}

}  // namespace
