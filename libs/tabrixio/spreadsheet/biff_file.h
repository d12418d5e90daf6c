#pragma once
// Excel binary workbooks and worksheets (BIFF2 to BIFF8) read from a plain file or from the
// "Workbook"/"Book" stream of a compound document, and one BIFF3 worksheet written. Every length
// and offset read from a file is checked against its record: a malformed file raises 1500.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/common/files/atomic_replace.h"
#include "libs/tabrixio/spreadsheet/spreadsheet_file.h"

namespace tabrix::io {

// The BIFF version a BOF record names: 2, 3, 4, 5, 7, 8, or 999 for an unknown BIFF5-style one.
int32_t biff_version_from_bof(uint16_t type, uint16_t version, uint16_t build, uint16_t year);
double rk_to_double(uint32_t rk);
// False when the value has no RK form.
bool double_to_rk(double x, uint32_t& rk);
// Whether a number format shows dates or times.
bool is_biff_date_format(const std::string& text);

class XLFile : public SpreadsheetFile {
 public:
  XLFile(const std::string& path, int32_t open_mode, bool write, bool stored_extent);
  ~XLFile() override;

  int32_t get_format() const override { return 115; }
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

  int32_t biff_version() const { return biff_version_; }
  bool date1904() const { return date1904_; }
  const std::vector<std::string>& shared_strings() const { return sst_; }

 private:
  void parse_globals();
  // True when the record after the SST is already loaded.
  bool read_sst();
  void read_name();
  void read_format();
  void read_boundsheet();
  void read_externsheet();
  void register_number_format(int32_t index, const std::string& text);
  bool xf_is_date(uint32_t xf) const;
  // Characters of a BIFF string at record_pos, across CONTINUE records.
  std::string read_biff_string(uint32_t count, bool biff8_options);
  void continue_record();
  void skip_across(uint64_t bytes);
  void number_cell(int32_t& kind, const void*& value, double v, uint32_t xf);
  bool parse_name_formula(int32_t size, int32_t& sheet, int32_t& fr, int32_t& lr, int32_t& fc, int32_t& lc);
  void write_header();

  int32_t biff_version_ = -1;
  bool date1904_ = false;
  bool stored_extent_ = false;
  int32_t code_page_ = 1252;
  std::vector<uint8_t> format_is_date_;
  int32_t format_count_ = 0;
  std::vector<uint16_t> xf_formats_;
  std::vector<uint8_t> supbook_external_;
  std::vector<int32_t> externsheet_sheets_;
  std::vector<std::string> sst_;
  uint16_t mul_row_ = 0;
  uint32_t mul_column_ = 0;
  int32_t mul_last_column_ = -1;
  int64_t dimensions_pos_ = 0;

  // Writing.
  std::unique_ptr<common::replacement_file> output_;
  bool finished_ = false;
  bool texts_cut_ = false;  // the host was told once that the format cut long texts
};

}  // namespace tabrix::io
