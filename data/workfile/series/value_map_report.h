#pragma once
// The summary and usage reports of a value map: the texts of its STATS and USAGE views.
#include <string>
#include <vector>

class ValMap;
class workfile;

// The summary: counts of mapped values and labels, for numbers and for texts.
std::vector<std::string> valmap_summary_lines(const ValMap& map);

// One row of the usage table; a rule row has no text and carries the line flag.
struct ValMapUsageRow {
  std::string text;
  bool rule = false;
};
// The series of page (numeric, then alpha; names in lower case) that name the map. stamp is the
// date and time line.
std::vector<ValMapUsageRow> valmap_usage_rows(const ValMap& map, const workfile& page, const std::string& stamp);
