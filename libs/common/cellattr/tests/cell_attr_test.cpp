/*
 * Checks the value layouts, text truncation, cloning, record format and slot table of the cell
 * attributes. The record test lays three records of different kinds end to end and walks them with
 * one cursor, the way apply_record is meant to be called in a loop. The slot test covers the full
 * table, the independence of copies and the defaults used for null input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "libs/common/cellattr/cell_attr.h"
#include "libs/common/cellattr/cell_attr_slots.h"

namespace tabrix::common {
namespace {

// Copies in host byte order, so it agrees with the little-endian records only on a little-endian
// machine.
int32_t le32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

TEST(CellAttr, ValueSizesAndLayouts) {
  ds_ext_font_attr font("Arial", -13);
  EXPECT_EQ(font.ValueSize(), 36);
  // The face takes bytes 0 to 31 and the height bytes 32 to 35.
  uint8_t value[36];
  font.GetValue(value);
  EXPECT_STREQ(reinterpret_cast<char*>(value), "Arial");
  EXPECT_EQ(le32(value + 32), -13);
  EXPECT_EQ(ds_ext_dispfmt_attr("f.2").ValueSize(), 32);
  EXPECT_EQ(ds_ext_border_attr(15).ValueSize(), 4);
}

TEST(CellAttr, LongTextsAreCutToTheirFields) {
  const std::string long_name(100, 'x');
  ds_ext_font_attr font(long_name.c_str(), 10);
  EXPECT_EQ(std::string(font.face), std::string(31, 'x'));
  ds_ext_dispfmt_attr fmt(long_name.c_str());
  EXPECT_EQ(std::strlen(fmt.format), 31u);
  // A value without a terminator within its 32 bytes is cut too.
  uint8_t unterminated[36];
  std::memset(unterminated, 'y', 32);
  // Only the 32 name bytes lack a terminator; the last four are a valid height of 0.
  std::memset(unterminated + 32, 0, 4);
  font.SetValue(unterminated);
  EXPECT_EQ(std::string(font.face), std::string(31, 'y'));
}

TEST(CellAttr, ClonesKeepKindAndValue) {
  // The clone is taken from a temporary that dies at the end of the statement, so it must hold its
  // own value.
  std::unique_ptr<ds_ext_cell_attr> border(ds_ext_border_attr(6).Clone());
  std::unique_ptr<ds_ext_cell_attr> merge(ds_ext_merge_range_attr(3).Clone());
  EXPECT_EQ(border->kind, kAttrBorder);
  EXPECT_EQ(merge->kind, kAttrMergeRange);
  int32_t v;
  merge->GetValue(&v);
  EXPECT_EQ(v, 3);
  ds_ext_fillcolor_attr fill(0x00123456);
  std::unique_ptr<ds_ext_cell_attr> copy(fill.Clone());
  EXPECT_EQ(copy->kind, kAttrFillColor);
  // The text is the fixed one of the fill colour class, not one derived from 0x00123456, and the
  // clone must carry it over.
  EXPECT_STREQ(static_cast<ds_ext_color_attr*>(copy.get())->color_text, "FFFFFFFF");
}

TEST(CellAttr, ColorText) {
  const struct {
    uint32_t color;
    const char* text;
  } cases[] = {{0, "FF000000"}, {0x00FFFFFF, "FFFFFFFF"}, {0x000080FF, "FFFF8000"}, {0x00010203, "FF030201"}};
  // The asymmetric colours catch swapped channels: 0x00010203 has red 03, green 02 and blue 01.
  for (const auto& c : cases) {
    char text[9];
    color_argb_text(c.color, text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(CellAttr, RecordsAreWrittenAndAppliedByKind) {
  std::vector<uint8_t> records(200);
  uint8_t* p = records.data();
  ds_ext_font_attr font("Courier", 12);
  // 36 value bytes plus the 8-byte header make 44, while the stored length is 36 + 4 = 40.
  EXPECT_EQ(font.write_record(p), 44);
  EXPECT_EQ(le32(p), 3);
  EXPECT_EQ(le32(p + 4), 40);
  ds_ext_dispfmt_attr fmt("#,##0.00");
  const int32_t fmt_size = fmt.write_record(p + 44);
  EXPECT_EQ(fmt_size, 40);
  ds_ext_textcolor_attr red(0x000000FF);
  // The font and format records take 44 + 40 = 84 bytes, so the third record starts there and adds
  // 4 + 8 = 12.
  red.write_record(p + 84);
  const uint8_t* end = p + 84 + 12;

  ds_ext_textcolor_attr target(0);
  const uint8_t* cursor = p + 44;
  EXPECT_FALSE(target.apply_record(cursor, end));  // a display-format record is skipped
  EXPECT_EQ(cursor, p + 84);
  EXPECT_TRUE(target.apply_record(cursor, end));
  // After a match the cursor rests on the value, 8 bytes past the record start at 84, and not on
  // the next record.
  EXPECT_EQ(cursor, p + 92);
  EXPECT_EQ(target.color, 0xFFu);
  EXPECT_STREQ(target.color_text, "FF000000");  // only the colour is read

  // A record whose length runs past the end is not followed.
  uint8_t bad[8] = {1, 0, 0, 0, 0xFF, 0xFF, 0, 0};
  // The kind matches the target, but a length of 65535 cannot fit in the four bytes left from the
  // length field, so the cursor goes to the end.
  const uint8_t* c2 = bad;
  EXPECT_FALSE(target.apply_record(c2, bad + 8));
  EXPECT_EQ(c2, bad + 8);
}

TEST(CellAttrSlots, HoldsEightAndCopiesDeeply) {
  cell_attr_slots slots;
  // The ninth add, with value 8, meets a full table and must change nothing; slot 7 therefore
  // keeps the value 7.
  for (int32_t i = 0; i < 9; ++i) slots.add(kAttrBorder, &i, nullptr);
  EXPECT_EQ(slots.count(), 8);
  EXPECT_EQ(slots.table()[8], nullptr);
  int32_t v;
  slots.at(7)->GetValue(&v);
  EXPECT_EQ(v, 7);

  cell_attr_slots copy(slots);
  EXPECT_NE(copy.at(0), slots.at(0));
  // Clearing the copy must leave the original's attributes alive, which the read of slot 0 below
  // depends on.
  copy.clear();
  EXPECT_EQ(copy.count(), 0);
  slots.at(0)->GetValue(&v);
  EXPECT_EQ(v, 0);

  cell_attr_slots other;
  const int32_t color = 255, height = 11;
  other.add(kAttrTextColor, &color, nullptr);
  other.add(kAttrFont, "Tahoma", &height);
  other.add(kAttrDispFmt, nullptr, nullptr);
  other.add(42, &color, nullptr);  // unknown kind: nothing
  EXPECT_EQ(other.count(), 3);
  auto* text = static_cast<ds_ext_color_attr*>(other.find(kAttrTextColor));
  EXPECT_EQ(text->color, 255u);
  EXPECT_STREQ(text->color_text, "FF000000");
  EXPECT_EQ(static_cast<ds_ext_font_attr*>(other.find(kAttrFont))->height, 11);
  EXPECT_STREQ(static_cast<ds_ext_dispfmt_attr*>(other.find(kAttrDispFmt))->format, "");
}

}  // namespace
}  // namespace tabrix::common
