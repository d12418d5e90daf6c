#include "output/graph_commands/live_graph.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/color_map.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/attributes/gr_attributes.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/attributes/element_colour_map.h"
#include "output/graph_commands/graph_option_values.h"
#include "output/graph_commands/graph_words.h"
#include "output/graph_commands/live_graph_sources.h"

namespace {

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

// Attributes of the old graph that a rebuild keeps: its look, not its layer list.
constexpr std::uint64_t kKeptLookMask = 0xfdffff8ULL;

LiveGraphHost& host() {
  static LiveGraphHost h;
  return h;
}

// The value of a "key=value" line, or false when the line is not that key's.
bool line_value(const std::string& line, const char* key, std::string* value) {
  const std::string prefix = std::string(key) + "=";
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  *value = line.substr(prefix.size());
  return true;
}

// "word(options) source": the view word, the options inside the outer parentheses, the rest.
void read_command_line(const std::string& line, LiveGraph* link) {
  size_t i = 0;
  while (i < line.size() && line[i] != '(' && line[i] != ' ') ++i;
  link->viewWord = upper_ascii(line.substr(0, i));
  if (i < line.size() && line[i] == '(') {
    int depth = 0;
    size_t j = i;
    for (; j < line.size(); ++j) {
      if (line[j] == '(') ++depth;
      else if (line[j] == ')' && --depth == 0) break;
    }
    link->options = line.substr(i + 1, j > i ? j - i - 1 : 0);
    i = j < line.size() ? j + 1 : j;
  }
  link->seriesText = trim_white_space(line.substr(std::min(i, line.size())));
}

// The update mode of a SETUPDATE word, or -1 for a word it does not know.
int update_mode_of(const std::string& word) {
  const std::string w = upper_ascii(trim_white_space(unquoted(word)));
  if (w == "O" || w == "OFF") return kUpdateOff;
  if (w == "M" || w == "MANUAL") return kUpdateManual;
  if (w == "A" || w == "AUTO" || w == "AUTOMATIC") return kUpdateAutomatic;
  return -1;
}

// Copies of the element colour maps of the graph's first layer, by element (null where none).
std::vector<std::unique_ptr<ColorMap>> element_colour_maps_of(const Graph& graph) {
  std::vector<std::unique_ptr<ColorMap>> maps;
  const GraphLayer* layer = graph.Layer(0);
  for (int s = 0; layer && s < static_cast<int>(layer->series.size()); ++s) {
    const GrElemStyle* style = layer->StyleOf(s);
    const ColorMap* map = style ? element_colour_map(*style) : nullptr;
    maps.push_back(map ? map->Clone() : nullptr);
  }
  return maps;
}

// The maps go back on the rebuilt elements and colour by the data as they are now.
void restore_element_colour_maps(Graph& graph, const std::vector<std::unique_ptr<ColorMap>>& maps) {
  const GraphLayer* layer = graph.Layer(0);
  for (int s = 0; layer && s < static_cast<int>(std::min(maps.size(), layer->series.size())); ++s)
    if (GrElemStyle* style = layer->StyleOf(s); style && maps[static_cast<size_t>(s)])
      set_element_colour_map(*style, maps[static_cast<size_t>(s)]->Clone());
  refresh_element_colour_maps(graph);
}

// Replaces the graph's content by a fresh build from its link; the graph keeps its name, its
// link and the look the user gave it.
bool rebuild_in_place(Graph& graph, const LiveGraph& link) {
  if (!host().rebuild) {
    SetError(kErrGraphNotLinked);
    return false;
  }
  std::unique_ptr<Graph> fresh = host().rebuild(link);
  if (!fresh || ErrorCode()) return false;
  GrAttributes look;
  graph.GetAttributes()->CopyTo(look, true);
  const std::vector<std::unique_ptr<ColorMap>> maps = element_colour_maps_of(graph);
  graph.CopyFrom(*fresh);
  if (!graph.IsMultiple() && !fresh->IsMultiple()) graph.ApplyAttributes(look, kKeptLookMask);
  restore_element_colour_maps(graph, maps);
  set_live_graph(graph, link);
  graph.Invalidate();
  graph.MarkModified();
  follow_graph_sources(graph);
  return ErrorCode() == 0;
}

}  // namespace

