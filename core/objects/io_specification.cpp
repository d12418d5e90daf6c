/*
 * Carries typed record fields as plain bytes to a disk file, a byte stream or a mere counter.
 * ReadField and WriteField turn an element count into a byte count and hand it to the ReadRaw or
 * WriteRaw of the kind in use. Failures go into the shared error state, which also decides whether
 * closing a replacing write keeps or discards it. The buffered kind reads ahead of the position
 * its caller sees, so BeforeWrite must bring the stdio stream back in line before anything uses
 * that stream directly.
 */
#include "core/objects/io_specification.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

bool error_pending() { return ErrorCode() != 0; }

bool is_regular_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Atomic, so that threads can read and change the setting without a lock.
std::atomic<bool> g_bufferedReads{true};

}  // namespace

// Widths belong to the stored form, not to the host's types: Long and ULong take 4 bytes even
// where a C++ long has 8, so callers must pass 32-bit elements for them.
int field_width(FieldKind kind) {
  switch (kind) {
    case FieldKind::Char:
    case FieldKind::Bytes: return 1;
    case FieldKind::Int16:
    case FieldKind::UInt16: return 2;
    case FieldKind::Int32:
    case FieldKind::UInt32:
    case FieldKind::Long:
    case FieldKind::ULong:
    case FieldKind::Float: return 4;
    case FieldKind::Int64:
    case FieldKind::UInt64:
    case FieldKind::Double:
    case FieldKind::Date: return 8;
  }
  return 1;
}

void set_buffered_file_reads(bool on) { g_bufferedReads.store(on); }
bool buffered_file_reads() { return g_bufferedReads.load(); }

// ---- MemoryByteStream ----

int64_t MemoryByteStream::Read(void* destination, int64_t n) {
  // Seek may have left the position past the end, which reads as nothing. With 10 bytes held and
  // the position at 8, asking for 5 delivers 2.
  if (n <= 0 || position_ >= Length()) return 0;
  const int64_t take = std::min(n, Length() - position_);
  std::memcpy(destination, bytes_.data() + position_, static_cast<size_t>(take));
  position_ += take;
  return take;
}

// Writing past the end fills the gap with zeros: with 4 bytes held and the position at 6, writing
// 2 gives 8 bytes, of which bytes 4 and 5 are zero. The source must not lie inside bytes_, since
// resize may move them.
int64_t MemoryByteStream::Write(const void* source, int64_t n) {
  if (n <= 0) return 0;
  const int64_t end = position_ + n;
  if (end > Length()) bytes_.resize(static_cast<size_t>(end));
  std::memcpy(bytes_.data() + position_, source, static_cast<size_t>(n));
  position_ = end;
  return n;
}

bool MemoryByteStream::Seek(int64_t offset, SeekOrigin origin, int64_t* newPosition) {
  int64_t base = 0;
  if (origin == SeekOrigin::Current) base = position_;
  if (origin == SeekOrigin::End) base = Length();
  // A target past the end is accepted and allocates nothing until a write; a negative one leaves
  // the position as it was.
  const int64_t target = base + offset;
  if (target < 0) return false;
  position_ = target;
  if (newPosition) *newPosition = target;
  return true;
}

// ---- IOSpecification ----

int64_t IOSpecification::ReadField(FieldKind kind, void* destination, int64_t count, const char* name,
                                   const void* def) {
  // The result counts bytes, not elements: two Doubles read in full give 16. The default is not
  // used here.
  return ReadRaw(destination, count * field_width(kind), name, 0);
}

int64_t IOSpecification::WriteField(FieldKind kind, const void* source, int64_t count, const char* name,
                                    const void* def) {
  return WriteRaw(source, count * field_width(kind), 0);
}

// ---- FileSpecification ----

FileSpecification::~FileSpecification() {
  // A replacing write that was never closed did not finish: the old file stays.
  if (stream_ && staged_.active()) Abandon();
  // Virtual calls made in a destructor stop at this class, so the BeforeWrite reached from here is
  // the empty one, not that of a derived class already destroyed.
  Close();
}

// One pair of enclosing quotes is removed, and the short name loses the folder and the last
// extension only: "dir/a.b.txt" gives a.b. The open methods take their path from here, so the name
// must be set first.
void FileSpecification::SetName(const vstring& text) {
  std::string path = text.str();
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  name_ = vstring(path);
  shortName_ = vstring(std::filesystem::path(path).stem().string());
}

bool FileSpecification::StreamInError() const { return stream_ && std::ferror(stream_); }

