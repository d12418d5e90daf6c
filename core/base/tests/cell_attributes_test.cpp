/*
 * Checks a cell descriptor's attribute table: its defaults, its limit of eight, the value bytes it
 * gives back and the independence of a copy. The table ends in a null pointer, which the first two
 * tests read just after the last entry.
 */
#include "core/base/cell_attributes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DsElemDesc, StartsWithDefaultsAndAnEmptyTable) {
  DsElemDesc d;
  EXPECT_EQ(d.value_type, 0);
  EXPECT_EQ(d.length, -1);
  EXPECT_EQ(d.extra1, -1);
  EXPECT_EQ(d.extra2, -1);
  EXPECT_EQ(d.Attributes()[0], nullptr);
}

TEST(DsElemDesc, NineAttributesKeepTheFirstEight) {
  DsElemDesc d;
  // Each turn passes the same address, so reading 7 back from the eighth entry shows that the
  // value itself was copied.
  for (int i = 0; i < 9; ++i) d.AddAttribute(6, &i, nullptr);
  ds_ext_cell_attr** table = d.Attributes();
  EXPECT_EQ(d.AttributeCount(), 8);
  EXPECT_EQ(table[8], nullptr);
  int v = -1;
  table[7]->GetValue(&v);
  EXPECT_EQ(v, 7);
}

TEST(DsElemDesc, CellExportSequence) {
  DsElemDesc d;
  const int type = 20, color = 255, size = 10, just = 2;
  d.AddAttribute(0, &type, nullptr);
  d.AddAttribute(1, &color, nullptr);
  d.AddAttribute(3, "Arial", &size);
  d.AddAttribute(4, &just, nullptr);
  d.AddAttribute(7, "f.2", nullptr);
  ASSERT_EQ(d.AttributeCount(), 5);
  ds_ext_cell_attr** t = d.Attributes();
  int v = 0;
  t[1]->GetValue(&v);
  EXPECT_EQ(v, 255);
  // 255 is 0x000000FF, and the text lists its bytes lowest first.
  EXPECT_STREQ(static_cast<ds_ext_color_attr*>(t[1])->color_text, "FF000000");
  unsigned char font[36];
  EXPECT_EQ(t[2]->ValueSize(), 36);
  t[2]->GetValue(font);
  EXPECT_STREQ(reinterpret_cast<char*>(font), "Arial");
  // The size follows the 32-byte name field; memcpy reads it without needing an aligned address.
  std::memcpy(&v, font + 32, 4);
  EXPECT_EQ(v, 10);
  EXPECT_EQ(t[4]->kind, 7);

  DsElemDesc copy = d;  // deep copy survives clearing the original
  d.ClearAttributes();
  EXPECT_EQ(d.AttributeCount(), 0);
  EXPECT_EQ(copy.AttributeCount(), 5);
  EXPECT_EQ(copy.Attributes()[3]->kind, 4);
}

}  // namespace
