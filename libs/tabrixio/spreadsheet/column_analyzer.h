#pragma once
// The evidence of one spreadsheet column, cell by cell (kinds, numeric and date texts, the texts
// that could mark missing values), and the type chosen from it: text, number or date.
#include <cstdint>
#include <map>
#include <string>

namespace tabrix::io {

// A text that reads wholly as a number (blanks around allowed).
bool parse_number_text(const std::string& text, double& out);
// A text that reads as a date (day number with the time as fraction); pure numbers are no dates.
bool parse_date_cell_text(const std::string& text, double& out);

class column_analyzer {
 public:
  // `text` is the cell's text (trimmed) for text kinds.
  void add_cell(int32_t kind, const std::string& text);
  // Number when numeric cells make `share` of the values that are not missing, date likewise,
  // else text; with text_wins any text cell makes the column text. Missing: empty cells, error
  // cells and texts equal to `na_text`.
  int32_t choose_type(double share, const std::string& na_text, bool text_wins);
  int32_t kind() const { return kind_; }
  // The most frequent text that is neither a number nor a date, with its count, when the column
  // would be numeric or dated with that text taken as missing.
  bool na_candidate(double share, std::string& text, int32_t& count) const;
  // 1 fits the chosen type, -1 misfits, 0 neutral.
  int32_t cell_fits(int32_t kind) const;
  int32_t text_width() const { return width_; }

 private:
  int32_t kind_ = 6;
  int32_t numbers_ = 0, dates_ = 0, texts_ = 0, numeric_texts_ = 0, date_texts_ = 0;
  int32_t width_ = 0;
  std::map<std::string, int32_t> plain_texts_;
};

}  // namespace tabrix::io
