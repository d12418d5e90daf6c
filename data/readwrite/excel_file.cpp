/*
 * Turns a stream of records, each led by a type word and a length word, into stored cells, and
 * cells back into such records. ReadNext handles one record per call: it picks a cell layout,
 * passes the value to StoreNumber or StoreText, and ends the read by returning true. A branch that
 * lets the read go on must have consumed its record exactly, since the next call takes the
 * following two words as a new header. When writing, the length word must likewise match the bytes
 * put after it.
 */
#include "data/readwrite/excel_file.h"

#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/date_pair.h"
#include "data/readwrite/ff_sample.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "libs/common/calendar/calendar_core.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr size_t kMaxBiff2Label = 255;

// An entry's position is the format number that the XF records in WriteHeader refer to, so
// reordering the table changes how written dates look.
const char* const kBiff2Formats[] = {
    "General", "0", "0.00", "#,##0", "#,##0.00", "\"$\"#,##0_);\\(\"$\"#,##0\\)",
    "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)", "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)",
    "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)", "0%", "0.00%", "0.00E+00", "m/d/yy", "d\\-mmm\\-yy", "d\\-mmm",
    "mmm\\-yy", "h:mm\\ AM/PM", "h:mm:ss\\ AM/PM", "h:mm", "h:mm:ss", "m/d/yy\\ h:mm", "m/d", "mm/dd/yy",
    "##0.0E+0", "mm:ss", "@"};

}  // namespace

// Bit 1 marks a 30-bit signed integer and bit 0 asks for a division by 100. For 49383 (12345 * 4 +
// 3) the shift gives 12345 and the result is 123.45.
double rk_value(uint32_t word) {
  double v;
  if (word & 2) {
    v = static_cast<double>(static_cast<int32_t>(word) >> 2);
  } else {
    // Without bit 1 the word is the upper half of a double, the flag bits masked off and the lower
    // half zero: 0x3FF00000 gives 1.0.
    const uint64_t bits = static_cast<uint64_t>(word & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, 8);
  }
  return (word & 1) ? v / 100.0 : v;
}

int date_serial_1900(int dayNumber) {
  tabrix::cal::CalDate base;
  tabrix::cal::date_from_ymd(base, 1900, 1, 1, 0);
  // c counts days from 1900-01-01. 1900-02-28 has c = 58 and gets 59, 1900-03-01 has c = 59 and
  // gets 61; serial 60 stays reserved for the extra leap day.
  const int c = dayNumber - base.day;
  return c > 58 ? c + 2 : c + 1;
}

void ExcelFile::ReadAddress(int& row, int& column) {
  row = GetInt16();
  column = GetInt16();
}

// The 15 bytes are 4 of address, 3 of cell attributes and 8 of value; the final Skip drops
// whatever a longer record holds after them.
void ExcelFile::ReadNumberCell(int type, int length) {
  if (length < 15) {
    Malformed(type);
    return;
  }
  int r, c;
  ReadAddress(r, c);
  Skip(3);
  const double v = ReadDouble8();
  StoreNumber(v, FromSheet(r, c));
  Skip(length - 15);
}

void ExcelFile::ReadSharedStringCell(int type, int) {
  SetErrorText(kErrExcelCellType, vstring(options_.fileName), vstring());
}

// The text length follows from the record length, not from the count stored before the text: a
// record of 11 bytes gives 3 characters.
void ExcelFile::ReadLabelCell(int type, int length) {
  if (length < 8) {
    Malformed(type);
    return;
  }
  int r, c;
  ReadAddress(r, c);
  Skip(4);
  std::string text;
  for (int i = 0; i < length - 8 && !ErrorCode(); ++i) text += static_cast<char>(GetByte());
  if (!ErrorCode()) StoreText(text, FromSheet(r, c));
}

bool ExcelFile::ReadNext() {
  const int type = GetInt16();
  const int length = GetInt16();
  if (ErrorCode()) {
    // A file without an EOF record: error 49 stays pending.
    depth_ = 0;
    return true;
  }
  if (type == 0x0009 || type == 0x0209 || type == 0x0409 || type == 0x0809) {
    if (length < 4) {
      Malformed(type);
      return true;
    }
    GetInt16();
    const int substream = GetInt16();
    // A start record for anything but a worksheet opens a level to skip, so that its end record
    // lowers depth_ instead of ending the read of the sheet.
    if (substream != 0x0010) ++depth_;
    Skip(length - 4);
    return ErrorCode() != 0;
  }
  if (depth_ > 0) {
    if (type == 0x000A) --depth_;
    Skip(length);
    return ErrorCode() != 0;
  }
  int r = 0, c = 0;
  switch (type) {
    case 0x0002:
      if (length < 9) break;
      ReadAddress(r, c);
      Skip(3);
      StoreNumber(GetInt16(), FromSheet(r, c));
      Skip(length - 9);
      return ErrorCode() != 0;
    case 0x0003:
    case 0x0006:
      ReadNumberCell(type, length);
      return ErrorCode() != 0;
    case 0x0004:
    case 0x0204:
      ReadLabelCell(type, length);
      return ErrorCode() != 0;
    case 0x000A: return true;
    case 0x00BD: {
      if (length < 6) break;
      ReadAddress(r, c);
      // The cells are 6 bytes each and lie in neighbouring columns. A length of 18 gives (18 - 6)
      // / 6 = 2 cells, and 18 - 4 - 12 = 2 bytes remain to skip.
      const int cells = (length - 6) / 6;
      for (int i = 0; i < cells && !ErrorCode(); ++i) {
        GetInt16();
        const double v = rk_value(GetInt32());
        StoreNumber(v, FromSheet(r, c + i));
      }
      Skip(length - 4 - 6 * cells);  // the last-column word and any stray bytes
      return ErrorCode() != 0;
    }
    case 0x00FD:
      ReadSharedStringCell(type, length);
      return ErrorCode() != 0;
    case 0x0203:
    case 0x0206:
    case 0x0406: {
      if (length < 14) break;
      ReadAddress(r, c);
      GetInt16();
      const double v = ReadDouble8();
      StoreNumber(v, FromSheet(r, c));
      Skip(length - 14);
      return ErrorCode() != 0;
    }
    case 0x027E:
      if (length < 10) break;
      ReadAddress(r, c);
      GetInt16();
      StoreNumber(rk_value(GetInt32()), FromSheet(r, c));
      Skip(length - 10);
      return ErrorCode() != 0;
    default:
      Skip(length);
      return ErrorCode() != 0;
  }
  // Reached only through the breaks above, when a record is too short for its layout.
  Malformed(type);
  return true;
}

