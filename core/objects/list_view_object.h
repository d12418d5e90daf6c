#pragma once
// listViewObject: a view that shows a list of items in columns (the members of a group, the
// objects of a page). It prints and freezes as a table made by list_view_sheet.
#include <string>

#include "core/objects/view_object.h"

inline constexpr int kTypeListView = 214;

enum class ListColumnAlign { Left, Right, Centre };

// One column: its title, its stored width (negative: a count of characters; positive: pixels)
// and its alignment.
struct ListViewColumn {
  std::string title;
  int width = 0;
  ListColumnAlign align = ListColumnAlign::Left;
};

class listViewObject : public viewObject {
public:
  int TypeCode() const override { return kTypeListView; }
  virtual int ListColumnCount() const = 0;
  virtual ListViewColumn ListColumn(int column) const = 0;
  virtual int ListRowCount() const = 0;
  virtual std::string ListCellText(int row, int column) const = 0;

  nobject* FreezeView() override;
  // Prints the table list_view_sheet(true, view) makes.
  void Print(PrintTarget* target) override;
};

// The width in pixels of the digit "0" in the list font, by which pixel widths become characters.
inline constexpr int kListDigitPixels = 7;

// The list as a dense table, one column per list column and one row per item (plus the titles
// in row 0 with withHeader); null when the list has no columns. Error 20 without a current page.
nobject* list_view_sheet(bool withHeader, const listViewObject& view);
