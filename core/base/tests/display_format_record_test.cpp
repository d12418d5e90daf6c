// The display-format record: defaults, digits, states, transformations and the 16-byte form.
#include <gtest/gtest.h>

#include "core/base/display_format_record.h"

namespace {

TEST(DisplayFormatRecord, DefaultsAndStoredBytes) {
  DisplayFormat f;
  display_format_init(&f, 0);
  EXPECT_TRUE(f.IsDefault());
  uint8_t bytes[kDisplayFormatBytes];
  display_format_encode(f, bytes);
  // Two-byte values are stored low byte first: 0x8032 becomes 0x32, 0x80, and a header width of -1
  // becomes 0xFF, 0xFF.
  const uint8_t expected[kDisplayFormatBytes] = {0x19, 0, 0x19, 0, 0x32, 0x80, 120, 0, 0xFF, 0xFF, 2, 1, 8, 12, 12, 12};
  for (int i = 0; i < kDisplayFormatBytes; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
  f.level_code = 0x71;
  // A width of -300 does not fit in one byte, so reading it back also checks that the sign
  // survives across both bytes.
  f.column_width = -300;
  f.pch_state = 3;
  EXPECT_FALSE(f.IsDefault());
  display_format_encode(f, bytes);
  const DisplayFormat back = display_format_decode(bytes);
  EXPECT_EQ(back.level_code, 0x71);
  EXPECT_EQ(back.column_width, -300);
  EXPECT_EQ(back.pch_state, 3);
  EXPECT_EQ(back.header_width, -1);
}

TEST(DisplayFormatRecord, TransformationsPickTheirCode) {
  DisplayFormat f;
  EXPECT_EQ(transform_code_index(&f, 1), 0);  // differences of numbers show as levels
  f.level_code = 0x70;                        // a date kind
  // Under a date code the differences get a code of their own, index 1, and transformation 4 moves
  // on to index 2.
  EXPECT_EQ(transform_code_index(&f, 1), 1);
  EXPECT_EQ(transform_code_index(&f, 4), 2);
  EXPECT_EQ(display_format_code_for(&f, 7), &f.log_code);
  EXPECT_EQ(transform_from_name(vstring("LogDif")), 7);
  // Text that names no transformation gives 8, whether it is empty or unknown.
  EXPECT_EQ(transform_from_name(vstring("")), 8);
  EXPECT_EQ(transform_from_name(vstring("nonsense")), 8);
  EXPECT_EQ(transform_name(127).str(), "group");
  // A number without a name gives empty text rather than an error.
  EXPECT_EQ(transform_name(9).str(), "");
  EXPECT_EQ(transform_function_prefix(5).str(), "@pcy");
  display_format_change_state(&f, 1, 1, 14);
  EXPECT_EQ(display_format_get_state(&f, 1), 1);
  display_format_change_state(&f, 3, 1, 0);  // no such code
  EXPECT_EQ(display_format_get_state(&f, 3), 0);
}

}  // namespace
