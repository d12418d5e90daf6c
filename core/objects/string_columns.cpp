/*
 * Writes a list of texts as one record and reads it back. The writer measures the longest text,
 * lays all texts out in one memory block and hands it to the file together with a small header.
 * The reader takes the header fields in the same order, rejects a header whose counts and lengths
 * disagree before it sizes the column, and then reads the data in pieces, either as fixed slots or
 * as packed texts. Both sides derive the layout from the width, so they have to be changed
 * together.
 */
#include "core/objects/string_columns.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

// The sum of the eight header fields: 1 + 1 + 2 + 2 + 2 + 4 + 4 + 4 bytes.
constexpr int kHeaderBytes = 20;
constexpr int kPackedType = 10;
constexpr int kFixedType = 11;
constexpr int64_t kChunkBytes = 4000;

int text_length(const char* text, int maxLength) {
  if (!text) return 0;
  // The width field has 16 bits, hence the cap at 65535; a negative maximum counts as 0.
  const size_t limit = static_cast<size_t>(std::min(std::max(maxLength, 0), 65535));
  return static_cast<int>(strnlen(text, limit));
}

void store(StrVector& column, int i, const char* bytes, int n) {
  if (n <= 0) return;  // an empty text stays a null element
  // The bytes need not end in a zero, as a text of full width has none, so a terminated copy is
  // made for Assign.
  const std::string text(bytes, static_cast<size_t>(n));
  column.Ref(i).Assign(text.c_str());
}

}  // namespace

bool write_string_column(const StrVector& column, workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return false;
  const bool keyed = !file.IsBinary();
  const int count = column.count;
  int width = 0;
  for (int i = 0; i < count; ++i) width = std::max(width, text_length(column.At(i), column.maxLength));
  std::vector<char> block;
  if (keyed) {
    block.assign(static_cast<size_t>(width) * count, '\0');
    for (int i = 0; i < count; ++i)
      if (const char* t = column.At(i))
        std::memcpy(&block[static_cast<size_t>(i) * width], t, static_cast<size_t>(text_length(t, column.maxLength)));
  } else {
    // With the texts ab, hello and c the width is 5 and the block takes 3 + 5 + 2 = 10 bytes:
    // hello fills the width and gets no zero.
    for (int i = 0; i < count; ++i) {
      const char* t = column.At(i);
      const int n = text_length(t, column.maxLength);
      block.insert(block.end(), t, t + n);
      if (n < width) block.push_back('\0');
    }
  }
  diskBuffer header(file, kRecStringColumn, kHeaderBytes);
  header.PutChar(1, "dim count");
  header.PutChar(0, "shape");
  header.PutShort(static_cast<int16_t>(kPackedType), "base type");
  // A width of 40000 is stored as -25536 and comes back as 40000 through the uint16_t cast in the
  // reader.
  header.PutShort(static_cast<int16_t>(static_cast<uint16_t>(width)), "width");
  header.PutShort(0, "scale");
  header.PutInt(0, "bias");
  header.PutInt(0, "flags");
  header.PutInt(count, "row count");
  if (ErrorCode()) return false;
  file.WriteEntry(&entry, kRecStringColumn, &header, header.RecordSize(), block.data(),
                  static_cast<int64_t>(block.size()), count, false);
  return ErrorCode() == 0;
}

bool read_string_column(StrVector& column, diskBuffer& buffer) {
  if (ErrorCode()) return false;
  workIOFile* file = buffer.File();
  const uint8_t dims = buffer.GetChar("dim count");
  const uint8_t shape = buffer.GetChar("shape");
  const int baseType = static_cast<uint16_t>(buffer.GetShort("base type"));
  const int width = static_cast<uint16_t>(buffer.GetShort("width"));
  const int scale = buffer.GetShort("scale");
  const int32_t bias = buffer.GetInt("bias");
  const int32_t flags = buffer.GetInt("flags");
  const int32_t count = buffer.GetInt("row count");
  if (ErrorCode()) return false;
  const ObjEntry& e = buffer.Entry();
  const bool keyed = !file->IsBinary();
  // The writer puts the packed type in keyed files too, so there the file form decides, not the
  // base type.
  const bool fixed = keyed || baseType == kFixedType;
  const int64_t blockLength = keyed ? int64_t{width} * count : static_cast<int64_t>(e.extraLength);
  // Every packed text takes at least one byte when w > 0; a fixed block holds w bytes per text.
  const bool countFits = count >= 0 && count <= kMaxStringColumnCount &&
                         (fixed ? blockLength == int64_t{width} * count : width == 0 ? blockLength == 0 : count <= blockLength);
  if (dims != 1 || shape != 0 || (baseType != kPackedType && baseType != kFixedType) || scale != 0 || bias != 0 ||
      flags != 0 || !countFits || !column.allocator) {
    SetError(kErrInternal);
    return false;
  }
  if (!column.SetCount(count)) return false;
  column.maxLength = width;
  if (count == 0 || blockLength == 0) return true;
  // The data block is the tail of the record: position 1000, length 140 and extra length 120 put
  // its start at 1020.
  const uint64_t start = e.position + (static_cast<uint64_t>(e.length) - e.extraLength);
  if (fixed) {
    // A width of 30 gives 133 slots, or 3990 bytes; above 4000 the division gives 0 and the
    // maximum keeps one slot per read.
    const int64_t perPiece = std::max<int64_t>(1, kChunkBytes / std::max(width, 1));
    std::vector<char> piece(static_cast<size_t>(perPiece) * width);
    for (int64_t i = 0; i < count && ErrorCode() == 0; i += perPiece) {
      const int64_t slots = std::min<int64_t>(perPiece, count - i);
      if (!file->ReadAt(start + static_cast<uint64_t>(i) * width, slots * width, piece.data(), "data")) break;
      for (int64_t k = 0; k < slots; ++k) {
        const char* slot = &piece[static_cast<size_t>(k) * width];
        store(column, static_cast<int>(i + k), slot, static_cast<int>(strnlen(slot, static_cast<size_t>(width))));
      }
    }
    return ErrorCode() == 0;
  }
  // Packed: chunks of about 4000 bytes (at least one text width); a text cut by the end of a
  // chunk waits for the next one.
  const int64_t chunk = std::max<int64_t>(std::min<int64_t>(int64_t{width} * count, kChunkBytes), width);
  std::vector<char> bytes;
  int64_t consumed = 0;
  int next = 0;
  while (consumed < blockLength && next < count && ErrorCode() == 0) {
    const int64_t n = std::min(chunk, blockLength - consumed);
    const size_t keep = bytes.size();
    bytes.resize(keep + static_cast<size_t>(n));
    if (!file->ReadAt(start + static_cast<uint64_t>(consumed), n, bytes.data() + keep, "data")) break;
    consumed += n;
    const bool last = consumed == blockLength;
    size_t p = 0;
    while (p < bytes.size() && next < count) {
      const size_t avail = bytes.size() - p;
      const char* text = bytes.data() + p;
      const size_t len = strnlen(text, std::min<size_t>(avail, static_cast<size_t>(width)));
      if (len < static_cast<size_t>(width) && len == avail && !last) break;  // cut by the chunk
      store(column, next++, text, static_cast<int>(len));
      p += len;
      // A full-width text has no zero to skip, and the last text may lack one at the end of the
      // block.
      if (len < static_cast<size_t>(width) && p < bytes.size()) ++p;  // the terminating zero
    }
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(p));
  }
  return ErrorCode() == 0;
}
