#pragma once
// The base of the spreadsheet file formats: one cell stream over every format (the cells of one
// row at a time, in ascending column order, each a kind code and a pointer to its value), the sheet
// list, the defined names, the extent of the selected sheet, a read window, the 16-bit typed record
// reader and writer of the binary formats, date serials, and the search for a sheet's data block.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/common/streams/stream_interfaces.h"

namespace tabrix::io {

enum cell_kind : int32_t {
  kCellEmpty = 0,
  kCellText = 2,      // 8-bit characters, length separate, not terminated
  kCellWideText = 3,  // UTF-16 code units
  kCellBoolean = 4,   // int32 0 or 1
  kCellInteger = 5,   // int32, written only
  kCellNumber = 6,    // double
  kCellDate = 7,      // double day number (0 = 0001-01-01), time of day as fraction
  kCellError = 8,     // int32: 2000 + the error byte; 2042 is #N/A
};

inline constexpr int32_t kCellErrorNA = 2042;
inline constexpr uint16_t kNoRecord = 0xFFFF;
inline constexpr int32_t kRecordCapacity = 8224;

struct defined_name {
  std::string name;  // at most 255 characters
  int16_t sheet = 0;
  int32_t first_row = 0, last_row = 0;
  int16_t first_column = 0, last_column = 0;
};

struct sheet_block {
  uint16_t sheet = 0;
  int32_t first_row = 0, last_row = 0;
  uint16_t first_column = 0, last_column = 0;
};

class SpreadsheetFile {
 public:
  SpreadsheetFile() = default;
  SpreadsheetFile(const SpreadsheetFile&) = delete;
  SpreadsheetFile& operator=(const SpreadsheetFile&) = delete;
  virtual ~SpreadsheetFile();

  virtual int32_t get_format() const = 0;
  virtual bool use_stored_extent() const { return false; }
  virtual bool is_sheet_empty(int32_t sheet) = 0;
  virtual bool select_sheet(int32_t sheet) = 0;
  virtual void set_row_height(int32_t row, double height) {}
  virtual void set_column_width(int32_t column, double width) {}
  // The next cell of `row` inside the window; false at the row's end (column = window last + 1).
  virtual bool read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& column, uint32_t row,
                         int32_t& flag) = 0;
  virtual bool next_row() = 0;
  virtual bool write_cell(int32_t kind, const void* value, int32_t length, int32_t column,
                          const uint8_t* attributes, int32_t attributes_size) = 0;
  virtual bool finish_write() { return true; }
  virtual bool add_sheet(const std::string& name) { return true; }
  virtual bool seek_row(uint32_t row) = 0;

  // Shared helpers.
  void attach_stream(common::seekable_stream* stream, bool write, const std::string& path, bool owns);
  void add_sheet_entry(const std::string& name, int64_t offset, uint8_t kind);
  void add_name(const std::string& name, int32_t sheet, int32_t first_row, int32_t last_row, int32_t first_column,
                int32_t last_column);
  int32_t find_sheet(const std::string& name) const;
  bool select_sheet_by_name(const std::string& name);
  void set_read_window(uint32_t first_row, int32_t first_column, uint32_t last_row, int32_t last_column);
  uint32_t rewind_sheet();
  bool seek_row_tracked(uint32_t row);
  bool sheet_data_block(int32_t& first_row, int32_t& first_column, int32_t& last_row, int32_t& last_column,
                        int32_t sheet);
  bool named_sheet_data_block(int32_t& first_row, int32_t& first_column, int32_t& last_row, int32_t& last_column,
                              const std::string& sheet);
  void find_data_block(int32_t& first_row, int32_t& first_column, int32_t& last_row, int32_t& last_column,
                       int32_t start_row, int32_t start_column, int32_t scan_row, bool* all_text);

  // 16-bit type and length records; a length above 8224 raises 1500. False at the end.
  bool read_record();
  void begin_record(uint16_t type);
  void write_record();
  int64_t current_record_start();
  // Bounds-checked reads inside the current record; past its end they raise 1500.
  uint8_t record_u8(int32_t at) const;
  uint16_t record_u16(int32_t at) const;
  uint32_t record_u32(int32_t at) const;
  double record_f64(int32_t at) const;
  void require_record_bytes(int32_t at, int32_t count) const;
  void put_u8(uint8_t v);
  void put_u16(uint16_t v);
  void put_u32(uint32_t v);
  void put_f64(double v);
  void put_bytes(const void* data, int32_t count);
  [[noreturn]] void raise_format() const;

  // Fields read by the wrapper.
  common::seekable_stream* stream = nullptr;
  uint32_t write_mode = 0;
  std::string path;
  std::string title;
  bool owns_stream = false;
  int32_t max_columns = 0;
  uint32_t max_rows = 0;
  int32_t max_text_length = 0;
  int32_t sheet_count = 0;
  std::vector<std::string> sheet_names;
  std::vector<int64_t> sheet_offsets;
  std::vector<uint8_t> sheet_kinds;
  std::vector<sheet_block> sheet_blocks;
  int32_t default_sheet = -1;
  int64_t data_start = -1;
  std::vector<defined_name> defined_names;
  int32_t selected_sheet = -1;
  int64_t sheet_start = 0;
  std::string pending_sheet_name;
  uint32_t first_row = 0, end_row = 0;
  int32_t first_column = 0, end_column = 0;
  uint32_t window_first_row = 0, window_last_row = 0;
  uint16_t window_first_column = 0, window_last_column = 0;
  uint32_t current_row = 0;
  int32_t int_value = 0;
  double number_value = 0;
  std::string text_buffer;
  uint16_t record_type = kNoRecord;
  uint16_t record_length = 0;
  int32_t record_pos = 0;
  uint8_t record_data[kRecordCapacity] = {};
  bool record_pending = false;

 protected:
  // BIFF ends a multiple-cell record in progress whenever a new record is read.
  virtual void on_record_read() {}
};

// Spreadsheet serials (1 = 1900-01-01 with the fictitious 1900-02-29, or 0 = 1904-01-01) and the
// library's day numbers (0 = 0001-01-01). Serials below 1 are times of day and pass unchanged.
double serial_to_day_number(double serial, bool date1904);
// Negative results are NaN.
double day_number_to_serial(double day, bool date1904);

}  // namespace tabrix::io
