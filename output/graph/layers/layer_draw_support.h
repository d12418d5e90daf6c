#pragma once
// What the drawing routines of the layer kinds share: the data rectangle, the observation
// positions, the base line that bars, spikes and areas grow from, and pens from element styles.
#include <memory>
#include <vector>

#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/objects/graph_bar.h"
#include "output/graph/objects/graph_line.h"

namespace layer_draw {

// In a rotated graph the frame is logical: x runs along the observations (device y) and y along
// the values (device x); drawing objects swap the two back.
struct Frame {
  DeviceRect data;        // the data rectangle (device units, x and y exchanged when rotated)
  const ObsAxis* obs = nullptr;
  bool rotated = false;
  int ObsX(int t) const { return static_cast<int>(obs->Position(t) + (obs->Position(t) >= 0 ? 0.5 : -0.5)); }
  // Segment mode: observation t starts a new piece after a gap of the sample.
  bool BreakBefore(int t) const { return obs->slots.BreakBefore(t); }
};

Frame FrameOf(const Graph& graph);
// The device coordinate bars, spikes and areas grow from on a series' axis: the value 0 when it
// lies in the axis range (or the graph allows a zero base), else the axis end nearer the data.
int BaseCoordinate(const Graph& graph, const GrSeries& series);
// Where a bar or spike of a series starts at row t: the top of the stack below it when stacked,
// else (or when that is missing) the base coordinate.
int StackStart(const GrSeries& series, int t, int base, bool stacked);
// A stroked line (path) for an element style, in the highlight colour when highlighted.
std::unique_ptr<GraphPath> LineFor(Graph& graph, const GrElemStyle& style, bool highlighted);
// A fill for an element style, in the highlight colour when highlighted.
std::unique_ptr<GraphBar> FillFor(Graph& graph, const GrElemStyle& style, bool highlighted);
// Selects an invisible pen (fills without outline) and forgets it again on destruction.
class NoOutline {
 public:
  explicit NoOutline(GraphDC* device);
  ~NoOutline();
 private:
  GraphDC* device_;
  GraphPen pen_;
};
// An outline pen of the frame colour family (thin black lines around bars and areas).
class Outline {
 public:
  Outline(GraphDC* device, std::uint32_t colour, int width, int alpha);
  ~Outline();
 private:
  GraphDC* device_;
  GraphPen pen_;
};
bool IsMissingCoordinate(int c);
// The element positions at which an area layer's areas start (a band's first series), in the
// order they are drawn: unstacked areas and bands overlap, and a later one lies over the earlier
// ones, so a small area listed after a large one stays in sight; stacked areas do not overlap and
// are drawn from the top down, so that no fill covers the outline of the area below it.
std::vector<int> AreaDrawOrder(const GraphLayer& layer);
// Where an area element stands at row t: its value edge and the edge it is filled down to (the
// band's other series, the stacked series below, else the base line), both at the row's position
// (the X series' when xs >= 0). False when the row is filtered out or any coordinate is missing.
bool AreaEdgesAt(const GraphLayer& layer, const Frame& frame, const GrSeries& gs, const GrSeries* other, int xs,
                 int base, int t, DevicePoint* upper, DevicePoint* lower);
// Segment mode: a break line across the data area at each gap of the sample, with the break pen
// (grey): at the shared position of lines and areas, else half a slot before the first
// observation after the gap. Breaks on the data area's edges are not drawn.
void DrawSampleBreaks(Graph& graph, const Frame& frame, int observations);

}  // namespace layer_draw
