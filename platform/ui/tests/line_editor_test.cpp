// The terminal line editor on a pseudo-terminal: Ctrl+Up and Ctrl+Down recall earlier lines
// (newest first, stopping at the oldest), in the key forms terminals send.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/select.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ui/line_editor.h"

namespace {

// Standard input and output on the slave side of a pseudo-terminal while the test runs.
class PseudoTerminal {
public:
  PseudoTerminal() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    savedIn_ = dup(STDIN_FILENO);
    savedOut_ = dup(STDOUT_FILENO);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    ok_ = true;
  }
  ~PseudoTerminal() {
    if (!ok_) return;
    dup2(savedIn_, STDIN_FILENO);
    dup2(savedOut_, STDOUT_FILENO);
    close(savedIn_);
    close(savedOut_);
    close(slave_);
    close(master_);
  }
  bool Ok() const { return ok_; }
  void Type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
  // Drains what the editor echoed, so the pseudo-terminal's buffer never fills.
  void Drain() {
    char buffer[4096];
    while (true) {
      fd_set set;
      FD_ZERO(&set);
      FD_SET(master_, &set);
      timeval none{0, 0};
      if (select(master_ + 1, &set, nullptr, nullptr, &none) <= 0 || read(master_, buffer, sizeof buffer) <= 0) break;
    }
  }

private:
  int master_ = -1, slave_ = -1, savedIn_ = -1, savedOut_ = -1;
  bool ok_ = false;
};

TEST(TerminalLineEditorTest, CtrlUpAndDownRecallEarlierLines) {
  setenv("TERM", "xterm", 0);
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ok());
  std::unique_ptr<LineEditor> editor = make_terminal_line_editor(30);
  ASSERT_TRUE(editor);
  editor->AddHistory("first");
  editor->AddHistory("second");
  const std::string up = "\x1b[1;5A", down = "\x1b[1;5B";
  struct Case {
    std::string keys;
    const char* line;
  } cases[] = {
      {up + "\r", "second"},
      {up + up + "\r", "first"},
      {up + up + up + "\r", "first"},  // stays on the oldest
      {up + up + down + "\r", "second"},
      {"\x1b[5A\r", "second"},  // the VT form
      {"\x1bOa\r", "second"},   // the rxvt form
  };
  for (const Case& c : cases) {
    terminal.Type(c.keys);
    std::string line;
    ASSERT_TRUE(editor->ReadLine("> ", line));
    terminal.Drain();
    EXPECT_EQ(line, c.line);
  }
}

}  // namespace