// An error already pending is kept rather than replaced, and it closes the stream even if stdio
// reports nothing wrong. Callers that detect a failure themselves therefore set their error first
// and then call this to close.
bool FileSpecification::CheckStream(int kind) {
  if (!error_pending()) {
    if (!stream_) {
      SetError(kErrUnableToOpen);
    } else if (!std::ferror(stream_)) {
      return false;
    } else {
      SetError(kind == 0 ? kErrUnableToOpen : kind == 1 ? kErrInputRead : kErrWriting);
    }
  }
  Close();
  return true;
}

void FileSpecification::Close() {
  const int32_t code = ErrorCode();
  // Errors in this range are set again with the file's name added, before the stream is dealt
  // with.
  if (code >= 40 && code <= 49) {
    const vstring name = CurrentErrorState().name;
    SetErrorText(code, name, name_);
  }
  if (stream_) {
    // A staged stream belongs to staged_, so it must not also go through fclose. Any pending
    // error, even one that arose elsewhere, discards the new content instead of renaming it over
    // the target.
    if (staged_.active()) {
      if (error_pending()) {
        staged_.abandon();
      } else if (!staged_.commit()) {
        SetErrorText(kErrWriting, "", name_);
      }
    } else if (std::fclose(stream_) != 0 && !error_pending()) {
      SetErrorText(kErrWriting, "", name_);
    }
    stream_ = nullptr;
  }
  // Runs after stream_ is cleared, so the buffered kind resets its state without seeking on a
  // closed stream.
  BeforeWrite();
}

void FileSpecification::Abandon() {
  if (stream_ && staged_.active()) {
    staged_.abandon();
    // Cleared so that Close finds nothing to commit.
    stream_ = nullptr;
  }
  Close();
}

// Failure here sets no error itself; callers pass the null stream to CheckStream, which does. An
// appending stream works on the target directly, so what it has written is not undone by a later
// failure.
bool FileSpecification::OpenStream(const char* mode, bool replacing, bool copyExisting) {
  const std::string& path = name_.str();
  if (!replacing) {
    stream_ = std::fopen(path.c_str(), mode);
    return stream_ != nullptr;
  }
  if (!staged_.open(path, tabrix::common::FileAccess::LikeTarget) ||
      (copyExisting && !staged_.copy_from(path))) {
    staged_.abandon();
    return false;
  }
  stream_ = staged_.stream(mode);
  if (!stream_) staged_.abandon();
  return stream_ != nullptr;
}

