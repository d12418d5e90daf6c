#pragma once
// Spreadsheet exchange: the fast-table clipboard format (typed binary records per cell) and
// XLSX workbooks of one sheet written as an Office Open XML package.
#include "output/filters/output_filter.h"

class XLTableWriteFilter final : public OutputFilter {
public:
  const char* Extension() const override { return "xlt"; }
  const char* ClipboardFormat() const override { return "XLTable"; }
  int WriteTable(Spool& spool, Table& table, const TableRange& range) override;
  int WriteTextLines(Spool& spool, const std::vector<std::string>& lines) override;
  void BeginBlock(Spool& spool, int rows, int columns) override;
  void WriteValue(Spool& spool, const OutputValue& value, bool firstInRow) override;
};

// Writes the table range as a workbook at the spool's path (a DiskSpool in "skip" mode). A failed
// write returns 0 with error 48 pending and leaves any older file as it was.
class XLSXTableWriteFilter final : public OutputFilter {
public:
  const char* Extension() const override { return "xlsx"; }
  void EndDocument(Spool&) override {}
  int WriteTable(Spool& spool, Table& table, const TableRange& range) override;
  // The sheet's name in the workbook.
  void SetSheetName(const std::string& name) { sheetName_ = name; }

private:
  std::string sheetName_ = "Sheet1";
};

// "A1"-style reference of a zero-based column and row.
std::string xlsx_cell_reference(int col, int row);
// Escapes text for XML character data and attributes; control characters that XML cannot
// carry are dropped.
std::string xml_escape(const std::string& text);
