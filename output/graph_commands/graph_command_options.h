#pragma once
// A graph view command (LINE, BAR, SCAT, DISTPLOT, … with option words in parentheses and layer
// or factor words behind them) read into the graph type word and the creation settings from
// which the graph is built.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/options/option_table.h"
#include "output/graph_commands/graph_create_options.h"

// Graph view codes of the command table.
enum GraphViewCode {
  kViewLine = 70,
  kViewBar = 71,
  kViewSpike = 72,
  kViewArea = 73,
  kViewHiLo = 74,
  kViewErrBar = 75,
  kViewPie = 76,
  kViewScat = 77,
  kViewScatPair = 78,
  kViewXYLine = 79,
  kViewXYPair = 80,
  kViewXYBar = 81,
  kViewXYArea = 82,
  kViewDistPlot = 83,
  kViewQQPlot = 84,
  kViewSeasPlot = 85,
  kViewBoxPlot = 86,
  kViewScatMat = 87,
  kViewDot = 88,
  kViewBand = 89,
  kViewMixed = 90,
  kViewBubble = 97,
  kViewBubbleTrip = 98,
  kViewXYErrBar = 99,
};

// The view code of a graph command word ("LINE", "GRAPH", "PLOT", "BAR", "SCAT", …), or 0.
int graph_view_code(const std::string& word);

// Graph type word bits used by the command reader.
inline constexpr std::uint64_t kGraphMultiple = 1ULL << 36;
inline constexpr std::uint64_t kGraphScatterMatrix = 0x11000000000ULL;
inline constexpr std::uint64_t kGraphLowerTriangle = 0x21000000000ULL;
inline constexpr std::uint64_t kGraphPairs = 1ULL << 29;
inline constexpr std::uint64_t kGraphMixed = 1ULL << 12;
inline constexpr std::uint64_t kGraphStacked = 1ULL << 13;
inline constexpr std::uint64_t kGraphStackOffset = 1ULL << 15;
inline constexpr std::uint64_t kGraphLinksNative = 1ULL << 25;
inline constexpr std::uint64_t kGraphContracted = 1ULL << 50;
inline constexpr std::uint64_t kGraphCategorical = 1ULL << 51;
inline constexpr std::uint64_t kGraphOneGraph = 1ULL << 54;
inline constexpr std::uint64_t kGraphRotated = 1ULL << 55;
inline constexpr int kGraphStatLayerShift = 48;
inline constexpr int kGraphAxisBorderShift = 52;

inline constexpr int kContractRaw = 18;

// What the command reader needs to know of the graphed object and its page.
struct GraphSourceInfo {
  int seriesCount = 1;
  bool holdsLinks = false;       // the group holds links
  bool linksNative = false;      // every link can be plotted at its own frequency
  bool workfileSeries = true;    // the object holds workfile series
  int pageFrequency = 39;        // frequency code of the page (39 undated)
  bool panelPage = false;
  bool hasIdentifiers = false;   // the page has an identifier structure
};

// The parsed command: the type word and what goes into the object's graph attributes.
struct GraphCommandSettings {
  std::uint64_t typeWord = 0;
  int contractMethod = kContractRaw;
  int contractArg = 500;  // quantile × 10000
  std::unique_ptr<ByCreateOpt> factors;
  std::unique_ptr<StatLayerList> layers;  // create opt
};

// The option words and the words behind them, as the command processor cuts them.
struct GraphCommandWords {
  std::vector<std::string> options;
  std::string rest;
};

// The graph type word, or 0 with the thread's error set (1767, 1119, 1775, 1768).
std::uint64_t parse_graph_command_options(int viewCode, const GraphCommandWords& words,
                                          const GraphSourceInfo& source, GraphCommandSettings& settings);

// Whether a word is one of the options of a graph view command: those of the type word above,
// of the templates (RESET, T=, O=, E=, NT, B, W, AXIS, LEGEND), the scale letters (D, X, N, A),
// PANEL=, PROMPT and P (print). Keys and words match without regard to case.
bool graph_command_option_word(std::string_view word);
// The options of a graph view command, which the graph readers read as words.
inline constexpr OptionTable kGraphCommandOptions{.accepts = graph_command_option_word};

// Reads one factor word name(factor, option, ...) of ACROSS (across true) or WITHIN; returns 1
// when it added a factor.
int parse_factor_word(const std::string& word, bool* seenSeries, int* count, ByCreateOpt& spec, bool across);
