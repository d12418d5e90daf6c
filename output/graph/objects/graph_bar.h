#pragma once
// The fill of one bar, slice, band or shade: a solid brush and an optional hatch brush of the
// same colour; and the polygon that joins a run of contiguous area segments into one fill.
#include <cstdint>
#include <vector>

#include "output/graph/render/graph_pen.h"
#include "output/graph/render/postscript_writer.h"

class GraphDC;
class GraphLine;

class GraphBar {
 public:
  GraphBar(GraphDC* device, std::uint32_t colour, int alpha, int grayCode, int hatchCode, bool colourMode);
  ~GraphBar();
  GraphBar(const GraphBar&) = delete;
  GraphBar& operator=(const GraphBar&) = delete;

  void InitFill(GraphDC* device, std::uint32_t colour, int grayCode, int hatchCode, bool colourMode, int alpha);
  void SetFill(std::uint32_t colour, int alpha);
  void FillRect(int x1, int y1, int x2, int y2);
  void FillPolygon(DevicePoint* points, int n);

  GraphBrush fill;
  GraphBrush hatch;
  std::uint32_t fillColour = 0;
  int alpha = 255;
  bool swapXY = false;
  GraphDC* device = nullptr;
  int hatchStyle = kHatchNone;
  bool hasHatch = false;

 private:
  template <typename Draw>
  void Paint(Draw draw);
  void ForgetBrushes();
};

// The grey of a shade code: 255 - 16 code for code >= 0, 255 + 8 code below, at least 0.
std::uint32_t GreyOfShade(int code);
// The device hatch style of a hatch code (mod 7); kHatchNone for no hatch.
int HatchStyleOfCode(int code);

class AreaPolygon {
 public:
  void Reset();
  // Adds one segment; refuses (0) a segment that does not follow the last one.
  int Add(const GraphBar& bar, DevicePoint upperStart, DevicePoint upperEnd, DevicePoint lowerEnd,
          DevicePoint lowerStart, const DeviceRect& frame, int index);
  // Fills the polygon with the bar and outlines it with the line when one is given.
  void Flush(GraphBar& bar, GraphLine* line);

  std::vector<DevicePoint> upper, lower;
  std::uint32_t fillColour = 0;
  int alpha = 255;
  int hatchStyle = kHatchNone;
  bool swapXY = false;
  bool hasHatch = false;
  bool crossesFrame = false;
  int lastIndex = -1;
};
