/*
 * Checks both directions of the settings ports: values put into a TTabrixIni reach the string and
 * callback code below it, and a value set through the buffer pool's function ends up in the
 * registry file. Each run uses a scratch folder as configuration and program folder, and the ports
 * are taken out again afterwards.
 */
#include "app/settings/settings_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/settings/tabrix_ini.h"
#include "core/base/buffer_pool.h"
#include "core/base/tabrixcommon_callback.h"
#include "platform/settings/registry_store.h"
#include "platform/tabrixcommon/common_callback.h"

namespace fs = std::filesystem;

namespace {

class SettingsServicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* base = std::getenv("TABRIX_CONFIG_DIR");
    // Stays empty when the variable is not set, which TearDown takes as the sign to unset it
    // again.
    if (base) saved_ = base;
    const fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
    folder_ = root / "services";
    fs::remove_all(folder_);
    setenv("TABRIX_CONFIG_DIR", folder_.c_str(), 1);
    overrides_.program = folder_.string();
  }
  void TearDown() override {
    // The ini the ports were installed over is local to the test and already gone here, so they
    // must not stay in place for later tests.
    SetRegistryStringPort(nullptr);
    SetCommonSettingReader(nullptr);
    if (saved_.empty()) unsetenv("TABRIX_CONFIG_DIR");
    else setenv("TABRIX_CONFIG_DIR", saved_.c_str(), 1);
    fs::remove_all(folder_);
  }
  fs::path folder_;
  std::string saved_;
  FolderOverrides overrides_;
};

TEST_F(SettingsServicesTest, LowerLayersReadTheSettings) {
  TTabrixIni ini(overrides_);
  ini.WriteInt(IniSection::Options, IniKey::DialogLowerCase, 1);
  ini.Load();
  ini.SetCurrentPath("/data/here", false);
  InstallSettingsServices(ini);

  vstring text("Series \"KEEP\" X");
  // The lower-casing depends on the DialogLowerCase option written above; the quoted part keeps
  // its capitals.
  text.dlgCase();
  EXPECT_EQ(text, "series \"KEEP\" x");
  vstring path;
  common_callback().GetSetting("pTabrixIni->DefPath()", path);
  EXPECT_EQ(path, "/data/here");

  SetReserveMemorySetting(5);
  EXPECT_EQ(GetReserveMemorySetting(), 5);
  // A separate store reads the file, so the value must have been written out and not just
  // remembered by the setter; it is kept as text.
  EXPECT_EQ(RegistryStore(folder_.string()).ReadString(kRegistryRoot, "reserve_mem"), "5");
}

}  // namespace
