#pragma once
// SpreadSheetFile: what the binary worksheet formats share. The data sit from an upper-left cell
// on; a record's cell address becomes a target position relative to it (the names row just
// above it, the dates column just left of it). Every record is framed as a 16-bit type and a
// 16-bit length; a record whose length cannot hold its fields is a malformed file (error 47),
// never a read past the record.
#include <cstdint>
#include <string>

#include "data/readwrite/foreign_file.h"

class SpreadSheetFile : public ForeignFile {
public:
  SpreadSheetFile(ForeignFileOptions& options, ForeignTarget& target);

  int UpperLeftRow() const { return row_; }
  int UpperLeftColumn() const { return column_; }
  // The row and column (from 0) of a cell text such as "B2"; error 143 for a bad text.
  static bool ParseCell(const std::string& text, int& row, int& column);

  // Sheet row and column of a target position; false when either is negative.
  bool ToSheetPosition(const ForeignPos& position, int& sheetRow, int& sheetColumn) const;
  // The target position of a sheet cell.
  ForeignPos FromSheet(int sheetRow, int sheetColumn) const;

protected:
  // Error 147 when the write does not fit the limits (last row and column indexes).
  void CheckSheetSize(int rowLimit, int columnLimit);
  // First and last sheet rows and columns the write covers (names and dates included).
  void WrittenRange(int& firstRow, int& lastRow, int& firstColumn, int& lastColumn) const;
  // Observations a write covers: the sample's count, or the rows of a matrix target.
  int WrittenObservations() const;
  // A malformed record: error 47 naming the record type.
  void Malformed(int type);
  // An 8-byte IEEE value; special patterns, NA values and values above 1e100 read as NA, values
  // below 1e-100 as 0.
  double ReadDouble8();
  virtual bool IsSpecialValue8(const uint8_t* bytes) const { return false; }
  static double CleanValue(double v);

  int row_ = -1;
  int column_ = -1;
};
