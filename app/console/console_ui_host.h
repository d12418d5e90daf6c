#pragma once
// The console's UI host. Reported errors go to the error stream as "Error: message" with the
// program line that failed, into the program log, and count towards the exit status; notices
// show as "caption: text". Questions and prompts are asked at a terminal (the caption on standard error, the answer from standard
// input); there is no file dialog. The status line is the terminal session's; progress shows as
// the status text's own percentage. Ctrl+C is the user break: each poll also serves what worker
// threads handed to the interface thread.
#include <atomic>
#include <iosfwd>
#include <string>

#include "platform/ui/break_signal.h"
#include "platform/ui/ui_host.h"

class ConsoleStatusLine;

class ConsoleUiHost final : public UiHost {
public:
  // Takes SIGINT for the user break while it lives (platform/ui/break_signal.h: a second Ctrl+C
  // ends the process only when the first was not taken within a few seconds).
  explicit ConsoleUiHost(std::ostream& err);
  ~ConsoleUiHost() override;
  ConsoleUiHost(const ConsoleUiHost&) = delete;
  ConsoleUiHost& operator=(const ConsoleUiHost&) = delete;

  // A question (a box of more than one button) is asked at a terminal outside programs: the
  // text and the button words on standard error, the answer (a word or its first letter; empty:
  // the default button) read from standard input. Elsewhere it takes the default button unseen.
  int ShowMessageBox(const MessageBoxRequest& request) override;
  // At a terminal: the caption (with the proposed text in brackets) on standard error, the
  // answer read from standard input; an empty answer keeps the proposal. Elsewhere, and at the
  // end of input, cancelled.
  bool PromptText(int templateId, const std::string& caption, std::string& text) override;
  FileChoice ChooseFile(const FileRequest&, std::string&) override { return FileChoice::Unavailable; }
  bool CanAnswer() const override;
  void Beep() override {}
  void SetStatusText(const std::string& text, bool immediate) override;
  void SetProgress(int) override {}
  void BeginBusy() override;
  void EndBusy() override;
  bool Busy() const override { return busy_.load() > 0; }
  bool PollBreak(int allowedMessage, bool inProgram) override;
  bool SetClipboardText(const std::string& text) override;
  bool ClipboardText(std::string& text) override;

  // The status line of the terminal session (null: status texts are not shown).
  void SetStatusLine(ConsoleStatusLine* line) { statusLine_ = line; }
  // The number of error boxes shown so far.
  int ErrorsShown() const { return errorsShown_; }

private:
  // One line of standard input without its line break; false at the end of input.
  bool ReadAnswer(std::string& answer);

  BreakSignalScope breakSignal_;
  std::ostream& err_;
  ConsoleStatusLine* statusLine_ = nullptr;
  int errorsShown_ = 0;
  std::atomic<int> busy_{0};
  std::string clipboard_;
};
