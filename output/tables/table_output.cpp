/*
 * Exports a table to a file through a filter and supplies the filter for plain text lines.
 * export_table settles the range, opens the file, then calls BeginDocument, WriteTable and
 * EndDocument in that order, since the text filter holds the file only between the first and the
 * last. Errors travel through the shared error state, which decides whether the file is closed or
 * abandoned.
 */
#include "output/tables/table_output.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/io_helpers.h"
#include "output/tables/table.h"

void TextTableFilter::WriteTable(Table& table, const TableExportRange& range) {
  if (!out_) return;
  for (const std::string& line : table.AsText(range.firstCol, range.lastCol, range.firstRow, range.lastRow, range.withHeaders))
    if (!io_write_line(vstring(line), *out_)) return;
}

bool export_table(Table& table, const std::string& path, TableOutputFilter& filter, TableExportRange range) {
  if (ErrorCode() != 0) return false;
  if (path.empty()) {
    SetError(kErrFilenameNotSpecified);
    return false;
  }
  // One negative bound replaces all four.
  if (range.firstRow < 0 || range.lastRow < 0 || range.firstCol < 0 || range.lastCol < 0) {
    int rows = 0, columns = 0;
    table.UsedExtent(rows, columns, kRowModeOutput);
    range.firstRow = 0;
    range.firstCol = 0;
    range.lastRow = table.VisibleToRow(std::max(rows - 1, 0), kRowModeOutput);
    range.lastCol = (table.TableType() == kTableSheet || filter.UsedColumnsOnly()) ? columns - 1
                                                                                    : table.ExtendedColumns() - 1;
    range.lastCol = std::min(range.lastCol, table.Columns() - 1);
  }
  FileSpecification file;
  if (!file.SetNameOpenWrite(vstring(path), false, true, true)) {
    // An error already set by the open is kept.
    if (ErrorCode() == 0) SetErrorText(kErrUnableToOpen, vstring(path), vstring());
    return false;
  }
  filter.BeginDocument(file);
  filter.WriteTable(table, range);
  filter.EndDocument();
  if (ErrorCode() != 0) {
    file.Abandon();
    return false;
  }
  file.Close();
  return ErrorCode() == 0;
}
