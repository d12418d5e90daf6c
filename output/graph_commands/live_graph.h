#pragma once
// A graph's link to the data it was drawn from: the view word, options and source text that
// rebuild it, the sample it updates over and how it updates (SETUPDATE, UPDATE). The link is
// kept in the graph's "live spec" text, so it is stored with the graph in the workfile.
#include <functional>
#include <memory>
#include <string>

class Graph;

// Update modes as SETUPDATE and the freeze options name them.
inline constexpr int kUpdateOff = 0, kUpdateManual = 1, kUpdateAutomatic = 2;
// Update conditions: over the link's own sample, or over the workfile sample.
inline constexpr int kUpdateOverOwnSample = 0, kUpdateOverWorkfileSample = 1;

struct LiveGraph {
  std::string viewWord;      // LINE, BAR, SCAT ...
  std::string options;       // the view's option text, without parentheses
  std::string seriesText;    // the source object or series list as typed
  std::string text;          // further words of the view command
  std::string updateSample;  // the sample text updates use (condition kUpdateOverOwnSample)
  // Low four bits: 0 no updating, 1 over the update sample, 2 over the workfile sample; next
  // four bits: 0 manual, 1 automatic.
  int updateFlags = 0;

  bool IsLinked() const { return !viewWord.empty() && !seriesText.empty(); }
  // Updating is on (manual or automatic).
  bool Updates() const { return (updateFlags & 0x0F) != 0; }
  // The graph follows its data whenever it is used (automatic updating).
  bool IsLive() const { return Updates() && (updateFlags & 0xF0) != 0; }
  bool OverOwnSample() const { return (updateFlags & 0x0F) == 1; }
  int UpdateMode() const;
  int UpdateCondition() const;
  // 0 for mode off; else the low bits condition + 1 and the next bits mode - 1.
  void SetUpdateFlags(int updateMode, int updateCondition);

  // The "live spec" text: "word(options) source" and lines "text=", "update=", "sample=".
  std::string SpecText() const;
  static LiveGraph FromSpecText(const std::string& spec);
};

LiveGraph live_graph_of(const Graph& graph);
void set_live_graph(Graph& graph, const LiveGraph& link);

// What the program supplies: reading a sample text on the current page (false with the error
// set), and building a graph from a link over the sample its flags select.
struct LiveGraphHost {
  std::function<bool(const std::string& sampleText)> checkSample;
  std::function<std::unique_ptr<Graph>(const LiveGraph& link)> rebuild;
};
void set_live_graph_host(LiveGraphHost host);

// SETUPDATE(O|OFF|M|MANUAL|A|AUTO|AUTOMATIC) [sample]: false with the thread's error set.
bool graph_setupdate_procedure(Graph& graph, const std::string& options, const std::string& text);
// UPDATE: rebuilds the graph from its data in place, keeping its link and name.
bool graph_update_procedure(Graph& graph);
// Brings an automatically updating graph up to date before it is shown or saved; other graphs
// are left alone. False with the thread's error set when the rebuild failed.
bool refresh_live_graph(Graph& graph);
