/*
 * Turns a sequence of JSON calls into text in an open C file, plain or gzip, indented or compact.
 * JsonFileWriter picks one stream and one rapidjson writer for it; the writer hands its characters
 * to the stream's Put, which buffers them until the buffer is full and then writes or deflates the
 * block. Both streams consult the shared error state: once an error stands, whatever raised it,
 * further characters are dropped. Finish has to run before the caller closes the file, since it
 * pushes out the last buffer and the end of the gzip data.
 */
#include "data/workfile/json_writer.h"

#include <zlib.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>

// The infinities are written as literals; set for the whole of rapidjson here, since its
// indenting writer does not pass write flags on to its base. NaN never reaches it (see Double).
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag
#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

// Forwards every operation to one rapidjson writer that it owns.
template <typename W, typename Stream>
class CommonWriter final : public ICommonWriter {
public:
  explicit CommonWriter(Stream& stream) : stream_(stream), writer_(std::make_unique<W>(stream)) {}
  bool StartObject() override { return writer_->StartObject(); }
  bool EndObject() override { return writer_->EndObject(0); }
  bool StartArray() override { return writer_->StartArray(); }
  bool EndArray() override { return writer_->EndArray(0); }
  void Flush() override { stream_.Flush(); }
  // The length comes from strlen, so the text must be non-null and zero-terminated, and it ends at
  // its first zero byte.
  bool Key(const char* const& text) override {
    return writer_->Key(text, static_cast<rapidjson::SizeType>(std::strlen(text)), true);
  }
  bool String(const char* const& text) override {
    return writer_->String(text, static_cast<rapidjson::SizeType>(std::strlen(text)), true);
  }
  // Strict readers refuse a bare NaN: NA (any NaN) is written as null, which reads back as NA.
  bool Double(double value) override { return std::isnan(value) ? writer_->Null() : writer_->Double(value); }
  bool Int(int32_t value) override { return writer_->Int(value); }
  bool Uint(uint32_t value) override { return writer_->Uint(value); }
  bool Int64(int64_t value) override { return writer_->Int64(value); }
  bool Uint64(uint64_t value) override { return writer_->Uint64(value); }

private:
  // Not owned: the stream has to outlive this writer.
  Stream& stream_;
  std::unique_ptr<W> writer_;
};

template <typename Stream>
using Compact = CommonWriter<rapidjson::Writer<Stream>, Stream>;
template <typename Stream>
using Indented = CommonWriter<rapidjson::PrettyWriter<Stream>, Stream>;

}  // namespace

// ---- plain stream ----

CheckedFileWriteStream::CheckedFileWriteStream(std::FILE* file)
    : file_(file), buffer_(std::make_unique<char[]>(kBufferSize)) {}

void CheckedFileWriteStream::Put(char c) {
  if (used_ == kBufferSize) Flush();
  // Tested after the flush, so the character that triggered a failed flush is dropped too.
  if (ErrorCode() != 0) return;
  buffer_[used_++] = c;
}

void CheckedFileWriteStream::Flush() {
  // With an error pending the buffered bytes are discarded, not retried.
  if (ErrorCode() != 0 || used_ == 0) {
    used_ = 0;
    return;
  }
  const size_t written = std::fwrite(buffer_.get(), 1, used_, file_);
  // Buffered bytes must reach the system: a full disk shows at the flush, not only at close.
  if (written != used_ || std::fflush(file_) != 0 || std::ferror(file_)) SetError(kErrWriting);
  used_ = 0;
}

// ---- gzip stream ----

struct GzipFileWriteStream::State {
  z_stream zs{};
  bool open = false;
  unsigned char output[kOutputSize];
};

GzipFileWriteStream::GzipFileWriteStream(std::FILE* file)
    : state_(std::make_unique<State>()), file_(file), input_(std::make_unique<char[]>(kInputCapacity)) {
  // The 31 is the largest window size, 15, plus 16, which makes zlib write a gzip header and
  // trailer instead of its own.
  state_->open = deflateInit2(&state_->zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  if (!state_->open) SetError(kErrWriting);
}

GzipFileWriteStream::~GzipFileWriteStream() { End(); }

void GzipFileWriteStream::End() {
  if (state_->open) deflateEnd(&state_->zs);
  state_->open = false;
}

void GzipFileWriteStream::Put(char c) {
  if (used_ == kInputCapacity) Flush();
  if (ErrorCode() != 0) return;
  input_[used_++] = c;
}

void GzipFileWriteStream::Flush() {
  if (ErrorCode() != 0 || !state_->open) return;
  // Finishing must go on even with an empty buffer, because the gzip trailer is still to be
  // written.
  if (used_ == 0 && !finish_) return;
  z_stream& zs = state_->zs;
  zs.next_in = reinterpret_cast<Bytef*>(input_.get());
  zs.avail_in = static_cast<uInt>(used_);
  // A completely filled output block means deflate may hold more, so it runs again until space is
  // left over: 40000 bytes of output take two blocks of 16384 and one of 7232. By then the input
  // is consumed and its buffer can be reused.
  do {
    zs.next_out = state_->output;
    zs.avail_out = kOutputSize;
    // Without Z_FINISH zlib may keep data back, so an ordinary Flush does not guarantee that
    // everything put so far is in the file.
    deflate(&zs, finish_ ? Z_FINISH : Z_NO_FLUSH);
    const size_t produced = kOutputSize - zs.avail_out;
    if (produced && (std::fwrite(state_->output, 1, produced, file_) != produced || std::ferror(file_))) {
      End();
      SetError(kErrWriting);
      return;
    }
  } while (zs.avail_out == 0);
  used_ = 0;
  if (finish_) {
    if (std::fflush(file_) != 0) SetError(kErrWriting);
    End();
  }
}

void GzipFileWriteStream::Finish() {
  finish_ = true;
  Flush();
}

// ---- the writer of a file ----

JsonFileWriter::JsonFileWriter(std::FILE* file, bool pretty, bool gzip) {
  if (gzip) {
    gzip_ = std::make_unique<GzipFileWriteStream>(file);
    if (pretty)
      writer_ = std::make_unique<Indented<GzipFileWriteStream>>(*gzip_);
    else
      writer_ = std::make_unique<Compact<GzipFileWriteStream>>(*gzip_);
  } else {
    plain_ = std::make_unique<CheckedFileWriteStream>(file);
    if (pretty)
      writer_ = std::make_unique<Indented<CheckedFileWriteStream>>(*plain_);
    else
      writer_ = std::make_unique<Compact<CheckedFileWriteStream>>(*plain_);
  }
}

JsonFileWriter::~JsonFileWriter() { Finish(); }

void JsonFileWriter::Finish() {
  if (finished_) return;
  finished_ = true;
  // The writer refers to the stream, so it goes first; Writer() must not be called after this. The
  // finished_ flag lets the destructor call Finish again without effect.
  writer_.reset();
  if (plain_) plain_->Flush();
  if (gzip_) gzip_->Finish();
}

IOException::IOException(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its argument list, so it works on a copy and the second pass
  // formats from the original. A negative length leaves the message empty.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n >= 0) {
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    message_.assign(buffer.data(), static_cast<size_t>(n));
  }
  va_end(args);
}
