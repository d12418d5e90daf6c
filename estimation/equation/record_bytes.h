#pragma once
// Positional byte encoding of the estimation records: little helpers that append fixed-width
// fields and length-prefixed texts, and a reader that bounds every field and count by the bytes
// left, so a truncated or corrupt block reads as a failure rather than past its end.
#include <cstdint>
#include <cstring>
#include <string>

namespace record_bytes {

inline constexpr uint32_t kMaxCount = 1u << 24;  // far beyond any record; guards allocations

class Writer {
public:
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void I32(int32_t v) { Raw(&v, sizeof v); }
  void I64(int64_t v) { Raw(&v, sizeof v); }
  void F64(double v) { Raw(&v, sizeof v); }
  void Text(const std::string& s) {
    I32(static_cast<int32_t>(s.size()));
    out_ += s;
  }
  std::string Take() { return std::move(out_); }

private:
  void Raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
  std::string out_;
};

class Reader {
public:
  explicit Reader(const std::string& in) : in_(in) {}
  bool ok = true;
  uint8_t U8() {
    uint8_t v = 0;
    Raw(&v, 1);
    return v;
  }
  int32_t I32() {
    int32_t v = 0;
    Raw(&v, sizeof v);
    return v;
  }
  int64_t I64() {
    int64_t v = 0;
    Raw(&v, sizeof v);
    return v;
  }
  double F64() {
    double v = 0;
    Raw(&v, sizeof v);
    return v;
  }
  // A count that the remaining bytes can hold at elementBytes each.
  uint32_t Count(size_t elementBytes) {
    const int32_t n = I32();
    if (!ok || n < 0 || static_cast<uint32_t>(n) > kMaxCount || static_cast<size_t>(n) * elementBytes > Left()) {
      ok = false;
      return 0;
    }
    return static_cast<uint32_t>(n);
  }
  std::string Text() {
    const uint32_t n = Count(1);
    if (!ok) return {};
    std::string s = in_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  bool AtEnd() const { return pos_ == in_.size(); }
  size_t Remaining() const { return Left(); }

private:
  size_t Left() const { return in_.size() - pos_; }
  void Raw(void* p, size_t n) {
    if (!ok || Left() < n) {
      ok = false;
      return;
    }
    std::memcpy(p, in_.data() + pos_, n);
    pos_ += n;
  }
  const std::string& in_;
  size_t pos_ = 0;
};

}  // namespace record_bytes
