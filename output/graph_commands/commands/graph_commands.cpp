#include "output/graph_commands/commands/graph_commands.h"

#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "data/workfile/page.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_host.h"
#include "lang/command/command_split.h"
#include "lang/command/execution_handler.h"
#include "lang/object_commands/command_objects.h"
#include "lang/object_commands/object_resolution.h"
#include "lang/workfile_commands/workfile_commands.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph_commands/graph_command_options.h"
#include "output/graph_commands/commands/graph_commands_views.h"
#include "output/graph_commands/live_graph_sources.h"
#include "output/view_commands/object_view_commands.h"
#include "output/view_commands/view_command_options.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

using namespace object_cmd;

namespace {

// The words of a command's method: "LINE", "SCAT" ... as the method of an object command.
bool is_graph_view_method(const ObjectMethodParts& split) { return graph_view_code(split.method) > 0; }

// Whether the command is a graph view of a data object (a graph object's LINE, BAR ... are its
// own type procedures and go the ordinary way).
bool names_graph_view_of_data(ExecutionHandler& handler, const ObjectMethodParts& split) {
  if (split.object.empty() || !is_graph_view_method(split)) return false;
  ObjectHolder* page = require_command_page(handler);
  std::unique_ptr<nobject> temporary;
  nobject* obj = page ? resolve_command_object(*page, split.object, true, temporary) : nullptr;
  ClearErrorUnlessBreak();
  return obj && !obj->IsGraph();
}

// Runs "object.view(options) rest" and hands back the graph view.
std::unique_ptr<nobject> graph_from_object_command(ExecutionHandler& handler, const ObjectMethodParts& split) {
  ObjectHolder* page = require_command_page(handler);
  if (!page) return nullptr;
  std::unique_ptr<nobject> temporary;
  nobject* obj = resolve_command_object(*page, split.object, true, temporary);
  if (!obj) return nullptr;
  const int code = graph_view_code(split.method);
  return make_graph_view(*obj, code, options_text(split.optionWords), split.rest);
}

// Runs "object.view(options) rest" and presents the graph view it builds as the object's view.
void present_graph_view(ExecutionHandler& handler, const ObjectMethodParts& split, PresentMode mode) {
  ObjectHolder* page = require_command_page(handler);
  if (!page) return;
  std::unique_ptr<nobject> temporary;
  nobject* obj = resolve_command_object(*page, split.object, true, temporary);
  if (!obj) return;
  ObjectView view;
  view.code = graph_view_code(split.method);
  std::unique_ptr<nobject> graph = make_graph_view(*obj, view.code, options_text(split.optionWords), split.rest);
  if (!graph || ErrorCode()) return;
  view.built = graph.get();
  view.mode = mode;
  handler.Context().Host().Present(*obj, view);
}

// A graph object (or an untitled graph) shows itself.
void show_graph(ExecutionHandler& handler, nobject& graph) { handler.Context().Host().Present(graph, ObjectView{}); }

// Stores a graph under a name of the page (replacing an object of that name only when asked).
bool store_graph(ObjectHolder& page, std::unique_ptr<nobject> graph, const std::string& name, bool overwrite) {
  if (!valid_object_name(name)) {
    SetErrorText(kErrIllegalName, vstring(name), vstring());
    return false;
  }
  if (nobject* existing = page.FindObject(vstring(name))) {
    if (!overwrite || !existing->IsGraph()) {
      SetErrorText(kErrWrongType, vstring(name), vstring());
      return false;
    }
    if (!delete_from_page(page, *existing)) return false;
  }
  if (!graph->PlaceInPage(&page, vstring(name), true, true)) {
    if (!ErrorCode()) SetErrorText(kErrIllegalName, vstring(name), vstring());
    return false;
  }
  graph.release();
  return true;
}

// DO, SHOW and PRINT of a graph view: the graph is presented (printed for PRINT); other object
// commands go on as before.
void graph_aware_view_command(ExecutionHandler& handler, const CommandParts& parts, PresentMode mode,
                              void (*fallback)(ExecutionHandler&, const CommandParts&)) {
  if (ErrorCode()) return;
  ObjectMethodParts split;
  if (!parts.rest.empty() && split_object_method(parts.rest, split) && names_graph_view_of_data(handler, split)) {
    present_graph_view(handler, split, mode);
    return;
  }
  ClearErrorUnlessBreak();
  fallback(handler, parts);
}

void do_graph_aware(ExecutionHandler& handler, const CommandParts& parts) {
  graph_aware_view_command(handler, parts, PresentMode::Show, do_command);
}
void typed_graph_aware(ExecutionHandler& handler, const CommandParts& parts) {
  graph_aware_view_command(handler, parts, PresentMode::Show, typed_object_command);
}
void show_graph_aware(ExecutionHandler& handler, const CommandParts& parts) {
  graph_aware_view_command(handler, parts, PresentMode::Show, show_command);
}
void print_graph_aware(ExecutionHandler& handler, const CommandParts& parts) {
  graph_aware_view_command(handler, parts, PresentMode::Print, print_command);
}

// FREEZE(name) of a graph view stores a graph object; other views go on as before.
// The graph object a FREEZE without a method names ("freeze(copy) gr"), or null.
nobject* named_graph_object(ExecutionHandler& handler, const ObjectMethodParts& split, std::unique_ptr<nobject>& temporary) {
  if (split.object.empty() || !split.method.empty()) return nullptr;
  ObjectHolder* page = require_command_page(handler);
  nobject* obj = page ? resolve_command_object(*page, split.object, false, temporary) : nullptr;
  ClearErrorUnlessBreak();
  return obj && obj->IsGraph() ? obj : nullptr;
}

void freeze_graph_aware(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  ObjectMethodParts split;
  std::unique_ptr<nobject> temporary;
  nobject* source = nullptr;
  const bool split_ok = !parts.rest.empty() && split_object_method(parts.rest, split);
  if (!split_ok || (!names_graph_view_of_data(handler, split) &&
                    !(source = named_graph_object(handler, split, temporary)))) {
    ClearErrorUnlessBreak();
    freeze_command(handler, parts);
    return;
  }
  const bool overwrite = freeze_overwrites(parts.options);
  if (ErrorCode()) return;
  std::string name = freeze_name(parts.options);
  ObjectHolder* page = require_command_page(handler);
  if (!page) return;
  // A graph object freezes into a copy of itself; a graph view into the graph it builds.
  std::unique_ptr<nobject> graph(source ? source->Copy() : graph_from_object_command(handler, split).release());
  if (!graph || ErrorCode()) return;
  if (!source) link_graph_to_data(*graph, split.method, options_text(split.optionWords), split.object, split.rest);
  if (name.empty()) {
    workfile* wf = as_workfile_page(page);
    name = wf ? wf->LookupName(vstring("GRAPH")).str() : std::string("GRAPH01");
  }
  store_graph(*page, std::move(graph), name, overwrite);
}

// The graphs a list names (wildcards allowed); empty when a word names anything else, so that
// the list is read as series.
std::vector<nobject*> listed_graphs(ObjectHolder& page, const std::string& list) {
  std::vector<nobject*> graphs;
  for (const std::string& word : command_words(upper_outside_quotes(list))) {
    const std::vector<nobject*> found = match_objects(page, word);
    if (found.empty()) return {};
    for (nobject* obj : found) {
      if (!obj->IsGraph()) return {};
      graphs.push_back(obj);
    }
  }
  return graphs;
}

// GRAPH name.MERGE list: a graph of the listed graphs side by side (one graph is copied); false
// when the list names no graphs.
bool merge_listed_graphs(ExecutionHandler& handler, ObjectHolder& page, const std::string& name,
                         const std::string& list) {
  const std::vector<nobject*> graphs = listed_graphs(page, list);
  if (graphs.empty()) return false;
  std::unique_ptr<nobject> merged(graphs.size() == 1 ? graphs.front()->Copy()
                                                     : merge_graph_objects(graphs).release());
  if (!merged || ErrorCode()) return true;
  nobject* shown = merged.get();
  if (store_graph(page, std::move(merged), name, true)) show_graph(handler, *shown);
  return true;
}

// GRAPH name.view(options) args, GRAPH name args (a line graph), GRAPH name.NEW args (the same)
// and GRAPH name.MERGE graphs.
void graph_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  ObjectHolder* page = require_command_page(handler);
  if (!page) return;
  ObjectMethodParts spec;
  if (!split_object_method(parts.rest, spec)) return;
  if (spec.object.empty()) {
    SetError(kErrBatchIncomplete);
    return;
  }
  const std::string name = upper_ascii(spec.object);
  std::string method = spec.method.empty() ? std::string("LINE") : spec.method;
  const std::vector<std::string>& methodOptions = spec.optionWords;
  const std::string& args = spec.rest;
  // MERGE of graphs makes one graph of them; a list of series gives their line graph, as NEW does.
  if (method == "MERGE") {
    if (trim_spaces_and_tabs(args).empty() || merge_listed_graphs(handler, *page, name, args) || ErrorCode()) return;
    method = "LINE";
  }
  if (method == "NEW") method = "LINE";
  const int code = graph_view_code(method);
  if (code == 0) {
    SetErrorText(kErrNotValidView, vstring(method), vstring(name));
    return;
  }
  if (trim_spaces_and_tabs(args).empty()) {
    SetError(kErrBatchIncomplete);
    return;
  }
  std::unique_ptr<nobject> temporary;
  nobject* data = resolve_command_object(*page, args, false, temporary);
  if (!data) return;
  std::vector<std::string> options = parts.options.Words();
  options.insert(options.end(), methodOptions.begin(), methodOptions.end());
  std::unique_ptr<nobject> graph = make_graph_view(*data, code, options_text(options), std::string());
  if (!graph || ErrorCode()) return;
  link_graph_to_data(*graph, method, options_text(options), args, std::string());
  nobject* shown = graph.get();
  if (!store_graph(*page, std::move(graph), name, true)) return;
  show_graph(handler, *shown);
}

