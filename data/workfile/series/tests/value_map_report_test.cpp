// The summary counts and the usage rows of value maps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/series/value_map_report.h"
#include "data/workfile/page.h"

namespace {

// A new map already holds the blank text and NA, which makes 2 values with 2 labels. The numeric
// and text sections then count one of them each.
TEST(ValMapReportTest, SummaryOfANewMap) {
  ClearError();
  ValMap map;
  const std::vector<std::string> lines = valmap_summary_lines(map);
  // Must hold before the lines are read by position, up to index 15.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "Summary");
  EXPECT_EQ(lines[1], std::string(52, '='));
  EXPECT_EQ(lines[2], "2 values are mapped into 2 unique labels.");
  EXPECT_EQ(lines[3], "This includes the text value <blank> and the numeric value <NA>.");
  EXPECT_EQ(lines[8], "1 values are mapped into 1 unique labels.");
  EXPECT_EQ(lines[9], "Numeric Value to Label map is one-to-one.");
  EXPECT_EQ(lines[12], "Text Value Map");
  EXPECT_EQ(lines[14], "1 values are mapped into 1 unique labels.");
  EXPECT_EQ(lines[15], "Text Value to Label map is one-to-one.");
}

TEST(ValMapReportTest, SummaryCountsIntervalsAndSharedLabels) {
  ClearError();
  ValMap map;
  ASSERT_TRUE(map.DefineLabels("1 male 2 female 3 male [4,10) other x male", false)) << ErrorCode();
  ASSERT_EQ(map.Count(), 7);
  map.SetName("GENDER", true);
  const std::vector<std::string> lines = valmap_summary_lines(map);
  EXPECT_EQ(lines[0], "Summary of GENDER");
  // Labels "", "NA", "male", "female", "other"; the numeric entries NA, 1, 2, 3 and one interval.
  EXPECT_EQ(lines[2], "7 values are mapped into 5 unique labels.");
  EXPECT_EQ(lines[8], "4 values and 1 interval are mapped into 4 unique labels.");
  // 1 and 3 share the label male, which is enough to make the numeric map many-to-one.
  EXPECT_EQ(lines[9], "Numeric Value to Label map is many-to-one.");
  // The text section leaves out NA but counts the interval by its text: blank, 1, 2, 3, [4,10) and
  // x are 6 values, with the labels blank, male, female and other.
  EXPECT_EQ(lines[14], "6 values are mapped into 4 unique labels.");
  EXPECT_EQ(lines[15], "Text Value to Label map is many-to-one.");
}

// T is added before C, yet C is listed first, so the rows are grouped by kind and do not follow
// the order of adding. B names another map and is left out of the total of 3.
TEST(ValMapReportTest, UsageListsNumericThenAlphaSeries) {
  ClearError();
  workfile page;
  page.InitializeUndated(3);
  auto map = std::make_unique<ValMap>();
  map->SetName("VM", true);
  // The reference is bound before the move and stays valid, because the page takes over the same
  // object.
  const ValMap& vm = *map;
  page.AddObject(std::move(map));
  auto add = [&](std::unique_ptr<series> s, const char* name, const char* mapName) {
    s->SetName(name, true);
    // The series is tied to the map by name alone; no pointer to the map is set.
    s->SetValueMapName(vstring(mapName));
    page.AddObject(std::move(s));
  };
  add(std::make_unique<series>(page), "A", "VM");
  add(std::make_unique<series>(page), "B", "OTHER");
  add(std::make_unique<seriesAlpha>(page, 4), "T", "VM");
  add(std::make_unique<series>(page), "C", "VM");
  const std::vector<ValMapUsageRow> rows = valmap_usage_rows(vm, page, "stamp");
  std::vector<std::string> texts;
  // Rule rows carry no text to compare, so they are written as "--" and one comparison covers both
  // the wording and the layout.
  for (const ValMapUsageRow& r : rows) texts.push_back(r.rule ? "--" : r.text);
  EXPECT_EQ(texts, std::vector<std::string>({"Series using valmap VM", "stamp", "Total number of series: 3", "--",
                                             "Numeric series (2)", "--", "a", "c", "--", "Alpha series (1)", "--",
                                             "t", "--"}));
}

}  // namespace
