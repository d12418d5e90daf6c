#pragma once
// IOSpecification: the one abstraction through which the object store reads and writes bytes.
// Record writers and readers never touch a file handle; they are handed a specification and call
// its operations. The binary kinds here (disk file, buffered disk file, byte stream, byte
// counter) answer the keyed-form hooks with their binary defaults; the keyed (JSON) kind of the
// data layer overrides them.
//
// Every open, read, write, seek and size query does nothing and returns 0 while the thread has
// an error pending; Close never looks. A short read is corruption (error 2101), never a silent end.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "libs/common/files/staged_file.h"
#include "platform/tabrixcommon/vstring.h"

class object;

enum class SeekOrigin : int { Start = 0, Current = 1, End = 2 };

// The typed fields of the record layer; the width of each in the binary form.
// Date: a double day number that the keyed form writes as a date-time text.
enum class FieldKind : uint8_t { Char, Int16, UInt16, Int32, UInt32, Long, ULong, Int64, UInt64, Float, Double, Date, Bytes };
int field_width(FieldKind kind);

// A seekable byte stream (the in-memory object copies; stands for a COM IStream).
class ByteStream {
public:
  virtual ~ByteStream() = default;
  virtual int64_t Read(void* destination, int64_t n) = 0;  // bytes delivered
  virtual int64_t Write(const void* source, int64_t n) = 0;  // bytes taken
  virtual bool Seek(int64_t offset, SeekOrigin origin, int64_t* newPosition) = 0;
  virtual int64_t Length() = 0;
};

