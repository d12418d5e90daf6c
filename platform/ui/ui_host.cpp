#include "platform/ui/ui_host.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "libs/common/text/text_helpers.h"
#include "platform/ui/message_box.h"

using tabrix::common::upper_outside_quotes;

namespace {

const std::vector<MessageBoxTemplate>& templates() {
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
      {40126, "Error Message", {1}, false},
      {16505, "Error Message", {1, 410}, false},
      {40621, "Tabrix Error Message", {1}, false},
      {40131, "Overwrite or Merge", {6, 165, 7}, false},
      {40132, "Overwrite or Merge", {6, 160, 165, 161, 7, 2}, false},
      {40135, "Overwrite", {6, 160, 7, 2}, false},
      {40136, "Overwrite ", {6, 2}, false},
  };
  return list;
}

int default_answer(int templateId) {
  const MessageBoxTemplate* t = message_box_template(templateId);
  return t && !t->buttons.empty() ? t->buttons.front() : kAnswerOk;
}

ConsoleUiHost console_host;
std::atomic<UiHost*> installed{nullptr};

// The error reporting's plain message service, carried to the installed host.
class HostMessageService final : public MessageBoxService {
public:
  int ShowMessage(void*, int dialogId, const char* caption, const char* text) override {
    MessageBoxRequest r;
    r.templateId = message_box_template(dialogId) ? dialogId : kMsgError;
    r.text = text ? text : "";
    return ui_host().ShowMessageBox(r);
  }
  void Beep() override { ui_host().Beep(); }
};
HostMessageService host_service;

}  // namespace

const MessageBoxTemplate* message_box_template(int id) {
  for (const MessageBoxTemplate& t : templates())
    if (t.id == id) return &t;
  return nullptr;
}

UiHost& ui_host() {
  UiHost* h = installed.load();
  return h ? *h : console_host;
}

void SetUiHost(UiHost* host) {
  installed.store(host);
  SetMessageBoxService(host ? &host_service : nullptr);
}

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
  std::string edited = text;
  const bool ok = ui_host().PromptText(templateId, "", edited);
  if (require && edited.empty()) return kAnswerCancel;
  if (!ok) return kAnswerCancel;
  text = keepCase ? edited : upper_outside_quotes(edited);
  return kAnswerOk;
}

int ConsoleUiHost::ShowMessageBox(const MessageBoxRequest& request) {
  const MessageBoxTemplate* t = message_box_template(request.templateId);
  std::fprintf(stderr, "%s: %s\n", t ? t->caption : "Tabrix", request.text.c_str());
  std::fflush(stderr);
  return default_answer(request.templateId);
}

bool ConsoleUiHost::PromptText(int, const std::string& caption, std::string& text) {
  if (!isatty(STDIN_FILENO) || !isatty(STDERR_FILENO)) return false;
  std::fprintf(stderr, "%s%s%s%s: ", caption.empty() ? "Enter text" : caption.c_str(), text.empty() ? "" : " [",
               text.c_str(), text.empty() ? "" : "]");
  std::fflush(stderr);
  char* line = nullptr;
  size_t size = 0;
  const ssize_t n = getline(&line, &size, stdin);
  std::string answer = n > 0 ? std::string(line, static_cast<size_t>(n)) : std::string();
  std::free(line);
  if (n < 0) {
    std::fputc('\n', stderr);
    return false;
  }
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  if (!answer.empty()) text = answer;
  return true;
}

void ConsoleUiHost::SetStatusText(const std::string& text) {
  if (text.empty()) return;
  std::fprintf(stderr, "%s\n", text.c_str());
}

bool ConsoleUiHost::SetClipboardText(const std::string& text) {
  clipboard_ = text;
  return true;
}

bool ConsoleUiHost::ClipboardText(std::string& text) {
  text = clipboard_;
  return true;
}

int RecordingUiHost::ShowMessageBox(const MessageBoxRequest& request) {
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

bool RecordingUiHost::ChooseFile(bool, const std::string&, std::string& path) {
  if (files.empty()) return false;
  path = files.front();
  files.pop_front();
  return true;
}
