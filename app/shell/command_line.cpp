/*
 * Turns the argument list into a CommandLinePlan without carrying anything out. A leading
 * --console is taken off, then the first word, normalised by SwitchForm, is compared with the
 * known switches. One-job switches leave through Ends with an exit status. The program-run
 * switches and ordinary lines go to StartupFromFile, which asks find_program_file whether the line
 * names a file and composes a RUN or OPEN command, or keeps the text as a command. The file system
 * is only queried, and parsing calls the settings callbacks only on the way through
 * StartupFromFile.
 */
#include "app/shell/command_line.h"

#include <algorithm>
#include <filesystem>

#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace fs = std::filesystem;

namespace {

std::string StripQuotes(std::string s) {
  while (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  // Three quotes in a row peel down to a single one, which counts as empty too.
  if (s == "\"") s.clear();
  return s;
}

// Strips at most levels pairs of enclosing quotes.
std::string StripQuoteLevels(std::string s, int levels) {
  for (int i = 0; i < levels && s.size() >= 2 && s.front() == '"' && s.back() == '"'; ++i)
    s = s.substr(1, s.size() - 2);
  return s;
}

// An argument as a word of the command language: quoted when it holds a blank.
std::string AsWord(const std::string& a) {
  // A word that already starts with a quote is left alone, since a second pair would change how it
  // reads.
  if (a.find_first_of(" \t") == std::string::npos || (a.size() >= 2 && a.front() == '"'))
    return a;
  return "\"" + a + "\"";
}

std::string JoinWords(const std::vector<std::string>& args, size_t from) {
  std::string out;
  for (size_t i = from; i < args.size(); ++i) {
    if (!out.empty()) out += ' ';
    out += AsWord(args[i]);
  }
  return out;
}

bool IsFile(const fs::path& p) {
  // The error_code overload keeps a path that cannot be examined from throwing; it simply counts
  // as no file.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

fs::path Resolve(const std::string& path, const CommandLineContext& ctx) {
  fs::path p(path);
  if (p.is_relative() && !ctx.currentFolder.empty()) p = fs::path(ctx.currentFolder) / p;
  // Normalising works on the text alone: "." and ".." are folded without looking at the disk or
  // following links.
  return p.lexically_normal();
}

std::string UpperExtension(const std::string& path) {
  return upper_ascii(fs::path(path).extension().string());
}

// The written form of a switch word: "--name" and "-h" are long forms of "/name" and "/?".
std::string SwitchForm(const std::string& word) {
  const std::string w = lower_ascii(StripQuotes(word));
  if (w == "-h" || w == "--help" || w == "-?") return "/?";
  // "--Touch" becomes "/touch"; a bare "--" is too short to convert and stays as it is.
  if (w.rfind("--", 0) == 0 && w.size() > 2) return "/" + w.substr(2);
  return w;
}

bool OneOf(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

// Works on a copy of the plan, so texts, target and action set before the call are kept in the
// result.
CommandLinePlan Ends(CommandLinePlan plan, int status, std::string err = {}) {
  plan.exitNow = true;
  plan.exitStatus = status;
  if (!err.empty()) plan.err = std::move(err) + "\n";
  return plan;
}

// The file or command of the command line as the start-up command.
void StartupFromFile(const std::vector<std::string>& args, bool runPrograms,
                     const CommandLineContext& ctx, CommandLinePlan& plan) {
  plan.opensFile = false;
  // One argument is the command line as the user wrote it, blanks included: quoting it again
  // would turn a command into one quoted word.
  plan.startupCommand = args.size() == 1 ? args[0] : JoinWords(args, 0);
  if (args.empty()) return;
  bool bySearch = false;
  // The whole line is tried as one path first, so the arguments my and prog.prg find a file "my
  // prog.prg" written without quotes.
  std::string file = StripQuoteLevels(trim_spaces_and_tabs(args.size() == 1 ? args[0] : JoinWords(args, 0)), 2);
  std::string rest;
  bool found = find_program_file(file, ".PRG", bySearch, ctx);
  // Only then is the first word taken as the file and the others as its arguments.
  if (!found && args.size() > 1) {
    file = StripQuotes(args[0]);
    rest = JoinWords(args, 1);
    found = find_program_file(file, ".PRG", bySearch, ctx);
  }
  if (!found) {
    // A program file that is not there is run all the same, so that the user reads that it was
    // not found rather than that its name is not defined. Otherwise the line is a command of
    // the command language, run as it stands.
    const std::string word = StripQuotes(args[0]);
    if (word.find_first_of(" \t") == std::string::npos && UpperExtension(word) == ".PRG")
      plan.startupCommand = "RUN \"" + word + "\"" + (args.size() > 1 ? " " + JoinWords(args, 1) : std::string());
    return;
  }
  const std::string ext = UpperExtension(file);
  const std::string quoted = "\"" + Resolve(file, ctx).string() + "\"";
  const std::string arguments = rest.empty() ? std::string() : " " + rest;
  const bool runnable = ext == ".PRG" || (ext.empty() && bySearch);
  const bool runSetting = ctx.runProgramOnStartup && ctx.runProgramOnStartup();
  // The two package extensions run regardless of settings. A .PRG runs when the caller asks for it
  // or the setting says so, and is otherwise opened like any other file.
  if (ext == ".AIPZ" || ext == ".UOPZ" || (runnable && (runPrograms || runSetting))) {
    plan.startupCommand = "RUN " + quoted + arguments;
    return;
  }
  plan.startupCommand = "OPEN(HISTORY) " + quoted;
  plan.opensFile = true;
}

}  // namespace

bool find_program_file(std::string& path, const std::string& extension, bool& foundBySearch,
                       const CommandLineContext& ctx) {
  foundBySearch = false;
  if (path.empty()) return false;
  // A direct hit leaves path as it was given and foundBySearch false, so the caller has to resolve
  // it against the current folder, as StartupFromFile does.
  if (IsFile(Resolve(path, ctx))) return true;
  // A name with a folder in it is taken literally and never searched for.
  if (path.find('/') != std::string::npos) return false;
  std::string ext = extension;
  if (!ext.empty() && ext.front() != '.') ext.insert(0, ".");
  std::vector<std::string> folders;
  if (!ctx.currentFolder.empty()) folders.push_back(ctx.currentFolder);
  if (ctx.defaultProgramFolder) {
    const std::string def = ctx.defaultProgramFolder();
    if (!def.empty() && def != "none") folders.push_back(def);
  }
  // The first hit wins: the current folder goes before the default one, and within a folder
  // "sync.prg" goes before "sync.PRG". Mixed-case spellings of the extension are not tried.
  for (const std::string& folder : folders) {
    for (const std::string& e : {lower_ascii(ext), upper_ascii(ext)}) {
      const fs::path candidate = (fs::path(folder) / (path + e)).lexically_normal();
      if (IsFile(candidate)) {
        path = candidate.string();
        foundBySearch = true;
        return true;
      }
    }
  }
  return false;
}

std::string command_line_help_text(const std::string& p) {
  std::string t;
  t += "\nTabrix supports the following command line parameters:\n";
  t += "  /? and /help - Displays this help message.\n";
  t += "  --version - Displays the version of Tabrix.\n";
  t += "\n";
  t += "  Tabrix command -- Runs specified Tabrix command upon startup\n";
  t += "      e.g. \"" + p + "\" RUN sync arg1 arg2\n";
  t += "      e.g. \"" + p + "\" OPEN \"~/sync.prg\"\n";
  t += "      e.g. \"" + p + "\" WFOPEN \"~/my path/annual.wf1\"\n";
  t += "  program.prg [args] - Runs the program file (or opens it, as the settings say).\n";
  t += "  /programonly command - Runs the command or program and exits when it ends.\n";
  t += "  /programquiet, /programverbose command - The same with program echo off or on.\n";
  t += "  --console - Uses the command window in the terminal.\n";
  t += "\n";
  t += "  /(un)associate - Associates Tabrix with its own file types (not available on this platform).\n";
  t += "  /(un)associatef - Associates Tabrix with supported third party file types (not available on this platform).\n";
  t += " \n";
  t += "  /helpregister(silent) \"help dir\" - Registers help path in registry.\n";
  t += "  /supportinfo - Displays Tabrix support information.\n";
  t += "  /touch \"file\" - Updates the time stamp of a file, creating it when missing.\n";
  t += " \n";
  t += "  Every switch also answers to a long form: --help, --programonly, --supportinfo, ...\n";
  return t;
}

CommandLinePlan parse_command_line(const std::vector<std::string>& argsIn,
                                 const CommandLineContext& ctx) {
  CommandLinePlan plan;
  std::vector<std::string> args = argsIn;
  // Recognised only as the very first argument; it is removed so that the next word can still be a
  // switch.
  if (!args.empty() && lower_ascii(args[0]) == "--console") {
    plan.console = true;
    args.erase(args.begin());
  }
  if (args.empty()) return plan;
  const std::string first = SwitchForm(args[0]);
  // Recorded provisionally, and cleared again near the end when the word turns out to be no
  // switch.
  plan.switchSeen = first;

  if (OneOf(first, {"/?", "/help"})) {
    plan.out = command_line_help_text(ctx.programName);
    return Ends(plan, 0);
  }
  if (first == "/version") {
    plan.out = "tabrix " + ctx.version + "\n";
    return Ends(plan, 0);
  }
  if (OneOf(first, {"/associatef", "/associatefx", "/unassociatef", "/unassociatefx", "/associate",
                    "/associatex", "/unassociate", "/unassociatex"}))
    return Ends(plan, 1, "File associations are not available on this platform.");
  if (first == "/supportinfo") {
    plan.action = SwitchAction::SupportInfo;
    return Ends(plan, 0);
  }
  if (OneOf(first, {"/regcom", "/regcomx"}))
    return Ends(plan, 1, "COM registration is not available on this platform.");
  // The silent forms end with status 0 and no text, where the plain forms above report an error.
  if (OneOf(first, {"/regcomsilent", "/regcomsilentx", "/regcomsilent2", "/regcomsilent2x"}))
    return Ends(plan, 0);
  if (OneOf(first, {"/embedding", "/automation"}))
    return Ends(plan, 1, "OLE automation is not available on this platform.");
  if (first == "/dde") return Ends(plan, 1, "The DDE server is not available on this platform.");
  if (OneOf(first, {"/touch", "/touchx"})) {
    plan.target = args.size() > 1 ? StripQuotes(args[1]) : std::string();
    if (plan.target.empty()) return Ends(plan, 1, first + " must be followed by a file path.");
    plan.action = SwitchAction::Touch;
    return Ends(plan, 0);
  }
  if (OneOf(first, {"/edxadd", "/edxdrop"}))
    return Ends(plan, 1, "This version of Tabrix does not support Database Extensions.");
  if (OneOf(first, {"/edxaddsilent", "/edxdropsilent"})) return Ends(plan, 0);
  if (OneOf(first, {"/helpregister", "/helpregistersilent", "/helpregisterx",
                    "/helpregistersilentx"})) {
    std::string folder;
    // The words are joined with plain blanks, not by JoinWords, because the result is a path and
    // not a command: /opt/my and help give "/opt/my help".
    for (size_t i = 1; i < args.size(); ++i) folder += (folder.empty() ? "" : " ") + args[i];
    plan.target = StripQuotes(trim_spaces_and_tabs(folder));
    plan.silent = first.find("/helpregistersilent") == 0;
    // Checked before the action is set, so an empty folder leaves the action at None and only the
    // error is printed.
    if (plan.target.empty()) return Ends(plan, 1, first + " must be followed by a help folder.");
    plan.action = SwitchAction::HelpRegister;
    return Ends(plan, 0);
  }

  // The program-run switches: the rest of the line is the start-up command.
  struct RunSwitch {
    const char* name;
    int echoMode;
    int echoForced;
  };
  static constexpr RunSwitch kRunSwitches[] = {{"/programonly", 0, 0},
                                               {"/programquietx", 1, -1},
                                               {"/programverbosex", -1, -1},
                                               {"/programquiet", 1, 0},
                                               {"/programverbose", -1, 0}};
  for (const RunSwitch& s : kRunSwitches) {
    // The switch may share its word with the command ("/programonly myprog" in one argument).
    const std::string glued = std::string(s.name) + " ";
    // The blank at the end of glued keeps "/programquiet " from matching "/programquietx prog", so
    // the order of the table does not matter.
    if (first.rfind(glued, 0) == 0) {
      const std::string whole = StripQuotes(args[0]);
      // The command is cut from the original text because first is lower-cased. Its length is
      // counted from the end, as "--" makes the original one character longer than first: for
      // "--programonly MyProg" the tail is 19 - 13 = 6 characters, "MyProg".
      args[0] = trim_spaces_and_tabs(whole.substr(whole.size() - (first.size() - glued.size())));
      // Restores the shape of a switch given as its own argument, so the call below can skip
      // element 0 in both cases.
      args.insert(args.begin(), s.name);
    } else if (first != s.name) {
      continue;
    }
    if (std::string(s.name) == "/programonly") plan.exitAfterStartup = true;
    else {
      plan.programEchoMode = s.echoMode;
      plan.programEchoForced = s.echoForced;
    }
    // exitAfterStartup must be set by now, as it doubles as the request to run a .PRG; the quiet
    // and verbose switches leave that to the setting.
    StartupFromFile(std::vector<std::string>(args.begin() + 1, args.end()), plan.exitAfterStartup,
                    ctx, plan);
    return plan;
  }
  // A long form that names no switch is a mistake, not a command.
  if (lower_ascii(StripQuotes(args[0])).rfind("--", 0) == 0)
    return Ends(plan, 2, "Unknown switch " + args[0] + ". Run \"" + ctx.programName +
                             " --help\" for the switches.");
  // An unmatched word with a single slash gets here as well, because it may be an absolute path
  // such as /home/me/a.prg.
  plan.switchSeen.clear();
  StartupFromFile(args, false, ctx, plan);
  return plan;
}
