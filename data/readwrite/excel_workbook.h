#pragma once
// BIFF5 and BIFF8 workbooks inside a compound document: the workbook stream is found, its globals
// (sheet directory and shared strings) are read, and the chosen sheet is read with the BIFF
// record reader. Writing into a workbook is refused (error 148).
#include <memory>
#include <string>
#include <vector>

#include "data/readwrite/excel_file.h"

class Excel5File final : public ExcelFile {
public:
  Excel5File(ForeignFileOptions& options, ForeignTarget& target) : ExcelFile(options, target) {}
  ~Excel5File() override;

  // Opens the compound document of the options' file name.
  void BeginRead(int64_t offset) override;
  // Reads a workbook stream given as bytes (the fuzz entry and the tests).
  void BeginReadStream(std::string stream);
  void BeginWrite() override;
  void WriteNumber(double, const ForeignPos&) override {}
  void WriteText(const std::string&, const ForeignPos&) override {}
  void WriteHeader() override {}
  void WriteTrailer() override {}

  const std::vector<std::string>& SharedStrings() const { return strings_; }

protected:
  void ReadNumberCell(int type, int length) override;
  void ReadSharedStringCell(int type, int length) override;
  // A BIFF8 LABEL holds a 16-bit count, an option byte and 8- or 16-bit characters.
  void ReadLabelCell(int type, int length) override;

private:
  void ReadGlobals();
  bool MatchSheet(int length, int64_t& offset);
  void ReadSharedStrings(int length);
  std::string ReadBiffString();
  // One byte of a record that may go on in CONTINUE records; error 280 when it does not.
  uint8_t BiffByte();
  bool NextContinue();

  std::unique_ptr<MemoryByteSource> stream_;
  std::vector<std::string> strings_;
  bool biff8_ = false;
  int64_t left_ = 0;  // bytes left in the current record of the globals
};

// UTF-8 of one UTF-16 code unit (lone surrogates become '?').
std::string utf8_of_unit(uint16_t unit);
