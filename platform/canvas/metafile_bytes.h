#pragma once
// Little-endian byte building for the metafile writers, and the device-independent bitmap both
// formats embed for images.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/canvas/canvas.h"

namespace canvas {

class MetafileBytes {
 public:
  void U8(std::uint8_t v) { s_.push_back(static_cast<char>(v)); }
  void U16(std::uint16_t v) { Le(v, 2); }
  void I16(std::int16_t v) { Le(static_cast<std::uint16_t>(v), 2); }
  void U32(std::uint32_t v) { Le(v, 4); }
  void I32(std::int32_t v) { Le(static_cast<std::uint32_t>(v), 4); }
  void F32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  void Raw(const std::string& bytes) { s_ += bytes; }
  void PadTo(size_t multiple) {
    while (s_.size() % multiple) s_.push_back(0);
  }
  void PatchU32(size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  void PatchU16(size_t at, std::uint16_t v) {
    for (int i = 0; i < 2; ++i) s_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  size_t Size() const { return s_.size(); }
  const std::string& Str() const { return s_; }

 private:
  void Le(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  std::string s_;
};

// The 0x00BBGGRR colour word of both formats.
inline std::uint32_t MetafileColorRef(Color c) { return c.r | (c.g << 8) | (c.b << 16); }

// A 40-byte bitmap info header followed by 24-bit bottom-up rows, composited over white since
// metafile bitmaps carry no transparency.
inline std::string BottomUpDib24(const Image& image, size_t* headerBytes) {
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
  MetafileBytes b;
  b.U32(40);
  b.I32(image.width);
  b.I32(image.height);
  b.U16(1);
  b.U16(24);
  b.U32(0);  // uncompressed
  b.U32(rowBytes * static_cast<std::uint32_t>(image.height));
  b.I32(0);
  b.I32(0);
  b.U32(0);
  b.U32(0);
  *headerBytes = b.Size();
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint8_t* row = &image.rgba[static_cast<size_t>(y) * image.width * 4];
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = row + 4 * x;
      for (int c : {2, 1, 0}) b.U8(static_cast<std::uint8_t>((p[c] * p[3] + 255 * (255 - p[3])) / 255));
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(image.width) * 3; pad < rowBytes; ++pad) b.U8(0);
  }
  return b.Str();
}

}  // namespace canvas
