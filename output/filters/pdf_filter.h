#pragma once
// PDF: each table on a page of its own size, drawn through PDFInfo with the table's fonts,
// justification, borders and rules; texts on pages of their own.
#include <memory>

#include "output/filters/output_filter.h"
#include "output/filters/pdf_info.h"

class PDFFilter final : public OutputFilter {
public:
  PDFFilter();
  const char* Extension() const override { return ".pdf"; }
  void EndDocument(Spool& spool) override;
  int WriteTable(Spool& spool, Table& table, const TableRange& range) override;
  int WriteTextBlock(Spool& spool, const std::string& text, bool proportional, bool centred) override;
  int WriteTextLines(Spool& spool, const std::vector<std::string>& lines) override;
  // Page margins in inches around each table.
  void SetMargin(double inches) { margin_ = inches; }

private:
  std::unique_ptr<PDFInfo> pdf_;
  double margin_ = 0.5;
  bool wrote_ = false;
};
