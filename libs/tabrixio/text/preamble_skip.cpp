#include "libs/tabrixio/text/preamble_skip.h"

#include <map>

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

}  // namespace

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
