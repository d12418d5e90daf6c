#pragma once
// ClipboardTextReader: a table read out of text from the clipboard (a paste into a table):
// finds the field delimiter when asked, splits lines into fields, with quotes, and works out how
// many series and observations the text holds and whether its first record holds names.
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/clipboard_value_analyser.h"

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

  // Series run along lines (the first field of a line is its name) rather than down columns.
  void SetByRows(bool byRows) { byRows_ = byRows; }
  // Reads the whole text: the series and records it holds (at most recordLimit records feed
  // the value analysers; 0 for all), threshold the share of values that settles a series'
  // kind, and the kind of its first record (the first line, or the first field of every line
  // by rows) under headerMode 0, 1 or 2: 0 data; 1 some field that is no value; 2 all names;
  // 3 names over the data columns (a leading empty or label position allowed); 4 otherwise.
  // Mode 0 answers 0 or 1 only; mode 2 never 0 or 1. Trailing series without values are
  // dropped (the first stays).
  void Analyse(int headerMode, int recordLimit, double threshold);
  int RecordCount() const { return records_; }
  int SeriesCount() const { return series_; }
  int HeaderKind() const { return header_; }
  // The analyser of a series after Analyse; null outside the series.
  const ClipboardValueAnalyser* Analyser(int series) const;
  // The next field read through its series' analyser; false (and NA) when it is no value of
  // the series or there is no analyser; false without a field.
  bool NumberField(double& value);

private:
  std::vector<std::string> FirstRecord();
  int FieldSeries() const { return byRows_ ? line_ : field_; }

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
  int line_ = 0;
  bool byRows_ = false;
  std::vector<ClipboardValueAnalyser> analysers_;
  int records_ = 0, series_ = 0, header_ = 0;
  bool endOfLine_ = false;
};
