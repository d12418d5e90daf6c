/*
 * Checks how command-line arguments become a CommandLinePlan and how carry_out_switch then does
 * the job a plan names. The fixture builds a small folder tree for each test and hands it to the
 * parser through a context, so lookups do not depend on the folder the tests are started from.
 * Most tests only inspect the plan; the last one touches files and writes to a registry store
 * inside the test folder.
 */
#include "app/shell/command_line.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/shell/command_line_actions.h"
#include "platform/settings/registry_store.h"

namespace fs = std::filesystem;

namespace {

// A current folder and a default program folder with a few files in them.
class CommandLineTest : public ::testing::Test {
protected:
  // Builds the tree in a folder named after the running test, for example cmdline-FindProgramFile,
  // so tests do not share files. An unset or empty environment variable falls back to the system's
  // temporary folder.
  void SetUp() override {
    const char* base = std::getenv("TABRIX_CONFIG_DIR");
    const fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = root / (std::string("cmdline-") + info->name());
    // Clears what an aborted run may have left behind; this has to come before the folders are
    // created.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "cwd");
    fs::create_directories(folder_ / "progs");
    Touch(folder_ / "cwd" / "myprog.prg");
    Touch(folder_ / "cwd" / "data.wf1");
    Touch(folder_ / "cwd" / "my data.wf1");
    Touch(folder_ / "cwd" / "pack.aipz");
    Touch(folder_ / "progs" / "deflt.prg");
    context_.programName = "tabrix";
    context_.version = "9.9.9";
    context_.currentFolder = (folder_ / "cwd").string();
    // Both callbacks capture the fixture and look at its members when called, not here, so a test
    // can change them between two parses.
    context_.defaultProgramFolder = [this] { return (folder_ / "progs").string(); };
    context_.runProgramOnStartup = [this] { return runPrograms_; };
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Creates or truncates the file and leaves the single byte x in it. The parent folder must exist
  // already, as a failed open goes unreported.
  static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
  // Gives the full path in double quotes, the form in which a startup command is expected to carry
  // a file that was found.
  std::string In(const char* folder, const char* name) const {
    return "\"" + (folder_ / folder / name).string() + "\"";
  }
  CommandLinePlan Parse(std::vector<std::string> args) { return parse_command_line(args, context_); }

  fs::path folder_;
  CommandLineContext context_;
  // True lets a found program run, false has it opened instead. Set it before calling Parse.
  bool runPrograms_ = true;
};

struct SwitchCase {
  std::vector<std::string> args;
  int status;
  const char* err;  // expected standard error (empty: none)
};

// The rows mix both prefixes, upper case and trailing letters after a switch name, as in
// /UNASSOCIATEFX. The silent registration forms end with status 0 and no message where the plain
// ones give 1, and an unknown switch gives 2. A target of two quotes counts as missing.
TEST_F(CommandLineTest, SwitchesThatEndTheProcess) {
  const SwitchCase cases[] = {
      {{"/associate"}, 1, "File associations are not available on this platform.\n"},
      {{"--unassociate"}, 1, "File associations are not available on this platform.\n"},
      {{"/associatef"}, 1, "File associations are not available on this platform.\n"},
      {{"/UNASSOCIATEFX"}, 1, "File associations are not available on this platform.\n"},
      {{"/regcom"}, 1, "COM registration is not available on this platform.\n"},
      {{"--regcomx"}, 1, "COM registration is not available on this platform.\n"},
      {{"/regcomsilent"}, 0, ""},
      {{"/regcomsilent2x"}, 0, ""},
      {{"/edxadd"}, 1, "This version of Tabrix does not support Database Extensions.\n"},
      {{"/edxdrop"}, 1, "This version of Tabrix does not support Database Extensions.\n"},
      {{"/edxaddsilent"}, 0, ""},
      {{"--edxdropsilent"}, 0, ""},
      {{"/embedding"}, 1, "OLE automation is not available on this platform.\n"},
      {{"/automation"}, 1, "OLE automation is not available on this platform.\n"},
      {{"/dde"}, 1, "The DDE server is not available on this platform.\n"},
      {{"/touch"}, 1, "/touch must be followed by a file path.\n"},
      {{"/TOUCH", "\"\""}, 1, "/touch must be followed by a file path.\n"},
      {{"--touch"}, 1, "/touch must be followed by a file path.\n"},
      {{"/helpregister"}, 1, "/helpregister must be followed by a help folder.\n"},
      {{"--bogus"}, 2, "Unknown switch --bogus. Run \"tabrix --help\" for the switches.\n"},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const CommandLinePlan plan = Parse(c.args);
    EXPECT_TRUE(plan.exitNow);
    EXPECT_EQ(plan.exitStatus, c.status);
    EXPECT_EQ(plan.err, c.err);
    // A switch that ends the process must leave nothing for later steps: no output, no job and no
    // startup command.
    EXPECT_EQ(plan.out, "");
    EXPECT_EQ(plan.action, SwitchAction::None);
    EXPECT_TRUE(plan.startupCommand.empty());
  }
}

TEST_F(CommandLineTest, HelpAndVersionInEveryForm) {
  for (const char* form : {"/?", "/help", "/HELP", "--help", "-h", "--HELP"}) {
    // The extra argument shows that words after a help switch change nothing.
    const CommandLinePlan plan = Parse({form, "ignored"});
    EXPECT_TRUE(plan.exitNow) << form;
    EXPECT_EQ(plan.exitStatus, 0);
    EXPECT_EQ(plan.out, command_line_help_text("tabrix"));
  }
  const std::string help = command_line_help_text("tabrix");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(help.rfind("\nTabrix supports the following command line parameters:\n", 0), 0u);
  EXPECT_NE(help.find("      e.g. \"tabrix\" RUN sync arg1 arg2\n"), std::string::npos);
  EXPECT_NE(help.find("  /helpregister(silent) \"help dir\" - Registers help path in registry.\n"),
            std::string::npos);
  EXPECT_NE(help.find("  /supportinfo - Displays Tabrix support information.\n"), std::string::npos);
  const CommandLinePlan v = Parse({"--version"});
  EXPECT_TRUE(v.exitNow);
  EXPECT_EQ(v.out, "tabrix 9.9.9\n");
}

TEST_F(CommandLineTest, SwitchesWithJobs) {
  CommandLinePlan t = Parse({"/touch", "\"/tmp/a b.txt\""});
  EXPECT_EQ(t.action, SwitchAction::Touch);
  EXPECT_EQ(t.target, "/tmp/a b.txt");
  // A trailing letter is tolerated here too, and the next argument still becomes the target.
  EXPECT_EQ(Parse({"/touchx", "f"}).target, "f");
  // The two words after the switch are joined by one blank, so a folder typed without quotes still
  // arrives whole as /opt/tabrix help.
  CommandLinePlan h = Parse({"/helpregistersilent", "/opt/tabrix", "help"});
  EXPECT_EQ(h.action, SwitchAction::HelpRegister);
  EXPECT_EQ(h.target, "/opt/tabrix help");
  EXPECT_TRUE(h.silent);
  EXPECT_FALSE(Parse({"--helpregister", "/h"}).silent);
  EXPECT_EQ(Parse({"/supportinfo"}).action, SwitchAction::SupportInfo);
}

TEST_F(CommandLineTest, ProgramRunSwitches) {
  runPrograms_ = false;
  CommandLinePlan p = Parse({"/programonly", "myprog"});  // found in the current folder
  EXPECT_FALSE(p.exitNow);
  EXPECT_TRUE(p.exitAfterStartup);
  EXPECT_EQ(p.startupCommand, "RUN " + In("cwd", "myprog.prg"));  // even with the setting off
  p = Parse({"--programonly", "deflt", "a1", "a2"});  // found in the default program folder
  EXPECT_EQ(p.startupCommand, "RUN " + In("progs", "deflt.prg") + " a1 a2");
  struct EchoCase {
    const char* sw;
    int mode, forced;
  };
  // Quiet gives mode 1 and verbose gives -1. A trailing x turns forced from 0 into -1 and leaves
  // the mode alone, and the command after the switch passes through as typed.
  for (const EchoCase& c : {EchoCase{"/programquiet", 1, 0}, EchoCase{"/programquietx", 1, -1},
                            EchoCase{"/programverbose", -1, 0}, EchoCase{"--programverbosex", -1, -1}}) {
    p = Parse({c.sw, "WFOPEN", "x.wf1"});
    EXPECT_EQ(p.programEchoMode, c.mode) << c.sw;
    EXPECT_EQ(p.programEchoForced, c.forced) << c.sw;
    EXPECT_FALSE(p.exitAfterStartup);
    EXPECT_EQ(p.startupCommand, "WFOPEN x.wf1");
  }
  EXPECT_TRUE(Parse({"/programonly"}).startupCommand.empty());
  // The escaped quotes belong to the argument itself and must come off before the switch can be
  // recognised and the rest taken as the program.
  p = Parse({"\"/programonly myprog\""});  // switch and command in one argument
  EXPECT_TRUE(p.exitAfterStartup);
  EXPECT_EQ(p.startupCommand, "RUN " + In("cwd", "myprog.prg"));
  p = Parse({"--programonly   deflt"});
  EXPECT_EQ(p.startupCommand, "RUN " + In("progs", "deflt.prg"));
  p = Parse({"/programonlyx", "myprog"});  // no such switch: a command
  EXPECT_FALSE(p.exitAfterStartup);
}

// A program that is found runs with the setting on and is opened with it off, while a missing one
// gives RUN either way. An argument with a blank is quoted again when others precede it: x and y z
// become x "y z".
TEST_F(CommandLineTest, StartupCommandsAndFiles) {
  struct Case {
    std::vector<std::string> args;
    bool runSetting;
    std::string command;
    // Expected true in just those rows whose command starts with OPEN(HISTORY).
    bool opens;
  };
  const Case cases[] = {
      {{"myprog.prg"}, true, "RUN " + In("cwd", "myprog.prg"), false},
      {{"myprog.prg", "x", "y z"}, true, "RUN " + In("cwd", "myprog.prg") + " x \"y z\"", false},
      {{"myprog.prg"}, false, "OPEN(HISTORY) " + In("cwd", "myprog.prg"), true},
      {{"deflt"}, false, "OPEN(HISTORY) " + In("progs", "deflt.prg"), true},
      {{"deflt"}, true, "RUN " + In("progs", "deflt.prg"), false},
      {{"data.wf1"}, true, "OPEN(HISTORY) " + In("cwd", "data.wf1"), true},
      {{"\"my data.wf1\""}, true, "OPEN(HISTORY) " + In("cwd", "my data.wf1"), true},
      {{"my data.wf1"}, true, "OPEN(HISTORY) " + In("cwd", "my data.wf1"), true},
      {{"pack.aipz", "arg"}, false, "RUN " + In("cwd", "pack.aipz") + " arg", false},
      {{"WFOPEN", "data.wf1"}, true, "WFOPEN data.wf1", false},  // a command, not a file
      {{"RUN", "sync", "arg1"}, true, "RUN sync arg1", false},
      // A missing program is still run, so that RUN reports it as not found.
      {{"nosuch.prg"}, true, "RUN \"nosuch.prg\"", false},
      {{"NOSUCH.PRG", "a"}, false, "RUN \"NOSUCH.PRG\" a", false},
      {{"nosuch.wf1"}, true, "nosuch.wf1", false},
      // One argument with blanks is the command line itself, never quoted again.
      {{"wfcreate a 2000 2001"}, true, "wfcreate a 2000 2001", false},
      {{"run nosuch.prg"}, true, "run nosuch.prg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    runPrograms_ = c.runSetting;
    const CommandLinePlan p = Parse(c.args);
    EXPECT_FALSE(p.exitNow);
    EXPECT_EQ(p.startupCommand, c.command);
    EXPECT_EQ(p.opensFile, c.opens);
  }
}

// An empty argument list is a normal start, not an exit. The console switch sets its own flag and
// leaves the switch after it to be parsed as usual.
TEST_F(CommandLineTest, ConsoleAndEmptyLines) {
  CommandLinePlan p = Parse({});
  EXPECT_FALSE(p.exitNow);
  EXPECT_TRUE(p.startupCommand.empty());
  p = Parse({"--console"});
  EXPECT_TRUE(p.console);
  EXPECT_TRUE(p.startupCommand.empty());
  p = Parse({"--console", "/programonly", "myprog"});
  EXPECT_TRUE(p.console);
  EXPECT_TRUE(p.exitAfterStartup);
}

// An absolute path begins with the same slash as a switch, so the parser has to tell the two
// apart.
TEST_F(CommandLineTest, AbsolutePathsAreNotSwitches) {
  const std::string path = (folder_ / "cwd" / "myprog.prg").string();
  const CommandLinePlan p = Parse({path});
  EXPECT_FALSE(p.exitNow);
  EXPECT_EQ(p.startupCommand, "RUN \"" + path + "\"");
}

TEST_F(CommandLineTest, FindProgramFile) {
  // Starts as true so that the first lookup proves the function clears it.
  bool bySearch = true;
  std::string path = "data.wf1";
  EXPECT_TRUE(find_program_file(path, ".PRG", bySearch, context_));
  EXPECT_FALSE(bySearch);
  EXPECT_EQ(path, "data.wf1");
  path = "sub/myprog";
  EXPECT_FALSE(find_program_file(path, "PRG", bySearch, context_));  // a folder part: no search
  // A bare name is completed with the extension, given here without its dot, and comes back as a
  // full path.
  path = "myprog";
  EXPECT_TRUE(find_program_file(path, "PRG", bySearch, context_));
  EXPECT_TRUE(bySearch);
  EXPECT_EQ(path, (folder_ / "cwd" / "myprog.prg").string());
  path = "cwd";  // a folder is no file
  // One level up, cwd names a directory that does exist, so the false result comes from its kind
  // and not from its absence.
  context_.currentFolder = folder_.string();
  EXPECT_FALSE(find_program_file(path, ".PRG", bySearch, context_));
}

// The steps share both streams and the registry, so their order matters: err must stay empty up to
// the failing touch, and out is emptied before an exact comparison that follows earlier output.
TEST_F(CommandLineTest, CarryingOutTouchHelpRegisterAndSupportInfo) {
  RegistryStore registry((folder_ / "settings").string());
  std::ostringstream out, err;
  const std::string file = (folder_ / "touched.txt").string();
  CommandLinePlan touch = Parse({"/touch", file});
  EXPECT_EQ(carry_out_switch(touch, "9.9.9", registry, out, err), 0);
  EXPECT_TRUE(fs::exists(file));
  // An existing file keeps its contents; only its time stamp moves.
  std::ofstream(file) << "keep";
  // Moves both times back to second 1000 of the epoch, so the check below sees the change without
  // waiting for the clock. The stream above is a temporary that closes with its statement, so its
  // write cannot come later.
  struct timespec old[2] = {{1000, 0}, {1000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
  EXPECT_EQ(carry_out_switch(touch, "9.9.9", registry, out, err), 0);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_GT(st.st_mtim.tv_sec, 1000);
  // Four bytes are the length of keep; truncating the file would give 0.
  EXPECT_EQ(st.st_size, 4);
  EXPECT_EQ(err.str(), "");

  // The parent folders do not exist, so the file cannot be created and the status becomes 1.
  touch.target = (folder_ / "no" / "such" / "x").string();
  EXPECT_EQ(carry_out_switch(touch, "9.9.9", registry, out, err), 1);
  EXPECT_NE(err.str().find("Cannot touch"), std::string::npos);

  out.str("");
  EXPECT_EQ(carry_out_switch(Parse({"/helpregister", "/opt/help"}), "9.9.9", registry, out, err), 0);
  EXPECT_EQ(out.str(), "Help path registered: /opt/help\n");
  EXPECT_EQ(registry.ReadString(kRegistryRoot, "HelpPath"), "/opt/help");
  out.str("");
  // The silent form still stores the path and drops only the message. The value /q written here is
  // the one the support information must show below.
  EXPECT_EQ(carry_out_switch(Parse({"/helpregistersilent", "/q"}), "9.9.9", registry, out, err), 0);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(registry.ReadString(kRegistryRoot, "HelpPath"), "/q");

  EXPECT_EQ(carry_out_switch(Parse({"/supportinfo"}), "9.9.9", registry, out, err), 0);
  EXPECT_NE(out.str().find("Tabrix support information\n  Version: 9.9.9\n"), std::string::npos);
  EXPECT_NE(out.str().find("  Help folder: /q\n"), std::string::npos);
}

}  // namespace
