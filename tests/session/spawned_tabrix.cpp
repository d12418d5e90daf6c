/*
 * Runs the program as a child process and lets a test feed it, signal it and poll for its effects
 * until a deadline. A start method forks, and the child side ends in Exec, which never returns,
 * while the parent keeps the pid and, for a terminal, the master descriptor. Piped output lands in
 * files under the root folder; terminal output is gathered in memory only while a wait method
 * drains it. WaitForExit reaps the child and clears the pid, which tells the destructor that
 * nothing is left to kill.
 */
#include "tests/session/spawned_tabrix.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

SpawnedTabrix::SpawnedTabrix(const std::string& name) {
  // The process id keeps parallel runs of the test program apart.
  root_ = fs::path(SESSION_SCRATCH) / (name + "-" + std::to_string(getpid()));
  fs::remove_all(root_);
  work_ = root_ / "work";
  settings_ = root_ / "settings";
  fs::create_directories(work_);
  fs::create_directories(settings_);
}

SpawnedTabrix::~SpawnedTabrix() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    // Reaping after the kill leaves no zombie and ensures the child has ended before its folder is
    // removed.
    waitpid(pid_, nullptr, 0);
  }
  if (terminal_fd_ >= 0) close(terminal_fd_);
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing out of the destructor.
  fs::remove_all(root_, ec);
}

void SpawnedTabrix::WriteFile(const std::string& name, const std::string& text) const {
  std::ofstream(work_ / name, std::ios::binary) << text;
}

void SpawnedTabrix::Exec(const std::vector<std::string>& args) const {
  if (chdir(work_.c_str()) != 0) _exit(127);
  setenv("TABRIX_CONFIG_DIR", settings_.c_str(), 1);
  setenv("TERM", "dumb", 1);
  std::vector<char*> argv;
  std::string program = TABRIX_PROGRAM;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  // argv holds pointers into `program` and `copies`, so both must stay unchanged until execv.
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child starts with the default action of SIGINT, whatever the test runner had.
  signal(SIGINT, SIG_DFL);
  execv(argv[0], argv.data());
  // Reached only when execv fails; _exit skips the exit handlers and stream buffers inherited from
  // the test process.
  _exit(127);
}

void SpawnedTabrix::StartPiped(const std::vector<std::string>& args, const std::string& input) {
  WriteFile(".stdin", input);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int in = open((work_ / ".stdin").c_str(), O_RDONLY);
    const int out = open((root_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open((root_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // A session of its own: no terminal, as under a script.
    setsid();
    Exec(args);
  }
}

void SpawnedTabrix::StartTerminal(const std::vector<std::string>& args) {
  winsize size{};
  size.ws_row = 40;
  size.ws_col = 120;
  pid_ = forkpty(&terminal_fd_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) Exec(args);
}

bool SpawnedTabrix::WaitForFile(const std::string& name, std::chrono::seconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(work_ / name)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void SpawnedTabrix::Signal(int signal) const { kill(pid_, signal); }

void SpawnedTabrix::Type(const std::string& keys) const {
  size_t done = 0;
  while (done < keys.size()) {
    // write may take only part of the keys, so the loop goes on from the first unsent byte.
    const ssize_t n = write(terminal_fd_, keys.data() + done, keys.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void SpawnedTabrix::Drain(int milliseconds) {
  pollfd p{terminal_fd_, POLLIN, 0};
  // A timeout adds nothing; otherwise one read appends at most 4096 bytes, and callers loop for
  // more.
  if (poll(&p, 1, milliseconds) <= 0) return;
  char buffer[4096];
  const ssize_t n = read(terminal_fd_, buffer, sizeof buffer);
  if (n > 0) terminal_.append(buffer, static_cast<size_t>(n));
}

bool SpawnedTabrix::WaitForOutput(const std::string& text, std::chrono::seconds timeout) {
  return WaitForOutputAfter(0, text, timeout);
}

bool SpawnedTabrix::WaitForOutputAfter(size_t from, const std::string& text, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Searching again from `from` after each read finds text that arrived split over two reads.
    // The check precedes the deadline, so text already gathered succeeds even with a zero timeout.
    if (terminal_.size() > from && terminal_.find(text, from) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Drain(50);
  }
}

bool SpawnedTabrix::WaitForExit(std::chrono::seconds timeout, int& status) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int raw = 0;
    // With WNOHANG the call returns 0 while the child still runs, so the loop keeps its own
    // deadline.
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // After death by a signal there is no exit code, and `status` keeps the caller's value.
      if (!WIFEXITED(raw)) return false;
      status = WEXITSTATUS(raw);
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;  // the destructor kills it
    // Draining while waiting keeps the child from blocking on a full terminal buffer before it can
    // exit.
    if (terminal_fd_ >= 0) Drain(20);
    else std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string SpawnedTabrix::Output() const { return read_file(root_ / "stdout"); }
std::string SpawnedTabrix::Errors() const { return read_file(root_ / "stderr"); }
