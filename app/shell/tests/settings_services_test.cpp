/*
 * Checks that settings held in a TTabrixIni reach the lower layers once install_settings_services
 * has connected them. The fixture points the settings at a scratch folder; the test writes
 * options, loads them, installs the services and then asks the lower layers for the results.
 */
#include "app/shell/settings_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/settings/tabrix_ini.h"
#include "core/settings/tests/test_settings_folder.h"
#include "core/matrix/buffer_pool.h"
#include "core/errors/tabrixcommon_callback.h"
#include "output/filters/filter_settings.h"
#include "platform/settings/registry_store.h"
#include "platform/tabrixcommon/common_callback.h"

namespace fs = std::filesystem;

namespace {

class SettingsServicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    scratch_.emplace("services");
    folder_ = scratch_->path();
    scratch_->UseAsSettings(folder_);
    overrides_.program = folder_.string();
  }
  void TearDown() override {
    // These hooks live outside the fixture, so they are cleared before the folder goes; a later
    // test could otherwise call into the settings of a finished one.
    SetRegistryStringPort(nullptr);
    set_common_setting_reader(nullptr);
    set_output_filter_settings_source(nullptr);
    scratch_.reset();
  }
  std::optional<TestSettingsFolder> scratch_;
  fs::path folder_;
  FolderOverrides overrides_;
};

TEST_F(SettingsServicesTest, LowerLayersReadTheSettings) {
  TTabrixIni ini(overrides_);
  ini.WriteInt(IniSection::Options, IniKey::DialogLowerCase, 1);
  ini.WriteInt(IniSection::Options, IniKey::TeXGraphFileType, 2);
  ini.WriteString(IniSection::Options, IniKey::MDGraphFilePath, "pictures");
  ini.Load();
  ini.SetCurrentPath("/data/here", false);
  install_settings_services(ini);

  // The quoted part keeps its case while the rest is lowered.
  vstring text("Series \"KEEP\" X");
  text.dlgCase();
  EXPECT_EQ(text, "series \"KEEP\" x");
  vstring path;
  common_callback().GetSetting("pTabrixIni->DefPath()", path);
  EXPECT_EQ(path, "/data/here");

  // The output filters' companion pictures follow the export options.
  EXPECT_EQ(output_filter_settings().texGraphFileType, 2);
  EXPECT_EQ(output_filter_settings().mdGraphFilePath, "pictures");

  SetReserveMemorySetting(5);
  EXPECT_EQ(GetReserveMemorySetting(), 5);
  // A second store opened on the same folder sees the value, so it was written out and not just
  // remembered.
  EXPECT_EQ(RegistryStore(folder_.string()).ReadString(kRegistryRoot, "reserve_mem"), "5");
}

}  // namespace
