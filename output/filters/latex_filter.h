#pragma once
// LaTeX source: tables as tabular environments inside table floats, texts as verbatim blocks,
// optionally a whole document with a preamble.
#include <set>

#include "output/filters/output_filter.h"

class TeXFilter final : public OutputFilter {
public:
  const char* Extension() const override { return "tex"; }
  const char* ClipboardFormat() const override { return "TEX Format"; }
  void BeginDocument(Spool& spool) override;
  void EndDocument(Spool& spool) override;
  void ReopenDocument(Spool& spool) override;
  int WriteTable(Spool& spool, Table& table, const TableRange& range) override;
  int WriteTextBlock(Spool& spool, const std::string& text, bool proportional, bool centred) override;
  int WriteTextLines(Spool& spool, const std::vector<std::string>& lines) override;
  int WriteGraph(Spool& spool, Graph& graph, double scale) override { return WriteGraphImage(spool, graph, scale); }
  // The graph as a companion file of the "TeX Graph File Type" setting, then its figure block.
  int WriteGraphImage(Spool& spool, Graph& graph, double scale);
  // A figure float that includes the companion file at its relative path.
  void WriteFigureBlock(Spool& spool, const std::string& relativePath);
  void WriteValue(Spool& spool, const OutputValue& value, bool firstInRow) override {
    WriteDelimitedValue(spool, value, firstInRow, '&');
  }
  void EndRow(Spool& spool) override { spool.Puts("\\\\\n"); }

  void SetFullDocument(bool on) { fullDocument_ = on; }
  void SetSideways(bool on) { sideways_ = on; }
  // The preamble's time stamp; tests fix it.
  void SetTimeStamp(const std::string& text) { stamp_ = text; }
  // Base of companion file names (the document's name without folder and extension); empty: the
  // object's name.
  void SetBaseName(const std::string& name) { baseName_ = name; }

protected:
  std::string QuoteText(const std::string& text) const override;

private:
  int WriteCell(Spool& spool, Table& table, int row, size_t index, const std::vector<int>& columns);
  bool fullDocument_ = false;
  bool sideways_ = false;
  std::string stamp_;
  std::string baseName_;
  std::set<std::string> images_;  // companion files of this document
};

// Escapes LaTeX's special characters; in numeric cells the text symbols are wrapped in \text{}.
std::string latex_escape(const std::string& text, bool mathMode);
// The line that includes a saved LaTeX file.
std::string TeXInputLine(const std::string& baseName);
