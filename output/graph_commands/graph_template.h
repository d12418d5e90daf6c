#pragma once
// Graph templates: giving a graph the look of the global defaults, of a built-in style
// ("Modern", "Reverse", "Midnight", "Spartan", "Monochrome", ...) or of another graph object of
// the current page, by the TEMPLATE procedure and by the template options of graph commands.
#include <string>
#include <vector>

class Graph;

struct GraphTemplateOptions {
  int mode = 0;  // 0 attributes only; 1 also the template's text objects; 2 also restyle objects
  bool bold = false;
  bool wide = false;
  bool axis = false;    // keep the graph's own axis scaling
  bool legend = false;  // keep the graph's own legend texts
};

// Applies the template; false (with nothing changed) when the name finds no template or names
// the graph itself.
bool apply_graph_template(Graph& graph, const std::string& name, const GraphTemplateOptions& options);

// The TEMPLATE procedure: the name and the option words T, E, B/BOLD, W/WIDE, A/AXIS, L/LEG/LEGEND.
void graph_template_procedure(Graph& graph, const std::string& options, const std::string& name);

// The template options of graph commands: RESET, then the first of T=, O=, E= (NT: attributes only).
void apply_command_template_options(Graph& graph, const std::vector<std::string>& options);