// Without create the file must exist and overwrite must be true, since an existing file is
// otherwise refused. The existence test is repeated on each attempt because the file may appear or
// vanish during the wait.
bool FileSpecification::OpenUpdate(bool create, bool binary, bool overwrite, std::shared_ptr<ByteStream>,
                                   int attempts) {
  BeforeWrite();
  for (int i = 0; i < attempts; ++i) {
    Close();
    if (error_pending()) return false;
    const bool exists = is_regular_file(name_.str());
    if (!overwrite && exists) {
      SetErrorText(kErrObjectExists, name_, "");
      return false;
    }
    // Both forms write a temporary copy: "w+" starts empty, "r+" starts from the old content.
    if (create ? OpenStream(binary ? "w+b" : "w+", true, false)
               : (exists && OpenStream(binary ? "r+b" : "r+", true, true)))
      break;
    // No wait follows the last attempt: three attempts pause at most twice, 100 ms in all.
    if (i + 1 < attempts) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return !CheckStream(0);
}

bool FileSpecification::OpenRead(bool binary) {
  Close();
  if (!is_regular_file(name_.str())) SetErrorText(kErrNotOnDisk, name_, "");
  if (error_pending()) return false;
  stream_ = std::fopen(name_.str().c_str(), "rb");
  if (CheckStream(0)) return false;
  const int64_t size = Size();
  if (error_pending()) return false;
  if (size >= INT64_MAX) {
    SetError(kErrFileTooLarge);
    return false;
  }
  // Size left the position at the end.
  return SeekRead(0, SeekOrigin::Start);
}

bool FileSpecification::OpenWrite(bool binary, bool truncate, bool overwrite) {
  BeforeWrite();
  if (error_pending()) return false;
  if (!overwrite && !truncate && is_regular_file(name_.str())) {
    SetErrorText(kErrObjectExists, name_, "");
    return false;
  }
  // If this Close fails to commit an earlier write, its error stays pending and CheckStream below
  // discards the newly opened stream too.
  Close();
  if (truncate)
    OpenStream(binary ? "wb" : "w", true, false);
  else
    OpenStream(binary ? "ab" : "a", false, false);
  return !CheckStream(0);
}

bool FileSpecification::SetNameOpenWrite(const vstring& name, bool binary, bool truncate, bool overwrite) {
  BeforeWrite();
  SetName(name);
  return OpenWrite(binary, truncate, overwrite);
}

namespace {
int whence_of(SeekOrigin origin) {
  return origin == SeekOrigin::Start ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
}
}  // namespace

bool FileSpecification::SeekWrite(int64_t offset, SeekOrigin origin) {
  if (error_pending()) return false;
  if (!stream_) return !CheckStream(2);
  if (::fseeko(stream_, offset, whence_of(origin)) != 0) {
    // Set by hand because a failed seek need not raise the stream's error flag, which is what
    // CheckStream looks at.
    SetError(kErrWriting);
    CheckStream(2);
    return false;
  }
  return !CheckStream(2);
}

bool FileSpecification::SeekRead(int64_t offset, SeekOrigin origin) {
  if (error_pending()) return false;
  if (!stream_) return !CheckStream(1);
  if (::fseeko(stream_, offset, whence_of(origin)) != 0) {
    SetError(kErrInputRead);
    CheckStream(1);
    return false;
  }
  return !CheckStream(1);
}

// A failed seek gives 0, just like an empty file, so only the error state tells them apart. On the
// buffered kind this also drops the buffer.
int64_t FileSpecification::Size() {
  if (!SeekWrite(0, SeekOrigin::End)) return 0;
  return Tell();
}

int64_t FileSpecification::Tell() {
  if (error_pending() || !stream_) return 0;
  return ::ftello(stream_);
}

int64_t FileSpecification::ReadRaw(void* destination, int64_t n, const char* name, int flags) {
  if (error_pending() || n <= 0) return 0;
  if (!stream_) {
    CheckStream(1);
    return 0;
  }
  const size_t got = std::fread(destination, 1, static_cast<size_t>(n), stream_);
  if (CheckStream(1)) return static_cast<int64_t>(got);
  // With 6 bytes left and 10 wanted, the 6 are delivered and the error is set. The stream stays
  // open, unlike after a stream error, but further reads are refused while the error is pending.
  if (static_cast<int64_t>(got) < n) SetError(kErrReadPastEnd);
  return static_cast<int64_t>(got);
}

int64_t FileSpecification::WriteRaw(const void* source, int64_t n, int flags) {
  if (error_pending()) return 0;
  BeforeWrite();
  if (!stream_) {
    CheckStream(2);
    return 0;
  }
  if (n <= 0) return 0;
  const size_t put = std::fwrite(source, 1, static_cast<size_t>(n), stream_);
  // stdio holds data back, so a full disk may come to light only when the file is closed.
  if (static_cast<int64_t>(put) < n && !std::ferror(stream_)) SetError(kErrWriting);
  CheckStream(2);
  return static_cast<int64_t>(put);
}

// Reads one character and puts it back, so the end is seen before a read runs into it. A read
// error also gives true; StreamInError tells the two apart.
bool FileSpecification::AtEnd() {
  if (!stream_) return false;
  const int c = std::fgetc(stream_);
  if (c == EOF) return true;
  std::ungetc(c, stream_);
  return false;
}

int FileSpecification::GetChar() { return stream_ ? std::fgetc(stream_) : EOF; }

int FileSpecification::PeekChar() {
  if (!stream_) return EOF;
  const int c = std::fgetc(stream_);
  if (c != EOF) std::ungetc(c, stream_);
  return c;
}

bool FileSpecification::WriteNumber(double value) {
  // Sixteen digits write 0.1 as 0.1; seventeen would give 0.10000000000000001.
  Print("%.16g", value);
  return !error_pending();
}

int FileSpecification::Print(const char* format, ...) {
  BeforeWrite();
  if (error_pending()) return 0;
  if (!stream_) {
    CheckStream(2);
    return 0;
  }
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its argument list, so it gets a copy and the second pass takes the
  // original.
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(needed > 0 ? static_cast<size_t>(needed) : 0, '\0');
  if (needed > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  // The finished text goes through "%s" so that percent signs in it are not read as formats again.
  const int result = std::fprintf(stream_, "%s", text.c_str());
  CheckStream(2);
  return result;
}

int FileSpecification::Scan(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int converted = VScan(format, args);
  va_end(args);
  return converted;
}

int FileSpecification::VScan(const char* format, va_list args) {
  BeforeWrite();
  if (error_pending() || !stream_) return 0;
  return std::vfscanf(stream_, format, args);
}

// ---- BufferedFileSpecification ----

BufferedFileSpecification::BufferedFileSpecification() : buffer_(new uint8_t[kBufferSize]()) {}

bool BufferedFileSpecification::OpenRead(bool binary) {
  Close();
  if (!std::filesystem::is_regular_file(name_.str())) SetErrorText(kErrNotOnDisk, name_, "");
  if (ErrorCode() != 0) return false;
  stream_ = std::fopen(name_.str().c_str(), "rb");
  if (CheckStream(0)) return false;
  count_ = 0;
  bufferBase_ = -1;
  bufferPos_ = -1;
  fileSize_ = 0;
  if (::fseeko(stream_, 0, SEEK_END) != 0) {
    SetError(kErrInputRead);
    CheckStream(1);
    return false;
  }
  fileSize_ = ::ftello(stream_);
  if (fileSize_ < 0 || fileSize_ >= INT64_MAX) {
    SetError(kErrFileTooLarge);
    Close();
    return false;
  }
  // Switched on once the size is known. The seek below finds the buffer empty, so it really moves
  // the stream back from the end.
  buffering_ = true;
  return SeekRead(0, SeekOrigin::Start);
}

// The stream must stand at the logical position, as it does after a real seek or once the buffer
// is used up. A 70000-byte file fills as base 0 with 65536 bytes, then base 65536 with 4464. At
// the end it returns false without an error.
bool BufferedFileSpecification::Refill() {
  bufferBase_ = ::ftello(stream_);
  const size_t got = std::fread(buffer_.get(), 1, kBufferSize, stream_);
  bufferPos_ = 0;
  count_ = static_cast<int32_t>(got);
  if (std::ferror(stream_)) {
    CheckStream(1);
    return false;
  }
  return got > 0;
}

bool BufferedFileSpecification::SeekWrite(int64_t offset, SeekOrigin origin) {
  if (!buffering_) return FileSpecification::SeekWrite(offset, origin);
  if (ErrorCode() != 0) return false;
  if (!stream_) return !CheckStream(2);
  int64_t target = offset;
  // Tell is needed because stdio is already past the buffered block: after 10 bytes of the first
  // full block, stdio stands at 65536.
  if (origin == SeekOrigin::Current) target = Tell() + offset;
  if (origin == SeekOrigin::End) target = fileSize_ + offset;
  if (count_ > 0 && target >= bufferBase_ && target < bufferBase_ + count_) {
    bufferPos_ = target - bufferBase_;
    return true;
  }
  if (target < 0 || ::fseeko(stream_, target, SEEK_SET) != 0) {
    SetError(kErrInputRead);
    CheckStream(1);
    return false;
  }
  count_ = 0;
  bufferPos_ = -1;
  bufferBase_ = -1;
  return !CheckStream(2);
}

int64_t BufferedFileSpecification::Tell() {
  if (buffering_ && count_ > 0 && bufferPos_ >= 0) return bufferBase_ + bufferPos_;
  return FileSpecification::Tell();
}

int64_t BufferedFileSpecification::ReadRaw(void* destination, int64_t n, const char* name, int flags) {
  if (!buffering_) return FileSpecification::ReadRaw(destination, n, name, flags);
  if (ErrorCode() != 0 || n <= 0) return 0;
  if (!stream_) {
    CheckStream(1);
    return 0;
  }
  auto* out = static_cast<uint8_t*>(destination);
  int64_t delivered = 0;
  // A request may span blocks: at position 65530 of a full buffer, 10 bytes come as 6, a refill,
  // then 4.
  while (delivered < n) {
    if (count_ > 0 && bufferPos_ >= 0 && bufferPos_ < count_) {
      const int64_t take = std::min<int64_t>(n - delivered, count_ - bufferPos_);
      std::memcpy(out + delivered, buffer_.get() + bufferPos_, static_cast<size_t>(take));
      bufferPos_ += take;
      delivered += take;
      continue;
    }
    if (!Refill()) break;
  }
  if (delivered < n && ErrorCode() == 0) SetError(kErrReadPastEnd);
  return delivered;
}

bool BufferedFileSpecification::AtEnd() {
  if (buffering_ && count_ > 0 && bufferPos_ >= 0 && bufferPos_ < count_) return false;
  return FileSpecification::AtEnd();
}

int BufferedFileSpecification::GetChar() {
  if (!buffering_) return FileSpecification::GetChar();
  if (!(count_ > 0 && bufferPos_ >= 0 && bufferPos_ < count_) && !Refill()) return EOF;
  // The buffer holds unsigned bytes, so a byte of 255 comes back as 255 and not as EOF.
  return buffer_[static_cast<size_t>(bufferPos_++)];
}

int BufferedFileSpecification::PeekChar() {
  if (!buffering_) return FileSpecification::PeekChar();
  if (!(count_ > 0 && bufferPos_ >= 0 && bufferPos_ < count_) && !Refill()) return EOF;
  return buffer_[static_cast<size_t>(bufferPos_)];
}

// Moves stdio back to the position the caller sees: with 10 bytes used of a full first block, from
// 65536 to 10. Buffering then stays off until OpenRead or VScan turns it on again.
void BufferedFileSpecification::BeforeWrite() {
  if (buffering_) {
    buffering_ = false;
    if (stream_ && count_ > 0 && bufferPos_ >= 0) {
      const int64_t logical = bufferBase_ + bufferPos_;
      if (::ftello(stream_) != logical) ::fseeko(stream_, logical, SEEK_SET);
    }
  }
  count_ = 0;
  bufferBase_ = -1;
  bufferPos_ = -1;
}

int BufferedFileSpecification::VScan(const char* format, va_list args) {
  // Remembered here because the base VScan calls BeforeWrite, which switches buffering off.
  const bool was = buffering_;
  const int converted = FileSpecification::VScan(format, args);
  if (was && stream_) buffering_ = true;  // the buffer refills from where the scan stopped
  return converted;
}

// ---- StreamSpecification ----

bool StreamSpecification::Check() {
  // A pending error releases the stream, so clearing the error is not enough to go on: a stream
  // must be attached again.
  if (ErrorCode() != 0) {
    Close();
    return true;
  }
  if (!stream_) {
    SetError(kErrUnableToOpen);
    return true;
  }
  return false;
}

bool StreamSpecification::OpenUpdate(bool, bool, bool, std::shared_ptr<ByteStream> stream, int) {
  if (ErrorCode() != 0) return false;
  // The stream is not rewound; work starts wherever it stands.
  stream_ = std::move(stream);
  return !Check();
}

bool StreamSpecification::SeekWrite(int64_t offset, SeekOrigin origin) {
  if (Check()) return false;
  if (!stream_->Seek(offset, origin, nullptr)) {
    SetError(kErrWriting);
    return false;
  }
  return true;
}

bool StreamSpecification::SeekRead(int64_t offset, SeekOrigin origin) {
  if (Check()) return false;
  if (!stream_->Seek(offset, origin, nullptr)) {
    SetError(kErrInputRead);
    return false;
  }
  return true;
}

int64_t StreamSpecification::Length() {
  if (Check()) return 0;
  int64_t end = 0;
  // This moves the position to the end, so callers must seek back before reading on.
  stream_->Seek(0, SeekOrigin::End, &end);
  return end;
}

int64_t StreamSpecification::Tell() {
  if (Check()) return 0;
  int64_t now = 0;
  stream_->Seek(0, SeekOrigin::Current, &now);
  return now;
}

int64_t StreamSpecification::ReadRaw(void* destination, int64_t n, const char* name, int flags) {
  if (Check() || n <= 0) return 0;
  const int64_t got = stream_->Read(destination, n);
  if (got < n) SetError(kErrReadPastEnd);
  return got;
}

int64_t StreamSpecification::WriteRaw(const void* source, int64_t n, int flags) {
  if (Check() || n <= 0) return 0;
  const int64_t put = stream_->Write(source, n);
  if (put < n) SetError(kErrWriting);
  return put;
}

// ---- DummySpec ----

bool DummySpec::SeekWrite(int64_t offset, SeekOrigin origin) {
  // Seeking never changes maximum_, even past it; only a write there does.
  int64_t base = 0;
  if (origin == SeekOrigin::Current) base = position_;
  if (origin == SeekOrigin::End) base = maximum_;
  if (base + offset < 0) return false;
  position_ = base + offset;
  return true;
}

int64_t DummySpec::ReadRaw(void*, int64_t, const char*, int) {
  SetError(kErrInputRead);  // the counter holds no bytes to read
  return 0;
}

// Rewriting earlier bytes does not add to the size: 100 bytes written, a seek to 20 and 4 more
// leave position 24 and size 100.
int64_t DummySpec::WriteRaw(const void*, int64_t n, int) {
  if (n <= 0) return 0;
  position_ += n;
  maximum_ = std::max(maximum_, position_);
  return n;
}

// ---- staging ----

bool commit_staged_file(const vstring& staged, const vstring& target) {
  if (ErrorCode() != 0) return false;
  const std::string& from = staged.str();
  const std::string& to = target.str();
  // With equal names there is nothing to move, and the unlink at the end would delete the result
  // itself.
  if (from == to) return true;
  if (!tabrix::common::replace_file_with_copy(to, from, tabrix::common::FileAccess::LikeTarget)) {
    SetErrorText(kErrWriting, "", target);
    return false;
  }
  ::unlink(from.c_str());
  return true;
}
