#pragma once
// The pen of one drawn graph line: turns a line style into a device pen, draws polylines point by
// point, dashes thin opaque lines itself (so dashes keep their length at any resolution), smooths
// polylines into splines and draws the element's symbol at each point.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "output/graph/objects/graph_symbol.h"
#include "output/graph/render/graph_pen.h"
#include "output/graph/render/postscript_writer.h"

class GraphDC;
class GraphDrawContext;

class GraphLine {
 public:
  static constexpr int kNoPattern = -1;

  // kDeviceDashes leaves every pattern to the device pen, also on thin opaque lines.
  enum Dashing { kSelfDashes, kDeviceDashes };

  // A line of explicit values in a graph. A pattern or symbol byte with bit 7 set means no line
  // or no symbol. gridRule lightens thin black dotted grid lines. Without colour the line is
  // black when its pattern is automatic, else the grey of its colour; its marker is grey.
  GraphLine(const GraphDrawContext* graph, std::uint32_t colour, int alpha, double widthPoints, int pattern,
            int symbolCode, int symbolSize, bool gridRule, std::uint32_t capFlags, int wideMode, bool setPen,
            Dashing dashing = kSelfDashes);
  // A line on a bare device, without a graph.
  GraphLine(GraphDC* device, std::uint32_t colour, int alpha, double widthPoints, int pattern, int symbolCode,
            int symbolSize, std::uint32_t capFlags, int wideMode, Dashing dashing = kSelfDashes);
  virtual ~GraphLine();
  GraphLine(const GraphLine&) = delete;
  GraphLine& operator=(const GraphLine&) = delete;

  virtual void SetPen(std::uint32_t colour, int alpha, int pattern, int symbolByte, std::uint32_t capFlags);
  virtual void MoveTo(int x, int y);
  virtual void LineTo(int x, int y);
  virtual void Point(int x, int y, std::string_view label, int obs, int labelPos, int labelKind);
  virtual void DashStep(int x, int y);
  virtual void ResetDash();
  virtual bool IsWide() const;

  void DrawSymbolAt(int x, int y, std::string_view label, int obs, int labelPos, int labelKind);
  void DrawSymbolAt(int x, int y, bool filled, int obs);
  // The smoothed segment (x0, y0)-(x1, y1); (xp, yp) and (xn, yn) are the neighbouring points,
  // below 1 when missing.
  void DrawSpline(int x0, int y0, int x1, int y1, int xp, int yp, int xn, int yn, std::string_view label,
                  bool keepAxis);
  void SetSwapXY(bool swap);

  GraphDC* device = nullptr;
  int dashLen = 0, gapLen = 0, dashKind = 0, dotLen = 0;
  float yRatio = 1;
  std::uint32_t colour = 0;
  std::uint32_t penStyle = 0;
  int dashCount = 0, gapLeft = 0, dashLeft = 0;
  bool penDown = true;
  int curX = 0, curY = 0;
  int lastSymbolX = -1, lastSymbolY = -1;
  GraphPen pen;
  std::unique_ptr<GraphSymbol> symbol;
  int pattern = kNoPattern;
  std::uint32_t lineColour = 0;
  bool showSymbols = false;
  int penWidth = 1;
  float widthPoints = 0;
  float widthScaled = 0;
  bool swapXY = false;
  bool geometric = false;
  double tension = 0;
  std::vector<double> dashArray;  // the dash lengths given to the device pen, in device units

 protected:
  const GraphDrawContext* graph_ = nullptr;
  Dashing dashing_ = kSelfDashes;
  void DrawLinePart(int x, int y) {
    if (pattern >= 0) LineTo(x, y);
  }
};

// A line collected into one path and stroked once, so that transparent and wide lines join
// cleanly. Layers draw lines in two passes (lines, then symbols) and call DrawPath after the first.
class GraphPath final : public GraphLine {
 public:
  enum PathMode { kLinesAndSymbols = 0, kLinesOnly = 1, kSymbolsOnly = 2 };
  // The line forms; a path never dashes itself, so even the pen made while constructing (before
  // this class's SetPen is in force) carries the device's dashes, thin opaque lines included.
  GraphPath(const GraphDrawContext* graph, std::uint32_t colour, int alpha, double widthPoints, int pattern,
            int symbolCode, int symbolSize, bool gridRule, std::uint32_t capFlags, int wideMode, bool setPen)
      : GraphLine(graph, colour, alpha, widthPoints, pattern, symbolCode, symbolSize, gridRule, capFlags, wideMode,
                  setPen, kDeviceDashes) {}
  GraphPath(GraphDC* device, std::uint32_t colour, int alpha, double widthPoints, int pattern, int symbolCode,
            int symbolSize, std::uint32_t capFlags, int wideMode)
      : GraphLine(device, colour, alpha, widthPoints, pattern, symbolCode, symbolSize, capFlags, wideMode,
                  kDeviceDashes) {}

  void SetPen(std::uint32_t colour, int alpha, int pattern, int symbolByte, std::uint32_t capFlags) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Point(int x, int y, std::string_view label, int obs, int labelPos, int labelKind) override;
  void DashStep(int, int) override {}
  bool IsWide() const override { return true; }
  void DrawPath();

  int pathMode = kLinesAndSymbols;

 private:
  std::vector<std::vector<DevicePoint>> figures_;
};
