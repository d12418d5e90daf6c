#include "app/console/console_status_line.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string_view>
#include <utility>

#include "lang/command/execution_handler.h"
#include "lang/session_commands/processor_state.h"
#include "libs/common/text/text_layout.h"

namespace {

constexpr size_t kMaxColumns = 200;

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The text on one line of at most columns display columns: control characters, which would move
// the cursor, become blanks, and what does not fit is cut at a whole character.
std::string one_line(const std::string& text, size_t columns) {
  std::string line;
  size_t width = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t n = tabrix::common::utf8_char_length(text, at);
    const std::string_view c(text.data() + at, n);
    at += n;
    const bool control = n == 1 && (static_cast<unsigned char>(c[0]) < 32 || c[0] == 0x7F);
    const size_t w = control ? 1 : static_cast<size_t>(tabrix::common::char_display_width(c));
    if (width + w > columns) break;
    width += w;
    if (control) line += ' ';
    else line.append(c);
  }
  return line;
}

}  // namespace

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

ConsoleStatusLine::ConsoleStatusLine(std::ostream& out, std::ostream& err, bool terminal, Columns columns, Clock clock)
    : out_(out), err_(err), terminal_(terminal), columns_(std::move(columns)), clock_(std::move(clock)) {
  if (!clock_) clock_ = steady_seconds;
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

void ConsoleStatusLine::SetText(const std::string& text, bool immediate) {
  if (!terminal_) return;
  // MODE quiet: a running program leaves the status line alone.
  if (ExecutionHandler::ProgramRunning() && !program_display_verbose()) return;
  if (text.empty()) return Wipe();
  const double now = clock_();
  if (immediate || now - drawnAt_ >= kMinSeconds) {
    Draw(text, now);
    return;
  }
  waiting_ = true;
  waitingText_ = text;
}

void ConsoleStatusLine::Flush() {
  if (!terminal_ || !waiting_) return;
  const double now = clock_();
  if (now - drawnAt_ >= kMinSeconds) Draw(std::string(waitingText_), now);
}

void ConsoleStatusLine::Draw(const std::string& text, double now) {
  waiting_ = false;
  waitingText_.clear();
  // The last column stays free: a line that fills the terminal moves the cursor to the next one.
  const int columns = columns_ ? columns_() : 0;
  const size_t room = columns > 1 ? std::min(kMaxColumns, static_cast<size_t>(columns - 1)) : kMaxColumns;
  const std::string shown = one_line(text, room);
  if (shown_ && shown == shownText_) return;
  out_.flush();
  const std::string line = "\r" + shown + "\x1b[K";
  errBuffer_->sputn(line.data(), static_cast<std::streamsize>(line.size()));
  errBuffer_->pubsync();
  shown_ = true;
  shownText_ = shown;
  drawnAt_ = now;
}

void ConsoleStatusLine::Wipe() {
  waiting_ = false;
  waitingText_.clear();
  if (!terminal_ || !shown_) return;
  shown_ = false;
  shownText_.clear();
  static const char wipe[] = "\r\x1b[K";
  errBuffer_->sputn(wipe, sizeof wipe - 1);
  errBuffer_->pubsync();
}
