/*
 * Packs cell texts one after another into blocks, row by row, and records where the first cell of
 * each row starts. put_cell and new_row store through append_cell and add empty cells where
 * columns are skipped, so finished rows are equally long. Reading by row follows positions from
 * cell to cell through cell_at; reading by column keeps one cursor per row, which start_columns
 * must set first. Both ways share read_row_ and read_column_, so changing from one to the other
 * needs a new seek_row or start_columns.
 */
#include "libs/tabrixio/text/spreadsheet_cache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {

void spreadsheet_cache::reset(int32_t column_count) {
  blocks_.clear();
  block_index_ = -1;
  // A full offset makes the first append_cell open a block without writing an end marker, as there
  // is no block yet to hold it.
  write_offset_ = kBlockSize;
  column_index_ = 0;
  row_index_ = -1;
  row_starts_.clear();
  row_cursors_.clear();
  read_position_ = 0;
  read_column_ = 0;
  read_row_ = 0;
  column_count_ = std::max(column_count, 0);
}

int32_t spreadsheet_cache::append_cell(std::string_view text) {
  size_t length = text.size();
  // The cell takes length + 2 bytes, so a sum of 65534 just fits. At offset 65530 four bytes fill
  // the block exactly, while five go to a new block and leave 0xFFFF at 65530, which cell_at takes
  // as a jump. Lengths stop at 65534, so none can look like the marker.
  if (write_offset_ + static_cast<int64_t>(length) > kMaxText) {
    if (write_offset_ <= kMaxText) {
      uint8_t* block = blocks_[static_cast<size_t>(block_index_)].get();
      block[write_offset_] = 0xFF;
      block[write_offset_ + 1] = 0xFF;
    }
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max<size_t>(64, blocks_.size() * 2));
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kBlockSize]);
    if (!block) raise(1929, "spreadsheet cache");
    blocks_.push_back(std::move(block));
    ++block_index_;
    write_offset_ = 0;
    // A text longer than 65534 bytes is cut, since a cell cannot span blocks.
    length = std::min<size_t>(length, kMaxText);
  }
  uint8_t* block = blocks_[static_cast<size_t>(block_index_)].get();
  const int32_t position = write_position();
  block[write_offset_] = static_cast<uint8_t>(length & 0xFF);
  block[write_offset_ + 1] = static_cast<uint8_t>(length >> 8);
  std::memcpy(block + write_offset_ + 2, text.data(), length);
  write_offset_ += static_cast<int32_t>(length) + 2;
  return position;
}

void spreadsheet_cache::grow_rows() {
  const size_t size = row_starts_.empty() ? 500 : row_starts_.size() * 2;
  row_starts_.resize(size, -1);
  row_cursors_.resize(size, -1);
}

bool spreadsheet_cache::new_row() {
  if (row_index_ >= 0) {
    while (column_index_ < column_count_) {
      const int32_t p = append_cell({});
      if (column_index_++ == 0) row_starts_[static_cast<size_t>(row_index_)] = p;
    }
  }
  ++row_index_;
  column_index_ = 0;
  if (row_index_ >= static_cast<int32_t>(row_starts_.size())) grow_rows();
  return true;
}

// Writing only goes forward: for a column already passed the text lands in the next free one, and
// for a column at or beyond column_count_ the row is padded and the text dropped.
void spreadsheet_cache::put_cell(std::string_view text, int32_t column, bool has_value) {
  if (row_index_ < 0) new_row();
  const int32_t target = has_value ? std::min(column, column_count_) : column_count_;
  while (column_index_ < target) {
    const int32_t p = append_cell({});
    if (column_index_++ == 0) row_starts_[static_cast<size_t>(row_index_)] = p;
  }
  if (!has_value || column_index_ >= column_count_) return;
  const int32_t p = append_cell(text);
  if (column_index_++ == 0) row_starts_[static_cast<size_t>(row_index_)] = p;
}

void spreadsheet_cache::end_row() {
  if (row_index_ < 0) return;
  if (column_index_ > 0) {
    put_cell({}, column_count_, false);
  } else {
    --row_index_;
    column_index_ = std::max(column_count_ - 1, 0);
  }
}

// The returned text points into the block and stays valid until reset, as growing the vector moves
// only the pointers.
int32_t spreadsheet_cache::cell_at(int32_t position, std::string_view& text) const {
  int32_t block = position / kBlockSize, offset = position % kBlockSize;
  if (block < static_cast<int32_t>(blocks_.size())) {
    const uint8_t* b = blocks_[static_cast<size_t>(block)].get();
    if (offset > kMaxText || (b[offset] == 0xFF && b[offset + 1] == 0xFF)) ++block, offset = 0;
  }
  if (block >= static_cast<int32_t>(blocks_.size())) {
    text = {};
    return position;
  }
  const uint8_t* b = blocks_[static_cast<size_t>(block)].get();
  const int32_t length = b[offset] | (b[offset + 1] << 8);
  text = std::string_view(reinterpret_cast<const char*>(b + offset + 2), static_cast<size_t>(length));
  return block * kBlockSize + offset + 2 + length;
}

void spreadsheet_cache::seek_row(int32_t row) {
  read_row_ = row;
  read_column_ = 0;
  read_position_ = row >= 0 && row < row_count() ? row_starts_[static_cast<size_t>(row)] : write_position();
}

bool spreadsheet_cache::read_next_in_row(std::string_view& text, int32_t& column) {
  if (read_row_ >= row_count() || read_column_ >= column_count_ || read_position_ < 0 ||
      read_position_ >= write_position()) {
    column = column_count_;
    if (read_row_ + 1 < row_count()) seek_row(read_row_ + 1);
    else read_position_ = write_position();
    return false;
  }
  read_position_ = cell_at(read_position_, text);
  column = read_column_++;
  return true;
}

void spreadsheet_cache::start_columns(int32_t skip) {
  const int32_t n = std::min(std::max(skip, 0), column_count_);
  for (int32_t r = 0; r < row_count(); ++r) {
    int32_t p = row_starts_[static_cast<size_t>(r)];
    std::string_view ignored;
    for (int32_t c = 0; c < n && p >= 0; ++c) p = cell_at(p, ignored);
    row_cursors_[static_cast<size_t>(r)] = p;
  }
  read_row_ = 0;
  read_column_ = n;
}

bool spreadsheet_cache::read_next_in_column(std::string_view& text, int32_t& row) {
  if (read_row_ >= row_count() || read_column_ >= column_count_) {
    row = row_count();
    if (read_column_ < column_count_) ++read_column_, read_row_ = 0;
    return false;
  }
  int32_t& cursor = row_cursors_[static_cast<size_t>(read_row_)];
  // Each row's cursor already stands at its next cell, so going on to another column needs no new
  // walk through the rows.
  cursor = cell_at(cursor, text);
  row = read_row_++;
  return true;
}

}  // namespace tabrix::io
