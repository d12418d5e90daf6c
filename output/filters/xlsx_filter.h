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
// write returns 0 with an error pending and leaves any older file as it was.
class XLSXTableWriteFilter final : public OutputFilter {
public:
  const char* Extension() const override { return "xlsx"; }
  void EndDocument(Spool&) override {}
  int WriteTable(Spool& spool, Table& table, const TableRange& range) override;
  // The sheet's name in the workbook.
  void SetSheetName(const std::string& name) { sheetName_ = name; }
  // The workbook options of a table save: option words ("mode=update", "cellfmt=preserve",
  // "strlen=100") and the extra text ("range=Sheet2!B3"). With any of them the table goes
  // through the dataset library's workbook writer, which updates a workbook in place (its other
  // sheets kept), writes from a given cell and keeps or clears the cells' formats; a new
  // workbook without them is written here, with the exact number formats of the cells.
  void SetDatasetOptions(const std::vector<std::string>& words, const std::string& extra);

private:
  int WriteThroughDataset(const std::string& path, Table& table, const TableRange& range);

  std::string sheetName_ = "Sheet1";
  std::vector<std::string> datasetWords_;
  std::string extraOptions_;
};

// "A1"-style reference of a zero-based column and row.
std::string xlsx_cell_reference(int col, int row);
// Escapes text for XML character data and attributes; control characters that XML cannot
// carry are dropped.
std::string xml_escape(const std::string& text);
