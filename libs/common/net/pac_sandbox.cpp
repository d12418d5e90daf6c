#include "libs/common/net/pac_sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "libs/common/net/pac_engine.h"

namespace tabrix::net {

namespace {

// An answer longer than this is no proxy list.
constexpr size_t kMaxReplyBytes = 64 * 1024;

void write_all(int fd, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// The child: limits first, then the script; the reply is "A" and the answer or "E" and the
// message. It leaves with _exit so that nothing of the parent's state is flushed or destroyed.
[[noreturn]] void run_child(int reply_fd, const std::string& script, const std::string& url,
                            const std::string& host, const PacLimits& limits, std::optional<int64_t> now_ms) {
  signal(SIGXCPU, SIG_DFL);
  signal(SIGPIPE, SIG_IGN);
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  rlim_t cpu = static_cast<rlim_t>(limits.cpu_seconds > 0 ? limits.cpu_seconds : 1);
  rlimit cpu_limit{cpu, cpu + 1};
  setrlimit(RLIMIT_CPU, &cpu_limit);
  std::string answer, error;
  bool ok = evaluate_find_proxy_for_url(script, url, host, limits.heap_bytes, now_ms, answer, error);
  std::string reply = ok ? "A" + answer : "E" + error;
  if (reply.size() > kMaxReplyBytes) reply = ok ? "Ethe proxy script's answer is too long" : reply.substr(0, 1024);
  write_all(reply_fd, reply);
  _exit(0);
}

std::string child_failure(int status, bool timed_out, const PacLimits& limits) {
  if (timed_out) return "the proxy script did not answer within " + std::to_string(limits.wall_ms) + " ms";
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
    return "the proxy script used more than " + std::to_string(limits.cpu_seconds) + " s of processor time";
  if (WIFSIGNALED(status)) return "the proxy script's engine ended with signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) == kPacEngineFatalExit) return "the proxy script's engine failed";
  return "the proxy script gave no answer";
}

}  // namespace

bool run_pac_script(const std::string& script, const std::string& url, const std::string& host,
                    const PacLimits& limits, std::optional<int64_t> now_ms, std::string& answer,
                    std::string& error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot start the proxy script: ") + std::strerror(errno);
    return false;
  }
  pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start the proxy script: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) {
    ::close(fds[0]);
    run_child(fds[1], script, url, host, limits, now_ms);
  }
  ::close(fds[1]);

  std::string reply;
  bool timed_out = false, too_long = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.wall_ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;
    char buffer[4096];
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    reply.append(buffer, static_cast<size_t>(n));
    if (reply.size() > kMaxReplyBytes) {
      too_long = true;
      break;
    }
  }
  ::close(fds[0]);
  // The child has closed its end when it leaves; one that is still there is stopped now. The
  // pid stays ours until it is waited for, so the signal cannot reach another process.
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A reply counts only from a child that finished: one stopped while writing left it cut.
  bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;

  if (finished && !timed_out && !too_long && !reply.empty() && reply[0] == 'A') {
    answer = reply.substr(1);
    return true;
  }
  if (finished && !timed_out && !too_long && !reply.empty() && reply[0] == 'E') error = reply.substr(1);
  else if (too_long) error = "the proxy script's answer is too long";
  else error = child_failure(status, timed_out, limits);
  return false;
}

}  // namespace tabrix::net
