/*
 * Supplies the machinery shared by the file formats: buffered byte input, little-endian words, the
 * routing of read cells to the target, and the main loops. ReadAll calls the format's ReadNext
 * until it returns true or an error is pending; the format decodes items through GetByte and hands
 * them to the Store methods, which map the position and drop cells outside the data. WriteAll goes
 * the other way, asking the target to write each cell through this object. The pending error code
 * is the common stop signal: once it is set, reads return 0 and stores do nothing.
 */
#include "data/readwrite/foreign_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

bool MemoryByteSource::Seek(int64_t offset) {
  if (offset < 0 || offset > Size()) return false;
  position_ = offset;
  return true;
}

int64_t MemoryByteSource::Read(void* destination, int64_t n) {
  // A request beyond the end is cut to what is left, so a short count, not an error, signals the
  // end.
  const int64_t k = std::max<int64_t>(0, std::min(n, Size() - position_));
  if (k) std::memcpy(destination, bytes_.data() + position_, static_cast<size_t>(k));
  position_ += k;
  return k;
}

FileByteSource::FileByteSource(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}

FileByteSource::~FileByteSource() {
  if (file_) std::fclose(file_);
}

// The old position is restored, because Skip asks for the size in the middle of a read.
int64_t FileByteSource::Size() {
  if (!file_) return 0;
  const long at = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  const long size = std::ftell(file_);
  std::fseek(file_, at, SEEK_SET);
  return size < 0 ? 0 : size;
}

// Fails for a file that did not open, which is how BeginRead comes to report it.
bool FileByteSource::Seek(int64_t offset) { return file_ && std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0; }

int64_t FileByteSource::Read(void* destination, int64_t n) {
  if (!file_) return -1;
  const size_t k = std::fread(destination, 1, static_cast<size_t>(n), file_);
  if (k < static_cast<size_t>(n) && std::ferror(file_)) return -1;
  return static_cast<int64_t>(k);
}

ForeignFile::ForeignFile(ForeignFileOptions& options, ForeignTarget& target)
    : options_(options), target_(target), columns_(target.Columns()),
      received_(static_cast<size_t>(std::max(0, target.Columns())), 0), buffer_(kBufferSize + 1, 0) {}

ForeignFile::~ForeignFile() = default;

void ForeignFile::BeginRead(int64_t offset) {
  // A position beyond last_ means an empty buffer, so the first GetByte refills.
  position_ = 1;
  last_ = 0;
  remaining_ = 0;
  if (ErrorCode() || !source_) return;
  remaining_ = std::max<int64_t>(0, source_->Size() - offset);
  if (!source_->Seek(offset)) SetError(kErrInputRead);
}

void ForeignFile::BeginWrite() {
  CheckSize();
  if (ErrorCode()) return;
  WriteHeader();
}

bool ForeignFile::Refill() {
  if (remaining_ <= 0) {
    SetError(kErrEndOfInput);
    return false;
  }
  // remaining_ counts the source bytes not yet buffered. Asking for no more than that makes any
  // shorter result a real failure.
  const int64_t n = std::min(kBufferSize, remaining_);
  const int64_t got = source_ ? source_->Read(buffer_.data(), n) : -1;
  if (got != n) {
    // A file that shrank under the read is as broken as a failed read.
    SetError(got < 0 ? kErrInputRead : kErrEndOfInput);
    remaining_ = 0;
    return false;
  }
  remaining_ -= n;
  position_ = 0;
  last_ = n - 1;
  return true;
}

uint8_t ForeignFile::GetByte() {
  // Callers may read several fields and test the error once afterwards, since the zeros returned
  // here are harmless until stored.
  if (ErrorCode()) return 0;
  if (position_ > last_ && !Refill()) return 0;
  return buffer_[static_cast<size_t>(position_++)];
}

uint16_t ForeignFile::GetInt16() {
  // Two statements fix the order of the reads; within one expression the compiler could choose
  // either byte first.
  const uint16_t lo = GetByte();
  const uint16_t hi = GetByte();
  return static_cast<uint16_t>(lo | hi << 8);
}

uint32_t ForeignFile::GetInt32() {
  const uint32_t lo = GetInt16();
  const uint32_t hi = GetInt16();
  return lo | hi << 16;
}

void ForeignFile::Skip(int64_t n) {
  if (ErrorCode() || n <= 0) return;
  if (n > Remaining()) {
    position_ = last_ + 1;
    remaining_ = 0;
    SetError(kErrEndOfInput);
    return;
  }
  const int64_t buffered = last_ - position_ + 1;
  if (n <= buffered) {
    position_ += n;
    return;
  }
  // The buffered bytes are used up first and the rest is a seek. With 10 bytes buffered, skipping
  // 50 moves the source 40 bytes on.
  n -= buffered;
  position_ = last_ + 1;
  // Whole buffers are passed over with a seek.
  const int64_t at = source_->Size() - remaining_;
  if (!source_->Seek(at + n)) {
    SetError(kErrInputRead);
    return;
  }
  remaining_ -= n;
}

