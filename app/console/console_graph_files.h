#pragma once
// The console's view of a graph: a PNG file in the current folder, named after the graph (or
// "graph" with a number for untitled ones).
#include <string>

class nobject;

// Writes the graph (brought up to date with its data first) and returns the path; empty with
// the error set on failure.
std::string write_graph_picture(nobject& graph);
