/*
 * Packs record headers and object table entries into their fixed binary layouts and unpacks them
 * again, with the slot table, conversion codes and protection words that go with them. An entry is
 * stored in two parts: a base with a 32-bit header and the short name, then an extension with a
 * 64-bit header, full-width references and the long name. Decoding must take the base first,
 * because the extension replaces some of its fields and falls back on its short name when no long
 * name can be read.
 */
#include "core/objects/obj_entry.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <new>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/io_helpers.h"
#include "core/objects/object.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;

// The encoders pass no swap argument to put_packed, so the stored byte order rests on the
// machine's own; only the decoders take a swap flag.
static_assert(std::endian::native == std::endian::little, "the binary form is little-endian");

// Under Choose, one field reaching 4 GiB widens both: position 4294967295 still gives 18 bytes,
// 4294967296 gives 26.
int entry_header_size(const ObjEntry& e, HeaderForm form) {
  if (form == HeaderForm::Force32) return kEntryHeader32Bytes;
  if (form == HeaderForm::Force64) return kEntryHeader64Bytes;
  return (e.position >= k4GiB || e.child >= k4GiB) ? kEntryHeader64Bytes : kEntryHeader32Bytes;
}

// Bit 15 of the type word tells the decoder which form follows, so type 12 is stored as 0x000C in
// the narrow form and 0x800C in the wide one.
int encode_entry_header(const ObjEntry& e, HeaderForm form, uint8_t* out) {
  uint8_t* p = out;
  const int size = entry_header_size(e, form);
  const bool wide = size == kEntryHeader64Bytes;
  put_packed<uint16_t>(p, static_cast<uint16_t>(static_cast<uint16_t>(e.type) | (wide ? 0x8000u : 0u)));
  put_packed<uint32_t>(p, e.length);
  put_packed<uint32_t>(p, e.extraLength);
  if (wide) {
    put_packed<uint64_t>(p, e.position);
    put_packed<uint64_t>(p, e.child);
  } else {
    // Under Force32 a larger value keeps only its low 32 bits here; for table entries the
    // extension's 64-bit header carries the whole value.
    put_packed<uint32_t>(p, static_cast<uint32_t>(e.position));
    put_packed<uint32_t>(p, static_cast<uint32_t>(e.child));
  }
  return size;
}

// The length is tested twice, first for the type word and then for the form it announces. Both
// tests come before the first write to e, so a result of 0 leaves e untouched.
int decode_entry_header(const uint8_t* in, size_t avail, bool swap, ObjEntry& e) {
  if (avail < 2) return 0;
  const uint8_t* p = in;
  const uint16_t rawType = get_packed<uint16_t>(p, swap);
  const bool wide = (rawType & 0x8000u) != 0;
  const int size = wide ? kEntryHeader64Bytes : kEntryHeader32Bytes;
  if (avail < static_cast<size_t>(size)) return 0;
  e.type = static_cast<int16_t>(rawType & 0x7FFFu);
  e.length = get_packed<uint32_t>(p, swap);
  e.extraLength = get_packed<uint32_t>(p, swap);
  if (wide) {
    e.position = get_packed<uint64_t>(p, swap);
    e.child = get_packed<uint64_t>(p, swap);
  } else {
    e.position = get_packed<uint32_t>(p, swap);
    e.child = get_packed<uint32_t>(p, swap);
  }
  return size;
}

// ---- NobEntry ----

void NobEntry::SetName(const char* text) {
  // Null is ignored, and a text that is too long leaves both names as they were. Clearing the
  // fields first keeps them zero-terminated and leaves no tail of an earlier name to be written
  // out.
  if (!text) return;
  const size_t n = std::strlen(text);
  if (n >= sizeof longName) {
    SetError(kErrLongNameTooLong);
    return;
  }
  std::memset(longName, 0, sizeof longName);
  std::memcpy(longName, text, n);
  std::memset(shortName, 0, sizeof shortName);
  std::memcpy(shortName, text, std::min<size_t>(n, 24));
}

// A name over 24 characters set by SetName also answers to its first 24, so two entries that
// differ only later both match that shortened text.
bool NobEntry::Matches(const char* text) const {
  if (!text) return false;
  return equal_ignoring_case(ShortName(), text) || equal_ignoring_case(LongName(), text);
}

