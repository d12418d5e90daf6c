/*
 * Runs the utility commands as text and checks the process-wide settings they change, and for
 * printed views where the output ends up. These settings live in statics that outlast a single
 * test, so the fixture resets the print redirection and other tests set or clear what they rely on
 * first. Rejected input is checked too, by its error code or by the setting staying as it was.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "app/command/tests/object_command_fixture.h"
#include "app/command/utility_commands.h"
#include "core/settings/tabrix_ini.h"
#include "core/settings/tests/test_settings_folder.h"
#include "lang/command/command_entry.h"
#include "output/spool/spool_object.h"
#include "output/tables/table.h"
#include "platform/settings/profile_file.h"

namespace {

class UtilityTest : public ObjectCommandFixture {
protected:
  void SetUp() override {
    ObjectCommandFixture::SetUp();
    // Without this a destination chosen in one test would still catch the prints of the next.
    print_redirection() = PrintRedirection{};
  }
};

TEST_F(UtilityTest, OutputDestinations) {
  ASSERT_EQ(Run("OUTPUT(S)"), 0) << Message();
  EXPECT_TRUE(print_redirection().redirectionOn);
  EXPECT_EQ(print_redirection().destination, 3);
  // No name was given, so the spool name comes from the default of a fresh PrintRedirection.
  EXPECT_EQ(print_redirection().statusText, "Output(S) = SPOOL01");
  ASSERT_EQ(Run("OUTPUT mytable"), 0) << Message();
  EXPECT_EQ(print_redirection().destination, 2);
  EXPECT_EQ(print_redirection().frozenName, "MYTABLE");
  EXPECT_EQ(print_redirection().statusText, "Output(F) = MYTABLE");
  ASSERT_EQ(Run("OUTPUT(S) myspool"), 0) << Message();
  ASSERT_EQ(Run("OUTPUT(S)"), 0) << Message();
  // The second command names no spool and keeps the one set just before.
  EXPECT_EQ(print_redirection().spoolName, "MYSPOOL");
  ASSERT_EQ(Run("OUTPUT OFF"), 0);
  EXPECT_FALSE(print_redirection().redirectionOn);
}

TEST_F(UtilityTest, OutputErrors) {
  // F claims the destination first, so S is the second claim and fails.
  EXPECT_EQ(Run("OUTPUT(F,S) x"), 1513);
  EXPECT_EQ(Run("OUTPUT(F)"), 1517);
  // Eighteen letters, one over the limit; the next line has exactly seventeen and passes.
  EXPECT_EQ(Run("OUTPUT(F) ABCDEFGHIJKLMNOPQR"), 1516);
  EXPECT_EQ(Run("OUTPUT(F) ABCDEFGHIJKLMNOPQ"), 0);
}

TEST_F(UtilityTest, PrintedViewsFollowTheRedirection) {
  PutMatrix("M", 1);
  ASSERT_EQ(Run("OUTPUT myout"), 0) << Message();
  ASSERT_EQ(Run("PRINT M"), 0) << Message();
  ASSERT_EQ(Run("PRINT M"), 0) << Message();
  EXPECT_TRUE(session.presented.empty());
  EXPECT_TRUE(dynamic_cast<Table*>(Find("MYOUT")));
  // The name is taken by the first print, so the second table gets a number after it; a spool
  // instead collects both prints in one object.
  EXPECT_TRUE(dynamic_cast<Table*>(Find("MYOUT01")));
  ASSERT_EQ(Run("OUTPUT(S) sp1"), 0) << Message();
  ASSERT_EQ(Run("PRINT M"), 0) << Message();
  ASSERT_EQ(Run("PRINT M"), 0) << Message();
  auto* spool = dynamic_cast<SpoolViewObject*>(Find("SP1"));
  ASSERT_TRUE(spool);
  EXPECT_EQ(spool->Count(), 2);
  EXPECT_TRUE(session.presented.empty());
  // SHOW is not printing: it still shows the view.
  ASSERT_EQ(Run("SHOW M"), 0) << Message();
  ASSERT_EQ(session.presented.size(), 1u);
  EXPECT_EQ(session.presented[0].mode, PresentMode::Show);
  ASSERT_EQ(Run("OUTPUT OFF"), 0);
  ASSERT_EQ(Run("PRINT M"), 0) << Message();
  // One entry again, not two: the list holds what the last command presented.
  ASSERT_EQ(session.presented.size(), 1u);
  EXPECT_EQ(session.presented[0].name, "M");
  EXPECT_EQ(session.presented[0].mode, PresentMode::Print);
}

TEST_F(UtilityTest, SetSizeTakesOnlySizesFromOneTo5000) {
  ASSERT_EQ(Run("SETSIZE 800 600"), 0);
  EXPECT_EQ(main_window_size().width, 800);
  EXPECT_EQ(main_window_size().height, 600);
  // One bad word drops the whole command: 0 is too small, 6000 too large, and a single word is not
  // a pair.
  Run("SETSIZE 0 600");
  Run("SETSIZE 800 6000");
  Run("SETSIZE 700");
  EXPECT_EQ(main_window_size().width, 800);
  EXPECT_EQ(main_window_size().height, 600);
}

TEST_F(UtilityTest, UseFileBufferSwitches) {
  Run("USEFILEBUFFER(FALSE)");
  EXPECT_FALSE(buffered_file_reader_enabled());
  Run("USEFILEBUFFER");
  EXPECT_TRUE(buffered_file_reader_enabled());
  Run("USEFILEBUFFER(false)");
  EXPECT_FALSE(buffered_file_reader_enabled());
}

TEST_F(UtilityTest, UseLocalWfSaveSwitchesTheStoredSetting) {
  {
    // A settings file of this process's own: tests run in parallel processes.
    TestSettingsFolder settings("tabrix_localsave_test_" + std::to_string(::getpid()));
    settings.UseAsSettings(settings.path());
    tabrix_ini().InitFolders();
    // Set in memory so that the first command is a real change; when the setting already matches,
    // the command writes nothing to the file.
    tabrix_ini().options.useLocalWfSave = 0;
    // Reads the file itself, not the copy in memory; -1 would show that the key was never written.
    const auto stored = [] { return ProfileReadInt(tabrix_ini().FilePath(), "Options", "UseLocalWFSave", -1); };
    ASSERT_EQ(Run("USELOCALWFSAVE"), 0) << Message();
    EXPECT_EQ(tabrix_ini().options.useLocalWfSave, 1);
    EXPECT_EQ(stored(), 1);
    ASSERT_EQ(Run("USELOCALWFSAVE(false)"), 0) << Message();
    EXPECT_EQ(tabrix_ini().options.useLocalWfSave, 0);
    EXPECT_EQ(stored(), 0);
  }
  // The settings object is global and outlives the test's folder, so its folders are set up again
  // once that scope has ended.
  tabrix_ini().InitFolders();
}

TEST_F(UtilityTest, CommandCapRecordsWithoutRunning) {
  clear_command_capture();
  ASSERT_EQ(Run("COMMANDCAP DELETE X \"Keep Case\""), 0);
  ASSERT_FALSE(command_capture().empty());
  // Text outside the quotes is lowered, text inside keeps its case.
  EXPECT_EQ(command_capture().back(), "delete x \"Keep Case\"");
}

}  // namespace
