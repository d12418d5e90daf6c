#pragma once
// An automatically updating graph follows the objects its link reads: a dependency record of
// the graph lists them as sources, so a change of any of them reaches the graph through the
// data layer's view hooks (the program's hook brings the graph up to date).
#include <string>
#include <vector>

class Graph;
class workfile;

// The names a link's source text reads (upper case, each once): "y x", "g", "log(y)*z".
std::vector<std::string> live_source_names(const std::string& sourceText);

// An automatic graph placed in a page lists the objects of that page its link reads; any other
// graph reads none (its record is dropped when nothing else needs it).
void follow_graph_sources(Graph& graph);

// Every graph of a page just opened follows its sources again (the records of a workfile file
// hold no graph sources).
void follow_page_graph_sources(workfile& page);
