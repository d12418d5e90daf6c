// The session host's questions: a command asks the user only when it was typed and the UI host
// can answer; a file it asks for (RUN typed without one) is chosen, cancelled, or, without a
// dialog, the error a program would raise.
#include "lang/command/command_host.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/errors/error_codes.h"
#include "lang/command/command_entry.h"
#include "lang/command/tests/program_run_fixture.h"

namespace {

class CommandHostTest : public ProgramRunTest {
protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    program = std::filesystem::temp_directory_path() / ("tabrix-host-" + std::to_string(::getpid()) + ".prg");
    std::ofstream(program) << "logmsg chosen program ran\n";
  }
  void TearDown() override {
    std::filesystem::remove(program);
    ProgramRunTest::TearDown();
  }
  // Types "run" without a file.
  void TypeRun() {
    box.messages.clear();
    execute_command_line(context, vstring("run"), true);
  }
  std::filesystem::path program;
};

TEST_F(CommandHostTest, MayAskOnlyWhenTheHostCanAnswer) {
  EXPECT_FALSE(session.MayAsk());
  box.canAnswer = true;
  EXPECT_TRUE(session.MayAsk());
}

TEST_F(CommandHostTest, AFileChosenForRunIsRun) {
  box.canAnswer = true;
  box.files = {program.string()};
  TypeRun();
  EXPECT_TRUE(box.messages.empty()) << box.messages.front();
  EXPECT_EQ(session.text, "chosen program ran\n");
  ASSERT_EQ(box.fileRequests.size(), 1u);
  EXPECT_FALSE(box.fileRequests[0].save);
}

TEST_F(CommandHostTest, ACancelledChoiceEndsTheCommandSilently) {
  box.canAnswer = true;
  TypeRun();
  EXPECT_EQ(box.fileRequests.size(), 1u);
  EXPECT_TRUE(box.messages.empty());
  EXPECT_EQ(session.text, "");
}

// A host without answers, and a program (which never stops to ask), take the program path.
TEST_F(CommandHostTest, WithoutAnAnswerRunTakesTheProgramPath) {
  box.files = {program.string()};
  TypeRun();
  ASSERT_EQ(box.messages.size(), 1u);
  EXPECT_NE(box.messages[0].find("Incomplete command"), std::string::npos) << box.messages[0];
  box.canAnswer = true;
  EXPECT_FALSE(RunText("run\n"));
  EXPECT_TRUE(box.fileRequests.empty());
  EXPECT_EQ(session.text, "");
}

}  // namespace
