/*
 * Tests the command editor, its history list and the stream line reader without a terminal. A
 * scripted port feeds lines to the editor and records prompts and recalled lines, while a callback
 * collects the commands instead of running them. The editor tests thus compare what went in with
 * what was executed, what was remembered and what notices were written. The list tests call the
 * history directly to pin down its order, its cursor and its matching.
 */
#include "app/console/command_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/line_editor.h"
#include "platform/ui/ui_host.h"

namespace {

// The port with scripted lines; records the prompts shown and the lines offered for recall.
class ScriptedPort final : public LineEditor {
public:
  explicit ScriptedPort(std::vector<std::string> lines) : lines_(lines.begin(), lines.end()) {}
  bool ReadLine(const std::string& prompt, std::string& line) override {
    // The prompt is recorded before the check for remaining lines, so the read that meets the end
    // of the script is counted too: four lines read to the end give five prompts.
    prompts.push_back(prompt);
    if (lines_.empty()) return false;
    line = lines_.front();
    lines_.pop_front();
    return true;
  }
  void AddHistory(const std::string& line) override { recall.push_back(line); }
  std::vector<std::string> prompts, recall;

private:
  std::deque<std::string> lines_;
};

struct EditorFixture : ::testing::Test {
  void Run(std::vector<std::string> lines) {
    port = std::make_unique<ScriptedPort>(std::move(lines));
    // The editor works on the port by reference; as port is declared before editor, it is
    // destroyed after it.
    editor = std::make_unique<CommandEditor>(*port, [this](const std::string& c) { executed.push_back(c); }, notices);
    // With a null stop function the run lasts until the port has no more lines.
    editor->Run(nullptr);
  }
  std::unique_ptr<ScriptedPort> port;
  std::unique_ptr<CommandEditor> editor;
  std::vector<std::string> executed;
  std::ostringstream notices;
};

TEST_F(EditorFixture, ContinuationLinesJoinIntoOneCommand) {
  Run({"scalar x = 1 + _", "  2 _", "+ 3", "show x"});
  ASSERT_EQ(executed.size(), 2u);
  // Only the underscore is dropped and blanks on both sides stay: the one before it and the two
  // that open the next line make the three blanks after the first plus sign.
  EXPECT_EQ(executed[0], "scalar x = 1 +   2 + 3");
  EXPECT_EQ(executed[1], "show x");
  // The second and third physical lines were read with the continuation prompt.
  ASSERT_GE(port->prompts.size(), 4u);
  EXPECT_EQ(port->prompts[0], port->prompts[3]);
  EXPECT_NE(port->prompts[0], port->prompts[1]);
  EXPECT_EQ(port->prompts[1], port->prompts[2]);
}

// The underscore continues a line only after a blank, so a name that ends in one remains whole and
// the next line is a separate command.
TEST_F(EditorFixture, UnderscoreWithoutBlankDoesNotContinue) {
  Run({"logmsg a_", "logmsg b"});
  EXPECT_EQ(executed, (std::vector<std::string>{"logmsg a_", "logmsg b"}));
}

TEST_F(EditorFixture, HeldContinuationAtEndOfInputStillRuns) {
  Run({"logmsg a _"});
  // The blank before the dropped underscore is kept, hence the trailing blank in the expected
  // command.
  EXPECT_EQ(executed, (std::vector<std::string>{"logmsg a "}));
}

TEST_F(EditorFixture, BlankLinesRunNothingAndStayOutOfHistory) {
  Run({"", "   ", "\t", "logmsg x"});
  // Lines of blanks or tabs are skipped before both memories, the editor's own history and the
  // port's recall list, which is why both are checked.
  EXPECT_EQ(executed, (std::vector<std::string>{"logmsg x"}));
  EXPECT_EQ(editor->History().Count(), 1);
  EXPECT_EQ(port->recall, (std::vector<std::string>{"logmsg x"}));
}

TEST_F(EditorFixture, LongCommandRunsItsFirst4000Characters) {
  // The line has 7 + 4100 = 4107 characters, so the last 107 are cut. The command still runs, and
  // the notice has to mention the limit.
  const std::string line = "logmsg " + std::string(4100, 'a');
  Run({line});
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0], line.substr(0, 4000));
  EXPECT_NE(notices.str().find("4000"), std::string::npos);
}

// The limit is inclusive: exactly 4000 characters run whole and without a notice.
TEST_F(EditorFixture, ExactLimitIsNotCut) {
  const std::string line(4000, 'b');
  Run({line});
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0].size(), 4000u);
  EXPECT_TRUE(notices.str().empty());
}

TEST_F(EditorFixture, NothingRunsWhileBusyAndTheHostIsBusyWhileACommandRuns) {
  RecordingUiHost host;
  // The host is installed before the busy scope opens, as the scope marks whichever host is
  // current.
  SetUiHost(&host);
  {
    BusyScope busy;
    // The line is read while the host is busy; it must be dropped, not kept for later, so executed
    // is still empty once the scope has closed.
    Run({"logmsg a"});
  }
  EXPECT_TRUE(executed.empty());
  EXPECT_FALSE(host.Busy());
  port = std::make_unique<ScriptedPort>(std::vector<std::string>{"logmsg b"});
  bool busyWhileRunning = false;
  // Busy is sampled inside the callback, the one moment when a command counts as running;
  // afterwards it has to be off again.
  CommandEditor watching(*port, [&](const std::string&) { busyWhileRunning = host.Busy(); }, notices);
  watching.Run(nullptr);
  EXPECT_TRUE(busyWhileRunning);
  EXPECT_FALSE(host.Busy());
  // The host is a local variable, so it is uninstalled before it goes out of scope and leaves no
  // dangling pointer for later tests.
  SetUiHost(nullptr);
}

