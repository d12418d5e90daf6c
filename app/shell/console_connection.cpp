/*
 * An output stream whose buffer copies what it is given to a log file and then to the wrapped
 * stream's buffer; it keeps no characters itself.
 */
#include "app/shell/console_connection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>

class ConsoleLogStream::TeeBuffer final : public std::streambuf {
public:
  TeeBuffer(std::streambuf* out, const std::string& folder) : out_(out) {
    struct stat st;
    // If the folder is missing or the open fails, fd_ stays negative and Log does nothing.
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
    // Only this result reaches the stream, so a failed log write does not put it into an error
    // state.
    return out_->sputn(s, n);
  }
  int sync() override { return out_->pubsync(); }

private:
  void Log(const char* s, size_t n) {
    size_t done = 0;
    // write may accept only part of the block, so the rest is retried; an error drops it.
    while (fd_ >= 0 && done < n) {
      const ssize_t w = ::write(fd_, s + done, n - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
  }
  // Not owned: the wrapped stream's buffer must outlive this one.
  std::streambuf* out_;
  int fd_ = -1;
};

ConsoleLogStream::ConsoleLogStream(std::ostream& out, const std::string& logFolder)
    : std::ostream(nullptr), buffer_(std::make_unique<TeeBuffer>(out.rdbuf(), logFolder)) {
  // The base is built before buffer_ exists, so it starts with a null buffer and badbit set; rdbuf
  // installs the buffer and clears that state.
  rdbuf(buffer_.get());
}

ConsoleLogStream::~ConsoleLogStream() {
  flush();
  rdbuf(nullptr);
}
