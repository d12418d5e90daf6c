// Value cells: typing, and the text and byte conversions of fields.
#include <gtest/gtest.h>

#include <cstring>

#include "libs/tabrixio/framework/dataset.h"
#include "libs/tabrixio/framework/value_cell.h"

namespace tabrix::io {
namespace {

// Type 1 takes its size from the width, with a negative width read as 256. Type 11 has a fixed
// size of 4, so the 99 is ignored.
TEST(ValueCell, SetTypeSizes) {
  ds_cell c;
  c.set_type(1, -5, 0, "");
  EXPECT_EQ(c.spec().width, 256);
  EXPECT_EQ(c.state(), 1);
  c.set_type(11, 99, 3, "fmt");
  EXPECT_EQ(c.spec().width, 4);
  EXPECT_EQ(c.spec().decimals, 3);
  EXPECT_STREQ(c.spec().format, "fmt");
  EXPECT_EQ(storage_type_class(36), 5);
  EXPECT_EQ(storage_type_size(17), 19);
}

// The cell starts at width 10, so the 300 characters only fit if set_text rebuilds it wider.
TEST(ValueCell, TextGrowsToItsLength) {
  ds_cell c;
  c.set_type(1, 10, 0, "");
  const std::string long_text(300, 'q');
  EXPECT_EQ(c.parse_text(long_text, 0, {}), 300);
  EXPECT_EQ(c.spec().width, 300);
  std::string out;
  ASSERT_TRUE(c.format_text(out));
  EXPECT_EQ(out, long_text);
}

// The cases sit on the range limits: 128 is one above the largest type 7 value and must fail, not
// wrap to -128. "255x" shows that parsing stops at the first non-digit and reports 3 characters
// used.
TEST(ValueCell, ParseIntegersWithoutWrapping) {
  struct Case {
    int type;
    const char* text;
    int used;
    int64_t value;
  } cases[] = {{7, "-128", 4, -128}, {7, "128", -1, 0},  {8, "255x", 3, 255},         {9, "-32768", 6, -32768},
               {10, "65536", -1, 0}, {11, "+42", 3, 42}, {12, "4294967295", 10, 4294967295LL}, {13, "-9", 2, -9},
               {11, "abc", -1, 0}};
  for (const Case& c : cases) {
    ds_cell cell;
    cell.set_type(c.type, 0, 0, "");
    EXPECT_EQ(cell.parse_text(c.text, 0, {}), c.used) << c.text;
    if (c.used < 0) continue;
    int64_t v = 0;
    const int size = storage_type_size(c.type);
    std::memcpy(&v, cell.data(), static_cast<size_t>(size));
    // The copy fills only the low bytes of v, so a negative value in a narrow type reads as
    // positive. Shifting its sign bit to the top and back spreads it: the byte 0x80 reads as 128
    // and becomes -128.
    if (c.type == 7 || c.type == 9 || c.type == 11) v = (v << (64 - 8 * size)) >> (64 - 8 * size);
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(ValueCell, ParseNumbersAndDates) {
  ds_cell n;
  n.set_type(20, 0, 0, "");
  // The option bit turns the comma into a point, and the count still covers the three characters
  // given.
  EXPECT_EQ(n.parse_text("2,5", 0x100000, {}), 3);
  double v = 0;
  std::memcpy(&v, n.data(), 8);
  EXPECT_EQ(v, 2.5);
  ds_cell d;
  // For a date type the 1 is no number of decimals; it picks the first entry of the format list.
  d.set_type(30, 0, 1, "");
  EXPECT_GT(d.parse_text("2024-02-29", 0, {"YYYY-MM-DD"}), 0);
  std::memcpy(&v, d.data(), 8);
  EXPECT_EQ(v, 738944);  // Python: date(2024, 2, 29).toordinal() - 1
  EXPECT_EQ(d.parse_text("not a date", 0, {"YYYY-MM-DD"}), -1);
  // A failed conversion leaves the state at 0, so callers must judge by the returned -1 and not by
  // the state.
  EXPECT_EQ(d.state(), 0);
}

// Type 31 holds seconds since 0001-01-01 (type 30 days): both read and write in their unit, and
// a value outside the calendar is no date.
TEST(ValueCell, DateTimeSecondsAndDays) {
  ds_cell s;
  s.set_type(31, 0, 0, "");
  const double noonJan2 = 730120 * 86400.0 + 12 * 3600.0;  // Python: date(2000, 1, 2).toordinal() - 1
  ASSERT_TRUE(s.take_bytes(reinterpret_cast<const uint8_t*>(&noonJan2), 8, 1));
  std::string out;
  ASSERT_TRUE(s.format_text(out));
  EXPECT_EQ(out, "2000-01-02 12:00:00");
  ASSERT_GT(s.parse_text("2000-01-02", 0, {}), 0);
  double v = 0;
  std::memcpy(&v, s.data(), 8);
  EXPECT_EQ(v, 730120 * 86400.0);
  // The first value lies far past the last calendar day, the second before day 0.
  for (double bad : {1e300, -5.0}) {
    ASSERT_TRUE(s.take_bytes(reinterpret_cast<const uint8_t*>(&bad), 8, 1));
    EXPECT_FALSE(s.format_text(out)) << bad;
  }
  ds_cell d;
  d.set_type(30, 0, 0, "");
  // Half a day is 43200 seconds, hence 12:00:00.
  const double day = 730120.5;
  ASSERT_TRUE(d.take_bytes(reinterpret_cast<const uint8_t*>(&day), 8, 1));
  ASSERT_TRUE(d.format_text(out));
  EXPECT_EQ(out, "2000-01-02 12:00:00");
}

TEST(ValueCell, TakeAndGiveBytes) {
  ds_cell c;
  c.set_type(9, 0, 0, "");
  // Four bytes go into a two-byte cell; the two dropped ones are pure sign extension, so the value
  // -1 is kept.
  const uint8_t minus_one[] = {0xFF, 0xFF, 0xFF, 0xFF};
  ASSERT_TRUE(c.take_bytes(minus_one, 4, 1));
  int16_t v = 0;
  std::memcpy(&v, c.data(), 2);
  EXPECT_EQ(v, -1);
  // Least significant byte first this is 65536, whose third byte is lost in two bytes.
  const uint8_t too_big[] = {0x00, 0x00, 0x01, 0x00};
  EXPECT_FALSE(c.take_bytes(too_big, 4, 1));
  const uint8_t msb[] = {0x01, 0x02};
  ASSERT_TRUE(c.take_bytes(msb, 2, 0));
  std::memcpy(&v, c.data(), 2);
  EXPECT_EQ(v, 0x0102);
  uint8_t out[4] = {};
  ASSERT_TRUE(c.give_bytes(out, 4, 0));
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 0, 1, 2}));
  ds_cell t;
  t.set_type(2, 3, 0, "");
  // The blank and the zero past width 3 may be dropped; the 'd' in the next field may not.
  const uint8_t padded[] = {'a', 'b', 'c', ' ', 0};
  EXPECT_TRUE(t.take_bytes(padded, 5, 1));
  const uint8_t overlong[] = {'a', 'b', 'c', 'd'};
  EXPECT_FALSE(t.take_bytes(overlong, 4, 1));
}

TEST(ValueCell, FormatFieldsRightAligned) {
  ds_cell c;
  c.set_type(11, 0, 0, "");
  c.set_number(42);
  EXPECT_EQ(c.format_field(5), "   42");
  ds_cell f;
  f.set_type(20, 0, 2, "");
  f.set_number(3.14159);
  EXPECT_EQ(f.format_field(7), "   3.14");
  ds_cell missing;
  missing.set_type(20, 0, 0, "");
  EXPECT_EQ(missing.format_field(3), "   ");
}

// Label set names count from 1 and indexes from 0, so label07 gives 6. In the type cases 0 to 200
// fits the unsigned byte type 8, while 40000 is beyond 16 signed bits and needs type 11. With 9
// decimals the expected type is 16 or 15, depending on whether the lower bound is negative.
TEST(DatasetNames, StandardNamesAndIntegerTypes) {
  EXPECT_EQ(numbered_name("Series", 1), "Series01");
  EXPECT_EQ(numbered_name("Series", 100), "Series100");
  EXPECT_TRUE(is_data_table_name("  <DATA TABLE> "));
  EXPECT_EQ(label_set_index("label07"), 6);
  EXPECT_EQ(label_set_index("label7x"), -1);
  struct Case {
    int lo, hi, d, type, decimals;
  } cases[] = {{0, 200, 0, 8, 0}, {-1, 40000, 0, 11, 0}, {0, 200, 9, 16, -9}, {-5, 200, 9, 15, -9}, {-100, 100, 0, 7, 0}};
  for (const Case& c : cases) {
    value_spec spec;
    select_integer_type(spec, c.lo, c.hi, c.d);
    EXPECT_EQ(spec.type, c.type) << c.lo << " " << c.hi << " " << c.d;
    EXPECT_EQ(spec.decimals, c.decimals);
  }
}

}  // namespace
}  // namespace tabrix::io
