// Numbers read as dates: years, year.period forms and packed yyyymmdd. Day numbers count from
// 0001-01-01 = 0 (Python's date.toordinal() - 1).
#include <gtest/gtest.h>

#include <vector>

#include "core/objects/date_layout.h"
#include "platform/tabrixcommon/na.h"

namespace {

// A period becomes its first day, so quarter 3 in 2024.3 and month 7 in 2024.07 both give 739067,
// while a packed number keeps its own day.
TEST(DateLayout, NumbersThatAreDates) {
  struct Case {
    std::vector<double> values;
    std::vector<double> days;
  } cases[] = {
      {{1990, 1991, 1992}, {726467, 726832, 727197}},
      {{2024.3, 2024.4, dNA}, {739067, 739159, dNA}},              // quarters
      {{20240115, 20240229, 20240301}, {738899, 738944, 738945}},  // packed yyyymmdd
      {{2024.07, 2024.11}, {739067, 739190}},                       // months as two decimals
  };
  for (const Case& c : cases) {
    std::vector<double> out;
    int kind = 0;
    ASSERT_TRUE(numbers_to_dates(c.values.data(), static_cast<int>(c.values.size()), out, &kind)) << c.values[0];
    ASSERT_EQ(out.size(), c.days.size());
    for (size_t i = 0; i < out.size(); ++i) {
      // A missing input must stay missing at its own index. IsNA does the check, so it does not
      // depend on dNA comparing equal to itself.
      if (IsNA(c.days[i])) EXPECT_TRUE(IsNA(out[i]));
      else EXPECT_EQ(out[i], c.days[i]) << c.values[0] << " #" << i << " kind " << kind;
    }
  }
}

// A refusal must leave out empty, and a null kind pointer is accepted. The last row holds missing
// values alone, which are no evidence of dates.
TEST(DateLayout, NumbersThatAreNotDates) {
  const std::vector<std::vector<double>> cases = {
      {1, 2, 3, 250},          // counts
      {0.5, 17.25, 3000.75},  // measurements
      {dNA, dNA},
  };
  for (const auto& values : cases) {
    std::vector<double> out;
    EXPECT_FALSE(numbers_to_dates(values.data(), static_cast<int>(values.size()), out, nullptr)) << values[0];
    EXPECT_TRUE(out.empty());
  }
}

// A first number above 12 cannot be a month, so 15/01 and 29/02 settle day first for the column,
// and 01/03, which fits both orders, follows them.
TEST(DateLayout, TextEvidence) {
  DateLayoutStats stats;
  for (const char* t : {"15/01/2024", "29/02/2024", "01/03/2024"}) EXPECT_TRUE(stats.AddText(t, -1));
  unsigned flags = 0;
  int kind = 0;
  EXPECT_TRUE(stats.Infer(false, 1.0, nullptr, &flags, &kind));
  EXPECT_TRUE(flags & 0x4) << std::hex << flags;  // day first
  EXPECT_EQ(stats.Class(), 3);
}

}  // namespace
