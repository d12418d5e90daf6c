#pragma once
// Graphs of a series or group on a panel page by cross-section: INDIVIDUAL draws one graph per
// cross-section (or per cross-section and series with the multiple request) inside a container,
// COMBINE draws every cross-section as its own element of one graph.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/graph_commands/graph_command_options.h"

class Graph;
class vsample;

inline constexpr int kPanelStack = 0, kPanelIndividual = 1, kPanelCombine = 2, kPanelMean = 3, kPanelMedian = 4;
// COMBINE graphs with this many elements or more hide their legend.
inline constexpr int kPanelLegendLimit = 32;

struct PanelSection {
  std::string id;                            // the cross-section's identifier text
  std::vector<std::vector<double>> columns;  // one per series over the common rows, NA outside
};

struct PanelGraphSource {
  std::vector<std::string> names;  // the series' display labels
  std::string sourceName;          // the graphed object's display name
  const vsample* sample = nullptr;  // the common rows of every cross-section (null: undated)
  std::vector<PanelSection> sections;
};

// How a panel page is graphed: the mode and, for MEAN and MEDIAN, the kind of band drawn.
struct PanelMethod {
  int mode = kPanelStack;
  int bandKind = 0;
  bool operator==(const PanelMethod&) const = default;
};

// The panel method of a PANEL= option word (STACK, I/INDIVIDUAL, C/COMBINE, MEAN, MEAN1SD ...
// MEANFAN, MEDIAN, MED25 ... MEDFAN); fallback when the option is absent or its word unknown.
PanelMethod panel_method_of_options(const std::vector<std::string>& options, PanelMethod fallback);

// The panel method word kept with a graph: bits 0-3 the mode, 4-7 the band kind, bit 8 always
// set, bit 12 when multiple graphs were asked for.
inline constexpr int kPanelMethodSet = 0x100, kPanelMethodMultiple = 0x1000;
int panel_method_word(PanelMethod method, bool multiple);

// The graph, or null with the thread's error set (1631 when no cross-section holds data); the
// graph keeps its panel method word.
std::unique_ptr<Graph> build_panel_graph(std::uint64_t typeWord, PanelMethod method,
                                         const GraphCommandSettings& settings, const PanelGraphSource& source);
