#pragma once
// Column type inference: evidence collected value by value (numbers, dates, texts, missing-value
// marks) and a decision by thresholds: text of some width, the smallest integer type, double, or
// dates in some layout.
#include <cstdint>
#include <string>

#include "libs/common/inference/date_parts_stats.h"

namespace tabrix::common {

// Column flags besides the date layout flags.
enum column_flag : uint32_t {
  kColumnText = 0x1000000,
  kColumnNumber = 0x2000000,
  kColumnInteger = 0x200000,
  kColumnDecimalComma = 0x100000,
};

class column_stats {
 public:
  column_stats() = default;
  // decimal_comma: the numbers are written with ',' as the decimal mark and '.' between the
  // groups of thousands, as the source says; otherwise the mark is found value by value.
  explicit column_stats(bool decimal_comma) : decimal_comma_given_(decimal_comma) {}
  void reset() { *this = column_stats(decimal_comma_given_); }
  // text null: a missing value. trim strips white space and one pair of enclosing quotes.
  void add_text(const char* text, int32_t length, bool trim, bool skip_numbers);
  // False when it fell back to text in its last step.
  bool decide(double threshold, bool allow_integer_types, bool force_date, const char* missing_text);
  // The class of the decided type (1 text, 2 number, 3 date).
  int32_t result(int32_t* type, int32_t* width, uint32_t* flags) const;
  // The most frequent missing-value mark of a numeric or date column seen at least twice, or null.
  const char* missing_text(int32_t* length, int32_t* count) const;
  // The value under the decided type: a number, a day number with the time as fraction, or NA.
  double parse_value(const char* text, int32_t length) const;

  int32_t values() const { return values_; }
  int32_t numbers() const { return numbers_; }
  int32_t dates() const { return dates_; }
  int32_t texts() const { return texts_; }
  int32_t blanks() const { return blanks_; }
  int32_t number_format_flags() const { return number_format_; }
  const date_parts_stats& date_evidence() const { return date_stats_; }

 private:
  struct candidate {
    std::string text;
    int32_t count = 0;
  };
  int32_t values_ = 0, quoted_ = 0, max_raw_ = 0, max_trimmed_ = 0;
  int32_t numbers_ = 0, comma_numbers_ = 0, dates_ = 0, blanks_ = 0, texts_ = 0;
  double minimum_ = 0, maximum_ = 0, last_ = 0, changes_ = 0;
  bool integral_ = true, increasing_ = true, decreasing_ = true;
  candidate candidates_[3];
  int32_t candidate_count_ = 0;
  date_parts_stats date_stats_;
  int32_t type_ = 2, width_ = 0;
  uint32_t flags_ = kColumnText;
  int32_t number_format_ = 0x8000;
  bool decimal_comma_given_ = false;
};

// Decides with threshold 0.95 over `count` cells of `step` bytes and converts each.
void parse_fixed_width_column(const char* cells, int32_t count, int32_t step, double* out);

}  // namespace tabrix::common
