#pragma once
// The writers of JSON workfiles: one abstract writer over the four combinations of indented or
// compact output and plain or gzip files, and the gzip output stream. Every write to the file is
// checked: a short write (a full disk) sets error 48 once and drops the rest of the output.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/tabrixcommon/vstring.h"

class ICommonWriter {
public:
  virtual bool StartObject() = 0;
  virtual bool EndObject() = 0;
  virtual bool StartArray() = 0;
  virtual bool EndArray() = 0;
  virtual void Flush() = 0;
  virtual bool Key(const char* const& text) = 0;
  virtual bool String(const char* const& text) = 0;
  virtual bool Double(double value) = 0;
  virtual bool Int(int32_t value) = 0;
  virtual bool Uint(uint32_t value) = 0;
  virtual bool Int64(int64_t value) = 0;
  virtual bool Uint64(uint64_t value) = 0;
  virtual ~ICommonWriter() = default;
};

// A plain output stream over a C file (not owned) with a buffer; every fwrite is checked.
class CheckedFileWriteStream {
public:
  using Ch = char;
  static constexpr size_t kBufferSize = 1048576;
  explicit CheckedFileWriteStream(std::FILE* file);
  void Put(char c);
  void Flush();
  // Unused stream members that the writers' concept names.
  char Peek() const { return 0; }
  char Take() { return 0; }
  size_t Tell() const { return 0; }
  char* PutBegin() { return nullptr; }
  size_t PutEnd(char*) { return 0; }

private:
  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

// Deflates into a gzip file (not owned): the data is a complete gzip file after Finish.
class GzipFileWriteStream {
public:
  using Ch = char;
  static constexpr size_t kInputCapacity = 196608;
  static constexpr size_t kOutputSize = 16384;
  explicit GzipFileWriteStream(std::FILE* file);
  ~GzipFileWriteStream();
  GzipFileWriteStream(const GzipFileWriteStream&) = delete;
  GzipFileWriteStream& operator=(const GzipFileWriteStream&) = delete;
  void Put(char c);
  void Flush();
  // Writes the end of the gzip data and ends the zlib stream.
  void Finish();
  char Peek() const { return 0; }
  char Take() { return 0; }
  size_t Tell() const { return 0; }
  char* PutBegin() { return nullptr; }
  size_t PutEnd(char*) { return 0; }

private:
  void End();
  struct State;
  std::unique_ptr<State> state_;
  bool finish_ = false;
  std::FILE* file_;
  std::unique_ptr<char[]> input_;
  size_t used_ = 0;
};

// A JSON document being written into an open C file: the stream and the writer of one of the
// four forms. Finish completes the output (gzip end, buffers flushed); the file stays open.
class JsonFileWriter {
public:
  JsonFileWriter(std::FILE* file, bool pretty, bool gzip);
  ~JsonFileWriter();
  JsonFileWriter(const JsonFileWriter&) = delete;
  JsonFileWriter& operator=(const JsonFileWriter&) = delete;
  ICommonWriter& Writer() { return *writer_; }
  void Finish();

private:
  std::unique_ptr<CheckedFileWriteStream> plain_;
  std::unique_ptr<GzipFileWriteStream> gzip_;
  std::unique_ptr<ICommonWriter> writer_;
  bool finished_ = false;
};

// The exception of the JSON reader for a member that must be there.
class IOException : public std::exception {
public:
  IOException(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* what() const noexcept override { return message_.c_str(); }
  vstring Message() const { return vstring(message_); }

private:
  std::string message_;
};
