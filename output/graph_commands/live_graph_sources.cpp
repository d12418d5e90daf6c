/*
 * Keeps the sources on a graph's dependency record in step with the names in its live link.
 * live_source_names scans the link's text, source_objects looks the names up in the page, and
 * follow_graph_sources applies the difference to the record. A graph that is not live, or not held
 * by a page, wants no sources and so loses those it had.
 */
#include "output/graph_commands/live_graph_sources.h"

#include <algorithm>
#include <cctype>

#include "core/errors/error_state.h"
#include "data/workfile/series/dependency_spec.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_words.h"
#include "output/graph_commands/live_graph.h"

using tabrix::common::upper_ascii;

namespace {

bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '$'; }
bool name_char(char c) { return name_start(c) || std::isdigit(static_cast<unsigned char>(c)); }

// The graph's record. A change of one observation of a source reaches the graph as well: the
// plain record would ignore it.
class LiveGraphRecord final : public dependencySpec {
public:
  using dependencySpec::dependencySpec;
  bool UpdateObservation(nobject&, int) override {
    RefreshViews(true);
    return true;
  }
};

// The objects of page the link reads, each once, the graph itself left out.
std::vector<nobject*> source_objects(workfile& page, const Graph& graph, const LiveGraph& link) {
  std::vector<nobject*> objects;
  for (const std::string& name : live_source_names(link.seriesText)) {
    nobject* obj = page.FindObject(vstring(name), 0, false);
    if (obj && obj != &graph && std::find(objects.begin(), objects.end(), obj) == objects.end())
      objects.push_back(obj);
  }
  return objects;
}

}  // namespace

std::vector<std::string> live_source_names(const std::string& sourceText) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < sourceText.size()) {
    const char c = sourceText[i];
    if (c == '"') {  // quoted texts name nothing
      const size_t end = sourceText.find('"', i + 1);
      // An unclosed quote swallows the rest of the text.
      i = end == std::string::npos ? sourceText.size() : end + 1;
      continue;
    }
    // A number such as 1e5 is no name: skip its letters together with its digits.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      while (i < sourceText.size() && (name_char(sourceText[i]) || sourceText[i] == '.')) ++i;
      continue;
    }
    if (!name_start(c)) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < sourceText.size() && name_char(sourceText[i])) ++i;
    // Function names are not told apart: "log(y)*z" gives LOG, Y and Z, and source_objects later
    // drops those for which the page finds no object.
    const std::string name = upper_ascii(sourceText.substr(start, i - start));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

void follow_graph_sources(Graph& graph) {
  // Only a root graph is handled; a sub-graph returns untouched.
  if (graph.GetRootGraph() != &graph) return;
  auto* page = dynamic_cast<workfile*>(graph.GetHolder());
  const LiveGraph link = live_graph_of(graph);
  ErrorSetAside saved;
  std::vector<nobject*> wanted;
  // When this condition fails, wanted stays empty and the removal loop below takes every source
  // off the record.
  if (page && link.IsLinked() && link.IsLive()) wanted = source_objects(*page, graph, link);
  ClearError();
  dependencySpec* record = dependency_record(graph);
  if (!record && wanted.empty()) return;
  if (!record) {
    NobHeader* header = graph.header();
    if (!header || header->dependency) return;  // another kind of record
    record = new LiveGraphRecord(graph, page);
    header->dependency = record;
  }
  // A copy taken before any change, so both loops compare with the old list and sources found in
  // both lists are left alone.
  const std::vector<nobject*> current = record->SourceObjects();
  for (nobject* obj : current)
    if (std::find(wanted.begin(), wanted.end(), obj) == wanted.end()) record->RemoveSource(*obj);
  for (nobject* obj : wanted)
    if (std::find(current.begin(), current.end(), obj) == current.end()) record->AddSource(*obj);
  ClearError();
  // This has to come last, because the removals above may have left the record without sources.
  drop_empty_record(graph);
}

void follow_page_graph_sources(workfile& page) {
  for (const auto& obj : page.Objects())
    if (auto* graph = dynamic_cast<Graph*>(obj.get())) follow_graph_sources(*graph);
}
