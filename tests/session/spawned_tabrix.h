#pragma once
// The built tabrix started as a child process in a folder of its own, with its settings there
// too: on pipes (commands on standard input, output into files) or on a pseudo-terminal, as a
// user at a terminal has it.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class SpawnedTabrix {
public:
  // A fresh folder: work/ (the current folder), settings/ (TABRIX_CONFIG_DIR).
  explicit SpawnedTabrix(const std::string& name);
  ~SpawnedTabrix();  // ends a child still running

  const std::filesystem::path& Work() const { return work_; }
  const std::filesystem::path& Settings() const { return settings_; }
  void WriteFile(const std::string& name, const std::string& text) const;

  // Standard input holds input (then its end), standard output and error go to files.
  void StartPiped(const std::vector<std::string>& args, const std::string& input);
  // Standard input, output and error are one pseudo-terminal.
  void StartTerminal(const std::vector<std::string>& args);

  // Waits until the file appears in the work folder (a program made it); false on timeout.
  bool WaitForFile(const std::string& name, std::chrono::seconds timeout) const;
  void Signal(int signal) const;
  // Types at the terminal.
  void Type(const std::string& keys) const;
  // Reads the terminal until its output (since the start) holds text; false on timeout.
  bool WaitForOutput(const std::string& text, std::chrono::seconds timeout);
  // Reads the terminal until output after position `from` holds text; false on timeout.
  bool WaitForOutputAfter(size_t from, const std::string& text, std::chrono::seconds timeout);
  const std::string& TerminalOutput() const { return terminal_; }

  // Waits for the end: true with the exit status, false when the child was killed by a signal
  // or did not end in time (it is then killed).
  bool WaitForExit(std::chrono::seconds timeout, int& status);
  std::string Output() const;  // standard output of a piped run
  std::string Errors() const;  // standard error of a piped run

private:
  void Exec(const std::vector<std::string>& args) const;
  void Drain(int milliseconds);

  std::filesystem::path root_, work_, settings_;
  pid_t pid_ = -1;
  int terminal_fd_ = -1;
  std::string terminal_;
};
