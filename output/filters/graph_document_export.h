#pragma once
// LaTeX and Markdown documents that show a graph: the graph is written as a PNG picture beside
// the document (its name with ".png") and the document refers to it by that file name.
#include <string>

#include "output/graph_commands/graph_export.h"

class Graph;

// A LaTeX figure (sideways when options.landscape); with fullDocument the preamble and the
// document's end around it. False with the thread's error set (46 when the document cannot be
// written, the picture's errors otherwise).
bool export_graph_tex(Graph& graph, const std::string& path, const GraphExportOptions& options, bool fullDocument);

// A Markdown image line.
bool export_graph_md(Graph& graph, const std::string& path, const GraphExportOptions& options);
