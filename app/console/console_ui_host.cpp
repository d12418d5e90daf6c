#include "app/console/console_ui_host.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "app/console/console_status_line.h"
#include "core/errors/error_state.h"
#include "lang/command/interface_requests.h"
#include "output/text_objects/log_commands.h"

namespace {

// Lock-free so that the signal handler may set it.
std::atomic<bool> break_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void on_sigint(int) {
  if (break_requested.exchange(true)) {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
  }
}

struct sigaction saved_sigint;

}  // namespace

ConsoleUiHost::ConsoleUiHost(std::ostream& err) : err_(err) {
  struct sigaction action {};
  action.sa_handler = on_sigint;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &saved_sigint);
}

ConsoleUiHost::~ConsoleUiHost() {
  sigaction(SIGINT, &saved_sigint, nullptr);
  break_requested.store(false);
}

int ConsoleUiHost::ShowMessageBox(const MessageBoxRequest& request) {
  if (is_error_template(request.templateId)) {
    std::string message = request.text;
    if (!ErrorLineText().isNull()) message += " in " + ErrorLineText().str();
    log_error_message(message);
    ++errorsShown_;
    err_ << "Error: " << message << "\n";
    err_.flush();
    return kAnswerOk;
  }
  const MessageBoxTemplate* t = message_box_template(request.templateId);
  err_ << (t ? t->caption : "Tabrix") << ": " << request.text << "\n";
  err_.flush();
  return default_answer(request.templateId);
}

bool ConsoleUiHost::CanAnswer() const { return isatty(STDIN_FILENO) && isatty(STDERR_FILENO); }

bool ConsoleUiHost::PromptText(int, const std::string& caption, std::string& text) {
  if (!CanAnswer()) return false;
  err_ << (caption.empty() ? "Enter text" : caption) << (text.empty() ? "" : " [" + text + "]") << ": ";
  err_.flush();
  char* line = nullptr;
  size_t size = 0;
  const ssize_t n = getline(&line, &size, stdin);
  std::string answer = n > 0 ? std::string(line, static_cast<size_t>(n)) : std::string();
  std::free(line);
  if (n < 0) {
    err_ << "\n";
    err_.flush();
    return false;
  }
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  if (!answer.empty()) text = answer;
  return true;
}

void ConsoleUiHost::SetStatusText(const std::string& text, bool) {
  if (statusLine_) statusLine_->SetText(text);
}

void ConsoleUiHost::BeginBusy() { busy_.fetch_add(1); }

void ConsoleUiHost::EndBusy() {
  int now = busy_.load();
  while (now > 0 && !busy_.compare_exchange_weak(now, now - 1)) {
  }
}

bool ConsoleUiHost::PollBreak(int, bool) {
  serve_interface_requests();
  return break_requested.exchange(false);
}

bool ConsoleUiHost::SetClipboardText(const std::string& text) {
  clipboard_ = text;
  return true;
}

bool ConsoleUiHost::ClipboardText(std::string& text) {
  text = clipboard_;
  return true;
}
