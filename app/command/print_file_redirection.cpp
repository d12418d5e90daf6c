/*
 * Appends one printed view to a disk file, followed by a gap of three line ends. A table bound for
 * destination 4 goes through the CSV filter over its full range, and other views are written as
 * text lines. The return value tells whether the view was taken, not whether it was written.
 */
#include "app/command/print_file_redirection.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/base/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/object_text_views.h"
#include "output/filters/csv_filter.h"
#include "output/filters/spool_buffer.h"
#include "output/tables/table.h"

bool print_view_to_file(nobject& view, int destination, const std::string& path) {
  if (view.IsGraph()) return false;
  std::error_code ec;
  // The mode wb+ empties an existing file, so a file that is already there is opened with rb+ to
  // keep its contents.
  DiskSpool out(path, std::filesystem::exists(path, ec) ? "rb+" : "wb+");
  if (!out.IsOpen()) {
    SetErrorText(kErrSpoolFileWrite, vstring(), vstring(path));
    return true;
  }
  out.SeekFrom(0, SEEK_END);
  auto* table = dynamic_cast<Table*>(&view);
  if (destination == 4 && table) {
    TableRange range;
    range.rowCount = table->Rows();
    range.colCount = table->Columns();
    CSVFilter().WriteTable(out, *table, range);
  } else {
    std::vector<std::string> lines;
    if (!object_text_view(view, lines)) {
      out.Discard();
      return true;
    }
    for (const std::string& line : lines) out.Write(line + "\r\n");
  }
  out.Puts("\r\n\r\n\r\n");
  out.Close();
  return true;
}
