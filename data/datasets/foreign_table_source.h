#pragma once
// What the dataset writer reads of a table object: its shape, which rows are shown, and each
// cell's content and look. The table layer answers it (the data layer does not know tables).
#include <string>

// One cell as a foreign dataset receives it.
struct ForeignTableCell {
  enum Kind { kEmpty, kText, kNumber, kSkipped };
  Kind kind = kEmpty;  // kEmpty: no cell there (an empty text is written); kSkipped: nothing written
  std::string text;
  double value = 0;    // kNumber; NA is written as a missing value
  int textColor = 0;   // 0x00BBGGRR; 0 (black) is not written
  int fillColor = 0xFFFFFF;  // white is not written
  std::string fontFace;      // empty: no font attribute
  int fontHeight = 0;        // points, or when negative a character height in pixels
  int justification = -1;    // -1 automatic (not written), 0 left, 1 right, 2 centre
  int mergeRange = 0;        // a merged run: negative, the columns to its left; positive, to its right
  int borders = 0;           // 1 left, 2 right, 4 top, 8 bottom
  std::string displayFormat; // the dataset library's display-format text; empty for none
};

class ForeignTableSource {
public:
  virtual ~ForeignTableSource() = default;
  virtual std::string Name() const = 0;
  virtual int Rows() const = 0;
  virtual int Columns() const = 0;
  // Hidden rows and rows kept out of windows are not written.
  virtual bool RowSkipped(int row) const = 0;
  virtual ForeignTableCell Cell(int col, int row) = 0;
  // The row's height in points and the column's width in characters.
  virtual double RowHeightPoints(int row) const = 0;
  virtual double ColumnWidthChars(int col) const = 0;
};
