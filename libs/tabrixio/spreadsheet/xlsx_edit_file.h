#pragma once
// xlsx workbooks written cell by cell into a new or an existing package, with cell styles made
// from the cell attributes that come with each cell (colours, font, alignment, merged cells,
// borders, display formats), row heights and column widths. Existing sheets and parts are kept;
// the sheets and defined names are listed. Cells are read by XLXMLFile.
#include <cstdint>
#include <memory>
#include <string>

#include "libs/common/cellattr/cell_attr.h"
#include "libs/tabrixio/spreadsheet/spreadsheet_file.h"
#include "libs/tabrixio/spreadsheet/xlsx_document.h"

namespace tabrix::io {

// The number format of a display-format code of the program: a built-in format id in decimal,
// a format code, or "" for none.
std::string excel_number_format(const std::string& display_format);
// The value of the attribute of `attribute`'s kind in a cell attribute block (a 4-byte count,
// then kind, length and value records); false when the block has none.
bool find_cell_attr(const uint8_t* block, int32_t size, common::ds_ext_cell_attr& attribute);

class OpenXLSXFile : public SpreadsheetFile {
 public:
  // attribute_mode: 0 attributes become styles; 1 attributes, heights and widths are ignored;
  // 2 written cells lose their style; other values keep the cell's style.
  OpenXLSXFile(const std::string& path, int32_t open_mode, bool write, int32_t attribute_mode);
  ~OpenXLSXFile() override;

  int32_t get_format() const override { return 121; }
  bool is_sheet_empty(int32_t sheet) override { return sheet < 0 || sheet >= document_->sheet_count(); }
  bool select_sheet(int32_t sheet) override;
  void set_row_height(int32_t row, double height) override;
  void set_column_width(int32_t column, double width) override;
  bool read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& column, uint32_t row,
                 int32_t& flag) override;
  bool next_row() override;
  bool write_cell(int32_t kind, const void* value, int32_t length, int32_t column, const uint8_t* attributes,
                  int32_t attributes_size) override;
  // Saves the workbook (the file is replaced through a temporary file).
  bool finish_write() override;
  bool add_sheet(const std::string& name) override;
  bool seek_row(uint32_t row) override;

 private:
  void list_sheets_and_names();
  int32_t style_of(int32_t kind, const uint8_t* attributes, int32_t size);

  std::unique_ptr<xlsx_document> document_;
  int32_t current_sheet_ = -1;
  bool default_sheet_pending_ = false;
  int32_t attribute_mode_ = 0;
  bool saved_ = false;
};

}  // namespace tabrix::io
