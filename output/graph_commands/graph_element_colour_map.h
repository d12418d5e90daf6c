#pragma once
// SETELEMMAP(n) [type] words: element n's symbols take their colours from a colour map of the
// data (positive/negative, thresholds, ranges ...), as series fill colours do.
#include <string>

class Graph;

// "posneg posclr(blue) negclr(red)", "t=thresh thresh(5)", "range range(0, 10, red)": a leading
// type word stands for t=type; key=value words are options; the rest is the map text. The map
// reads the element's own series unless MAPSER names another. False with the error set (832 for
// an element that is not there, 833 when the words give no map); the element keeps its map then.
bool graph_setelemmap_procedure(Graph& graph, const std::string& element, const std::string& words);
