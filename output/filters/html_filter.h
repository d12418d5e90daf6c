#pragma once
// HTML 4.01 Transitional: a style sheet of classes for alignment, borders, indents and the
// table's colours, then the table with fonts inline. Texts are escaped to pure ASCII.
#include "output/filters/output_filter.h"

class HtmlFilter final : public OutputFilter {
public:
  const char* Extension() const override { return "html"; }
  const char* ClipboardFormat() const override { return "HTML Format"; }
  void BeginDocument(Spool& spool) override;
  void EndDocument(Spool& spool) override;
  int WriteTable(Spool& spool, Table& table, const TableRange& range) override;
  int WriteTextBlock(Spool& spool, const std::string& text, bool proportional, bool centred) override;
  int WriteTextLines(Spool& spool, const std::vector<std::string>& lines) override;

private:
  // Text before any table goes into the body: the head is closed first.
  void CloseHead(Spool& spool);
  void WriteRow(Spool& spool, Table& table, int row, int nextRow, const std::vector<int>& columns, int unit);
  int WriteCell(Spool& spool, Table& table, int row, int nextRow, size_t index, const std::vector<int>& columns);

  bool headOpen_ = false;
  double scale_ = 1.0;
  std::vector<int> indents_;
};

// Escapes a UTF-8 text: characters from 128 up as numeric references, tabs as four non-breaking
// spaces, markup characters as entities; leading or trailing blanks as non-breaking spaces when
// asked. Invalid UTF-8 writes nothing.
std::string html_escape(const std::string& text, bool leadingBlanks, bool trailingBlanks);
