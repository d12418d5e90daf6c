#pragma once
// Runs the tabrix program once as a child process and collects what it printed.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tabrix::e2e {

struct ProgramRun {
  std::filesystem::path executable;
  std::vector<std::string> arguments;
  std::filesystem::path folder;  // the current folder of the child
  std::filesystem::path input;   // its standard input
  std::filesystem::path output;  // where its standard output goes
  std::filesystem::path errors;  // where its standard error goes
  std::vector<std::pair<std::string, std::string>> environment;  // set on top of ours
};

struct ProgramResult {
  bool exited = false;  // false: killed by a signal
  int status = 0;       // the exit status, or the signal
};

// Throws std::system_error when the child cannot be started.
ProgramResult run_program(const ProgramRun& run);

}  // namespace tabrix::e2e
