#pragma once
// The capture store: the last 150 command lines the session ran or captured from the
// interface, in order, with secrets masked. The terminal keeps it for the session and writes it
// to "commandCapturelog.txt" in the settings folder when the setting "ShowCommandCapture" asks
// for the capture window.
#include <cstdint>
#include <string>
#include <vector>

class ExecutionHandler;

inline constexpr int kCaptureStoreSize = 150;

struct CapturedCommand {
  std::string text;
  bool dialogBuilt = false;  // captured from the interface rather than typed
  int64_t changeTime = 0;    // latest change time of what the command changed (0: nothing)
};

class CaptureStore {
public:
  CaptureStore() : entries_(kCaptureStoreSize) {}
  // Adds a line; its password values are masked first. Blank lines are not kept.
  void AddCommand(const std::string& text, bool dialogBuilt, int64_t changeTime = 0);
  // The kept commands, oldest first; with dialogBuiltOnly only those captured from the
  // interface; with since > 0 only those whose change time is at or after it.
  std::vector<std::string> ListCommands(bool dialogBuiltOnly, int64_t since = 0) const;
  // The number of commands ever added (it keeps growing past 150).
  int Count() const { return count_; }
  // The kept commands as the capture window shows them, one per line.
  std::string Text() const;
  // Writes Text() to path, owner-only; false with the reason when it cannot.
  bool WriteFile(const std::string& path, std::string* why) const;

private:
  std::vector<CapturedCommand> entries_;
  int next_ = 0;
  int count_ = 0;
};

// The session's store.
CaptureStore& capture_store();
// The capture file of a settings folder.
std::string capture_file_path(const std::string& settingsFolder);

// Records the command an action stands for (built by the program, not typed): it joins the
// session's captured lines in order and, with the setting "AddCmdCaptureToCmdWnd" on, is echoed
// as a line of the command window's output. Nothing for a blank text or while a program runs.
void record_command(ExecutionHandler& handler, const std::string& text);
