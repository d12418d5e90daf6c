/*
 * Feeds small columns to column_stats and date_parts_stats and checks the decided type, layout
 * flags and converted values. The tests follow the order the classes need: add the values, decide,
 * then read the result or convert. The decide helper covers that sequence where type, width and
 * flags are enough; other tests keep the object, because parse_value and missing_text depend on
 * what was decided. The date_parts_stats tests call that class directly, without the number and
 * text rules of a whole column.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "libs/common/inference/column_stats.h"
#include "libs/common/inference/date_parts_stats.h"

namespace tabrix::common {
namespace {

struct decided {
  int32_t type, width;
  uint32_t flags;
};

// Cells are added with trimming on. The return value of column_stats::decide is dropped, so the
// helper also serves columns that end as text.
decided decide(const std::vector<std::string>& cells, bool allow_int = true, const char* missing = nullptr) {
  column_stats s;
  for (const auto& c : cells) s.add_text(c.data(), static_cast<int32_t>(c.size()), true, false);
  s.decide(0.95, allow_int, false, missing);
  decided d{};
  s.result(&d.type, &d.width, &d.flags);
  return d;
}

TEST(ColumnStats, NumberTypes) {
  // The expected type follows the range of the column: 200 is too large for a signed byte, -1 with
  // 300 needs two signed bytes, 70000 needs more than two, and 4000000000 exceeds 2147483647, the
  // largest signed 32-bit number. One fraction makes the column type 20.
  const struct {
    std::vector<std::string> cells;
    int32_t type;
  } cases[] = {
      {{"1", "2", "3"}, 7},
      {{"-1", "300"}, 9},
      {{"1.5", "2"}, 20},
      {{"0", "200"}, 8},
      {{"70000", "-5"}, 11},
      {{"4000000000", "1"}, 12},
  };
  for (const auto& c : cases) EXPECT_EQ(decide(c.cells).type, c.type) << c.cells[0];
  EXPECT_EQ(decide({"1", "2"}, false).type, 20);  // integer types not allowed
}

// The text width is that of the longest cell after trimming: five letters for alpha, and 6 for the
// quoted cell, whose two quotes do not count.
TEST(ColumnStats, DecimalCommaAndText) {
  const decided comma = decide({"1,5", "2,25"});
  EXPECT_EQ(comma.type, 20);
  EXPECT_NE(comma.flags & kColumnDecimalComma, 0u);
  const decided text = decide({"alpha", "beta", "gamma", "delta"});
  EXPECT_EQ(text.type, 2);
  EXPECT_EQ(text.width, 5);
  EXPECT_EQ(decide({"\"quoted\"", "'x'"}).width, 6);
}

// Separators between groups of thousands are read ("1,234" is 1234); a comma that cannot
// separate thousands is a decimal mark ("1,5"), and then '.' separates them ("1.234,5"). When the
// source says its decimal mark is a comma, every number is read that way ("1,234" is 1.234).
TEST(ColumnStats, DecimalMarksAndThousands) {
  struct Case {
    std::vector<std::string> cells;
    bool decimal_comma;
    std::vector<double> values;
    bool comma_flag;
  } const cases[] = {
      {{"1,234", "12,345,678", "1,234.5", "-2"}, false, {1234, 12345678, 1234.5, -2}, false},
      {{"1,5", "2,25", "-0,75"}, false, {1.5, 2.25, -0.75}, true},
      {{"1.234,5", "1,5", "12,25"}, false, {1234.5, 1.5, 12.25}, true},
      {{"1,234", "1.234", "1.234,5", "2"}, true, {1.234, 1234, 1234.5, 2}, true},
  };
  for (const Case& c : cases) {
    column_stats s(c.decimal_comma);
    for (const auto& t : c.cells) s.add_text(t.data(), static_cast<int32_t>(t.size()), true, false);
    ASSERT_TRUE(s.decide(0.95, false, false, nullptr)) << c.cells[0];
    int32_t type = 0;
    uint32_t flags = 0;
    s.result(&type, nullptr, &flags);
    EXPECT_EQ(type, 20) << c.cells[0];
    EXPECT_EQ((flags & kColumnDecimalComma) != 0, c.comma_flag) << c.cells[0];
    // The cells are converted in a second pass, under the decision for the whole column. The same
    // text 1,234 must give 1234 in the first case and 1.234 in the last. The tolerance is relative
    // to the expected value.
    for (size_t i = 0; i < c.cells.size(); ++i) {
      const std::string& t = c.cells[i];
      EXPECT_NEAR(s.parse_value(t.data(), static_cast<int32_t>(t.size())), c.values[i], 1e-9 * std::fabs(c.values[i]))
          << t;
    }
  }
  // Groups of other than three digits are no thousands.
  column_stats points;
  for (const char* t : {"1,2345", "1.5"}) points.add_text(t, static_cast<int32_t>(std::strlen(t)), true, false);
  points.decide(0.95, false, false, nullptr);
  EXPECT_TRUE(std::isnan(points.parse_value("12,34,567", 9)));
  // reset keeps the source's decimal mark.
  column_stats given(true);
  given.reset();
  given.add_text("0,5", 3, true, false);
  given.decide(0.95, false, false, nullptr);
  EXPECT_EQ(given.parse_value("1.000", 5), 1000.0);
}

// 97 numbers among 100 cells are a share of 0.97, above the threshold of 0.95, so three marks do
// not turn the column into text. The mark is compared through its returned length, without relying
// on a terminating zero.
TEST(ColumnStats, MissingTextAmongNumbers) {
  column_stats s;
  for (int i = 0; i < 97; ++i) {
    const std::string v = std::to_string(i * 1.5);
    s.add_text(v.data(), static_cast<int32_t>(v.size()), true, false);
  }
  for (int i = 0; i < 3; ++i) s.add_text("NA", 2, true, false);
  ASSERT_TRUE(s.decide(0.95, true, false, nullptr));
  int32_t type = 0;
  s.result(&type, nullptr, nullptr);
  EXPECT_EQ(type, 20);
  int32_t length = 0, count = 0;
  const char* mark = s.missing_text(&length, &count);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(std::string(mark, static_cast<size_t>(length)), "NA");
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(std::isnan(s.parse_value("NA", 2)));
  EXPECT_EQ(s.parse_value(" 4.5 ", 5), 4.5);
}

// One order fits without conflict in these columns. In the first, 31 cannot be a month and a
// four-digit part cannot be a day, which leaves day, month, year.
TEST(ColumnStats, DateOrders) {
  const struct {
    std::vector<std::string> cells;
    uint32_t order;
  } cases[] = {
      {{"31/12/2020", "01/01/2021"}, kLayoutDayMonthYear},
      {{"12/31/2020", "01/15/2021"}, kLayoutMonthDayYear},
      {{"2020-12-31", "2021-01-15"}, kLayoutYearMonthDay},
  };
  for (const auto& c : cases) {
    const decided d = decide(c.cells);
    EXPECT_EQ(d.type, 30) << c.cells[0];
    EXPECT_NE(d.flags & c.order, 0u) << c.cells[0] << " flags " << std::hex << d.flags;
  }
}

TEST(ColumnStats, DatesParseToDayNumbers) {
  column_stats s;
  for (const char* c : {"31/12/2020", "01/01/2021", "15/06/2021"}) s.add_text(c, 10, true, false);
  ASSERT_TRUE(s.decide(0.95, true, false, nullptr));
  // The count is zero-based: 0001-01-01 itself is day 0.
  EXPECT_EQ(s.parse_value("31/12/2020", 10), 737789.0);  // 2020-12-31 counted from 0001-01-01
  EXPECT_TRUE(std::isnan(s.parse_value("junk", 4)));
}

// Both columns hold the same eight quarters, once with the year first and once last. The maximum
// of 1991 is above 366 and marks the year, and the period maximum of 4 gives quarters.
TEST(DatePartsStats, YearsWithQuartersEitherOrder) {
  date_parts_stats s;
  date_parts_stats r;
  for (int y = 1990; y <= 1991; ++y) {
    for (int q = 1; q <= 4; ++q) {
      const std::string a = std::to_string(y) + " " + std::to_string(q);
      const std::string b = std::to_string(q) + " " + std::to_string(y);
      s.add_text(a.data(), static_cast<int32_t>(a.size()));
      r.add_text(b.data(), static_cast<int32_t>(b.size()));
    }
  }
  int32_t bad = -1, code = 0;
  uint32_t def = 0;
  ASSERT_TRUE(s.decide_layout(false, 0.95, &bad, &def, &code));
  EXPECT_NE(s.flags() & kLayoutQuarters, 0u);
  EXPECT_EQ(s.flags() & kLayoutPeriodFirst, 0u);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(code, 24);
  ASSERT_TRUE(r.decide_layout(false, 0.95, &bad, &def, &code));
  EXPECT_NE(r.flags() & kLayoutQuarters, 0u);
  EXPECT_NE(r.flags() & kLayoutPeriodFirst, 0u);
  EXPECT_EQ(r.part_order()[0], 1);
  const double parts[2] = {3, 1991};
  // code and the order come from the reversed column, so position 1 supplies the year 1991 and
  // position 0 the quarter 3.
  const cal::CalDate d = date_from_parts(code, 2, r.part_order(), parts);
  EXPECT_EQ(d.day, 727013);  // 1991-07-01, the first day of the third quarter
}

// A frequency letter between year and period, or the ISO form of a year and a two-digit month,
// decides the period kind, also for a few months whose numbers would fit quarters.
TEST(DatePartsStats, FrequencyLetterNamesThePeriod) {
  struct Case {
    std::vector<std::string> texts;
    uint32_t kind;
  } const cases[] = {
      {{"2020M01", "2020M02", "2020M03"}, kLayoutYearMonth},
      {{"2020m1", "2020m2"}, kLayoutYearMonth},
      {{"2020Q1", "2020Q2", "2020Q3"}, kLayoutQuarters},
      {{"2020 1", "2020 2", "2020 3"}, kLayoutQuarters},
      // ISO year and month: January to April or June are months, not quarters or no date.
      {{"2020-01", "2020-02", "2020-03", "2020-04"}, kLayoutYearMonth},
      {{"2020-01", "2020-02", "2020-03", "2020-04", "2020-05", "2020-06"}, kLayoutYearMonth},
      {{"2019-11", "2019-12", "2020-01"}, kLayoutYearMonth},
      {{"2020-1", "2020-2", "2020-3"}, kLayoutQuarters},
  };
  // The cases separate the rules: 2020 1 to 2020 3 are quarters by their maximum of 3, and 2020-1
  // stays with quarters because its period has one digit. A maximum of 6 fits no range, so 2020-01
  // to 2020-06 depend on the ISO rule.
  for (const Case& c : cases) {
    date_parts_stats s;
    for (const std::string& t : c.texts) s.add_text(t.data(), static_cast<int32_t>(t.size()));
    int32_t bad = -1, code = 0;
    uint32_t def = 0;
    ASSERT_TRUE(s.decide_layout(false, 0.95, &bad, &def, &code)) << c.texts.front();
    EXPECT_NE(s.flags() & c.kind, 0u) << c.texts.front();
  }
}

TEST(DatePartsStats, SingleYearsAndPackedNumbers) {
  date_parts_stats years;
  for (int y = 1950; y <= 2020; ++y) {
    const double v = y;
    years.add_numbers(&v, 1);
  }
  int32_t bad = 0, code = 0;
  uint32_t def = 0;
  ASSERT_TRUE(years.decide_layout(false, 0.95, &bad, &def, &code));
  EXPECT_EQ(years.parts(), 1);
  EXPECT_EQ(code, 11);

  date_parts_stats packed;
  const double v = 19901;
  packed.add_numbers(&v, 1);
  EXPECT_EQ(packed.parts(), 2);  // 1990 and 1
  EXPECT_EQ(packed.part(0).last, 1990);
  EXPECT_EQ(packed.part(1).last, 1);

  // 120 splits into 12 and 0, and a period of 0 rules out a year with a period. The smallest
  // number, 5, lies below the range for day numbers, so the flag for numbers outside it remains
  // alone.
  date_parts_stats day_numbers;
  for (double n : {5.0, 17.0, 4000.0, 120.0}) day_numbers.add_numbers(&n, 1);
  day_numbers.decide_layout(true, 0.95, &bad, &def, &code);
  EXPECT_EQ(day_numbers.flags(), static_cast<uint32_t>(kLayoutOutsideDayNumbers));
}

// The hours reach 17, below 24, and the minutes include 0, which is enough for a time of day.
TEST(DatePartsStats, TimesOfDay) {
  date_parts_stats s;
  for (const char* t : {"9:30", "13:45", "17:00"}) s.add_text(t, static_cast<int32_t>(std::strlen(t)));
  int32_t bad = 0, code = 0;
  uint32_t def = 0;
  ASSERT_TRUE(s.decide_layout(false, 0.95, &bad, &def, &code));
  EXPECT_NE(s.flags() & kLayoutTimeOnly, 0u);
  EXPECT_EQ(code, 36);
}

TEST(FixedWidthColumn, DecidesAndConverts) {
  // Cells take 5 bytes, and the last one gets its zero byte from the end of the literal. The
  // pieces must stay separate literals, because \0 directly followed by the 2 of 2.25 would be
  // read as one octal escape.
  const char cells[] = "1.5 \0" "2.25\0" "NA  \0" "NA  \0" "4   ";
  double out[5];
  parse_fixed_width_column(cells, 5, 5, out);
  EXPECT_EQ(out[0], 1.5);
  EXPECT_EQ(out[1], 2.25);
  EXPECT_TRUE(std::isnan(out[2]));
  EXPECT_EQ(out[4], 4.0);
}

}  // namespace
}  // namespace tabrix::common
