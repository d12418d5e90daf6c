#pragma once
// Display-format codes of table cells as spreadsheet number formats, and the workbook's style
// part that carries them: a cell keeps its value and shows as it does in the table.
#include <map>
#include <string>
#include <vector>

#include "core/base/display_format.h"

// The spreadsheet number-format text of a code; empty for the general format (significant-digit
// and fixed-character kinds, which spreadsheets cannot express, and period dates, written as
// text).
std::string xlsx_number_format(FormatCode code);
// Codes whose numbers are dates with a day (date, date and time, time): written as serial days.
bool xlsx_is_serial_date(FormatCode code);
// A date number as the spreadsheet's serial day number (day 0 is 1899-12-30); NA when the date
// has no day.
double xlsx_serial_day(double dateNumber);

// Number formats in the order first used; style 0 is the general format.
class XlsxStyleTable {
public:
  // The cell style index of a number-format text (0 for an empty text).
  int StyleOf(const std::string& numberFormat);
  bool Empty() const { return formats_.empty(); }
  // The styles part (xl/styles.xml).
  std::string StylesXml() const;

private:
  std::vector<std::string> formats_;
  std::map<std::string, int> index_;
};
