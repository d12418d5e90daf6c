#pragma once
// Byte sinks of the output filters: RamSpool keeps the bytes in memory (clipboard, fallback),
// DiskSpool writes a file. A DiskSpool holds the document in memory and commits it on Close
// through the atomic replace, so a failed export never leaves a half-written or lost file.
#include <cstdint>
#include <string>
#include <vector>

class Spool {
public:
  virtual ~Spool() = default;
  int Write(const std::string& text) { return WriteBytes(text.data(), static_cast<int>(text.size())); }
  int WriteArray(const std::vector<uint8_t>& bytes) {
    return WriteBytes(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
  }
  int Puts(const char* text);
  virtual int WriteBytes(const char* data, int count) = 0;
  int Putc(char c) { return WriteBytes(&c, 1); }
  // The file's bytes as hexadecimal digits; a file that cannot be read appends nothing.
  void AppendFileHex(const std::string& path);
  // Position of the last occurrence of pattern among the bytes written so far, or -1.
  int FindLast(const std::string& pattern) const;
  virtual int Seek(int offset) = 0;
  virtual bool IsMemory() const = 0;
  int Kind() const { return 6; }
  // The bytes written so far.
  virtual const std::string& Contents() const = 0;

protected:
  virtual int HexLineBlock() const = 0;  // input bytes per "\r\n" in hex output; 0 for none
};

class RamSpool final : public Spool {
public:
  explicit RamSpool(int initial = 2000);
  int WriteBytes(const char* data, int count) override;
  // Truncates to offset when 0 <= offset < capacity; otherwise returns 0 and changes nothing.
  int Seek(int offset) override;
  bool IsMemory() const override { return true; }
  const std::string& Contents() const override { return bytes_; }
  void Clear() { bytes_.clear(); }
  void Reserve(int n);
  int Capacity() const { return capacity_; }

protected:
  int HexLineBlock() const override { return 0; }

private:
  std::string bytes_;
  int capacity_;
};

class DiskSpool final : public Spool {
public:
  // Mode null or "wb+": a new document; "rb+": the existing file's bytes are loaded so that more
  // can be appended; "skip": no file (a filter that writes its own file).
  DiskSpool(const std::string& path, const char* mode);
  ~DiskSpool() override;
  bool IsOpen() const { return open_; }
  const std::string& Path() const { return path_; }
  int WriteBytes(const char* data, int count) override;
  int Seek(int offset) override;
  // origin: SEEK_SET, SEEK_CUR or SEEK_END.
  int SeekFrom(int offset, int origin);
  bool IsMemory() const override { return false; }
  const std::string& Contents() const override { return bytes_; }
  // Writes the document over the target atomically; false with error 46 pending when that fails.
  bool Close();
  // Drops the document without touching the file (a failed export keeps the old file).
  void Discard() { open_ = false; bytes_.clear(); }

protected:
  int HexLineBlock() const override { return 256; }

private:
  std::string path_;
  std::string bytes_;
  size_t position_ = 0;
  bool open_ = false;
};
