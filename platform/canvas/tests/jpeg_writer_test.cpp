/*
 * Writes small images as JPEG files and reads them back with libjpeg itself, so size, density and
 * colour are judged by a decoder independent of the writer. Pixels are compared with a tolerance
 * because JPEG is lossy. The refusal cases expect a plain false from the writer.
 */
#include "platform/canvas/jpeg_writer.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The process id in the name keeps test runs going on at the same time from overwriting each
// other's files.
std::string temp_file(const char* name) {
  return (std::filesystem::temp_directory_path() / ("tabrix-jpeg-" + std::to_string(::getpid()) + "-" + name)).string();
}

// What a JPEG reader sees: size, components, density and the decoded RGB pixels.
struct Decoded {
  int width = 0, height = 0, components = 0, densityUnit = 0, xDensity = 0;
  std::vector<std::uint8_t> rgb;
};

// False means only that the file could not be opened: libjpeg's standard error handler ends the
// process on a fatal decoding error.
bool decode(const std::string& path, Decoded* out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  jpeg_decompress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  jpeg_read_header(&info, TRUE);
  // Has to come after the header is read, which sets a default, and before decompression starts.
  // The buffer below counts on three bytes per pixel.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out->width = static_cast<int>(info.output_width);
  out->height = static_cast<int>(info.output_height);
  out->components = info.output_components;
  out->densityUnit = info.density_unit;
  out->xDensity = info.X_density;
  out->rgb.resize(static_cast<size_t>(out->width) * out->height * 3);
  while (info.output_scanline < info.output_height) {
    // Reading a row advances output_scanline, so the target address is worked out anew for each
    // pass.
    JSAMPROW row = &out->rgb[static_cast<size_t>(info.output_scanline) * out->width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(f);
  return true;
}

// A picture of red on top and blue below survives the round trip within JPEG's loss.
TEST(JpegWriter, WritesTheImageAReaderDecodes) {
  canvas::Image img;
  img.width = 32;
  img.height = 16;
  img.rgba.resize(32 * 16 * 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      std::uint8_t* p = &img.rgba[static_cast<size_t>(y * 32 + x) * 4];
      p[0] = y < 8 ? 255 : 0;
      p[1] = 0;
      p[2] = y < 8 ? 0 : 255;
      p[3] = 255;
    }
  const std::string path = temp_file("two.jpg");
  ASSERT_TRUE(canvas::write_jpeg_file(path, img, 95, 150));
  Decoded d;
  ASSERT_TRUE(decode(path, &d));
  EXPECT_EQ(d.width, 32);
  EXPECT_EQ(d.height, 16);
  EXPECT_EQ(d.components, 3);
  EXPECT_EQ(d.densityUnit, 1);
  EXPECT_EQ(d.xDensity, 150);
  const auto at = [&](int x, int y, int c) { return static_cast<int>(d.rgb[static_cast<size_t>(y * 32 + x) * 3 + c]); };
  // Rows 2 and 13 lie well away from the colour edge at row 8, where compression blurs the most.
  EXPECT_NEAR(at(16, 2, 0), 255, 12);
  EXPECT_NEAR(at(16, 2, 2), 0, 12);
  EXPECT_NEAR(at(16, 13, 0), 0, 12);
  EXPECT_NEAR(at(16, 13, 2), 255, 12);
  std::filesystem::remove(path);
}

// Three refusals: an image without size, a 4 × 4 image with 8 bytes where 4 * 4 * 4 = 64 are
// needed, and a valid image whose target directory does not exist.
TEST(JpegWriter, RefusesWhatItCannotWrite) {
  canvas::Image empty;
  EXPECT_FALSE(canvas::write_jpeg_file(temp_file("empty.jpg"), empty, 90, 96));
  canvas::Image shortBuffer;
  shortBuffer.width = shortBuffer.height = 4;
  shortBuffer.rgba.resize(8);
  EXPECT_FALSE(canvas::write_jpeg_file(temp_file("short.jpg"), shortBuffer, 90, 96));
  canvas::Image one;
  one.width = one.height = 1;
  one.rgba = {0, 0, 0, 255};
  EXPECT_FALSE(canvas::write_jpeg_file(temp_file("missing") + "/x.jpg", one, 90, 96));
}

}  // namespace
