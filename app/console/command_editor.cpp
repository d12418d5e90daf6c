/*
 * Turns typed lines into commands and runs them one at a time. Run loops over ReadCommand and
 * Enter; Enter records the command in both the bounded history and the line editor's recall before
 * the executor gets it.
 */
#include "app/console/command_editor.h"

#include <ostream>

#include "platform/ui/line_editor.h"
#include "platform/ui/ui_host.h"

namespace {

constexpr const char* kPrompt = "> ";
constexpr const char* kContinuationPrompt = ". ";

bool blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

bool continues_on_next_line(const std::string& line) {
  return line.size() >= 2 && line.back() == '_' && (line[line.size() - 2] == ' ' || line[line.size() - 2] == '\t');
}

CommandEditor::CommandEditor(LineEditor& port, Executor execute, std::ostream& notices)
    : port_(port), execute_(std::move(execute)), notices_(notices) {}

bool CommandEditor::ReadCommand(std::string& command) {
  command.clear();
  std::string line;
  bool held = false;
  while (port_.ReadLine(held ? kContinuationPrompt : kPrompt, line)) {
    if (!continues_on_next_line(line)) {
      command += line;
      return true;
    }
    // Drops the blank and the mark, then adds one blank: "show _" followed by "x" gives "show x".
    command += line.substr(0, line.size() - 2) + " ";
    held = true;
  }
  // Input that ends after a continued line still yields that text once; the next call then answers
  // false.
  return held;
}

void CommandEditor::Enter(const std::string& typed) {
  if (blank(typed) || ui_host().Busy()) return;
  std::string command = typed;
  if (command.size() > kMaxCommandLength) {
    command.resize(kMaxCommandLength);
    notices_ << "Command cut to its first " << kMaxCommandLength << " characters\n";
    notices_.flush();
  }
  // Recording comes before execution because the executor may save the history, and the running
  // command must be in it.
  history_.Add(command, false);
  port_.AddHistory(command);
  BusyScope busy;
  execute_(command);
}

void CommandEditor::RestoreHistory(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (blank(line)) continue;
    // Each line goes to the head, so lines given oldest first leave the newest at index 0.
    history_.Add(line, false);
    port_.AddHistory(line);
  }
}

void CommandEditor::Run(const std::function<bool()>& stop) {
  std::string command;
  while (ReadCommand(command)) {
    history_.ResetCursor();
    Enter(command);
    if (stop && stop()) return;
  }
}
