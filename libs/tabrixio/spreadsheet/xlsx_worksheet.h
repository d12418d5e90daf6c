#pragma once
// One sheet of an xlsx package: its dimension, and for worksheets the cells of one row at a time,
// read forward through the part (an earlier row costs a reread from the start). Chart sheets hold
// no cells.
#include <cstdint>
#include <memory>
#include <string>

#include "libs/tabrixio/spreadsheet/sheet_range.h"
#include "libs/tabrixio/spreadsheet/xml_part.h"

namespace tabrix::io {

// What a worksheet needs of its workbook to deliver a cell.
class xlsx_cell_context {
 public:
  virtual ~xlsx_cell_context() = default;
  virtual const std::string* shared_string(int64_t index) const = 0;
  virtual bool is_date_style(int64_t style) const = 0;
  virtual bool date1904() const = 0;
};

class xlsx_worksheet {
 public:
  // Reads the dimension and finds the sheet data; the part is then released until selected.
  xlsx_worksheet(const std::string& package, const std::string& part, bool chart, const xlsx_cell_context& book);

  bool is_chart() const { return chart_; }
  bool is_empty() const { return chart_ || no_sheet_data_; }
  const SheetRange& range() const { return range_; }
  // Reopens the part at its start.
  void reset();
  // The row may be read again from the start of its cells.
  void mark() { between_rows_ = true; }
  bool seek_row(int32_t row, bool rewind);
  bool read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& column, uint32_t row,
                 uint16_t first_column, uint16_t last_column);

  std::string name;
  int32_t sheet_index = -1;

 private:
  bool search_row(int32_t row);
  void deliver(int32_t& kind, const void*& value, int32_t& length, const std::string& text);

  std::unique_ptr<xml_part> part_;
  const xlsx_cell_context& book_;
  bool chart_;
  SheetRange range_;
  bool no_sheet_data_ = true;
  bool between_rows_ = true;
  bool at_start_ = true;
  bool row_is_empty_ = false;
  int32_t current_row_ = -1;
  int32_t current_column_ = -1;
  std::string text_value_;
  double number_value_ = 0;
  int32_t int_value_ = 0;
};

}  // namespace tabrix::io
