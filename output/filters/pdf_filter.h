#pragma once
// PDF through PDFInfo. Without a page setup each table, graph or text gets a page of its own
// size. With a page setup the document has pages of that size and objects flow down them from a
// cursor: tables continue on the next page row by row, graphs are fitted to the page, text lines
// are wrapped at the right margin. Graphs are drawn as vector drawings with their texts.
#include <memory>

#include "output/filters/output_filter.h"
#include "output/filters/pdf_info.h"

// Page size and margins in inches.
struct PdfPageSetup {
  double width = 8.5, height = 11;
  double left = 0.5, right = 0.5, top = 0.5, bottom = 0.5;
  bool landscape = false;  // swaps width and height
};

class PDFFilter final : public OutputFilter {
public:
  static constexpr int kUnitsPerInch = 96;  // device units; the page is drawn in points
  PDFFilter();
  const char* Extension() const override { return ".pdf"; }
  // With a page setup: starts the first page.
  void BeginDocument(Spool& spool) override;
  void EndDocument(Spool& spool) override;
  int WriteTable(Spool& spool, Table& table, const TableRange& range) override;
  int WriteGraph(Spool& spool, Graph& graph, double scale) override;
  int WriteTextBlock(Spool& spool, const std::string& text, bool proportional, bool centred) override;
  int WriteTextLines(Spool& spool, const std::vector<std::string>& lines) override;
  // Page margins in inches around each object (pages of their own size).
  void SetMargin(double inches) { margin_ = inches; }

  // ---- flowing pages ----
  void SetPageSetup(const PdfPageSetup& setup);
  bool Paged() const { return paged_; }
  // The writable rectangle of a page, in device units from the page's top left.
  int PageLeft() const { return left_; }
  int PageRight() const { return right_; }
  int PageTop() const { return top_; }
  int PageBottom() const { return bottom_; }
  int Cursor() const { return cursor_; }
  void SetCursor(int y) { cursor_ = y; }
  // The left edge of what is written next (PageLeft by default).
  void SetIndent(int x) { indent_ = x; }
  void NewPage();
  int PageCount() const { return pdf_->PageCount(); }
  // The font of text blocks (titles, names, comments); its line height.
  void SetBlockFont(const LogFont& font) { blockFont_ = font; }
  int BlockLineHeight() const;
  // Heights in device units of what the writers would draw.
  int GraphHeight(Graph& graph, double scale) const;
  int TableHeight(Table& table, const TableRange& range) const;
  int TextLinesHeight(const std::vector<std::string>& lines);

private:
  // The graph's size in inches at scale, fitted into the page rectangle.
  void FittedGraphSize(Graph& graph, double scale, double* width, double* height) const;
  // Starts a new page when height does not fit below the cursor and the page has content.
  void EnsureRoom(int height);
  // The wrapped pieces of a line at the writable width in the selected font.
  std::vector<std::string> Wrap(const std::string& line);
  LogFont TextFont() const;

  std::unique_ptr<PDFInfo> pdf_;
  double margin_ = 0.5;
  bool wrote_ = false;
  bool paged_ = false;
  PdfPageSetup setup_;
  int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
  int cursor_ = 0, indent_ = -1;
  LogFont blockFont_;
};
