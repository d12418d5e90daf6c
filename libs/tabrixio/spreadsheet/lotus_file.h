#pragma once
// Lotus 1-2-3 worksheets: WK1 (and WKS) read and written, one sheet; WK3 read, several sheets.
// Records use the 16-bit type and length framing of the binary spreadsheet formats; every field is
// read within its record.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/common/files/atomic_replace.h"
#include "libs/tabrixio/spreadsheet/spreadsheet_file.h"

namespace tabrix::io {

bool lotus_format_is_date(uint8_t format);
double wk3_small_number(uint16_t v);
// The 10-byte IEEE extended float (little-endian) as a double; out of range gives +-infinity.
double extended_to_double(const uint8_t* bytes);

class LotusWk1File : public SpreadsheetFile {
 public:
  LotusWk1File(const std::string& path, int32_t open_mode, bool write);
  ~LotusWk1File() override;

  int32_t get_format() const override { return 118; }
  bool is_sheet_empty(int32_t) override { return false; }
  bool select_sheet(int32_t sheet) override;
  bool read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& column, uint32_t row,
                 int32_t& flag) override;
  bool next_row() override;
  bool write_cell(int32_t kind, const void* value, int32_t length, int32_t column, const uint8_t* attributes,
                  int32_t attributes_size) override;
  // Completes the file (EOF and the final RANGE) and puts it in place.
  bool finish_write() override;
  bool seek_row(uint32_t row) override;

 private:
  std::unique_ptr<common::replacement_file> output_;
  int64_t range_pos_ = 0;
  bool finished_ = false;
  bool texts_cut_ = false;  // the host was told once that the format cut long texts
};

class LotusWk3File : public SpreadsheetFile {
 public:
  LotusWk3File(const std::string& path, int32_t open_mode, bool write);

  int32_t get_format() const override { return 118; }
  bool is_sheet_empty(int32_t) override { return false; }
  bool select_sheet(int32_t sheet) override;
  bool read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& column, uint32_t row,
                 int32_t& flag) override;
  bool next_row() override { return true; }
  bool write_cell(int32_t, const void*, int32_t, int32_t, const uint8_t*, int32_t) override { return true; }
  bool seek_row(uint32_t row) override;

 private:
  void ensure_sheets(int32_t count, bool default_extent);
  std::vector<sheet_block> sheet_extents_;
  bool ended_ = false;
};

}  // namespace tabrix::io
