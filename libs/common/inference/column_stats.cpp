/*
 * Guesses the type of a text column and then converts its cells. add_text sorts each cell into
 * blanks, dates, numbers or texts and gathers statistics; decide weighs those counts against a
 * required share and sets type, flags and width; parse_value reads a cell by that decision. The
 * calls must come in this order, as parse_value and result depend on what decide stored.
 * parse_fixed_width_column runs the whole sequence over an array of cells.
 */
#include "libs/common/inference/column_stats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "libs/common/calendar/date_parse.h"
#include "libs/common/numfmt/num_format.h"
#include "libs/common/text/text_helpers.h"

namespace tabrix::common {
namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool only_white(const char* t, int32_t from, int32_t n) {
  for (int32_t i = from; i < n; ++i)
    if (!is_white(t[i])) return false;
  return true;
}

double na() { return cal::na_double(); }

// Such marks count as missing in decide even when seen once; other texts must repeat.
bool is_na_mark(const std::string& s) {
  if (s == ".") return true;
  return equal_ignoring_case(s, "na");
}

// A number under the general format with separators between groups of thousands ("1,234.5"),
// with the decimal comma when asked ("1.234,5").
int32_t scan_number(const char* t, int32_t n, bool comma, double* v) {
  // Returns the characters read, 0 on failure. Text after the number is no failure here, so
  // callers check the rest themselves.
  NumFormatSpec spec;
  spec.flags |= kNumThousands;
  if (comma) spec.flags |= kNumDecimalComma;
  int used = 0, failed = 0;
  const int r = num_scan(spec, t, n, &used, v, &failed);
  if (r == kScanNoNumber || r == kScanBadConversion || failed) return 0;
  return used;
}

}  // namespace

// Each call raises values_ and exactly one of blanks_, dates_, numbers_ and texts_, so these four
// add up to values_; decide relies on that.
void column_stats::add_text(const char* text, int32_t length, bool trim, bool skip_numbers) {
  ++values_;
  if (!text) {
    ++blanks_;
    return;
  }
  max_raw_ = std::max(max_raw_, length);
  const char* t = text;
  int32_t n = length;
  if (trim) {
    while (n > 0 && is_white(*t)) ++t, --n;
    while (n > 0 && is_white(t[n - 1])) --n;
    // Only a matching pair of quotes is removed, and blanks inside it stay. An empty pair leaves n
    // = 0 and counts as blank.
    if (n >= 2 && (t[0] == '"' || t[0] == '\'') && t[n - 1] == t[0]) {
      ++t, n -= 2;
      ++quoted_;
    }
  }
  max_trimmed_ = std::max(max_trimmed_, n);
  if (n == 0) {
    ++blanks_;
    return;
  }
  cal::DateTokens tokens;
  const int date_used = std::max(0, cal::tokenize_date(t, n, true, tokens));
  double v = 0;
  int32_t number_used = 0;
  bool comma = false;
  if (!skip_numbers && decimal_comma_given_) {
    number_used = scan_number(t, n, true, &v);
    comma = number_used > 0;
  } else if (!skip_numbers) {
    number_used = scan_number(t, n, false, &v);
    // The decimal comma is tried when the plain scan read nothing or stopped at a comma, and it
    // wins only by reading further.
    if (number_used < n && (number_used == 0 || t[number_used] == ',')) {
      double cv = 0;
      const int32_t comma_used = scan_number(t, n, true, &cv);
      if (comma_used > number_used) number_used = comma_used, v = cv, comma = true;
    }
  }
  // Date and number compete by length; on a tie the number wins. Either must reach the end of the
  // cell apart from white space.
  if (date_used > number_used && tokens.parts > 0 && only_white(t, date_used, n)) {
    double parts[7];
    for (int i = 0; i < tokens.parts; ++i) parts[i] = static_cast<double>(tokens.values[i]);
    date_stats_.add_parts(parts, tokens.digits, tokens.parts, tokens.separator);
    ++dates_;
    return;
  }
  if (number_used > 0 && only_white(t, number_used, n)) {
    // The first number sets minimum, maximum and last together, as there is nothing yet to compare
    // with.
    if (numbers_ == 0) {
      minimum_ = maximum_ = last_ = v;
    } else {
      minimum_ = std::min(minimum_, v);
      maximum_ = std::max(maximum_, v);
      if (v < last_) increasing_ = false;
      if (v > last_) decreasing_ = false;
      // Each step adds between 0 and 1: from 10 to 30 is 20 / 40 = 0.5. Two zeros in a row would
      // divide by zero and are skipped.
      const double denominator = std::fabs(last_) + std::fabs(v);
      if (denominator > 0) changes_ += std::fabs(v - last_) / denominator;
      last_ = v;
    }
    if (v != std::floor(v)) integral_ = false;
    ++numbers_;
    if (comma) ++comma_numbers_;
    return;
  }
  ++texts_;
  const std::string s(t, static_cast<size_t>(n));
  for (int32_t i = 0; i < candidate_count_; ++i) {
    if (candidates_[i].text == s) {
      ++candidates_[i].count;
      return;
    }
  }
  // Only the first three distinct texts that are short and do not start with a digit are tracked
  // as possible missing marks; later ones count in texts_ alone.
  if (candidate_count_ < 3 && n <= 22 && !std::isdigit(static_cast<unsigned char>(t[0])))
    candidates_[candidate_count_++] = candidate{s, 1};
}

