#pragma once
// Guesses what a text file's options leave open: the field delimiters from the counts of commas,
// tabs and blank runs per line, and the column types, missing-value text and heading rows from a
// sample of split rows.
#include <cstdint>
#include <string>
#include <vector>

#include "libs/common/inference/column_stats.h"
#include "libs/tabrixio/text/file_options.h"

namespace tabrix::io {

struct delimiter_guess {
  std::string delimiters;
  std::string white;
  bool double_delimiters = false;
  bool looks_binary = false;
  bool clean = false;  // the layout looks regular
};

// Over the sample lines (heading lines already left out); `quotes` are the quote characters.
// With decimal_comma the commas are decimal marks, so semicolons delimit when the lines have them.
delimiter_guess guess_delimiters(const std::vector<std::string>& lines, uint32_t reclines, const std::string& quotes,
                                 bool decimal_comma);

// Fixed-width fields from sample lines: each run of columns where some line has a non-blank
// character ends a field; the blank columns before a run belong to it, and the last field runs to
// the line end.
std::vector<column_range> find_column_breaks(const std::vector<std::string>& lines);

// One field of a split row: its text and whether it holds a value (non-empty or quoted).
struct text_field {
  std::string text;
  bool quoted = false;
};
using text_row = std::vector<text_field>;

struct column_guess {
  common::column_stats stats;
  bool guessed = true;
};

struct table_guess {
  std::vector<common::column_stats> columns;
  int32_t heading_rows = 0;
  std::string na_text;
};

// Decides the column types over `rows` (read from the end of the skipped lines). The heading rows
// are searched among the first eight rows when `guess_heading`, else `heading_rows` are taken;
// the missing-value text is guessed when `guess_na`. decimal_comma: numbers are written "1.234,5".
table_guess infer_column_types(const std::vector<text_row>& rows, int32_t columns, int32_t heading_rows,
                               bool guess_heading, const std::string& na_text, bool guess_na, bool emptylines,
                               bool decimal_comma);

// Whether the field counts as a missing value under the NA text.
bool is_missing_field(const text_field& f, const std::string& na_text);

}  // namespace tabrix::io
