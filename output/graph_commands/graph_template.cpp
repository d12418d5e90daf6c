/*
 * Finds the attributes that a template name stands for and copies them into a graph, going down to
 * the single graphs inside a multiple one. The procedure and the graph command options both gather
 * their words into one settings record and end in apply_graph_template. Axis scaling or legend
 * texts that the graph is to keep are left out of the copy by its mask.
 */
#include "output/graph_commands/graph_template.h"

#include <memory>

#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/attributes/gr_attribute_copy.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_option_values.h"
#include "output/graph_commands/graph_words.h"

using tabrix::common::upper_ascii;

namespace {

// Selects what CopyByCategory copies: axis leaves out bit 57, legend clears bit 53, and bit 52 is
// added in each case. With neither option the mask is 0x063000000fcbfff8, with legend alone
// 0x061000000fcbfff8.
std::uint64_t template_mask(const GraphTemplateOptions& o) {
  std::uint64_t mask = o.axis ? 0x042000000fcbfff8ULL : 0x062000000fcbfff8ULL;
  if (o.legend) mask &= ~(1ULL << 53);
  return mask | (1ULL << 52);
}

// The first graph of a template graph that is not a multiple graph.
Graph* first_leaf(Graph* g) {
  // Follows the first child graph at each level. A multiple graph without any child graph gives
  // null, which the caller has to test.
  while (g && g->IsMultiple()) {
    Graph* next = nullptr;
    for (GraphObject* c : g->children) {
      if ((next = GraphObject::AsGraph(c))) break;
    }
    g = next;
  }
  return g;
}

void copy_into(Graph& graph, const GrAttributes& source, const GraphTemplateOptions& o) {
  if (graph.IsMultiple()) {
    for (GraphObject* c : graph.children) {
      if (Graph* sub = GraphObject::AsGraph(c)) copy_into(*sub, source, o);
    }
    graph.Invalidate();
    return;
  }
  GrAttributes& target = *graph.GetAttributes();
  // These two bits stay the graph's own, so they are put back after the copy and the bold and wide
  // changes. Own bits 0x02 and a copied 0x0D give 0x0C | 0x02 = 0x0E.
  const std::uint8_t legendFlags = target.legend.attr & 0x03;
  CopyByCategory(target, source, template_mask(o));
  if (o.bold || o.wide) ApplyTemplateOptions(target, o.bold, o.wide, false);
  target.legend.attr = static_cast<std::uint8_t>((target.legend.attr & ~0x03) | legendFlags);
  graph.Invalidate();
}

}  // namespace

bool apply_graph_template(Graph& graph, const std::string& rawName, const GraphTemplateOptions& options) {
  if (ErrorCode()) return false;
  const std::string name = unquoted(rawName);
  if (name.empty()) return false;
  const std::string upper = upper_ascii(name);
  if (upper == "GLOBAL DEFAULTS" || upper == "GLOBAL" || upper == "DEFAULT" || upper == "RESET") {
    copy_into(graph, DefaultGrAttributes(), options);
    return true;
  }
  // Default words and built-in styles come before the page, so a graph that shares such a name
  // cannot serve as a template.
  if (const int preset = PresetOfTemplateName(name.c_str()); preset > 0) {
    GrAttributes style(30, false, preset, false, false, false);
    copy_into(graph, style, options);
    return true;
  }
  // A graph object of the current page with that name.
  ObjectHolder* page = object_environment().CurrentPage();
  nobject* obj = page ? page->FindObject(vstring(upper)) : nullptr;
  auto* other = dynamic_cast<Graph*>(obj);
  if (!other || other == &graph) return false;
  Graph* leaf = first_leaf(other);
  if (!leaf || !leaf->GetAttributes()) return false;
  copy_into(graph, *leaf->GetAttributes(), options);
  return true;
}

void graph_template_procedure(Graph& graph, const std::string& options, const std::string& name) {
  const GraphOptionWords o(split_graph_words(options, true));
  GraphTemplateOptions t;
  if (o.Has("T")) t.mode = 1;
  if (o.Has("E")) t.mode = 2;
  t.bold = o.Has("B") || o.Has("BOLD");
  t.wide = o.Has("W") || o.Has("WIDE");
  t.axis = o.Has("A") || o.Has("AXIS");
  t.legend = o.Has("L") || o.Has("LEG") || o.Has("LEGEND");
  apply_graph_template(graph, name, t);
}

void apply_command_template_options(Graph& graph, const std::vector<std::string>& options) {
  const GraphOptionWords o(options);
  GraphTemplateOptions t;
  t.bold = o.Has("B") || o.Has("BOLD");
  t.wide = o.Has("W") || o.Has("WIDE");
  // Only the long word counts here, since a lone A is a scale letter in graph commands.
  t.axis = o.Has("AXIS");
  t.legend = o.Has("LEGEND") || o.Has("LEG");
  // Runs first so that a template named below is laid over the defaults, not wiped out by them.
  if (o.Has("RESET")) apply_graph_template(graph, "DEFAULT", t);
  for (const char* key : {"T", "O", "E"}) {
    const std::string name = o.Value(key);
    if (name.empty()) continue;
    t.mode = o.Has("NT") ? 0 : (key[0] == 'T' ? 1 : key[0] == 'E' ? 2 : 0);
    apply_graph_template(graph, name, t);
    break;
  }
}
