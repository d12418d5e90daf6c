#pragma once
// The console's status line: drawn in place on a terminal's standard error. On a terminal each
// text replaces the previous one on the last line, and text written to out or err first wipes
// it; elsewhere status texts are not shown (so piped output stays unchanged).
//
// Programs and loops may set a text on every step, so a new text is drawn at once only when the
// last one has stood for a while; otherwise it waits and the latest waiting text is drawn by the
// next text or break check after that time. A text is cut to the terminal's width, so that the
// carriage return always reaches its start.
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

class ConsoleStatusLine final {
public:
  // Seconds of a steady clock.
  using Clock = std::function<double()>;
  // The terminal's columns; 0 when unknown.
  using Columns = std::function<int()>;
  // The shortest time a drawn text stands before the next replaces it.
  static constexpr double kMinSeconds = 0.25;

  ConsoleStatusLine(std::ostream& out, std::ostream& err, bool terminal, Columns columns = {}, Clock clock = {});
  ~ConsoleStatusLine();
  ConsoleStatusLine(const ConsoleStatusLine&) = delete;
  ConsoleStatusLine& operator=(const ConsoleStatusLine&) = delete;

  // immediate: draw now, whatever the time since the last text.
  void SetText(const std::string& text, bool immediate = false);
  // Draws the waiting text once the last one has stood long enough.
  void Flush();
  // Wipes the shown text (and drops a waiting one) so that other output starts on a clean line.
  void Wipe();

private:
  class WipingBuffer;
  void Draw(const std::string& text, double now);

  std::ostream& out_;
  std::ostream& err_;
  bool terminal_;
  Columns columns_;
  Clock clock_;
  bool shown_ = false;
  std::string shownText_;
  bool waiting_ = false;
  std::string waitingText_;
  double drawnAt_ = -1e300;
  std::unique_ptr<WipingBuffer> outWiping_, errWiping_;
  std::streambuf* outBuffer_ = nullptr;
  std::streambuf* errBuffer_ = nullptr;
};
