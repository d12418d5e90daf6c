#pragma once
// SETOBSLABEL(start, step, action) words: the custom observation labels of a graph, filled from
// words, blanks, observation numbers, the current date labels or the values of a series.
#include <functional>
#include <string>
#include <vector>

class Graph;
class vsample;

// The program's part of series labels: the text of the named series' value at every
// observation of the sample (false with the error set when there is no such series).
using GraphLabelSeriesSource =
    std::function<bool(const std::string& name, const vsample& sample, int rows, std::vector<std::string>* labels)>;
void set_graph_label_series_source(GraphLabelSeriesSource source);

// False with the thread's error set.
bool graph_setobslabel_procedure(Graph& graph, const std::string& options, const std::string& text);
