/*
 * Loads the whole workbook stream into memory and reads it in two passes over the same bytes.
 * ReadGlobals first walks the global records, where it notes the BIFF version, finds the sheet's
 * offset and collects the shared strings; it then restarts the input at that offset, and the
 * inherited ReadNext calls the cell readers here. Strings must be loaded before any cell, because
 * a shared string cell holds only an index. In the globals left_ tracks the open record, and
 * BiffByte moves into CONTINUE records when it runs out.
 */
#include "data/readwrite/excel_workbook.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/errors/db_exception.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/storage/compound_file.h"

using tabrix::common::lower_ascii;

namespace {

constexpr int kContinue = 0x003C;

}  // namespace

// Encodes in one to three bytes: 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC. Units are taken
// singly, so surrogate pairs are not joined and each half gives one '?'.
std::string utf8_of_unit(uint16_t u) {
  std::string out;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u >= 0xD800 && u <= 0xDFFF) {
    out += '?';
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

Excel5File::~Excel5File() = default;

void Excel5File::BeginWrite() { SetError(kErrWorkbookWrite); }

void Excel5File::BeginRead(int64_t) {
  if (ErrorCode()) return;
  std::string bytes;
  try {
    tabrix::io::compound_file_stream stream(options_.fileName, "Workbook", "Book");
    bytes.resize(static_cast<size_t>(stream.size()));
    if (!bytes.empty()) stream.read_exact(bytes.data(), stream.size());
  } catch (const tabrix::common::db_exception&) {
    // Not a storage, a damaged one, or one without a workbook stream.
    SetErrorText(kErrUnableToOpen, vstring(options_.fileName), vstring());
    return;
  }
  BeginReadStream(std::move(bytes));
}

void Excel5File::BeginReadStream(std::string bytes) {
  if (ErrorCode()) return;
  // This object owns the bytes for as long as the attached input reads from them.
  stream_ = std::make_unique<MemoryByteSource>(std::move(bytes));
  AttachInput(stream_.get());
  ForeignFile::BeginRead(0);
  if (stream_->Size() == 0) return;  // nothing to read: the first record meets the end
  ReadGlobals();
}

bool Excel5File::NextContinue() {
  const int type = GetInt16();
  const int length = GetInt16();
  if (ErrorCode()) return false;
  // Data that runs past its record can go on only in a CONTINUE record directly behind it; any
  // other type is an error.
  if (type != kContinue) {
    SetErrorText(kErrExcelCellType, vstring(options_.fileName), vstring());
    return false;
  }
  left_ = length;
  return true;
}

uint8_t Excel5File::BiffByte() {
  if (ErrorCode()) return 0;
  if (left_ <= 0 && !NextContinue()) return 0;
  --left_;
  return GetByte();
}

void Excel5File::ReadGlobals() {
  bool matched = false;
  int64_t offset = 0;
  while (!ErrorCode()) {
    const int type = GetInt16();
    const int length = GetInt16();
    if (ErrorCode()) return;
    left_ = length;
    if (type == 0x000A) break;
    if (type == 0x0809 && length >= 4) {
      // The version decides how sheet names and labels are laid out, so it has to be known before
      // MatchSheet runs.
      biff8_ = GetInt16() == 0x0600;
      GetInt16();
      left_ -= 4;
    } else if (type == 0x0085 && !matched) {
      matched = MatchSheet(length, offset);
    } else if (type == 0x00FC) {
      ReadSharedStrings(length);
    }
    // The helpers lower left_ through BiffByte, so this skips just the unread rest, which after a
    // long string table belongs to the last CONTINUE record.
    if (left_ > 0) Skip(left_);
  }
  if (ErrorCode()) return;
  if (!matched) {
    SetErrorText(kErrNoSuchSheet, vstring(), vstring(options_.sheetName));
    return;
  }
  // An offset equal to the size is refused too, as no record could start there.
  if (offset < 0 || offset >= stream_->Size()) {
    SetErrorText(kErrInternal, vstring(), vstring("(Unable to access sheet location in Excel 5 file)"));
    return;
  }
  ForeignFile::BeginRead(offset);
}

// Takes the sheet's stream offset and name from a directory record. An empty sheet name in the
// options accepts the first sheet; otherwise the comparison ignores ASCII case. The offset is set
// only on a match.
bool Excel5File::MatchSheet(int length, int64_t& offset) {
  if (length < 7) return false;
  uint32_t at = 0;
  for (int i = 0; i < 4; ++i) at |= static_cast<uint32_t>(BiffByte()) << (8 * i);
  BiffByte();
  BiffByte();
  const int count = BiffByte();
  std::string name;
  if (biff8_) {
    const int option = BiffByte();
    for (int i = 0; i < count && !ErrorCode(); ++i) {
      if (option) {
        const uint16_t lo = BiffByte();
        const uint16_t hi = BiffByte();
        name += utf8_of_unit(static_cast<uint16_t>(lo | hi << 8));
      } else {
        name += static_cast<char>(BiffByte());
      }
    }
  } else {
    for (int i = 0; i < count && !ErrorCode(); ++i) name += static_cast<char>(BiffByte());
  }
  if (ErrorCode()) return false;
  if (!options_.sheetName.empty() && lower_ascii(name) != lower_ascii(options_.sheetName)) return false;
  offset = at;
  return true;
}

// The count is in characters, not bytes. Option bits 8 and 4 announce formatting runs and extra
// data, whose sizes stand before the text while their contents follow it.
std::string Excel5File::ReadBiffString() {
  const int count = BiffByte() | BiffByte() << 8;
  int option = BiffByte();
  int runs = 0;
  uint32_t extension = 0;
  if (option & 8) runs = BiffByte() | BiffByte() << 8;
  if (option & 4)
    for (int i = 0; i < 4; ++i) extension |= static_cast<uint32_t>(BiffByte()) << (8 * i);
  std::string text;
  for (int i = 0; i < count && !ErrorCode(); ++i) {
    if (left_ <= 0) {
      // A string that goes on in a CONTINUE record starts it with a new option byte.
      if (!NextContinue()) break;
      option = BiffByte();
    }
    if (option & 1) {
      const uint16_t lo = BiffByte();
      const uint16_t hi = BiffByte();
      text += utf8_of_unit(static_cast<uint16_t>(lo | hi << 8));
    } else {
      const uint8_t c = BiffByte();
      if (c < 0x80) text += static_cast<char>(c);
      else text += utf8_of_unit(c);  // the 8-bit form holds the first 256 code points
    }
  }
  // The trailing data is read and dropped, 4 bytes per run: 2 runs and an extension of 10 make 18
  // bytes. Leaving them would shift the start of the next string.
  for (int64_t i = 0; i < 4LL * runs + extension && !ErrorCode(); ++i) BiffByte();
  return text;
}

void Excel5File::ReadSharedStrings(int length) {
  strings_.clear();
  if (length < 8) return;
  for (int i = 0; i < 4; ++i) BiffByte();
  uint32_t unique = 0;
  for (int i = 0; i < 4; ++i) unique |= static_cast<uint32_t>(BiffByte()) << (8 * i);
  // Every string takes at least three bytes: a count beyond what the stream holds is bounded by it.
  for (uint32_t k = 0; k < unique && !ErrorCode() && Remaining() + left_ > 0; ++k) {
    // A string that begins right at a record boundary has its full header there and no extra
    // option byte, so the move happens before ReadBiffString rather than in its character loop.
    if (left_ <= 0 && !NextContinue()) break;
    strings_.push_back(ReadBiffString());
  }
}

// Workbook cells carry a 2-byte format index where BIFF2 has 3 attribute bytes, hence 4 + 2 + 8 =
// 14 instead of 15.
void Excel5File::ReadNumberCell(int type, int length) {
  if (length < 14) {
    Malformed(type);
    return;
  }
  int r, c;
  ReadAddress(r, c);
  GetInt16();
  const double v = ReadDouble8();
  StoreNumber(v, FromSheet(r, c));
  Skip(length - 14);
}

void Excel5File::ReadSharedStringCell(int type, int length) {
  if (length < 10) {
    Malformed(type);
    return;
  }
  int r, c;
  ReadAddress(r, c);
  GetInt16();
  const uint32_t index = GetInt32();
  if (ErrorCode()) return;
  // An index beyond the table stores an empty text instead of failing the read.
  StoreText(index < strings_.size() ? strings_[index] : std::string(), FromSheet(r, c));
  Skip(length - 10);
}

void Excel5File::ReadLabelCell(int type, int length) {
  if (!biff8_) {
    ExcelFile::ReadLabelCell(type, length);
    return;
  }
  if (length < 9) {
    Malformed(type);
    return;
  }
  int r, c;
  ReadAddress(r, c);
  GetInt16();
  const int count = GetInt16();
  const int option = GetByte();
  const int width = (option & 1) ? 2 : 1;
  // The count is checked against the record before any character is read: 3 characters of 16 bits
  // need 9 + 6 = 15 bytes.
  if (9 + static_cast<int64_t>(count) * width > length) {
    Malformed(type);
    return;
  }
  std::string text;
  for (int i = 0; i < count && !ErrorCode(); ++i) {
    const uint16_t lo = GetByte();
    const uint16_t hi = width == 2 ? GetByte() : 0;
    const uint16_t unit = static_cast<uint16_t>(lo | hi << 8);
    text += unit < 0x80 ? std::string(1, static_cast<char>(unit)) : utf8_of_unit(unit);
  }
  Skip(length - 9 - static_cast<int64_t>(count) * width);
  if (!ErrorCode()) StoreText(text, FromSheet(r, c));
}
