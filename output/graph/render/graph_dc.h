#pragma once
// The one drawing surface of every graph. Layout and drawing code calls it with integer device
// coordinates and never asks what it is writing to: the device sends each call to the PostScript
// writer (kind 4) or to its canvas (windows, bitmaps, metafile stand-ins and PDF pages), and
// measures text on that canvas. It can record the measurements of one pass and replay them in a
// second pass into a device that cannot measure.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "output/graph/render/postscript_writer.h"
#include "platform/canvas/canvas.h"

class GraphPen;
class GraphBrush;
class GraphFont;

// The window a window device draws into; the desktop host implements it for the graph windows it
// opens when a graph is presented (see CommandHost in lang/command/command_host.h).
class GraphDCWindow {
 public:
  virtual ~GraphDCWindow() = default;
  virtual DeviceRect ClientRect() const = 0;
};

class GraphDC {
 public:
  enum Kind {
    kNoOutput = 0,
    kWindow = 1,
    kEnhancedMetafile = 2,
    kWindowsMetafile = 3,
    kPostScript = 4,
    kBmp = 5,
    kGif = 6,
    kJpeg = 7,
    kPng = 8,
    kPdf = 10,
  };
  enum MeasureMode { kMeasureOff = 0, kMeasureRecord = 1, kMeasureReplay = 2 };
  static constexpr int kMeasurementCapacity = 2500;
  static constexpr int kBackgroundModeTransparent = 1, kBackgroundModeOpaque = 2;

  GraphDC();
  explicit GraphDC(std::unique_ptr<canvas::Canvas> canvas);
  ~GraphDC();
  GraphDC(const GraphDC&) = delete;
  GraphDC& operator=(const GraphDC&) = delete;

  // Lifetime and attachment.
  void SetWindow(GraphDCWindow* window, int colorMode);
  void AttachHdc(std::unique_ptr<canvas::Canvas> canvas);  // the device owns it
  void AttachDC(canvas::Canvas* canvas, bool detachFirst);  // borrowed
  void Detach();
  canvas::Canvas* Canvas() const { return canvas_; }
  bool IsDrawEnabled() const { return drawEnabled_; }
  void SetDrawEnabled(bool on) { drawEnabled_ = on; }

  int Kind() const { return kind_; }
  void SetKind(int kind) { kind_ = kind; }
  int ColorMode() const { return colorMode_; }
  void SetColorMode(int mode) { colorMode_ = mode; }
  const DeviceRect& Rect() const { return rect_; }
  void SetRect(const DeviceRect& r) { rect_ = r; }
  PostScriptWriter* PostScript() const { return ps_; }
  void SetPostScript(PostScriptWriter* ps) { ps_ = ps; }

  // Measurement.
  int FixedResolution() const;
  int LogPixelsX();
  int LogPixelsY();
  void UpdateTextMetrics();
  // (width, height); recorded packed: width in the low 16 bits, height in the high 16 bits.
  std::pair<int, int> TextExtent(std::string_view text);
  int TextWidth(std::string_view text) { return TextExtent(text).first; }
  void BeginRecord();
  void BeginReplay();
  void EndMeasure();
  int MeasureModeNow() const { return measureMode_; }
  int lineHeight() const { return lineHeight_; }
  int digitWidth() const { return digitWidth_; }
  int avgCharWidth() const { return avgCharWidth_; }
  int externalLeading() const { return externalLeading_; }
  int internalLeading() const { return internalLeading_; }
  int descent() const { return descent_; }

  // Colours and state.
  std::uint32_t MapColor(std::uint32_t colour) const;
  int SetBkMode(int mode);

