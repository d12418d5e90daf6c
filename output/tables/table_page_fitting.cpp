/*
 * Works out how many rows of a table go on a printed page, and checks row numbers. When rows are
 * uniform, RowsOnPage divides the page height by the line height; otherwise it adds up row heights
 * from the given positions until the room is used. The device scale converts the text metrics to
 * page units, and a repeated header row takes its lines out of the room first.
 */
#include "output/tables/table_page_fitting.h"

#include <algorithm>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/dense_table.h"
#include "output/tables/table.h"

namespace {

int room_for_uniform_rows(const PrintPageGeometry& page) {
  int height = page.bottom - page.topOffset;
  if (page.printHeader) height -= page.headerHeight;
  if (page.printFooter) height -= page.footerHeight;
  if (page.lineHeight <= 0 || height <= 0) return 0;
  // A height of 1000 with lines of 30 gives 33, and a scale of 0.5 makes that 66.
  return static_cast<int>((height / page.lineHeight) / DeviceScale(page));
}

// The row after the print header row starts with a rule: the header needs no separator line.
bool header_followed_by_rule(Table& table) {
  const int next = table.PrintHeaderRow() + 1;
  if (next >= table.Rows()) return false;
  if (table.RowFlags(next) & (rowflag::kDoubleRule | rowflag::kSingleRule)) return true;
  return (table.GetCellFlags(0, next) & (cellflag::kDoubleRule | cellflag::kSingleRule)) != 0;
}

}  // namespace

double DeviceScale(const PrintPageGeometry& page) { return page.hasOwnScale ? page.ownScale : page.printScale; }
double PrintLineHeight(const PrintPageGeometry& page) { return page.lineHeight * DeviceScale(page); }
double PrintCharWidth(const PrintPageGeometry& page) { return page.charWidth * DeviceScale(page); }

RowsOnPageResult RowsOnPage(Table& table, const PrintPageGeometry& page, int start, int rowCount,
                            const std::vector<int>& rowPositions) {
  RowsOnPageResult out;
  if (!table.RowHeightsEnabled()) {
    out.count = out.rowsToPrint = room_for_uniform_rows(page);
    return out;
  }
  int bottom = page.bottom;
  if (start == 0) {
    if (page.printHeader) bottom -= page.headerHeight;
    if (page.printFooter) bottom -= page.footerHeight;
  }
  const int top = start != 0 || page.hasOwnScale ? page.top : page.topOffset;
  const bool repeatHeader = table.PrintHeaderRow() >= 0 && (!page.headerOptionOn || page.headerRowMode > 0);
  const int h = repeatHeader ? (page.headerRowMode == 1 ? 2 : 1) : 0;
  int room = 0;
  if (h == 2) room = static_cast<int>(page.bottom - page.top - 2 * PrintLineHeight(page));
  else if (h == 1) room = static_cast<int>(bottom - top - PrintLineHeight(page));
  else room = bottom - (page.printFooter ? page.footerHeight : 0) - top;
  if (room <= 0) {
    out.count = out.rowsToPrint = -1;
    return out;
  }
  const int scanStart = start + h;
  // Stops one short of the last position, because each height is a difference with the next entry.
  const int last = std::min<int>(rowCount, static_cast<int>(rowPositions.size()) - 1);
  int sum = 0, next = scanStart;
  while (sum < room && next < last) {
    sum += rowPositions[next + 1] - rowPositions[next];
    ++next;
  }
  // When the sum reaches the room, the row just added is taken back: rows of 30 in a room of 100
  // give three.
  int end = sum < room ? next : next - 1;
  // Makes up for the h rows that scanStart skipped, so the count runs from start.
  if (h > 0 && end > 0) end += h;
  out.count = out.rowsToPrint = end - scanStart;
  if (h > 0 && !header_followed_by_rule(table)) ++out.count;
  return out;
}

bool CheckRow(Table& table, int row, bool report) {
  // Tried first, because it can add a row that the plain bounds test would refuse.
  if (row >= 0 && dynamic_cast<DenseTable*>(&table) && table.EnsureRow(row, false)) return true;
  if (row >= 0 && row < table.Rows()) return true;
  if (report)
    SetErrorText(kErrInvalidIndex, vstring("Row " + std::to_string(row + 1)), vstring("table " + table.GetName().str()));
  return false;
}
