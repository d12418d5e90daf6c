// Table sizes for output and zoom with the fixed measurer.
#include <gtest/gtest.h>

#include "output/tables/dense_table.h"
#include "output/tables/table_measure.h"

namespace {

// Font sizes are in tenths of a point: 90 is 9 points, and 9 * 96 / 72 gives the 12 pixel em.
TEST(TableMeasure, FixedMeasurerMetrics) {
  FixedTextMeasurer m;
  // Arial 9 points at 96 dpi: an em of 12 pixels.
  EXPECT_EQ(m.LineHeight("Arial", 90), 14);
  EXPECT_EQ(m.TextWidth("0123456789", "Arial", 90), 66);
  const FontMetrics f = measure_table_font(m, "Arial", 90);
  EXPECT_EQ(f.lineHeight, 14);
  EXPECT_EQ(f.charWidth, 8);  // "Coefficien" is 5.15 em = 62 px; 62 / 8.5 = 7.3 beats 66 / 10, rounded up
}

TEST(TableMeasure, RowsAndColumns) {
  DenseTable t(3, 5);
  for (int c = 0; c < 3; ++c) t.SetColWidth(c, 100);
  // A start of -1 measures the whole table, as it does for ColumnsWidth; otherwise the two numbers
  // are a start and a count.
  EXPECT_EQ(RowsHeight(t, -1, 0, 14, false), 2 + 5 * 14);
  t.SetRowFlags(2, rowflag::kHidden);
  EXPECT_EQ(RowsHeight(t, -1, 0, 14, false), 2 + 4 * 14);
  EXPECT_EQ(RowsHeight(t, 1, 2, 14, false), 2 + 2 * 14);  // the hidden row is skipped, not counted
  // Column widths are in tenths of a character, so 300 at 7 pixels a character is 210, plus 14.
  EXPECT_EQ(ColumnsWidth(t, -1, 0, 7), 14 + 300 * 7 / 10);
  // Five columns are asked for but only two remain from column 1, so the count is cut to 200
  // units.
  EXPECT_EQ(ColumnsWidth(t, 1, 5, 7), 14 + 200 * 7 / 10);
  DenseTable wide(400, 1);
  for (int c = 0; c < 400; ++c) wide.SetColWidth(c, 1000);
  // The full width would be 400000 pixels, so the result is held at the maximum.
  EXPECT_EQ(ColumnsWidth(wide, -1, 0, 10), kMaxDeviceWidth);
}

TEST(TableMeasure, DeviceSizesNeedADevice) {
  DenseTable t(2, 2);
  set_current_output_device(nullptr);
  EXPECT_EQ(DeviceWidth(t), -1);
  EXPECT_EQ(DeviceHeight(t), -1);
  EXPECT_EQ(HeightOnDevice(t, nullptr), -1);
  OutputDevice printer{std::make_shared<FixedTextMeasurer>(600.0), 1.0};
  set_current_output_device(&printer);
  EXPECT_GT(DeviceWidth(t), 0);
  EXPECT_GT(DeviceHeight(t), HeightOnDevice(t, &printer) - 3);
  // The current device is a pointer to a local object, so it is reset before printer goes out of
  // scope.
  set_current_output_device(nullptr);
}

TEST(TableMeasure, FitFontScale) {
  DenseTable t(2, 3);
  double w = 0, l = 0;
  EXPECT_EQ(FitFontScale(t, 1.0, w, l), 1.0);
  EXPECT_EQ(w, 1.0);
  // w and l receive the resulting size. The requested 2.0 is an upper limit for l, which may end
  // slightly below it but not above.
  const double s = FitFontScale(t, 2.0, w, l);
  EXPECT_LE(l, 2.0);
  EXPECT_GT(l, 1.8);
  EXPECT_GT(s, 1.8);
  EXPECT_LE(s, 2.1);
  const double half = FitFontScale(t, 0.5, w, l);
  EXPECT_LE(l, 0.5);
  EXPECT_LT(half, 0.6);
}

}  // namespace
