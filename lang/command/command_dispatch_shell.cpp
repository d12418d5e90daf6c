#include "lang/command/command_dispatch_shell.h"

#include <cctype>
#include <ostream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/base/error_state.h"
#include "lang/command/execution_handler.h"
#include "lang/command/program_loader.h"

extern char** environ;

namespace {

inline constexpr int32_t kErrBatchIncomplete = 80;

// Starts argv[0] with its output on a pipe when outFd is given; the child's id, -1 on failure.
pid_t start(const std::vector<std::string>& words, int* outFd) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (outFd) {
    if (pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  }
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (outFd) {
    close(pipeFds[1]);
    if (rc != 0) close(pipeFds[0]);
    else *outFd = pipeFds[0];
  }
  return rc == 0 ? pid : -1;
}

bool program_words(const CommandParts& parts, std::vector<std::string>& words) {
  words = split_command_words(parts.rest);
  if (words.empty()) {
    SetError(kErrBatchIncomplete);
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

void shell_command(ExecutionHandler& handler, const CommandParts& parts) {
  std::vector<std::string> words;
  if (!program_words(parts, words)) return;
  int fd = -1;
  const pid_t pid = start(words, &fd);
  if (pid < 0) {
    SetErrorText(kErrFileNotFound, vstring(words.front()), vstring());
    return;
  }
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) handler.Context().Out().write(buffer, got);
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  handler.Context().Out().flush();
}

void spawn_command(ExecutionHandler&, const CommandParts& parts) {
  std::vector<std::string> words;
  if (!program_words(parts, words)) return;
  if (start(words, nullptr) < 0) SetErrorText(kErrFileNotFound, vstring(words.front()), vstring());
}
