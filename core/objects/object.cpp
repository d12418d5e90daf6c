/*
 * Supplies the default behaviour of objects and manages the pool block and use count of those that
 * own a buffer. Type words and member look-ups start from the virtual type code, so subclasses
 * steer them without overriding the functions here. The resizing functions obtain the new block
 * before giving up the old one, then derive the aux pointer again from the block and its offset.
 * Bit 0 of the flags marks an object as shared and decides whether releasing it consults the use
 * count.
 */
#include "core/objects/object.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/number_text_string_list.h"
#include "core/objects/object_type_records.h"
#include "core/objects/type_words.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {
// Null until set_equation_member_table is called, and pool look-ups skip this step while it is.
// Only the pointer is kept, so the table must outlive its use.
std::atomic<const KeywordTable*> g_equationMembers{nullptr};

}  // namespace

// Only the searched word is upper-cased, so table words must be stored in upper case to be found.
// The first of several equal words wins.
const KeywordEntry* KeywordTable::Find(const vstring& word) const {
  if (word.len() > 16) return nullptr;
  const vstring u(upper_ascii(word.str()));
  for (int i = 0; i < count; ++i)
    if (u == entries[i].word) return &entries[i];
  return nullptr;
}

MemberResult& MemberResult::Clear() {
  kind = Kind::None;
  text = "";
  number = 0;
  value.reset();
  return *this;
}

void set_equation_member_table(const KeywordTable* table) { g_equationMembers.store(table); }

// ---- object ----

void object::Write(workIOFile&, ObjEntry&) { SetError(kErrNoWriter); }

// A directory entry is named after the object it describes, not after itself.
vstring object::TypeWord() const {
  int code = TypeCode();
  if (code == kTypeDbDirectoryEntry) code = DescribedTypeCode();
  return object_type_word(code, false);
}

vstring object::EffectiveTypeWord() const {
  if (TypeCode() == kTypeLink) return object_type_word(TargetTypeCode(), false);
  return TypeWord();
}

vstring object::DetailedTypeWord(bool wordFlag) const {
  const int code = TypeCode();
  if (code == kTypeSeries) {
    // The link mode is tested before the link kinds, so a series in mode 2 or 211 gets the formula
    // word whatever wordFlag says.
    if (LinkMode() == 2 || LinkMode() == 211) return object_type_word(kObjFormulaWord, false);
    if (IsDbLink()) return wordFlag ? object_type_word(kObjLinkWord, false) : vstring("DB Link");
    if (IsDataSetLink()) return wordFlag ? object_type_word(kObjLinkWord, false) : vstring("Data Set Link");
    if (IsFormula()) return wordFlag ? object_type_word(kObjFormulaWord, false) : vstring("Formula");
  }
  if (code == kTypeLink) return wordFlag ? vstring("LINK") : vstring("Series Link");
  return TypeWord();
}

MemberResult& object::GetAttribute(MemberResult& result, const vstring&, const vstring&, int) {
  // Clearing first keeps a value from an earlier look-up from passing as this one's.
  result.Clear();
  SetError(kErrNoMethods);
  return result;
}

const KeywordTable* object::ClassMemberTable() const {
  const ObjectTypeRecord* record = find_object_type_record(TypeCode());
  return record ? record->members : nullptr;
}

// Tables are searched from the most specific to the common one and the first hit wins, so a type's
// extra members hide common members of the same word. An unknown word has the same kind as a
// number member; code 0 sets it apart.
int object::LookupMember(const vstring& word, int* codeOut) const {
  auto hit = [&](const KeywordEntry* e) {
    if (codeOut) *codeOut = e->code;
    return e->kind;
  };
  if (const ObjectTypeRecord* record = find_object_type_record(TypeCode()); record && record->extraMembers)
    if (const KeywordEntry* e = record->extraMembers->Find(word)) return hit(e);
  if (const KeywordTable* own = ClassMemberTable())
    if (const KeywordEntry* e = own->Find(word)) return hit(e);
  // The table is a temporary but the hit points into its entries array, so that array must outlive
  // the call.
  if (const KeywordEntry* e = MemberTable().Find(word)) return hit(e);
  if (TypeCode() == kTypePool)
    if (const KeywordTable* eq = g_equationMembers.load())
      if (const KeywordEntry* e = eq->Find(word)) return hit(e);
  if (const KeywordEntry* e = CommonMemberTable().Find(word)) return hit(e);
  if (codeOut) *codeOut = 0;
  return kMemberNumber;
}

// ---- bufferObject ----

bufferObject::~bufferObject() {
  // PoolFree gets an untyped pointer and runs no element destructors; for a block of vstrings,
  // ResizeStrings(0) does.
  if (buffer_.block) PoolFree(buffer_.block);
  buffer_.block = nullptr;
  buffer_.aux = nullptr;
}

int bufferObject::AddUse() {
  ++useCount_;
  // The hook runs after the count has gone up, and its result is ignored.
  OnAddUse();
  return useCount_;
}

int bufferObject::Release() {
  if (useCount_ > 0) --useCount_;
  return useCount_;
}

// After a result of 1 the object no longer exists and must not be touched. An object that is not
// shared survives here even at count 0.
int bufferObject::ReleaseUse() {
  Release();
  if (IsShared() && useCount_ == 0) {
    flags_ = 0;
    delete this;
    return 1;
  }
  return 0;
}

