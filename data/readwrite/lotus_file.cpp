/*
 * Reads and writes Lotus worksheets as a run of records, each a 16-bit type, a 16-bit length and
 * that many bytes of content. ReadNext takes one record per call and returns true when reading is
 * over, at the end record or on an error, and false when more may follow; cell values go on to
 * StoreNumber and StoreText. Writing needs WriteHeader first, then the cells, then WriteTrailer.
 * The two formats differ in how they lay out a cell address and pack numbers, so the WK3
 * conversions stand as free functions beside the classes.
 */
#include "data/readwrite/lotus_file.h"

#include <cmath>
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/readwrite/ff_sample.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The longest label text a record length of 16 bits leaves room for.
constexpr size_t kMaxLotusLabel = 0xFFFF - 8;

std::string label_text(const std::string& raw) {
  // The first character is the alignment prefix; a NUL ends the text.
  std::string t = raw.empty() ? raw : raw.substr(1);
  const size_t nul = t.find('\0');
  if (nul != std::string::npos) t.resize(nul);
  return t;
}

}  // namespace

// An even word is twice a signed integer: 0xFFFE is -2 and gives -1. In an odd word bits 1 to 3
// pick the multiplier and the upper twelve bits are a signed count of it: 0x00A5 picks entry 2,
// 0.05, with count 10 and gives 0.5.
double wk3_small_number(uint16_t word) {
  const int16_t w = static_cast<int16_t>(word);
  if ((word & 1) == 0) return w / 2;
  static const double kMultipliers[8] = {5000, 500, 0.05, 0.005, 0.0005, 0.00005, 0.0625, 0.015625};
  return (w >> 4) * kMultipliers[(word >> 1) & 7];
}

// The mantissa holds its leading 1 bit explicitly and is taken as an integer, so 63 comes off the
// exponent along with the bias of 16383: mantissa 2^63 with exponent 16383 gives 1. An exponent of
// all ones, infinity or not-a-number, becomes NA.
double extended_to_double(const uint8_t* b) {
  uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = mantissa << 8 | b[i];
  const int exponent = (b[9] & 0x7F) << 8 | b[8];
  const bool negative = (b[9] & 0x80) != 0;
  if (exponent == 0 && mantissa == 0) return negative ? -0.0 : 0.0;
  if (exponent == 0x7FFF) return dNA;
  const double v = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return negative ? -v : v;
}

// Scaling frexp's fraction by 2^64 puts the leading 1 into the top bit, and the exponent drops by
// one to match: 1.0 splits into 0.5 and 1, giving mantissa 2^63 and biased exponent 16383. A
// double's 53 significant bits fit, so nothing is rounded.
void double_to_extended(double value, uint8_t* b) {
  std::memset(b, 0, 10);
  if (value == 0.0) {
    if (std::signbit(value)) b[9] = 0x80;
    return;
  }
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
  const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
  const int biased = exponent - 1 + 16383;
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(mantissa >> (8 * i));
  b[8] = static_cast<uint8_t>(biased & 0xFF);
  b[9] = static_cast<uint8_t>((biased >> 8) & 0x7F) | (value < 0 ? 0x80 : 0);
}

// The first pattern ignores the low seven bytes; the second needs them zero but accepts any byte 7
// and either sign.
bool wk3_special_value(const uint8_t* b) {
  if (b[7] == 0xE0 && b[8] == 0xFF && b[9] == 0xFF) return true;
  for (int i = 0; i < 7; ++i)
    if (b[i] != 0) return false;
  return b[8] == 0xFF && (b[9] == 0xFF || b[9] == 0x7F);
}

// ---- WKS / WK1 ----

bool LotusFile::IsSpecialValue8(const uint8_t* b) const {
  // Matches the infinity pattern of either sign; byte 0 is not looked at.
  for (int i = 1; i <= 5; ++i)
    if (b[i] != 0) return false;
  return b[6] == 0xF0 && (b[7] == 0xFF || b[7] == 0x7F);
}

