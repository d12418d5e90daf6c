#pragma once
// A baseline JPEG file of an RGBA picture, through libjpeg. JPEG has no transparency: the
// picture's alpha is ignored, so callers composite it first.
#include <string>

#include "platform/canvas/canvas.h"

namespace canvas {

// Writes image (rows from the top) at the given quality (1 to 100) and records dotsPerInch in
// the JFIF header; false when the file cannot be written or the size does not fit a JPEG.
bool write_jpeg_file(const std::string& path, const Image& image, int quality, int dotsPerInch);

}  // namespace canvas
