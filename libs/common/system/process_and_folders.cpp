/*
 * Starts programs directly, without a shell, and finds user folders through environment variables.
 * run_program cuts its line up with split_command_line, passes the pieces to posix_spawnp and, if
 * asked to wait, polls for the exit until a deadline.
 */
#include "libs/common/system/process_and_folders.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace tabrix::common {

std::vector<std::string> split_command_line(const std::string& line) {
  std::vector<std::string> args;
  std::string current;
  // have records that an argument has begun even if it is still empty, so "" yields an empty
  // argument while a run of blanks yields none.
  bool quoted = false, have = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Must come before the plain quote test. A backslash before anything else is kept as an
    // ordinary character.
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
      current.push_back('"');
      have = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      have = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (have) args.push_back(current);
      current.clear();
      have = false;
    } else {
      current.push_back(c);
      have = true;
    }
  }
  if (have) args.push_back(current);
  return args;
}

bool run_program(const std::string& command_line, bool minimised, bool wait, int32_t milliseconds) {
  (void)minimised;
  std::vector<std::string> args = split_command_line(command_line);
  if (args.empty()) return false;
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until the program is
  // started.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  if (!wait) return true;
  // A negative time counts as 0, and the loop still checks for an exit once before giving up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // A program ended by a signal counts as failed, like one with a nonzero status.
    if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (r < 0) return false;
    if (std::chrono::steady_clock::now() >= deadline) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool shell_folder_path(int32_t folder_id, std::string& out) {
  out.clear();
  const char* home = std::getenv("HOME");
  // An empty variable is treated as unset. Without HOME as well, out stays empty and the function
  // returns false.
  auto from_env = [&](const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    if (v && *v) {
      out = v;
    } else if (home && *home) {
      out = std::string(home) + fallback;
    }
  };
  switch (folder_id) {
    case 0x1A: from_env("XDG_CONFIG_HOME", "/.config"); break;
    case 0x1C: from_env("XDG_DATA_HOME", "/.local/share"); break;
    case 0x05: {
      if (!home || !*home) break;
      const std::string docs = std::string(home) + "/Documents";
      struct stat st {};
      out = ::stat(docs.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? docs : home;
      break;
    }
    default: break;
  }
  return !out.empty();
}

}  // namespace tabrix::common
