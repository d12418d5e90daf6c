/*
 * Checks how a packed format word, a calendar unit and a few flags become three date patterns: a
 * single one, and a lower and upper pair for two rows. Most tests go through build, which fills a
 * fresh DateLabelFormats; the preset tests also look patterns up directly, by position and by
 * text.
 */
#include "output/graph_commands/date_label_formats.h"

#include <gtest/gtest.h>

namespace {

DateLabelFormats build(std::uint64_t word, int unit, int dateOrder = 0, bool four = false, bool withYear = false,
                       const std::string& custom = "") {
  DateLabelFormats f;
  build_date_formats(word, custom, unit, four, withYear, 100, dateOrder, &f);
  return f;
}

TEST(DateLabelFormats, DefaultWordFollowsTheDateOrder) {
  // Date order 1 puts the day first and 0 the month; unit 6 adds the year that unit 11 leaves out.
  const DateLabelFormats f = build(kDateFormatDefault, 11, 1);
  EXPECT_EQ(f.single, "dd/mm");
  EXPECT_EQ(build(kDateFormatDefault, 6, 1).single, "dd/mm/YY");
  EXPECT_EQ(build(kDateFormatDefault, 11, 0).single, "mm/dd");
}

TEST(DateLabelFormats, AutomaticFormsByUnit) {
  // Bracketed letters are literal, so "YYYY[q]Q" writes 2020q1. Years have no coarser period and
  // leave the upper row empty.
  struct Case {
    int unit;
    bool four;
    std::string single, lower, upper;
  } cases[] = {
      {1, false, "YY", "YY", ""},
      {1, true, "YYYY", "YYYY", ""},
      {3, false, "YYYY[q]Q", "QR", "YYYY"},
      {4, false, "YYYY[m]mm", "[M]mm", "YYYY"},
      {9, false, "mm/dd", "dd", "[M]mm"},
      {12, false, "mm/dd hh:MI", "hh:MI", "mm/dd"},
  };
  for (const Case& c : cases) {
    const DateLabelFormats f = build(0, c.unit, 0, c.four);
    EXPECT_EQ(f.single, c.single) << c.unit;
    EXPECT_EQ(f.lower, c.lower) << c.unit;
    EXPECT_EQ(f.upper, c.upper) << c.unit;
  }
}

TEST(DateLabelFormats, SecondlyLabelsAddSeconds) {
  const std::uint64_t word = std::uint64_t{4} << kChoiceMinute;  // "hm:MI AM"
  // The seconds go before the am mark, not at the end of the pattern.
  EXPECT_EQ(build(word, 14).lower, "hm:MI:00am");
  EXPECT_EQ(build(0, 14).lower, "hh:MI:00");
  EXPECT_EQ(build(0, 14, 0, false, true).upper, "mm/dd/YY");
}

TEST(DateLabelFormats, YearChoiceOverridesAutomaticYears) {
  const std::uint64_t word = std::uint64_t{2} << kChoiceYear;  // "YY"
  // The explicit choice wins over the four-digit flag, and below over the "YYYY" that quarters
  // otherwise put in the upper row.
  EXPECT_EQ(build(word, 1, 0, true).single, "YY");
  EXPECT_EQ(build(word, 3).upper, "YY");
}

TEST(DateLabelFormats, PresetsAndTheirPairs) {
  DateLabelFormats f;
  ASSERT_TRUE(preset_date_formats(3, 7, false, &f));  // beyond the row: entry 0
  EXPECT_EQ(f.single, "Q");
  EXPECT_EQ(f.upper, "YY");
  ASSERT_TRUE(preset_date_formats(4, 6, true, &f));
  EXPECT_EQ(f.single, "Mon YYYY");
  EXPECT_EQ(f.lower, "Mon");
  EXPECT_EQ(f.upper, "YYYY");
  // An index beyond its row falls back to entry 0, but this row number is refused.
  EXPECT_FALSE(preset_date_formats(10, 0, false, &f));

  const std::uint64_t word = (std::uint64_t{2} << kDateFormFormShift) | (std::uint64_t{4} << kDateFormPresetShift);
  EXPECT_EQ(build(word, 3).single, "YY QR");
  int row = 0, index = 0;
  bool four = false;
  // The text is the four-digit form of its entry, so the flag comes back true along with the
  // position.
  ASSERT_TRUE(find_preset_date_format("YYYY:Q", &row, &index, &four));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(four);
  EXPECT_FALSE(find_preset_date_format("nonsense", &row, &index, &four));
}

TEST(DateLabelFormats, CustomFormatSplitsIntoRows) {
  const std::uint64_t word = std::uint64_t{10} << kDateFormFormShift;
  // The separator is a backslash and the letter n, not a line break; the single form joins both
  // parts with a space.
  const DateLabelFormats f = build(word, 4, 0, false, false, "mm\\nYYYY");
  EXPECT_EQ(f.lower, "mm");
  EXPECT_EQ(f.upper, "YYYY");
  EXPECT_EQ(f.single, "mm YYYY");
}

TEST(DateLabelFormats, IntegerUnitLeavesFormatsAlone) {
  // Filled beforehand so that an untouched pattern can be told from a cleared one.
  DateLabelFormats f{"a", "b", "c"};
  build_date_formats(0, "", 17, false, false, 10, 0, &f);
  EXPECT_EQ(f.single, "a");
}

}  // namespace
