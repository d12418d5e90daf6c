/*
 * Renders a graph object to a PNG file and answers its path, refreshing its data before exporting.
 */
#include "app/console/console_graph_files.h"

#include <cstdio>
#include <filesystem>

#include "libs/common/text/text_helpers.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_export.h"
#include "output/graph_commands/graph_words.h"
#include "output/graph_commands/live_graph.h"

namespace {

// Lasts for the whole process, so untitled graphs become graph01, graph02 and so on, with a new
// number for each write.
int untitled_counter = 0;

std::string picture_path(const Graph& graph) {
  std::string base = tabrix::common::lower_ascii(graph.GetName().str());
  if (base.empty()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "graph%02d", ++untitled_counter);
    base = buf;
  }
  std::error_code ec;
  return (std::filesystem::current_path(ec) / (base + ".png")).string();
}

}  // namespace

std::string write_graph_picture(nobject& obj) {
  auto* graph = dynamic_cast<Graph*>(&obj);
  // Checked before the path is built, so a failed refresh uses up no number.
  if (!graph || !refresh_live_graph(*graph)) return std::string();
  const std::string path = picture_path(*graph);
  GraphExportOptions o;
  o.dpi = 150;
  if (!export_graph(*graph, path, GraphFileType::Png, o)) return std::string();
  return path;
}
