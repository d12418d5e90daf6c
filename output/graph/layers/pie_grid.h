#pragma once
// Where the pies of a pie layer stand: one pie per observation in a grid of rows and columns
// that fills the data area, the last row centred. Drawing and hit testing share it.
#include "output/graph/render/graph_dc.h"

struct PieCell {
  int left = 0, top = 0;  // the cell's bounding square, diameter wide
  int radius = 1;
  double CentreX() const { return left + radius; }
  double CentreY() const { return top + radius; }
};

struct PieGrid {
  int pies = 0, rows = 1, columns = 1;
  int radius = 1, diameter = 2;
  double columnGap = 0, rowGap = 0;
  double x0 = 0;  // left of the first column
  int y0 = 0;     // top of the first row
  double lastRowShift = 0;
  bool labels = false;  // room is kept below every pie for its observation label

  // The grid of `pies` pies in the data rectangle.
  static PieGrid Compute(const DeviceRect& data, int pies, bool labels);
  // The cell of the k-th pie (0-based, in observation order over the sample).
  PieCell Cell(int k) const;
};