bool LotusFile::ReadNext() {
  const int type = GetInt16();
  const int length = GetInt16();
  // Running out of input at a record header counts as a normal end, so a file without an end
  // record still reads.
  if (ErrorCode() == kErrEndOfInput) {
    ClearError();
    return true;
  }
  if (ErrorCode()) return true;
  auto address = [&](int& r, int& c) {
    GetByte();  // format
    c = GetInt16();
    r = GetInt16();
  };
  int r = 0, c = 0;
  switch (type) {
    case 1: return true;
    case 13:
      if (length < 7) break;
      address(r, c);
      // The cast restores the sign: 0xFFFF is stored as -1.
      StoreNumber(static_cast<int16_t>(GetInt16()), FromSheet(r, c));
      Skip(length - 7);
      return ErrorCode() != 0;
    case 14:
    case 16:
      if (length < 13) break;
      address(r, c);
      {
        const double v = ReadDouble8();
        StoreNumber(v, FromSheet(r, c));
      }
      Skip(length - 13);
      return ErrorCode() != 0;
    case 15: {
      if (length < 5) break;
      address(r, c);
      std::string raw;
      // The 5 is the address: format byte, column and row. Stopping at the first error keeps a
      // length that runs past the input from being read to its full count.
      for (int i = 0; i < length - 5 && !ErrorCode(); ++i) raw += static_cast<char>(GetByte());
      if (!ErrorCode()) StoreText(label_text(raw), FromSheet(r, c));
      return ErrorCode() != 0;
    }
    default:
      Skip(length);
      return ErrorCode() != 0;
  }
  // Reached only through break: the record is shorter than the fixed part its type needs, which
  // would make the Skip counts above negative.
  Malformed(type);
  return true;
}

void LotusFile::WriteHeader() {
  PutWord(0);
  PutWord(2);
  PutWord(0x0406);
  int firstRow, lastRow, firstColumn, lastColumn;
  WrittenRange(firstRow, lastRow, firstColumn, lastColumn);
  PutWord(6);
  PutWord(8);
  PutWord(static_cast<uint16_t>(firstColumn));
  PutWord(static_cast<uint16_t>(firstRow));
  PutWord(static_cast<uint16_t>(lastColumn));
  PutWord(static_cast<uint16_t>(lastRow));
}

void LotusFile::WriteNumber(double value, const ForeignPos& p) {
  int r, c;
  // An NA writes no record at all, so the cell is simply absent from the file.
  if (IsNA(value) || !ToSheetPosition(p, r, c)) return;
  PutWord(14);
  PutWord(13);
  PutByte(0xFF);
  PutWord(static_cast<uint16_t>(c));
  PutWord(static_cast<uint16_t>(r));
  PutDouble(value);
}

void LotusFile::WriteText(const std::string& text, const ForeignPos& p) {
  int r, c;
  if (!ToSheetPosition(p, r, c)) return;
  if (text.size() > kMaxLotusLabel) {
    SetErrorText(kErrWriting, vstring(options_.fileName),
                 vstring("- a text of " + std::to_string(text.size()) + " bytes does not fit a worksheet label"));
    return;
  }
  PutWord(15);
  // The 7 is format byte, column, row, alignment prefix and closing NUL, so "abc" gives 10. For
  // the longest label allowed the sum is 65534, which still fits the 16-bit length.
  PutWord(static_cast<uint16_t>(text.size() + 7));
  PutByte(0xFF);
  PutWord(static_cast<uint16_t>(c));
  PutWord(static_cast<uint16_t>(r));
  PutByte('\'');
  PutBytes(text);
  PutByte(0);
}

void LotusFile::WriteTrailer() {
  PutWord(1);
  PutWord(0);
}

// ---- WK3 ----

