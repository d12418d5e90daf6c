#pragma once
// A cell as callers see it: a loaded copy of a grid position with the behaviour of its kind.
// Tables hand out one such object per lookup (valid until the next lookup on the same table);
// callers change it and give it back with Table::PutCell.
#include <string>

#include "output/tables/cell_record.h"

class Table;

class CellData {
public:
  CellData() = default;
  // The cell of a stored record. An empty position loads as a text cell without text.
  static CellData FromRecord(const CellRecord& record);
  // An empty position's cell as lookups show it: its borders and lines with centred
  // justification, its colours, font, indent, format and attributes.
  static CellData EmptyPosition(const CellRecord& record);
  // Stores into a record: text of more than nine characters as long text, shorter text inline,
  // a text cell without text as an empty position.
  void Store(CellRecord& record) const;

  std::string Text(const Table* table, bool editForm, const char* naText) const;
  bool IsEmpty() const;
  bool IsPlain() const { return kind() != kCellGraph && kind() != kCellCombo; }
  bool IsNumber() const { return kind() == kCellNumber || kind() == kCellMatrix; }
  bool IsTextCell() const { return kind() == kCellNone || kind() == kCellLongText || kind() == kCellInlineText; }
  int Justification() const;
  double Value() const { return value_; }
  bool HasText() const { return hasText_; }

  void SetNumberFormatted(double x, uint16_t format);
  void SetNumberDigits(double x, int digits);  // -99 keeps the display format
  void SetNumberSpec(double x, float spec);    // 0 keeps the display format
  void SetText(const std::string& text);
  // A drop-down cell's chosen text; none deletes it.
  void ClearText();

  // Turns this cell into one of another class, keeping flags, colour, indent, format, font and
  // attribute list.
  void BecomeNumber();
  void BecomeText();

  uint8_t kind() const { return record.kind; }

  CellRecord record;  // common fields and, for plot and drop-down cells, their bytes

private:
  std::string text_;
  bool hasText_ = false;
  double value_ = 0;
};

// Digits and display format from a width-and-decimals spec: 8.3 gives 3 fixed decimals, 8.0
// none, -7 seven significant digits.
void apply_number_spec(uint16_t& format, float spec);
