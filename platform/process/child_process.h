#pragma once
// The process port: another program started directly from its words (no shell reads them a
// second time), either sharing the terminal or with its standard output and error captured and
// its input empty. The caller waits in slices, so that it can check for a user break between
// them, or leaves the program running; programs left running are reaped when the next one starts.
#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
public:
  ChildProcess() = default;
  // A program still running is left to run (reaped later); the pipes are closed.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the program (words[0], looked up on the PATH) in folder (empty: the current one).
  // False with the system's reason in why.
  bool Start(const std::vector<std::string>& words, const std::string& folder, bool capture, std::string& why);
  // Waits up to the given milliseconds, collecting captured output meanwhile; true once there is
  // nothing more to wait for: the program ended (Ended(), its output complete) or is no longer
  // a child of this process.
  bool Wait(int milliseconds);
  // Leaves a running program to run: it is reaped when a later program starts.
  void Detach();

  bool Ended() const { return ended_; }
  // The exit code of an ended program; 128 + the signal's number when a signal ended it.
  int ExitCode() const { return exitCode_; }
  const std::string& Output() const { return output_; }
  const std::string& Errors() const { return errors_; }

private:
  void Drain();
  void ClosePipes();

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  bool ended_ = false;
  int exitCode_ = 0;
  std::string output_, errors_;
};

// The user's shell (SHELL, else /bin/sh).
std::string user_shell();
