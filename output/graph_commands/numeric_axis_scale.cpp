/*
 * Converts between data values and device positions through one linear map, taken over ln(value)
 * on logarithmic scales. MapToFrame derives factor and offset from the axis ends, so it must run
 * once those ends are final and before any conversion. Until then factor is 0 and reading a value
 * back gives NA.
 */
#include "output/graph_commands/numeric_axis_scale.h"

#include <cmath>

#include "platform/tabrixcommon/na.h"

double NumericAxisScale::ValueToPosition(double value) const {
  if (IsNA(value)) return kNoDevicePosition;
  if (logarithmic) {
    if (value <= 0) return kNoDevicePosition;
    return std::log(value) * factor + offset;
  }
  return value * factor + offset;
}

double NumericAxisScale::PositionToValue(int position) const {
  if (factor == 0) return dNA;
  const double v = (position - offset) / factor;
  return logarithmic ? std::exp(v) : v;
}

vstring NumericAxisScale::PositionText(int position) const {
  vstring text;
  text.format(PositionToValue(position), fineFormat, 0);
  text.trim();
  return text;
}

// With ends 0 and 10, origin 100 and extent -50, factor is -5 and value 4 lands at about 80;
// inverted, factor is 5 and 4 lands at about 70. Equal ends give factor 0.
void NumericAxisScale::MapToFrame(double origin, double extent, bool inverted) {
  const double sign = inverted ? -1.0 : 1.0;
  const double ref = inverted ? axisMax : axisMin;
  origin += 1e-7;
  if (logarithmic) {
    const double span = std::log(axisMax) - std::log(axisMin);
    factor = span != 0 ? sign * extent / span : 0;
    offset = origin - factor * std::log(ref);
  } else {
    const double span = axisMax - axisMin;
    factor = span != 0 ? sign * extent / span : 0;
    offset = origin - factor * ref;
  }
}

AxisFrameSpan vertical_axis_span(int frameTop, int frameBottom, int lineWidth, int indent) {
  const int a = lineWidth / 2, b = (lineWidth + 1) / 2 - 1;
  AxisFrameSpan s;
  s.origin = frameBottom - b - indent;
  s.extent = (frameTop + a + indent) - s.origin;
  return s;
}

AxisFrameSpan horizontal_axis_span(int frameLeft, int frameRight, int lineWidth, int indent) {
  const int a = lineWidth / 2, b = (lineWidth + 1) / 2 - 1;
  AxisFrameSpan s;
  s.origin = frameLeft + a + indent;
  s.extent = (frameRight - b - indent) - s.origin;
  return s;
}