void ForeignFile::PutWord(uint16_t w) {
  PutByte(static_cast<uint8_t>(w & 0xFF));
  PutByte(static_cast<uint8_t>(w >> 8));
}

void ForeignFile::PutDouble(double v) {
  uint8_t bytes[8];
  std::memcpy(bytes, &v, 8);
  for (uint8_t b : bytes) PutByte(b);
}

void ForeignFile::WriteDate(int obs, const ForeignPos& position) {
  workfile* page = target_.Page();
  // Without a page the text is the observation number counted from 1.
  WriteText(page ? page->ObsText(obs).str() : std::to_string(obs + 1), position);
}

void ForeignFile::StoreNumber(double value, ForeignPos p) {
  if (ErrorCode()) return;
  target_.MapRead(p);
  if (!target_.IsDataCell(p)) return;
  received_[static_cast<size_t>(p.column)] = 1;
  stored_ = true;
  target_.StoreNumber(value, p);
}

void ForeignFile::StoreNumberText(double value, const std::string& text, ForeignPos p) {
  if (ErrorCode() || p.column < 0 || p.column >= columns_) return;
  if (target_.IsNameCell(p, options_)) {
    StoreName(text, p);
    return;
  }
  target_.MapRead(p);
  if (!target_.IsDataCell(p)) return;
  received_[static_cast<size_t>(p.column)] = 1;
  stored_ = true;
  target_.StoreNumberText(value, text, p);
}

void ForeignFile::StoreText(const std::string& text, ForeignPos p) {
  if (ErrorCode() || p.column < 0 || p.column >= columns_) return;
  if (target_.IsNameCell(p, options_)) {
    StoreName(text, p);
    return;
  }
  target_.MapRead(p);
  if (!target_.IsDataCell(p)) return;
  received_[static_cast<size_t>(p.column)] = 1;
  stored_ = true;
  target_.StoreText(text, p);
}

void ForeignFile::StoreName(const std::string& text, const ForeignPos& p) {
  if (options_.nameLines == 0 || !options_.namesInFile) return;
  // The first entry for a column wins: once a name or a value has arrived, a later name cell is
  // ignored.
  if (p.column < 0 || p.column >= columns_ || received_[static_cast<size_t>(p.column)]) return;
  if (!target_.IsNameCell(p, options_)) return;
  received_[static_cast<size_t>(p.column)] = 1;
  stored_ = true;
  // An object name from the cell: letters, digits, '_' and '$', starting with a letter or '_'.
  std::string name;
  // Each run of other characters becomes one '_', and trailing ones are cut: "gdp (real)" gives
  // GDP_REAL. A leading digit gets a prefix, so "2020 q1" gives _2020_Q1.
  for (char c : strip_quotes(text)) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '_' || c == '$') name += static_cast<char>(std::toupper(u));
    else if (!name.empty() && name.back() != '_') name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) name = "_" + name;
  if (name.empty()) return;
  target_.SetName(name, p);
}

void ForeignFile::ReadAll() {
  BeginRead(0);
  // Cells the file doesn't mention stay NA.
  target_.Fill(dNA);
  if (ErrorCode()) return;
  if (options_.report) options_.WriteReport(report_);
  // Measured after BeginRead, so the progress covers only the part of the file that is really
  // read.
  const int64_t total = std::max<int64_t>(1, Remaining());
  // Progress and the break check come every tenth of the input, or every hundredth above 1000000
  // bytes: 500000 bytes give steps of 50000, 2000000 give 20000.
  int64_t step = std::max<int64_t>(1, total <= 1000000 ? total / 10 : total / 100);
  int64_t threshold = total - step;
  while (!ErrorCode()) {
    if (Remaining() < threshold) {
      show_status_message(vstring("Reading file: " + std::to_string(static_cast<int>(Remaining() * 100.0 / total)) +
                                  "% remaining"));
      if (CheckBreak()) break;
      threshold = threshold < step ? 0 : threshold - step;
    }
    if (ReadNext()) break;
  }
  show_status_message(vstring());
}

void ForeignFile::WriteAll() {
  BeginWrite();
  if (ErrorCode()) return;
  // At least 1, so the percentage below never divides by zero; with no cells the test before
  // WriteCell decides about position 0.
  const int64_t count = std::max<int64_t>(1, target_.CellCount(options_));
  int64_t step = count / 10;
  // Large writes report more often: 1000000 cells give a step of 10000 instead of 100000.
  if (count > 500000) step /= 10;
  step = std::max<int64_t>(1, step);
  for (int64_t i = 0; i < count && !ErrorCode(); ++i) {
    if (i % step == 0) {
      show_status_message(vstring("Writing file: " + std::to_string((count - i) * 100 / count) + "% remaining"));
      if (CheckBreak()) break;
    }
    const ForeignPos p = target_.MapWrite(i, options_);
    if (target_.IsDataCell(p) || target_.IsHeaderCell(p, options_)) target_.WriteCell(*this, p, options_);
  }
  // The trailer closes only a file whose cells were written without an error.
  if (!ErrorCode()) WriteTrailer();
  show_status_message(vstring());
}
