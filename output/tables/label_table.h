#pragma once
// The label view of an object: a two-column table ("Attribute", "Value") that keeps no cells of
// its own. Every cell is read from the object's label (name, display name, last update,
// description, custom attributes, remarks, history) and every edit is written back into it.
#include <string>

#include "output/tables/cell_data.h"
#include "output/tables/table.h"

class LabelTable : public Table {
public:
  static constexpr int kTableType = 7;

  // The object is shown, not owned: the view must not outlive it.
  explicit LabelTable(nobject& shown);
  ~LabelTable() override;

  int TableType() const override { return kTableType; }
  CellData* GetCell(int col, int row) override;
  // Commits an edit of a cell to the label (name, display name, description, attributes,
  // remarks); history and the update time are not written.
  void SetChars(int col, int row, const char* chars) override;

private:
  // The text and whether the cell can be edited.
  std::string CellTextAt(int col, int row, bool& editable) const;
  int AttributeCount() const;
  int RemarkCount() const;
  // Rows past the last value are hidden so that printing shows the label only.
  void HideTrailingRows();

  nobject& shown_;
  std::string headers_[2] = {"Attribute", "Value"};
  CellData cell_;
};
