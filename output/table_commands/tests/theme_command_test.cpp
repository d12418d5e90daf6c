// CTHEME: the integer word rebuilds the process-wide colour theme and is kept in the settings
// file, with the user's colour and recipe; other words are refused and change nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>

#include "core/settings/tabrix_ini.h"
#include "core/settings/tests/test_settings_folder.h"
#include "lang/object_commands/tests/object_command_fixture.h"
#include "output/table_commands/theme_command.h"
#include "output/tables/theme_colors.h"
#include "platform/settings/profile_file.h"

namespace {

class ThemeCommandTest : public ObjectCommandFixture {
protected:
  void SetUp() override {
    ObjectCommandFixture::SetUp();
    // A settings file of this process's own: tests run in parallel processes.
    settings_.emplace("tabrix_theme_test_" + std::to_string(::getpid()));
    settings_->UseAsSettings(settings_->path());
    tabrix_ini().InitFolders();
    register_theme_commands();
    theme_user_choice() = ThemeUserChoice{};
  }
  void TearDown() override {
    theme_user_choice() = ThemeUserChoice{};
    set_theme_colors(ThemeColors{});
    ObjectCommandFixture::TearDown();
    settings_.reset();
    tabrix_ini().InitFolders();
  }
  std::optional<TestSettingsFolder> settings_;
  int StoredWord() { return ProfileReadInt(tabrix_ini().FilePath(), "Options", "Tabrix 14 Theme", -99); }
};

TEST_F(ThemeCommandTest, IntegerWordRebuildsAndIsStored) {
  theme_user_choice().colour = ThemeRgb(1, 2, 3);
  theme_user_choice().recipe = kUserRecipeWashed;
  ASSERT_EQ(Run("CTHEME 3"), 0) << Message();
  EXPECT_EQ(theme_colors().scheme, 3);
  EXPECT_EQ(StoredWord(), 3);
  EXPECT_EQ(ProfileReadInt(tabrix_ini().FilePath(), "Options", "User Color", -1), static_cast<int>(ThemeRgb(1, 2, 3)));

  // The start-up build reads the word back, as does a negative word.
  set_theme_colors(ThemeColors{});
  theme_user_choice() = ThemeUserChoice{};
  build_startup_theme();
  EXPECT_EQ(theme_colors().scheme, 3);
  EXPECT_EQ(theme_user_choice().recipe, kUserRecipeWashed);
  ASSERT_EQ(Run("CTHEME 2"), 0) << Message();
  ASSERT_EQ(Run("CTHEME -1"), 0) << Message();
  EXPECT_EQ(theme_colors().scheme, 2);
  EXPECT_EQ(StoredWord(), 2);
}

TEST_F(ThemeCommandTest, WordsThatAreNoIntegerAreRefused) {
  ASSERT_EQ(Run("CTHEME 2"), 0) << Message();
  for (const char* line : {"CTHEME", "CTHEME abc", "CTHEME 2.5", "CTHEME 3 4", "CTHEME 99999999999"}) {
    EXPECT_EQ(Run(line), 288) << line;
    ClearError();
  }
  EXPECT_EQ(StoredWord(), 2);
}

}  // namespace
