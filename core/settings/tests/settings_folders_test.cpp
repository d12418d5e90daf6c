/*
 * Exercises how TTabrixIni finds, switches and copies its settings folders, working on real files.
 * The fixture gives each of its tests a scratch folder holding a program subfolder, points the
 * settings at a path inside it that does not exist yet, and passes the program folder in through
 * FolderOverrides. What has to be found at start is written before the object is constructed; the
 * tests then compare Folders(), the files on disk and the global error state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>

#include "core/errors/error_state.h"
#include "core/settings/tabrix_ini.h"
#include "core/settings/tests/test_settings_folder.h"
#include "platform/settings/profile_file.h"
#include "platform/settings/registry_store.h"

namespace fs = std::filesystem;
using S = IniSection;
using K = IniKey;

namespace {

class SettingsFoldersTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name is part of the folder name, so tests of this fixture do not share files.
    scratch_.emplace(std::string("folders-") + info->name());
    folder_ = scratch_->path();
    fs::create_directories(folder_ / "program");
    settings_ = (folder_ / "settings").string();
    scratch_->UseAsSettings(settings_);
    overrides_.program = (folder_ / "program").string();
    // The error state outlives a single test, so a code left by an earlier one would otherwise
    // show up in the ErrorCode() checks.
    ClearError();
  }
  void TearDown() override {
    scratch_.reset();
    ClearError();
  }
  static void Write(const fs::path& p, const std::string& text) {
    // Lets a test put a file into the settings folder before any TTabrixIni has created it.
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::optional<TestSettingsFolder> scratch_;
  fs::path folder_;
  std::string settings_;
  FolderOverrides overrides_;
};

TEST_F(SettingsFoldersTest, FirstStartCreatesTheSettingsFolder) {
  TTabrixIni ini(overrides_);
  const SettingsFolders& f = ini.Folders();
  EXPECT_EQ(f.settings, settings_);
  EXPECT_TRUE(fs::is_directory(settings_));
  EXPECT_EQ(f.dbSettings, settings_);  // no registered database settings folder
  EXPECT_EQ(f.aliasFile, settings_ + "/obalias.ini");
  EXPECT_EQ(f.program, overrides_.program);
  EXPECT_EQ(f.help, overrides_.program + "/Help Files");
  EXPECT_EQ(f.docs, overrides_.program + "/Docs");
  EXPECT_TRUE(fs::is_directory(f.work));
}

TEST_F(SettingsFoldersTest, RegisteredFoldersAndTheLegacyRoot) {
  const std::string db = (folder_ / "db").string(), help = (folder_ / "help").string();
  fs::create_directories(db);
  fs::create_directories(help);
  // The registry values must be in place before the constructor runs, since the folders are
  // already resolved when it returns.
  RegistryStore reg(settings_);
  reg.WriteString(kRegistryRoot, "DBIniPath", db);
  reg.WriteString(kRegistryLegacyRoot, "HelpPath", help);  // only under the legacy root
  reg.WriteString(kRegistryRoot, "TempPath", (folder_ / "missing").string());
  TTabrixIni ini(overrides_);
  EXPECT_EQ(ini.Folders().dbSettings, db);
  EXPECT_EQ(ini.Folders().aliasFile, db + "/obalias.ini");
  EXPECT_EQ(ini.Folders().help, help);
  EXPECT_EQ(reg.ReadString(kRegistryRoot, "HelpPath"), help);  // copied to the current root
  EXPECT_NE(ini.Folders().work, (folder_ / "missing").string());  // not a folder: the system's
}

TEST_F(SettingsFoldersTest, WorkFolderFileWins) {
  // The blanks at both ends, both trailing slashes and the line end are dropped; the blank inside
  // the name stays.
  Write(fs::path(settings_) / "WORKDIR.ini", "  /data/Work Files//  \n");
  TTabrixIni ini(overrides_);
  EXPECT_EQ(ini.Folders().work, "/data/Work Files");  // case kept
}

TEST_F(SettingsFoldersTest, UseFolderSwitchesAndReloads) {
  TTabrixIni ini(overrides_);
  const fs::path other = folder_ / "other";
  Write(other / "Tabrix32.ini", "[Options]\nPopup Delay=1234\n");
  setenv("TABRIX_TEST_OPTSET", other.c_str(), 1);
  // The quotes are stripped and the name in angle brackets is replaced by that environment
  // variable's value. The variable is needed only during this call.
  ASSERT_TRUE(ini.UseFolder("\"<TABRIX_TEST_OPTSET>\""));
  unsetenv("TABRIX_TEST_OPTSET");
  EXPECT_EQ(ini.Folders().settings, other.string());
  EXPECT_EQ(ini.Folders().dbSettings, other.string());  // it was the settings folder: it follows
  EXPECT_EQ(ini.popups.popupDelayMs, 1234);
  EXPECT_EQ(ini.FilePath(), (other / "Tabrix32.ini").string());

  ASSERT_TRUE(ini.UseFolder(""));  // back to the default folders
  EXPECT_EQ(ini.Folders().settings, settings_);
  // The 1234 read from the other folder must not survive the switch back.
  EXPECT_EQ(ini.popups.popupDelayMs, 1000);
}

TEST_F(SettingsFoldersTest, UseFolderRefusesMissingFolderOrFile) {
  TTabrixIni ini(overrides_);
  const std::string missing = (folder_ / "nowhere").string();
  EXPECT_FALSE(ini.UseFolder(missing));
  EXPECT_EQ(ErrorCode(), 40);
  EXPECT_EQ(CurrentErrorState().detail, missing);
  ClearError();
  fs::create_directories(folder_ / "empty");
  // This folder exists but has no settings file, so the detail names the file, not the folder as
  // above.
  EXPECT_FALSE(ini.UseFolder((folder_ / "empty/").string()));
  EXPECT_EQ(ErrorCode(), 40);
  EXPECT_EQ(CurrentErrorState().detail, (folder_ / "empty" / "Tabrix32.ini").string());
  // A refused switch leaves the earlier folders in force.
  EXPECT_EQ(ini.Folders().settings, settings_);
}

TEST_F(SettingsFoldersTest, ChangeFolderCopiesTheSettingsFiles) {
  TTabrixIni ini(overrides_);
  ini.WriteInt(S::Options, K::PopupDelay, 42);
  Write(fs::path(settings_) / "Graph70.ini", "g");
  Write(fs::path(settings_) / "My_Tabrix6_DefaultsT.in6", "t");
  Write(fs::path(settings_) / "x.ddt", "d");
  Write(fs::path(settings_) / "obalias.ini", "a");
  Write(fs::path(settings_) / "unrelated.txt", "u");
  // Neither level exists yet, so ChangeFolder has to create both.
  const fs::path target = folder_ / "copy" / "deeper";
  ASSERT_TRUE(ini.ChangeFolder(target.string() + "/"));
  EXPECT_EQ(ProfileReadInt((target / "Tabrix32.ini").string(), "Options", "Popup Delay", 0), 42);
  EXPECT_EQ(Read(target / "Graph70.ini"), "g");
  EXPECT_EQ(Read(target / "My_Tabrix6_DefaultsT.in6"), "t");
  EXPECT_EQ(Read(target / "x.ddt"), "d");
  EXPECT_EQ(Read(target / "obalias.ini"), "a");
  EXPECT_FALSE(fs::exists(target / "unrelated.txt"));
  EXPECT_EQ(ini.Folders().settings, settings_);  // the current folder does not change
}

TEST_F(SettingsFoldersTest, ChangeFolderToTheDefaultAsksFirst) {
  const fs::path other = folder_ / "other";
  Write(other / "Tabrix32.ini", "[Options]\nPopup Delay=5\n");
  TTabrixIni ini(overrides_);
  ASSERT_TRUE(ini.UseFolder(other.string()));
  std::string asked;
  // An empty target means the default folder. The callback answers no, so the call fails and the
  // stored 5 must not arrive there.
  EXPECT_FALSE(ini.ChangeFolder("", [&](const std::string& q) { asked = q; return false; }));
  EXPECT_EQ(asked, "Are you sure you want to overwrite your default global options settings?");
  EXPECT_NE(ProfileReadInt(settings_ + "/Tabrix32.ini", "Options", "Popup Delay", 0), 5);
  EXPECT_TRUE(ini.ChangeFolder("", [](const std::string&) { return true; }));
  EXPECT_EQ(ProfileReadInt(settings_ + "/Tabrix32.ini", "Options", "Popup Delay", 0), 5);
}

TEST_F(SettingsFoldersTest, ChangeFolderThatCannotBeMade) {
  TTabrixIni ini(overrides_);
  Write(folder_ / "file", "x");
  // A plain file stands where the parent folder would have to be, so creating the folder cannot
  // succeed.
  const std::string bad = (folder_ / "file" / "sub").string();
  EXPECT_FALSE(ini.ChangeFolder(bad));
  EXPECT_EQ(ErrorCode(), 40);
  EXPECT_EQ(CurrentErrorState().detail, bad);
}

TEST(LocalDrive, LocalAndNonPaths) {
  EXPECT_TRUE(is_local_drive("/"));
  EXPECT_TRUE(is_local_drive("/proc"));
  EXPECT_FALSE(is_local_drive("relative"));
  EXPECT_FALSE(is_local_drive(""));
}

}  // namespace
