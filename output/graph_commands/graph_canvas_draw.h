#pragma once
// Drawing a graph on a device that a writer owns (a page of a document being written), as the
// file exports draw it on their own devices.
namespace canvas {
class Canvas;
}
class Graph;

// The graph laid out in width x height device units of the canvas, drawn as a PDF export draws
// it; in black and white unless colour. The graph is left as it was; errors stay pending.
void draw_graph_on_canvas(Graph& graph, canvas::Canvas& canvas, int width, int height, bool colour);
