#pragma once
// How much of a table fits on a printed page: the print device's line height and character
// width at its scale, and the rows from a start row that fit one page (with a repeated header
// row when the table has one and the device asks for it). Also the row check of the table
// commands.
#include <vector>

class Table;

// The print device's page, in device units, as the table printer needs it.
struct PrintPageGeometry {
  int top = 0, bottom = 0;        // the page rectangle's top and bottom
  int topOffset = 0;              // where the first page's text starts
  int headerHeight = 0, footerHeight = 0;
  bool printHeader = false, printFooter = false;  // the page header and footer are printed
  bool headerOptionOn = true;     // the first header option; off asks for a repeated header row
  int headerRowMode = 0;          // above 0 repeats the header row; 1 reserves two lines
  int lineHeight = 0, charWidth = 0;  // the device's text metrics
  bool hasOwnScale = false;       // the device scales by its own factor
  double ownScale = 1.0;
  double printScale = 1.0;        // the fixed print scale of devices without their own factor
};

double DeviceScale(const PrintPageGeometry& page);
double PrintLineHeight(const PrintPageGeometry& page);
double PrintCharWidth(const PrintPageGeometry& page);

struct RowsOnPageResult {
  int count = 0;        // rows the page takes, a repeated header row included
  int rowsToPrint = 0;  // rows printed
};
// The rows from start (of rowCount) that fit on one page; rowPositions holds the top of each
// row and the bottom of the last (rowCount + 1 entries). Both -1 when the page has no room.
RowsOnPageResult RowsOnPage(Table& table, const PrintPageGeometry& page, int start, int rowCount,
                            const std::vector<int>& rowPositions);

// True when row is a row of the table (dense tables grow to hold it, so only negative rows
// fail there); otherwise false, with error 132 when report is set.
bool CheckRow(Table& table, int row, bool report);
