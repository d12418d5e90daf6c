/*
 * Renders the graph through a temporary PDF-kind device attached to the caller's canvas,
 * invalidating it before and after so neither side reuses the other's layout.
 */
#include "output/graph_commands/graph_canvas_draw.h"

#include "output/graph/core/graph.h"
#include "output/graph/render/graph_dc.h"

void draw_graph_on_canvas(Graph& graph, canvas::Canvas& canvas, int width, int height, bool colour) {
  GraphDC dc;
  dc.SetKind(GraphDC::kPdf);
  dc.AttachDC(&canvas, true);
  dc.SetColorMode(colour ? 1 : 0);
  dc.SetRect({0, 0, width, height});
  graph.Invalidate();
  graph.Render(&dc);
  dc.Detach();
  graph.Invalidate();
}
