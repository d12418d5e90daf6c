#pragma once
// Debian's python3 for the tests that check written files with other programs' readers: whether a
// module is there, and the output of a script run from a file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tabrixio_test {

inline bool have_python_module(const char* module) {
  if (!std::filesystem::exists("/usr/bin/python3")) return false;
  const std::string command = std::string("/usr/bin/python3 -c 'import ") + module + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// What the script printed, errors included. It is written to script_path first, which must be
// the caller's own: test cases run as parallel processes.
inline std::string run_python_script(const std::string& script, const std::string& script_path) {
  std::ofstream(script_path, std::ios::binary) << script;
  std::string out;
  if (std::FILE* p = popen(("/usr/bin/python3 " + script_path + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  std::filesystem::remove(script_path);
  return out;
}

}  // namespace tabrixio_test
