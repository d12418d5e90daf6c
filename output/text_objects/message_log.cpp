/*
 * Collects messages in the text buffer a log inherits, copies them to an attached view and writes
 * the text to disk as plain text or RTF. A new log ignores messages until Clear or Show activates
 * it, and an error around a message switches it off again. Logs created with registration enter a
 * process-wide list of plain pointers and leave it in their destructor, so the list owns none of
 * them.
 */
#include "output/text_objects/message_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <mutex>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/io_specification.h"
#include "lang/command/command_host.h"
#include "libs/common/text/text_helpers.h"
#include "libs/common/text/text_layout.h"
#include "output/filters/rtf_filter.h"

using tabrix::common::upper_ascii;

namespace {

// Guards the list of pointers only, not the logs themselves. It is not recursive, so code holding
// it must not call back into the registry.
std::mutex registry_lock;

std::string folded_name(const std::string& name) {
  std::string s = name;
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return upper_ascii(s);
}

// Turns each line into one escaped paragraph. A break at the very end adds no empty paragraph,
// because the loop stops once nothing follows it.
std::string rtf_document(std::string_view text) {
  std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\\f0\\fs20\n";
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find_first_of("\r\n", from);
    if (end == std::string_view::npos) end = text.size();
    out += rtf_escape(std::string(text.substr(from, end - from))) + "\\par\n";
    // Counts "\r\n" as one break: in "a\r\nb" the line ends at 1, end moves to 2 and the next line
    // starts at 3.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    from = end + 1;
  }
  return out + "}\n";
}

}  // namespace

MessageLog::MessageLog(bool registerIt) : TextObject(0, 0) {
  if (registerIt) {
    LogRegistry::Get().Add(this);
    registered_ = true;
  }
}

MessageLog::~MessageLog() {
  // Without this the registry would keep a pointer to a destroyed log.
  if (registered_) LogRegistry::Get().Remove(this);
}

void MessageLog::AddMessage(int kind, const std::string& text, int maxLength, bool lineBreak, bool echo) {
  if (!active_) return;
  // The caller's pending error is kept; the message still goes in, and the log then stops
  // taking messages until it is cleared.
  const size_t limit = maxLength >= 0 ? static_cast<size_t>(maxLength) : static_cast<size_t>(kMaxMessageLength);
  std::string line = text.size() > limit ? text.substr(0, limit) + " ..." : text;
  bool failed = false;
  {
    ErrorHolder keep;
    Append(std::string_view(line), lineBreak);
    // Read while the holder is still in scope, so it tells of an error from Append and not of the
    // caller's own.
    failed = ErrorCode() != 0;
  }
  // Here ErrorCode() is the caller's restored error; either kind stops the log.
  if (failed || ErrorCode()) active_ = false;
  if (!failed && echo && view_) view_->WriteText(lineBreak ? line + "\n" : line);
  (void)kind;
}

void MessageLog::AddTimeStamp() {
  if (!active_) return;
  const std::time_t now = std::time(nullptr);
  struct tm local;
  char stamp[64] = "";
  // If the local time cannot be had, the stamp stays empty and an empty line is added.
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%m/%d/%y  %H:%M:%S", &local);
  AddMessage(kMessageText, stamp);
}

void MessageLog::Clear() {
  TextObject::Clear();
  active_ = true;
}

// Activates the log even for a null view. The host is not owned, so it has to be detached before
// it is destroyed.
void MessageLog::Show(CommandHost* view) {
  view_ = view;
  active_ = true;
}

bool MessageLog::WriteLogFile(const std::string& path, bool rtf) {
  // With an error already pending, nothing is written and that error stands.
  if (ErrorCode()) return false;
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !fileAppend_) {
    SetErrorText(kErrObjectExists, vstring(path), vstring());
    return false;
  }
  const std::string body = rtf ? rtf_document(Text()) : tabrix::common::with_line_ends(Text(), tabrix::common::kTextLineEnd);
  // The mode 0600 applies only when the file is created; an existing file keeps its permissions.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (fileAppend_ ? O_APPEND : O_TRUNC), 0600);
  if (fd < 0) {
    SetErrorText(kErrUnableToOpen, vstring(path), vstring());
    return false;
  }
  size_t done = 0;
  // write may take fewer bytes than offered, so each round goes on from where the last one
  // stopped.
  while (done < body.size()) {
    const ssize_t n = ::write(fd, body.data() + done, body.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = done == body.size() && ::close(fd) == 0;
  if (!ok) SetErrorText(kErrUnableToOpen, vstring(path), vstring("- the log could not be written"));
  return ok;
}

std::string MessageLog::Title() const { return (appendMessages_ ? "Log(a): " : "Log: ") + name_; }

LogRegistry& LogRegistry::Get() {
  static LogRegistry registry;
  return registry;
}

void LogRegistry::Add(MessageLog* log) {
  std::lock_guard<std::mutex> lock(registry_lock);
  logs_.push_back(log);
}

void LogRegistry::Remove(MessageLog* log) {
  std::lock_guard<std::mutex> lock(registry_lock);
  std::erase(logs_, log);
}

// Names are read at search time, so a log renamed after registration is found under its new name.
// Among equal names the one registered first wins.
MessageLog* LogRegistry::FindLog(const std::string& name) const {
  const std::string wanted = folded_name(name);
  std::lock_guard<std::mutex> lock(registry_lock);
  for (MessageLog* log : logs_)
    if (folded_name(log->GetLogName()) == wanted) return log;
  return nullptr;
}

bool LogRegistry::ClearLog(const std::string& name) {
  MessageLog* log = FindLog(name);
  if (!log) return false;
  log->Clear();
  return true;
}

void LogRegistry::CloseAll() {
  // Walks a copy of the list, so the lock is not held while the logs are closed.
  for (MessageLog* log : Logs()) log->Close();
}

std::vector<MessageLog*> LogRegistry::Logs() const {
  std::lock_guard<std::mutex> lock(registry_lock);
  return logs_;
}

MessageLog& program_log() {
  // Made once and not deleted, so references to it stay valid until the process ends.
  // Show(nullptr) serves here only to activate it.
  static MessageLog* log = [] {
    auto* made = new MessageLog(true);
    made->Show(nullptr);
    return made;
  }();
  return *log;
}
