#pragma once
// A rectangle of cells on a named sheet and the text forms of cell references: A1 and R1C1 parsing
// and absolute A1 formatting. Rows and columns are 0-based and inclusive; a range is absent when
// its last row or last column is -1.
#include <cstdint>
#include <string>

namespace tabrix::io {

inline constexpr int32_t kSheetRowLimit = 1048576;
inline constexpr int32_t kSheetColumnLimit = 16384;

struct SheetRange {
  std::string sheet_name;
  int32_t first_row = 0;
  int32_t first_column = 0;
  int32_t last_row = -1;
  int32_t last_column = -1;
  int32_t whole_area = 0;  // given as two cell references: the text keeps both parts
  std::string text;        // absolute A1 text, empty when there is no range

  bool empty() const { return last_row == -1 || last_column == -1; }
  // Clears the numbers and the text; the sheet name stays.
  void clear();
  bool set(const std::string& sheet, int32_t first_row, int32_t first_column, int32_t last_row,
           int32_t last_column, bool transposed = false);
  bool set_a1(const std::string& sheet, const std::string& a1);
  // "[sheet!]A1[:B2]" or R1C1, with an optional leading '='.
  bool parse(const std::string& reference);
  bool offset_from(const SheetRange& source, int32_t row_offset, int32_t column_offset, int32_t last_row_offset,
                   int32_t last_column_offset, bool transposed = false);
  // The name as given, or in double quotes when it holds a blank or a comma; then '!' and the text.
  std::string to_text() const;
  // Refuses names that start or end with a quote, hold * / : ? [ \ ], are "#REF" or run past
  // 255 characters (or `length` when it is not -1); what was copied stays.
  bool set_sheet_name(const char* name, int32_t length = -1);
  int32_t rows() const { return empty() ? 0 : last_row - first_row + 1; }
  int32_t columns() const { return empty() ? 0 : last_column - first_column + 1; }
};

// Characters consumed, 0 on failure. A missing row number is row 0 for the first part and the
// last sheet row for the second (whole columns such as A:C).
int32_t parse_a1_cell(const char* text, int32_t& row, int32_t& column, bool first_part);
bool parse_a1_range(const char* text, int32_t& first_row, int32_t& first_column, int32_t& last_row,
                    int32_t& last_column, int32_t& whole_area);
int32_t parse_r1c1_cell(const char* text, int32_t& row, int32_t& column);
bool parse_r1c1_range(const char* text, int32_t& first_row, int32_t& first_column, int32_t& last_row,
                      int32_t& last_column);
// "$C$5" (absolute) or "C5".
std::string format_cell_reference(int32_t row, int32_t column, bool absolute);
// Absolute A1 text; false with an empty text when a corner lies outside the sheet.
bool format_range_reference(std::string& out, int32_t first_row, int32_t first_column, int32_t last_row,
                            int32_t last_column, bool two_part, bool transposed = false);

}  // namespace tabrix::io