bool Lotus3File::ReadNext() {
  const int type = GetInt16();
  const int length = GetInt16();
  if (ErrorCode() == kErrEndOfInput) {
    ClearError();
    return true;
  }
  if (ErrorCode()) return true;
  // Here the row comes first and the column is a single byte, so an address takes 4 bytes against
  // 5 in WK1.
  auto address = [&](int& r, int& c) {
    r = GetInt16();
    GetByte();  // sheet
    c = GetByte();
  };
  int r = 0, c = 0;
  switch (type) {
    case 1: return true;
    case 22: {
      if (length < 4) break;
      address(r, c);
      std::string raw;
      for (int i = 0; i < length - 4 && !ErrorCode(); ++i) raw += static_cast<char>(GetByte());
      if (!ErrorCode()) StoreText(label_text(raw), FromSheet(r, c));
      return ErrorCode() != 0;
    }
    case 23:
    case 25: {
      if (length < 14) break;
      address(r, c);
      uint8_t b[10];
      for (uint8_t& x : b) x = GetByte();
      const double v = wk3_special_value(b) ? dNA : CleanValue(extended_to_double(b));
      StoreNumber(v, FromSheet(r, c));
      Skip(length - 14);
      return ErrorCode() != 0;
    }
    case 24:
      if (length < 6) break;
      address(r, c);
      StoreNumber(wk3_small_number(GetInt16()), FromSheet(r, c));
      Skip(length - 6);
      return ErrorCode() != 0;
    default:
      Skip(length);
      return ErrorCode() != 0;
  }
  Malformed(type);
  return true;
}

void Lotus3File::WriteHeader() {
  const FFsample* s = target_.Sample();
  const int span = options_.byObs ? (s ? s->Last() - s->First() : target_.Rows()) : columns_;
  const int columnSpan = options_.byObs ? columns_ : span;
  // Both length words must match what follows: 26 is 12 bytes up to the last column byte plus
  // seven words, and 28 is fourteen words. ReadNext passes over these records by their length, so
  // a wrong count would make it lose its place.
  PutWord(0);
  PutWord(26);
  PutWord(0x1000);
  PutWord(4);
  PutWord(static_cast<uint16_t>(row_));
  PutByte(0);
  PutByte(static_cast<uint8_t>(column_));
  PutWord(static_cast<uint16_t>(row_ + span));
  PutByte(0);
  PutByte(static_cast<uint8_t>(column_ + columnSpan));
  for (uint16_t w : {1, 0, 0x0201, 0, 0, 0, 0}) PutWord(w);
  PutWord(4);
  PutWord(28);
  for (uint16_t w : {0x0101, 1, 0, 0x1408, 0x0448, 4, 0xCF56, 8, 0xFBF2, 0x001D, 0xCF56, 2, 0x0A68, 0x00FC})
    PutWord(w);
}

void Lotus3File::WriteNumber(double value, const ForeignPos& p) {
  int r, c;
  if (IsNA(value) || !ToSheetPosition(p, r, c)) return;
  PutWord(23);
  PutWord(14);
  PutWord(static_cast<uint16_t>(r));
  PutByte(0);
  // The column has one byte, so it must not exceed 255, the limit CheckSize passes on.
  PutByte(static_cast<uint8_t>(c));
  uint8_t b[10];
  double_to_extended(value, b);
  for (uint8_t x : b) PutByte(x);
}

void Lotus3File::WriteText(const std::string& text, const ForeignPos& p) {
  int r, c;
  if (!ToSheetPosition(p, r, c)) return;
  if (text.size() > kMaxLotusLabel) {
    SetErrorText(kErrWriting, vstring(options_.fileName),
                 vstring("- a text of " + std::to_string(text.size()) + " bytes does not fit a worksheet label"));
    return;
  }
  PutWord(22);
  // One less than in WK1, as there is no format byte: "abc" gives 9.
  PutWord(static_cast<uint16_t>(text.size() + 6));
  PutWord(static_cast<uint16_t>(r));
  PutByte(0);
  PutByte(static_cast<uint8_t>(c));
  PutByte('\'');
  PutBytes(text);
  PutByte(0);
}

void Lotus3File::WriteTrailer() {
  PutWord(1);
  PutWord(0);
}
