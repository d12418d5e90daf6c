#pragma once
// Writing a table through an output filter. The text form lives here; the other formats (RTF,
// HTML, CSV, TeX, Markdown, PDF, pictures, workbooks) are filters of the output layer that
// implement the same interface.
#include <string>

#include "core/objects/io_specification.h"

class Table;

// The part of a table that an export writes; negative bounds take the used part.
struct TableExportRange {
  int firstRow = -1, lastRow = -1, firstCol = -1, lastCol = -1;
  double scale = 1.0;
  std::string numberFormat;
  bool withHeaders = false;
};

class TableOutputFilter {
public:
  virtual ~TableOutputFilter() = default;
  virtual void BeginDocument(FileSpecification& out) = 0;
  virtual void WriteTable(Table& table, const TableExportRange& range) = 0;
  virtual void EndDocument() = 0;
  // Result tables export only their used columns in some formats (CSV, workbooks).
  virtual bool UsedColumnsOnly() const { return false; }
};

// Fixed-width text lines (Table::AsText).
class TextTableFilter final : public TableOutputFilter {
public:
  void BeginDocument(FileSpecification& out) override { out_ = &out; }
  void WriteTable(Table& table, const TableExportRange& range) override;
  void EndDocument() override { out_ = nullptr; }

private:
  FileSpecification* out_ = nullptr;
};

// Writes the range of the table into a file at path with the filter. An existing file is
// replaced only when the whole write succeeds. Error 1519 without a path, 46 when the file
// cannot be opened.
bool export_table(Table& table, const std::string& path, TableOutputFilter& filter, TableExportRange range);
