#pragma once
// MatrixTable: the spreadsheet of a matrix or vector. Row 0 holds the column labels, rows 1 to
// 30 the object's label lines, matrix row i is table row i + 31; column 0 holds the row labels
// and matrix column j is table column j + 1.
#include <string>

#include "output/tables/spread_sheet.h"

class nvMatrix;
class LabelMatrix;

class MatrixTable : public SpreadSheet {
public:
  static constexpr int kLabelRows = 30;
  static constexpr int kFirstDataRow = kLabelRows + 1;

  MatrixTable(nvMatrix* matrix, int columnWidth = -1, bool ownsObject = false);

  CellData* GetCell(int col, int row) override;
  void SetChars(int col, int row, const char* chars) override;
  bool CanEditCell(int col, int row) const;
  // Shows the label rows up to the last non-empty line (and one spare row), or hides them all.
  void ShowLabelRows(bool on);
  // The label command of the last label edit (name.setcollabels ... / name.setrowlabels ...).
  const std::string& LastCommand() const { return lastCommand_; }

private:
  bool SetLabel(bool column, int index, const std::string& text);

  nvMatrix* matrix_;
  LabelMatrix* labels_;
  std::string lastCommand_;
};
