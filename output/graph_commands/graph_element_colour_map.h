#pragma once
// SETELEMMAP(n) [type] words: element n's symbols take their colours from a colour map of the
// data (positive/negative, thresholds, ranges ...), as series fill colours do.
#include <memory>
#include <string>

class ColorMap;
class Graph;
class GrElemStyle;

// "posneg posclr(blue) negclr(red)", "t=thresh thresh(5)", "range range(0, 10, red)": a leading
// type word stands for t=type; key=value words are options; the rest is the map text. The map
// reads the element's own series unless MAPSER names another. False with the error set (832 for
// an element that is not there, 833 when the words give no map); the element keeps its map then.
bool graph_setelemmap_procedure(Graph& graph, const std::string& element, const std::string& words);

// The colour map SETELEMMAP gave the style, or null.
const ColorMap* element_colour_map(const GrElemStyle& style);
// Gives the style a map (as read back from a workfile); it colours by values from the next refresh.
void set_element_colour_map(GrElemStyle& style, std::unique_ptr<ColorMap> map);
// Recomputes, from the data as they are now, the values every element colour map of the graph
// colours by; a rebuild calls it. With unboundOnly, only maps not yet bound to a series of the
// graph's page (as read back, before the graph had a page) are bound and recomputed.
void refresh_element_colour_maps(Graph& graph, bool unboundOnly = false);
