#pragma once
// The console's status line: drawn in place on a terminal's standard error. On a terminal each
// text replaces the previous one on the last line, and text written to out or err first wipes
// it; elsewhere status texts are not shown (so piped output stays unchanged).
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

class ConsoleStatusLine final {
public:
  ConsoleStatusLine(std::ostream& out, std::ostream& err, bool terminal);
  ~ConsoleStatusLine();
  ConsoleStatusLine(const ConsoleStatusLine&) = delete;
  ConsoleStatusLine& operator=(const ConsoleStatusLine&) = delete;

  void SetText(const std::string& text);
  // Wipes the shown text so that other output starts on a clean line.
  void Wipe();

private:
  class WipingBuffer;
  std::ostream& out_;
  std::ostream& err_;
  bool terminal_;
  bool shown_ = false;
  std::unique_ptr<WipingBuffer> outWiping_, errWiping_;
  std::streambuf* outBuffer_ = nullptr;
  std::streambuf* errBuffer_ = nullptr;
};
