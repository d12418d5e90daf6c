#pragma once
// Excel worksheets in the BIFF record format: ExcelFile reads the cell records of BIFF2 to BIFF8
// from a plain file and writes a BIFF2 worksheet. The workbook reader (Excel5File) reuses its
// record reader over the workbook stream of a compound document.
#include <cstdint>
#include <string>

#include "data/readwrite/spreadsheet_file.h"

class ExcelFile : public SpreadSheetFile {
public:
  ExcelFile(ForeignFileOptions& options, ForeignTarget& target) : SpreadSheetFile(options, target) {}

  bool ReadNext() override;
  void WriteNumber(double value, const ForeignPos& position) override;
  // A BIFF2 label holds at most 255 bytes: a longer text is refused (error 48) rather than
  // written with a length byte that would corrupt the file.
  void WriteText(const std::string& text, const ForeignPos& position) override;
  // With a date convention, the serial day of the 1900 date system (XF 4, "mm/dd/yy").
  void WriteDate(int obs, const ForeignPos& position) override;
  void WriteHeader() override;
  void WriteTrailer() override;
  void CheckSize() override { CheckSheetSize(65535, 255); }

protected:
  bool IsSpecialValue8(const uint8_t* bytes) const override { return bytes[6] == 0xFF && bytes[7] == 0xFF; }
  // NUMBER (BIFF2) and FORMULA records.
  virtual void ReadNumberCell(int type, int length);
  // LABELSST: only in workbooks.
  virtual void ReadSharedStringCell(int type, int length);
  // LABEL: 8-bit text after the address, the format bytes and the length.
  virtual void ReadLabelCell(int type, int length);
  void ReadAddress(int& row, int& column);

  int depth_ = 0;  // BOF records of skipped substreams whose EOF is still to come
};

// The value of an RK word.
double rk_value(uint32_t word);
// The serial day of the 1900 date system (1 = 1900-01-01, with the 1900-02-29 it counts) of a
// day number of the program's calendar.
int date_serial_1900(int dayNumber);
