#pragma once
// Markdown: tables as pipe tables with an alignment row, texts as fenced code blocks.
#include <set>

#include "output/filters/output_filter.h"

class MDFilter final : public OutputFilter {
public:
  const char* Extension() const override { return "md"; }
  const char* ClipboardFormat() const override { return "MD Format"; }
  int WriteTable(Spool& spool, Table& table, const TableRange& range) override;
  int WriteTextBlock(Spool& spool, const std::string& text, bool proportional, bool centred) override;
  int WriteTextLines(Spool& spool, const std::vector<std::string>& lines) override;
  int WriteGraph(Spool& spool, Graph& graph, double scale) override { return WriteGraphImage(spool, graph, scale); }
  // The graph as a companion image of the "MD Graph File Type" setting, then its image link.
  int WriteGraphImage(Spool& spool, Graph& graph, double scale);
  void WriteImageLink(Spool& spool, const std::string& relativePath);
  // Base of companion file names; empty: the object's name.
  void SetBaseName(const std::string& name) { baseName_ = name; }
  void WriteValue(Spool& spool, const OutputValue& value, bool firstInRow) override {
    WriteDelimitedValue(spool, value, firstInRow, '|');
  }
  void EndRow(Spool& spool) override { spool.Puts("\n"); }

protected:
  std::string QuoteText(const std::string& text) const override;

private:
  // A text object ends with its closing fence and no line end; what follows starts a new line,
  // or the fence would not close.
  void EndFenceLine(Spool& spool);
  bool fenceLineOpen_ = false;
  std::string baseName_;
  std::set<std::string> images_;  // companion files of this document
};

// A cell text safe inside a pipe table: "|" and "\" escaped, line breaks as <br>.
std::string markdown_cell(const std::string& text);
