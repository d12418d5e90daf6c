/*
 * Gives a range a cell stream with positions counted from its own corner, and adds a turned form
 * in which a sheet row is a variable and a sheet column an observation. Turned reading loads the
 * whole range into lines_ and then walks across the lines; turned writing collects one line per
 * observation and puts them on the sheet in finish_write_byrow. Both share the cache, so one
 * turned pass must end before another begins. The file-backed class adds range_ to positions and
 * calls the format object it owns.
 */
#include "libs/tabrixio/spreadsheet/spreadsheet_wrapper.h"

#include <cstring>

#include "libs/common/text/text_helpers.h"

namespace tabrix::io {

void SpreadsheetWrapper::start_cache(const SheetRange& range) {
  cache_range_ = range;
  lines_.clear();
  read_position_ = 0;
  next_line_ = 0;
  current_line_ = -1;
}

// Copies the value, so the cache does not depend on the caller's buffer. A null value, a text
// without length or an unlisted kind is stored as empty. Wide text counts code units, so length 5
// takes 10 bytes. Without a current line the cell is dropped.
void SpreadsheetWrapper::store_cell(int32_t kind, const void* value, int32_t length, int32_t position) {
  if (current_line_ < 0 || current_line_ >= static_cast<int32_t>(lines_.size()) || position < 0) return;
  auto& line = lines_[static_cast<size_t>(current_line_)];
  if (static_cast<int32_t>(line.size()) <= position) line.resize(static_cast<size_t>(position) + 1);
  cached_cell& c = line[static_cast<size_t>(position)];
  c.kind = value ? kind : kCellEmpty;
  c.bytes.clear();
  switch (c.kind) {
    case kCellText:
      if (length <= 0) c.kind = kCellEmpty;
      else c.bytes.assign(static_cast<const char*>(value), static_cast<size_t>(length));
      break;
    case kCellWideText:
      if (length <= 0) c.kind = kCellEmpty;
      else c.bytes.assign(static_cast<const char*>(value), static_cast<size_t>(length) * 2);
      break;
    case kCellBoolean:
    case kCellInteger:
    case kCellError: c.bytes.assign(static_cast<const char*>(value), 4); break;
    case kCellNumber:
    case kCellDate: c.bytes.assign(static_cast<const char*>(value), 8); break;
    default: c.kind = kCellEmpty; break;
  }
}

// A range of 3 rows by 100 columns becomes 3 lines, read back as 100 observations of 3 variables.
// The inner loop relies on read_cell to move to the next row when it returns false. The range can
// be closed at the end because later reads come from the cache.
void SpreadsheetWrapper::begin_read_byrow(const SheetRange& range) {
  begin_read(range);
  start_cache(range);
  seek_row(0);
  const int32_t columns = range.columns();
  for (int32_t r = 0; r < range.rows(); ++r) {
    lines_.emplace_back();
    current_line_ = r;
    int32_t kind, length, position;
    const void* value;
    while (read_cell(kind, value, length, position)) store_cell(kind, value, length, position);
    // Positions after the line's last cell read as empty cells.
    if (static_cast<int32_t>(lines_.back().size()) < columns) lines_.back().resize(static_cast<size_t>(columns));
  }
  seek_byrow(0);
  close_range();
}

void SpreadsheetWrapper::seek_byrow(int32_t observation) {
  read_position_ = observation;
  next_line_ = 0;
}

// Goes down the lines at one fixed position, which turns the range. After the last line it returns
// false and has already moved to the next observation, so the caller just reads on. A value points
// into the cache and holds until the lines change.
bool SpreadsheetWrapper::read_cell_byrow(int32_t& kind, const void*& value, int32_t& length, int32_t& variable) {
  kind = kCellEmpty;
  value = nullptr;
  length = 0;
  const int32_t count = static_cast<int32_t>(lines_.size());
  if (next_line_ >= count) {
    variable = count;
    if (read_position_ < cache_range_.columns()) {
      ++read_position_;
      next_line_ = 0;
    }
    return false;
  }
  variable = next_line_;
  const auto& line = lines_[static_cast<size_t>(next_line_++)];
  if (read_position_ >= static_cast<int32_t>(line.size())) return true;
  const cached_cell& c = line[static_cast<size_t>(read_position_)];
  kind = c.kind;
  if (kind == kCellEmpty) return true;
  value = c.bytes.data();
  length = kind == kCellWideText ? static_cast<int32_t>(c.bytes.size() / 2) : static_cast<int32_t>(c.bytes.size());
  return true;
}

// Nothing reaches the sheet yet. Rows and columns are swapped so that the cache's row count is the
// number of observations: a target of 10 rows by 4 columns takes 4 lines.
void SpreadsheetWrapper::begin_write_byrow(const SheetRange& range) {
  write_range_ = range;
  // Each cached line is one observation: a column of the range.
  SheetRange transposed;
  transposed.set(range.sheet_name, range.first_column, range.first_row, range.last_column, range.last_row, true);
  start_cache(transposed);
}

// Must come before an observation's first cell: current_line_ starts at -1, and store_cell drops
// cells until a line exists. False means that the range has no column left.
bool SpreadsheetWrapper::next_row_byrow() {
  ++current_line_;
  if (current_line_ >= cache_range_.rows()) return false;
  lines_.emplace_back();
  return true;
}

bool SpreadsheetWrapper::write_cell_byrow(int32_t kind, const void* value, int32_t length, int32_t variable) {
  store_cell(kind, value, length, variable);
  return true;
}

// Position v of line j goes to row v, column j. The target is cut to the lines filled, so 3
// observations from column 2 end at column 2 + 3 - 1 = 4; variables beyond the range's rows are
// left out. Clearing write_range_ makes a second call do nothing.
bool SpreadsheetWrapper::finish_write_byrow() {
  if (write_range_.empty() || lines_.empty()) return true;
  SheetRange out;
  out.sheet_name = write_range_.sheet_name;
  out.first_row = write_range_.first_row;
  out.first_column = write_range_.first_column;
  out.last_row = write_range_.last_row;
  out.last_column = write_range_.first_column + static_cast<int32_t>(lines_.size()) - 1;
  begin_write(out);
  for (int32_t v = 0; v < out.rows(); ++v) {
    if (!next_row()) break;
    for (int32_t j = 0; j < static_cast<int32_t>(lines_.size()); ++j) {
      const auto& line = lines_[static_cast<size_t>(j)];
      if (v >= static_cast<int32_t>(line.size())) {
        write_cell(kCellEmpty, nullptr, 0, j, nullptr, 0);
        continue;
      }
      const cached_cell& c = line[static_cast<size_t>(v)];
      const int32_t length =
          c.kind == kCellWideText ? static_cast<int32_t>(c.bytes.size() / 2) : static_cast<int32_t>(c.bytes.size());
      write_cell(c.kind, c.kind == kCellEmpty ? nullptr : c.bytes.data(), length, j, nullptr, 0);
    }
  }
  finish_write();
  write_range_.clear();
  lines_.clear();
  return true;
}

SpreadsheetFileWrapper::SpreadsheetFileWrapper(std::unique_ptr<SpreadsheetFile> file) : file_(std::move(file)) {}

void SpreadsheetFileWrapper::get_limits(int32_t& max_columns, int32_t& max_rows, int32_t& max_text) {
  max_columns = file_->max_columns;
  max_rows = static_cast<int32_t>(file_->max_rows);
  max_text = file_->max_text_length;
}

std::vector<std::string> SpreadsheetFileWrapper::list_names() {
  std::vector<std::string> out;
  for (const defined_name& n : file_->defined_names) out.push_back(n.name);
  return out;
}

bool SpreadsheetFileWrapper::has_name(const std::string& name) {
  for (const defined_name& n : file_->defined_names)
    if (common::equal_ignoring_case(n.name, name)) return true;
  return false;
}

bool SpreadsheetFileWrapper::get_name_range(SheetRange& out, const std::string& name) {
  for (const defined_name& n : file_->defined_names) {
    if (!common::equal_ignoring_case(n.name, name)) continue;
    if (n.sheet < 0) return false;
    const std::string sheet =
        file_->sheet_count == 0 ? file_->title : file_->sheet_names[static_cast<size_t>(n.sheet)];
    return out.set(sheet, n.first_row, n.first_column, n.last_row, n.last_column);
  }
  out.clear();
  return false;
}

// A file without a sheet list offers its title, even when empty sheets are to be left out. Sheets
// of a kind other than 0 are skipped here and in has_sheet, though find_sheet would still match
// them.
std::vector<std::string> SpreadsheetFileWrapper::list_sheets(bool non_empty_only) {
  std::vector<std::string> out;
  if (file_->sheet_count == 0) {
    out.push_back(file_->title);
    return out;
  }
  for (int32_t i = 0; i < file_->sheet_count; ++i) {
    if (file_->sheet_kinds[static_cast<size_t>(i)] != 0) continue;
    if (non_empty_only && file_->is_sheet_empty(i)) continue;
    out.push_back(file_->sheet_names[static_cast<size_t>(i)]);
  }
  return out;
}

bool SpreadsheetFileWrapper::has_sheet(const std::string& name) {
  if (file_->sheet_count == 0) return common::equal_ignoring_case(name, file_->title);
  for (int32_t i = 0; i < file_->sheet_count; ++i)
    if (file_->sheet_kinds[static_cast<size_t>(i)] == 0 &&
        common::equal_ignoring_case(file_->sheet_names[static_cast<size_t>(i)], name))
      return true;
  return false;
}

// Until a sheet is selected the default one counts; an index outside the list gives an empty name.
std::string SpreadsheetFileWrapper::get_active_sheet() {
  if (file_->sheet_count == 0) return file_->title;
  int32_t i = file_->selected_sheet >= 0 ? file_->selected_sheet : file_->default_sheet;
  if (i < 0 || i >= file_->sheet_count) return std::string();
  return file_->sheet_names[static_cast<size_t>(i)];
}

bool SpreadsheetFileWrapper::get_sheet_range(SheetRange& out, const std::string& sheet) {
  int32_t fr, fc, lr, lc;
  if (!file_->named_sheet_data_block(fr, fc, lr, lc, sheet) || !out.set(sheet, fr, fc, lr, lc)) {
    out.clear();
    return false;
  }
  return true;
}

// Scan row 0 lets the block grow up to the sheet's first row, as find_data_block raises it to that
// row. On failure `out` is absent but keeps the sheet name.
void SpreadsheetFileWrapper::find_block(SheetRange& out, const SheetRange& start) {
  out = start;
  int32_t fr, fc, lr, lc;
  if (!file_->select_sheet_by_name(start.sheet_name)) {
    out.clear();
    return;
  }
  file_->find_data_block(fr, fc, lr, lc, start.first_row, start.first_column, 0, nullptr);
  if (!out.set(start.sheet_name, fr, fc, lr, lc)) out.clear();
}

// range_ keeps the full range even where set_read_window clips to the extent, so positions still
// count from the range's corner.
void SpreadsheetFileWrapper::begin_read(const SheetRange& range) {
  range_ = range;
  file_->select_sheet_by_name(range.sheet_name);
  file_->set_read_window(static_cast<uint32_t>(range.first_row), range.first_column,
                         static_cast<uint32_t>(range.last_row), range.last_column);
  current_row_ = 0;
}

void SpreadsheetFileWrapper::seek_row(int32_t row) {
  file_->seek_row_tracked(static_cast<uint32_t>(range_.first_row + row));
  current_row_ = row;
}

// At a row's end position is the column count, one past the last, and current_row_ moves on, so
// the next call starts the following row. In a range beginning at column 2, sheet column 5 gives
// position 3.
bool SpreadsheetFileWrapper::read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& position) {
  int32_t column = 0, flag = 0;
  const uint32_t row = static_cast<uint32_t>(range_.first_row + current_row_);
  if (range_.empty() || row > static_cast<uint32_t>(range_.last_row) ||
      !file_->read_cell(kind, value, length, column, row, flag)) {
    position = range_.columns();
    ++current_row_;
    return false;
  }
  position = column - range_.first_column;
  return true;
}

bool SpreadsheetFileWrapper::write_cell(int32_t kind, const void* value, int32_t length, int32_t position,
                                        const uint8_t* attributes, int32_t attributes_size) {
  return file_->write_cell(kind, value, length, range_.first_column + position, attributes, attributes_size);
}

bool SpreadsheetFileWrapper::set_column_width(int32_t column, double width) {
  file_->set_column_width(range_.first_column + column, width);
  return true;
}

}  // namespace tabrix::io