int LiveGraph::UpdateMode() const {
  if ((updateFlags & 0x0F) == 0) return kUpdateOff;
  return (updateFlags & 0xF0) ? kUpdateAutomatic : kUpdateManual;
}

int LiveGraph::UpdateCondition() const { return std::max(0, (updateFlags & 0x0F) - 1); }

void LiveGraph::SetUpdateFlags(int updateMode, int updateCondition) {
  updateFlags = updateMode == kUpdateOff ? 0 : ((updateCondition + 1) & 0x0F) | (((updateMode - 1) & 0x0F) << 4);
}

std::string LiveGraph::SpecText() const {
  if (!IsLinked()) return std::string();
  std::ostringstream out;
  out << upper_ascii(viewWord);
  if (!options.empty()) out << '(' << options << ')';
  out << ' ' << seriesText;
  if (!text.empty()) out << "\ntext=" << text;
  if (updateFlags != 0) out << "\nupdate=" << updateFlags;
  if (!updateSample.empty()) out << "\nsample=" << updateSample;
  return out.str();
}

LiveGraph LiveGraph::FromSpecText(const std::string& spec) {
  LiveGraph link;
  std::istringstream in(spec);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first) {
      read_command_line(trim_white_space(line), &link);
      first = false;
      continue;
    }
    std::string value;
    if (line_value(line, "text", &value)) link.text = value;
    else if (line_value(line, "sample", &value)) link.updateSample = value;
    else if (line_value(line, "update", &value)) link.updateFlags = std::atoi(value.c_str()) & 0xFF;
  }
  return link;
}

LiveGraph live_graph_of(const Graph& graph) {
  const Graph* root = graph.GetRootGraph();
  return LiveGraph::FromSpecText((root ? root : &graph)->liveSpec);
}

void set_live_graph(Graph& graph, const LiveGraph& link) { graph.liveSpec = link.SpecText(); }

void set_live_graph_host(LiveGraphHost h) { host() = std::move(h); }

bool graph_setupdate_procedure(Graph& graph, const std::string& options, const std::string& text) {
  if (ErrorCode()) return false;
  LiveGraph link = live_graph_of(graph);
  if (!link.IsLinked()) {
    SetError(kErrGraphNotLinked);
    return false;
  }
  graph.MarkModified();
  const int mode = update_mode_of(options);
  if (mode < 0) {
    SetError(kErrIllegalSetUpdate);
    return false;
  }
  const std::string sampleText = trim_white_space(unquoted(trim_white_space(text)));
  if (!sampleText.empty()) {
    if (host().checkSample && !host().checkSample(sampleText)) {
      if (!ErrorCode()) SetError(kErrIllegalSetUpdate);
      return false;
    }
    link.updateSample = sampleText;
  }
  link.SetUpdateFlags(mode, sampleText.empty() ? kUpdateOverWorkfileSample : kUpdateOverOwnSample);
  set_live_graph(graph, link);
  if (mode == kUpdateAutomatic) return rebuild_in_place(graph, link);
  follow_graph_sources(graph);
  return true;
}

bool graph_update_procedure(Graph& graph) {
  if (ErrorCode()) return false;
  const LiveGraph link = live_graph_of(graph);
  if (!link.IsLinked()) {
    SetError(kErrGraphNotLinked);
    return false;
  }
  if (!link.Updates()) {
    SetError(kErrUpdatingDisabled);
    return false;
  }
  return rebuild_in_place(graph, link);
}

bool refresh_live_graph(Graph& graph) {
  if (ErrorCode()) return false;
  if (graph.GetRootGraph() != &graph) return true;
  const LiveGraph link = live_graph_of(graph);
  if (!link.IsLinked() || !link.IsLive()) {
    // A graph that does not update keeps the colours of its data; a map read back with the
    // workfile is bound to the page once.
    refresh_element_colour_maps(graph, true);
    return ErrorCode() == 0;
  }
  return rebuild_in_place(graph, link);
}
