/*
 * Holds the handlers of the short session commands and the state behind them. The window size and
 * the file reader switch live in this process only, while the two workfile and refresh switches
 * change the settings in memory and write them to the settings file. The handlers rely on the
 * option tables given at registration: by the time one runs, it only has to ask whether false is
 * present.
 */
#include "lang/session_commands/utility_commands.h"

#include <cstdlib>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/settings/tabrix_ini.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_entry.h"
#include "lang/command/command_split.h"
#include "lang/command/execution_handler.h"
#include "lang/session_commands/session_command_options.h"


namespace {

// Off at start and never stored, so each session begins without the buffered reader.
bool buffered_reader = false;

void status(ExecutionHandler& handler, const std::string& text) { handler.Context().StatusLine(vstring(text)); }

// A whole number from 1 to 5000, else 0.
int window_extent(const std::string& word) {
  char* end = nullptr;
  const long n = std::strtol(word.c_str(), &end, 10);
  // The whole word must be digits that strtol can use: 800px stops at p and gives 0. A number too
  // large for long comes back as the largest or smallest long and fails the range test.
  return !word.empty() && end && !*end && n >= 1 && n <= 5000 ? static_cast<int>(n) : 0;
}

}  // namespace

MainWindowSize& main_window_size() {
  static MainWindowSize size;
  return size;
}

bool buffered_file_reader_enabled() { return buffered_reader; }

void commandcap_command(ExecutionHandler&, const CommandParts& parts) {
  // A pending error or an empty line records nothing.
  if (ErrorCode() || parts.rest.empty()) return;
  std::string line = parts.rest;
  bool quoted = false;
  // Letters are lowered only outside double quotes: DELETE X "Keep Case" becomes delete x "Keep
  // Case". After a quote that is never closed, the rest keeps its case.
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
  const std::vector<std::string> words = command_words(parts.rest);
  if (words.size() < 2) return;
  const int width = window_extent(words[0]);
  const int height = window_extent(words[1]);
  // Both numbers are checked before either is stored, so SETSIZE 800 6000 leaves the old width
  // too. Words after the second are ignored.
  if (!width || !height) return;
  main_window_size() = {width, height};
}

void usefilebuffer_command(ExecutionHandler& handler, const CommandParts& parts) {
  const bool on = !parts.options.Has("false");
  const char* word = on ? "enabled." : "disabled.";
  if (buffered_reader == on) {
    status(handler, std::string("Buffered file reader already ") + word);
    return;
  }
  buffered_reader = on;
  status(handler, std::string("Buffered file reader ") + word);
}

void usesmartrefresh_command(ExecutionHandler& handler, const CommandParts& parts) {
  const bool on = !parts.options.Has("false");
  TTabrixIni& ini = tabrix_ini();
  // Written on every call, even when the value stays the same, unlike USELOCALWFSAVE. The spelling
  // 0 is answered by Has("false") as well, through the option table.
  ini.options.useSmartRefresh = on ? 1 : 0;
  ini.WriteInt(IniSection::Options, IniKey::UseSmartRefresh, on ? 1 : 0);
  status(handler, on ? "Smart refresh has been turned on." : "Smart refresh has been turned off.");
}

void uselocalwfsave_command(ExecutionHandler& handler, const CommandParts& parts) {
  const bool on = !parts.options.Has("false");
  const char* word = on ? "enabled." : "disabled.";
  TTabrixIni& ini = tabrix_ini();
  // Compared as on or off, so any stored value other than 0 counts as on and is not rewritten to
  // 1.
  if ((ini.options.useLocalWfSave != 0) == on) {
    status(handler, std::string("Saving workfile to local first feature already ") + word);
    return;
  }
  ini.options.useLocalWfSave = on ? 1 : 0;
  ini.WriteInt(IniSection::Options, IniKey::UseLocalWFSave, on ? 1 : 0);
  status(handler, std::string("Saving workfile to local first feature ") + word);
}

void register_utility_commands() {
  register_command("COMMANDCAP", commandcap_command, kNoOptions);
  register_command("GETSIZE", getsize_command, kNoOptions);
  register_command("SETSIZE", setsize_command, kNoOptions);
  register_command("USEFILEBUFFER", usefilebuffer_command, kSettingOffOptions);
  register_command("USESMARTREFRESH", usesmartrefresh_command, kSmartRefreshOptions);
  register_command("USELOCALWFSAVE", uselocalwfsave_command, kSettingOffOptions);
}
