#include "libs/tabrixio/text/preamble_skip.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "libs/tabrixio/text/layout_guess.h"
#include "libs/tabrixio/text/rawfile_engine.h"

namespace tabrix::io {
namespace {

// Fields up to the last one that holds a value.
int32_t field_count(const std::string& line, const text_layout& layout) {
  const text_row row = split_line(line, layout);
  int32_t n = 0;
  for (size_t i = 0; i < row.size(); ++i)
    if (!row[i].text.empty() || row[i].quoted) n = static_cast<int32_t>(i) + 1;
  return n;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_digit_or_point(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }
bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

int32_t trimmed_length(const std::string& line) {
  size_t n = line.size();
  while (n > 0 && is_blank(line[n - 1])) --n;
  return static_cast<int32_t>(n);
}

// Positions where both lines hold digits (or points) or both letters, over the positions where
// either holds one; the share of like characters.
double similarity(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  int32_t same = 0, occupied = 0;
  for (size_t i = 0; i < n; ++i) {
    const bool numeric_a = is_digit_or_point(a[i]), numeric_b = is_digit_or_point(b[i]);
    const bool alpha_a = is_letter(a[i]), alpha_b = is_letter(b[i]);
    if ((numeric_a && numeric_b) || (alpha_a && alpha_b)) ++same;
    if (numeric_a || numeric_b || alpha_a || alpha_b) ++occupied;
  }
  return occupied == 0 ? 0.0 : static_cast<double>(same) / occupied;
}

// Words starting with a letter (or "_") per word starting with a digit; 100 without the latter.
double letter_word_balance(const std::string& line) {
  int32_t letters = 0, digits = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (is_blank(line[i]) || (i > 0 && !is_blank(line[i - 1]))) continue;
    if (is_letter(line[i]) || line[i] == '_') ++letters;
    else if (std::isdigit(static_cast<unsigned char>(line[i]))) ++digits;
  }
  return digits == 0 ? 100.0 : static_cast<double>(letters) / digits;
}

// The share of a line's blanks that lie at the start or the end of a field of the break list.
double edge_share(const std::string& line, const std::vector<column_range>& fields) {
  const int32_t length = static_cast<int32_t>(line.size());
  int32_t blanks = 0, at_edges = 0;
  for (char c : line) blanks += c == ' ' ? 1 : 0;
  if (blanks == 0) return 1.0;
  for (const column_range& f : fields) {
    const int32_t start = f.start, end = std::min(f.end < 0 ? length : f.end, length);
    int32_t lead = 0, trail = 0;
    while (start + lead < end && line[static_cast<size_t>(start + lead)] == ' ') ++lead;
    while (end - 1 - trail >= start + lead && line[static_cast<size_t>(end - 1 - trail)] == ' ') ++trail;
    at_edges += lead + trail;
  }
  return static_cast<double>(at_edges) / blanks;
}

}  // namespace

int32_t detect_fixed_preamble_lines(const std::vector<std::string>& sample) {
  const size_t n = std::min(sample.size(), kFixedPreambleScanLines);
  if (n < 3) return 0;
  const std::vector<std::string> lines(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<double> like(n), balance(n);
  std::vector<int32_t> length(n);
  for (size_t i = 0; i < n; ++i) {
    length[i] = trimmed_length(lines[i]);
    like[i] = i == 0 ? (length[0] > 0 ? 1.0 : 0.0) : similarity(lines[i - 1], lines[i]);
    balance[i] = letter_word_balance(lines[i]);
  }
  // Going back from the last line: the data starts at the first line that is much less like
  // the line above it than the lines below are, under a line of words.
  size_t first = 0;
  double sum = 0;
  for (size_t k = n; k-- > 1;) {
    sum += like[k];
    const double mean = sum / static_cast<double>(n - k);
    if (like[k] < mean / 2 && balance[k - 1] >= 1) {
      first = k;
      break;
    }
  }
  if (first == 0) return 0;
  double g = 0;
  for (size_t i = first; i < n; ++i) g += length[i];
  g /= static_cast<double>(n - first);
  double squares = 0;
  for (size_t i = first; i + 1 < n; ++i) squares += (length[i] - g) * (length[i] - g);
  const double h = std::max(0.12 * g, std::sqrt(squares / static_cast<double>(n - first)));

  const std::vector<column_range> fields =
      find_column_breaks(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end()));
  // Going back from the line above the data, the lines that still fit its columns are its
  // headings; the walk stops at the first that does not.
  if (fields.size() <= 1) {
    for (size_t a = first; a-- > 0;)
      if (length[a] == 0 || (length[a] > 15 && length[a] > 3 * h + 3 * g)) return static_cast<int32_t>(a + 1);
    return 0;
  }
  double shares = edge_share(lines[first - 1], fields);
  int32_t count = 1;
  for (size_t a = first; a-- > 0;) {
    const double share = edge_share(lines[a], fields);
    if (share < shares / count / 2 || length[a] > 3 * h + g) return static_cast<int32_t>(a + 1);
    shares += share;
    ++count;
    if (length[a] < g - 3 * h) return static_cast<int32_t>(a + 1);
  }
  return 0;
}

int32_t detect_preamble_lines(const std::vector<std::string>& lines, const text_layout& layout) {
  const size_t n = std::min(lines.size(), kPreambleScanLines);
  if (n < 3) return 0;
  std::vector<int32_t> counts(n);
  for (size_t i = 0; i < n; ++i) counts[i] = field_count(lines[i], layout);
  // The table's field count: the most frequent count over the second half of the sample.
  std::map<int32_t, int32_t> frequency;
  for (size_t i = n / 2; i < n; ++i) ++frequency[counts[i]];
  int32_t fields = 0, best = 0;
  for (const auto& [count, times] : frequency)
    if (times > best) fields = count, best = times;
  if (fields < 2) return 0;
  auto in_step = [&](int32_t c) { return c == fields || (fields > 2 && c == fields - 1); };
  size_t start = n;
  while (start > 0 && in_step(counts[start - 1])) --start;
  // The table must run to the end of the sample, cover more than half of it, and every line
  // before it must be clearly out of step (a stray short line inside the data stops nothing).
  if (start == 0 || n - start < 2 || (n - start) * 2 <= n) return 0;
  for (size_t i = 0; i < start; ++i)
    if (counts[i] >= fields - 1 && counts[i] > 1) return 0;
  return static_cast<int32_t>(start);
}

}  // namespace tabrix::io
