#include "output/graph/objects/decoration_edges.h"

#include <algorithm>

#include "output/graph/core/graph.h"
#include "output/graph/objects/legend.h"

DecorationEdges GraphDecorationEdges(Graph& g, int lastPlace, const GraphObject* skip) {
  DecorationEdges e;
  e.left = std::min(0, g.OuterExtent(kAxisLeft));
  e.top = std::min(0, g.OuterExtent(kAxisTop));
  e.right = std::max(g.w, g.OuterExtent(kAxisRight));
  e.bottom = std::max(g.h, g.OuterExtent(kAxisBottom));
  // A multiple graph's children are its panels: beside their axis labels they hold titles and
  // texts of their own, and labels that reach round the panel corners.
  if (g.IsMultiple()) {
    for (GraphObject* c : g.children) {
      Graph* panel = GraphObject::AsGraph(c);
      if (!panel || !panel->visible) continue;
      int l = 0, t = 0, r = 0, b = 0;
      panel->GetExtent(&l, &t, &r, &b, false, false, true, nullptr);
      e.left = std::min(e.left, l);
      e.top = std::min(e.top, t);
      e.right = std::max(e.right, r);
      e.bottom = std::max(e.bottom, b);
    }
    return e;
  }
  for (int place = kPlaceLeftAxis; place <= lastPlace && place < kFixedPlaces; ++place) {
    const GraphObject* o = g.GetChild(place);
    if (!o || !o->visible || o == skip) continue;
    // A legend without entries draws nothing and takes no room.
    if (const auto* legend = dynamic_cast<const Legend*>(o); legend && legend->CollectEntries().empty()) continue;
    e.left = std::min(e.left, o->x);
    e.top = std::min(e.top, o->y);
    e.right = std::max(e.right, o->x + o->w);
    e.bottom = std::max(e.bottom, o->y + o->h);
  }
  return e;
}