// LINE y x, BAR y, SCAT x y, ...: an untitled graph of the listed series.
void standalone_graph_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  ObjectHolder* page = require_command_page(handler);
  if (!page) return;
  if (trim_spaces_and_tabs(parts.rest).empty()) {
    SetError(kErrBatchIncomplete);
    return;
  }
  std::unique_ptr<nobject> temporary;
  nobject* data = resolve_command_object(*page, parts.rest, false, temporary);
  if (!data) return;
  std::unique_ptr<nobject> graph = make_graph_view(*data, graph_view_code(parts.word), options_text(parts.options.Words()), "");
  if (graph && !ErrorCode()) show_graph(handler, *graph);
}

}  // namespace

void register_graph_commands() {
  register_graph_view_hooks();
  // The records of a workfile file hold no graph sources: an opened page's graphs follow theirs
  // again.
  set_opened_page_follower(follow_page_graph_sources);
  register_command("DO", do_graph_aware, kNoOptions);
  register_command("DO_", typed_graph_aware, kNoOptions);
  register_command("SHOW", show_graph_aware, kShowOptions);
  register_command("PRINT", print_graph_aware, kPrintOptions);
  register_command("FREEZE", freeze_graph_aware, kFreezeOptions);
  register_command("GRAPH", graph_command, kGraphCommandOptions);
  for (const char* word : {"LINE", "BAR", "SPIKE", "AREA", "HILO", "ERRBAR", "PIE", "SCAT", "SCATPAIR", "XYLINE",
                           "XYPAIR", "XYBAR", "XYAREA", "DOT", "BAND", "MIXED", "BUBBLE", "XYERRBAR", "SCATMAT"}) {
    register_command(word, standalone_graph_command, kGraphCommandOptions);
  }
}
