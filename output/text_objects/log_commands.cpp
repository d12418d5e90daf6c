/*
 * Carries out the log commands and feeds the program log. The clear, close and save handlers find
 * their log by name and report failures by setting the error state, since handlers return nothing.
 * LOGMODE edits one process-wide mode, and the functions that add errors, program lines, status
 * texts and LOGMSG lines check it before they write. Registration ties the handlers to their
 * option tables and hooks program lines into the log, so it has to run before these commands can
 * be dispatched.
 */
#include "output/text_objects/log_commands.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "core/objects/type_words.h"
#include "core/settings/tabrix_ini.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/command_echo.h"
#include "lang/command/command_options.h"
#include "lang/command/diagnostic_log.h"
#include "lang/command/execution_handler.h"
#include "libs/common/text/text_helpers.h"
#include "output/text_objects/log_command_options.h"
#include "output/text_objects/message_log.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

// Takes off one surrounding pair of double quotes; a lone quote mark has length 1 and stays as it
// is.
std::string unquote(const std::string& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// The log the command names: the "name" option, else the default log.
std::string log_name_of(const CommandParts& parts) { return parts.options.Value("name"); }

void log_not_found(const std::string& name) { SetErrorText(kErrNotFound, vstring("Log name " + name), vstring()); }

// An empty name goes straight to the program log without a search, so the result is null only for
// a non-empty name that no registered log carries.
MessageLog* find_log(const std::string& name) {
  if (name.empty()) return &program_log();
  return LogRegistry::Get().FindLog(name);
}

void log_clear(ExecutionHandler&, const CommandParts& parts) {
  const std::string name = log_name_of(parts);
  MessageLog* log = find_log(name);
  if (!log) return log_not_found(name);
  log->Clear();
  const std::string file = parts.options.Value("filename");
  if (file.empty()) return;
  // The log is already empty by now and stays so if the deletion fails. Only a refused permission
  // is reported; a file that does not exist passes silently.
  if (std::remove(file.c_str()) != 0 && (errno == EACCES || errno == EPERM))
    SetErrorText(kErrUnableToDelete, vstring(file), vstring());
}

// Closing detaches the view only: the log keeps its text and stays registered. Errors are
// collected after each word, so an unknown name does not keep the later names from being tried.
void log_close(ExecutionHandler&, const CommandParts& parts) {
  ErrorCollector collected;
  for (const std::string& word : split_command_words(parts.rest)) {
    // Words after "@all" are not looked up, while names before it have already been handled.
    if (lower_ascii(word) == "@all") {
      LogRegistry::Get().CloseAll();
      break;
    }
    if (MessageLog* log = LogRegistry::Get().FindLog(word)) log->Close();
    else log_not_found(word);
    collected.Collect();
  }
}

// A replaceable object of that name is removed; one that may not be replaced is error 2298.
bool make_room(ObjectHolder& page, const std::string& name) {
  nobject* existing = page.FindObject(vstring(name));
  if (!existing) return true;
  // The names are compared in upper case, so the caller has to pass the name already folded.
  const bool protectedName = (existing->IsSeries() && name == "RESID") || (existing->TypeCode() == kObjCoef && name == "C");
  // The order matters: RemoveFromHolder changes the page and so comes last, after every check that
  // can still refuse.
  if (protectedName || !existing->CanReplace() || !existing->CanDelete() || !existing->RemoveFromHolder()) {
    SetErrorText(kErrCannotOverwrite, vstring(name), vstring());
    return false;
  }
  // Once it is out of the page the object belongs to this function, which must free it.
  existing->CloseWindow();
  delete existing;
  return true;
}

void save_into_text_object(ExecutionHandler& handler, MessageLog& log) {
  ObjectHolder* page = handler.Context().CurrentPage();
  if (!page) {
    SetError(kErrNoActiveWorkfile);
    return;
  }
  const std::string name = upper_ascii(log.GetLogName());
  // The default log has no name to store it under.
  if (name.empty()) return SetErrorText(kErrMustBeSpecified, vstring("Log name"), vstring());
  // Room is made before the new object is built, so a refusal leaves nothing to free.
  if (!make_room(*page, name)) return;
  auto* text = new TextObject(static_cast<uint32_t>(log.Length()), 0);
  text->AppendText(&log);
  text->StoreReplacing(page, vstring(name), false, false, nullptr);
  // The object is kept only when no error is pending and the page finds this very object under the
  // name; otherwise it is freed here.
  if (ErrorCode() || page->FindObject(vstring(name)) != text) delete text;
}

void log_save(ExecutionHandler& handler, const CommandParts& parts) {
  const std::string name = log_name_of(parts);
  MessageLog* log = find_log(name);
  if (!log) return log_not_found(name);
  std::string file = parts.rest.empty() ? name : parts.rest;
  {
    // Only the last path component is searched for a dot, so a dot in a folder name does not count
    // as an extension: "my.dir/plain" becomes "my.dir/plain.txt".
    const std::string leaf = std::filesystem::path(unquote(file)).filename().string();
    const size_t dot = leaf.find('.');
    if (dot == std::string::npos || dot + 1 == leaf.size()) file = unquote(file) + ".txt";
  }
  file = unquote(file);
  // Set on every save, so an "append" from an earlier LOGSAVE does not carry over to this one.
  log->SetFileAppend(parts.options.Has("append"));
  std::string type = "text";
  // A missing type means text, but a type given without a value is an error.
  if (parts.options.Has("type")) {
    type = lower_ascii(parts.options.Value("type"));
    if (type.empty()) return SetErrorText(kErrCannotBeBlank, vstring("type"), vstring());
  }
  if (type == "text" || type == "rtf") {
    // An extension counts here only if the fourth character from the end is a dot: "doc.rtf"
    // stays, "two.ab" becomes "two.ab.rtf", and "plain", already turned into "plain.txt" above,
    // stays too.
    if (type == "rtf" && (file.size() < 4 || file[file.size() - 4] != '.')) file += ".rtf";
    if (file.empty()) return SetErrorText(kErrMustBeSpecified, vstring("Filename"), vstring());
    vstring path(file);
    path.addPathIfNone();
    // The general "exists" error is exchanged for one about log files; other write errors are left
    // as they were set.
    if (!log->WriteLogFile(path.str(), type == "rtf") && ErrorCode() == kErrObjectExists) {
      ClearError();
      SetError(kErrOverwriteLogFile);
    }
    return;
  }
  // The file name plays no part here: the object is stored in the page under the log's own name.
  if (type == "textobj" || type == "textobject") return save_into_text_object(handler, *log);
  SetErrorText(kErrNotRecognized, vstring(type), vstring("type"));
}

// LOGMSG text: a line of the program log, shown on the output when the log mode shows it.
void log_message(ExecutionHandler& handler, const CommandParts& parts) {
  if (!program_log_mode().logMessages) return;
  // Added with echo off because write_log_line does the output; with echo on, a shown log would
  // print the line twice.
  program_log().AddMessage(kMessageText, parts.rest, -1, true, false);
  write_log_line(handler.Context().Host(), false, parts.rest);
}

void status_line(ExecutionHandler& handler, const CommandParts& parts) {
  const std::string text = unquote(parts.rest);
  // The status line changes whatever the log mode is; the mode decides only whether the text is
  // logged too.
  handler.Context().StatusLine(vstring(text));
  log_status_text(text);
}

void log_mode(ExecutionHandler&, const CommandParts& parts) {
  std::string bad;
  if (!apply_log_mode(parts.rest, program_log_mode(), bad))
    SetErrorText(kErrInvalidArgument, vstring(bad), vstring("- LOGMODE takes ALL, ERROR, PROGRAM, STATUSLINE, LOGMSG or HIDEERRORS"));
}

}  // namespace

