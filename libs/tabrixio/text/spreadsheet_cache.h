#pragma once
// The cell texts of a whole table held in memory row by row, packed into 64 KiB blocks with a
// two-byte length before each text, read back by row or by column. Texts only: typing them is
// the engine's business.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tabrix::io {

class spreadsheet_cache {
 public:
  static constexpr int32_t kBlockSize = 65536;
  static constexpr int32_t kMaxText = 65534;

  spreadsheet_cache() { reset(0); }

  void reset(int32_t column_count);
  // Stores one cell; returns its position (block × 65536 + offset of its length).
  int32_t append_cell(std::string_view text);
  // Ends the row being written (padding it) and starts the next.
  bool new_row();
  // With `has_value`, pads to `column` and stores the cell; without, pads the row to its end.
  void put_cell(std::string_view text, int32_t column, bool has_value);
  // Pads a row that has cells; a row without cells is dropped.
  void end_row();
  int32_t row_count() const { return row_index_ + 1; }
  int32_t column_count() const { return column_count_; }

  void seek_row(int32_t row);
  // The next cell of the current row; false at the row end (column = column count), after
  // which reading goes on at the next row.
  bool read_next_in_row(std::string_view& text, int32_t& column);
  void start_columns(int32_t skip);
  // The current column's cell of the next row; false after the last row (row = row count),
  // after which reading goes on at the next column.
  bool read_next_in_column(std::string_view& text, int32_t& row);

 private:
  void grow_rows();
  // The cell at `position`, normalised past a block end; returns the position after it.
  int32_t cell_at(int32_t position, std::string_view& text) const;
  int32_t write_position() const { return block_index_ * kBlockSize + write_offset_; }

  int32_t column_count_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  int32_t block_index_ = -1;
  int32_t write_offset_ = kBlockSize;
  int32_t column_index_ = 0;
  int32_t row_index_ = -1;
  std::vector<int32_t> row_starts_;
  std::vector<int32_t> row_cursors_;
  int32_t read_position_ = 0;
  int32_t read_column_ = 0;
  int32_t read_row_ = 0;
};

}  // namespace tabrix::io
