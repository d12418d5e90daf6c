// The options of the language's own commands, through dispatch: what a table names runs, a word
// it lacks stops the command, named as written, and a value it does not admit is refused.
#include <string>

#include "lang/command/tests/program_run_fixture.h"

namespace {

using LanguageCommandOptions = ProgramRunTest;

TEST_F(LanguageCommandOptions, AcceptedWordsRunAndOthersStopTheCommand) {
  const struct {
    const char* line;
    const char* message;  // empty: the line runs
  } cases[] = {
      {"rndseed(type=mt) 5", ""},
      {"rndseed(TYPE=kn4) 5", ""},
      {"rndseed(t=mt) 5", "t is an unrecognized option for RNDSEED."},
      {"rndseed(mt) 5", "mt is an unrecognized option for RNDSEED."},
      {"winnormal(q)", ""},
      {"winmaximize(quick)", ""},
      {"winrestore(qq)", "qq is an unrecognized option for WINRESTORE."},
      {"logmsg(x) hello", "x is an unrecognized option for LOGMSG."},
      {"tic(1)", "1 is an unrecognized option for TIC."},
      {"sleep(5) 1", "5 is an unrecognized option for SLEEP."},
      {"local(x) smpl", "x is an unrecognized option for LOCAL."},
      {"spawn(t=soon) x", "'t=soon' is an invalid option for SPAWN."},
      {"shell(exitcode=x) x", "'exitcode=x' is an invalid option for SHELL."},
      {"spawn(w) x", "w is an unrecognized option for SPAWN."},
  };
  for (const auto& c : cases) {
    box.messages.clear();
    const bool ran = RunText(std::string(c.line) + "\n");
    if (!*c.message) {
      EXPECT_TRUE(ran) << c.line << (box.messages.empty() ? "" : ": " + box.messages[0]);
      continue;
    }
    EXPECT_FALSE(ran) << c.line;
    ASSERT_EQ(box.messages.size(), 1u) << c.line;
    EXPECT_NE(box.messages[0].find(c.message), std::string::npos) << c.line << ": " << box.messages[0];
  }
}

}  // namespace
