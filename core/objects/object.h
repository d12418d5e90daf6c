#pragma once
// The root of every persistent thing of the program: writeObject (what can be written to a
// workfile file), object (the common virtual interface) and bufferObject (an object owning one
// data block from the program's buffer pool, with shared-use counting).
#include <cstdint>
#include <memory>

#include "core/matrix/buffer_pool.h"
#include "platform/tabrixcommon/vstring.h"

class workIOFile;
class ObjEntry;

// Type codes with a role in the base (the full list: type_words.h).
inline constexpr int kTypeNone = 199;
inline constexpr int kTypePool = 12;
inline constexpr int kTypeSeries = 44;
inline constexpr int kTypeLink = 45;
inline constexpr int kTypeDbDirectoryEntry = 56;

// Result kinds of member look-up.
inline constexpr int kMemberText = 264;
inline constexpr int kMemberTextWithArgument = 258;
inline constexpr int kMemberNumber = 1401;

// One entry of a keyword table (members, views and procedures). Alternative words carry flag 2.
struct KeywordEntry {
  const char* word;
  int kind;  // member tables: the result kind; view tables: unused
  int code;
  int flags;
};
struct KeywordTable {
  const KeywordEntry* entries = nullptr;
  int count = 0;
  // The entry whose word equals the upper-cased word exactly (words over 16 characters never match).
  const KeywordEntry* Find(const vstring& word) const;
};

// The value of a data member: a text, a number, or an object handed to the caller.
class object;
struct MemberResult {
  enum class Kind { None, Text, Number, Object } kind = Kind::None;
  vstring text;
  double number = 0;
  std::unique_ptr<object> value;
  MemberResult& Clear();
  void SetText(const vstring& t) { Clear(); kind = Kind::Text; text = t; }
  void SetNumber(double v) { Clear(); kind = Kind::Number; number = v; }
};

class writeObject {
public:
  virtual void Write(workIOFile& file, ObjEntry& entry) = 0;

protected:
  ~writeObject() = default;
};

class object : public writeObject {
public:
  object() = default;
  object(const object&) = delete;
  object& operator=(const object&) = delete;

  void Write(workIOFile& file, ObjEntry& entry) override;  // base: error 590
  virtual void WriteAlternate(workIOFile& file, ObjEntry& entry) { Write(file, entry); }
  virtual int64_t WriteChildren(workIOFile& file) { return 0; }
  // The record type the class writes (0: objects written by Write alone report none).
  virtual int RecordType() const { return 0; }
  virtual ~object() = default;
  virtual bool IsSeries() const { return false; }
  virtual bool IsGraph() const { return false; }
  virtual bool IsSeriesList() const { return false; }
  virtual bool IsSeriesProxy() const { return false; }
  virtual int TypeCode() const { return kTypeNone; }
  virtual int SubtypeCode() const { return 0; }
  virtual int TargetTypeCode() const { return kTypeNone; }
  // For type 56 (database directory entries) the code the entry stores for its object.
  virtual int DescribedTypeCode() const { return kTypeNone; }
  virtual vstring TypeWord() const;
  virtual vstring EffectiveTypeWord() const;
  virtual vstring DetailedTypeWord(bool wordFlag) const;
  virtual vstring NameText() const { return GetName(); }
  virtual vstring GetName() const { return vstring(); }
  virtual void ListEntryText(vstring& textOut, int& typeOut, char* buffer, int length) const {}
  virtual vstring AttributeText(const vstring& name) const { return vstring(); }
  virtual uint32_t TextColour() const { return 0x000000; }  // the window-text colour
  virtual bool IsUserVisible() const { return true; }
  virtual bool IsNamedObject() const { return false; }
  virtual bool HasBuffer() const { return false; }
  MemberResult& EmptyResult(MemberResult& result) const { return result.Clear(); }
  // The value of a data member; base: error 104.
  virtual MemberResult& GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code);
  // Finds a member word; returns its result kind (1401 and code 0 when unknown).
  int LookupMember(const vstring& word, int* codeOut) const;
  virtual KeywordTable MemberTable() const { return {}; }
  virtual KeywordTable CommonMemberTable() const { return {}; }
  // The type's own member table: its registered type record's table unless the class has its own.
  virtual const KeywordTable* ClassMemberTable() const;
  virtual int AddUse() { return 1; }
  virtual int ReleaseUse() { return 0; }
  // True when a container holds the object: whoever lets go of it calls release_object instead
  // of deleting it.
  virtual bool IsHeld() const { return false; }
  virtual bool CanModify() const { return true; }
  virtual int DisplayKind() const { return 6; }
  // Detailed type tests of series that the series classes answer (named-object tests).
  virtual int LinkMode() const { return 0; }
  virtual bool IsDbLink() const { return false; }
  virtual bool IsDataSetLink() const { return false; }
  virtual bool IsFormula() const { return false; }
};

// The member table of the equation family, searched for pools; installed by the equation layer.
void set_equation_member_table(const KeywordTable* table);

class bufferObject : public object {
public:
  bufferObject() = default;
  ~bufferObject() override;

  bool HasBuffer() const override { return true; }
  int AddUse() override;
  int ReleaseUse() override;
  virtual int OnAddUse() { return 0; }

  // Typed resizes of the data block. Each reports a failed allocation (error 4, result false) and
  // then keeps the old block and its contents.
  bool ResetSize8(int64_t n);
  bool Resize4(int64_t n);
  bool ResizeStrings(int64_t n);
  // Resizes the block to bytes, keeping the common prefix; added bytes are zero.
  bool ResizeBytes(uint64_t bytes);

  void* Data() const { return buffer_.block; }
  uint64_t DataBytes() const { return buffer_.block ? PoolBlockSize(buffer_.block) : 0; }
  uint16_t Flags() const { return flags_; }
  void SetFlags(uint16_t f) { flags_ = f; }
  int16_t UseCount() const { return useCount_; }
  bool IsShared() const { return (flags_ & 1) != 0; }
  bool IsHeld() const override { return IsShared(); }
  // One user fewer, never below 0; the new count.
  int Release();

  friend void swap_buffers(bufferObject& a, bufferObject& b);
  friend void free_buffer(bufferObject& b);

protected:
  // Places a fresh zeroed block of bytes (auxOffset: the size of a header at its front).
  bool SetBlock(uint64_t bytes, size_t auxOffset);
  void* Aux() const { return buffer_.aux; }
  PoolBuffer buffer_;
  uint16_t flags_ = 0;
  int16_t useCount_ = 0;
};

// Sets every whole double of the object's data block to value (nothing without a block).
void fill_doubles(bufferObject& buffer, double value);
// The lines of text (as vstrList::FromLines) into the vstring data block of array, which ends with
// exactly one element per line; an empty text empties it. The number of lines, or -1 when the
// block could not grow (error 4 pending, the array unchanged).
int vstring_array_from_lines(const char* text, bufferObject& array);

// Marks an object as shared (flag word 1 unless bit 0 is already set).
void hold_object(bufferObject& obj);
void release_hold(bufferObject& obj);
// Lets go of an object: 1 when it was deleted.
int release_object(object* obj);
