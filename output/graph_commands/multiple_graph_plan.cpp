/*
 * Turns a type word and the member names into lists of member indices, one per sub-graph. For an
 * XY word with at least two members the build bits are tested in a fixed order (matrix, bubble,
 * error bars, pairs), and the first that applies decides alone. Other words give one sub-graph per
 * series.
 */
#include "output/graph_commands/multiple_graph_plan.h"

#include <algorithm>

#include "output/graph/layers/layer_type_codes.h"
#include "output/graph_commands/graph_command_options.h"

namespace {

constexpr std::uint64_t kFullMatrixBit = 1ULL << 40;
constexpr std::uint64_t kLowerTriangleBit = 1ULL << 41;

std::string name_of(const std::vector<std::string>& names, int i) {
  return i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : std::string();
}

void add(MultipleGraphPlan& plan, std::vector<int> members, std::string title = {}, bool legend = true) {
  plan.subGraphs.push_back(SubGraphPlan{std::move(members), std::move(title), legend});
}

}  // namespace

MultipleGraphPlan plan_multiple_graph(std::uint64_t typeWord, const std::vector<std::string>& names) {
  MultipleGraphPlan plan;
  plan.typeWord = typeWord;
  int n = std::min(static_cast<int>(names.size()), kMaxMultipleMembers);
  const bool xy = IsXYWord(typeWord);
  if (xy && n >= 2) {
    if (n > 2 && (typeWord & (kFullMatrixBit | kLowerTriangleBit))) {
      const int m = std::min(n, kMaxScatterMatrixMembers);
      const bool full = (typeWord & kFullMatrixBit) != 0;
      // Three members give nine cells in the full matrix, diagonal included, and {0, 1}, {0, 2},
      // {1, 2} in the lower triangle.
      for (int i = full ? 0 : 1; i < m; ++i)
        for (int j = 0; j < (full ? m : i); ++j) add(plan, {j, i});
      return plan;
    }
    if (typeWord & kTypeBubbleBit) {
      if (typeWord & kGraphPairs) {
        // Only complete triples count: seven members give {0, 1, 2} and {3, 4, 5}.
        for (int k = 0; k + 2 < n; k += 3) add(plan, {k, k + 1, k + 2});
      } else {
        // The last member is the weight of every bubble.
        for (int j = 1; j < n - 1; ++j) add(plan, {0, j, n - 1});
      }
      return plan;
    }
    // All bits of the constant must be set; sharing some of them is not enough.
    if ((typeWord & kTypeXYErrorBar) == kTypeXYErrorBar) {
      for (int k = 0; k + 3 < n; k += 4) add(plan, {k, k + 1, k + 2, k + 3}, name_of(names, k + 3));
      return plan;
    }
    if (typeWord & kGraphPairs) {
      for (int k = 0; k + 1 < n; k += 2) add(plan, {k, k + 1});
      return plan;
    }
    for (int j = 1; j < n; ++j) add(plan, {0, j});
    return plan;
  }
  if (xy) plan.typeWord = kTypeLine;
  // One titled sub-graph per series; the title names the series, so the legend is not needed.
  for (int j = 0; j < n; ++j) {
    std::string title = name_of(names, j);
    // Read before the title is moved from in the call below.
    const bool legend = title.empty();
    add(plan, {j}, std::move(title), legend);
  }
  return plan;
}
