#pragma once
// Tab-separated plain text: the clipboard's plain form, text spool files and text saves.
#include "libs/common/text/text_layout.h"
#include "output/filters/output_filter.h"

class TextFilter : public OutputFilter {
public:
  const char* Extension() const override { return "txt"; }
  const char* ClipboardFormat() const override { return "text/plain"; }
  int WriteTable(Spool& spool, Table& table, const TableRange& range) override;
  int WriteTextBlock(Spool& spool, const std::string& text, bool proportional, bool centred) override;
  int WriteTextLines(Spool& spool, const std::vector<std::string>& lines) override;
  void WriteValue(Spool& spool, const OutputValue& value, bool firstInRow) override {
    WriteDelimitedValue(spool, value, firstInRow, Separator());
  }
  void EndRow(Spool& spool) override { spool.Puts(tabrix::common::kTextLineEnd); }

protected:
  virtual char Separator() const { return '\t'; }
  // The plain-text form repeats the header row and column of a selection; CSV does not.
  virtual bool WritesHeaders() const { return true; }
};

// Space-separated plain text (the space-delimited save type of tables and matrices).
class SpaceTextFilter final : public TextFilter {
protected:
  char Separator() const override { return ' '; }
};
