#include "lang/command/command_dispatch_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "lang/command/command_options.h"
#include "lang/command/execution_handler.h"
#include "lang/command/program_loader.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

extern char** environ;

namespace {

enum class ShowMode { Normal, Minimized, Hidden };

struct SpawnOptions {
  double timeoutSeconds = -1;  // below 0: wait without limit
  bool checkExit = false;
  int expectedExit = 0;
  std::string outTable;
  ShowMode mode = ShowMode::Normal;
};

ProcessOutputTable output_table_maker;

// Children started without waiting are reaped when the next program starts.
std::mutex detached_lock;
std::vector<pid_t> detached;

void reap_detached() {
  std::lock_guard<std::mutex> lock(detached_lock);
  std::erase_if(detached, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void detach(pid_t pid) {
  std::lock_guard<std::mutex> lock(detached_lock);
  detached.push_back(pid);
}

// The value of an option: the first option word that begins with the letter and holds "=",
// else the one whose key is the long name.
std::string option_of(const CommandParts& parts, char letter, const char* name) {
  const std::string value = get_letter_option_value(letter, parts.options);
  return value.empty() ? option_value(parts, name) : value;
}

bool number_option(const CommandParts& parts, char letter, const char* name, double& out) {
  const std::string text = option_of(parts, letter, name);
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  if (!end || *end || !std::isfinite(out)) {
    SetErrorText(kErrSyntax, vstring(text), vstring());
    return false;
  }
  return true;
}

SpawnOptions read_options(const CommandParts& parts, ShowMode mode, bool checkExit) {
  SpawnOptions o;
  o.mode = mode;
  o.checkExit = checkExit;
  double value = 0;
  if (number_option(parts, 'T', "timeout", value)) o.timeoutSeconds = value < 0 ? 0 : value;
  if (number_option(parts, 'E', "exit", value)) {
    o.checkExit = true;
    o.expectedExit = static_cast<int>(value);
  }
  o.outTable = upper_ascii(option_of(parts, 'O', "out"));
  if (has_option(parts, "N") || has_option(parts, "NORMAL")) o.mode = ShowMode::Normal;
  else if (has_option(parts, "M") || has_option(parts, "MINIMIZED")) o.mode = ShowMode::Minimized;
  else if (has_option(parts, "H") || has_option(parts, "HIDDEN")) o.mode = ShowMode::Hidden;
  return o;
}

void drain(int& fd, std::string& into) {
  if (fd < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got == 0) {
      close(fd);
      fd = -1;
    }
    return;  // EAGAIN: nothing more for now
  }
}

struct Child {
  pid_t pid = -1;
  int out = -1, err = -1;
};

// Starts the program; with capture its standard output and error go to pipes and its input
// is empty. The program runs in the default folder.
bool start(const std::vector<std::string>& words, bool capture, Child& child) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  if (capture) {
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
      for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
        if (fd >= 0) close(fd);
      posix_spawn_file_actions_destroy(&actions);
      SetErrorText(kErrCreateProcess, vstring(), vstring(std::strerror(errno)));
      return false;
    }
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  }
  vstring folder("");
  folder.addPathIfNone();
  if (!folder.str().empty() && folder.str() != "/") {
    std::string dir = folder.str();
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  }
  const int rc = posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (capture) {
    close(outPipe[1]);
    close(errPipe[1]);
    child.out = outPipe[0];
    child.err = errPipe[0];
    fcntl(child.out, F_SETFL, O_NONBLOCK);
    fcntl(child.err, F_SETFL, O_NONBLOCK);
  }
  if (rc != 0) {
    if (child.out >= 0) close(child.out);
    if (child.err >= 0) close(child.err);
    child = Child{};
    SetErrorText(kErrCreateProcess, vstring(words.front()), vstring(std::strerror(rc)));
    return false;
  }
  return true;
}

void run_program(ExecutionHandler& handler, const std::vector<std::string>& words, const SpawnOptions& o) {
  if (!o.outTable.empty() && !output_table_maker) {
    SetErrorText(kErrNotImplemented, vstring("OUT"), vstring());
    return;
  }
  reap_detached();
  const bool wait = o.timeoutSeconds != 0;
  const bool capture = wait && o.mode != ShowMode::Normal;
  Child child;
  if (!start(words, capture, child)) return;
  if (!wait) {
    detach(child.pid);
    return;
  }
  if (CheckBreak()) {
    detach(child.pid);
    return;
  }
  std::string out, err;
  const auto begun = std::chrono::steady_clock::now();
  bool ended = false, statusShown = false;
  int status = 0;
  for (;;) {
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    if (o.timeoutSeconds > 0 && waited >= o.timeoutSeconds) break;
    int slice = 100;
    if (o.timeoutSeconds > 0) slice = std::min(slice, std::max(1, static_cast<int>((o.timeoutSeconds - waited) * 1000)));
    if (capture) {
      pollfd fds[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
      poll(fds, 2, slice);
      drain(child.out, out);
      drain(child.err, err);
    } else {
      usleep(static_cast<useconds_t>(slice) * 1000);
    }
    const pid_t done = waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) {
      ended = true;
      drain(child.out, out);
      drain(child.err, err);
      break;
    }
    if (done < 0) break;
    if (!statusShown && waited > 0.5) {
      show_status_message(vstring("Waiting for spawned process to complete..."));
      statusShown = true;
    }
    if (CheckBreak()) break;
  }
  if (statusShown) show_status_message(vstring(""));
  if (child.out >= 0) close(child.out);
  if (child.err >= 0) close(child.err);
  if (!ended) {
    // The program keeps running; it is reaped later.
    detach(child.pid);
    if (!ErrorCode()) SetError(kErrProcessTimeout);
    return;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (o.checkExit && code != o.expectedExit) {
    std::string detail = trim_white_space(err.empty() ? out : err);
    SetErrorText(kErrProcessFailed, vstring(), vstring(detail.empty() ? std::string() : "- " + detail));
    return;
  }
  if (!o.outTable.empty()) {
    if (!out.empty()) output_table_maker(handler, o.outTable, out);
    return;
  }
  // Without a table the captured output is shown as the program's window would show it.
  if (!out.empty()) handler.Context().Host().WriteText(out);
}

bool program_words(const CommandParts& parts, std::vector<std::string>& words) {
  words = split_command_words(parts.rest);
  if (words.empty()) {
    SetError(kErrNoProgramFile);
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> split_command_words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    std::string word;
    bool quoted = false;
    for (; i < text.size() && (quoted || !std::isspace(static_cast<unsigned char>(text[i]))); ++i) {
      if (text[i] == '"') {
        if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
          word += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        continue;
      }
      word += text[i];
    }
    words.push_back(word);
  }
  return words;
}

void set_process_output_table(ProcessOutputTable maker) { output_table_maker = std::move(maker); }

void shell_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    // The user's own shell, in the terminal.
    const char* shell = std::getenv("SHELL");
    words.push_back(shell && *shell ? shell : "/bin/sh");
    const SpawnOptions o = read_options(parts, ShowMode::Normal, false);
    if (!ErrorCode()) run_program(handler, words, o);
    return;
  }
  const SpawnOptions o = read_options(parts, ShowMode::Hidden, true);
  if (!ErrorCode()) run_program(handler, words, o);
}

void spawn_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  std::vector<std::string> words;
  if (!program_words(parts, words)) return;
  const SpawnOptions o = read_options(parts, ShowMode::Normal, false);
  if (!ErrorCode()) run_program(handler, words, o);
}
