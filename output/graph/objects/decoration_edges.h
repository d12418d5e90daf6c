#pragma once
// The outer edges of what a graph draws around its frame, for objects placed beyond it (legend,
// texts): the extent of the axis objects on each side, widened to the boxes of the fixed-place
// objects up to a last place (axis titles, legend), which also reach round the frame's corners;
// for a multiple graph, to everything its panels draw.
class Graph;
class GraphObject;

struct DecorationEdges {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Page units relative to the graph; skip is left out (the object being placed).
DecorationEdges GraphDecorationEdges(Graph& graph, int lastPlace, const GraphObject* skip);
