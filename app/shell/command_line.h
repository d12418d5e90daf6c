#pragma once
// The program's command line: either a switch that does one job and ends the process, or a
// command of the command language, or a program or workfile to run or open, taken at start-up.
// parse_command_line only decides; the program acts on the plan it returns.
//
// Switches keep their written form ("/programonly", "/?") and each also answers to a long form
// ("--programonly", "--help"). Only the first word decides, as in the design of the command line.
#include <functional>
#include <string>
#include <vector>

struct CommandLineContext {
  std::string programName = "tabrix";  // the program file's name, for the help text
  std::string version;
  std::string currentFolder;           // where relative names are looked up
  // The default program folder of the settings ("Path v14"; "none" counts as empty) and the
  // setting "RunProgramOnStartup"; asked only when a file may be named.
  std::function<std::string()> defaultProgramFolder;
  std::function<bool()> runProgramOnStartup;
};

// What a handled switch leaves to the program to carry out.
enum class SwitchAction {
  None,          // nothing more: print the plan's texts and exit
  Touch,         // update the time stamp of target (creating it when missing)
  HelpRegister,  // register target as the help folder (quietly when silent)
  SupportInfo,   // print the support report
};

struct CommandLinePlan {
  // A switch was handled: the process ends with exitStatus once the action is done.
  bool exitNow = false;
  int exitStatus = 0;
  std::string switchSeen;  // the deciding switch, lower-cased, in its written form ("/touch")
  std::string out;         // text for standard output
  std::string err;         // text for standard error
  SwitchAction action = SwitchAction::None;
  std::string target;
  bool silent = false;

  bool console = false;  // "--console": the command window in the terminal
  // The start-up command (empty: none), and whether it opens a file into the history.
  std::string startupCommand;
  bool opensFile = false;
  bool exitAfterStartup = false;  // "/programonly"
  int programEchoMode = 0;        // 1 after "/programquiet", -1 after "/programverbose"
  int programEchoForced = 0;      // -1 after their "x" forms
};

CommandLinePlan parse_command_line(const std::vector<std::string>& args,
                                 const CommandLineContext& context);

// The help text of "/?".
std::string command_line_help_text(const std::string& programName);

// True when path names an existing file, as given (relative to the current folder) or, for a
// bare name, as name + extension in the current folder or the default program folder; then path
// becomes the file's full path and foundBySearch is set. Both spellings of the extension count.
bool find_program_file(std::string& path, const std::string& extension, bool& foundBySearch,
                       const CommandLineContext& context);
