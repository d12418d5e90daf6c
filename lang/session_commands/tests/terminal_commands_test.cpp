// Commands whose desktop form needs windows, in the terminal: WFOPEN of a workfile that is open
// already under "PreventDuplicateOpenWF", SENDKEYS's option checks and CLOUDCACHECLEAR.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "core/errors/error_state.h"
#include "core/settings/tabrix_ini.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/recording_command_host.h"
#include "lang/session_commands/session_command_registration.h"
#include "lang/workfile_commands/workfile_command_registration.h"

namespace {

// Each test types command lines through Run and compares the error code it returns. Open workfiles
// and the duplicate setting are shared by the whole process, so TearDown puts both back for the
// next test.
class TerminalCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    register_workfile_commands();
    register_session_commands();
    // One folder per test: ctest runs the tests of this file side by side.
    folder = std::filesystem::path(::testing::TempDir()) /
             (std::string("terminal_commands_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    savedSetting = tabrix_ini().windows.preventDuplicateOpenWf;
    ClearError();
  }
  void TearDown() override {
    tabrix_ini().windows.preventDuplicateOpenWf = savedSetting;
    close_all_workbooks();
    ClearError();
    // The error-code form of remove_all does not throw, so a failed clean-up cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  int32_t Run(const std::string& line) {
    // The error state outlives a command; without this, a failure of the line before would be
    // returned for this one.
    ClearError();
    ExecutionHandler handler(context, true);
    run_command(handler, vstring(line));
    return ErrorCode();
  }
  std::string Message() { return ErrorMessage().str(); }
  // A saved annual workfile, left open and current.
  std::string SavedWorkfile(const char* name) {
    const std::string path = (folder / name).string() + ".wf1";
    EXPECT_EQ(Run("wfcreate(wf=" + std::string(name) + ") a 2000 2004"), 0);
    // WFSAVE writes the current workfile, which is the one WFCREATE has just made, so the two
    // lines must stay in this order.
    EXPECT_EQ(Run("wfsave " + path), 0) << Message();
    return path;
  }

  std::filesystem::path folder;
  int savedSetting = 0;
  // session is declared before context because context is built from it, and members are
  // initialised in declaration order.
  RecordingCommandHost session;
  ExecutionContext context{session};
};

TEST_F(TerminalCommandsTest, WfopenOfAnOpenWorkfileSelectsItWhenDuplicatesArePrevented) {
  tabrix_ini().windows.preventDuplicateOpenWf = 1;
  const std::string path = SavedWorkfile("dup");
  workbook* first = current_workbook();
  // A second workfile takes over as the current one, so that a later return to the first can be
  // seen.
  ASSERT_EQ(Run("wfcreate(wf=other) u 3"), 0);
  ASSERT_EQ(open_workbook_count(), 2);
  // By name and by path: the open copy becomes current, nothing is read again.
  for (const std::string& argument : {std::string("dup"), path}) {
    ASSERT_EQ(Run("wfselect other"), 0);
    ASSERT_EQ(Run("wfopen " + argument), 0) << Message();
    EXPECT_EQ(open_workbook_count(), 2) << argument;
    // The same pointer proves that the open copy was selected; a copy read from disk would be
    // another object and would raise the count to 3.
    EXPECT_EQ(current_workbook(), first) << argument;
  }
}

// The counterpart of the test above: with the setting off, the same path gives a second workbook
// beside the first, and the new one becomes current.
TEST_F(TerminalCommandsTest, WfopenReadsAgainWhenDuplicatesAreAllowed) {
  tabrix_ini().windows.preventDuplicateOpenWf = 0;
  const std::string path = SavedWorkfile("again");
  workbook* first = current_workbook();
  ASSERT_EQ(Run("wfopen " + path), 0) << Message();
  EXPECT_EQ(open_workbook_count(), 2);
  EXPECT_NE(current_workbook(), first);
}

TEST_F(TerminalCommandsTest, WfopenOfAWorkfileNotOpenStillOpensItWhenDuplicatesArePrevented) {
  const std::string path = SavedWorkfile("closed");
  ASSERT_EQ(Run("wfclose closed"), 0);
  ASSERT_EQ(open_workbook_count(), 0);
  // The setting is turned on only after the workfile is closed. The file is known on disk but not
  // open, so there is nothing to select and it has to be read.
  tabrix_ini().windows.preventDuplicateOpenWf = 1;
  ASSERT_EQ(Run("wfopen " + path), 0) << Message();
  EXPECT_EQ(open_workbook_count(), 1);
}

// Two states are told apart: no current page at all gives 20, a current page that belongs to no
// workbook gives 868.
TEST_F(TerminalCommandsTest, WorkfileCommandsTellAMissingWorkfileFromAPageOutsideEveryWorkfile) {
  EXPECT_EQ(Run("wfsave x"), 20);
  workfile loose;
  loose.InitializeUndated(3);
  set_current_workfile(&loose);
  EXPECT_EQ(Run("wfsave x"), 868);
  EXPECT_EQ(Run("pagesave x"), 868);
  // loose is a local object, so the global pointer must let go of it before it goes out of scope.
  set_current_workfile(nullptr);
}

// The cases follow the order of the checks: unknown words (2215), a title together with wf or page
// (2392), a target that is not found (1548). Only a line that passes them all gets 998, the answer
// of a terminal without windows.
TEST_F(TerminalCommandsTest, SendkeysChecksItsOptionsAndTargetsBeforeFailing) {
  ASSERT_EQ(Run("wfcreate(wf=keys, page=p1) u 3"), 0);
  struct Case {
    const char* line;
    int32_t code;
    const char* inMessage;
  } cases[] = {
      {"sendkeys(foo, wait) abc", 2215, "foo"},
      {"sendkeys(wf=keys, title=Editor) abc", 2392, ""},
      {"sendkeys(page=p1, title=Editor) abc", 2392, ""},
      {"sendkeys(wf=nothere) abc", 1548, "Specified workfile 'nothere'"},
      {"sendkeys(wf=keys, page=p9) abc", 1548, "Specified page 'p9'"},
      {"sendkeys(title=Editor) abc", 1548, "Specified title 'Editor'"},
      // Valid commands: no window to type into.
      {"sendkeys(wf=keys, page=p1, wait) abc", 998, "terminal"},
      {"sendkeys abc", 998, "terminal"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.code) << c.line;
    EXPECT_NE(Message().find(c.inMessage), std::string::npos) << c.line << ": " << Message();
  }
}

// No workfile is opened here, so the page has nothing to be looked up in and the code is 2297, not
// the 1548 of an unknown page.
TEST_F(TerminalCommandsTest, SendkeysWithOnlyAPageNeedsAWorkfile) {
  EXPECT_EQ(Run("sendkeys(page=p1) abc"), 2297);
}

// A path that starts with a cloud drive in angle brackets is refused with 998 and named in the
// message. A local path, or no path, succeeds.
TEST_F(TerminalCommandsTest, CloudCacheClearRefusesCloudPathsAndIgnoresLocalOnes) {
  EXPECT_EQ(Run("cloudcacheclear <drive>/folder/data.wf1"), 998);
  EXPECT_NE(Message().find("<drive>/folder/data.wf1"), std::string::npos) << Message();
  EXPECT_EQ(Run("cloudcacheclear local/data.wf1"), 0);
  EXPECT_EQ(Run("cloudcacheclear"), 0);
}

}  // namespace
