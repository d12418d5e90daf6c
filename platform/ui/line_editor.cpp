#include "platform/ui/line_editor.h"

#include <editline/readline.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <string>

#include "platform/ui/ui_host.h"

namespace {

constexpr int kKillLine = 0x15;  // Ctrl+U: the editor drops the typed line

// Reads a key, waking every 100 ms: a break (the console host takes Ctrl+C as one) while the
// user types clears the line instead of ending the program.
int read_key(FILE* in) {
  const int fd = fileno(in);
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, 100);
    if (ready > 0) {
      unsigned char c = 0;
      const ssize_t n = read(fd, &c, 1);
      if (n == 1) return c;
      if (n < 0 && errno == EINTR) continue;
      return EOF;
    }
    if (ready < 0 && errno != EINTR) return EOF;
    if (ui_host().PollBreak(0, false)) return kKillLine;
  }
}

// libedit keeps one history per process behind its readline interface.
class TerminalLineEditor final : public LineEditor {
public:
  explicit TerminalLineEditor(int historySize) {
    rl_catch_signals = 0;  // SIGINT stays with the host's break
    rl_getc_function = read_key;
    using_history();
    stifle_history(historySize);
    // Ctrl+Up and Ctrl+Down recall older and newer lines as the command window's keys do, in
    // the forms xterm, VT and rxvt terminals send ("^[" is the escape character).
    for (const char* key : {"^[[1;5A", "^[[5A", "^[Oa"})
      rl_parse_and_bind((std::string("bind ") + key + " ed-prev-history").c_str());
    for (const char* key : {"^[[1;5B", "^[[5B", "^[Ob"})
      rl_parse_and_bind((std::string("bind ") + key + " ed-next-history").c_str());
  }
  bool ReadLine(const std::string& prompt, std::string& line) override {
    char* text = readline(prompt.c_str());
    if (!text) return false;
    line = text;
    std::free(text);
    return true;
  }
  void AddHistory(const std::string& line) override { add_history(line.c_str()); }
};

}  // namespace

std::unique_ptr<LineEditor> make_terminal_line_editor(int historySize) {
  if (!isatty(STDIN_FILENO)) return nullptr;
  return std::make_unique<TerminalLineEditor>(historySize);
}

bool StreamLineEditor::ReadLine(const std::string& prompt, std::string& line) {
  if (promptOut_) {
    *promptOut_ << prompt;
    promptOut_->flush();
  }
  if (!std::getline(in_, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}
