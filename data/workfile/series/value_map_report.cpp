/*
 * Builds the text of two reports on a value map: a summary of how many values share how many
 * labels, and a list of the series on a page that use the map. Both work from the map's entries or
 * name and return finished lines or rows without changing anything. Series are matched by the map
 * name they carry, not by their pointer to the map.
 */
#include "data/workfile/series/value_map_report.h"

#include <algorithm>
#include <memory>
#include <string>

#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;

namespace {

const std::string kRule(52, '=');

}  // namespace

// Counts distinct labels by comparing each entry with those before it, so the work grows with the
// square of the entry count. The numeric counts include the fixed NA entry.
std::vector<std::string> valmap_summary_lines(const ValMap& map) {
  const int n = map.Count();
  int unique = 0, numericEntries = 0, intervals = 0, numericLabels = 0;
  for (int i = 0; i < n; ++i) {
    const ValLabel& e = map.Entry(i);
    if (e.IsNumeric()) {
      ++numericEntries;
      if (e.type != kValNumber) ++intervals;
    }
    // A label is counted at its first appearance; later entries that repeat it are skipped here.
    bool first = true;
    for (int j = 0; j < i && first; ++j) first = map.Entry(j).label != e.label;
    if (!first) continue;
    ++unique;
    // A label labels a numeric entry when this or a later entry with the same label is numeric.
    bool numeric = false;
    for (int j = i; j < n && !numeric; ++j) numeric = map.Entry(j).label == e.label && map.Entry(j).IsNumeric();
    if (numeric) ++numericLabels;
  }
  // NA is not a text value, so its label is taken off unless the blank text shares it. For a new
  // map this leaves 1 of 2 labels, matching the n - 1 values reported below.
  int textLabels = unique;
  if (n > 1 && map.Entry(1).label != map.Entry(0).label) --textLabels;

  std::vector<std::string> lines;
  const std::string name = map.GetName().str();
  lines.push_back(name.empty() ? "Summary" : "Summary of " + name);
  lines.push_back(kRule);
  lines.push_back(std::to_string(n) + " values are mapped into " + std::to_string(unique) + " unique labels.");
  lines.push_back("This includes the text value <blank> and the numeric value <NA>.");
  lines.insert(lines.end(), 2, std::string());
  lines.push_back("Numeric Value Map");
  lines.push_back(kRule);
  std::string numeric = std::to_string(numericEntries - intervals) + " values";
  if (intervals > 0) numeric += " and " + std::to_string(intervals) + (intervals > 1 ? " intervals" : " interval");
  lines.push_back(numeric + " are mapped into " + std::to_string(numericLabels) + " unique labels.");
  // An interval maps many numbers to its label, so a single one rules out one-to-one. So does a
  // shared label: 1 and 2 both labelled Low give, with NA, three numeric entries but two labels.
  lines.push_back(std::string("Numeric Value to Label map is ") +
                  (intervals < 1 && numericLabels == numericEntries ? "one" : "many") + "-to-one.");
  lines.insert(lines.end(), 2, std::string());
  lines.push_back("Text Value Map");
  lines.push_back(kRule);
  lines.push_back(std::to_string(n - 1) + " values are mapped into " + std::to_string(textLabels) + " unique labels.");
  lines.push_back(std::string("Text Value to Label map is ") + (n == textLabels + 1 ? "one" : "many") + "-to-one.");
  return lines;
}

std::vector<ValMapUsageRow> valmap_usage_rows(const ValMap& map, const workfile& page, const std::string& stamp) {
  const std::string name = map.GetName().str();
  std::vector<std::string> numeric, alpha;
  for (const std::unique_ptr<nobject>& obj : page.Objects()) {
    const auto* s = dynamic_cast<const series*>(obj.get());
    // A map without a name is matched with no series; otherwise series with no map name would be
    // listed as its users.
    if (!s || name.empty() || s->ValueMapName().str() != name) continue;
    (s->IsAlpha() ? alpha : numeric).push_back(lower_ascii(s->GetName().str()));
  }
  std::vector<ValMapUsageRow> rows;
  rows.push_back({"Series using valmap " + name});
  rows.push_back({stamp});
  rows.push_back({"Total number of series: " + std::to_string(numeric.size() + alpha.size())});
  rows.push_back({std::string(), true});
  // An empty group adds no rows, not even its title, so a page without alpha series shows just the
  // numeric group. The total above still counts both.
  auto group = [&](const char* title, const std::vector<std::string>& names) {
    if (names.empty()) return;
    rows.push_back({std::string(title) + " (" + std::to_string(names.size()) + ")"});
    rows.push_back({std::string(), true});
    for (const std::string& n : names) rows.push_back({n});
    rows.push_back({std::string(), true});
  };
  group("Numeric series", numeric);
  group("Alpha series", alpha);
  return rows;
}
