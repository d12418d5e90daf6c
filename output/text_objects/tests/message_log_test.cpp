/*
 * Tests the log and its registry directly, without the command layer. Most logs here are created
 * unregistered, which keeps them out of the process-wide list; the registry test uses registered
 * ones. Errors are cleared around each test, since a pending error would deactivate a log.
 */
#include "output/text_objects/message_log.h"

#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "lang/command/recording_command_host.h"

namespace {

struct LogFixture : ::testing::Test {
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

TEST_F(LogFixture, InactiveUntilClearedOrShown) {
  MessageLog log(false);
  // Dropped without an error, as a new log starts inactive.
  log.AddMessage(kMessageText, "ignored");
  EXPECT_EQ(log.Length(), 0u);
  log.Clear();
  log.AddMessage(kMessageText, "kept");
  EXPECT_EQ(log.Text(), "kept\r\n");
}

TEST_F(LogFixture, LongMessagesAreCutTo1024CharactersAndMarked) {
  MessageLog log(false);
  log.Clear();
  log.AddMessage(kMessageText, std::string(2000, 'm'));
  EXPECT_EQ(log.Text(), std::string(1024, 'm') + " ...\r\n");
  log.Clear();
  // An explicit limit replaces the default: three characters are kept and the marker follows.
  log.AddMessage(kMessageText, "abcdef", 3);
  EXPECT_EQ(log.Text(), "abc ...\r\n");
}

TEST_F(LogFixture, AMessageWrittenWithAnErrorPendingDeactivatesTheLog) {
  MessageLog log(false);
  log.Clear();
  // Stands for an error the caller has not yet dealt with.
  SetErrorText(10, vstring("file"), vstring());
  log.AddMessage(kMessageError, "during error");
  EXPECT_EQ(ErrorCode(), 10);  // the caller's error is kept
  EXPECT_EQ(CurrentErrorState().name.str(), "file");
  ClearError();
  EXPECT_EQ(log.Text(), "during error\r\n");
  // Clearing the error does not revive the log; only Clear or Show does.
  log.AddMessage(kMessageText, "later");
  EXPECT_EQ(log.Text(), "during error\r\n");
  log.Clear();
  log.AddMessage(kMessageText, "again");
  EXPECT_EQ(log.Text(), "again\r\n");
}

TEST_F(LogFixture, ShownLogsEchoUnlessAskedNotTo) {
  MessageLog log(false);
  RecordingCommandHost view;
  log.Show(&view);
  log.AddMessage(kMessageText, "one");
  // Echo is off for this message, so it reaches the text but not the view.
  log.AddMessage(kMessageError, "two", -1, true, false);
  EXPECT_EQ(view.text, "one\n");
  EXPECT_EQ(log.Text(), "one\r\ntwo\r\n");
  log.Close();
  // A closed log stays active: it goes on collecting and merely stops echoing.
  log.AddMessage(kMessageText, "three");
  EXPECT_EQ(view.text, "one\n");
}

TEST_F(LogFixture, TitleFollowsTheAppendMessagesToggle) {
  MessageLog log(false);
  log.SetName("model1");
  EXPECT_EQ(log.Title(), "Log: model1");
  log.ToggleAppendMessages();
  EXPECT_EQ(log.Title(), "Log(a): model1");
  log.ToggleAppendMessages();
  EXPECT_EQ(log.Title(), "Log: model1");
}

TEST_F(LogFixture, RegistryFindsByNameIgnoringCaseAndQuotes) {
  MessageLog a(true), b(true);
  // Named only after registration, which works because the registry reads names when it searches.
  a.SetName("Alpha");
  b.SetName("beta");
  EXPECT_EQ(LogRegistry::Get().FindLog("ALPHA"), &a);
  EXPECT_EQ(LogRegistry::Get().FindLog("\"Beta\""), &b);
  EXPECT_EQ(LogRegistry::Get().FindLog("gamma"), nullptr);
  {
    // Lives only in this block, so the same search must fail once its destructor has run.
    MessageLog c(true);
    c.SetName("gamma");
    EXPECT_EQ(LogRegistry::Get().FindLog("gamma"), &c);
  }
  EXPECT_EQ(LogRegistry::Get().FindLog("gamma"), nullptr);  // gone with its log
  b.Clear();
  b.AddMessage(kMessageText, "x");
  EXPECT_TRUE(LogRegistry::Get().ClearLog("beta"));
  EXPECT_EQ(b.Length(), 0u);
  EXPECT_FALSE(LogRegistry::Get().ClearLog("none"));
}

}  // namespace
