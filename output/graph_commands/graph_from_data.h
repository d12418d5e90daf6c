#pragma once
// Building a graph from the data of a series, group or matrix for a graph type word: a single
// graph of all series, or a multiple graph with one sub-graph per series (per pair for XY kinds),
// with the creation settings of the graph command stored in the attributes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/graph_commands/graph_command_options.h"

class Graph;
class GrAttributes;
class vsample;

struct GraphSourceData {
  std::vector<std::vector<double>> columns;  // one per series, over the rows of the sample
  std::vector<std::string> names;            // legend names
  const vsample* sample = nullptr;           // null: undated rows
  std::vector<std::uint8_t> included;        // rows of the sample that are in; empty: all
  std::vector<std::string> obsLabels;
};

// The graph, or null with the thread's error set. The graph is laid out on first drawing.
std::unique_ptr<Graph> build_graph_from_data(std::uint64_t typeWord, const GraphCommandSettings& settings,
                                             const GraphSourceData& data);

// Stores the creation settings of a graph command in an attribute record.
void store_graph_command_settings(const GraphCommandSettings& settings, GrAttributes& attributes);
