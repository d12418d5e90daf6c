#pragma once
// RTF: tables as RTF table rows with fonts, colours, borders and merged cells; texts as
// paragraphs. Text is escaped so that backslashes and braces reach the reader as characters.
#include "output/filters/output_filter.h"

class RTFFilter final : public OutputFilter {
public:
  const char* Extension() const override { return "rtf"; }
  const char* ClipboardFormat() const override { return "Rich Text Format"; }
  void BeginDocument(Spool& spool) override;
  // The full document header of spool files: the prologue, the font table of the table, editor,
  // dialog and fixed fonts, and the colour table that text blocks refer to.
  void WriteFileHeader(Spool& spool);
  void EndDocument(Spool& spool) override;
  // Moves back before the final brace so that what follows replaces it.
  void ReopenDocument(Spool& spool) override;
  int WriteTable(Spool& spool, Table& table, const TableRange& range) override;
  int WriteTextBlock(Spool& spool, const std::string& text, bool proportional, bool centred) override;
  int WriteTextLines(Spool& spool, const std::vector<std::string>& lines) override;
  // The lines in the editor font at its size times the scale.
  int WriteTextObject(Spool& spool, nobject& text, double scale, int lineMode, bool keepBlank) override;
  // The graph as an embedded enhanced metafile of its own size (times the scale for the custom
  // graph size); 0 when the metafile could not be made.
  int WriteGraph(Spool& spool, Graph& graph, double scale) override;
  void WriteBreak(Spool& spool) override { WriteTextBlock(spool, "", false, false); }

private:
  void WriteLines(Spool& spool, const std::vector<std::string>& lines, double scale);
  void WriteRow(Spool& spool, Table& table, int row, const std::vector<int>& columns, int pass, double scale);
  std::vector<int> palette_;  // colour-table numbers 3 + p hold these colours
  int charWidth_ = 0, charHeight_ = 0;
  bool keepFormatting_ = false;
};

// Escapes text for RTF: "\", "{" and "}" get a backslash, characters from 128 up become \uN?.
std::string rtf_escape(const std::string& text);
// The opening of an embedded enhanced metafile of the size in inches, with the scale words of the
// graph size; the file's bytes in hexadecimal and "}" follow.
std::string rtf_picture_header(double widthInches, double heightInches, int graphSize);
// The word-processor link over DDE has no form on this system: raises error 998 and returns 0.
int WordProcessorTransfer(const std::string& document);
