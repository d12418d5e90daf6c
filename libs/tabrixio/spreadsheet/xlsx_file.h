#pragma once
// xlsx and xlsm workbooks read in place from the zip package (content types, relationships,
// workbook, shared strings, styles, then one worksheet at a time), and written as a new package
// of one worksheet. Texts are UTF-8 throughout.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "libs/tabrixio/spreadsheet/spreadsheet_file.h"
#include "libs/tabrixio/spreadsheet/xlsx_worksheet.h"

namespace tabrix::io {

// A part name resolved against the folder of its source part ("xl/"), as the package stores
// names: a leading '/' starts at the package root, "." and ".." parts are applied; "" when the
// target climbs out of the package.
std::string resolve_part_name(const std::string& base_folder, const std::string& target);
// True for format codes that show dates or times: the first character after leading escapes and
// one bracketed part is D, H, M, S or Y.
bool is_date_format_code(const std::string& code);

class XLXMLFile : public SpreadsheetFile, public xlsx_cell_context {
 public:
  // write false: reads the package (raises its format errors). write true: creates the output
  // file (open mode as for file handles) and writes one worksheet.
  XLXMLFile(const std::string& path, int32_t open_mode, bool write, bool stored_extent);
  ~XLXMLFile() override;

  int32_t get_format() const override { return 121; }
  bool use_stored_extent() const override { return stored_extent_; }
  bool is_sheet_empty(int32_t sheet) override;
  bool select_sheet(int32_t sheet) override;
  bool read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& column, uint32_t row,
                 int32_t& flag) override;
  bool next_row() override;
  bool write_cell(int32_t kind, const void* value, int32_t length, int32_t column, const uint8_t* attributes,
                  int32_t attributes_size) override;
  bool finish_write() override;
  bool seek_row(uint32_t row) override;

  const std::string* shared_string(int64_t index) const override;
  bool is_date_style(int64_t style) const override;
  bool date1904() const override { return date1904_; }

  size_t shared_string_count() const { return shared_strings_.size(); }

 private:
  struct relationship {
    std::string type;
    std::string target;  // resolved part name
  };
  void read_content_types();
  std::map<std::string, relationship> read_relationships(const std::string& part, const std::string& base);
  void read_workbook();
  void read_shared_strings(const std::string& part);
  void read_styles(const std::string& part);
  std::string stored_part(const std::string& name) const;

  // Writing.
  void append(const std::string& text);
  void append_escaped(const char* text, size_t length);
  // The worksheet's head before the first row, the open row's end after it.
  void start_sheet_or_end_row();
  std::string shared_strings_part() const;
  std::string workbook_part() const;
  void write_package();

  bool stored_extent_ = false;
  bool date1904_ = false;
  std::unique_ptr<zip_reader> package_;
  std::string workbook_part_;
  std::string workbook_folder_;
  std::map<std::string, relationship> workbook_relationships_;
  std::vector<std::unique_ptr<xlsx_worksheet>> sheets_;  // by sheet index
  xlsx_worksheet* current_sheet_ = nullptr;
  std::vector<std::string> shared_strings_;
  std::vector<int32_t> cell_formats_;        // number-format id per cellXfs entry
  std::unordered_map<int32_t, bool> custom_formats_;  // numFmtId -> is a date format

  // Writing.
  std::string output_path_;
  int32_t open_mode_ = 0;
  std::string sheet_xml_;
  size_t dimension_position_ = 0;
  bool header_written_ = false;
  bool finished_ = false;
  std::unordered_map<std::string, int32_t> written_strings_;
  std::vector<const std::string*> written_order_;
};

}  // namespace tabrix::io
