/*
 * Builds graphs of panel data, either as a container of sub-graphs split by cross-section or as
 * one graph in which each cross-section adds its own elements. build_panel_graph strips the build
 * bits from the type word, passes control to the builder for the method's mode, then records the
 * settings, the full type word and the method word in the finished graph's attributes. The
 * individual builder receives both words, because the stripped one no longer says which
 * arrangement was asked for. Errors travel in the error state: the sub-graph loops stop on it and
 * the caller gets null.
 */
#include "output/graph_commands/panel_graphs.h"

#include <algorithm>
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/attributes/gr_attributes.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/layer_type_codes.h"
#include "output/graph_commands/graph_from_data.h"
#include "output/graph_commands/graph_option_values.h"
#include "output/graph_commands/graph_words.h"
#include "output/graph_commands/multiple_graph_plan.h"
#include "output/graph_commands/panel_summary_graphs.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::upper_ascii;

namespace {

// These bits are removed from the word that the drawn graphs are built with. Code that has to know
// about a multiple or matrix request must read the full type word instead.
constexpr std::uint64_t kBuildBits =
    kGraphMultiple | kGraphScatterMatrix | kGraphLowerTriangle | kGraphContracted | kGraphCategorical | kGraphOneGraph;

// NA and infinite values do not count, so a column made up of nothing else is treated like an
// empty one.
bool holds_data(const std::vector<double>& column) {
  return std::any_of(column.begin(), column.end(), [](double v) { return !IsNA(v) && std::isfinite(v); });
}

bool section_holds_data(const PanelSection& s) {
  return std::any_of(s.columns.begin(), s.columns.end(), holds_data);
}

// Panels of per-cross-section scatter matrices: no further cross-section once this many are drawn.
constexpr int kMaxPanelMatrixCells = 1000;

void hide_legend(Graph& g) { g.GetAttributes()->legend.attr &= static_cast<std::uint8_t>(~kLegendShown); }

// One sub-graph of the container over the given columns of a cross-section.
Graph* add_sub_graph(Graph& container, std::uint64_t word, const PanelGraphSource& source, const PanelSection& s,
                     const std::vector<int>& which, const std::string& title) {
  auto* sub = new Graph(word, &container, nullptr);
  container.AddChild(sub);
  GraphData d;
  // Columns and names are picked by the same index, so the order of `which` becomes the column
  // order of the sub-graph: {0, 3} puts series 0 first, as the X of an XY kind.
  for (int i : which) {
    d.columns.push_back(s.columns[static_cast<size_t>(i)]);
    d.names.push_back(source.names[static_cast<size_t>(i)]);
  }
  d.sample = source.sample;
  sub->AddDataLayers(d);
  sub->InitElementDefaults(false, true);
  sub->SetTitle(title, 0, 1);
  return sub;
}

bool columns_hold_data(const PanelSection& s, const std::vector<int>& which) {
  return std::any_of(which.begin(), which.end(), [&](int i) { return holds_data(s.columns[static_cast<size_t>(i)]); });
}

// A scatter matrix of the first members for every cross-section with data, block after block
// in one container, each panel titled by its cross-section; no cross-section is started once
// the matrices drawn hold kMaxPanelMatrixCells panels.
int add_section_scatter_matrices(Graph& container, std::uint64_t typeWord, const PanelGraphSource& source) {
  // The plan needs the full type word, since the matrix requests are among the bits that subWord
  // loses on the next line.
  const MultipleGraphPlan plan = plan_multiple_graph(typeWord, source.names);
  const std::uint64_t subWord = plan.typeWord & ~kBuildBits;
  const int m = std::min(static_cast<int>(source.names.size()), kMaxScatterMatrixMembers);
  std::vector<int> matrixMembers(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) matrixMembers[static_cast<size_t>(i)] = i;
  int total = 0, kept = 0;
  for (const PanelSection& s : source.sections) {
    // The limit is tested between blocks and never cuts one short. Each block counts m × m: with m
    // = 4, 62 blocks make 992, so a 63rd is still drawn and brings the total to 1008, after which
    // the loop ends.
    if (ErrorCode() || total >= kMaxPanelMatrixCells) break;
    // Just the first m series are tested, so a cross-section whose values all lie in later series
    // gets no block.
    if (!columns_hold_data(s, matrixMembers)) continue;
    for (const SubGraphPlan& part : plan.subGraphs) add_sub_graph(container, subWord, source, s, part.members, s.id);
    total += m * m;
    ++kept;
  }
  return kept;
}

// XY pairs (0 and 1, 2 and 3 ...) for every cross-section holding data in the pair.
int add_section_pairs(Graph& container, std::uint64_t word, const PanelGraphSource& source) {
  // Rounds down to an even count, which leaves an odd last series out: 5 names give the pairs (0,
  // 1) and (2, 3).
  const int n = static_cast<int>(source.names.size()) / 2 * 2;
  int kept = 0;
  for (int i = 0; i + 1 < n && !ErrorCode(); i += 2) {
    const std::vector<int> pair{i, i + 1};
    for (const PanelSection& s : source.sections) {
      if (!columns_hold_data(s, pair)) continue;
      add_sub_graph(container, word, source, s, pair, s.id);
      ++kept;
    }
  }
  return kept;
}

// Picks one of four arrangements: scatter matrices, XY pairs, one sub-graph per series and
// cross-section, or one per cross-section with all series together. The tests run in that order,
// so a matrix request wins over a pair request, while with two series a matrix request falls
// through to the later branches.
std::unique_ptr<Graph> build_individual(std::uint64_t typeWord, std::uint64_t word, const PanelGraphSource& source) {
  const int n = static_cast<int>(source.names.size());
  const bool multiple = (typeWord & kGraphMultiple) != 0;
  auto container = std::make_unique<Graph>(kTypeMultipleBit | (word & 0xFF), nullptr, nullptr);
  const bool xy = IsXYWord(word);
  // The multiple bit is masked out of the matrix constants so that a plain multiple request cannot
  // pass for a matrix request through a shared bit.
  const bool matrix = (typeWord & (kGraphScatterMatrix | kGraphLowerTriangle) & ~kGraphMultiple) != 0;
  int kept = 0;
  int columns = -1;
  if (multiple && xy && n > 2 && matrix) {
    kept = add_section_scatter_matrices(*container, typeWord, source);
    // One row of the grid per matrix row: a full matrix has m panels a row.
    if (typeWord & kGraphScatterMatrix & ~kGraphMultiple) columns = std::min(n, kMaxScatterMatrixMembers);
  } else if (multiple && xy && n >= 2 && (word & kGraphPairs)) {
    // The pair bit is cleared because each sub-graph receives a single X and Y.
    kept = add_section_pairs(*container, word & ~kGraphPairs, source);
  } else if (multiple && n >= 2) {
    // One sub-graph per series (per X and series for XY kinds) and cross-section.
    for (int i = xy ? 1 : 0; i < n && !ErrorCode(); ++i) {
      const std::vector<int> which = xy ? std::vector<int>{0, i} : std::vector<int>{i};
      for (const PanelSection& s : source.sections) {
        // For XY kinds this tests the plotted series alone and not its X in column 0.
        if (!holds_data(s.columns[static_cast<size_t>(i)])) continue;
        Graph* sub = add_sub_graph(*container, word, source, s, which, xy ? s.id : s.id + " - " + source.names[static_cast<size_t>(i)]);
        // Outside XY kinds the title already names both the cross-section and the one series
        // drawn. An XY title names just the cross-section, so its legend stays.
        if (!xy) hide_legend(*sub);
        ++kept;
      }
    }
  } else {
    std::vector<int> all(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = i;
    for (const PanelSection& s : source.sections) {
      if (ErrorCode()) break;
      if (!section_holds_data(s)) continue;
      Graph* sub = add_sub_graph(*container, word, source, s, all, s.id);
      if (n == 1) hide_legend(*sub);
      ++kept;
    }
    // With a single series the panel titles carry nothing but cross-section identifiers, so the
    // container's title has to say what is graphed.
    if (n == 1 && kept > 0) container->SetTitle(source.sourceName, 0, 1);
  }
  // Tested before the count, so that an error which stopped a loop early is not replaced by the
  // no-data error.
  if (ErrorCode()) return nullptr;
  if (kept == 0) {
    SetError(kErrNoDataValues);
    return nullptr;
  }
  container->Layout(columns);
  return container;
}

// Collects the columns of every cross-section that holds data into one graph. With a single non-XY
// series the elements are named by the cross-section alone, otherwise by cross-section and series.
std::unique_ptr<Graph> build_combined(std::uint64_t word, const PanelGraphSource& source) {
  const int n = static_cast<int>(source.names.size());
  GraphData d;
  d.sample = source.sample;
  const bool xy = IsXYWord(word);
  for (size_t j = 0; j < source.sections.size(); ++j) {
    const PanelSection& s = source.sections[j];
    // A sample that excludes every cross-section still leaves one (empty) element.
    const bool last = j + 1 == source.sections.size() && d.columns.empty();
    if (!section_holds_data(s) && !last) continue;
    if (xy && n >= 2) {
      // Each cross-section's values pair with its own X: the graph becomes an XY pair graph of
      // (X, member) per cross-section, or keeps the pairs the command asked for.
      const bool pairs = word & kGraphPairs;
      // With pairs and 5 series, i takes 0, 2 and 4, giving (0, 1) and (2, 3); at 4 the partner
      // would be 5, so the loop breaks. Without pairs, i runs from 1 to 4 and x stays 0.
      for (int i = pairs ? 0 : 1; i < n; i += pairs ? 2 : 1) {
        const int x = pairs ? i : 0, y = pairs ? i + 1 : i;
        if (y >= n) break;
        d.columns.push_back(s.columns[static_cast<size_t>(x)]);
        d.names.push_back(source.names[static_cast<size_t>(x)]);
        d.columns.push_back(s.columns[static_cast<size_t>(y)]);
        d.names.push_back(s.id + "-" + source.names[static_cast<size_t>(y)]);
      }
      continue;
    }
    for (int i = 0; i < n; ++i) {
      d.columns.push_back(s.columns[static_cast<size_t>(i)]);
      d.names.push_back(n == 1 ? s.id : s.id + "-" + source.names[static_cast<size_t>(i)]);
    }
  }
  // The X column was added again in front of each Y, so the data now consist of pairs even when
  // the command did not ask for them. The word must say so before the graph is constructed from
  // it.
  if (xy && n >= 2) word |= kGraphPairs;
  auto graph = std::make_unique<Graph>(word, nullptr, nullptr);
  graph->AddDataLayers(d);
  graph->InitElementDefaults(false, true);
  if (ErrorCode()) return nullptr;
  // Columns are counted, X columns included, so 16 XY pairs reach the limit of 32.
  if (static_cast<int>(d.columns.size()) >= kPanelLegendLimit) hide_legend(*graph);
  return graph;
}

}  // namespace

// The option's value is unquoted and upper-cased, then compared as a whole word, so case does not
// matter but an abbreviation missing from the table gives the fallback.
PanelMethod panel_method_of_options(const std::vector<std::string>& options, PanelMethod fallback) {
  struct Word {
    const char* text;
    PanelMethod method;
  };
  // The second number is the band kind that the summary graphs act on: for MEAN1SD to MEAN3SD it
  // is the multiplier itself, and for most MEDIAN words it selects a tail probability. Renumbering
  // here means changing mean_bands, median_bands and panel_band_count as well.
  static const Word kWords[] = {
      {"STACK", {kPanelStack, 0}},     {"I", {kPanelIndividual, 0}},  {"INDIVIDUAL", {kPanelIndividual, 0}},
      {"C", {kPanelCombine, 0}},       {"COMBINE", {kPanelCombine, 0}}, {"MEAN", {kPanelMean, 0}},
      {"MEAN1SD", {kPanelMean, 1}},    {"MEAN2SD", {kPanelMean, 2}},  {"MEAN3SD", {kPanelMean, 3}},
      {"MEANFAN", {kPanelMean, 4}},    {"MEDIAN", {kPanelMedian, 0}}, {"MED25", {kPanelMedian, 1}},
      {"MED10", {kPanelMedian, 2}},    {"MED05", {kPanelMedian, 3}},  {"MED025", {kPanelMedian, 4}},
      {"MEDMXMN", {kPanelMedian, 5}},  {"MED005", {kPanelMedian, 6}}, {"MEDFAN", {kPanelMedian, 7}},
  };
  const std::string value = upper_ascii(unquoted(GraphOptionWords(options).Value("PANEL")));
  for (const Word& w : kWords)
    if (value == w.text) return w.method;
  return fallback;
}

// The sum works as a bit field as long as mode and band kind each stay below 16. Mean (3) with
// band kind 2 and multiple gives 3 + 32 + 0x100 + 0x1000 = 0x1123.
int panel_method_word(PanelMethod method, bool multiple) {
  return method.mode + 16 * method.bandKind + kPanelMethodSet + (multiple ? kPanelMethodMultiple : 0);
}

std::unique_ptr<Graph> build_panel_graph(std::uint64_t typeWord, PanelMethod method,
                                         const GraphCommandSettings& settings, const PanelGraphSource& source) {
  if (ErrorCode()) return nullptr;
  const std::uint64_t word = typeWord & ~kBuildBits;
  std::unique_ptr<Graph> graph;
  // Any mode other than mean, median and combine, kPanelStack included, ends up in
  // build_individual.
  if (method.mode == kPanelMean || method.mode == kPanelMedian) graph = build_panel_summary_graph(word, method, source);
  else if (method.mode == kPanelCombine) graph = build_combined(word, source);
  else graph = build_individual(typeWord, word, source);
  if (!graph) return nullptr;
  store_graph_command_settings(settings, *graph->GetAttributes());
  // Keeps the word as requested, build bits included, unlike the stripped word the graph was built
  // from.
  graph->GetAttributes()->initType = typeWord;
  graph->GetAttributes()->panelMethod = static_cast<std::int16_t>(panel_method_word(method, (typeWord & kGraphMultiple) != 0));
  graph->Invalidate();
  return graph;
}
