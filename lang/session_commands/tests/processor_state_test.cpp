/*
 * Runs CLEARERRS and MODE through the real command line and program runner, and checks the
 * messages shown and the display state left behind. A recording box takes the place of the user
 * interface, so each reported error becomes an entry that the tests can count.
 */
#include "lang/session_commands/processor_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/errors/thread_context.h"
#include "lang/command/command_entry.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/recording_command_host.h"
#include "lang/session_commands/session_command_registration.h"
#include "platform/ui/ui_host.h"

namespace {

// Records the error messages that commands report.
class RecordingBox final : public RecordingUiHost {
public:
  // The text is stored before the base class answers, so the reply the command gets is still that
  // of the recording host.
  int ShowMessageBox(const MessageBoxRequest& request) override {
    messages.push_back(request.text);
    return RecordingUiHost::ShowMessageBox(request);
  }
  std::vector<std::string> messages;
};

struct ProcessorStateFixture : ::testing::Test {
  void SetUp() override {
    ClearError();
    CurrentThreadContext().isInterfaceThread = 1;
    register_session_commands();
    SetUiHost(&box);
  }
  void TearDown() override {
    set_program_display_verbose(true);
    // The host pointer is taken back while box still exists; box dies with the fixture after this.
    SetUiHost(nullptr);
    ClearError();
  }
  void Run(const std::string& line) { execute_command_line(context, vstring(line), true); }

  RecordingCommandHost session;
  ExecutionContext context{session};
  RecordingBox box;
};

TEST_F(ProcessorStateFixture, ClearerrsIsRefusedWhenTyped) {
  Run("clearerrs");
  ASSERT_EQ(box.messages.size(), 1u);
  EXPECT_NE(box.messages[0].find("CLEARERRS"), std::string::npos);
  EXPECT_NE(box.messages[0].find("can only be used in programs"), std::string::npos);
}

TEST_F(ProcessorStateFixture, ClearerrsKeepsAProgramGoing) {
  ExecutionHandler run(context, true);
  // The limit is two errors. Each CLEARERRS takes the count back, so the third SETERR is again the
  // first one and LOGMSG is still reached.
  ASSERT_TRUE(run.LoadText("setmaxerrs 2\nseterr \"a\"\nclearerrs\nseterr \"b\"\nclearerrs\nseterr \"c\"\nlogmsg done\n", {}));
  run.Run();
  ClearError();
  // Without CLEARERRS the second error would reach the limit and stop the run; each is shown.
  EXPECT_EQ(box.messages.size(), 3u);
  EXPECT_NE(session.text.find("done"), std::string::npos);
}

TEST_F(ProcessorStateFixture, ModeSetsProgramDisplay) {
  Run("mode quiet");
  EXPECT_FALSE(program_display_verbose());
  Run("mode verbose");
  EXPECT_TRUE(program_display_verbose());
  Run("mode loud");
  // One message in all means that quiet and verbose were accepted silently and only loud was
  // reported.
  EXPECT_EQ(box.messages.size(), 1u);
  EXPECT_TRUE(program_display_verbose());
}

}  // namespace
