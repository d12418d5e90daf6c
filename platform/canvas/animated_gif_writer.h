#pragma once
// An animated GIF file written frame by frame: each frame is a full picture reduced to at most
// 255 colours of its own, so that colour index 0 stays free for the transparent entry, and the
// file loops forever when the frames have a delay.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace canvas {

class AnimatedGifWriter {
public:
  AnimatedGifWriter() = default;
  AnimatedGifWriter(const AnimatedGifWriter&) = delete;
  AnimatedGifWriter& operator=(const AnimatedGifWriter&) = delete;
  ~AnimatedGifWriter();

  // Creates the file and writes its header (with the looping extension when delay is not 0);
  // false when the file cannot be created or the size does not fit a GIF.
  bool Open(const std::string& path, int width, int height, int delay);
  // Appends a frame of width x height RGBA pixels (rows from the top) shown for delay
  // hundredths of a second. The pixels are reduced in place to at most 255 colours (an octree:
  // the least populated deepest leaves fold into their parents); a picture with no more keeps
  // its colours exactly. False when no file is open or the
  // size differs from the file's.
  bool AddFrame(std::uint8_t* rgba, int width, int height, int delay);
  // Writes the trailer and closes the file; false when no file is open or writing failed.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }

private:
  void WriteFrameIndices();
  void Put16(int value);

  std::FILE* file_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> indices_;
  std::vector<std::uint8_t> palette_;  // 256 entries of red, green, blue
};

}  // namespace canvas
