// The display format chosen from a series' values. Day numbers count from 0001-01-01 = 0; the
// values below were computed with Python's date.toordinal() - 1.
#include <gtest/gtest.h>

#include <vector>

#include "data/datasets/series_auto_format.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr FormatCode kGeneralNumber = 0x20 | 12;

FormatCode decide(const std::vector<double>& values, bool testDays, FormatCode start = kGeneralNumber,
                  int* width = nullptr) {
  FormatCode code = start;
  auto_format_code(values.data(), static_cast<int>(values.size()), testDays, code, width);
  return code;
}

const std::vector<double> kJanuaryFirsts = {726467, 726832, 727197, 727563, 727928, 728293,
                                            728658, 729024, 729389, 729754, 730119, 730485};

TEST(SeriesAutoFormat, DayNumbersBecomeDates) {
  EXPECT_EQ(decide(kJanuaryFirsts, true), 0x70 | 1);  // annual
  EXPECT_EQ(decide(kJanuaryFirsts, false), kGeneralNumber);
  // Nine dates and an NA are too few.
  std::vector<double> nine(kJanuaryFirsts.begin(), kJanuaryFirsts.begin() + 9);
  nine.push_back(dNA);
  EXPECT_EQ(decide(nine, true), kGeneralNumber);
  // A value before 1900 is no day number.
  std::vector<double> early = kJanuaryFirsts;
  early.push_back(693594);
  EXPECT_EQ(decide(early, true), kGeneralNumber);
}

TEST(SeriesAutoFormat, NumberFormats) {
  struct Case {
    std::vector<double> values;
    FormatCode expected;
  } cases[] = {
      {{1.25, 2.5, 3}, 0x30 | 2},
      {{1000, 20000}, 0x20 | 12},
      {{0.0001, 1}, 0x30 | 4},
      {{1234567890000.0}, 0x44},  // thirteen digits: unchanged
      {{1e13}, 0x44},
      {{1.0 / 3.0}, 0x44},        // not on a decimal scale
      {{0.00001, 1}, 0x44},       // scale -5: unchanged
      {{dNA, 2, dNA}, 0x20 | 12},
      {{dNA, dNA}, 0x44},
  };
  for (const Case& c : cases) EXPECT_EQ(decide(c.values, false, 0x44), c.expected) << c.values[0];
}

TEST(SeriesAutoFormat, DateGranularity) {
  constexpr FormatCode kDay = 0x80;
  struct Case {
    std::vector<double> values;
    FormatCode expected;
    int width;
  } cases[] = {
      {{726557, 726648, 726740}, 0x70 | 5, -1},          // April, July, October firsts: quarterly
      {{726557, 726648, 726740, 726587}, 0x70 | 7, -1},  // with May 1: monthly
      {{726467, 726648}, 0x70 | 3, -1},                  // January and July: half-years
      {{726467, 726468}, 0x80 | 3, -1},                  // a second day of the month: daily
      {{726467 + 0.5 + 30.0 / 1440}, 0x90 | 6, 170},     // 12:30 on a day
      {{726467 + 45.0 / 86400}, 0x90 | 7, 200},          // seconds
      {{0.25}, 0xA0 | 0, -1},                            // a time of day alone
      {{}, 0x70 | 1, -1},
  };
  for (const Case& c : cases) {
    int width = -1;
    EXPECT_EQ(decide(c.values, false, kDay, &width), c.expected) << c.values.size();
    EXPECT_EQ(width, c.width);
  }
}

}  // namespace
