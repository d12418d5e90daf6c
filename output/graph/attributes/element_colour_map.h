#pragma once
// The colour maps of graph elements (SETELEMMAP): an element's symbols take their colours from a
// colour map of the data, bound to a series of the graph's page and recomputed from it.
#include <memory>

class ColorMap;
class Graph;
class GraphLayer;
class GrElemStyle;
class SymbolColourMap;
class series;

// The colour map SETELEMMAP gave the style, or null.
const ColorMap* element_colour_map(const GrElemStyle& style);
// Gives the style a map (as read back from a workfile); it colours by values from the next refresh.
void set_element_colour_map(GrElemStyle& style, std::unique_ptr<ColorMap> map);
// Recomputes, from the data as they are now, the values every element colour map of the graph
// colours by; a rebuild calls it. With unboundOnly, only maps not yet bound to a series of the
// graph's page (as read back, before the graph had a page) are bound and recomputed.
void refresh_element_colour_maps(Graph& graph, bool unboundOnly = false);

// The element's series on the graph's page: the object named by its legend text, when a series.
series* element_series(Graph& graph, const GraphLayer& layer, int s);
// A copy of the map with fresh values for element s of the layer, bound to the element's series
// now on the page.
std::shared_ptr<const SymbolColourMap> bind_element_colour_map(const ColorMap& from, Graph& graph, const GraphLayer& layer,
                                                              int s);
