/*
 * Turns columns of series data into a Graph for a type word. With the multiple bit and more than
 * one series, plan_multiple_graph decides the sub-graphs and one child is built per planned part;
 * otherwise a single graph takes the whole data. Both paths fill layers through layer_data, then
 * set element defaults, and end by storing the command's settings on the outermost graph. The
 * thread's error state is checked before and after building, and a pending error yields null.
 */
#include "output/graph_commands/graph_from_data.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/layer_type_codes.h"
#include "output/graph_commands/multiple_graph_plan.h"

namespace {

GraphData layer_data(const GraphSourceData& data, const std::vector<int>& which) {
  GraphData d;
  // A series beyond the end of names gets an empty name, so columns and names keep the same
  // length. The indexes must be valid for data.columns.
  for (int i : which) {
    d.columns.push_back(data.columns[static_cast<size_t>(i)]);
    d.names.push_back(i < static_cast<int>(data.names.size()) ? data.names[static_cast<size_t>(i)] : std::string());
  }
  d.sample = data.sample;
  d.included = data.included;
  d.obsLabels = data.obsLabels;
  return d;
}

}  // namespace

void store_graph_command_settings(const GraphCommandSettings& settings, GrAttributes& attributes) {
  attributes.SetCreateOpt(settings.layers.get());
  attributes.SetByCreateOpt(settings.factors.get());
  attributes.contractMethod = static_cast<std::uint8_t>(settings.contractMethod);
  attributes.contractArg = static_cast<std::int16_t>(settings.contractArg);
}

std::unique_ptr<Graph> build_graph_from_data(std::uint64_t typeWord, const GraphCommandSettings& settings,
                                             const GraphSourceData& data) {
  if (ErrorCode()) return nullptr;
  const int n = static_cast<int>(data.columns.size());
  if (n == 0) {
    SetError(kErrWrongObjectForGraph);
    return nullptr;
  }
  constexpr std::uint64_t kBuildBits =
      kGraphMultiple | kGraphScatterMatrix | kGraphLowerTriangle | kGraphContracted | kGraphCategorical | kGraphOneGraph;
  // The layer kinds keep the type word without the command's build bits.
  const std::uint64_t layerWord = typeWord & ~kBuildBits;
  std::unique_ptr<Graph> graph;
  // A single series with the multiple bit is built as a plain graph, since layerWord has lost that
  // bit.
  if ((typeWord & kGraphMultiple) && n > 1) {
    const MultipleGraphPlan plan = plan_multiple_graph(typeWord, data.names.size() == static_cast<size_t>(n)
                                                                     ? data.names
                                                                     : std::vector<std::string>(static_cast<size_t>(n)));
    const std::uint64_t subWord = plan.typeWord & ~kBuildBits;
    graph = std::make_unique<Graph>(kTypeMultipleBit | (subWord & 0xFF), nullptr, nullptr);
    for (const SubGraphPlan& part : plan.subGraphs) {
      auto* sub = new Graph(subWord, graph.get(), nullptr);
      graph->AddChild(sub);
      sub->AddDataLayers(layer_data(data, part.members));
      sub->InitElementDefaults(false, true);
      if (!part.title.empty()) sub->SetTitle(part.title, 0, 1);
      if (!part.legend) sub->GetAttributes()->legend.attr &= static_cast<std::uint8_t>(~kLegendShown);
      if (ErrorCode()) return nullptr;
    }
    graph->Layout(-1);
  } else {
    graph = std::make_unique<Graph>(layerWord, nullptr, nullptr);
    std::vector<int> all(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = i;
    graph->AddDataLayers(layer_data(data, all));
    graph->InitElementDefaults(false, true);
  }
  if (ErrorCode()) return nullptr;
  store_graph_command_settings(settings, *graph->GetAttributes());
  // initType keeps the whole type word, build bits included, unlike the words given to the graphs
  // above.
  graph->GetAttributes()->initType = typeWord;
  graph->Invalidate();
  return graph;
}
