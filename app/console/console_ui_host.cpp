/*
 * Answers the program's requests for user interaction with plain text on an error stream and lines
 * read from standard input. A message box takes one of three paths: errors are logged, counted and
 * printed, questions are asked in a loop, and the rest are printed as notices. Questions and
 * prompts share one line reader and one test for a terminal, and without a terminal they return at
 * once instead of waiting for input. Long work calls the break poll, which also keeps interface
 * requests and the status line moving.
 */
#include "app/console/console_ui_host.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "app/console/console_status_line.h"
#include "core/errors/error_state.h"
#include "lang/command/interface_requests.h"
#include "output/text_objects/log_commands.h"

namespace {

// The word a button answers to at the terminal.
std::string button_word(int button) {
  switch (button) {
    case kAnswerOk: return "ok";
    case kAnswerCancel: return "cancel";
    case kAnswerYes: return "yes";
    case kAnswerNo: return "no";
    case kAnswerYesToAll: return "all";
    default: return "button" + std::to_string(button);
  }
}

// The button an answer names: the button's word or its first letter, in any case; 0 for none.
int button_of(const std::vector<int>& buttons, std::string answer) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of non-ASCII text can have where char is signed.
  for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The first match in the template's order wins, which matters when words share a first letter:
  // with two buttons that both fall under the "button" default, "b" picks the earlier one.
  for (int b : buttons) {
    const std::string word = button_word(b);
    if (answer == word || (answer.size() == 1 && answer[0] == word[0])) return b;
  }
  return 0;
}

std::string without_carriage_returns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

}  // namespace

ConsoleUiHost::ConsoleUiHost(std::ostream& err) : err_(err) {}

ConsoleUiHost::~ConsoleUiHost() = default;

int ConsoleUiHost::ShowMessageBox(const MessageBoxRequest& request) {
  if (is_error_template(request.templateId)) {
    std::string message = request.text;
    // The program line is added before logging, so the log and the terminal carry the same
    // message.
    if (!ErrorLineText().isNull()) message += " in " + ErrorLineText().str();
    log_error_message(message);
    ++errorsShown_;
    err_ << "Error: " << message << "\n";
    err_.flush();
    return kAnswerOk;
  }
  const MessageBoxTemplate* t = message_box_template(request.templateId);
  const int fallback = default_answer(request.templateId);
  if (t && t->buttons.size() > 1) {
    // A question: asked only of a user at the terminal outside programs; otherwise it takes its
    // default button and shows nothing, as nobody could answer it.
    if (!CanAnswer() || in_program()) return fallback;
    std::string choices;
    for (int b : t->buttons) choices += (choices.empty() ? "" : "/") + button_word(b);
    const std::string question = t->caption + std::string(": ") + without_carriage_returns(request.text) + " (" +
                                 choices + ") [" + button_word(fallback) + "]: ";
    // An answer that names no button asks again. End of input and a blank line both leave with the
    // default button, so the loop cannot spin on exhausted input.
    for (;;) {
      err_ << question;
      err_.flush();
      std::string answer;
      if (!ReadAnswer(answer)) return fallback;
      if (answer.find_first_not_of(" \t") == std::string::npos) return fallback;
      const size_t first = answer.find_first_not_of(" \t");
      // Blanks around the answer are cut off first: for " Yes " the first non-blank is at 1 and
      // the last at 3, so 3 characters remain and match "yes".
      if (const int b = button_of(t->buttons, answer.substr(first, answer.find_last_not_of(" \t") - first + 1)))
        return b;
    }
  }
  err_ << (t ? t->caption : "Tabrix") << ": " << request.text << "\n";
  err_.flush();
  return fallback;
}

bool ConsoleUiHost::ReadAnswer(std::string& answer) {
  char* line = nullptr;
  size_t size = 0;
  // getline allocates the buffer and may do so even when it fails, so it is freed on both paths,
  // after its bytes are copied.
  const ssize_t n = getline(&line, &size, stdin);
  answer = n > 0 ? std::string(line, static_cast<size_t>(n)) : std::string();
  std::free(line);
  if (n < 0) {
    // Ctrl+D at a terminal sets the stream's end-of-file mark; clearing it lets a later question
    // read again. The line break moves the cursor off the unanswered prompt.
    clearerr(stdin);
    err_ << "\n";
    err_.flush();
    return false;
  }
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  return true;
}

// Both ends must be terminals, since the question goes to standard error and the answer comes from
// standard input.
bool ConsoleUiHost::CanAnswer() const { return isatty(STDIN_FILENO) && isatty(STDERR_FILENO); }

bool ConsoleUiHost::PromptText(int, const std::string& caption, std::string& text) {
  if (!CanAnswer()) return false;
  err_ << (caption.empty() ? "Enter text" : caption) << (text.empty() ? "" : " [" + text + "]") << ": ";
  err_.flush();
  std::string answer;
  if (!ReadAnswer(answer)) return false;
  if (!answer.empty()) text = answer;
  return true;
}

void ConsoleUiHost::SetStatusText(const std::string& text, bool immediate) {
  if (statusLine_) statusLine_->SetText(text, immediate);
}

void ConsoleUiHost::BeginBusy() { busy_.fetch_add(1); }

void ConsoleUiHost::EndBusy() {
  int now = busy_.load();
  // The count never drops below zero. A failed exchange reloads now, so the test is repeated on
  // the current value: from 1, two calls give 0 and then 0 again, not -1.
  while (now > 0 && !busy_.compare_exchange_weak(now, now - 1)) {
  }
}

bool ConsoleUiHost::PollBreak(int, bool) {
  // Requests are served before the signal is read, so a Ctrl+C that arrives while they run is
  // still reported by this same poll.
  serve_interface_requests();
  // Break checks come often during long work: the time to show a status text that waited.
  if (statusLine_) statusLine_->Flush();
  return take_break_signal();
}

bool ConsoleUiHost::SetClipboardText(const std::string& text) {
  // The text is kept in this object, so it can be pasted back within the session but does not
  // reach the system clipboard.
  clipboard_ = text;
  return true;
}

bool ConsoleUiHost::ClipboardText(std::string& text) {
  text = clipboard_;
  return true;
}
