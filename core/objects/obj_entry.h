#pragma once
// Record headers (ObjEntry), object table entries (NobEntry) and a page's object table
// (NobTable), with their binary layouts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

inline constexpr int kEntryHeader32Bytes = 18;
inline constexpr int kEntryHeader64Bytes = 26;
inline constexpr int kTableEntryBaseBytes = 70;
inline constexpr int kTableEntryBytes = 430;
inline constexpr int kTableHeadBytes = 12;  // first, last, entry length, reserved
inline constexpr uint64_t k4GiB = 4294967296ULL;
inline constexpr uint32_t kDefaultDisplayAttributes = 1049184;

// Header form requests: choose by value, or force one.
enum class HeaderForm : int { Choose = 0, Force32 = 32, Force64 = 64 };

class ObjEntry {
public:
  ObjEntry() = default;
  virtual ~ObjEntry() = default;
  ObjEntry(const ObjEntry&) = default;
  ObjEntry& operator=(const ObjEntry&) = default;
  virtual bool IsSet() const { return type || length || extraLength || position || child; }
  void Clear() { type = 0; length = 0; extraLength = 0; position = 0; child = 0; }

  int16_t type = 0;
  uint32_t length = 0;
  uint32_t extraLength = 0;
  uint64_t position = 0;
  uint64_t child = 0;  // binary: position of the first child's header; keyed: its record type
};

// The binary header: 18 bytes (32-bit form) or 26 (64-bit form, type with bit 15 set).
int entry_header_size(const ObjEntry& e, HeaderForm form);
int encode_entry_header(const ObjEntry& e, HeaderForm form, uint8_t* out);
// Decodes a header from at most avail bytes; swap reverses each field. Returns the bytes used, or
// 0 when avail is too short for the form the type announces.
int decode_entry_header(const uint8_t* in, size_t avail, bool swap, ObjEntry& e);

class NobEntry : public ObjEntry {
public:
  NobEntry() = default;
  bool IsSet() const override { return ObjEntry::IsSet(); }
  // The long name takes the text, the short name its first 24 characters; 306 or more: error 503.
  void SetName(const char* text);
  bool Matches(const char* text) const;
  std::string LongName() const { return std::string(longName, strnlen(longName, sizeof longName)); }
  std::string ShortName() const { return std::string(shortName, strnlen(shortName, sizeof shortName)); }

  char shortName[30] = {};
  uint16_t conversion = 0;  // memory numbering
  uint64_t descriptionRef = 0;
  uint32_t updateTime = 0;
  int16_t baseType = 0;
  uint32_t displayAttributes = 0;
  uint8_t userVisible = 0;
  uint8_t compatView = 0;
  uint8_t extra[4] = {};
  uint8_t protection = 0;
  uint8_t view5 = 0;
  uint8_t view = 0;
  uint64_t extraRef = 0;
  char longName[306] = {};
};

// Bytes 0..69 and 70..429 of a table entry in the binary form.
void encode_entry_base(const NobEntry& e, uint8_t out[kTableEntryBaseBytes]);
void encode_entry_extension(const NobEntry& e, uint8_t out[kTableEntryBytes - kTableEntryBaseBytes]);
// swap: the file was written in the other byte order (the update time then moves epoch).
void decode_entry_base(const uint8_t in[kTableEntryBaseBytes], bool swap, NobEntry& e);
// Reads the extension part of entryLength - 70 bytes available at in, gated on the version.
void decode_entry_extension(const uint8_t* in, size_t avail, bool swap, int32_t version, NobEntry& e);

class NobTable {
public:
  // Entries first..last; a range that cannot be allocated is error 4 (the table is then empty).
  NobTable(int32_t first, int32_t last);
  int32_t First() const { return first_; }
  int32_t Last() const { return last_; }
  int64_t Count() const { return static_cast<int64_t>(entries_.size()); }
  int64_t ByteSize() const { return static_cast<int64_t>(last_ - first_) * kTableEntryBytes + 468; }
  static int64_t ByteSizeFor(int64_t capacity) { return (capacity - 1) * kTableEntryBytes + 468; }
  NobEntry* At(int32_t index);  // null outside first..last
  // Copies the entry into the next free slot: its index, or 0 with error 509 when full.
  int32_t Add(const NobEntry& e);
  int32_t NextFree() const { return nextFree_; }
  ObjEntry& Header() { return header_; }

private:
  int32_t first_;
  int32_t last_;
  int32_t nextFree_ = 0;
  ObjEntry header_;
  std::vector<NobEntry> entries_;
};

// Conversion-method words: file numbering <-> memory numbering of bits 8 to 12.
uint16_t conversion_code_from_file(uint16_t fileCode);
uint16_t conversion_code_to_file(uint16_t memoryCode);

// Protection flags as the words of the keyed form.
std::string protection_words(uint8_t flags);
uint8_t protection_from_words(const std::string& text);
