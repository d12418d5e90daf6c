#pragma once
// The spreadsheets of series: one series in the narrow layout (a label column and a value
// column) or the wide layout (several observations per row, like a calendar), and a group as
// one column per member. Rows 1 to 30 are kept for label lines, as in matrix tables; data
// starts at row 31.
#include <memory>
#include <vector>

#include "output/tables/sheet_series.h"
#include "output/tables/spread_sheet.h"

class SeriesSpreadSheet : public SpreadSheet {
public:
  static constexpr int kFirstDataRow = 31;

  // The view owns the adapter; shown is the workfile object behind it (may be null).
  SeriesSpreadSheet(std::unique_ptr<SheetSeries> data, nobject* shown, bool wide);

  CellData* GetCell(int col, int row) override;
  void SetChars(int col, int row, const char* chars) override;
  void SetTransposed(int flag) override;
  void SetSampleOnly(bool on) override;

  int ValuesPerRow() const { return perRow_; }
  int Offset() const { return offset_; }
  // The observation in (col, row), -1 for none.
  int ObservationAt(int col, int row) const;

private:
  void Layout();

  std::unique_ptr<SheetSeries> data_;
  int perRow_ = 1;
  int offset_ = 0;
  int firstPeriod_ = 1;
};

// Normal layout: column 0 observation labels, one column per member and a blank column after
// the last; row 0 the member names. Transposed: members down the rows, observations across.
class GroupSpreadSheet : public SpreadSheet {
public:
  GroupSpreadSheet(std::vector<std::unique_ptr<SheetSeries>> members, nobject* shown);

  CellData* GetCell(int col, int row) override;
  void SetChars(int col, int row, const char* chars) override;
  void SetSampleOnly(bool on) override;
  void SetTransposed(int flag) override;
  int MemberCount() const { return static_cast<int>(members_.size()); }
  // The observation shown at a cell, -1 for none.
  int ObsOfCell(int col, int row) const;

private:
  void ShowRows();

  std::vector<std::unique_ptr<SheetSeries>> members_;
  std::vector<int> rowMap_;  // entry p (from 1): the observation at row (column) p
};
