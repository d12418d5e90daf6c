#pragma once
// The one interface through which the spreadsheet dataset reaches cells: sheets and defined names,
// data blocks, and ranges read or written row by row. The base holds the by-row cache: in by-row
// mode variables are sheet rows, so the whole range is read into memory and handed out column by
// column, and written observations are collected and written out row by row at the end.
// SpreadsheetFileWrapper forwards to a SpreadsheetFile.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/tabrixio/spreadsheet/sheet_range.h"
#include "libs/tabrixio/spreadsheet/spreadsheet_file.h"

namespace tabrix::io {

class SpreadsheetWrapper {
 public:
  SpreadsheetWrapper() = default;
  SpreadsheetWrapper(const SpreadsheetWrapper&) = delete;
  SpreadsheetWrapper& operator=(const SpreadsheetWrapper&) = delete;
  virtual ~SpreadsheetWrapper() = default;

  virtual int32_t get_format() = 0;
  virtual void get_limits(int32_t& max_columns, int32_t& max_rows, int32_t& max_text) = 0;
  virtual std::vector<std::string> list_names() = 0;
  virtual bool has_name(const std::string& name) = 0;
  virtual bool get_name_range(SheetRange& out, const std::string& name) = 0;
  virtual std::vector<std::string> list_sheets(bool non_empty_only) = 0;
  virtual bool has_sheet(const std::string& name) = 0;
  virtual std::string get_active_sheet() = 0;
  virtual bool add_sheet(const std::string& name) = 0;
  virtual bool get_sheet_range(SheetRange& out, const std::string& sheet) = 0;
  virtual void find_block(SheetRange& out, const SheetRange& start) = 0;
  virtual void begin_read(const SheetRange& range) = 0;
  virtual void seek_row(int32_t row) = 0;
  virtual void set_row_height(int32_t row, double height) {}
  void set_row_height_unless_byrow(int32_t row, double height) {
    if (!by_row) set_row_height(row, height);
  }
  // The next cell of the current row; `position` is its column within the range.
  virtual bool read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& position) = 0;
  virtual void begin_write(const SheetRange& range) = 0;
  virtual bool next_row() = 0;
  virtual bool write_cell(int32_t kind, const void* value, int32_t length, int32_t position,
                          const uint8_t* attributes, int32_t attributes_size) = 0;
  virtual bool finish_write() = 0;
  virtual void close_range() = 0;
  virtual bool set_column_width(int32_t column, double width) = 0;

  // By-row access through the cache.
  void begin_read_byrow(const SheetRange& range);
  void seek_byrow(int32_t observation);
  bool read_cell_byrow(int32_t& kind, const void*& value, int32_t& length, int32_t& variable);
  void end_byrow() { by_row = false; }
  void begin_write_byrow(const SheetRange& range);
  bool next_row_byrow();
  bool write_cell_byrow(int32_t kind, const void* value, int32_t length, int32_t variable);
  bool finish_write_byrow();

  bool by_row = false;

 private:
  struct cached_cell {
    int32_t kind = kCellEmpty;
    std::string bytes;  // text, or the value's bytes
  };
  void start_cache(const SheetRange& range);
  void store_cell(int32_t kind, const void* value, int32_t length, int32_t position);

  SheetRange cache_range_;
  SheetRange write_range_;
  std::vector<std::vector<cached_cell>> lines_;
  int32_t read_position_ = 0;
  int32_t next_line_ = 0;
  int32_t current_line_ = -1;
  int32_t value_int_ = 0;
  double value_double_ = 0;
};

class SpreadsheetFileWrapper : public SpreadsheetWrapper {
 public:
  explicit SpreadsheetFileWrapper(std::unique_ptr<SpreadsheetFile> file);

  int32_t get_format() override { return file_->get_format(); }
  void get_limits(int32_t& max_columns, int32_t& max_rows, int32_t& max_text) override;
  std::vector<std::string> list_names() override;
  bool has_name(const std::string& name) override;
  bool get_name_range(SheetRange& out, const std::string& name) override;
  std::vector<std::string> list_sheets(bool non_empty_only) override;
  bool has_sheet(const std::string& name) override;
  std::string get_active_sheet() override;
  bool add_sheet(const std::string& name) override { return file_->add_sheet(name); }
  bool get_sheet_range(SheetRange& out, const std::string& sheet) override;
  void find_block(SheetRange& out, const SheetRange& start) override;
  void begin_read(const SheetRange& range) override;
  void seek_row(int32_t row) override;
  void set_row_height(int32_t row, double height) override { file_->set_row_height(range_.first_row + row, height); }
  bool read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& position) override;
  void begin_write(const SheetRange& range) override { begin_read(range); }
  bool next_row() override { return file_->next_row(); }
  bool write_cell(int32_t kind, const void* value, int32_t length, int32_t position, const uint8_t* attributes,
                  int32_t attributes_size) override;
  bool finish_write() override { return file_->finish_write(); }
  void close_range() override { range_.clear(); }
  bool set_column_width(int32_t column, double width) override;

  SpreadsheetFile& file() { return *file_; }

 private:
  std::unique_ptr<SpreadsheetFile> file_;
  SheetRange range_;
  int32_t current_row_ = 0;
};

}  // namespace tabrix::io
