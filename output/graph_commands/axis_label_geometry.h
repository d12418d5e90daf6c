#pragma once
// Where axis labels go. A label angle code of an axis record becomes degrees; the degrees become
// the angle between the text and its axis; a label of one or more lines takes room along and
// across the axis; and a label drawn at a tick lies outside the frame, at a fixed distance from
// the frame edge, centred on its tick when the text runs along or straight across the axis, or
// with its inner end at the tick when it is slanted. The numeric value axes and the calendar
// axis measure and draw their labels through this one geometry.
#include <cstdint>
#include <string>
#include <vector>

#include "output/graph/render/postscript_writer.h"

class Graph;
class GraphDC;
class GraphFont;

// Degrees of a label angle code: 0 for 0 (automatic), else (7 - code) x 15, so 1 is 90, 7 is 0
// and 13 is -90.
int LabelAngleDegrees(int code);
// Degrees rounded to the nearest multiple of 15 (halves away from zero).
int RoundedLabelAngle(int degrees);
// The angle between a label's text and its axis, in radians: |a| on the bottom and top axes,
// 90 - |a| on the left and right ones (level text beside a vertical axis stands across it).
double LabelAngleRadians(int degrees, int side);
// The share of a label's line that counts across the axis when only part of it must clear
// the frame: 0.5 on horizontal axes or for turned text, else 0.6.
double LabelLineFactor(int degrees, int side);
// The lines of a label text (split at LF, a CR before it dropped).
std::vector<std::string> LabelLines(const std::string& text);
// Room a label takes on a device with the current font. With along false the distance along
// the axis that two neighbouring labels need between their centres (the text width for text
// along the axis, the line room over the sine of the angle otherwise); with along true the line
// room times the sine. compact counts a tighter line and adds 0.4 ascent to the text; partial
// measures only the share of a line that must clear the frame. unit scales the text width;
// width, when not 0, replaces it.
double LabelExtent(GraphDC& dc, const std::string& text, int degrees, int side, bool along, bool compact,
                   bool partial, double unit = 1, double width = 0);

// Which ticks along an axis carry their label, walking the ticks in drawing order: a label is
// drawn when half its room fits in the distance walked since the middle of the last label drawn
// and that label's half room; the first tick always has its label.
std::vector<bool> LabelledTicks(const std::vector<int>& positions, const std::vector<double>& extents);

class AxisLabelGeometry {
 public:
  // frame: the frame rectangle in device units; perPointX and perPointY: device units per point
  // in each direction.
  AxisLabelGeometry(GraphDC& dc, const DeviceRect& frame, double perPointX, double perPointY);
  // The geometry of a graph's frame on its device.
  static AxisLabelGeometry ForGraph(GraphDC& dc, const Graph& graph);

  // Distance between the frame edge and a label: 3 device units per point for level or turned
  // text, 1.5 for slanted text, in the direction across the axis; half of it on the top axis.
  double LabelOffset(int degrees, int side) const;
  // The room a label takes on this geometry's device (the free LabelExtent).
  double LabelExtent(const std::string& text, int degrees, int side, bool along, bool compact, bool partial,
                     double unit = 1, double width = 0) const {
    return ::LabelExtent(dc_, text, degrees, side, along, compact, partial, unit, width);
  }
  // The drawing origin of the first line of a label at a tick position: outside the frame by
  // baseOffset (plus LabelOffset with addOffset).
  DevicePoint LabelAnchor(const std::string& text, int degrees, int side, int tick, int baseOffset,
                          bool addOffset) const;
  // The rectangle the label occupies, placed as LabelAnchor places it; fixedWidth (when not 0)
  // replaces the text's width and lines (when not -1) its line count.
  DeviceRect LabelRect(const std::string& text, int degrees, int side, bool addOffset, int tick, int baseOffset,
                       double fixedWidth = 0, int lines = -1) const;
  // Draws a label of one or more lines, rotated by the side's drawing angle, in the colour.
  // The font is the label font in force; it is selected again afterwards.
  void DrawAxisLabel(const std::string& text, int degrees, int side, int tick, GraphFont& font, std::uint32_t colour,
                     int baseOffset, bool addOffset, double stretch = 1) const;

  // Device units between the origins of two label lines.
  double LineStep() const;

 private:
  struct Box {
    double ox = 0, oy = 0;           // origin of the first line
    double left = 0, top = 0, right = 0, bottom = 0;  // bounds
  };
  Box Place(double width, int lines, int degrees, int side, int tick, int baseOffset, bool addOffset) const;
  double TextWidthOf(const std::vector<std::string>& lines) const;

  GraphDC& dc_;
  DeviceRect frame_;
  double perPointX_;
  double perPointY_;
};

// The angle text is drawn at on a side: the label angle, negated on the left and top axes.
int DrawnLabelAngle(int degrees, int side);
