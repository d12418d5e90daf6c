// Column classification of text cells; the expected classes follow what pandas infers for the
// same cells (read_csv dtype: int64, float64, object), with NA markers read as missing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/base/column_type.h"
#include "platform/tabrixcommon/na.h"

namespace {

int classify(const std::vector<const char*>& cells, bool integers, int* type, int* width) {
  ColumnTypeStats stats;
  for (const char* c : cells) stats.AddToken(c, c ? static_cast<int>(std::strlen(c)) : 0, true, false);
  stats.Decide(0.9, integers, false, nullptr);
  return stats.GetResult(type, width, nullptr);
}

TEST(ColumnType, Classes) {
  int type = 0, width = 0;
  EXPECT_EQ(classify({"1", "2", "300"}, true, &type, &width), 2);
  EXPECT_EQ(type, 9);  // the first of the listed ranges that holds 1..300: -32768..32767
  EXPECT_EQ(classify({"1.5", "NA", "-2", "NA"}, true, &type, &width), 2);
  EXPECT_EQ(type, kColumnTypeDouble);
  EXPECT_EQ(classify({"abc", "\"de f\"", nullptr}, true, &type, &width), 1);
  EXPECT_EQ(type, kColumnTypeText);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(classify({"2024-01-15", "2024-02-29", "2024-03-01"}, true, &type, &width), 3);
  EXPECT_EQ(type, kColumnTypeDate);
}

TEST(ColumnType, CellsUnderTheDecision) {
  ColumnTypeStats stats;
  for (const char* c : {"1.25", "NA", "3"}) stats.AddToken(c, static_cast<int>(std::strlen(c)), true, false);
  ASSERT_TRUE(stats.Decide(0.9, false, false, nullptr));
  EXPECT_EQ(stats.ParseCell("1.25", 4), 1.25);
  EXPECT_TRUE(IsNA(stats.ParseCell("NA", 2)));
}

}  // namespace