// x is the share of cells that must fit a type. Dates are tried first, then numbers, then a column
// of nothing but missing marks, then text.
bool column_stats::decide(double x, bool allow_integer_types, bool force_date, const char* missing) {
  // Ties keep the order of first appearance, so candidates_[0] below is the most frequent text,
  // the earliest among equals.
  std::stable_sort(candidates_, candidates_ + candidate_count_,
                   [](const candidate& a, const candidate& b) { return a.count > b.count; });
  // m counts cells that look like missing marks, d those of the one mark accepted; m - d are rival
  // marks, which must stay fewer than the dates or numbers.
  int32_t m = 0;
  for (int32_t i = 0; i < candidate_count_; ++i)
    if (is_na_mark(candidates_[i].text) || candidates_[i].count > 1) m += candidates_[i].count;
  int32_t d = 0;
  if (missing) {
    for (int32_t i = 0; i < candidate_count_; ++i)
      if (candidates_[i].text == missing) d = candidates_[i].count;
  } else if (m > 0 && candidate_count_ > 0) {
    d = candidates_[0].count;
  }
  const double total = values_ > 0 ? values_ : 1;
  number_format_ = 0x8000;
  width_ = 0;
  // With 100 cells, 93 dates, 2 blanks and 3 "NA", m = d = 3 and the share is 98 / 100, enough for
  // x = 0.95.
  if (force_date || ((m - d < dates_ || (candidate_count_ == 1 && dates_ > 1)) && x <= (dates_ + blanks_ + m) / total)) {
    int32_t inconsistent = 0, code = 0;
    uint32_t def = 0;
    // If no layout fits and a date is not forced, numbers are not tried any more: control drops to
    // the text result with false.
    if (date_stats_.decide_layout(true, x, &inconsistent, &def, &code)) {
      type_ = 30;
      flags_ = date_stats_.flags();
      return true;
    }
    if (force_date) {
      type_ = 30;
      flags_ = kLayoutDate;
      return true;
    }
  } else if ((m - d < numbers_ || (candidate_count_ == 1 && numbers_ > 1)) &&
             x <= (numbers_ + blanks_ + m) / total) {
    flags_ = kColumnNumber;
    type_ = 20;
    if (allow_integer_types && integral_ && minimum_ >= -2147483648.0 && maximum_ <= 4294967295.0) {
      struct range {
        double lo, hi;
        int32_t type;
      } ranges[] = {{-128, 127, 7}, {0, 255, 8}, {-32768, 32767, 9}, {0, 65535, 10},
                    {-2147483648.0, 2147483647.0, 11}, {0, 4294967295.0, 12}};
      // The first range that fits wins: 0 to 100 gives type 7, 0 to 200 type 8, -1 to 200 type 9.
      // -1 to 3000000000 fits none and stays 20.
      for (const auto& r : ranges) {
        if (minimum_ >= r.lo && maximum_ <= r.hi) {
          type_ = r.type;
          flags_ |= kColumnInteger;
          break;
        }
      }
    }
    // One number in ten with a decimal comma is enough. Without the numbers_ > 0 test, 0 >= 0
    // would set the flag.
    if (numbers_ > 0 && (decimal_comma_given_ || comma_numbers_ * 10 >= numbers_)) {
      flags_ |= kColumnDecimalComma;
      number_format_ = 0x8020;
    }
    // One repeated mark plus blanks says nothing against numbers, so the column becomes numeric
    // with all values missing.
    return true;
  } else if (texts_ + blanks_ == values_ && d == texts_ && texts_ > 0) {
    type_ = 20;
    flags_ = kColumnNumber;
    return true;
  } else if (values_ > d && x <= static_cast<double>(texts_ + blanks_ - d) / (values_ - d)) {
    type_ = 2;
    width_ = max_trimmed_;
    flags_ = kColumnText;
    return true;
  }
  // The same result as the text case, but false tells the caller that no type reached the share x.
  type_ = 2;
  width_ = max_trimmed_;
  flags_ = kColumnText;
  return false;
}