void encode_entry_base(const NobEntry& e, uint8_t out[kTableEntryBaseBytes]) {
  std::memset(out, 0, kTableEntryBaseBytes);
  uint8_t* p = out;
  p += encode_entry_header(e, HeaderForm::Force32, p);
  std::memcpy(p, e.shortName, 30);
  p += 30;
  put_packed<uint16_t>(p, conversion_code_to_file(e.conversion));
  put_packed<uint32_t>(p, static_cast<uint32_t>(e.descriptionRef));
  put_packed<uint32_t>(p, e.updateTime);
  put_packed<int16_t>(p, e.baseType);
  put_packed<uint32_t>(p, e.displayAttributes);
  put_packed<uint8_t>(p, e.userVisible);
  put_packed<uint8_t>(p, e.compatView);
  std::memcpy(p, e.extra, 4);
}

// The layout is 3 flag bytes, 5 zero bytes, a 4-byte reference, the 26-byte header, two 8-byte
// references and 306 name bytes, 360 in all. The extra reference appears twice, first as its low
// 32 bits and then in full.
void encode_entry_extension(const NobEntry& e, uint8_t out[kTableEntryBytes - kTableEntryBaseBytes]) {
  std::memset(out, 0, kTableEntryBytes - kTableEntryBaseBytes);
  uint8_t* p = out;
  put_packed<uint8_t>(p, e.protection);
  put_packed<uint8_t>(p, e.view5);
  put_packed<uint8_t>(p, e.view);
  p += 5;
  put_packed<uint32_t>(p, static_cast<uint32_t>(e.extraRef));
  p += encode_entry_header(e, HeaderForm::Force64, p);
  put_packed<uint64_t>(p, e.descriptionRef);
  put_packed<uint64_t>(p, e.extraRef);
  std::memcpy(p, e.longName, 306);
}

void decode_entry_base(const uint8_t in[kTableEntryBaseBytes], bool swap, NobEntry& e) {
  const uint8_t* p = in;
  // The first header of an entry is always the 32-bit form.
  e.type = static_cast<int16_t>(get_packed<uint16_t>(p, swap) & 0x7FFFu);
  e.length = get_packed<uint32_t>(p, swap);
  e.extraLength = get_packed<uint32_t>(p, swap);
  e.position = get_packed<uint32_t>(p, swap);
  e.child = get_packed<uint32_t>(p, swap);
  std::memcpy(e.shortName, p, 30);
  // The 30 stored bytes may hold no terminator, so one is forced; the extension's name fallback
  // then copies at most 29 characters.
  e.shortName[29] = '\0';
  p += 30;
  e.conversion = conversion_code_from_file(get_packed<uint16_t>(p, swap));
  e.descriptionRef = get_packed<uint32_t>(p, swap);
  // The time is read unswapped because swap_time_fields receives the swap flag and does that work
  // itself.
  uint32_t time = get_packed<uint32_t>(p, false);
  swap_time_fields(swap, &time, 1);
  e.updateTime = time;
  e.baseType = get_packed<int16_t>(p, swap);
  e.displayAttributes = get_packed<uint32_t>(p, swap);
  e.userVisible = get_packed<uint8_t>(p, false);
  e.compatView = get_packed<uint8_t>(p, false);
  std::memcpy(e.extra, p, 4);
}

void decode_entry_extension(const uint8_t* in, size_t avail, bool swap, int32_t version, NobEntry& e) {
  const uint8_t* p = in;
  // With fewer than 12 bytes, the protection, view and reference fields keep the values e already
  // had.
  if (avail >= 12) {
    e.protection = get_packed<uint8_t>(p, false);
    e.view5 = get_packed<uint8_t>(p, false);
    e.view = get_packed<uint8_t>(p, false);
    p += 5;
    e.extraRef = get_packed<uint32_t>(p, swap);
  }
  bool longNameRead = false;
  // The wide part needs 12 + 26 + 16 = 54 bytes. Its header is decoded into a local first, so a
  // failed decode keeps the base's header values.
  if (version > 800999 && avail >= 12 + kEntryHeader64Bytes + 16) {
    ObjEntry header;
    if (decode_entry_header(p, kEntryHeader64Bytes, swap, header) > 0) {
      static_cast<ObjEntry&>(e) = header;
    }
    // The slot is 26 bytes wide whichever form its type word announces, so the step does not use
    // the decoder's result.
    p += kEntryHeader64Bytes;
    e.descriptionRef = get_packed<uint64_t>(p, swap);
    e.extraRef = get_packed<uint64_t>(p, swap);
    if (version >= 801018 && avail + kTableEntryBaseBytes >= static_cast<size_t>(kTableEntryBytes)) {
      std::memcpy(e.longName, p, 306);
      e.longName[305] = '\0';
      longNameRead = true;
    }
  }
  if (!longNameRead) {
    std::memset(e.longName, 0, sizeof e.longName);
    std::memcpy(e.longName, e.shortName, strnlen(e.shortName, sizeof e.shortName));
  }
}

