/*
 * Starts a program with its streams redirected to files, waits for it and reports how it ended.
 * The parent opens the files and builds the argument and environment arrays, the child only
 * switches folder and streams before execve, and the parent then closes its copies and waits.
 */
#include "tests/e2e/runner/program_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace tabrix::e2e {

namespace {

[[noreturn]] void throw_errno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

int open_or_throw(const std::filesystem::path& path, int flags) {
  // O_CLOEXEC closes these descriptors at execve, while the copies dup2 makes on 0, 1 and 2 stay
  // open.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) throw_errno("cannot open " + path.string());
  return fd;
}

}  // namespace

ProgramResult run_program(const ProgramRun& run) {
  // Everything the child needs is prepared before the fork: after it, only async-signal-safe calls.
  const int in = open_or_throw(run.input, O_RDONLY);
  const int out = open_or_throw(run.output, O_WRONLY | O_CREAT | O_TRUNC);
  const int err = open_or_throw(run.errors, O_WRONLY | O_CREAT | O_TRUNC);
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v) variables.emplace_back(*v);
  for (const auto& [name, value] : run.environment) {
    // Removes the inherited value so the name occurs once. The "=" in the prefix spares longer
    // names: "PWD=" does not match "PWD2=x".
    std::erase_if(variables, [&name](const std::string& v) { return v.starts_with(name + "="); });
    variables.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  // These pointers lead into the strings, so `variables` must not change from here on.
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> words{run.executable.string()};
  words.insert(words.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw_errno("fork");
  if (pid == 0) {
    // A failure here or in execve reaches the parent as exit status 127.
    if (::chdir(run.folder.c_str()) != 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
      ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in);
  ::close(out);
  ::close(err);
  int status = 0;
  // A signal handled by the parent can interrupt the wait, which is then repeated.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw_errno("waitpid");
  if (WIFSIGNALED(status)) return {false, WTERMSIG(status)};
  return {true, WEXITSTATUS(status)};
}

}  // namespace tabrix::e2e