int32_t column_stats::result(int32_t* type, int32_t* width, uint32_t* flags) const {
  if (type) *type = type_;
  if (width) *width = width_;
  if (flags) *flags = flags_;
  return type_code_class(type_);
}

// Gives a mark only for number and date columns, and only if seen at least twice. The pointer
// leads into candidates_, so it must not be used after another decide or after this object is
// gone.
const char* column_stats::missing_text(int32_t* length, int32_t* count) const {
  const int32_t cls = type_code_class(type_);
  if ((cls != 2 && cls != 3) || (numbers_ == 0 && dates_ == 0) || candidate_count_ == 0) return nullptr;
  const candidate* best = &candidates_[0];
  for (int32_t i = 1; i < candidate_count_; ++i)
    if (candidates_[i].count > best->count) best = &candidates_[i];
  if (best->count < 2) return nullptr;
  if (length) *length = static_cast<int32_t>(best->text.size());
  if (count) *count = best->count;
  return best->text.c_str();
}

// Strips white space and quotes as add_text does with trim, so a cell is read in the form in which
// it was counted.
double column_stats::parse_value(const char* text, int32_t length) const {
  if (!text) return na();
  const char* t = text;
  int32_t n = length;
  while (n > 0 && is_white(*t)) ++t, --n;
  while (n > 0 && is_white(t[n - 1])) --n;
  if (n >= 2 && (t[0] == '"' || t[0] == '\'') && t[n - 1] == t[0]) ++t, n -= 2;
  if (n == 0) return na();
  if (type_ == 30) {
    cal::DateTokens tokens;
    const int used = cal::tokenize_date(t, n, true, tokens);
    if (used <= 0 || !only_white(t, used, n)) return na();
    double parts[7];
    for (int i = 0; i < tokens.parts; ++i) parts[i] = static_cast<double>(tokens.values[i]);
    const date_parts_stats& ds = date_stats_;
    int32_t count = tokens.parts;
    // Single numbers were split by their digits when the layout was decided; split them alike.
    date_parts_stats one;
    one.add_parts(parts, tokens.digits, count, tokens.separator);
    if (count == 1 && one.parts() > 1) {
      count = one.parts();
      for (int k = 0; k < count && k < 3; ++k) parts[k] = one.part(k).last;
    }
    const cal::CalDate d = date_from_parts(ds.format_code(), count, ds.part_order(), parts);
    if (d.day < 0) return na();
    // The time becomes a fraction of the day, noon being 0.5; a negative ms counts as midnight.
    return d.day + std::max(d.ms, 0) / 86400000.0;
  }
  double v = 0;
  // The sign chosen for the whole column applies, so a cell is not judged on its own.
  const bool comma = flags_ & kColumnDecimalComma;
  const int32_t used = scan_number(t, n, comma, &v);
  return used > 0 && only_white(t, used, n) ? v : na();
}

void parse_fixed_width_column(const char* cells, int32_t count, int32_t step, double* out) {
  column_stats stats;
  for (int32_t i = 0; i < count; ++i) {
    const char* cell = cells + static_cast<int64_t>(i) * step;
    // strnlen stops at step, because a cell that fills its whole width has no NUL.
    stats.add_text(cell, static_cast<int32_t>(strnlen(cell, static_cast<size_t>(step))), true, false);
  }
  // The result is ignored on purpose: if the column ends up as text, parse_value still tries each
  // cell as a number and gives NA where that fails.
  stats.decide(0.95, false, false, nullptr);
  for (int32_t i = 0; i < count; ++i) {
    const char* cell = cells + static_cast<int64_t>(i) * step;
    out[i] = stats.parse_value(cell, static_cast<int32_t>(strnlen(cell, static_cast<size_t>(step))));
  }
}

}  // namespace tabrix::common
