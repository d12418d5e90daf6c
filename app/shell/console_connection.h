#pragma once
// The console connection of the terminal program: the status line drawn in place on a terminal's
// standard error, and the console writer that prints text and keeps a copy of it in
// "TabrixLog.out" in the settings folder.
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/ui/status_sink.h"

// While it lives it is the status line. On a terminal each text replaces the previous one on
// the last line, and text written to out or err first wipes it; elsewhere status texts are not shown
// (so piped output stays unchanged).
class ConsoleStatusLine final : public StatusSink {
public:
  ConsoleStatusLine(std::ostream& out, std::ostream& err, bool terminal);
  ~ConsoleStatusLine();
  ConsoleStatusLine(const ConsoleStatusLine&) = delete;
  ConsoleStatusLine& operator=(const ConsoleStatusLine&) = delete;

  void SetText(const char* text, bool immediate) override;
  // Wipes the shown text so that other output starts on a clean line.
  void Wipe();

private:
  class WipingBuffer;
  std::ostream& out_;
  std::ostream& err_;
  bool terminal_;
  bool shown_ = false;
  StatusSink* previous_;
  std::unique_ptr<WipingBuffer> outWiping_, errWiping_;
  std::streambuf* outBuffer_ = nullptr;
  std::streambuf* errBuffer_ = nullptr;
};

// The console writer of the command-line switches: what is written to it goes to out and is
// appended to "TabrixLog.out" in logFolder when that folder exists (the file is created
// owner-only).
class ConsoleLogStream final : public std::ostream {
public:
  ConsoleLogStream(std::ostream& out, const std::string& logFolder);
  ~ConsoleLogStream() override;

private:
  class TeeBuffer;
  std::unique_ptr<TeeBuffer> buffer_;
};
