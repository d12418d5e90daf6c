/*
 * Chooses rows and columns for the pies from the shape of the data rectangle, then derives one
 * radius and the gaps, and centres the grid. Cell depends on the values Compute leaves behind.
 */
#include "output/graph/layers/pie_grid.h"

#include <algorithm>
#include <cmath>

PieGrid PieGrid::Compute(const DeviceRect& data, int pies, bool labels) {
  PieGrid g;
  g.pies = std::max(pies, 0);
  g.labels = labels;
  const double W = data.right - data.left, H = data.bottom - data.top;
  const int a = std::max(g.pies, 1);
  const double L = labels ? 1 : 0;
  // With H = 300, W = 600 and 5 pies the root is 1.73, giving 2 rows and so 3 columns.
  g.rows = std::max(1, static_cast<int>(std::sqrt(1.5 * H * a / (0.5 * H + W)) + 0.5));
  g.columns = std::max(1, (a + g.rows - 1) / g.rows);
  // Labels claim an extra half row gap, which ends up below the last row.
  const double rowGapUnits = (g.rows - 1) + 0.5 * L;
  const double columnGapUnits = g.columns - 1;
  const double u = a == 1 ? 0 : std::min(0.025 * std::sqrt(static_cast<double>(a)) + 0.09, 0.25) * L + 0.135;
  const double fit = std::min(H / (u * rowGapUnits + g.rows), W / (u * columnGapUnits + g.columns));
  g.radius = static_cast<int>(fit) / 2;
  if (g.radius <= 1) g.radius = 1;
  g.diameter = 2 * g.radius;
  const int D = g.diameter;
  g.columnGap = g.columns > 1 ? (W - g.columns * D) / (g.columns - 1) : 0;
  g.rowGap = (g.rows > 1 || labels) && rowGapUnits > 0 ? (H - g.rows * D) / rowGapUnits : 0;
  if (g.columnGap != 0 && g.rowGap != 0) g.columnGap = g.rowGap = std::min(g.columnGap, g.rowGap);
  g.x0 = data.left + (W - D * g.columns - g.columnGap * (g.columns - 1)) / 2;
  g.y0 = static_cast<int>(data.top + (H - D * g.rows - g.rowGap * rowGapUnits) / 2);
  // Five pies in 3 columns leave one place empty, so the last row moves right by half a cell
  // pitch.
  g.lastRowShift = a % g.columns != 0 ? (g.columns - a % g.columns) * (D + g.columnGap) / 2 : 0;
  return g;
}

PieCell PieGrid::Cell(int k) const {
  const int row = k / columns, column = k % columns;
  // Counted from the pies because rounding can leave rows unused.
  const int lastRow = (std::max(pies, 1) - 1) / columns;
  double x = x0 + column * (diameter + columnGap);
  if (row == lastRow && row > 0) x += lastRowShift;
  PieCell c;
  c.left = static_cast<int>(x);
  c.top = static_cast<int>(y0 + row * (diameter + rowGap));
  c.radius = radius;
  return c;
}
