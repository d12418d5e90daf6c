#pragma once
// For the tests that read our output back: a file's bytes, and the output of another program
// run on it.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The command's standard output; its exit status (-1 when it could not start) in status.
inline std::string command_output(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  status = pclose(p);
  return out;
}

// True when the program is installed (the readers that the tests call are optional).
inline bool have_program(const std::string& name) {
  int status = 0;
  command_output("command -v " + name + " >/dev/null 2>&1", status);
  return status == 0;
}

// The page count that pdfinfo reads, or -1.
inline int pdf_page_count(const std::string& path) {
  int status = 0;
  const std::string info = command_output("pdfinfo " + path + " 2>&1", status);
  const size_t at = info.find("Pages:");
  return status == 0 && at != std::string::npos ? std::stoi(info.substr(at + 6)) : -1;
}
