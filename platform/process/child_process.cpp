/*
 * Starts a program with posix_spawnp and follows it by polling. Start sets up the optional pipes;
 * Wait sleeps on them, collects their text and then asks waitpid, without blocking, whether the
 * program ended. A pid given up while still running moves to a mutex-guarded list shared by the
 * whole process, and the next Start sweeps that list for programs that have ended since.
 */
#include "platform/process/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

extern char** environ;

namespace {

std::mutex detached_lock;
std::vector<pid_t> detached;

void reap_detached() {
  std::lock_guard<std::mutex> lock(detached_lock);
  // waitpid gives 0 only while the child still runs; its pid when it is reaped here and -1 when it
  // is no child of ours both drop the entry.
  std::erase_if(detached, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void detach(pid_t pid) {
  std::lock_guard<std::mutex> lock(detached_lock);
  detached.push_back(pid);
}

// Appends what the pipe holds now; closes it at its end.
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

}  // namespace

ChildProcess::~ChildProcess() {
  ClosePipes();
  Detach();
}

bool ChildProcess::Start(const std::vector<std::string>& words, const std::string& folder, bool capture,
                         std::string& why) {
  reap_detached();
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  if (capture) {
    // O_CLOEXEC keeps the original descriptors out of the started program; the dup2 copies made
    // below do not carry the flag.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
      why = std::strerror(errno);
      for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
        if (fd >= 0) close(fd);
      posix_spawn_file_actions_destroy(&actions);
      return false;
    }
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  }
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (capture) {
    // The parent must give up its write ends, or reading would never reach the end of the output.
    close(outPipe[1]);
    close(errPipe[1]);
    out_ = outPipe[0];
    err_ = errPipe[0];
    // Non-blocking reads let drain stop at EAGAIN instead of waiting for more.
    fcntl(out_, F_SETFL, O_NONBLOCK);
    fcntl(err_, F_SETFL, O_NONBLOCK);
  }
  if (rc != 0) {
    ClosePipes();
    pid_ = -1;
    why = std::strerror(rc);
    return false;
  }
  ended_ = false;
  return true;
}

bool ChildProcess::Wait(int milliseconds) {
  if (pid_ < 0) return true;
  if (out_ >= 0 || err_ >= 0) {
    // poll ignores a negative descriptor, so one pipe may already be closed.
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    poll(fds, 2, milliseconds);
    Drain();
  } else {
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
  }
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    ended_ = true;
    pid_ = -1;
    // An exit 3 gives 3; an end by SIGTERM, signal 15, gives 128 + 15 = 143.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    // Output written between the drain above and the exit is still in the pipes, so read once more
    // before closing them.
    Drain();
    ClosePipes();
  } else if (done < 0) {
    pid_ = -1;  // reaped elsewhere
  }
  return pid_ < 0;
}

void ChildProcess::Detach() {
  if (pid_ < 0) return;
  detach(pid_);
  pid_ = -1;
}

void ChildProcess::Drain() {
  drain(out_, output_);
  drain(err_, errors_);
}

void ChildProcess::ClosePipes() {
  for (int* fd : {&out_, &err_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

std::string user_shell() {
  const char* shell = std::getenv("SHELL");
  return shell && *shell ? shell : "/bin/sh";
}
