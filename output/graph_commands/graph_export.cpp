/*
 * Draws a graph on a canvas of the wanted format and stores the result in a file or a pixel
 * buffer. A file export settles the size in inches, opens a staged temporary file, converts the
 * size to device units, draws, completes the temporary file and commits it over the target. PNG,
 * SVG and PDF canvases are opened on the temporary file itself, while BMP, GIF and JPEG are drawn
 * in memory, put over white and then encoded. draw_on returns nothing, so its callers must look at
 * the thread's error state after it.
 */
#include "output/graph_commands/graph_export.h"

#include <zlib.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/files/staged_file.h"
#include "output/graph/core/graph.h"
#include "output/graph/render/graph_dc.h"
#include "output/graph/render/postscript_writer.h"
#include "platform/canvas/animated_gif_writer.h"
#include "platform/canvas/cairo_canvas.h"
#include "platform/canvas/jpeg_writer.h"
#include "platform/canvas/metafile_canvas.h"

namespace {

// Serves SVG as well as EMF and WMF: a width of 5 inches becomes 480 units.
constexpr double kMetafileUnitsPerInch = 96;
// For PDF and EPS: 5 inches become 3600 units, fine enough that cutting to whole units hardly
// shows.
constexpr double kVectorUnitsPerInch = 720;
constexpr int kJpegQuality = 90;

// Moves the finished temporary file over the target; on failure the temporary file is removed
// and error 1717 names the target.
bool commit_file(tabrix::common::StagedFile& staged, const std::string& path) {
  if (staged.commit()) return true;
  SetErrorText(kErrGraphicsFile, vstring(), vstring(path));
  return false;
}

// Drops the temporary file. An error left by the drawing is kept, and the file error is set only
// when none is pending.
void fail_file(tabrix::common::StagedFile& staged, const std::string& path) {
  staged.abandon();
  if (!ErrorCode()) SetErrorText(kErrGraphicsFile, vstring(), vstring(path));
}

// Most significant byte first, the order PNG uses for its integers: 9 gives 00 00 00 09.
void put_be32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Adds the physical pixel size (dots per inch) to a PNG file after its header chunk.
bool add_png_resolution(const std::string& path, int dpi) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  // The header chunk takes 25 bytes: length 4, type 4, data 13 and checksum 4.
  constexpr size_t kAfterHeader = 8 + 25;  // signature, IHDR chunk
  // The type name stands at offset 12, after the 8-byte signature and the 4-byte length.
  if (bytes.size() < kAfterHeader || bytes.compare(12, 4, "IHDR") != 0) return false;
  std::string chunk;
  // The length counts the data alone, two 4-byte numbers and the unit byte, without type or
  // checksum.
  put_be32(chunk, 9);
  std::string body = "pHYs";
  // One inch is 0.0254 metres, so 300 dpi gives 11811 pixels per metre.
  const auto perMetre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
  put_be32(body, perMetre);
  put_be32(body, perMetre);
  body.push_back(1);  // unit: metre
  chunk += body;
  // The checksum covers type and data but not the length, which is why body is built apart from
  // chunk.
  put_be32(chunk, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                   static_cast<uInt>(body.size()))));
  // PNG wants this chunk before the image data; right after the header satisfies that.
  bytes.insert(kAfterHeader, chunk);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Least significant byte first, the order BMP uses: 54 in four bytes gives 36 00 00 00 in