ProgramLogMode& program_log_mode() {
  static ProgramLogMode mode;
  return mode;
}

bool apply_log_mode(const std::string& words, ProgramLogMode& mode, std::string& bad) {
  // Works on a copy, so a bad word late in the list leaves the caller's mode untouched.
  ProgramLogMode result = mode;
  bool replaced = false;
  std::string list = lower_ascii(words);
  for (char& c : list)
    if (c == ',') c = ' ';
  std::string_view rest = list;
  std::string w;
  bool on = true;
  for (std::string_view before = rest; split_signed_word(rest, rest, w, on); before = rest) {
    // "on" is true for both "+program" and "program", so the text before the split is checked for
    // the plus sign to tell adding from replacing.
    const bool signedWord = trim_white_space(before).front() == '+' || !on;
    if (w.empty()) {
      bad.assign(1, on ? '+' : '-');
      return false;
    }
    // Handled ahead of the reset below, so a plain "hideerrors" turns errors off and keeps the
    // other kinds.
    if (w == "hideerrors") {
      result.errors = !on;
      continue;
    }
    // The reset also drops signed words that came earlier: "+statusline program" ends with program
    // lines alone.
    if (!signedWord && !replaced) {
      // Unsigned words say what the log shows; the first one starts the set afresh.
      result = ProgramLogMode{false, false, false, false};
      replaced = true;
    }
    if (w == "all") result.errors = result.programLines = result.statusLines = result.logMessages = on;
    else if (w == "error" || w == "errors") result.errors = on;
    else if (w == "program") result.programLines = on;
    else if (w == "statusline") result.statusLines = on;
    else if (w == "logmsg") result.logMessages = on;
    else {
      bad = w;
      return false;
    }
  }
  mode = result;
  return true;
}

void log_error_message(const std::string& text) {
  if (program_log_mode().errors) program_log().AddMessage(kMessageError, text, -1, true, false);
}

void log_program_line(const std::string& text) {
  if (program_log_mode().programLines) program_log().AddMessage(kMessageProgramLine, text);
}

void log_status_text(const std::string& text) {
  // An empty status text, which clears the status line, adds no blank line to the log.
  if (program_log_mode().statusLines && !text.empty()) program_log().AddMessage(kMessageStatus, text);
}

void register_log_commands() {
  register_command("LOGCLEAR", log_clear, kLogClearOptions);
  register_command("LOGCLOSE", log_close, kLogCloseOptions);
  register_command("LOGSAVE", log_save, kLogSaveOptions);
  register_command("LOGMSG", log_message, kNoOptions);
  register_command("STATUSLINE", status_line, kNoOptions);
  register_command("LOGMODE", log_mode, kNoOptions);
  set_program_line_listener([](const vstring& text) { log_program_line(text.str()); });
  // Passed as a function, so the settings folder is looked up when it is asked for, not at
  // registration.
  set_diagnostic_log_folder([] { return tabrix_ini().Folders().settings; });
}
