#pragma once
// The computed scale of one numeric graph axis: its range, ticks, label formats and the linear
// map from data values to device positions. Every piece of graph drawing converts values through
// ValueToPosition, so the rules for missing and non-positive values live in one place.
#include <cstdint>

#include "platform/tabrixcommon/vstring.h"

// Where a value that has no position is drawn: far outside any frame, so that it is clipped.
inline constexpr double kNoDevicePosition = -268435456.0;

struct NumericAxisScale {
  double initialMin = 1e200;  // the range the data range computation starts from
  double initialMax = -1e200;
  double factor = 0;  // position = value × factor + offset (ln value on logarithmic scales)
  double offset = 0;
  double step = 0;  // major step; on logarithmic tick sequences the first tick value
  double firstTick = 0;
  double axisMax = 0;
  double axisMin = 0;
  double labelFormat = 0;  // number format code of tick labels (width + decimals / 10)
  double fineFormat = 0;   // format of values read off the axis at finer resolution
  double labelWidth = 0;   // widest tick label in characters, a decimal point counting one half
  double logMultiplier = 0;  // 0 on linear tick sequences, 10 or 100 on logarithmic ones
  std::uint32_t logFineTicks = 0;  // ticks on every multiple of the first within a decade
  std::uint32_t integerData = 0;   // every value on the axis is an integer
  std::uint32_t logarithmic = 0;

  double ValueToPosition(double value) const;
  double PositionToValue(int position) const;
  // The value at a position formatted with the fine format, blanks trimmed.
  vstring PositionText(int position) const;

  // Sets the map so that `reference` (axis min, or axis max on an inverted axis) sits at origin
  // and the other end at origin + extent.
  void MapToFrame(double origin, double extent, bool inverted);
};

// The frame span of an axis in device units: the origin end (bottom or left) and the signed
// extent (negative upwards) for a frame whose edges are given, with the line width and inner
// indent taken off both ends.
struct AxisFrameSpan {
  double origin = 0;
  double extent = 0;
};
AxisFrameSpan vertical_axis_span(int frameTop, int frameBottom, int lineWidth, int indent);
AxisFrameSpan horizontal_axis_span(int frameLeft, int frameRight, int lineWidth, int indent);
