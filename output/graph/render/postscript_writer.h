#pragma once
// Writes one page of vector drawing as an Encapsulated PostScript file. Drawing is in device
// units of 1/720 inch with y growing downwards; the page set-up scales by 0.1 and flips y, so the
// device coordinates are written unchanged. Pen, fill and text colour are kept as ready-made
// command texts and emitted before each stroke or fill.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "output/graph/render/graph_font_description.h"

class GraphPen;

struct DeviceRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const DeviceRect&) const = default;
};

struct DevicePoint {
  int x = 0, y = 0;
  bool operator==(const DevicePoint&) const = default;
};

class PostScriptWriter {
 public:
  static constexpr size_t kBufferSize = 1000;

  PostScriptWriter();
  ~PostScriptWriter();
  PostScriptWriter(const PostScriptWriter&) = delete;
  PostScriptWriter& operator=(const PostScriptWriter&) = delete;

  // File and page.
  int Open(const std::string& path);
  int InitBuffer();
  void SetPage();
  void WriteBoundingBox();
  void WriteHeader();
  void WriteOrientation();
  void WriteScale();
  void WriteTrailer();
  int Write(std::string_view text);
  void GSave() { Write("gsave\n"); }
  void GRestore() { Write("grestore\n\n"); }

  // State.
  int SetPen(const GraphPen& pen);
  void SetFill(std::uint32_t colour, int hatch);
  void SetTextColour(std::uint32_t colour);
  void SetFont(const GraphFontDescription& description);
  void SetGreyPen();
  void SetBlackPen();
  void SetNoFill();
  void SetWhiteFill();

  // Drawing.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  // One stroke along all the points, so that a dash pattern runs on through the corners.
  void StrokePolyline(const std::vector<DevicePoint>& points);
  void FillRect(const DeviceRect& rect, std::uint32_t colour);
  void EraseRect(const DeviceRect& rect);
  void RectClip(int l, int t, int r, int b);
  void InitClip();
  void Rectangle(int l, int t, int r, int b);
  void Polygon(const DevicePoint* points, int n);
  void Ellipse(int l, int t, int r, int b);
  void EllipsePath(int l, int t, int r, int b);
  int Pie(double radius, double cx, double cy, double start, double end);
  int TextOut(int x, int y, std::string_view text);

  // Output settings, set before the page set-up.
  bool landscape = false;
  double widthInches = 0, heightInches = 0;
  double factorX = 1.0, factorY = 1.0;
  bool withBoundingBox = true;

  // Read-only views for the graph device and tests.
  bool NoLine() const { return noLine_; }
  bool NoFill() const { return noFill_; }
  int HatchStyle() const { return hatch_; }
  const GraphFontDescription& Font() const { return font_; }
  bool IsOpen() const { return file_ != nullptr; }

  // Number texts of the output.
  static std::string RealText(double v);        // up to 10 significant digits, "792." for whole values
  static std::string ColourCommand(std::uint32_t colour);

 private:
  void SelectFont();
  void DrawText(int x, int y, std::string_view text);
  void DefineHatch(int style);
  void FillWith(std::string_view procedure);
  void WritePenWidth();
  void Flush();

  std::FILE* file_ = nullptr;
  std::string pageHeightText_;
  double pageHeight_ = 0;
  std::string flipHeightText_;
  double flipHeight_ = 0;
  std::string scaleXText_, scaleYText_;
  double scaleX_ = 0, scaleY_ = 0;
  std::string penColour_, penWidth_;
  std::string penDash_;  // "setdash" of a dashed pen, else empty
  bool dashesWritten_ = false;
  bool noLine_ = false;
  std::string fillColour_;
  int hatch_ = -1;
  bool noFill_ = false;
  std::string textColour_;
  GraphFontDescription font_;
  std::string buffer_;
  bool buffered_ = false;
  bool flushEachWrite_ = false;
  bool ellipseProcDefined_ = false;
};
