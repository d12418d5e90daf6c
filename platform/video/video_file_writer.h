#pragma once
// A video file written picture by picture through the system's FFmpeg libraries: the container
// follows the file name (an MPEG program stream when the name names none), the encoder is the
// container's default video encoder, and every picture is a key frame.
#include <cstdint>
#include <memory>
#include <string>

namespace video {

class VideoFileWriter {
public:
  VideoFileWriter();
  ~VideoFileWriter();
  VideoFileWriter(const VideoFileWriter&) = delete;
  VideoFileWriter& operator=(const VideoFileWriter&) = delete;

  // Creates the file for pictures of width x height pixels (each rounded down to an even number)
  // shown at 100 / delay pictures per second (delay in hundredths of a second, 1 ... 100).
  // False with Error() set on failure; nothing is left open then.
  bool Open(const std::string& path, int width, int height, int delay);
  // Encodes one picture of the width and height given to Open, as 8-bit RGBA rows from the top
  // (rows of that width; the odd last column or row of an odd size is dropped).
  bool AddPicture(const std::uint8_t* rgba, int width, int height);
  // Flushes the encoder, writes the trailer and closes the file.
  bool Close();

  bool IsOpen() const;
  // Pictures per second of the file (the encoder's time base is its inverse).
  int Rate() const { return rate_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The message of the last failure: what failed, then FFmpeg's own text.
  const std::string& Error() const { return error_; }
  // The encoder FFmpeg chose ("h264", "mpeg4", ...), once open.
  std::string CodecName() const;

private:
  struct Streams;
  bool Fail(const std::string& what, int code = 0);
  bool Drain();
  void Release();

  std::unique_ptr<Streams> s_;
  int rate_ = 0, width_ = 0, height_ = 0;
  long long nextPts_ = 0;
  std::string error_;
};

// The planar YUV 4:2:0 picture of RGBA pixels (BT.601 studio range, chroma the mean of each
// 2 x 2 block, the last column or row standing in beyond an odd edge), into planes with the
// given line sizes.
void rgba_to_yuv420(const std::uint8_t* rgba, int rgbaStride, int width, int height, std::uint8_t* y, int yStride,
                    std::uint8_t* u, int uStride, std::uint8_t* v, int vStride);

}  // namespace video
