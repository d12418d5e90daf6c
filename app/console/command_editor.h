#pragma once
// The command window in the terminal: reads typed lines through the line-editor port, joins
// lines that end in " _" with the next, hands each command (at most 4000 characters) to the
// executor and keeps the last 30 executed lines for recall.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/console/command_history.h"

class LineEditor;

inline constexpr int kCommandHistoryCapacity = 30;
inline constexpr size_t kMaxCommandLength = 4000;

class CommandEditor {
public:
  using Executor = std::function<void(const std::string& line)>;
  // notices receives the editor's own remarks (a command cut to its first 4000 characters).
  CommandEditor(LineEditor& port, Executor execute, std::ostream& notices);

  // Reads the next command: physical lines ending in a blank and "_" are joined with the next
  // one, the continuation mark replaced by one blank. False at the end of input (a held
  // continuation is then taken as it stands).
  bool ReadCommand(std::string& command);
  // Runs a command as Enter does: nothing for a blank line or while the UI host is busy;
  // otherwise the first 4000 characters go to the executor (the host busy meanwhile) and into
  // the history. The history keeps the line even when the command failed.
  void Enter(const std::string& command);
  // Reads and enters commands until the input ends or stop answers true after a command.
  void Run(const std::function<bool()>& stop);

  // Takes the lines of an earlier session, oldest first, into the history and the recall.
  void RestoreHistory(const std::vector<std::string>& lines);

  FixedPopupList& History() { return history_; }

private:
  LineEditor& port_;
  Executor execute_;
  std::ostream& notices_;
  FixedPopupList history_{"CMDHISTORY", kCommandHistoryCapacity};
};

// Whether a physical line continues on the next: it ends in a blank (or tab) and "_".
bool continues_on_next_line(const std::string& line);
