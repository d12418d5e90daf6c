#pragma once
// The console connection of the command-line switches.
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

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
