/*
 * Handles the commands that set options for the whole program: where printed views go, the main
 * window size, file buffering, smart refresh and local saving, plus command capture and
 * coefficient starting values. Register_utility_commands ties each word to its handler, which gets
 * the line already split into options and the rest. The settings sit in statics or in the ini
 * object and are shared by all callers, so a change lasts until another command replaces it.
 * Failures are reported through the error state and progress through the status line, not by
 * return values.
 */
#include "app/command/utility_commands.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/command/command_objects.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/string_commands.h"
#include "core/settings/tabrix_ini.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_entry.h"
#include "lang/command/command_split.h"
#include "lang/command/execution_handler.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

using namespace object_cmd;

namespace {

// Longest names accepted, counted after the quotes are stripped; the spool limit also serves for
// file names.
inline constexpr size_t kMaxFrozenName = 17;
inline constexpr size_t kMaxSpoolName = 511;

bool buffered_reader = false;

void status(ExecutionHandler& handler, const std::string& text) { handler.Context().StatusLine(vstring(text)); }

// A whole number from 1 to 5000, else 0.
int window_extent(const std::string& word) {
  // The whole word must be a number: "800" gives 800, while "800px" stops at the p and gives 0. An
  // overflowing number is clamped by strtol to a value outside the range and gives 0 as well.
  char* end = nullptr;
  const long n = std::strtol(word.c_str(), &end, 10);
  return !word.empty() && end && !*end && n >= 1 && n <= 5000 ? static_cast<int>(n) : 0;
}

// One matching option is enough, in any case of letters. Without options the answer is false,
// which the callers read as switching on; zeroToo lets "0" count as off too.
bool false_option(const CommandParts& parts, bool zeroToo) {
  for (const std::string& option : parts.options.Words()) {
    const std::string o = upper_ascii(trim_spaces_and_tabs(option));
    if (o == "FALSE" || (zeroToo && o == "0")) return true;
  }
  return false;
}

}  // namespace

// Tells the file destinations from the frozen table (2) and the spool (3), which are objects and
// not files.
bool is_file_redirection(int destination) {
  return destination == kRedirectRtf || destination == kRedirectText || destination == kRedirectCsv ||
         destination == kRedirectLatex || destination == kRedirectMarkdown;
}

// One instance for the process, made on first use. The reference is live: OUTPUT writes through it
// and readers see the change at once.
PrintRedirection& print_redirection() {
  static PrintRedirection settings;
  return settings;
}

MainWindowSize& main_window_size() {
  static MainWindowSize size;
  return size;
}

bool buffered_file_reader_enabled() { return buffered_reader; }

// The options are worked through in order and at most one of them may claim the destination. An
// error ends the command at once, without a new status line; names and paths of other destinations
// are kept for later use.
void output_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  PrintRedirection& r = print_redirection();
  const std::vector<std::string> words = command_words(parts.rest);
  const std::string name = words.empty() ? std::string() : words.front();
  // OFF is recognised before the options are looked at, so it works with any of them. The stored
  // names survive, and a later OUTPUT(S) without a name can use the last spool again.
  if (upper_ascii(name) == "OFF") {
    r.redirectionOn = false;
    r.printerOff = false;
    r.optionC = false;
    r.statusText.clear();
    status(handler, r.statusText);
    return;
  }
  // These two hold for one OUTPUT command only and must be given again each time.
  r.optionC = false;
  r.optionI = false;
  // Shared by the two lambdas and the S branch below, so that any second destination, even the
  // same letter twice, is an error.
  bool destinationSet = false;
  // Used for the F option and for OUTPUT with a name and no options. It returns false with the
  // error set, and the caller then has to stop.
  auto frozen_destination = [&]() {
    if (destinationSet) {
      SetError(kErrTwoRedirections);
      return false;
    }
    destinationSet = true;
    const std::string bare = strip_quotes(name);
    if (bare.empty()) {
      SetError(kErrNoFrozenName);
      return false;
    }
    r.destination = 2;
    r.redirectionOn = true;
    r.printerOff = false;
    if (bare.size() > kMaxFrozenName) {
      SetErrorText(kErrNameTooLong, vstring(bare), vstring());
      return false;
    }
    r.frozenName = upper_ascii(bare);
    r.statusText = "Output(F) = " + r.frozenName;
    return true;
  };
  // A plain name means a frozen table: OUTPUT mytable gives "Output(F) = MYTABLE".
  if (parts.options.Words().empty()) {
    if (frozen_destination()) status(handler, r.statusText);
    return;
  }
  // T, V, R, X and M: printed views go to the end of a text, CSV, RTF, LaTeX or Markdown file (the
  // extension added when the name has none).
  auto file_destination = [&](int kind, const char* extension, const char* letter) {
    if (destinationSet) {
      SetError(kErrTwoRedirections);
      return false;
    }
    destinationSet = true;
    std::string bare = strip_quotes(name);
    if (bare.empty()) {
      SetError(kErrNoRedirectFile);
      return false;
    }
    if (bare.size() > kMaxSpoolName) {
      SetErrorText(kErrNameTooLong, vstring(bare), vstring());
      return false;
    }
    // With option V, "results" becomes "results.csv", but "results.txt" stays as typed. File names
    // keep their case, unlike table and spool names.
    if (std::filesystem::path(bare).extension().empty()) bare += extension;
    r.destination = kind;
    r.redirectionOn = true;
    r.printerOff = false;
    // One path for each kind of file, so choosing a CSV file does not lose the text file's path.
    r.filePath[kind] = bare;
    r.statusText = std::string("Output(") + letter + ") = " + bare;
    return true;
  };
  static const struct {
    const char* letter;
    int kind;
    const char* extension;
  } kFileOptions[] = {{"T", kRedirectText, ".txt"},
                      {"V", kRedirectCsv, ".csv"},
                      {"R", kRedirectRtf, ".rtf"},
                      {"X", kRedirectLatex, ".tex"},
                      {"M", kRedirectMarkdown, ".md"}};
  for (const std::string& rawOption : parts.options.Words()) {
    const std::string option = upper_ascii(trim_spaces_and_tabs(rawOption));
    bool fileOption = false;
    for (const auto& f : kFileOptions) {
      if (option != f.letter) continue;
      fileOption = true;
      if (!file_destination(f.kind, f.extension, f.letter)) return;
    }
    if (fileOption) continue;
    if (option == "S") {
      if (destinationSet) {
        SetError(kErrTwoRedirections);
        return;
      }
      destinationSet = true;
      const std::string bare = strip_quotes(name);
      // Unlike a table or a file, a spool needs no name as long as one is already stored.
      if (bare.empty() && r.spoolName.empty()) {
        SetError(kErrNoSpoolName);
        return;
      }
      r.destination = 3;
      r.redirectionOn = true;
      r.printerOff = false;
      if (bare.size() > kMaxSpoolName) {
        SetErrorText(kErrNameTooLong, vstring(bare), vstring());
        return;
      }
      // An empty name leaves the stored one, which the status text then shows.
      if (!bare.empty()) r.spoolName = upper_ascii(bare);
      r.statusText = "Output(S) = " + r.spoolName;
    } else if (option == "I") {
      r.optionI = true;
    } else if (option == "C") {
      r.optionC = true;
    } else if (option == "F") {
      if (!frozen_destination()) return;
    }
  }
  // When no option claimed a destination, this repeats the text of the earlier one.
  status(handler, r.statusText);
}

