// The argument prompt of typed commands, answered by a scripted interface host.
#include <gtest/gtest.h>

#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/command_processor.h"
#include "platform/ui/ui_host.h"

namespace {

// Puts PromptForArguments through a scripted host that SetUp installs and TearDown removes, with
// the error state cleared at both ends. An answer queued in the host's prompts is what the user
// typed, and an empty queue acts as a cancel.
class ArgumentPromptTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    SetUiHost(&host);
    parts.word = "SMPL";
  }
  void TearDown() override {
    SetUiHost(nullptr);
    ClearError();
  }
  RecordingUiHost host;
  CommandParts parts;
};

TEST_F(ArgumentPromptTest, AnswerBecomesTheRest) {
  host.prompts.push_back("  1990 2000 ");
  EXPECT_EQ(CommandProcessor::PromptForArguments("Sample", "Sample range pairs", "@all", parts), kAnswerOk);
  EXPECT_EQ(parts.rest, "1990 2000");
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(ArgumentPromptTest, CancelOrBlankAnswerStopsWithoutAMessage) {
  for (const bool answerBlank : {false, true}) {
    // The first pass queues nothing and so meets a cancel; the second answers with blanks alone.
    if (answerBlank) host.prompts.push_back("   ");
    parts.rest = "kept";
    EXPECT_EQ(CommandProcessor::PromptForArguments("Sample", "", "", parts), kAnswerCancel);
    EXPECT_EQ(ErrorCode(), kErrSilent);
    EXPECT_EQ(parts.rest, "kept");
    ClearError();
  }
}

}  // namespace