// A growable byte stream held in memory.
class MemoryByteStream final : public ByteStream {
public:
  MemoryByteStream() = default;
  explicit MemoryByteStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t Read(void* destination, int64_t n) override;
  int64_t Write(const void* source, int64_t n) override;
  bool Seek(int64_t offset, SeekOrigin origin, int64_t* newPosition) override;
  int64_t Length() override { return static_cast<int64_t>(bytes_.size()); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

class IOSpecification {
public:
  virtual ~IOSpecification() = default;
  IOSpecification() = default;
  IOSpecification(const IOSpecification&) = delete;
  IOSpecification& operator=(const IOSpecification&) = delete;

  virtual void Close() {}
  virtual bool OpenUpdate(bool create, bool binary, bool overwrite, std::shared_ptr<ByteStream> stream, int attempts) {
    return false;
  }
  virtual bool OpenRead(bool binary) { return false; }
  const vstring& Path() const { return name_; }
  const vstring& ShortName() const { return shortName_; }
  virtual void SetName(const vstring& text) {}

  virtual bool SeekWrite(int64_t offset, SeekOrigin origin) { return false; }
  virtual bool SeekRead(int64_t offset, SeekOrigin origin) { return false; }
  // Size of the target; the file kinds leave the position at the end.
  virtual int64_t Size() { return 0; }
  virtual int64_t Length() { return Size(); }
  // The current position (0 while an error is pending).
  virtual int64_t Tell() { return 0; }

  // Typed reads and writes: count elements of the kind's width. The binary kinds pass the bytes
  // through ReadRaw/WriteRaw; the keyed kind uses the member name and the default.
  virtual int64_t ReadField(FieldKind kind, void* destination, int64_t count, const char* name, const void* def);
  virtual int64_t WriteField(FieldKind kind, const void* source, int64_t count, const char* name, const void* def);
  int64_t ReadBytes(void* destination, int64_t n, const char* name = nullptr) {
    return ReadField(FieldKind::Bytes, destination, n, name, nullptr);
  }
  int64_t WriteBytes(const void* source, int64_t n) { return WriteField(FieldKind::Bytes, source, n, nullptr, nullptr); }
  virtual int64_t ReadRaw(void* destination, int64_t n, const char* name, int flags) = 0;
  virtual int64_t WriteRaw(const void* source, int64_t n, int flags) = 0;

  // Texts of the keyed form (a string member); the binary form keeps texts as child records.
  virtual bool ReadText(const char* name, std::string& out) { out.clear(); return false; }
  virtual void WriteText(const char* name, const std::string& text) {}

  virtual void SetOwner(object* owner) {}
  // The owner has been written completely (the database kind files it).
  virtual void NotifyWritten(object* owner) {}
  virtual int RecordTypeCode(int code) { return code & 0xFFFF; }
  virtual void AttachStream(std::shared_ptr<ByteStream> stream) {}

  // Keyed-form structure hooks; binary defaults.
  virtual bool IsBinary() const { return true; }
  virtual int64_t BeginDocument() { return 0; }
  virtual void EndDocument(int64_t handle) {}
  virtual int64_t BeginPage(const char* pageName) { return 0; }
  virtual int64_t BeginObject(const char* name) { return 0; }
  virtual void EndObject(int64_t handle, int64_t value) {}
  virtual int64_t BeginArray(const char* name) { return 0; }
  virtual void EndArray(int64_t handle) {}
  virtual void SetElementKey(const char* name) {}
  virtual bool NextObject() { return true; }
  virtual bool EnterMember(const char* name, bool flag) { return true; }
  virtual bool LeaveMember() { return true; }
  virtual bool EnterNextItem() { return true; }
  virtual bool HasMember(const char* name) { return true; }
  virtual void MemberNames(std::vector<std::string>& out) { out.clear(); }
  virtual int64_t ElementCount() { return 0; }
  virtual double ReadProgress() { return 1.0; }

protected:
  vstring name_;
  vstring shortName_;
};

// A disk file through a stdio stream. A file opened to be created or rewritten is written to a
// temporary file in the target's folder and, when closed without a pending error, flushed to disk
// and renamed over the target; a failed, abandoned or interrupted write (destroyed without Close)
// leaves an existing target untouched.
class FileSpecification : public IOSpecification {
public:
  FileSpecification() = default;
  explicit FileSpecification(const vstring& path) { SetName(path); }
  ~FileSpecification() override;

  void Close() override;
  bool OpenUpdate(bool create, bool binary, bool overwrite, std::shared_ptr<ByteStream> stream, int attempts) override;
  bool OpenRead(bool binary) override;
  void SetName(const vstring& text) override;
  bool SeekWrite(int64_t offset, SeekOrigin origin) override;
  bool SeekRead(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override;
  int64_t Tell() override;
  int64_t ReadRaw(void* destination, int64_t n, const char* name, int flags) override;
  int64_t WriteRaw(const void* source, int64_t n, int flags) override;

  // Opens "wb"/"wt" (truncate: the replacing form) or "ab"/"at" (append in place).
  bool OpenWrite(bool binary, bool truncate, bool overwrite);
  bool SetNameOpenWrite(const vstring& name, bool binary, bool truncate, bool overwrite);
  // Drops an unfinished replacing write: the temporary file is removed, the target kept.
  void Abandon();
  virtual bool AtEnd();
  virtual int GetChar();
  virtual int PeekChar();
  bool WriteNumber(double value);
  int Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int Scan(const char* format, ...) __attribute__((format(scanf, 2, 3)));
  bool IsOpen() const { return stream_ != nullptr; }
  bool StreamInError() const;

protected:
  virtual void BeforeWrite() {}
  virtual int VScan(const char* format, va_list args);
  // Runs after every stdio operation; kind 0 open, 1 read, 2 write. True on failure (closed).
  bool CheckStream(int kind);
  bool OpenStream(const char* mode, bool replacing, bool copyExisting);
  std::FILE* stream_ = nullptr;

private:
  tabrix::common::StagedFile staged_;  // active while a replacing write is open; owns stream_ then
};

// Reads through its own 65,536-byte buffer; seeks inside the buffer touch no file.
class BufferedFileSpecification final : public FileSpecification {
public:
  static constexpr int32_t kBufferSize = 65536;
  BufferedFileSpecification();
  explicit BufferedFileSpecification(const vstring& path) : BufferedFileSpecification() { SetName(path); }
  ~BufferedFileSpecification() override = default;

  bool OpenRead(bool binary) override;
  bool SeekWrite(int64_t offset, SeekOrigin origin) override;
  bool SeekRead(int64_t offset, SeekOrigin origin) override { return SeekWrite(offset, origin); }
  int64_t Tell() override;
  int64_t ReadRaw(void* destination, int64_t n, const char* name, int flags) override;
  bool AtEnd() override;
  int GetChar() override;
  int PeekChar() override;
  bool Buffering() const { return buffering_; }

protected:
  void BeforeWrite() override;
  // Scans directly from the stream, then goes on buffering.
  int VScan(const char* format, va_list args) override;

private:
  bool Refill();
  bool buffering_ = false;
  std::unique_ptr<uint8_t[]> buffer_;
  int32_t count_ = 0;
  int64_t bufferBase_ = -1;
  int64_t bufferPos_ = -1;
  int64_t fileSize_ = 0;
};

// A byte stream (object copies through memory).
class StreamSpecification final : public IOSpecification {
public:
  StreamSpecification() = default;
  ~StreamSpecification() override { Close(); }
  void Close() override { stream_.reset(); }
  bool OpenUpdate(bool create, bool binary, bool overwrite, std::shared_ptr<ByteStream> stream, int attempts) override;
  void AttachStream(std::shared_ptr<ByteStream> stream) override { stream_ = std::move(stream); }
  bool SeekWrite(int64_t offset, SeekOrigin origin) override;
  bool SeekRead(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return Length(); }
  int64_t Length() override;
  int64_t Tell() override;
  int64_t ReadRaw(void* destination, int64_t n, const char* name, int flags) override;
  int64_t WriteRaw(const void* source, int64_t n, int flags) override;

private:
  bool Check();
  std::shared_ptr<ByteStream> stream_;
};

// Counts bytes without storing them (the size pass). Seeks and size behave as on a real stream:
// the size is the largest position any write reached.
class DummySpec final : public IOSpecification {
public:
  bool SeekWrite(int64_t offset, SeekOrigin origin) override;
  bool SeekRead(int64_t offset, SeekOrigin origin) override { return SeekWrite(offset, origin); }
  int64_t Size() override { return maximum_; }
  int64_t Tell() override { return position_; }
  int64_t ReadRaw(void* destination, int64_t n, const char* name, int flags) override;
  int64_t WriteRaw(const void* source, int64_t n, int flags) override;

private:
  int64_t position_ = 0;
  int64_t maximum_ = 0;
};

// Moves a file written elsewhere (a staging folder) onto the target without first removing the
// target: a copy goes into a temporary file beside the target, flushed and renamed over it. The
// staged file is removed after success. On failure the target is unchanged and error 48 is set.
bool commit_staged_file(const vstring& staged, const vstring& target);

// The setting that makes workfile reads go through the buffered kind (on by default).
void set_buffered_file_reads(bool on);
bool buffered_file_reads();