void ExcelFile::WriteHeader() {
  PutWord(0x0009);
  PutWord(4);
  PutWord(0);
  PutWord(0x0010);
  int firstRow, lastRow, firstColumn, lastColumn;
  WrittenRange(firstRow, lastRow, firstColumn, lastColumn);
  PutWord(0x0000);
  PutWord(8);
  PutWord(static_cast<uint16_t>(firstRow));
  // The upper bounds are one past the last used row and column: rows 0 to 9 are written as 0 and
  // 10.
  PutWord(static_cast<uint16_t>(lastRow + 1));
  PutWord(static_cast<uint16_t>(firstColumn));
  PutWord(static_cast<uint16_t>(lastColumn + 1));
  PutWord(0x0022);
  PutWord(2);
  PutWord(0);
  for (int i = 0; i < 4; ++i) {
    PutWord(0x0031);
    PutWord(10);
    PutWord(200);
    PutWord(0);
    PutByte(5);
    PutBytes("Arial");
  }
  for (const char* format : kBiff2Formats) {
    const std::string f(format);
    PutWord(0x001E);
    PutWord(static_cast<uint16_t>(f.size() + 1));
    PutByte(static_cast<uint8_t>(f.size()));
    PutBytes(f);
  }
  // The low six bits index kBiff2Formats: 0x56 gives 22, "mm/dd/yy". That is XF number 4, which
  // WriteDate names in its cells, so the order matters.
  for (uint8_t format : {0x40, 0x4C, 0x4E, 0x55, 0x56}) {
    PutWord(0x0043);
    PutWord(4);
    PutByte(0);
    PutByte(0);
    PutByte(format);
    PutByte(0);
  }
}

void ExcelFile::WriteNumber(double value, const ForeignPos& p) {
  int r, c;
  if (IsNA(value) || !ToSheetPosition(p, r, c)) return;
  PutWord(0x0003);
  PutWord(15);
  PutWord(static_cast<uint16_t>(r));
  PutWord(static_cast<uint16_t>(c));
  PutByte(0);
  PutByte(0);
  PutByte(0);
  PutDouble(value);
}

void ExcelFile::WriteText(const std::string& text, const ForeignPos& p) {
  int r, c;
  if (!ToSheetPosition(p, r, c)) return;
  if (text.size() > kMaxBiff2Label) {
    SetErrorText(kErrWriting, vstring(options_.fileName),
                 vstring("- a text of " + std::to_string(text.size()) +
                         " bytes is longer than the 255 bytes an Excel 2 worksheet label holds"));
    return;
  }
  PutWord(0x0004);
  PutWord(static_cast<uint16_t>(text.size() + 8));
  PutWord(static_cast<uint16_t>(r));
  PutWord(static_cast<uint16_t>(c));
  PutByte(0);
  PutByte(0);
  PutByte(0);
  PutByte(static_cast<uint8_t>(text.size()));
  PutBytes(text);
}

void ExcelFile::WriteDate(int obs, const ForeignPos& p) {
  workfile* page = target_.Page();
  // Without a convention or a dated page the base class writes the date as text.
  if (options_.dateConvention == 0 || !page || !page->IsDated() || !page->Structure()) {
    ForeignFile::WriteDate(obs, p);
    return;
  }
  int r, c;
  if (!ToSheetPosition(p, r, c)) return;
  const DatePair date = page->Structure()->ObsDate(obs, options_.dateConvention == 2);
  if (date.day < 0) {
    SetError(kErrFrequencyMismatch);
    return;
  }
  PutWord(0x0003);
  PutWord(15);
  PutWord(static_cast<uint16_t>(r));
  PutWord(static_cast<uint16_t>(c));
  PutByte(4);
  PutByte(0);
  PutByte(0);
  PutDouble(date_serial_1900(date.day));
}

void ExcelFile::WriteTrailer() {
  PutWord(0x000A);
  PutWord(0);
}
