#pragma once
// The user-interface host port: message boxes and questions, one-line prompts, the status line
// and progress, clipboard text, the beep and file dialogs. The console host writes notices to
// stderr and answers every question with its box's default button, as a running program would;
// the recording host serves tests with scripted answers; the GUI host shows real dialogs.
#include <deque>
#include <string>
#include <vector>

// Message-box templates (the button sets and captions of the family).
inline constexpr int kMsgYesNoCancel = 40120;
inline constexpr int kMsgYesAllNo = 40121;
inline constexpr int kMsgYesAllNoCancel = 40122;
inline constexpr int kMsgYesNo = 40123;
inline constexpr int kMsgNoYes = 40720;  // No is the default
inline constexpr int kMsgYesNoDontShow = 40765;
inline constexpr int kMsgOk = 40124;
inline constexpr int kMsgOkCancel = 40127;
inline constexpr int kMsgError = 40125;

// Result codes: the id of the closing button; with the check box ticked OK, Yes and No become
// 4323, 4325 and 4326. 2 also when no box could be shown.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
inline constexpr int kAnswerYesToAll = 160;
inline constexpr int kAnswerOkChecked = 4323;
inline constexpr int kAnswerYesChecked = 4325;
inline constexpr int kAnswerNoChecked = 4326;

struct MessageBoxTemplate {
  int id;
  const char* caption;
  std::vector<int> buttons;  // default first
  bool hasCheckBox;
};
// The template of an id; null for an unknown one.
const MessageBoxTemplate* message_box_template(int id);

struct MessageBoxRequest {
  int templateId = kMsgOk;
  std::string text;
  int timeout = 0;  // seconds, 0 none
  int checkState = 0;
  std::string checkCaption;
};

class UiHost {
public:
  virtual ~UiHost() = default;
  // Shows the box and returns its result code.
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  // A one-line prompt; true with the edited text on OK.
  virtual bool PromptText(int templateId, const std::string& caption, std::string& text) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetProgress(int percent) = 0;
  virtual bool SetClipboardText(const std::string& text) = 0;
  virtual bool ClipboardText(std::string& text) = 0;
  virtual void Beep() = 0;
  // A file dialog; true with the chosen path.
  virtual bool ChooseFile(bool save, const std::string& filter, std::string& path) = 0;
};

// The host in force (the console host until another is installed). Installing a host also
// routes the plain message service of the error reporting through it.
UiHost& ui_host();
void SetUiHost(UiHost* host);

// A question or notice through the host; `timeout` below 0 takes the default (none). Callers
// above the platform layer do not ask while an error is pending.
int message_box(int templateId, const std::string& text, int repaint, int frame, int timeout, int checkState,
                const char* checkCaption);
// A one-line prompt: on OK the text is replaced and, unless keepCase, upper-cased outside
// double-quoted parts. With require set an empty answer gives 2.
int prompt_one_edit(int templateId, std::string& text, bool keepCase, bool require);

class ConsoleUiHost final : public UiHost {
public:
  int ShowMessageBox(const MessageBoxRequest& request) override;
  // At a terminal: the caption (with the proposed text in brackets) on stderr, the answer read
  // from stdin; an empty answer keeps the proposal. Elsewhere, and at end of input, cancelled.
  bool PromptText(int templateId, const std::string& caption, std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void SetProgress(int) override {}
  bool SetClipboardText(const std::string& text) override;
  bool ClipboardText(std::string& text) override;
  void Beep() override {}
  bool ChooseFile(bool, const std::string&, std::string&) override { return false; }

private:
  std::string clipboard_;
};

// Scripted answers, recorded calls.
class RecordingUiHost final : public UiHost {
public:
  int ShowMessageBox(const MessageBoxRequest& request) override;
  bool PromptText(int templateId, const std::string& caption, std::string& text) override;
  void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
  void SetProgress(int percent) override { progress.push_back(percent); }
  bool SetClipboardText(const std::string& text) override {
    clipboard = text;
    return true;
  }
  bool ClipboardText(std::string& text) override {
    text = clipboard;
    return true;
  }
  void Beep() override { ++beeps; }
  bool ChooseFile(bool save, const std::string& filter, std::string& path) override;

  std::deque<int> answers;           // next message-box results; empty: the default button
  std::deque<std::string> prompts;   // next prompt answers; empty: cancelled
  std::deque<std::string> files;     // next chosen files; empty: cancelled
  std::vector<MessageBoxRequest> boxes;
  std::vector<std::string> statusTexts;
  std::vector<int> progress;
  std::string clipboard;
  int beeps = 0;
};
