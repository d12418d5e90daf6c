#pragma once
// SpreadSheet: a table view whose cells are computed from one workfile object when they are
// asked for, and whose edits go straight back into that object. The view's settings live in
// the object's first flag byte, so the view reopens as it was left.
#include <string>

#include "output/tables/table.h"

class SheetSeries;

class SpreadSheet : public Table {
public:
  // Bits of the view flag byte.
  static constexpr uint8_t kViewSampleOnly = 0x1;
  static constexpr uint8_t kViewEdit = 0x2;
  static constexpr uint8_t kViewLabelsHidden = 0x4;
  static constexpr uint8_t kViewTransposed = 0x8;
  static constexpr uint8_t kViewCompare = 0x10;
  static constexpr uint8_t kViewUnstacked = 0x20;

  SpreadSheet(nobject* shown, int columns, int rows, bool ownsObject, int defaultWidth);
  ~SpreadSheet() override;

  nobject* GetObject() const { return shown_; }
  int DisplayCode() const { return displayCode_; }
  virtual void SetDisplayCode(int code, bool store);
  static const char* DisplayCodeName(int code);
  virtual void SetSampleOnly(bool on);
  virtual void SetTransposed(int flag);
  bool IsTransposed() const { return transposed_; }
  void ToggleCompare();
  bool Compare() const { return compare_; }
  bool Unstacked() const { return unstacked_; }
  void SaveViewFlags();
  // Widens every column to the longest text of its cells, up to the maximum width.
  void FitColumnsToText(int maximum);

  // Cells are computed: there is no record to store into; edits go through SetChars.
  void PutCell(int col, int row, const CellData& cell) override {}

protected:
  // The text flyweight loaded with a text, and the number flyweight with a value.
  CellData* TextCell(const std::string& text, uint32_t flags);
  CellData* NumberCell(double x, uint16_t format, uint32_t flags);
  CellData* EmptyCell();
  // The cell of a value of a numeric series: its label or date as a text, else the number.
  CellData* ValueCell(const SheetSeries& s, int obs, uint32_t flags);

  nobject* shown_;
  bool ownsObject_;
  bool transposed_ = false;
  bool compare_ = false;
  bool unstacked_ = false;
  int displayCode_ = 8;
  CellData cell_;
};
