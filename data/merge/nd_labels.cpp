/*
 * Writes the labels of a table dimension into character buffers supplied by the caller. FullLabel
 * joins the dimension name, a separator and the category text, while the derived classes supply
 * the name and category for series values, quantile bins, value ranges or matrix columns. Text
 * goes in through put_label, which truncates and returns the length written, so each piece is
 * appended at the offset the previous one returned. One flags word steers it all, with separate
 * letter-case modes for names and for categories.
 */
#include "data/merge/nd_labels.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "data/workfile/series/series.h"
#include "libs/common/text/text_helpers.h"
#include "libs/common/values/decimal_scaling.h"

using tabrix::common::trim_spaces;

namespace {

constexpr double kScaleTolerance = 6.661338147750939e-16;

std::string Format(const char* pattern, double x) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, x);
  return text;
}

// A series with a value map, attached or merely named, does not count as plain, because its
// categories must be shown through DisplayText rather than as raw numbers.
bool PlainNumeric(const series& s) {
  return !s.IsAlpha() && (s.FormatCode() & 0xF0) < 0x70 && s.ValueMap() == nullptr && s.ValueMapName().isNull();
}

// Bits 20 to 22 of flags hold the case mode for names; CaseCategory reads bits 23 to 25 for
// categories, so the two can differ.
int SeriesName(const series& s, char* buffer, int length, int flags) {
  const vstring name = (flags & kDimDisplayNames) ? s.GetDisplayName() : s.GetName();
  const int n = put_label(buffer, length, name.str());
  apply_text_case(buffer, n, (flags >> 20) & 7);
  return n;
}

int CaseCategory(char* buffer, int n, int flags) {
  apply_text_case(buffer, n, (flags >> 23) & 7);
  return n;
}

}  // namespace

// At most length - 1 characters are copied, so the terminator always fits. The result excludes the
// terminator, which lets callers continue at buffer + n with length - n bytes left.
int put_label(char* buffer, int length, const std::string& text) {
  if (buffer == nullptr || length <= 0) return 0;
  const int n = std::min(static_cast<int>(text.size()), length - 1);
  for (int i = 0; i < n; ++i) buffer[i] = text[static_cast<size_t>(i)];
  buffer[n] = '\0';
  return n;
}

