// The console's UI host: reported errors and other boxes on the error stream, Ctrl+C as the
// user break, the status line of the terminal session.
#include "app/console/console_ui_host.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "app/console/console_status_line.h"
#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/thread_context.h"

namespace {

struct ConsoleUiHostTest : ::testing::Test {
  void SetUp() override {
    CurrentThreadContext().isInterfaceThread = 1;
    ClearError();
    SetUiHost(&host);
  }
  void TearDown() override {
    // The host is a member of the fixture and dies with it, so the global pointer has to be taken
    // back first.
    SetUiHost(nullptr);
    ClearError();
  }
  std::ostringstream err;
  // Declared after err because it writes to that stream: members are destroyed in reverse order,
  // so the stream outlives the host.
  ConsoleUiHost host{err};
};

TEST_F(ConsoleUiHostTest, ErrorsAreCountedNoticesShownAndUnanswerableQuestionsTakeTheirDefault) {
  // With a terminal the questions below could wait for a typed answer, so the test stops here
  // instead of hanging.
  ASSERT_FALSE(host.CanAnswer()) << "the tests run without a terminal";
  SetError(kErrUserBreak);
  ReportError();
  EXPECT_EQ(host.ErrorsShown(), 1);
  // The two question boxes differ in template and text only, which shows that the default comes
  // from the template: No for kMsgNoYes, Yes for kMsgYesNo.
  EXPECT_EQ(message_box(kMsgNoYes, "Replace it?", 1, 0, -1, 0, nullptr), kAnswerNo);
  EXPECT_EQ(message_box(kMsgYesNo, "Resize it?", 1, 0, -1, 0, nullptr), kAnswerYes);
  EXPECT_EQ(message_box(kMsgOk, "Done.", 1, 0, -1, 0, nullptr), kAnswerOk);
  // Still 1: the three boxes since the reported error do not count as errors.
  EXPECT_EQ(host.ErrorsShown(), 1);
  const std::string shown = err.str();
  EXPECT_EQ(shown.rfind("Error: ", 0), 0u) << shown;
  // Nobody can answer, so nothing that reads as a question is printed.
  EXPECT_EQ(shown.find("?"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nTabrix: Done.\n"), std::string::npos) << shown;
}

TEST_F(ConsoleUiHostTest, OneInterruptIsOneBreak) {
  EXPECT_EQ(CheckBreak(), 0);
  // raise returns only after the signal handler has run, so the next CheckBreak already sees the
  // interrupt. That check also uses it up: after ClearError the following one gives 0 again.
  std::raise(SIGINT);
  EXPECT_EQ(CheckBreak(), kErrUserBreak);
  ClearError();
  EXPECT_EQ(CheckBreak(), 0);
}

TEST_F(ConsoleUiHostTest, StatusTextsNeedTheTerminalSessionsStatusLine) {
  host.SetStatusText("before", true);
  std::ostringstream out, lineErr;
  {
    ConsoleStatusLine line(out, lineErr, true);
    host.SetStatusLine(&line);
    host.SetStatusText("working", false);
    // Detached while the line still exists; the host would otherwise keep a pointer to a destroyed
    // object when "after" is set.
    host.SetStatusLine(nullptr);
    host.SetStatusText("after", false);
  }
  // One drawing of "working" and one wipe. The texts set before and after the line was attached
  // show up in neither stream.
  EXPECT_EQ(lineErr.str(), "\rworking\x1b[K\r\x1b[K");
  EXPECT_EQ(err.str(), "");
}

}  // namespace
