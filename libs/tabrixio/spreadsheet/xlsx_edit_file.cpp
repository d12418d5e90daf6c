/*
 * Writes cells, formats, sizes and merges into an xlsx package through an xlsx_document held in
 * memory; read_cell hands back no data. The constructor opens or creates the document,
 * select_sheet or add_sheet sets the target sheet, and next_row and seek_row move the row that
 * write_cell fills. Nothing reaches the disk until finish_write saves, which the destructor does
 * if it was not done. The lists of sheets and names mirror the document and are rebuilt whenever
 * sheets are added or removed. A flag tracks whether a new workbook's Sheet1 is still unused and
 * may be dropped.
 */
#include "libs/tabrixio/spreadsheet/xlsx_edit_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "libs/common/cellattr/cell_attr.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/sheet_range.h"

namespace tabrix::io {
namespace {

namespace fs = std::filesystem;

bool is_sheet1(const std::string& name) { return common::equal_ignoring_case(name, "Sheet1"); }

}  // namespace

// Maps a display format code to a built-in format id or a format string. The letters are tested in
// order, so a code with both g and f gives "0"; an unrecognised code gives an empty text, which
// leaves the workbook's default.
std::string excel_number_format(const std::string& code) {
  auto has = [&](char c) { return code.find(c) != std::string::npos; };
  if (has('g')) return "0";
  if (has('r')) return "12";
  if (has('c')) return "0";
  if (has('f')) {
    int32_t d = 0;
    // The digits after the last dot are the decimals: "f.2t" gives id 4, "f.2" id 2, and "f.3" has
    // no id here and becomes "0.000". No digits, or more than 30, count as none.
    const size_t dot = code.rfind('.');
    if (dot != std::string::npos) {
      size_t i = dot + 1;
      while (i < code.size() && std::isdigit(static_cast<unsigned char>(code[i]))) d = d * 10 + (code[i++] - '0');
      if (i == dot + 1 || d > 30) d = 0;
    }
    if (d == 0) return has('%') ? "9" : has('t') ? "3" : "1";
    if (d == 2) return has('%') ? "10" : has('t') ? "4" : "2";
    return "0." + std::string(static_cast<size_t>(d), '0');
  }
  if (has('e')) return "11";
  if (has('i')) return "yyyy-mm-dd";
  return std::string();
}

// Scans a block made of a 4-byte count and its records until one fills the given attribute. The
// loop does not move the cursor itself, so apply_record must step over records of other types. The
// end check stops a count larger than the block.
bool find_cell_attr(const uint8_t* block, int32_t size, common::ds_ext_cell_attr& attribute) {
  if (!block || size < 4) return false;
  uint32_t count;
  std::memcpy(&count, block, 4);
  const uint8_t* cursor = block + 4;
  const uint8_t* end = block + size;
  for (uint32_t i = 0; i < count && cursor < end; ++i)
    if (attribute.apply_record(cursor, end)) return true;
  return false;
}

OpenXLSXFile::OpenXLSXFile(const std::string& raw_path, int32_t open_mode, bool write, int32_t attribute_mode)
    : attribute_mode_(attribute_mode) {
  std::string path = raw_path;
  for (char& c : path)
    if (c == '\\') c = '/';
  max_columns = kSheetColumnLimit;
  max_rows = kSheetRowLimit;
  max_text_length = 32767;
  std::error_code ec;
  const bool exists = fs::is_regular_file(path, ec);
  // Mode 1 demands a new file and mode 0 an existing one; without write access the file must exist
  // in any mode. Mode 3 ignores the present contents and starts from a new workbook.
  if (exists && open_mode == 1) raise(106, path);
  if (!exists && (!write || open_mode == 0)) raise(104, path);
  if (exists && open_mode != 3) {
    document_ = std::make_unique<xlsx_document>(path);
    // A Sheet1 that came with an opened file belongs to the user, so finish_write must not remove
    // it.
    default_sheet_pending_ = false;
  } else {
    // A new workbook (or one replacing the file when saved) starts with a sheet that goes
    // again unless something is written to it.
    document_ = std::make_unique<xlsx_document>();
    default_sheet_pending_ = true;
  }
  attach_stream(nullptr, write, path, false);
  list_sheets_and_names();
  default_sheet = 0;
}

// A file opened for writing is saved here if finish_write was never reached, so dropping the
// object still writes the target.
OpenXLSXFile::~OpenXLSXFile() {
  if (!write_mode || saved_) return;
  try {
    finish_write();
  } catch (const db_exception&) {
    // The target keeps what it held; the failure was the caller's to see through finish_write.
  }
}

void OpenXLSXFile::list_sheets_and_names() {
  sheet_names.clear();
  sheet_offsets.clear();
  sheet_kinds.clear();
  sheet_count = 0;
  defined_names.clear();
  for (int32_t i = 0; i < document_->sheet_count(); ++i)
    add_sheet_entry(document_->sheet_name(i), 0, document_->is_chart(i) ? 1 : 0);
  for (const auto& [name, text] : document_->defined_names()) {
    SheetRange r;
    // Names that do not parse as a cell range, or give an empty one, are left out rather than
    // failing the open.
    if (!r.parse(text) || r.empty()) continue;
    std::string sheet;
    for (size_t i = 0; i < r.sheet_name.size(); ++i) {
      sheet.push_back(r.sheet_name[i]);
      // A quoted sheet name doubles its apostrophes, so It''s becomes It's before the lookup.
      if (r.sheet_name[i] == '\'' && i + 1 < r.sheet_name.size() && r.sheet_name[i + 1] == '\'') ++i;
    }
    const int32_t index = find_sheet(sheet);
    if (index < 0) raise(1500, path);
    add_name(name, index, r.first_row, r.last_row, r.first_column, r.last_column);
  }
}

bool OpenXLSXFile::select_sheet(int32_t sheet) {
  if (sheet < 0 || sheet >= document_->sheet_count() || document_->is_chart(sheet)) return false;
  // Choosing Sheet1 counts as using it, even if no cell follows, so it stays in the saved
  // workbook.
  if (is_sheet1(document_->sheet_name(sheet))) default_sheet_pending_ = false;
  current_sheet_ = sheet;
  selected_sheet = sheet;
  current_row = 0;
  return true;
}

void OpenXLSXFile::set_row_height(int32_t row, double height) {
  // Attribute mode 1 leaves the sheet's formatting alone. Writing the test as !(height > 0) also
  // turns away NaN.
  if (attribute_mode_ == 1 || !(height > 0) || current_sheet_ < 0 || row < 0 || row >= kSheetRowLimit) return;
  document_->set_row_height(current_sheet_, row, height * 1.2);
}

void OpenXLSXFile::set_column_width(int32_t column, double width) {
  if (attribute_mode_ == 1 || !(width > 0) || current_sheet_ < 0 || column < 0 || column >= kSheetColumnLimit) return;
  document_->set_column_width(current_sheet_, column, width);
}

// Reports an empty cell one column past the window and returns false, so a caller finds nothing to
// read in the row.
bool OpenXLSXFile::read_cell(int32_t& kind, const void*& value, int32_t& length, int32_t& column, uint32_t, int32_t&) {
  kind = kCellEmpty;
  value = nullptr;
  length = 0;
  column = window_last_column + 1;
  return false;
}

// Moves on without a bound; write_cell refuses rows beyond the sheet limit.
bool OpenXLSXFile::next_row() {
  ++current_row;
  return true;
}

bool OpenXLSXFile::seek_row(uint32_t row) {
  current_row = row;
  return true;
}

bool OpenXLSXFile::add_sheet(const std::string& name) {
  document_->add_worksheet(name);
  // Moving the new sheet to the front shifts the index of the others, so the lists are rebuilt and
  // the sheet is looked up again by name before it is selected.
  document_->move_sheet(name, 0);
  list_sheets_and_names();
  return select_sheet(document_->find_sheet(name));
}

// Gathers the attributes found into one look and returns its index in the workbook. Attributes
// that are absent keep the defaults of xlsx_style.
int32_t OpenXLSXFile::style_of(int32_t kind, const uint8_t* attributes, int32_t size) {
  xlsx_style style;
  char text[9];
  common::ds_ext_fillcolor_attr fill(0xFFFFFF);
  if (find_cell_attr(attributes, size, fill)) {
    common::color_argb_text(fill.color, text);
    // Opaque white is the same as no fill, and opaque black below the same as the default text
    // colour, so neither is stored.
    if (std::strcmp(text, "FFFFFFFF") != 0) style.fill_argb = text;
  }
  common::ds_ext_textcolor_attr color(0);
  if (find_cell_attr(attributes, size, color)) {
    common::color_argb_text(color.color, text);
    if (std::strcmp(text, "FF000000") != 0) style.font_argb = text;
  }
  common::ds_ext_font_attr font("", 0);
  if (find_cell_attr(attributes, size, font)) {
    style.font_name = font.face;
    // Heights are points; a negative logical height is a character height in pixels at 96 dpi.
    const int32_t h = std::abs(font.height);
    // A height of -16 gives 16 * 72 / 96 = 12 points, while 12 is taken as it is. Zero and heights
    // above 409, Excel's limit, leave the default size.
    if (h > 0 && h <= 409) style.font_size = font.height < 0 ? std::round(h * 72.0 / 96.0) : h;
  }
  common::ds_ext_horzjust_attr justify(-1);
  if (find_cell_attr(attributes, size, justify))
    style.horizontal = justify.value == 0 ? "left" : justify.value == 1 ? "right" : justify.value == 2 ? "center" : "";
  common::ds_ext_border_attr border(0);
  if (find_cell_attr(attributes, size, border)) style.border = border.value;
  common::ds_ext_dispfmt_attr format("");
  // An explicit display format wins; the ISO date pattern is only for dates without one, which
  // would otherwise show as bare serial numbers.
  if (find_cell_attr(attributes, size, format)) style.number_format = excel_number_format(format.format);
  else if (kind == kCellDate) style.number_format = "yyyy-mm-dd";
  return document_->style_index(style);
}

// Returns false only when no sheet is selected or the position is off the sheet. For booleans,
// integers, numbers, dates the value pointer must not be null.
bool OpenXLSXFile::write_cell(int32_t kind, const void* value, int32_t length, int32_t column, const uint8_t* attributes,
                              int32_t size) {
  if (current_sheet_ < 0 || column < 0 || column >= kSheetColumnLimit || current_row >= static_cast<uint32_t>(kSheetRowLimit))
    return false;
  const int32_t row = static_cast<int32_t>(current_row);
  if (default_sheet_pending_ && is_sheet1(document_->sheet_name(current_sheet_))) default_sheet_pending_ = false;
  // The formula has to go before the value is set, together with the calculation chain that refers
  // to it.
  if (document_->has_formula(current_sheet_, row, column)) document_->clear_formula(current_sheet_, row, column);
  xlsx_cell_value v;
  // A cell cannot hold infinity or NaN as a number, so these are written as the text #N/A. Dates
  // pass through here too, after conversion to a serial.
  auto number = [&](double x) {
    if (std::isfinite(x)) {
      v.kind = xlsx_cell_value::kNumber;
      v.number = x;
    } else {
      v.kind = xlsx_cell_value::kText;
      v.text = "#N/A";
    }
  };
  switch (kind) {
    case kCellEmpty: break;
    case kCellText:
      if (length < 0) return true;
      if (length > 0 && value) {
        v.kind = xlsx_cell_value::kText;
        // Text ends at the first zero byte or at length, whichever comes first, so a padded buffer
        // "ab\0\0" of length 4 gives "ab".
        v.text.assign(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), static_cast<size_t>(length)));
      }
      break;
    case kCellBoolean:
      v.kind = xlsx_cell_value::kBoolean;
      v.number = *static_cast<const int32_t*>(value) != 0;
      break;
    case kCellInteger:
      v.kind = xlsx_cell_value::kInteger;
      v.number = *static_cast<const int32_t*>(value);
      break;
    case kCellNumber: number(*static_cast<const double*>(value)); break;
    case kCellDate: number(day_number_to_serial(*static_cast<const double*>(value), false)); break;
    case kCellError: v.kind = xlsx_cell_value::kError; break;
    default: return true;
  }
  // Mode 0 builds the style from the attributes, mode 2 resets the cell to style 0, and other
  // modes keep the style it has.
  int32_t style = -1;
  if (attribute_mode_ == 0) style = style_of(kind, attributes, size);
  else if (attribute_mode_ == 2) style = 0;
  document_->set_cell(current_sheet_, row, column, v, style);
  if (attribute_mode_ == 0) {
    common::ds_ext_merge_range_attr merge(0);
    if (find_cell_attr(attributes, size, merge) && merge.value != 0) {
      // The merge value is a signed column offset within the row: column 2 with 3 spans columns 2
      // to 5, and column 1 with -3 is clamped to span 0 to 1.
      const int32_t other = std::clamp(column + merge.value, 0, kSheetColumnLimit - 1);
      const std::string a = format_cell_reference(row, std::min(column, other), false);
      const std::string b = format_cell_reference(row, std::max(column, other), false);
      // Clamping at the sheet's edge can leave a single cell, which is no merge.
      if (a != b) document_->add_merge(current_sheet_, a + ":" + b);
    }
  }
  return true;
}

bool OpenXLSXFile::finish_write() {
  if (!write_mode) return true;
  if (default_sheet_pending_) {
    const int32_t s = document_->find_sheet("Sheet1");
    // The unused Sheet1 goes only if another sheet remains, since a workbook needs at least one.
    if (s >= 0 && document_->sheet_count() > 1) document_->delete_sheet("Sheet1");
    default_sheet_pending_ = false;
    list_sheets_and_names();
  }
  // Set before saving, so that if save throws, the destructor does not try a second time.
  saved_ = true;
  document_->save(path);
  return true;
}

}  // namespace tabrix::io
