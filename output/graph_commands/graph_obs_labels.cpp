/*
 * Fills a graph's custom observation labels from an option list and a text.
 * graph_setobslabel_procedure reads an optional start, step and action, lets set_label_kind
 * replace the label list where the action asks for it, and then writes the words of the text into
 * single entries. Series values come from a callback that set_graph_label_series_source must have
 * installed first; it lives in one static. Failures set the thread's error and return false.
 */
#include "output/graph_commands/graph_obs_labels.h"

#include <algorithm>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/calendar_base.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph_commands/graph_option_values.h"
#include "output/graph_commands/graph_words.h"
#include "output/graph_commands/live_graph.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::upper_ascii;

namespace {

// Label kinds: the current date labels, blanks, a series' values, observation numbers.
enum LabelKind { kDateLabels = 0, kBlankLabels = 1, kSeriesLabels = 2, kObsNumbers = 3 };

GraphLabelSeriesSource& series_source() {
  static GraphLabelSeriesSource source;
  return source;
}

int label_rows(const Graph& graph) { return graph.LayerCount() > 0 ? graph.Layer(0)->rows : 0; }

// Replaces the graph's list by labels of the kind; false with the error set.
bool set_label_kind(Graph& graph, int kind, const std::string& seriesName) {
  const GraphLayer* first = graph.LayerCount() > 0 ? graph.Layer(0) : nullptr;
  const int rows = label_rows(graph);
  if (kind != kSeriesLabels && live_graph_of(graph).Updates()) {
    // Fixed labels would not follow a graph that is rebuilt from its data.
    SetError(kErrLabelsNeedFrozenGraph);
    return false;
  }
  // The labels are built apart and moved into the graph at the end, so a failure leaves its old
  // list alone. For blank labels these empty strings are already the result.
  std::vector<std::string> labels(static_cast<size_t>(rows));
  if (kind == kSeriesLabels) {
    if (!first || !first->sample || !series_source() ||
        !series_source()(seriesName, *first->sample, rows, &labels)) {
      // The general error is set only when the callback has not set one of its own.
      if (!ErrorCode()) SetErrorText(kErrSeriesLabels, vstring(), vstring("this graph"));
      return false;
    }
  } else {
    for (int t = 0; t < rows; ++t) {
      std::string& label = labels[static_cast<size_t>(t)];
      if (kind == kDateLabels) label = first->sample ? first->sample->ObsLabel(t).str() : std::to_string(t + 1);
      else if (kind == kObsNumbers) label = std::to_string(t + 1);
    }
  }
  graph.obsLabels = std::move(labels);
  return true;
}

}  // namespace

void set_graph_label_series_source(GraphLabelSeriesSource source) { series_source() = std::move(source); }

bool graph_setobslabel_procedure(Graph& graph, const std::string& options, const std::string& text) {
  if (ErrorCode()) return false;
  if (graph.IsMultiple()) {
    SetError(kErrObsLabelsOnMultiple);
    return false;
  }
  graph.Invalidate();
  const std::vector<std::string> opts = split_graph_words(options, true);
  size_t k = 0;
  int start = 0, step = 1;
  // The start counts from 1: "3" gives index 2, and 0 is raised to index 0. A word that is not a
  // number is left for the next test, so an action can stand without start and step.
  if (k < opts.size() && !IsNA(graph_number(opts[k]))) start = std::max(0, static_cast<int>(graph_number(opts[k++])) - 1);
  if (k < opts.size() && !IsNA(graph_number(opts[k]))) step = std::max(1, static_cast<int>(graph_number(opts[k++])));
  if (k < opts.size()) {
    const std::string action = upper_ascii(unquoted(opts[k]));
    if (action == "CLEAR") {
      graph.obsLabels.clear();
      return true;
    }
    // SERIES returns here because the text names the series and holds no label words.
    if (action == "SERIES") return set_label_kind(graph, kSeriesLabels, upper_ascii(unquoted(text)));
    // -1 marks an unknown action; -2 marks CURRENT on a graph with its own labels, whose list is
    // then kept.
    int kind = -1;
    if (action == "BLANK") kind = kBlankLabels;
    else if (action == "CURRENT") kind = graph.HasOwnObsLabels() ? -2 : kDateLabels;
    else if (action == "OBSNUM" || action == "OBSNUMB") kind = kObsNumbers;
    if (kind == -1) {
      SetErrorText(kErrInvalidGraphOption, vstring(), vstring(opts[k]));
      return false;
    }
    if (kind >= 0 && !set_label_kind(graph, kind, std::string())) return false;
  }
  // Words go into the list in use, or into the current date labels when there is none yet.
  if (!graph.HasOwnObsLabels() && !set_label_kind(graph, kDateLabels, std::string())) return false;
  // With start 2 and step 2, three words land in entries 2, 4 and 6. The list is not extended: a
  // word past its end raises an error that gives the position counted from 1.
  int at = start;
  for (const std::string& word : split_graph_words(text)) {
    if (at >= static_cast<int>(graph.obsLabels.size())) {
      SetErrorText(kErrInvalidGraphOption, vstring(), vstring(std::to_string(at + 1)));
      return false;
    }
    graph.obsLabels[static_cast<size_t>(at)] = unquoted(word);
    at += step;
  }
  graph.Invalidate();
  return true;
}
