#pragma once
// How the series of a group (or the columns of a matrix) are cut into the sub-graphs of a
// multiple graph: one per series, the first series against each other one, pairs, bubble
// triples or a fixed bubble weight, error-bar quads, or a full or lower-triangle scatter matrix;
// which title each sub-graph takes and whether it shows its legend.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kMaxMultipleMembers = 900;
inline constexpr int kMaxScatterMatrixMembers = 30;

struct SubGraphPlan {
  std::vector<int> members;  // indices into the source's series, in layer order
  std::string title;         // empty: none
  bool legend = true;
};

struct MultipleGraphPlan {
  std::uint64_t typeWord = 0;  // the sub-graphs' type word (XY with one series becomes a line)
  std::vector<SubGraphPlan> subGraphs;
};

// typeWord carries the command's build bits (scatter matrix, lower triangle, pairs, bubble);
// names are the members' display labels.
MultipleGraphPlan plan_multiple_graph(std::uint64_t typeWord, const std::vector<std::string>& names);
