#pragma once
// The marker a graph line draws at each data point: 18 shapes, sized by the element's size code
// and the frame height or by the values of a series (bubbles), in one colour or by a colour map,
// in the complementary colour for negative bubble values, optionally labelled.
#include <cstdint>
#include <memory>
#include <string_view>

#include "output/graph/render/graph_pen.h"

class GraphDC;
class GraphDrawContext;
class SymbolSizeSource;
class SymbolColourMap;

// Each of the three bytes 255 minus itself; the top byte 0.
std::uint32_t ComplementColour(std::uint32_t colour);
// Half-size in device units of a marker of size value c for a pen of outline width b (points)
// at a device units per point.
double SymbolRadius(double a, double b, double c);

class GraphSymbol {
 public:
  static constexpr int kSeriesSized = 8;

  virtual ~GraphSymbol();
  virtual std::uint32_t ColourFor(double value) = 0;
  virtual double ColourValueAt(int obs);
  virtual void SetLineSize(int penHalfWidth, bool geometric);
  virtual GraphPen* PenFor(double value) = 0;
  virtual GraphPen* NegativePenFor(double value) = 0;
  virtual GraphBrush* BrushFor(double value) = 0;
  virtual GraphBrush* NegativeBrushFor(double value) = 0;
  virtual void SetSize(int sizeCode);
  virtual void SetSeriesSize(const SymbolSizeSource* series, int method, int refSizeCode, double refValue);
  virtual void SetAutoSeriesSize(const SymbolSizeSource* series, int method, double min, double max,
                                 double refValue);

  void SetScaleCode(int code);
  void SetShowNegative(int mode) { showNegative = mode; }
  void SetSwapXY(bool swap) { swapXY = swap; }
  std::uint32_t FillColourFor(double value);
  // Half-sizes at an observation; *negative is set for a negative bubble value that is shown.
  int HalfWidthAt(int obs, bool* negative = nullptr) const;
  int HalfHeightAt(int obs, bool* negative = nullptr) const;
  void Draw(int x, int y, bool filled, std::string_view label, int obs, int labelPos, int labelKind);
  void DrawLabel(int x, int y, int rx, std::string_view text, int labelPos, int labelKind);

  int code = 0;
  float outlineWidth = 0;
  int sizeCode = 2;
  double radiusX = 1, refRadiusX = 1, radiusY = 1, refRadiusY = 1;
  bool swapXY = false;
  const GraphDrawContext* graph = nullptr;
  GraphDC* device = nullptr;
  double scale = 0;
  int refSizeCode = 2;
  int showNegative = 0;
  int method = 0;
  double refValue;
  double minValue = 0, maxValue = 0;
  bool autoSize = true;
  const SymbolSizeSource* sizeSeries = nullptr;

 protected:
  GraphSymbol(const GraphDrawContext* graph, GraphDC* device, int code, float outlineWidth);

 private:
  int HalfSizeAt(int obs, double radius, double unitRadius, bool* negative) const;
  double unitX_ = 0, unitY_ = 0;  // device units per size value when sized by a series
};

class FixedColorGraphSymbol final : public GraphSymbol {
 public:
  FixedColorGraphSymbol(const GraphDrawContext* graph, std::uint32_t colour, int alpha, int code, float outlineWidth);
  // On a bare device, without a graph.
  FixedColorGraphSymbol(GraphDC* device, std::uint32_t colour, int alpha, int code, float outlineWidth, int sizeCode);
  ~FixedColorGraphSymbol() override;

  std::uint32_t ColourFor(double) override { return colour; }
  void SetLineSize(int penHalfWidth, bool geometric) override;
  GraphPen* PenFor(double) override { return &pen; }
  GraphPen* NegativePenFor(double) override { return &negPen; }
  GraphBrush* BrushFor(double) override { return &brush; }
  GraphBrush* NegativeBrushFor(double) override { return &negBrush; }

  std::uint32_t colour, negColour;
  GraphPen pen, negPen;
  GraphBrush brush, negBrush;
  int alpha;
};

class MultiColorGraphSymbol final : public GraphSymbol {
 public:
  MultiColorGraphSymbol(const GraphDrawContext* graph, const SymbolColourMap* map, int alpha, int code,
                        float outlineWidth);
  ~MultiColorGraphSymbol() override;

  std::uint32_t ColourFor(double value) override;
  double ColourValueAt(int obs) override;
  void SetLineSize(int penHalfWidth, bool geometric) override;
  GraphPen* PenFor(double value) override;
  GraphPen* NegativePenFor(double value) override;
  GraphBrush* BrushFor(double value) override;
  GraphBrush* NegativeBrushFor(double value) override;

  int alpha;
  const SymbolColourMap* colourMap;
  int linePenWidth = 1;
  bool geometric = false;

 private:
  GraphPen* MakePen(std::uint32_t colour);
  GraphBrush* MakeBrush(std::uint32_t colour);
  std::unique_ptr<GraphPen> pen_;
  std::unique_ptr<GraphBrush> brush_;
};