// Records the rest of the line without running it. Letters outside double quotes are lowered, so
// DELETE X "Keep Case" is stored as delete x "Keep Case"; after an unclosed quote the remaining
// text keeps its case.
void commandcap_command(ExecutionHandler&, const CommandParts& parts) {
  if (ErrorCode() || parts.rest.empty()) return;
  std::string line = parts.rest;
  bool quoted = false;
  for (char& c : line) {
    if (c == '"') quoted = !quoted;
    else if (!quoted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  add_command_capture(line);
}

void getsize_command(ExecutionHandler& handler, const CommandParts&) {
  const MainWindowSize& size = main_window_size();
  status(handler, "Width=" + std::to_string(size.width) + " Height=" + std::to_string(size.height));
}

void setsize_command(ExecutionHandler&, const CommandParts& parts) {
  // Both extents are checked before either is stored, so the size never changes by half. Bad input
  // is ignored without an error, and words after the second are not read.
  const std::vector<std::string> words = command_words(parts.rest);
  if (words.size() < 2) return;
  const int width = window_extent(words[0]);
  const int height = window_extent(words[1]);
  if (!width || !height) return;
  main_window_size() = {width, height};
}

void usefilebuffer_command(ExecutionHandler& handler, const CommandParts& parts) {
  const bool on = !false_option(parts, false);
  const char* word = on ? "enabled." : "disabled.";
  // Only the message differs when nothing changes; asking for the current state is not an error.
  if (buffered_reader == on) {
    status(handler, std::string("Buffered file reader already ") + word);
    return;
  }
  buffered_reader = on;
  status(handler, std::string("Buffered file reader ") + word);
}

// The value in memory and the one in the ini file are set together, so the choice holds now and at
// the next start. It is written even when unchanged, and "0" is taken as off here.
void usesmartrefresh_command(ExecutionHandler& handler, const CommandParts& parts) {
  const bool on = !false_option(parts, true);
  TTabrixIni& ini = tabrix_ini();
  ini.options.useSmartRefresh = on ? 1 : 0;
  ini.WriteInt(IniSection::Options, IniKey::UseSmartRefresh, on ? 1 : 0);
  status(handler, on ? "Smart refresh has been turned on." : "Smart refresh has been turned off.");
}

void uselocalwfsave_command(ExecutionHandler& handler, const CommandParts& parts) {
  const bool on = !false_option(parts, false);
  const char* word = on ? "enabled." : "disabled.";
  TTabrixIni& ini = tabrix_ini();
  // Any nonzero stored value counts as on. When the state already matches, the ini file is left
  // alone.
  if ((ini.options.useLocalWfSave != 0) == on) {
    status(handler, std::string("Saving workfile to local first feature already ") + word);
    return;
  }
  ini.options.useLocalWfSave = on ? 1 : 0;
  ini.WriteInt(IniSection::Options, IniKey::UseLocalWFSave, on ? 1 : 0);
  status(handler, std::string("Saving workfile to local first feature ") + word);
}

// PARAM C(1) 0.5 C(2) 2: starting values of coefficients.
void param_command(ExecutionHandler&, const CommandParts& parts) { param_statement(vstring(parts.rest)); }

// Has to run before these words can be dispatched. A new utility command needs its line here as
// well as its handler.
void register_utility_commands() {
  register_command("OUTPUT", output_command, kOptionsNotYetDeclared);
  register_command("COMMANDCAP", commandcap_command, kOptionsNotYetDeclared);
  register_command("GETSIZE", getsize_command, kOptionsNotYetDeclared);
  register_command("SETSIZE", setsize_command, kOptionsNotYetDeclared);
  register_command("USEFILEBUFFER", usefilebuffer_command, kOptionsNotYetDeclared);
  register_command("USESMARTREFRESH", usesmartrefresh_command, kOptionsNotYetDeclared);
  register_command("USELOCALWFSAVE", uselocalwfsave_command, kOptionsNotYetDeclared);
  register_command("PARAM", param_command, kOptionsNotYetDeclared);
}
