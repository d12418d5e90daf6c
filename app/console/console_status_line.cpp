#include "app/console/console_status_line.h"

#include <ostream>

#include "lang/command/execution_handler.h"
#include "lang/session_commands/processor_state.h"

// Passes everything to the stream's own buffer, wiping the status line before the first
// character that follows a shown status text.
class ConsoleStatusLine::WipingBuffer final : public std::streambuf {
public:
  WipingBuffer(ConsoleStatusLine& owner, std::streambuf* target) : owner_(owner), target_(target) {}

protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    owner_.Wipe();
    return target_->sputc(static_cast<char>(c));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    owner_.Wipe();
    return target_->sputn(s, n);
  }
  int sync() override { return target_->pubsync(); }

private:
  ConsoleStatusLine& owner_;
  std::streambuf* target_;
};

ConsoleStatusLine::ConsoleStatusLine(std::ostream& out, std::ostream& err, bool terminal)
    : out_(out), err_(err), terminal_(terminal) {
  if (terminal_) {
    outBuffer_ = out_.rdbuf();
    errBuffer_ = err_.rdbuf();
    outWiping_ = std::make_unique<WipingBuffer>(*this, outBuffer_);
    errWiping_ = std::make_unique<WipingBuffer>(*this, errBuffer_);
    out_.rdbuf(outWiping_.get());
    err_.rdbuf(errWiping_.get());
  }
}

ConsoleStatusLine::~ConsoleStatusLine() {
  Wipe();
  if (outBuffer_) {
    out_.flush();
    out_.rdbuf(outBuffer_);
    err_.flush();
    err_.rdbuf(errBuffer_);
  }
}

void ConsoleStatusLine::SetText(const std::string& text) {
  if (!terminal_) return;
  // MODE quiet: a running program leaves the status line alone.
  if (ExecutionHandler::ProgramRunning() && !program_display_verbose()) return;
  std::string shown = text;
  if (shown.empty()) return Wipe();
  // One terminal line: control characters would move the cursor.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  if (shown.size() > 200) shown.resize(200);
  out_.flush();
  const std::string line = "\r" + shown + "\x1b[K";
  errBuffer_->sputn(line.data(), static_cast<std::streamsize>(line.size()));
  errBuffer_->pubsync();
  shown_ = !shown.empty();
}

void ConsoleStatusLine::Wipe() {
  if (!terminal_ || !shown_) return;
  shown_ = false;
  static const char wipe[] = "\r\x1b[K";
  errBuffer_->sputn(wipe, sizeof wipe - 1);
  errBuffer_->pubsync();
}