// hexadecimal.
void put_le(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Bitmaps other than PNG have no transparency (GIF's would need one exact colour): the picture
// is composited over white.
void composite_over_white(canvas::Image* img) {
  // The formula takes colours that are not premultiplied by alpha. Alpha 0 gives 255, alpha 255
  // leaves the channel unchanged, and black at alpha 128 gives 255 * 127 / 255 = 127.
  for (size_t p = 0; p + 3 < img->rgba.size(); p += 4) {
    const int a = img->rgba[p + 3];
    for (size_t c = 0; c < 3; ++c)
      img->rgba[p + c] = static_cast<std::uint8_t>((img->rgba[p + c] * a + 255 * (255 - a)) / 255);
    img->rgba[p + 3] = 255;
  }
}

// A 24-bit bottom-up BMP of an opaque RGBA image.
bool write_bmp(const std::string& path, const canvas::Image& img, int dpi) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(img.width) * 3 + 3) & ~3u;
  const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(img.height);
  std::string s = "BM";
  // 54 is the 14-byte file header plus the 40-byte information header. As there is no palette, it
  // is also the offset of the pixels, written again below.
  put_le(s, 54 + imageBytes, 4);
  put_le(s, 0, 4);
  put_le(s, 54, 4);
  put_le(s, 40, 4);
  put_le(s, static_cast<std::uint32_t>(img.width), 4);
  // A positive height declares the rows bottom-up, so the loop below must start at the last row.
  put_le(s, static_cast<std::uint32_t>(img.height), 4);
  put_le(s, 1, 2);
  put_le(s, 24, 2);
  put_le(s, 0, 4);
  put_le(s, imageBytes, 4);
  const auto perMetre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
  put_le(s, perMetre, 4);
  put_le(s, perMetre, 4);
  put_le(s, 0, 4);
  put_le(s, 0, 4);
  s.reserve(s.size() + imageBytes);
  for (int y = img.height - 1; y >= 0; --y) {
    const std::uint8_t* row = &img.rgba[static_cast<size_t>(y) * img.width * 4];
    for (int x = 0; x < img.width; ++x) {
      const std::uint8_t* p = row + 4 * x;
      // BMP stores blue, green, red. Alpha is dropped, so the image must have been made opaque
      // before.
      for (int c : {2, 1, 0}) s.push_back(static_cast<char>(p[c]));
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(img.width) * 3; pad < rowBytes; ++pad) s.push_back(0);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(s.data(), static_cast<std::streamsize>(s.size()));
  return static_cast<bool>(out);
}

// Draws the graph on a device over the canvas, of the given kind and device rectangle.
void draw_on(Graph& graph, canvas::Canvas* canvas, int kind, int width, int height, bool colour,
             PostScriptWriter* ps = nullptr) {
  // The device borrows the canvas and the PostScript writer, which stay with the caller.
  GraphDC dc;
  dc.SetKind(kind);
  dc.AttachDC(canvas, true);
  dc.SetColorMode(colour ? 1 : 0);
  dc.SetPostScript(ps);
  dc.SetRect({0, 0, width, height});
  // Invalidated before and after rendering, so that a layout made for another device is not used
  // here, nor this one afterwards.
  graph.Invalidate();
  graph.Render(&dc);
  // Both borrowed objects are released before the device goes out of scope.
  dc.SetPostScript(nullptr);
  dc.Detach();
  graph.Invalidate();
}

// A single-picture GIF: the animation writer with one frame and no delay.
bool write_gif(const std::string& path, canvas::Image& img) {
  canvas::AnimatedGifWriter gif;
  if (!gif.Open(path, img.width, img.height, 0)) return false;
  const bool added = gif.AddFrame(img.rgba.data(), img.width, img.height, 0);
  // Close comes first in the condition so that it also runs when the frame could not be added.
  return gif.Close() && added;
}

// Handles the formats encoded from memory; for the other types it returns false.
bool write_bitmap(GraphFileType type, const std::string& path, canvas::Image& img, int dpi) {
  switch (type) {
    case GraphFileType::Bmp: return write_bmp(path, img, dpi);
    case GraphFileType::Gif: return write_gif(path, img);
    case GraphFileType::Jpeg: return canvas::write_jpeg_file(path, img, kJpegQuality, dpi);
    default: return false;
  }
}

int device_kind(GraphFileType type) {
  switch (type) {
    case GraphFileType::Gif: return GraphDC::kGif;
    case GraphFileType::Jpeg: return GraphDC::kJpeg;
    default: return GraphDC::kBmp;
  }
}

// Turns inches into whole pixels, rounding down: 6.5 inches at 300 dpi give 1950. W and H are
// written only on success.
bool bitmap_size(const GraphExportOptions& o, double w, double h, int* W, int* H) {
  const double pw = std::floor(o.dpi * w), ph = std::floor(o.dpi * h);
  // The pixel count and the 4-byte buffer must fit comfortably in memory and in int.
  if (!(pw >= 1 && ph >= 1) || pw * ph * 4 > static_cast<double>(std::numeric_limits<int>::max())) {
    SetError(kErrRenderTooLarge);
    return false;
  }
  *W = static_cast<int>(pw);
  *H = static_cast<int>(ph);
  return true;
}

}  // namespace

