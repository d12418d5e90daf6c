#pragma once
// MessageLog: a named text object that collects one-line messages of several kinds (program
// output, errors, status texts). A log is shown by echoing its messages to a session host as
// text; LOGMODE picks the kinds the program log shows. Logs are listed in the LogRegistry,
// which finds them by name for the log commands.
#include <string>
#include <vector>

#include "output/text_objects/text_object.h"

class CommandHost;

// Message kinds (the colour of the line in a log window).
enum MessageKind : int {
  kMessageProgramLine = 1,  // a program's command line
  kMessageText = 2,         // plain text (LOGMSG, time stamps)
  kMessageError = 3,
  kMessageWarning = 4,
  kMessageStatus = 5,       // a status-line text
};

inline constexpr int kMaxMessageLength = 1024;

class MessageLog : public TextObject {
public:
  explicit MessageLog(bool registerIt = true);
  ~MessageLog() override;

  void SetName(const std::string& name) { name_ = name; }
  const std::string& GetLogName() const { return name_; }
  bool Active() const { return active_; }
  bool Registered() const { return registered_; }

  // Appends the message (cut to its first 1024 characters, or maxLength, followed by " ...")
  // when the log is active, and echoes it to the view when one is shown. The caller's pending
  // error is kept; an error raised meanwhile deactivates the log until the next Clear.
  // With echo clear the message goes into the text only (errors, which the host already shows
  // in their box).
  void AddMessage(int kind, const std::string& text, int maxLength = -1, bool lineBreak = true, bool echo = true);
  void AddTimeStamp();
  void Clear() override;
  // The view of the log: messages are echoed to the host (null: not shown).
  void Show(CommandHost* view);
  CommandHost* View() const { return view_; }
  void Close() { view_ = nullptr; }

  // The next WriteLogFile appends (LOGSAVE's "append").
  void SetFileAppend(bool on) { fileAppend_ = on; }
  bool FileAppend() const { return fileAppend_; }
  // Writes the text to path (appending when asked); error 802 when the file exists and the log
  // does not append. Owner-only permissions for a new file.
  bool WriteLogFile(const std::string& path, bool rtf);

  // "Log(a): " + name while messages are appended between runs, else "Log: " + name.
  std::string Title() const;
  void ToggleAppendMessages() { appendMessages_ = !appendMessages_; }
  bool AppendMessages() const { return appendMessages_; }

private:
  std::string name_;
  bool active_ = false;
  bool registered_ = false;
  bool fileAppend_ = false;
  bool appendMessages_ = false;
  CommandHost* view_ = nullptr;
};

// The process-wide list of logs, found by name ignoring case and quotes ("" is the default log).
class LogRegistry {
public:
  static LogRegistry& Get();
  void Add(MessageLog* log);
  void Remove(MessageLog* log);
  MessageLog* FindLog(const std::string& name) const;
  // Empties the named log; false when there is none.
  bool ClearLog(const std::string& name);
  void CloseAll();
  std::vector<MessageLog*> Logs() const;

private:
  std::vector<MessageLog*> logs_;
};

// The terminal's program log (the default, unnamed log), made on first use and active; the
// session shows it on its output stream.
MessageLog& program_log();