// ---- NobTable ----

NobTable::NobTable(int32_t first, int32_t last) : first_(first), last_(last) {
  // The count is taken in 64 bits so that a wide range cannot overflow; 1..50 gives 50. An empty
  // or failed table sets last_ to first_ - 1, which makes At reject every index.
  const int64_t n = static_cast<int64_t>(last) - first + 1;
  if (n <= 0) {
    last_ = first_ - 1;
    return;
  }
  try {
    entries_.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    entries_.clear();
    last_ = first_ - 1;
    SetError(kErrOutOfMemory);
  }
}

// Any slot in range can be reached, including those Add has not filled yet. Add fills slots in
// place, so it does not invalidate a pointer returned here.
NobEntry* NobTable::At(int32_t index) {
  if (index < first_ || index > last_) return nullptr;
  return &entries_[static_cast<size_t>(index - first_)];
}

// nextFree_ counts from zero while the result counts from first_: in a table 1..3 the calls return
// 1, 2, 3 and then fail. Slots written through At do not advance it, so Add can overwrite them.
int32_t NobTable::Add(const NobEntry& e) {
  if (nextFree_ >= Count()) {
    SetError(kErrTableFull);
    return 0;
  }
  entries_[static_cast<size_t>(nextFree_)] = e;
  return first_ + nextFree_++;
}

// ---- conversion codes ----

namespace {
struct CodePair {
  uint16_t file;
  uint16_t memory;
};
// Both columns hold the same five values in a different order, so the mapping is reversible and
// unlisted codes can pass through unchanged.
constexpr CodePair kConversionPairs[] = {
    {0x500, 0x600}, {0x600, 0x800}, {0x700, 0x1700}, {0x1700, 0x500}, {0x800, 0x700}};
}  // namespace

// Only bits 8 to 12 are replaced: 0x2503 becomes 0x2603. It must be applied once per read, since a
// second pass would turn that into 0x2803.
uint16_t conversion_code_from_file(uint16_t fileCode) {
  const uint16_t bits = fileCode & 0x1F00;
  for (const CodePair& p : kConversionPairs)
    if (p.file == bits) return static_cast<uint16_t>((fileCode & ~0x1F00) | p.memory);
  return fileCode;
}

uint16_t conversion_code_to_file(uint16_t memoryCode) {
  const uint16_t bits = memoryCode & 0x1F00;
  for (const CodePair& p : kConversionPairs)
    if (p.memory == bits) return static_cast<uint16_t>((memoryCode & ~0x1F00) | p.file);
  return memoryCode;
}

// ---- protection words ----

std::string protection_words(uint8_t flags) {
  // These four exact values have a word of their own; other values are spelled bit by bit in table
  // order, so 0x43 gives "nodelete norename inuse". Zero gives an empty text, and bits without a
  // word are dropped.
  switch (flags) {
    case 7: return "lock";
    case 3: return "keep";
    case 131: return "syskeep";
    case 135: return "syslock";
    default: break;
  }
  static constexpr std::pair<uint8_t, const char*> kWords[] = {
      {1, "nodelete"}, {2, "norename"}, {4, "noedit"}, {0x80, "sys"}, {0x40, "inuse"}};
  std::string out;
  for (const auto& [bit, word] : kWords) {
    if (!(flags & bit)) continue;
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

// Words add up in any order and unknown ones are ignored, so "keep noedit" gives 3 | 4 = 7, which
// protection_words writes back as "lock". Only the first 1000 characters count.
uint8_t protection_from_words(const std::string& text) {
  static constexpr std::pair<const char*, uint8_t> kWords[] = {
      {"nodelete", 1}, {"norename", 2}, {"noedit", 4}, {"sys", 0x80}, {"inuse", 0x40},
      {"lock", 7},     {"keep", 3},     {"syskeep", 0x83}, {"syslock", 0x87}};
  std::string lower = text.substr(0, 1000);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::istringstream words(lower);
  uint8_t flags = 0;
  for (std::string w; words >> w;)
    for (const auto& [word, bits] : kWords)
      if (w == word) flags |= bits;
  return flags;
}
