#pragma once
// ClipboardTextReader: a table read out of text from the clipboard (a paste into a table):
// finds the field delimiter when asked and splits lines into fields, with quotes.
#include <string>
#include <string_view>

enum DelimiterType : int {
  kDelimNone = 0,       // the whole line is one field
  kDelimComma = 1,
  kDelimSemicolon = 2,
  kDelimTab = 3,
  kDelimBlanks = 4,     // blanks and tabs; a run is one separator
  kDelimMultiBlank = 5, // two or more blanks or tabs separate
  kDelimAny = 6,        // any of " \t,:;/\|!"
  kDelimDetect = 7,
};

class ClipboardTextReader {
public:
  // The text of the host's clipboard; csv: it came in the "CSV" format (comma by default, else
  // tab).
  ClipboardTextReader();
  ClipboardTextReader(std::string text, bool csv);

  // Sets the delimiters of a type; kDelimDetect picks one from the text.
  void SetDelimiterType(int type);
  int DelimiterType() const { return type_; }
  static int DetectDelimiter(std::string_view text);

  void Rewind();
  // The next field of the line (trimmed, quotes dropped); false when the line has no more.
  bool NextField(std::string& field);
  // Moves to the next line; false at the end of the text.
  bool NextLine();
  void SkipRestOfLine();

private:
  bool AtLineEnd(size_t p) const { return p >= text_.size() || text_[p] == '\r' || text_[p] == '\n' || text_[p] == 0; }
  bool IsSeparator(char c) const { return separators_.find(c) != std::string::npos; }
  bool IsSkip(char c) const { return skip_.find(c) != std::string::npos; }

  std::string text_;
  bool csv_ = false;
  int type_ = kDelimTab;
  std::string separators_, skip_;
  bool multiBlank_ = false;
  size_t pos_ = 0;
  int field_ = 0;
  bool endOfLine_ = false;
};
