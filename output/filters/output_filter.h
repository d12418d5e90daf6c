#pragma once
// The output filter interface: one object per document that turns tables and texts into one
// format and writes it into a spool. Callers create the spool and the filter, set the filter's
// options, begin (or reopen) the document, write objects, end the document, then destroy both.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/filters/spool_buffer.h"

class Graph;
class Table;
class nobject;

// Format codes shared by every caller of the filters.
enum OutputFormat : int {
  kFormatText = 1,
  kFormatRtf = 2,
  kFormatHtml = 3,
  kFormatCsv = 4,
  kFormatEnhMetafile = 5,
  kFormatPdf = 6,
  kFormatXlTable = 7,
  kFormatLatex = 8,
  kFormatPng = 9,
  kFormatBmp = 10,
  kFormatGif = 11,
  kFormatJpeg = 12,
  kFormatMarkdown = 13,
  kFormatXlsx = 14,
};

// Value types of the cell-by-cell writer.
enum ValueType : int {
  kValueEmpty = 0,
  kValueText = 2,
  kValueBool = 4,
  kValueInt = 5,
  kValueNumber = 6,
  kValueDate = 7,
  kValueMissing = 8,
};

// The arguments of one table write.
struct TableRange {
  int firstRow = 0, rowCount = 0, firstCol = 0, colCount = 0;
  bool rawNumbers = false;
  bool keepFormatting = false;
  bool applyScale = false;
  double scale = 1.0;
  const std::string* naText = nullptr;  // null: each cell's own text for a missing value
  bool withHeaders = false;
};

// One value of WriteValue.
struct OutputValue {
  int type = kValueEmpty;
  std::string text;
  int integer = 0;
  double number = 0;
};

class OutputFilter {
public:
  virtual ~OutputFilter() = default;
  // A new filter for a format code, or null for codes this build cannot write.
  static std::unique_ptr<OutputFilter> Create(int code);

  virtual const char* Extension() const = 0;
  // The clipboard format name (empty for none); the UI host maps names to its own formats.
  virtual const char* ClipboardFormat() const { return ""; }
  virtual void BeginDocument(Spool& spool) {}
  // Text formats end a memory spool with a zero byte.
  virtual void EndDocument(Spool& spool);
  virtual void ReopenDocument(Spool& spool) {}
  virtual int WriteTable(Spool& spool, Table& table, const TableRange& range) { return 0; }
  virtual int WriteTextBlock(Spool& spool, const std::string& text, bool proportional, bool centred) { return 0; }
  // A graph at the scale that the custom graph size applies; 1 when written, 0 when the format
  // carries no pictures or the picture could not be made (its error reported).
  virtual int WriteGraph(Spool& spool, Graph& graph, double scale) { return 0; }
  // A text object's lines (line mode 0 turns tabs into blanks; without keepBlank blank lines are
  // left out), written by WriteTextLines unless the format sizes them itself.
  virtual int WriteTextObject(Spool& spool, nobject& text, double scale, int lineMode, bool keepBlank);
  // Writes the lines of a text (a text object's contents).
  virtual int WriteTextLines(Spool& spool, const std::vector<std::string>& lines) { return 0; }
  virtual void WriteBreak(Spool& spool) {}
  virtual void BeginBlock(Spool& spool, int rows, int columns) {}
  virtual void WriteValue(Spool& spool, const OutputValue& value, bool firstInRow) {}
  virtual void EndRow(Spool& spool) {}

protected:
  // The value writer of the delimited formats: separator, then the value's text.
  void WriteDelimitedValue(Spool& spool, const OutputValue& value, bool firstInRow, char separator);
  virtual std::string QuoteText(const std::string& text) const { return text; }

  const std::string* naText_ = nullptr;
  bool rawNumbers_ = false;
};

// A number in general form with as many significant digits as it needs (at most 17); "NA" for
// the missing value, infinities and every NaN.
std::string general_number_text(double x);