bool graph_file_type_from_name(const std::string& word, GraphFileType* type) {
  std::string w;
  // The cast to unsigned char matters because tolower is undefined for negative char values other
  // than EOF.
  for (char c : word) w.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (!w.empty() && w[0] == '.') w.erase(0, 1);
  static const struct {
    const char* name;
    GraphFileType type;
  } kNames[] = {{"png", GraphFileType::Png}, {"bmp", GraphFileType::Bmp},   {"svg", GraphFileType::Svg},
                {"emf", GraphFileType::Emf}, {"wmf", GraphFileType::Wmf},   {"pdf", GraphFileType::Pdf},
                {"eps", GraphFileType::Eps}, {"ps", GraphFileType::Eps},    {"jpg", GraphFileType::Jpeg},
                {"jpeg", GraphFileType::Jpeg}, {"gif", GraphFileType::Gif}};
  // On no match the caller's type stays untouched.
  for (const auto& n : kNames) {
    if (w == n.name) {
      *type = n.type;
      return true;
    }
  }
  return false;
}

const char* graph_file_extension(GraphFileType type) {
  switch (type) {
    case GraphFileType::Png: return ".png";
    case GraphFileType::Bmp: return ".bmp";
    case GraphFileType::Svg: return ".svg";
    case GraphFileType::Pdf: return ".pdf";
    case GraphFileType::Eps: return ".eps";
    case GraphFileType::Jpeg: return ".jpg";
    case GraphFileType::Gif: return ".gif";
    case GraphFileType::Emf: return ".emf";
    case GraphFileType::Wmf: return ".wmf";
  }
  // A type added to the enumeration without a case above would end here with an empty extension.
  return "";
}

void graph_export_size(Graph& graph, double* width, double* height, bool limit) {
  int w = 0, h = 0;
  graph.MeasureExtent(&w, &h, true);
  graph.Invalidate();
  double wi = w / static_cast<double>(kUnitsPerInch), hi = h / static_cast<double>(kUnitsPerInch);
  // Written as a negation so that NaN is caught as well as zero; the frame size plus one inch then
  // stands in for the measured extent.
  if (!(wi > 0) || !(hi > 0)) {
    wi = graph.FrameWidthInches() + 1;
    hi = graph.FrameHeightInches() + 1;
  }
  // Width goes first and height second: 15 by 30 becomes 7.5 by 15, then 4.75 by 9.5. The second
  // step only shrinks the width, so the first limit still holds.
  if (limit && wi > 7.5) {
    hi *= 7.5 / wi;
    wi = 7.5;
  }
  if (limit && hi > 9.5) {
    wi *= 9.5 / hi;
    hi = 9.5;
  }
  *width = wi;
  *height = hi;
}

