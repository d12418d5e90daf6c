/*
 * Routes message boxes and prompts to whichever host is installed, falling back to a silent
 * built-in host while the pointer is null. The free functions build a request or post-process an
 * answer and leave the interaction to the host. A table of templates supplies the default button,
 * which both the built-in host and the recording host use when there is no other answer. The
 * recording host plays back queued answers and logs what it was asked.
 */
#include "platform/ui/ui_host.h"

#include <atomic>
#include "libs/common/text/text_helpers.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>

using tabrix::common::upper_outside_quotes;

namespace {

const std::vector<MessageBoxTemplate>& templates() {
  // Built once on first use and never changed, so pointers into it stay valid for callers of
  // message_box_template. The button order matters: the first entry is the answer given when
  // nobody responds.
  static const std::vector<MessageBoxTemplate> list = {
      {kMsgYesNoCancel, "Tabrix", {6, 7, 2}, false},
      {kMsgYesAllNo, "Tabrix", {6, 160, 7}, false},
      {kMsgYesAllNoCancel, "Tabrix", {6, 160, 7, 2}, false},
      {kMsgYesNo, "Tabrix", {6, 7}, false},
      {kMsgNoYes, "Tabrix", {7, 6}, false},
      {40128, "Tabrix", {6, 7}, false},
      {kMsgYesNoDontShow, "Tabrix", {6, 7}, true},
      {kMsgOk, "Tabrix", {1}, false},
      {kMsgOkCancel, "Tabrix", {1, 2}, false},
      {40133, "Tabrix", {6, 7, 2}, false},
      {40134, "Tabrix", {1}, false},
      {40548, "Tabrix", {1}, false},
      {40724, "Tabrix", {1}, true},
      {40725, "Tabrix", {1}, true},
      {40726, "Tabrix", {1, 7}, true},
      {40186, "Tabrix", {1}, false},
      {kMsgError, "Error Message", {1}, false},
      {kMsgLongError, "Error Message", {1}, false},
      {16505, "Error Message", {1, 410}, false},
      {40621, "Tabrix Error Message", {1}, false},
      {40131, "Overwrite or Merge", {6, 165, 7}, false},
      {40132, "Overwrite or Merge", {6, 160, 165, 161, 7, 2}, false},
      {40135, "Overwrite", {6, 160, 7, 2}, false},
      {40136, "Overwrite ", {6, 2}, false},
  };
  return list;
}

// Nobody in front: what the program does before a host is installed.
class NoUserHost final : public UiHost {
public:
  int ShowMessageBox(const MessageBoxRequest& request) override { return default_answer(request.templateId); }
  bool PromptText(int, const std::string&, std::string&) override { return false; }
  FileChoice ChooseFile(const FileRequest&, std::string&) override { return FileChoice::Unavailable; }
  bool CanAnswer() const override { return false; }
  void Beep() override {}
  void SetStatusText(const std::string&, bool) override {}
  void SetProgress(int) override {}
  void BeginBusy() override { busy_.fetch_add(1); }
  void EndBusy() override {
    int now = busy_.load();
    // A failed exchange reloads now, so the test against zero is repeated on the fresh value; an
    // unmatched EndBusy therefore leaves the count at 0 instead of -1.
    while (now > 0 && !busy_.compare_exchange_weak(now, now - 1)) {
    }
  }
  bool Busy() const override { return busy_.load() > 0; }
  bool PollBreak(int, bool) override { return false; }
  // The text is kept only in this object, so ClipboardText gives back what was last set here, or
  // an empty string before that.
  bool SetClipboardText(const std::string& text) override {
    clipboard_ = text;
    return true;
  }
  bool ClipboardText(std::string& text) override {
    text = clipboard_;
    return true;
  }

private:
  std::atomic<int> busy_{0};
  std::string clipboard_;
};

NoUserHost no_user;
std::atomic<UiHost*> installed{nullptr};

}  // namespace

const MessageBoxTemplate* message_box_template(int id) {
  for (const MessageBoxTemplate& t : templates())
    if (t.id == id) return &t;
  return nullptr;
}

int default_answer(int templateId) {
  const MessageBoxTemplate* t = message_box_template(templateId);
  // For kMsgNoYes the list is {7, 6}, so the result is 7 (No); an id missing from the table gives
  // 1 (OK).
  return t && !t->buttons.empty() ? t->buttons.front() : kAnswerOk;
}

bool is_error_template(int templateId) { return templateId == kMsgError || templateId == kMsgLongError; }

UiHost& ui_host() {
  UiHost* h = installed.load();
  return h ? *h : no_user;
}

void SetUiHost(UiHost* host) { installed.store(host); }

// The two unnamed parameters are ignored and do not reach the host.
int message_box(int templateId, const std::string& text, int, int, int timeout, int checkState, const char* checkCaption) {
  MessageBoxRequest r;
  r.templateId = templateId;
  r.text = text;
  r.timeout = timeout < 0 ? 0 : timeout;
  r.checkState = checkState;
  r.checkCaption = checkCaption ? checkCaption : "";
  return ui_host().ShowMessageBox(r);
}

int prompt_one_edit(int templateId, std::string& text, bool keepCase, bool require) {
  // The host edits a copy, so the caller's text stays as it was on every path that returns
  // kAnswerCancel.
  std::string edited = text;
  const bool ok = ui_host().PromptText(templateId, "", edited);
  if (require && edited.empty()) return kAnswerCancel;
  if (!ok) return kAnswerCancel;
  // An empty answer gets here when require is false and the host reported OK, and it then replaces
  // the text.
  text = keepCase ? edited : upper_outside_quotes(edited);
  return kAnswerOk;
}

int RecordingUiHost::ShowMessageBox(const MessageBoxRequest& request) {
  // Recorded before an answer is picked, so boxes also lists those that got the default. With
  // answers {7}, the first box returns 7 and the second its template's default.
  boxes.push_back(request);
  if (answers.empty()) return default_answer(request.templateId);
  const int a = answers.front();
  answers.pop_front();
  return a;
}

bool RecordingUiHost::PromptText(int, const std::string&, std::string& text) {
  if (prompts.empty()) return false;
  text = prompts.front();
  prompts.pop_front();
  return true;
}

FileChoice RecordingUiHost::ChooseFile(const FileRequest& request, std::string& path) {
  fileRequests.push_back(request);
  // The request is already logged, and path is left untouched when no file is queued.
  if (files.empty()) return FileChoice::Cancelled;
  path = files.front();
  files.pop_front();
  return FileChoice::Chosen;
}

bool RecordingUiHost::PollBreak(int allowedMessage, bool) {
  ++breakPolls;
  lastAllowedMessage = allowedMessage;
  // Taking the flag and clearing it makes a break one-shot: after breakNext is set, one poll
  // returns true and the following one false.
  const bool requested = breakNext;
  breakNext = false;
  return requested;
}
