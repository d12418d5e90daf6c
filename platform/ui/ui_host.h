#pragma once
// The user-interface host port, the one door between the program and the operating system's
// user interface: message boxes and questions, one-line prompts, file choice, the beep, the
// status line and progress, the busy state, the source of user breaks and the clipboard. One
// host is installed for the process; every layer reaches it through ui_host().
//
// Hosts: the console host (app/console: notices on standard error, prompts at a terminal,
// Ctrl+C as the break), the recording host below (tests), and the desktop host (app/gui). A
// desktop host implements every member: real dialogs for ShowMessageBox, PromptText and
// ChooseFile; SetStatusText and SetProgress paint the main window's status bar; BeginBusy and
// EndBusy show the busy cursor and make the command window refuse input; PollBreak runs the
// pending window events on the interface thread and answers whether the break key was pressed.
// Members are called on the interface thread only, except the busy count (any thread).
#include <deque>
#include <string>
#include <utility>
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
// The boxes of reported errors: a short message, and one too long for the short box.
inline constexpr int kMsgError = 40125;
inline constexpr int kMsgLongError = 40126;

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
// The button a box closes with when nobody answers it.
int default_answer(int templateId);
// Whether the template is one of the boxes of reported errors.
bool is_error_template(int templateId);

struct MessageBoxRequest {
  int templateId = kMsgOk;
  std::string text;
  int timeout = 0;  // seconds, 0 none
  int checkState = 0;
  std::string checkCaption;
};

// What a file dialog asks for.
struct FileRequest {
  bool save = false;   // a save dialog (the file may be new) or an open dialog
  std::string title;   // the dialog's caption
  std::string filter;  // "Description|*.ext;*.ext2" pairs separated by "|"
};

// How a file choice ended. Unavailable: the host has no file dialog (the console), so the
// command goes on as a program would.
enum class FileChoice { Chosen, Cancelled, Unavailable };

class UiHost {
public:
  virtual ~UiHost() = default;

  // ---- questions and notices ----
  // Shows the box and returns its result code.
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  // A one-line prompt; true with the edited text on OK.
  virtual bool PromptText(int templateId, const std::string& caption, std::string& text) = 0;
  // A file dialog; Chosen with the path.
  virtual FileChoice ChooseFile(const FileRequest& request, std::string& path) = 0;
  // Whether a user in front of the host can answer prompts and dialogs (the console: standard
  // input and error are a terminal).
  virtual bool CanAnswer() const = 0;
  virtual void Beep() = 0;

  // ---- status line, progress and busy state ----
  // Stores the status text; immediate paints at once, otherwise the host throttles painting.
  virtual void SetStatusText(const std::string& text, bool immediate) = 0;
  // The progress of a long operation in percent (0 to 100); below 0 hides the progress.
  virtual void SetProgress(int percent) = 0;
  // The busy count: database, file and command operations raise it while they run (never below
  // 0); while it is positive the command window executes nothing.
  virtual void BeginBusy() = 0;
  virtual void EndBusy() = 0;
  virtual bool Busy() const = 0;

  // ---- user break ----
  // Handles what is pending and tells whether a break was requested since the last call.
  // allowedMessage is the one host event a caller wants delivered while it works (0: none);
  // inProgram widens what a desktop host lets through while a program runs.
  virtual bool PollBreak(int allowedMessage, bool inProgram) = 0;

  // ---- clipboard ----
  virtual bool SetClipboardText(const std::string& text) = 0;
  virtual bool ClipboardText(std::string& text) = 0;
};

// The host in force. Until one is installed nobody is in front: boxes close with their default
// button unseen, prompts and file choices are refused, nothing is painted, no break comes, and
// the clipboard is kept in memory.
UiHost& ui_host();
// Installs a host (not owned; null: nobody in front again).
void SetUiHost(UiHost* host);

// A question or notice through the host; `timeout` below 0 takes the default (none). Callers
// above the platform layer do not ask while an error is pending.
int message_box(int templateId, const std::string& text, int repaint, int frame, int timeout, int checkState,
                const char* checkCaption);
// A one-line prompt: on OK the text is replaced and, unless keepCase, upper-cased outside
// double-quoted parts. With require set an empty answer gives 2.
int prompt_one_edit(int templateId, std::string& text, bool keepCase, bool require);

// Raises the host's busy count for its lifetime.
class BusyScope {
public:
  BusyScope() { ui_host().BeginBusy(); }
  ~BusyScope() { ui_host().EndBusy(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

// Scripted answers, recorded calls: the host of tests.
class RecordingUiHost : public UiHost {
public:
  int ShowMessageBox(const MessageBoxRequest& request) override;
  bool PromptText(int templateId, const std::string& caption, std::string& text) override;
  FileChoice ChooseFile(const FileRequest& request, std::string& path) override;
  bool CanAnswer() const override { return canAnswer; }
  void Beep() override { ++beeps; }
  void SetStatusText(const std::string& text, bool immediate) override { statusTexts.emplace_back(text, immediate); }
  void SetProgress(int percent) override { progress.push_back(percent); }
  void BeginBusy() override { ++busy; }
  void EndBusy() override {
    if (busy > 0) --busy;
  }
  bool Busy() const override { return busy > 0; }
  bool PollBreak(int allowedMessage, bool inProgram) override;
  bool SetClipboardText(const std::string& text) override {
    clipboard = text;
    return true;
  }
  bool ClipboardText(std::string& text) override {
    text = clipboard;
    return true;
  }

  bool canAnswer = false;            // whether CanAnswer says a user is in front
  std::deque<int> answers;           // next message-box results; empty: the default button
  std::deque<std::string> prompts;   // next prompt answers; empty: cancelled
  std::deque<std::string> files;     // next chosen files; empty: cancelled
  std::vector<MessageBoxRequest> boxes;
  std::vector<FileRequest> fileRequests;
  std::vector<std::pair<std::string, bool>> statusTexts;  // text, immediate
  std::vector<int> progress;
  std::string clipboard;
  int beeps = 0;
  int busy = 0;
  bool breakNext = false;  // the next poll answers a break
  int breakPolls = 0;
  int lastAllowedMessage = -1;
};
