#pragma once
// diskBuffer: the record buffer through which each class writes and reads its typed fields. In
// the binary form it is a block of a size fixed at creation; fields follow each other without
// names and every read is bounded by the record. In the keyed form every field goes straight to
// the I/O target as a named member with its default.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/objects/obj_entry.h"
#include "core/objects/object.h"
#include "core/objects/workio_file.h"
#include "platform/tabrixcommon/command.h"

inline constexpr int64_t kMaxRecordBytes = 200000000;

struct DisplayFormat;

class diskBuffer : public bufferObject, public IElementWrite {
public:
  // Write side: a block of recordSize bytes for a record of the given type.
  diskBuffer(workIOFile& file, int recordType, int64_t recordSize);
  // Read side: attach to a record header later.
  diskBuffer() = default;
  ~diskBuffer() override = default;

  // Binds the buffer to a record: size -1 takes length - extra length. A positive size reads
  // that many bytes from the record's position.
  bool Attach(const ObjEntry& header, workIOFile& file, int64_t size = -1);

  bool GetBytes(void* destination, int64_t n);
  bool SkipBytes(int64_t n);
  bool PutBytes(const void* source, int64_t n);

  void PutChar(uint8_t value, const char* name = nullptr, uint8_t def = 0);
  void PutShort(int16_t value, const char* name = nullptr, int16_t def = 0);
  void PutInt(int32_t value, const char* name = nullptr, int32_t def = 0);
  void PutLong(int32_t value, const char* name = nullptr);
  void PutInt64(int64_t value, const char* name = nullptr);
  void PutFloat(float value, const char* name = nullptr);
  void PutDouble(double value, const char* name = nullptr);
  void PutDate(double value, const char* name = nullptr);
  void PutTime(int64_t seconds, const char* name = nullptr);
  void PutChars(const char* bytes, int64_t n, const char* name = nullptr, const char* def = nullptr);

  uint8_t GetChar(const char* name = nullptr, uint8_t def = 0);
  int16_t GetShort(const char* name = nullptr, int16_t def = 0);
  int32_t GetInt(const char* name = nullptr, int32_t def = 0);
  int32_t GetLong(const char* name = nullptr, int32_t def = 0);
  int64_t GetInt64(const char* name = nullptr, int64_t def = 0);
  float GetFloat(const char* name = nullptr, float def = 0);
  double GetDouble(const char* name = nullptr, double def = 0);
  double GetDate(const char* name = nullptr, double def = 0);
  int64_t GetTime(const char* name = nullptr);
  void GetChars(char* buffer, int64_t n, const char* name = nullptr, const char* def = nullptr);

  // Record headers inside this record.
  ObjEntry NextEntry();
  void PutEntry(const ObjEntry& header, bool keyed);
  // Texts and objects as child records (binary) or members (keyed).
  void PutString(ObjEntry& headerOut, const vstring* text, bool children, const char* name);
  void PutObject(ObjEntry& headerOut, object* obj, bool children, const char* name);
  // An object in its older record form (WriteAlternate); the header goes without its keyed
  // members, so a keyed reader sees an object member without "_type".
  void PutObjectCompat(ObjEntry& headerOut, object* obj, const char* name);
  // A sample value as a child record; none is an empty header (binary) or nothing (keyed).
  void PutSample(object* sampleValue, const char* name);
  vstring GetText(const char* name);
  object* GetObjectTyped(int& typeOut, const char* name);
  object* GetObject(const char* name) {
    int type = 0;
    return GetObjectTyped(type, name);
  }

  // Nested values as records of their own (record_helpers.cpp). A named reader runs only when
  // the record holds the field: it gets a buffer attached to the nested record.
  void PutNestedObjectField(object* value, const char* name);
  void PutNestedObject(object* value);
  bool GetNestedField(const char* name, const std::function<void(diskBuffer&)>& read);
  // A text as an unnamed element (a child text record in the binary form).
  void PutTextElement(const vstring& text);
  // A command text member; null when absent.
  std::unique_ptr<command> GetCommandField(const char* name);
  // A display format: 16 bytes in the binary form; in the keyed form a member of that name,
  // left out when the format is the default (format_fields.cpp).
  void PutFormat(const DisplayFormat& format, const char* name);
  DisplayFormat GetFormat(const char* name);
  // The calendar sub-record (18 bytes) and the frequency specification (32 bytes) of a page; in
  // the keyed form objects of that name: "freqV4", "cycle", "colons" and "base", or the
  // frequency's text "value" and the date "start" of its first period (frequency_fields.cpp).
  void PutFreqV4(const FreqV4Record& record, const char* name);
  FreqV4Record GetFreqV4(const char* name);
  void PutFreqSpec(const FreqSpecRecord& record, const char* name);
  FreqSpecRecord GetFreqSpec(const char* name);

  // Writes the whole block to the I/O target (binary form only).
  void WriteElement(IOSpecification& spec) override;

  workIOFile* File() const { return file_; }
  int64_t RecordSize() const { return recordSize_; }
  int64_t Cursor() const { return cursor_; }
  void SetCursor(int64_t c) { cursor_ = c; }
  ObjEntry& Entry() { return entry_; }
  const uint8_t* Bytes() const { return static_cast<const uint8_t*>(Data()); }
  bool Keyed() const { return file_ && !file_->IsBinary(); }

private:
  template <typename T>
  void PutScalar(FieldKind kind, T value, const char* name, const T* def);
  template <typename T>
  T GetScalar(FieldKind kind, const char* name, T def);

  workIOFile* file_ = nullptr;
  int64_t recordSize_ = 0;
  int64_t cursor_ = 0;
  ObjEntry entry_;
};
