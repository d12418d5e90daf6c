/*
 * Runs log commands through the real command line and checks three results: what the session host
 * printed, what the program log holds and which error messages were shown. The fixture resets the
 * log mode and the program log around each test, because both are process-wide and would carry
 * state over. Files go into a temporary folder that is removed afterwards. The LOGMODE word parser
 * is also tested directly, without the fixture.
 */
#include "output/text_objects/log_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/errors/error_state.h"
#include "core/errors/thread_context.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "lang/command/command_entry.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/recording_command_host.h"
#include "output/text_objects/message_log.h"
#include "output/text_objects/text_object_commands.h"
#include "platform/ui/ui_host.h"

namespace {

// Records the error messages that commands report.
class RecordingBox final : public RecordingUiHost {
public:
  // Keeps the text and then passes the request on, so the base class still decides the answer.
  int ShowMessageBox(const MessageBoxRequest& request) override {
    messages.push_back(request.text);
    return RecordingUiHost::ShowMessageBox(request);
  }
  std::vector<std::string> messages;
};

// The members are built in the order they are declared: the context takes a reference to the
// session, so the session has to come first.
struct LogCommandFixture : ::testing::Test {
  void SetUp() override {
    ClearError();
    CurrentThreadContext().isInterfaceThread = 1;
    register_text_object_commands();
    SetUiHost(&box);
    program_log_mode() = ProgramLogMode{};
    // Clear also makes the log active again, in case an earlier test left it stopped by an error.
    program_log().Clear();
    program_log().Show(&session);
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("tabrix-logcmd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // The program log outlives the fixture, so it must let go of the session before that member is
    // destroyed.
    program_log().Show(nullptr);
    program_log_mode() = ProgramLogMode{};
    // The box is a member too and must not stay installed as the host after the test.
    SetUiHost(nullptr);
    std::filesystem::remove_all(folder);
    ClearError();
  }
  void Run(const std::string& line) { execute_command_line(context, vstring(line), true); }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  RecordingCommandHost session;
  ExecutionContext context{session};
  RecordingBox box;
  std::filesystem::path folder;
};

// Each case starts from a fresh default mode, with errors and LOGMSG texts on. So "+program" gives
// three kinds, while "program" alone leaves just one.
TEST(LogModeWords, SignedAndUnsignedForms) {
  struct Case {
    const char* words;
    ProgramLogMode want;
  } cases[] = {
      {"all", {true, true, true, true}},
      {"program", {false, true, false, false}},
      {"error logmsg", {true, false, false, true}},
      {"+program", {true, true, false, true}},
      {"-logmsg", {true, false, false, false}},
      {"+statusline, -error", {false, false, true, true}},
      {"hideerrors", {false, false, false, true}},  // errors out, the rest kept
      {"-all +logmsg", {false, false, false, true}},
  };
  for (const Case& c : cases) {
    ProgramLogMode mode;
    std::string bad;
    ASSERT_TRUE(apply_log_mode(c.words, mode, bad)) << c.words;
    EXPECT_EQ(mode.errors, c.want.errors) << c.words;
    EXPECT_EQ(mode.programLines, c.want.programLines) << c.words;
    EXPECT_EQ(mode.statusLines, c.want.statusLines) << c.words;
    EXPECT_EQ(mode.logMessages, c.want.logMessages) << c.words;
  }
  ProgramLogMode mode;
  std::string bad;
  // "program" is valid and is applied to the working copy first; the failure on "bogus" must throw
  // that change away.
  EXPECT_FALSE(apply_log_mode("program bogus", mode, bad));
  EXPECT_EQ(bad, "bogus");
  EXPECT_FALSE(mode.programLines);  // nothing changed
}

// The text sent while LOGMSG is off must be missing from both the output and the log, and must not
// turn up once the mode is on again.
TEST_F(LogCommandFixture, LogmsgFollowsTheLogMode) {
  Run("logmsg first");
  Run("logmode -logmsg");
  Run("logmsg hidden");
  Run("logmode +logmsg");
  Run("logmsg third");
  EXPECT_EQ(session.text, "first\nthird\n");
  // The log stores "\r\n" line ends while the session receives "\n".
  EXPECT_EQ(program_log().Text(), "first\r\nthird\r\n");
  // The unknown word has to reach the user as a message that names it.
  Run("logmode nonsense");
  ASSERT_EQ(box.messages.size(), 1u);
  EXPECT_NE(box.messages[0].find("nonsense"), std::string::npos);
}

// Status lines are off by default, so "quiet" leaves no trace; "shown" is echoed by the log
// without its quotes.
TEST_F(LogCommandFixture, StatusLinesGoIntoTheLogWhenAsked) {
  Run("statusline quiet");
  Run("logmode +statusline");
  Run("statusline \"shown\"");
  EXPECT_EQ(session.text, "shown\n");
}

// LOGCLEAR and LOGSAVE take their own words, LOGCLOSE any; a refused word stops the command
// before it clears or writes anything.
TEST_F(LogCommandFixture, LogCommandsTakeTheirOwnOptions) {
  Run("logmsg kept");
  // Some words are refused by the option table and others, such as the html type, by the command
  // itself; either way exactly one message is expected.
  const struct {
    const char* line;
    const char* message;  // empty: no message
  } cases[] = {
      {"logclear(file=x)", "file=x is an unrecognized option for LOGCLEAR."},
      {"logsave(name=, kind=rtf) x", "kind=rtf is an unrecognized option for LOGSAVE."},
      {"logsave(type=) x", "cannot be blank"},
      {"logsave(type=html) x", "html"},
      {"logmsg(x) more", "x is an unrecognized option for LOGMSG."},
      {"logmode(x) all", "x is an unrecognized option for LOGMODE."},
      {"logclose(whatever) @all", ""},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so the count below covers one command only.
    box.messages.clear();
    Run(c.line);
    if (!*c.message) {
      // The streamed operands are evaluated only when the check fails, so front() is not called on
      // an empty list.
      EXPECT_TRUE(box.messages.empty()) << c.line << ": " << box.messages.front();
      continue;
    }
    ASSERT_EQ(box.messages.size(), 1u) << c.line;
    EXPECT_NE(box.messages[0].find(c.message), std::string::npos) << c.line << ": " << box.messages[0];
  }
  // Proves that the refused LOGCLEAR did not empty the log, and that closing all logs leaves their
  // text in place.
  EXPECT_EQ(program_log().Text(), "kept\r\n");
}

TEST_F(LogCommandFixture, LogsaveWritesTextRefusesOverwriteAndAppends) {
  Run("logmsg one");
  const std::string file = Path("plain");
  // The name has no extension, so the file written is "plain.txt".
  Run("logsave " + file);
  EXPECT_EQ(ReadAll(file + ".txt"), "one\n");
  // The same name leads to the same file, which now exists, so the save is refused.
  Run("logsave " + file);
  ASSERT_EQ(box.messages.size(), 1u);
  EXPECT_NE(box.messages[0].find("Cannot overwrite log file"), std::string::npos);
  // With append the existing file is accepted and the whole log is added again, which is why "one"
  // appears twice.
  Run("logsave(append) " + file + ".txt");
  EXPECT_EQ(ReadAll(file + ".txt"), "one\none\n");
  EXPECT_EQ(std::filesystem::status(file + ".txt").permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);
}

TEST_F(LogCommandFixture, LogsaveFileNamesAndTypes) {
  Run("logmsg c:\\dir");
  Run("logsave(type=rtf) " + Path("doc.rtf"));
  const std::string rtf = ReadAll(Path("doc.rtf"));
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  // The log holds a single backslash; RTF uses that character for control words, so it must come
  // out doubled.
  EXPECT_NE(rtf.find("c:\\\\dir\\par"), std::string::npos);
  // "ab" is too short to count as an extension for RTF, so ".rtf" is added after it.
  Run("logsave(type=rtf) " + Path("two.ab"));
  EXPECT_TRUE(std::filesystem::exists(Path("two.ab.rtf")));
  Run("logsave(type=rtf) " + Path("plain"));
  EXPECT_TRUE(std::filesystem::exists(Path("plain.txt")));  // ".txt" comes first and stays
  // The three RTF saves must have raised no message, so the count of three below belongs to the
  // failing commands alone.
  EXPECT_TRUE(box.messages.empty());
  Run("logsave(type=) " + Path("x"));
  Run("logsave(type=pdf) " + Path("y"));
  // The log is looked up before the file name or type is considered, so the message is about the
  // log.
  Run("logsave(name=nolog) " + Path("z"));
  ASSERT_EQ(box.messages.size(), 3u);
  EXPECT_NE(box.messages[0].find("cannot be blank"), std::string::npos);
  EXPECT_NE(box.messages[1].find("is not a recognized"), std::string::npos);
  EXPECT_NE(box.messages[2].find("Log name nolog was not found"), std::string::npos);
}

TEST_F(LogCommandFixture, LogclearEmptiesTheLogAndLogcloseCarriesOnAfterUnknownNames) {
  Run("logmsg x");
  Run("logclear");
  EXPECT_EQ(program_log().Length(), 0u);
  Run("logclose nolog1 nolog2");
  EXPECT_EQ(box.messages.size(), 1u);  // both names were tried, one error reported
}

TEST_F(LogCommandFixture, ErrorsGoIntoTheLogUnlessLeftOut) {
  // Called directly, as the session does when it shows an error; errors are on by default, so this
  // one is logged.
  log_error_message("bad thing");
  // From here on errors are filtered before they reach the log, so the second text must not
  // appear.
  Run("logmode -error");
  log_error_message("left out");
  EXPECT_EQ(program_log().Text(), "bad thing\r\n");
  EXPECT_EQ(session.text, "");  // errors are shown on standard error, not echoed by the log
}

}  // namespace

namespace {

TEST_F(LogCommandFixture, LogsaveIntoATextObjectReplacesWhatMayBeReplaced) {
  // Registered, so that LOGSAVE can find it by name; its destructor takes it off the list when the
  // test ends.
  MessageLog named(true);
  named.SetName("mylog");
  // A new log is inactive and would drop the message below.
  named.Clear();
  named.AddMessage(kMessageText, "kept line");
  auto* old = new Scalar(1.0);
  // The scalar takes the name in upper case, the form under which LOGSAVE stores the log, so the
  // two collide. LOGSAVE deletes it, so the pointer must not be used after the command.
  ASSERT_TRUE(old->PlaceInPage(&context.Page(), vstring("MYLOG"), true, true));
  Run("logsave(name=mylog, type=textobj)");
  EXPECT_TRUE(box.messages.empty()) << (box.messages.empty() ? "" : box.messages[0]);
  // The cast gives null if the scalar is still there or nothing was stored.
  auto* text = dynamic_cast<TextObject*>(context.Page().FindObject(vstring("MYLOG")));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), "kept line\r\n");
  Run("logsave(type=textobj)");  // the default log has no name
  ASSERT_EQ(box.messages.size(), 1u);
  EXPECT_NE(box.messages[0].find("must be specified"), std::string::npos);
}

}  // namespace