TEST_F(EditorFixture, HistoryKeepsTheLast30IncludingDuplicates) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 31; ++i) lines.push_back("c" + std::to_string(i));
  // This makes 32 entries, c1 to c31 and c31 again. Keeping 30 drops c1 and c2, so the oldest, at
  // index 29, is c3. The port's recall list has no such limit and gets all 32.
  lines.push_back("c31");
  Run(lines);
  FixedPopupList& history = editor->History();
  EXPECT_EQ(history.Count(), 30);
  EXPECT_EQ(*history.ItemText(0), "c31");
  EXPECT_EQ(*history.ItemText(1), "c31");
  EXPECT_EQ(*history.ItemText(29), "c3");
  EXPECT_EQ(history.ItemText(30), nullptr);
  EXPECT_EQ(port->recall.size(), 32u);
}

TEST(StopRequest, RunEndsWhenStopAnswersTrue) {
  ScriptedPort port({"a", "b", "c"});
  std::vector<std::string> executed;
  std::ostringstream notices;
  CommandEditor editor(port, [&](const std::string& c) { executed.push_back(c); }, notices);
  // The stop function turns true once the second command has run, so "c" is left unexecuted
  // although the port still holds it.
  editor.Run([&] { return executed.size() == 2; });
  EXPECT_EQ(executed, (std::vector<std::string>{"a", "b"}));
}

TEST(FixedPopupListRecall, OlderAndNewerWalkTheHistory) {
  FixedPopupList list("CMDHISTORY", 30);
  // An empty list has nothing to recall and answers null without moving a cursor.
  EXPECT_EQ(list.Older(), nullptr);
  for (const char* t : {"one", "two", "three"}) list.Add(t, false);
  EXPECT_EQ(*list.Older(), "three");
  EXPECT_EQ(*list.Older(), "two");
  EXPECT_EQ(*list.Older(), "one");
  EXPECT_EQ(*list.Older(), "one");  // stays on the oldest
  EXPECT_EQ(*list.Newer(), "two");
  EXPECT_EQ(*list.Newer(), "three");
  EXPECT_EQ(list.Newer(), nullptr);  // past the newest: an empty line
  EXPECT_EQ(list.Newer(), nullptr);
  EXPECT_EQ(*list.Older(), "three");
  list.ResetCursor();
  EXPECT_EQ(*list.Older(), "three");  // restarts at the newest
}

TEST(FixedPopupListRecall, AddKeepsTextUntrimmedAndAtEndGoesLast) {
  FixedPopupList list("L", 3);
  list.Add("  a ", false);
  // The second argument chooses the end: false puts a text at index 0, true behind the existing
  // entries, so "b" lands at index 1.
  list.Add("b", true);
  EXPECT_EQ(*list.ItemText(0), "  a ");
  EXPECT_EQ(*list.ItemText(1), "b");
  EXPECT_EQ(list.ItemText(-1), nullptr);
}

TEST(FixedPopupListRecall, DroppingTheOldestWhileRecallingItResetsTheCursor) {
  FixedPopupList list("L", 2);
  list.Add("a", false);
  list.Add("b", false);
  // Two steps back put the cursor on "a", the entry that the next Add pushes out of a list of two.
  // The following step must therefore start over at the newest entry, "c".
  list.Older();
  EXPECT_EQ(*list.Older(), "a");
  list.Add("c", false);  // drops "a"
  EXPECT_EQ(*list.Older(), "c");
}

TEST(FixedPopupListMatch, EqualEntryIgnoringCaseWinsElseLongestPrefix) {
  FixedPopupList list("L", 30);
  for (const char* t : {"smpl @all", "show x", "series y", "SHOW X"}) list.Add(t, false);
  // Newest first: "SHOW X", "series y", "show x", "smpl @all".
  int best = 0;
  // A full match ignores case, so the newer "SHOW X" at index 0 wins over the exact spelling at
  // index 2.
  EXPECT_EQ(list.FindMatch("show x", -1, -1, best), 0);
  // Without an equal entry the result is -1 and best names the nearest one: "ser" shares three
  // characters with "series y" at index 1.
  EXPECT_EQ(list.FindMatch("ser", -1, -1, best), -1);
  EXPECT_EQ(best, 1);
  // The prefix comparison respects case: "SHOW X" shares nothing with "sh", "series y" one
  // character and "show x" two, so best is 2.
  EXPECT_EQ(list.FindMatch("sh", -1, -1, best), -1);
  EXPECT_EQ(best, 2);  // the first entry sharing the most leading characters exactly
  EXPECT_EQ(list.FindMatch("show x", 1, -1, best), 2);  // entry 0 skipped
  EXPECT_EQ(list.FindMatch("zzz", -1, -1, best), -1);
  // When no entry shares even the first character, best is set to -1 and does not keep the value
  // of the previous search.
  EXPECT_EQ(best, -1);
}

TEST(StreamLineEditorReads, LinesWithoutCarriageReturns) {
  std::istringstream in("a\r\nb\n");
  std::ostringstream prompts;
  StreamLineEditor editor(in, &prompts);
  std::string line;
  ASSERT_TRUE(editor.ReadLine("> ", line));
  EXPECT_EQ(line, "a");
  ASSERT_TRUE(editor.ReadLine("> ", line));
  EXPECT_EQ(line, "b");
  EXPECT_FALSE(editor.ReadLine("> ", line));
  // The third prompt belongs to the read that failed, since the prompt is written before the end
  // of input is known.
  EXPECT_EQ(prompts.str(), "> > > ");
}

}  // namespace