// The old contents are dropped, not copied, and zero bytes leaves the object without a block. A
// nonzero auxOffset must lie within the new block.
bool bufferObject::SetBlock(uint64_t bytes, size_t auxOffset) {
  void* fresh = bytes ? PoolAlloc(bytes) : nullptr;
  if (bytes && !fresh) {
    SetError(kErrOutOfMemory);
    return false;
  }
  if (fresh) std::memset(fresh, 0, bytes);
  if (buffer_.block) PoolFree(buffer_.block);
  buffer_.auxOffset = auxOffset;
  buffer_.block = fresh;
  buffer_.aux = fresh ? static_cast<char*>(fresh) + auxOffset : nullptr;
  return true;
}

bool bufferObject::ResizeBytes(uint64_t bytes) {
  const uint64_t old = DataBytes();
  if (bytes == old) return true;
  if (bytes == 0) return SetBlock(0, buffer_.auxOffset);
  // A fresh block first, so a failed allocation keeps the old one and its contents.
  void* fresh = PoolAlloc(bytes);
  if (!fresh) {
    SetError(kErrOutOfMemory);
    return false;
  }
  // Growing from 24 to 40 bytes copies 24 and zeroes 16; shrinking back copies 24. The copy is
  // bytewise, so vstring blocks must go through ResizeStrings instead.
  const uint64_t keep = std::min(old, bytes);
  if (keep) std::memcpy(fresh, buffer_.block, keep);
  if (bytes > keep) std::memset(static_cast<char*>(fresh) + keep, 0, bytes - keep);
  if (buffer_.block) PoolFree(buffer_.block);
  buffer_.block = fresh;
  buffer_.aux = static_cast<char*>(fresh) + buffer_.auxOffset;
  return true;
}

// Unlike Resize4 this discards the contents, even when the size stays the same: 10 gives 80 zeroed
// bytes. A negative count is taken as 0.
bool bufferObject::ResetSize8(int64_t n) {
  if (n < 0) n = 0;
  return SetBlock(static_cast<uint64_t>(n) * 8, buffer_.auxOffset);
}

bool bufferObject::Resize4(int64_t n) {
  if (n < 0) n = 0;
  return ResizeBytes(static_cast<uint64_t>(n) * 4);
}

bool bufferObject::ResizeStrings(int64_t n) {
  if (n < 0) n = 0;
  const int64_t old = static_cast<int64_t>(DataBytes() / sizeof(vstring));
  if (n == old) return true;
  const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(vstring);
  void* fresh = bytes ? PoolAlloc(bytes) : nullptr;
  if (bytes && !fresh) {
    SetError(kErrOutOfMemory);
    return false;
  }
  auto* from = static_cast<vstring*>(buffer_.block);
  auto* to = static_cast<vstring*>(fresh);
  const int64_t keep = std::min(old, n);
  // The fresh block is raw memory, so elements are constructed in place. Moved-from strings still
  // need their destructors: going from 5 to 3 moves 3 and destroys 5, and going from 3 to 5 moves
  // 3, destroys 3 and constructs 2 empty ones.
  for (int64_t i = 0; i < keep; ++i) {
    new (to + i) vstring(std::move(from[i]));
  }
  for (int64_t i = 0; i < old; ++i) from[i].~vstring();
  for (int64_t i = keep; i < n; ++i) new (to + i) vstring();
  if (buffer_.block) PoolFree(buffer_.block);
  buffer_.block = fresh;
  buffer_.aux = fresh ? static_cast<char*>(fresh) + buffer_.auxOffset : nullptr;
  return true;
}

// Only the blocks change hands. Each object keeps its own aux offset, flags and use count, so the
// aux pointers are worked out again instead of swapped.
void swap_buffers(bufferObject& a, bufferObject& b) {
  std::swap(a.buffer_.block, b.buffer_.block);
  a.buffer_.aux = a.buffer_.block ? static_cast<char*>(a.buffer_.block) + a.buffer_.auxOffset : nullptr;
  b.buffer_.aux = b.buffer_.block ? static_cast<char*>(b.buffer_.block) + b.buffer_.auxOffset : nullptr;
}

void free_buffer(bufferObject& b) {
  if (b.buffer_.block) PoolFree(b.buffer_.block);
  b.buffer_.block = nullptr;
  b.buffer_.aux = nullptr;
}

void fill_doubles(bufferObject& buffer, double value) {
  auto* values = static_cast<double*>(buffer.Data());
  const uint64_t n = buffer.DataBytes() / sizeof(double);
  for (uint64_t i = 0; i < n; ++i) values[i] = value;
}

int vstring_array_from_lines(const char* text, bufferObject& array) {
  vstrList lines;
  if (text && *text) lines.FromLines(text);
  // Resizing first leaves a live vstring in each slot, so the loop can assign to it instead of
  // constructing.
  if (!array.ResizeStrings(lines.Count())) return -1;
  auto* items = static_cast<vstring*>(array.Data());
  for (int i = 0; i < lines.Count(); ++i) items[i] = lines.Get(i);
  return lines.Count();
}

// Setting the flag replaces the whole word: 4 becomes 1, while 5 stays 5. The use count does not
// change.
void hold_object(bufferObject& obj) {
  if (!(obj.Flags() & 1)) obj.SetFlags(1);
}

void release_hold(bufferObject& obj) { obj.SetFlags(0); }

// A shared object with two users survives the first call and is deleted by the second. One that is
// not shared is deleted at once, whatever its count, so it must have been created with new.
int release_object(object* obj) {
  if (!obj) return 0;
  if (auto* b = dynamic_cast<bufferObject*>(obj)) {
    if (b->IsShared() && b->Release() > 0) return 0;
  }
  delete obj;
  return 1;
}
