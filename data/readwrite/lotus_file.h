#pragma once
// Lotus worksheets: WKS/WK1 (LotusFile) and WK3 (Lotus3File), read and written.
#include <cstdint>
#include <string>

#include "data/readwrite/spreadsheet_file.h"

class LotusFile final : public SpreadSheetFile {
public:
  LotusFile(ForeignFileOptions& options, ForeignTarget& target) : SpreadSheetFile(options, target) {}
  bool ReadNext() override;
  void WriteNumber(double value, const ForeignPos& position) override;
  void WriteText(const std::string& text, const ForeignPos& position) override;
  void WriteHeader() override;
  void WriteTrailer() override;
  void CheckSize() override { CheckSheetSize(8191, 255); }

protected:
  bool IsSpecialValue8(const uint8_t* bytes) const override;
};

class Lotus3File final : public SpreadSheetFile {
public:
  Lotus3File(ForeignFileOptions& options, ForeignTarget& target) : SpreadSheetFile(options, target) {}
  bool ReadNext() override;
  void WriteNumber(double value, const ForeignPos& position) override;
  void WriteText(const std::string& text, const ForeignPos& position) override;
  void WriteHeader() override;
  void WriteTrailer() override;
  void CheckSize() override { CheckSheetSize(8191, 255); }
};

// The 16-bit small number of a WK3 file.
double wk3_small_number(uint16_t word);
// 80-bit extended reals, low byte first.
double extended_to_double(const uint8_t* bytes);
void double_to_extended(double value, uint8_t* bytes);
// Whether 10 bytes are the WK3 missing or error pattern.
bool wk3_special_value(const uint8_t* bytes);
