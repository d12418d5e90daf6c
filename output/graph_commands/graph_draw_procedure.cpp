/*
 * Parses the words of a draw command into a DrawStyle and a list of position pairs, then tries to
 * add one ShadeLineObj per pair to each single graph under the target. A style starts from the
 * graph's stored defaults. The defaults procedure reads the same style words but writes the result
 * back to those defaults and, on request, onto lines and shades already drawn. Failures travel
 * through the thread's error state: both procedures return at once when an error is already
 * pending, and the helpers return false after setting one.
 */
#include "output/graph_commands/graph_draw_procedure.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph/objects/shade_line_obj.h"
#include "output/graph_commands/graph_option_values.h"
#include "output/graph_commands/graph_words.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::upper_ascii;

namespace {

// Largest width code a width word may produce; a size that maps above it is ignored.
constexpr int kWidthCodeLimit = 23;

// Shared by all threads and null until a resolver is installed. The draw procedure loads it once
// per call, so a replacement made meanwhile does not affect that call.
std::atomic<GraphSamplePeriods> g_samplePeriods{nullptr};

// colour counts only while colourGiven is true; otherwise an object takes lineColour or
// shadeColour by its kind. The flag is needed because rgb(0,0,0) gives the value 0, which cannot
// also mean "not given".
struct DrawStyle {
  int pattern = 0;
  int widthCode = 1;
  std::uint32_t lineColour = 0;
  std::uint32_t shadeColour = 0;
  bool colourGiven = false;
  std::uint32_t colour = 0;
  bool top = false;
};

// Goes down through the first sub-graph of each multiple graph and reads the defaults of the
// single graph it reaches.
DrawStyle defaults_of(Graph& graph) {
  Graph* first = &graph;
  while (first->IsMultiple()) {
    Graph* sub = nullptr;
    for (GraphObject* c : first->children)
      if ((sub = GraphObject::AsGraph(c))) break;
    // A multiple graph without sub-graphs ends the descent and supplies its own defaults.
    if (!sub) break;
    first = sub;
  }
  const auto& init = first->GetAttributes()->init;
  DrawStyle s;
  s.pattern = init.linePattern;
  s.widthCode = init.lineWidth;
  s.lineColour = init.lineColor;
  s.shadeColour = init.drawShadeColor;
  return s;
}

// NA counts as 0; other values are clamped before the fraction is cut off, so 300 gives 255 and
// 127.9 gives 127.
int channel(const std::string& text) {
  const double v = graph_number(text);
  if (IsNA(v)) return 0;
  return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

// One style word; false after an error.
bool style_word(const std::string& word, DrawStyle& s) {
  std::string name;
  std::vector<std::string> args;
  // A word that does not split is skipped: true lets the caller go on to the next one.
  if (!split_word_arguments(word, &name, &args)) return true;
  name = upper_ascii(name);
  if (name == "COLOR" || name == "COLOUR") {
    s.colour = read_graph_colour(args, 3);
    s.colourGiven = true;
  } else if (name == "RGB" || name == "@RGB") {
    // Missing components become empty texts and extra ones are dropped, so the three reads below
    // stay in range.
    args.resize(3);
    // Red sits in the lowest byte: rgb(255,128,0) gives 255 + 128 * 256 = 33023.
    s.colour = static_cast<std::uint32_t>(channel(args[0]) | channel(args[1]) << 8 | channel(args[2]) << 16);
    s.colourGiven = true;
  } else if (name == "WIDTH" || name == "LINEWIDTH") {
    const double pts = graph_number(args.empty() ? std::string() : args[0]);
    // A missing, zero, negative or too wide size keeps the width set so far.
    if (!IsNA(pts) && pts > 0 && WidthCode(pts) <= kWidthCodeLimit) s.widthCode = WidthCode(pts);
  } else if (name == "PATTERN") {
    bool none = false;
    const int p = ParseLinePattern(upper_ascii(args.empty() ? std::string() : args[0]), &none);
    // A negative result keeps the pattern set so far; the none flag stores 0.
    if (p >= 0) s.pattern = none ? 0 : p;
  } else if (name == "TOP") {
    s.top = true;
  }
  return ErrorCode() == 0;
}

// Without a layer the answer is false, so positions on such a graph are evaluated as numbers.
bool on_date_axis(const Graph& g, int axis) {
  const GraphLayer* first = g.Layer(0);
  return axis == kAxisBottom && first && !IsXYWord(first->TypeWord());
}

// A value-axis position: the text evaluated and formatted back; false (error set) on an error
// or NA.
bool value_position(const std::string& text, std::string* out) {
  const double v = vstring(text.c_str()).evaluate();
  if (ErrorCode()) return false;
  if (IsNA(v)) {
    SetErrorText(kErrBadLineShade, vstring(), vstring(text.c_str()));
    return false;
  }
  char buffer[40];
  // Fifteen significant digits: an expression such as 1/4 becomes "0.25" and 1/3 becomes
  // "0.333333333333333".
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  *out = buffer;
  return true;
}

// Adds one line or shade to a single graph; false (error set) when its positions do not read.
bool add_to_graph(Graph& g, int axis, bool isLine, const DrawStyle& s, std::string low, std::string high) {
  // low and high are copies, so the rewriting here does not reach the next sub-graph, which starts
  // from the original texts. Dates stay as text for SetPositions.
  if (!on_date_axis(g, axis)) {
    if (!value_position(low, &low)) return false;
    if (!isLine && !high.empty() && !value_position(high, &high)) return false;
  }
  auto* obj = new ShadeLineObj(&g, axis, 0, 0, isLine);
  obj->pattern = s.pattern;
  obj->width = static_cast<float>(WidthPoints(s.widthCode));
  obj->colour = s.colourGiven ? s.colour : isLine ? s.lineColour : s.shadeColour;
  if (!obj->SetPositions(low, isLine ? std::string() : high)) {
    // The object is not yet a child of the graph, so it must be freed here.
    delete obj;
    return false;
  }
  // Swaps the behind bit for the on-top bit and leaves the other display bits alone; a shade
  // ignores the top word.
  if (s.top && obj->IsLine()) obj->displayOption = static_cast<std::uint16_t>((obj->displayOption & ~kDisplayBehind) | kDisplayOnTop);
  g.AddChild(obj);
  g.Invalidate();
  return true;
}

// Collects the single graphs depth first in child order, so nested multiple graphs are flattened
// into one list.
void leaves(Graph& graph, std::vector<Graph*>& out) {
  if (!graph.IsMultiple()) {
    out.push_back(&graph);
    return;
  }
  for (GraphObject* c : graph.children)
    if (Graph* sub = GraphObject::AsGraph(c)) leaves(*sub, out);
}

}  // namespace

void set_graph_sample_periods(GraphSamplePeriods resolver) { g_samplePeriods.store(resolver); }

void graph_draw_procedure(Graph& graph, const std::string& options, const std::string& text) {
  if (ErrorCode()) return;
  const std::vector<std::string> opts = split_graph_words(options, true);
  const std::vector<std::string> args = split_graph_words(text);
  if (opts.size() < 2 || args.empty()) return;
  // Only the first letters of kind and axis are compared, so "l" works as well as "line".
  const char kind = upper_ascii(opts[0])[0];
  const char axisLetter = upper_ascii(opts[1])[0];
  if (kind != 'D' && kind != 'L' && kind != 'S') return;
  const int axis = axisLetter == 'L' ? kAxisLeft : axisLetter == 'R' ? kAxisRight : axisLetter == 'B' ? kAxisBottom : -1;
  if (axis < 0) return;
  DrawStyle s = defaults_of(graph);
  // A dashed line is a line that starts from pattern 1; a later pattern word still replaces it.
  if (kind == 'D') s.pattern = 1;
  // At most four style words are read, opts[2] to opts[5].
  for (size_t i = 2; i < opts.size() && i < 6; ++i)
    if (!style_word(opts[i], s)) return;
  const bool isLine = kind != 'S';
  std::vector<Graph*> targets;
  leaves(graph, targets);
  // A line takes its first position; a shade of dates the periods of a sample, any other shade
  // the positions two at a time.
  std::vector<std::pair<std::string, std::string>> positions;
  const GraphSamplePeriods periods = g_samplePeriods.load();
  bool fromSample = false;
  if (isLine) {
    positions.emplace_back(args[0], std::string());
  } else if (periods && !targets.empty() && on_date_axis(*targets[0], axis)) {
    fromSample = periods(text, &positions);
    // An error from the resolver is dropped and nothing is drawn; false without an error falls
    // through to the pairs below.
    if (!fromSample && ErrorCode()) {
      ClearError();
      return;
    }
  }
  // An odd last position is paired with itself: "1 2 3" gives (1, 2) and (3, 3).
  if (!isLine && !fromSample)
    for (size_t i = 0; i < args.size(); i += 2) positions.emplace_back(args[i], i + 1 < args.size() ? args[i + 1] : args[i]);
  const bool multiple = targets.size() > 1;
  for (const auto& [low, high] : positions) {
    for (Graph* g : targets) {
      if (add_to_graph(*g, axis, isLine, s, low, high)) continue;
      // One sub-graph that cannot take the positions does not keep the others from theirs.
      if (!multiple) return;
      // A pending error would make value_position refuse the next sub-graph too.
      ClearError();
    }
  }
  graph.Invalidate();
}

void graph_drawdefault_procedure(Graph& graph, const std::string& text) {
  if (ErrorCode()) return;
  DrawStyle s = defaults_of(graph);
  bool existing = false;
  for (const std::string& w : split_graph_words(text)) {
    std::string name;
    std::vector<std::string> args;
    if (!split_word_arguments(w, &name, &args)) continue;
    name = upper_ascii(name);
    if (name == "LINECOLOR") s.lineColour = read_graph_colour(args, 3);
    else if (name == "SHADECOLOR") s.shadeColour = read_graph_colour(args, 3);
    else if (name == "EXISTING" || name == "EX") existing = true;
    else style_word(w, s);
    if (ErrorCode()) break;
  }
  std::vector<Graph*> targets;
  leaves(graph, targets);
  // leaves lists single graphs only, so the multiple graph is added here to store the defaults as
  // well.
  if (graph.IsMultiple()) targets.insert(targets.begin(), &graph);
  for (Graph* g : targets) {
    auto& init = g->GetAttributes()->init;
    init.lineColor = s.lineColour;
    init.drawShadeColor = s.shadeColour;
    init.lineWidth = static_cast<std::uint8_t>(s.widthCode);
    init.linePattern = static_cast<std::uint8_t>(s.pattern);
    if (existing) {
      for (GraphObject* c : g->children) {
        if (!c || c->GetKind() != kKindShadeLine) continue;
        auto* obj = static_cast<ShadeLineObj*>(c);
        // Existing shades change colour only; existing lines take pattern and width too.
        obj->colour = obj->IsLine() ? s.lineColour : s.shadeColour;
        if (obj->IsLine()) {
          obj->pattern = s.pattern;
          obj->width = static_cast<float>(WidthPoints(s.widthCode));
        }
      }
    }
    g->Invalidate();
  }
}
