#pragma once
// Markdown: tables as pipe tables with an alignment row, texts as fenced code blocks.
#include "output/filters/output_filter.h"

class MDFilter final : public OutputFilter {
public:
  const char* Extension() const override { return "md"; }
  const char* ClipboardFormat() const override { return "MD Format"; }
  int WriteTable(Spool& spool, Table& table, const TableRange& range) override;
  int WriteTextBlock(Spool& spool, const std::string& text, bool proportional, bool centred) override;
  int WriteTextLines(Spool& spool, const std::vector<std::string>& lines) override;
  void WriteValue(Spool& spool, const OutputValue& value, bool firstInRow) override {
    WriteDelimitedValue(spool, value, firstInRow, '|');
  }
  void EndRow(Spool& spool) override { spool.Puts("\r\n"); }

protected:
  std::string QuoteText(const std::string& text) const override;
};

// A cell text safe inside a pipe table: "|" and "\" escaped, line breaks as <br>.
std::string markdown_cell(const std::string& text);
