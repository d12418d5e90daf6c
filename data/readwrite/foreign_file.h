#pragma once
// ForeignFile: the base of the readers and writers of READ and WRITE. Input comes through one
// 16,384-byte buffer over a byte source; output is gathered in memory and committed by the
// driver, which replaces the file only when the whole write succeeded. Readers store what they
// read only through the Store operations, which apply the target's tests and mapping.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/readwrite/foreign_file_options.h"
#include "data/readwrite/foreign_target.h"

// Where a reader's bytes come from.
class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual int64_t Size() = 0;
  virtual bool Seek(int64_t offset) = 0;
  // The bytes delivered; -1 on a read error.
  virtual int64_t Read(void* destination, int64_t n) = 0;
};

class MemoryByteSource final : public ByteSource {
public:
  explicit MemoryByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  bool Seek(int64_t offset) override;
  int64_t Read(void* destination, int64_t n) override;

private:
  std::string bytes_;
  int64_t position_ = 0;
};

class FileByteSource final : public ByteSource {
public:
  // Opened for binary reading; Ok() is false when the file cannot be opened.
  explicit FileByteSource(const std::string& path);
  ~FileByteSource() override;
  bool Ok() const { return file_ != nullptr; }
  int64_t Size() override;
  bool Seek(int64_t offset) override;
  int64_t Read(void* destination, int64_t n) override;

private:
  std::FILE* file_ = nullptr;
};

class ForeignFile {
public:
  static constexpr int64_t kBufferSize = 16384;

  ForeignFile(ForeignFileOptions& options, ForeignTarget& target);
  virtual ~ForeignFile();
  ForeignFile(const ForeignFile&) = delete;
  ForeignFile& operator=(const ForeignFile&) = delete;

  // The input of a read (not owned).
  void AttachInput(ByteSource* source) { source_ = source; }

  virtual void BeginRead(int64_t offset);
  virtual void BeginWrite();
  // Reads the next item (text cell or worksheet record) and stores it; true at the end.
  virtual bool ReadNext() = 0;
  virtual void WriteNumber(double value, const ForeignPos& position) = 0;
  virtual void WriteText(const std::string& text, const ForeignPos& position) = 0;
  // The observation's label as text.
  virtual void WriteDate(int obs, const ForeignPos& position);
  virtual void WriteHeader() = 0;
  virtual void WriteTrailer() = 0;
  // The format's size limits, checked before anything is written (error 147).
  virtual void CheckSize() = 0;

  virtual uint8_t GetByte();
  uint16_t GetInt16();
  uint32_t GetInt32();
  // Passes over n bytes of input; error 49 when fewer remain.
  void Skip(int64_t n);
  // Bytes not yet consumed (buffered and unbuffered).
  int64_t Remaining() const { return (last_ - position_ + 1) + remaining_; }

  void StoreNumber(double value, ForeignPos position);
  void StoreNumberText(double value, const std::string& text, ForeignPos position);
  void StoreText(const std::string& text, ForeignPos position);
  void StoreName(const std::string& text, const ForeignPos& position);

  // The read loop: fills the target with NA over its sample, then reads to the end.
  void ReadAll();
  // The write loop over the target's cells.
  void WriteAll();

  const std::string& Output() const { return out_; }
  bool StoredAnything() const { return stored_; }
  // The READ.LOG report (when the report option is on) and the notes of shortened texts.
  std::vector<std::string>& Report() { return report_; }

protected:
  void PutByte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
  void PutWord(uint16_t w);
  void PutBytes(const std::string& bytes) { out_ += bytes; }
  void PutDouble(double v);
  void Note(const std::string& line) { report_.push_back(line); }

  ForeignFileOptions& options_;
  ForeignTarget& target_;
  int columns_;
  std::vector<uint8_t> received_;

private:
  bool Refill();

  ByteSource* source_ = nullptr;
  std::vector<uint8_t> buffer_;
  int64_t position_ = 1;  // beyond last_: exhausted
  int64_t last_ = 0;
  int64_t remaining_ = 0;
  bool stored_ = false;
  std::string out_;
  std::vector<std::string> report_;
};

// The reader or writer for the options' file kind; none (error 616) for an unknown kind.
std::unique_ptr<ForeignFile> create_foreign_file(ForeignTarget& target, ForeignFileOptions& options);
