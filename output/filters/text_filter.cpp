/*
 * Writes tables, text blocks and lines to a spool as separated text, with Separator, WritesHeaders
 * and EndRow left virtual so that derived filters share one walk.
 */
#include "output/filters/text_filter.h"

#include "output/filters/table_walk.h"

int TextFilter::WriteTable(Spool& spool, Table& table, const TableRange& range) {
  naText_ = range.naText;
  rawNumbers_ = range.rawNumbers;
  const std::vector<int> columns = output_columns(range, WritesHeaders());
  for (int row : output_rows(table, range, WritesHeaders())) {
    for (size_t i = 0; i < columns.size(); ++i) {
      // Written before each column but the first, so no row ends in a separator.
      if (i) spool.Putc(Separator());
      spool.Write(QuoteText(output_cell_text(table, columns[i], row, range)));
    }
    EndRow(spool);
  }
  return 1;
}

int TextFilter::WriteTextBlock(Spool& spool, const std::string& text, bool, bool) {
  spool.Write(text);
  EndRow(spool);
  return 1;
}

int TextFilter::WriteTextLines(Spool& spool, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    spool.Write(line);
    EndRow(spool);
  }
  return 1;
}