bool export_graph(Graph& graph, const std::string& path, GraphFileType type, const GraphExportOptions& options) {
  if (ErrorCode()) return false;
  if (path.empty()) {
    SetErrorText(kErrGraphicsFile, vstring(), vstring(path));
    return false;
  }
  double w = options.width, h = options.height;
  // One missing side replaces both, so a width given without a height is not used.
  if (w <= 0 || h <= 0) graph_export_size(graph, &w, &h, true);
  tabrix::common::StagedFile staged;
  if (!staged.open(path, tabrix::common::FileAccess::LikeTarget)) {
    SetErrorText(kErrGraphicsFile, vstring(), vstring(path));
    return false;
  }
  // The writers below get this temporary path; the target's own name serves only for the commit
  // and for error texts.
  const std::string& temporary = staged.path();

  switch (type) {
    case GraphFileType::Png:
    case GraphFileType::Bmp:
    case GraphFileType::Gif:
    case GraphFileType::Jpeg: {
      int W = 0, H = 0;
      if (!bitmap_size(options, w, h, &W, &H)) return false;
      if (type == GraphFileType::Png) {
        auto c = canvas::CairoCanvas::CreateFile(canvas::SurfaceFormat::Png, temporary, W, H, options.dpi);
        if (!c) {
          fail_file(staged, path);
          return false;
        }
        draw_on(graph, c.get(), GraphDC::kPng, W, H, options.colour);
        // The order matters: Finish must complete the PNG before add_png_resolution reads it back
        // and rewrites it. A pending error skips both.
        if (ErrorCode() || !c->Finish() || !add_png_resolution(temporary, options.dpi)) {
          fail_file(staged, path);
          return false;
        }
      } else {
        auto c = canvas::CairoCanvas::CreateImage(W, H, options.dpi);
        if (!c) {
          SetError(kErrRenderTooLarge);
          return false;
        }
        draw_on(graph, c.get(), device_kind(type), W, H, options.colour);
        if (ErrorCode()) {
          fail_file(staged, path);
          return false;
        }
        canvas::Image img = c->ToImage();
        // Must come before the encoding, since the encoder for BMP ignores alpha.
        composite_over_white(&img);
        if (!write_bitmap(type, temporary, img, options.dpi)) {
          fail_file(staged, path);
          return false;
        }
      }
      return commit_file(staged, path);
    }
    case GraphFileType::Svg:
    case GraphFileType::Pdf: {
      const bool svg = type == GraphFileType::Svg;
      // The same unit sets the canvas size and its resolution, so the drawing keeps its size in
      // inches.
      const double unit = svg ? kMetafileUnitsPerInch : kVectorUnitsPerInch;
      const int W = static_cast<int>(unit * w), H = static_cast<int>(unit * h);
      auto c = canvas::CairoCanvas::CreateFile(svg ? canvas::SurfaceFormat::Svg : canvas::SurfaceFormat::Pdf, temporary,
                                               W, H, unit);
      if (!c) {
        fail_file(staged, path);
        return false;
      }
      // SVG is drawn with the device kind of an enhanced metafile.
      draw_on(graph, c.get(), svg ? GraphDC::kEnhancedMetafile : GraphDC::kPdf, W, H, options.colour);
      if (ErrorCode() || !c->Finish()) {
        fail_file(staged, path);
        return false;
      }
      return commit_file(staged, path);
    }
    case GraphFileType::Emf:
    case GraphFileType::Wmf: {
      const bool emf = type == GraphFileType::Emf;
      const int W = static_cast<int>(kMetafileUnitsPerInch * w), H = static_cast<int>(kMetafileUnitsPerInch * h);
      canvas::MetafileCanvas c(emf ? canvas::MetafileFormat::Emf : canvas::MetafileFormat::Wmf, W, H,
                               kMetafileUnitsPerInch);
      draw_on(graph, &c, emf ? GraphDC::kEnhancedMetafile : GraphDC::kWindowsMetafile, W, H, options.colour);
      // The temporary file is filled only here, after the drawing, so an error while drawing skips
      // the writing altogether.
      if (ErrorCode() || !c.WriteFile(temporary)) {
        fail_file(staged, path);
        return false;
      }
      return commit_file(staged, path);
    }
    case GraphFileType::Eps: {
      PostScriptWriter ps;
      // Size, orientation and bounding box choice are set before Open, as the prologue calls below
      // depend on them.
      ps.widthInches = w;
      ps.heightInches = h;
      ps.landscape = options.landscape;
      ps.withBoundingBox = options.boundingBox;
      if (ps.Open(temporary) != 1) {
        fail_file(staged, path);
        return false;
      }
      ps.InitBuffer();
      ps.SetPage();
      if (options.boundingBox) ps.WriteBoundingBox();
      ps.WriteHeader();
      ps.WriteOrientation();
      ps.WriteScale();
      // Text is measured on an off-screen canvas at the page's resolution.
      auto measure = canvas::CairoCanvas::CreateImage(1, 1, kVectorUnitsPerInch);
      // The drawing goes out through the writer. The one-pixel canvas serves for measuring only,
      // so the device rectangle may be far larger than it.
      draw_on(graph, measure.get(), GraphDC::kPostScript, static_cast<int>(kVectorUnitsPerInch * w),
              static_cast<int>(kVectorUnitsPerInch * h), options.colour, &ps);
      ps.WriteTrailer();
      // Tested only after the trailer: an error from the drawing or the writer discards the
      // finished temporary file.
      if (ErrorCode()) {
        fail_file(staged, path);
        return false;
      }
      return commit_file(staged, path);
    }
  }
  return false;
}

bool render_graph_image(Graph& graph, int width, int height, double dpi, bool colour, std::vector<std::uint8_t>* rgba) {
  // The same limit as for bitmap files, again computed in double so that large sizes cannot
  // overflow.
  if (width <= 0 || height <= 0 || static_cast<double>(width) * height * 4 > std::numeric_limits<int>::max()) {
    SetError(kErrRenderTooLarge);
    return false;
  }
  auto c = canvas::CairoCanvas::CreateImage(width, height, dpi);
  if (!c) {
    SetError(kErrRenderTooLarge);
    return false;
  }
  // Drawn as for a BMP but not put over white, so the buffer keeps the alpha the canvas delivers.
  draw_on(graph, c.get(), GraphDC::kBmp, width, height, colour);
  // On an error the caller's buffer keeps its former content.
  if (ErrorCode()) return false;
  *rgba = c->ToImage().rgba;
  return true;
}
