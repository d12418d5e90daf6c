// The user-interface host port: default answers, scripted answers and prompts.
#include <gtest/gtest.h>

#include "platform/ui/ui_host.h"

namespace {

// With no host set, message_box answers with the default button of its template: kMsgNoYes gives
// No, 40136 gives Yes. The prompt cancels and leaves the caller's text untouched.
TEST(UiHost, WithNobodyInFrontBoxesTakeTheDefaultButton) {
  SetUiHost(nullptr);
  struct Case {
    int templateId, answer;
  } cases[] = {{kMsgYesNo, kAnswerYes}, {kMsgNoYes, kAnswerNo}, {kMsgOkCancel, kAnswerOk}, {40136, kAnswerYes}};
  for (const Case& c : cases) EXPECT_EQ(message_box(c.templateId, "question", 1, 0, -1, 0, nullptr), c.answer) << c.templateId;
  std::string text = "kept";
  EXPECT_EQ(prompt_one_edit(40006, text, false, false), kAnswerCancel);
  EXPECT_EQ(text, "kept");
}

TEST(UiHost, RecordingHostScriptsAnswersAndRecordsCalls) {
  RecordingUiHost host;
  SetUiHost(&host);
  // One scripted answer serves two boxes: the second finds the list used up and gets its
  // template's default, Yes. A timeout of -1 is recorded as 0.
  host.answers = {kAnswerNo};
  EXPECT_EQ(message_box(kMsgYesNo, "first", 1, 0, 5, 1, "Don't show again"), kAnswerNo);
  EXPECT_EQ(message_box(kMsgYesNo, "second", 1, 0, -1, 0, nullptr), kAnswerYes);
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].timeout, 5);
  EXPECT_EQ(host.boxes[0].checkCaption, "Don't show again");
  EXPECT_EQ(host.boxes[1].timeout, 0);
  SetUiHost(nullptr);
}

TEST(UiHost, PromptsUpperCaseOutsideQuotes) {
  RecordingUiHost host;
  SetUiHost(&host);
  // The empty reply is paired with a true last argument and comes back as Cancel; a true third
  // argument keeps the reply's case.
  host.prompts = {"ser01 \"Mixed Case\"", "", "keep Me"};
  std::string text;
  EXPECT_EQ(prompt_one_edit(40693, text, false, false), kAnswerOk);
  EXPECT_EQ(text, "SER01 \"Mixed Case\"");
  EXPECT_EQ(prompt_one_edit(40693, text, false, true), kAnswerCancel);
  EXPECT_EQ(prompt_one_edit(40693, text, true, false), kAnswerOk);
  EXPECT_EQ(text, "keep Me");
  SetUiHost(nullptr);
}

}  // namespace