// Bit 1 wins over bit 2, and both win over the word modes. Mode 4 turns "gDP growth" into "Gdp
// Growth", while mode 8 leaves the later letters alone and gives "GDP Growth". Any non-letter
// starts a new word, so "q1a" becomes "Q1A".
void apply_text_case(char* text, int length, int mode) {
  auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  if (mode & 1) {
    for (int i = 0; i < length; ++i) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  } else if (mode & 2) {
    for (int i = 0; i < length; ++i) text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  } else if (mode & (4 | 8)) {
    const bool lowerRest = (mode & 4) != 0;
    for (int i = 0; i < length; ++i) {
      if (!letter(text[i])) continue;
      const bool first = i == 0 || !letter(text[i - 1]);
      if (first)
        text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
      else if (lowerRest)
        text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
  }
}

bool DimLabelInfo::MatchesDisplayFlags(int) const { return false; }
void DimLabelInfo::SwapCategories(int, int) {}

// kDimShowName beats kDimHideName, and without either the class default decides. NameFirst picks
// between name, separator, category and the reverse order.
int DimLabelInfo::FullLabel(char* buffer, int length, int category, int flags) const {
  if (buffer == nullptr || length <= 0) return 0;
  bool show = ShowNameByDefault();
  if (flags & kDimShowName) show = true;
  else if (flags & kDimHideName) show = false;
  int n = 0;
  buffer[0] = '\0';
  const std::string separator = Separator();
  if (show && NameFirst()) {
    n = Name(buffer, length, flags);
    // The separator is written only if it fits whole with the terminator, and not after an empty
    // name. Otherwise the category text follows directly in the space that is left.
    if (n > 0 && n + SeparatorLength() < length) n += put_label(buffer + n, length - n, separator);
  }
  n += CategoryText(buffer + n, length - n, category, flags);
  if (show && !NameFirst() && n + SeparatorLength() < length) {
    n += put_label(buffer + n, length - n, separator);
    n += Name(buffer + n, length - n, flags);
  }
  return n;
}

// Each group is represented by the observation at its end. With base 10, observations 0, 1, 2, 3
// and group ends 0, 1, 0, 1, the entries are 11 and 13.
DimLabelByOffsets::DimLabelByOffsets(const std::vector<uint8_t>& groupEnds, const std::vector<int>& observations,
                                     int base, int flags) {
  for (size_t p = 0; p < groupEnds.size() && p < observations.size(); ++p)
    if (groupEnds[p] != 0) entries_.push_back(base + observations[p]);
  // Here the NA category has no group of its own among the entries, so one is added at the chosen
  // end.
  if ((flags & (kDimKeepNA | kDimNAGrouped)) == kDimKeepNA) {
    if (flags & kDimNAFirst)
      entries_.insert(entries_.begin(), kEntryNA);
    else
      entries_.push_back(kEntryNA);
  }
  // Grouped NAs already own the first or last entry, so that entry is overwritten instead of
  // adding one. This must run before the All entry is appended, or back() would hit All instead of
  // the NA group.
  if ((flags & kDimNAGrouped) && !entries_.empty()) {
    if (flags & kDimNAFirst)
      entries_.front() = kEntryNA;
    else
      entries_.back() = kEntryNA;
  }
  if (flags & kDimHasAll) entries_.push_back(kEntryAll);
}

void DimLabelByOffsets::SwapCategories(int a, int b) {
  if (a >= 0 && b >= 0 && a < static_cast<int>(entries_.size()) && b < static_cast<int>(entries_.size()))
    std::swap(entries_[static_cast<size_t>(a)], entries_[static_cast<size_t>(b)]);
}

// Numeric formatting is chosen for the whole dimension at once: a single value that analyze_double
// rejects sends every category to DisplayText. The same scale variable is passed to each call, and
// what it holds after the last one becomes the shared exponent. NA and All entries are skipped
// because they are markers, not observation numbers.
SeriesOffsetLabels::SeriesOffsetLabels(const series& s, const std::vector<uint8_t>& groupEnds,
                                       const std::vector<int>& observations, int base, int flags)
    : DimLabelByOffsets(groupEnds, observations, base, flags), series_(s) {
  if (!PlainNumeric(s)) return;
  bool special = false;
  int32_t lo = 0, hi = 0, scale = 0;
  for (int e : entries_) {
    if (e == kEntryNA || e == kEntryAll) continue;
    if (!tabrix::common::analyze_double(&special, &lo, &hi, &scale, s.Value(e), kScaleTolerance)) return;
  }
  numeric_ = true;
  exponent_ = scale;
}

int SeriesOffsetLabels::Name(char* buffer, int length, int flags) const {
  return SeriesName(series_, buffer, length, flags);
}

bool SeriesOffsetLabels::ShowNameByDefault() const { return PlainNumeric(series_); }

int SeriesOffsetLabels::CategoryText(char* buffer, int length, int category, int flags) const {
  if (category < 0 || category >= static_cast<int>(entries_.size())) return put_label(buffer, length, "");
  const int e = entries_[static_cast<size_t>(category)];
  std::string text;
  if (e == kEntryNA) {
    text = "NA";
  } else if (e == kEntryAll) {
    text = "All";
  } else if (numeric_) {
    const double x = series_.Value(e);
    // A negative exponent gives the number of decimals for all categories, so with -2 the value
    // 1.5 is shown as "1.50" and lines up with 1.25.
    if (exponent_ < 0) {
      char t[64];
      std::snprintf(t, sizeof t, "%.*f", -exponent_, x);
      text = t;
    } else {
      text = Format("%g", x);
    }
  } else {
    text = trim_spaces(series_.DisplayText(e).str());
  }
  return CaseCategory(buffer, put_label(buffer, length, text), flags);
}

// naFirst_ and naLast_ are never both true, and both are false when the flags ask for no NA
// category.
QuantileDimLabels::QuantileDimLabels(int bins, int flags)
    : bins_(bins),
      backwards_((flags & kDimBackwards) != 0),
      naFirst_((flags & kDimNAFirst) && (flags & (kDimNAGrouped | kDimKeepNA))),
      naLast_((flags & (kDimNAGrouped | kDimKeepNA)) && !(flags & kDimNAFirst)),
      hasAll_((flags & kDimHasAll) != 0) {}

// With 4 bins and NA first, category 0 is "NA", 1 to 4 are "Q1" to "Q4" and 5 is "All". With NA
// last, 0 to 3 are the bins, 4 is "NA" and 5 is "All". Backwards order reverses only the bin
// numbers, so the first bin reads "Q4".
int QuantileDimLabels::CategoryText(char* buffer, int length, int category, int flags) const {
  int c = category;
  std::string text;
  if (naFirst_) {
    if (c == 0) text = "NA";
    --c;
  }
  // After a leading NA, c is already -1, so the filled text is what keeps it from being labelled
  // as a bin.
  if (text.empty()) {
    if (naLast_ && c == bins_)
      text = "NA";
    else if (c >= bins_)
      text = "All";
    else if (length < 10)
      return put_label(buffer, length, "");
    else
      text = "Q" + std::to_string(backwards_ ? bins_ - c : c + 1);
  }
  return CaseCategory(buffer, put_label(buffer, length, text), flags);
}

int SeriesQuantileLabels::Name(char* buffer, int length, int flags) const {
  return SeriesName(series_, buffer, length, flags);
}

RangeDimLabels::RangeDimLabels(std::vector<double> breaks, double low, double high, int flags)
    : breaks_(std::move(breaks)),
      low_(low),
      high_(high),
      backwards_((flags & kDimBackwards) != 0),
      naFirst_((flags & kDimNAFirst) && (flags & (kDimNAGrouped | kDimKeepNA))),
      naLast_((flags & (kDimNAGrouped | kDimKeepNA)) && !(flags & kDimNAFirst)),
      hasAll_((flags & kDimHasAll) != 0),
      leftOpen_((flags & kDimLeftOpen) != 0) {}

// d breaks make d + 1 ranges, numbered 0 to d once a leading NA is taken off. Breaks 10 and 20
// with infinite limits give "[-Inf,10)", "[10,20)" and "[20,+Inf)"; the left-open form of the
// middle one is "(10,20]".
int RangeDimLabels::CategoryText(char* buffer, int length, int category, int flags) const {
  const int d = static_cast<int>(breaks_.size());
  int c = category;
  std::string text;
  if (naFirst_) {
    if (c == 0) text = "NA";
    --c;
  }
  if (text.empty()) {
    if (naLast_ && c == d + 1) {
      text = "NA";
    } else if (c >= d + 1) {
      text = "All";
    } else {
      // Only the range index is mirrored for backwards order; the bounds inside a label still run
      // from lower to upper.
      const int e = backwards_ ? d - c : c;
      std::string lower, upper;
      if (e > 0)
        lower = Format("%g", breaks_[static_cast<size_t>(e - 1)]);
      else
        lower = std::isinf(low_) && low_ < 0 ? "-Inf" : Format("%g", low_);
      if (e < d)
        upper = Format("%g", breaks_[static_cast<size_t>(e)]);
      else
        upper = std::isinf(high_) ? "+Inf" : Format("%g", high_);
      text = std::string(leftOpen_ ? "(" : "[") + lower + "," + upper + (leftOpen_ ? "]" : ")");
    }
  }
  return CaseCategory(buffer, put_label(buffer, length, text), flags);
}

int SeriesRangeLabels::Name(char* buffer, int length, int flags) const {
  return SeriesName(series_, buffer, length, flags);
}

// Both tables must keep 19 entries, since codes 0 to 18 index them directly. Code 18 has a name
// only in the plural table.
std::string statistic_name(int code, bool plural) {
  static const char* const kSingular[] = {"Mean", "Median", "Maximum", "Minimum", "Sum", "Sum of Squares",
                                          "Variance", "Standard Deviation", "Skewness", "Kurtosis", "Quantile",
                                          "Observations", "NAs", "First obs", "Last obs", "", "", "", ""};
  static const char* const kPlural[] = {"Means", "Medians", "Maximums", "Minimums", "Sums", "Sums of Squares",
                                        "Variances", "Standard Deviations", "Skewness", "Kurtoses", "Quantiles",
                                        "Observations", "NAs", "First obs", "Last obs", "", "", "", "Raw Data"};
  if (code < 0 || code > 18) return {};
  return plural ? kPlural[code] : kSingular[code];
}

// Code 10 puts the quantile in front as a percentage, so 0.125 gives "12.5 Quantile".
std::string NvMatrixColumnLabels::StatisticPrefix(bool plural) const {
  std::string prefix;
  if (statistic_ == 10) {
    char t[32];
    std::snprintf(t, sizeof t, "%.4g ", quantile_ * 100);
    prefix = t;
  }
  return prefix + statistic_name(statistic_, plural);
}

bool NvMatrixColumnLabels::MatchesDisplayFlags(int flags) const {
  return (flags & 0x1) != 0 || ((flags & 0x2) != 0 && statistic_ != 18);
}

// The case mode is applied from start onward, so the statistic prefix keeps its own capitals:
// lower case gives "Mean of gdp".
int NvMatrixColumnLabels::CategoryText(char* buffer, int length, int category, int flags) const {
  std::string prefix;
  if ((flags & kDimStatisticNames) && statistic_ != 16) prefix = StatisticPrefix(false) + " of ";
  int n = put_label(buffer, length, prefix);
  const int start = n;
  n += put_label(buffer + n, length - n, columns_.ColumnName(category, (flags & kDimDisplayNames) != 0).str());
  apply_text_case(buffer + start, n - start, (flags >> 23) & 7);
  return n;
}

int NvMatrixColumnLabels::Name(char* buffer, int length, int flags) const {
  if (!(flags & kDimStatisticNames)) {
    if (length < 7) return put_label(buffer, length, "");
    const int n = put_label(buffer, length, "series");
    apply_text_case(buffer, n, (flags >> 20) & 7);
    return n;
  }
  // Code 18 is passed over despite its plural name, and codes with an empty name fall through with
  // it.
  if (statistic_ != 18 && !statistic_name(statistic_, true).empty()) return put_label(buffer, length, StatisticPrefix(true));
  // Clearing kDimStatisticNames makes CategoryText return the bare column name, without a prefix.
  if (columns_.ColumnCount() == 1) return CategoryText(buffer, length, 0, flags & ~kDimStatisticNames);
  return length >= 14 ? put_label(buffer, length, "Categorization") : put_label(buffer, length, "");
}
