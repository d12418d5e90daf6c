/*
 * Encodes an RGBA picture as a JPEG, one scanline at a time, leaving out the alpha byte of each
 * pixel. Size checks come before the file is opened. After setjmp, a fatal libjpeg error jumps to
 * a single branch that frees the compressor and closes the file. Success needs both an unset
 * stream error flag and a successful close.
 */
#include "platform/canvas/jpeg_writer.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace canvas {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the writer, which then cleans up and fails.
struct ErrorManager {
  // Must stay the first member: on_fatal_error casts libjpeg's pointer to it back to the whole
  // struct.
  jpeg_error_mgr base;
  std::jmp_buf back;
};

void on_fatal_error(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->back, 1); }

void on_message(j_common_ptr) {}

}  // namespace

bool write_jpeg_file(const std::string& path, const Image& image, int quality, int dotsPerInch) {
  constexpr int kMaxSide = 65500;
  if (image.width <= 0 || image.height <= 0 || image.width > kMaxSide || image.height > kMaxSide ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
    return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = on_fatal_error;
  errors.base.output_message = on_message;
  // Declared before setjmp so that the jump back skips no destructor.
  std::vector<JSAMPLE> row(static_cast<size_t>(image.width) * 3);
  if (setjmp(errors.back)) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs in_color_space set first, and must precede the quality and density settings, which it
  // would otherwise reset.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  if (dotsPerInch > 0 && dotsPerInch <= 0xFFFF) {
    info.density_unit = 1;  // dots per inch
    info.X_density = info.Y_density = static_cast<UINT16>(dotsPerInch);
  }
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (info.next_scanline < info.image_height) {
    const std::uint8_t* from = &image.rgba[static_cast<size_t>(info.next_scanline) * image.width * 4];
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) row[static_cast<size_t>(3 * x + c)] = from[4 * x + c];
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  const bool written = std::ferror(file) == 0;
  // fclose is evaluated first, so the file is closed even after a write error.
  return std::fclose(file) == 0 && written;
}

}  // namespace canvas
