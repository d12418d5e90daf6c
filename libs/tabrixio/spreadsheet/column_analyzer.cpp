/*
 * Gathers evidence about one spreadsheet column and picks its type from it. A text cell is tried
 * as a number, then as a date, and is remembered by its wording only when it is neither. The
 * choice rests on these tallies alone, so the cells must be added before it, and the later fit
 * test compares against the kind it stored.
 */
#include "libs/tabrixio/spreadsheet/column_analyzer.h"

#include <charconv>
#include <cmath>

#include "libs/common/calendar/date_parse.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/spreadsheet/spreadsheet_file.h"

using tabrix::common::trim_blanks_and_line_ends;

namespace tabrix::io {
namespace {

// Longer texts, measured in bytes, still count as text but are not remembered, so they can never
// be matched as missing.
constexpr size_t kCandidateLength = 31;

}  // namespace

bool parse_number_text(const std::string& raw, double& out) {
  const std::string t = trim_blanks_and_line_ends(raw);
  if (t.empty()) return false;
  const char* b = t.data();
  // std::from_chars rejects a leading plus, so it is skipped here.
  if (*b == '+') ++b;
  const auto r = std::from_chars(b, t.data() + t.size(), out);
  // The whole text must be consumed: "12 kg" fails, although out already holds 12. The finite test
  // drops "inf" and "nan", which std::from_chars accepts.
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(out);
}

bool parse_date_cell_text(const std::string& raw, double& out) {
  const std::string t = trim_blanks_and_line_ends(raw);
  double number;
  if (t.empty() || parse_number_text(t, number)) return false;
  cal::FreeDateResult r;
  if (!cal::parse_free_date(r, t.data(), static_cast<int>(t.size()), false, true, nullptr, 0, 0)) return false;
  if (r.date.day < 0) return false;
  // Milliseconds become a fraction of a day: 43200000 gives 0.5.
  out = r.date.day + (r.date.ms > 0 ? r.date.ms / 86400000.0 : 0.0);
  return true;
}

void column_analyzer::add_cell(int32_t kind, const std::string& text) {
  switch (kind) {
    case kCellBoolean:
    case kCellInteger:
    case kCellNumber: ++numbers_; break;
    case kCellDate: ++dates_; break;
    case kCellText:
    case kCellWideText: {
      if (text.empty()) break;
      width_ = std::max(width_, static_cast<int32_t>(text.size()));
      double v;
      if (parse_number_text(text, v)) {
        ++numeric_texts_;
      } else if (parse_date_cell_text(text, v)) {
        ++date_texts_;
      } else {
        ++texts_;
        if (text.size() <= kCandidateLength) ++plain_texts_[text];
      }
      break;
    }
    default: break;
  }
}

int32_t column_analyzer::choose_type(double share, const std::string& na_text, bool text_wins) {
  int32_t missing_texts = 0;
  if (!na_text.empty()) {
    const auto it = plain_texts_.find(na_text);
    if (it != plain_texts_.end()) missing_texts = it->second;
  }
  const int32_t plain = texts_ - missing_texts;
  const int32_t values = numbers_ + dates_ + numeric_texts_ + date_texts_ + plain;
  // Unless text_wins applies, numbers are tested before dates, so a tie goes to number. With share
  // 0.75, three numbers and one plain text pass as 3 >= 0.75 * 4.
  if (text_wins && (plain > 0 || numeric_texts_ > 0 || date_texts_ > 0)) kind_ = kCellText;
  else if (values == 0) kind_ = kCellNumber;
  else if (numbers_ + numeric_texts_ >= share * values) kind_ = kCellNumber;
  else if (dates_ + date_texts_ >= share * values) kind_ = kCellDate;
  else kind_ = kCellText;
  if (kind_ == kCellText && width_ == 0) width_ = 1;
  // Numbers and dates shown in a text column take their text form.
  if (kind_ == kCellText && (numbers_ > 0 || dates_ > 0)) width_ = std::max(width_, 24);
  return kind_;
}

bool column_analyzer::na_candidate(double share, std::string& text, int32_t& count) const {
  count = 0;
  // The strict comparison gives a tie to the text that sorts first.
  for (const auto& [t, n] : plain_texts_)
    if (n > count) text = t, count = n;
  if (count == 0) return false;
  const int32_t values = numbers_ + dates_ + numeric_texts_ + date_texts_ + texts_ - count;
  // A column holding nothing but the candidate leaves zero values, and 0 >= 0 would pass without
  // the first test.
  return values > 0 && (numbers_ + numeric_texts_ >= share * values || dates_ + date_texts_ >= share * values);
}

int32_t column_analyzer::cell_fits(int32_t kind) const {
  const bool numeric = kind == kCellBoolean || kind == kCellInteger || kind == kCellNumber;
  if (kind_ == kCellNumber) {
    if (numeric) return 1;
    if (kind == kCellText || kind == kCellWideText || kind == kCellDate) return -1;
  } else if (kind_ == kCellDate) {
    if (kind == kCellDate) return 1;
    if (numeric || kind == kCellText || kind == kCellWideText) return -1;
  }
  return 0;
}

}  // namespace tabrix::io