  // Drawing.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void MoveToXY(int a, int b, int swap) { swap ? MoveTo(b, a) : MoveTo(a, b); }
  void LineToXY(int a, int b, int swap) { swap ? LineTo(b, a) : LineTo(a, b); }
  int CurrentX() const { return curX_; }
  int CurrentY() const { return curY_; }
  void Rectangle(int l, int t, int r, int b);
  void Ellipse(int l, int t, int r, int b);
  int Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2, double radius, double cx, double cy,
          double startAngle, double endAngle);
  void Polygon(const DevicePoint* points, int n);
  void FillPolygon(const DevicePoint* points, int n, std::uint32_t colour);
  void FillRect(const DeviceRect& rect, std::uint32_t colour, double alpha);
  void EraseRect(const DeviceRect& rect);
  void SetClip(int l, int t, int r, int b);
  void ClipRect(const DeviceRect& rect, int margin);
  void ResetClip();
  void FillBackground(std::uint32_t colour, int flags, const DeviceRect* inner);
  // Strokes the figures (each a polyline) with the selected pen as one path with bevel joins, so
  // that wide and transparent lines join cleanly.
  void StrokeFigures(const std::vector<std::vector<DevicePoint>>& figures);
  void GradientFill(const DeviceRect& rect, std::uint32_t colour, int alpha, bool lighterFirst, bool horizontal);

  // Pens, brushes, fonts and text colour.
  void SelectPen(GraphPen* pen);
  void SelectBrush(GraphBrush* brush);
  void SelectFont(GraphFont* font);
  void SetTextColor(std::uint32_t colour);
  void SelectBlackPen();
  void SelectGreyPen();
  void SelectDefaultPen();
  void SelectHollowBrush();
  void SelectWhiteBrush();
  // The system font, black, on a window device only.
  void SelectSystemFont();
  // Drops the selection of a record that is about to be destroyed by its owner.
  void ForgetPen(const GraphPen* pen);
  void ForgetBrush(const GraphBrush* brush);
  GraphPen* SelectedPen() const { return pen_; }
  GraphBrush* SelectedBrush() const { return brush_; }

  // Text placement.
  int TextOut(int x, int y, std::string_view text);
  void DrawText(std::string_view text, int x, int y, int anchor, double angle, double stretch);
  int DrawTabbedText(int x, int y, std::string_view text, int tabDigits, bool draw, int angle, int extra);
  int TabbedTextWidth(std::string_view text, int tabDigits) { return DrawTabbedText(0, 0, text, tabDigits, false, 0, 0); }
  long DrawSpreadText(int x, int y, std::string_view text, int tabDigits, int angle, double stretch);

  // The "Metafile Kern" program setting (default 1), registered by the application at start-up.
  static void SetMetafileKern(int value);
  static int MetafileKern();

 private:
  bool HasContext() const { return canvas_ != nullptr; }
  bool UsesAdvancedPen() const;
  bool UsesAdvancedBrush() const;
  // Takes the next recorded value in replay mode (false when there is none left).
  bool Replay(std::int32_t* value);
  void Record(std::int32_t value);
  void ApplyPenToCanvas();
  void ApplyBrushToCanvas();
  void ApplyFontToCanvas(const GraphFont& font);
  void ReplacePen(GraphPen* pen);
  void ReplaceBrush(GraphBrush* brush);
  void CanvasText(int x, int y, std::string_view text);

  canvas::Canvas* canvas_ = nullptr;
  std::unique_ptr<canvas::Canvas> ownedCanvas_;
  int colorMode_ = 0;
  GraphDCWindow* window_ = nullptr;
  DeviceRect rect_;
  int lineHeight_ = 0, digitWidth_ = 0, avgCharWidth_ = 0, externalLeading_ = 0, internalLeading_ = 0, descent_ = 0;
  int measureMode_ = kMeasureOff;
  PostScriptWriter* ps_ = nullptr;
  int kind_ = kWindow;
  GraphPen* pen_ = nullptr;
  bool ownsPen_ = false;
  GraphBrush* brush_ = nullptr;
  bool ownsBrush_ = false;
  int curX_ = 0, curY_ = 0;
  bool clipActive_ = false;
  std::vector<std::int32_t> measurements_;
  int measureIndex_ = 0;
  bool drawEnabled_ = true;
  // What the canvas currently strokes and fills with (the stock selections have no record).
  canvas::Pen canvasPen_;
  canvas::Brush canvasBrush_;
  bool canvasBrushAdvanced_ = false;
  int backgroundMode_ = kBackgroundModeOpaque;
  int fontEscapement_ = 0;
};

// The device of the design's graph object model goes by this name too.
using GraphDevice = GraphDC;

// The field of text from *position up to the next tab or the end; on a tab sets *more = 1 and
// moves *position past it, else *more = 0.
std::string_view next_tab_field(std::string_view text, size_t* position, int* more);
