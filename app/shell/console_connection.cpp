#include "app/shell/console_connection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>

#include "app/command/processor_state.h"
#include "lang/command/execution_handler.h"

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
    : out_(out), err_(err), terminal_(terminal), previous_(status_sink()) {
  if (terminal_) {
    outBuffer_ = out_.rdbuf();
    errBuffer_ = err_.rdbuf();
    outWiping_ = std::make_unique<WipingBuffer>(*this, outBuffer_);
    errWiping_ = std::make_unique<WipingBuffer>(*this, errBuffer_);
    out_.rdbuf(outWiping_.get());
    err_.rdbuf(errWiping_.get());
  }
  SetStatusSink(this);
}

ConsoleStatusLine::~ConsoleStatusLine() {
  Wipe();
  SetStatusSink(previous_);
  if (outBuffer_) {
    out_.flush();
    out_.rdbuf(outBuffer_);
    err_.flush();
    err_.rdbuf(errBuffer_);
  }
}

void ConsoleStatusLine::SetText(const char* text, bool) {
  if (!terminal_) return;
  // MODE quiet: a running program leaves the status line alone.
  if (ExecutionHandler::ProgramRunning() && !program_display_verbose()) return;
  std::string shown = text ? text : "";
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

class ConsoleLogStream::TeeBuffer final : public std::streambuf {
public:
  TeeBuffer(std::streambuf* out, const std::string& folder) : out_(out) {
    struct stat st;
    if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      fd_ = ::open((folder + "/TabrixLog.out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
  ~TeeBuffer() override {
    if (fd_ >= 0) ::close(fd_);
  }

protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = static_cast<char>(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    Log(s, static_cast<size_t>(n));
    return out_->sputn(s, n);
  }
  int sync() override { return out_->pubsync(); }

private:
  void Log(const char* s, size_t n) {
    size_t done = 0;
    while (fd_ >= 0 && done < n) {
      const ssize_t w = ::write(fd_, s + done, n - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
  }
  std::streambuf* out_;
  int fd_ = -1;
};

ConsoleLogStream::ConsoleLogStream(std::ostream& out, const std::string& logFolder)
    : std::ostream(nullptr), buffer_(std::make_unique<TeeBuffer>(out.rdbuf(), logFolder)) {
  rdbuf(buffer_.get());
}

ConsoleLogStream::~ConsoleLogStream() {
  flush();
  rdbuf(nullptr);
}
