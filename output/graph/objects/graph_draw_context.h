#pragma once
// What the drawing primitives of a graph (lines, fills, symbols) ask of the graph they draw
// into. The graph object implements it; primitives drawn straight onto a device have none.
#include <cstdint>

class GraphDC;

class GraphDrawContext {
 public:
  virtual ~GraphDrawContext() = default;
  virtual GraphDC* Device() const = 0;
  // Device units per point horizontally and vertically.
  virtual double ScaleX() const = 0;
  virtual double ScaleY() const = 0;
  // Horizontal over vertical device-per-page factor (dashes measure vertical steps with it).
  virtual float YRatio() const = 0;
  // The graph's own colour setting (colour or grey scale).
  virtual bool ColourSetting() const = 0;
  // Frame height, in hundredths of an inch, of the graph that holds this one.
  virtual double HolderFrameHeight() const = 0;
  virtual bool IsPanelOfMultipleGraph() const = 0;
  // Colour of the plot area box (fills outline-only symbols).
  virtual std::uint32_t BoxColour() const = 0;
  // The "line smooth" setting (its upper four bits choose the spline tension).
  virtual int LineSmooth() const = 0;
  // "solid lines" and "pattern lines" (0 automatic).
  virtual int SolidLines() const = 0;
  virtual int PatternLines() const = 0;
};

// The values whose size a bubble symbol shows, by observation (NA as NaN).
class SymbolSizeSource {
 public:
  virtual ~SymbolSizeSource() = default;
  virtual double ValueAt(int obs) const = 0;
};

// A colour map over observations.
class SymbolColourMap {
 public:
  virtual ~SymbolColourMap() = default;
  // False when the map gives no colour for the value.
  virtual bool ColourFor(double value, std::uint32_t* colour) const = 0;
  // The map's data value of an observation; NaN beyond its end.
  virtual double DataValueAt(int obs) const = 0;
};
