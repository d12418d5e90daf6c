#pragma once
// Comma-separated values with quoting: texts with a comma, a double quote or a line break are
// enclosed in double quotes and inner quotes doubled, so every reader sees one field per cell.
#include "output/filters/text_filter.h"

class CSVFilter final : public TextFilter {
public:
  const char* Extension() const override { return "csv"; }
  const char* ClipboardFormat() const override { return "Csv"; }
  void EndRow(Spool& spool) override { spool.Puts(tabrix::common::kCsvLineEnd); }

protected:
  char Separator() const override { return ','; }
  bool WritesHeaders() const override { return false; }
  std::string QuoteText(const std::string& text) const override;
};

std::string csv_quote(const std::string& text);
