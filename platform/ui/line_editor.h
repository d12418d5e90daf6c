#pragma once
// Port of the terminal command window: reads one typed line at a time with a prompt, with line
// editing and recall of earlier lines where the terminal allows it. The terminal form edits
// through libedit; the stream form reads plain lines (piped input and tests).
#include <iosfwd>
#include <memory>
#include <string>

class LineEditor {
public:
  virtual ~LineEditor() = default;
  // Shows the prompt and reads one line, without its line break; false at the end of input.
  virtual bool ReadLine(const std::string& prompt, std::string& line) = 0;
  // Offers the line for recall, newest last; the editor keeps at most the bound it was made with.
  virtual void AddHistory(const std::string& line) = 0;
};

// The terminal form over libedit, recalling up to historySize lines; null when standard input
// is no terminal.
std::unique_ptr<LineEditor> make_terminal_line_editor(int historySize);

// Plain lines from a stream; a CR before the line break is dropped. With a prompt stream the
// prompt is written there before each read.
class StreamLineEditor final : public LineEditor {
public:
  explicit StreamLineEditor(std::istream& in, std::ostream* promptOut = nullptr) : in_(in), promptOut_(promptOut) {}
  bool ReadLine(const std::string& prompt, std::string& line) override;
  void AddHistory(const std::string&) override {}

private:
  std::istream& in_;
  std::ostream* promptOut_;
};
