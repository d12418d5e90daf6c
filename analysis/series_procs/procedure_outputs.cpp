/*
 * Supplies the steps series procedures share: finding the page, choosing the observations,
 * checking output names, storing results and drawing them. A procedure takes its page and span and
 * checks its names before computing, then hands over each result in a unique_ptr, which is either
 * copied into an existing object or given to the page. The page, name, storing and graph functions
 * test ErrorCode() on entry and do no work while an error is pending, so the first failure in a
 * chain is the one reported.
 */
#include "analysis/series_procs/procedure_outputs.h"

#include <cctype>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "core/objects/nobject.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/dependency_spec.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "output/graph/attributes/gr_attributes.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/layers/layer_type_codes.h"
#include "output/graph_commands/graph_command_options.h"
#include "output/graph_commands/graph_from_data.h"
#include "platform/tabrixcommon/na.h"

namespace {

int output_type_of(const nobject& obj) { return obj.TypeCode(); }

// Shared tail of storing: history, notification, hand-over to the page.
template <class T>
bool save_output(workfile& page, const vstring& name, std::unique_ptr<T>& fresh, const vstring& echo,
                 bool (*copy)(T& target, const T& source, workfile& page)) {
  // An empty name or a null object counts as success unless an error is pending, so callers can
  // pass an optional output without testing it first.
  if (ErrorCode() || !fresh || name.isNull() || name.str().empty()) return !ErrorCode();
  // An existing object takes the new values in place, so pointers to it stay valid and fresh is
  // destroyed after serving as the carrier. An object of another type does not match the cast and
  // would be treated as absent, which is why check_output_name comes first.
  if (T* existing = dynamic_cast<T*>(page.FindObject(name, 0, false))) {
    if (!copy(*existing, *fresh, page)) return false;
    existing->MarkModified();
    if (!echo.isNull()) existing->LogCommand(echo, vstring());
    notify_dependents(*existing);
    fresh.reset();
    return !ErrorCode();
  }
  if (!fresh->SetName(name, true)) return false;
  if (!echo.isNull()) fresh->LogCommand(echo, vstring());
  // Taken before the release, because fresh is empty once the page owns the object and the
  // dependents still have to be notified.
  T* stored = fresh.get();
  if (!page.AddObject(std::unique_ptr<nobject>(fresh.release()))) return false;
  notify_dependents(*stored);
  return !ErrorCode();
}

// Observations outside the sample keep their old values. Inside it missing values are copied too,
// so sample observations before a filtered stretch become NA in the target. Without a sample the
// whole page is copied.
bool copy_series_over_sample(series& target, const series& source, workfile& page) {
  const sample* smpl = page.CurrentSample();
  for (int t = 0; t < page.ObsCount(); ++t)
    if (!smpl || smpl->IsIncluded(t)) target.SetValue(t, source.Value(t));
  return !ErrorCode();
}

// Resize takes the columns first while At takes the row first.
bool copy_matrix(Matrix& target, const Matrix& source, workfile&) {
  if (!target.Resize(source.Cols(), source.Rows(), 0.0, false)) return false;
  for (int c = 0; c < source.Cols(); ++c)
    for (int r = 0; r < source.Rows(); ++r) target.At(r, c) = source.At(r, c);
  return true;
}

// A graph of the data for a graph type word, with the title.
std::unique_ptr<Graph> titled_graph(const char* typeWord, const GraphSourceData& data, bool workfileSeries,
                                    const std::string& title) {
  // The type word passes through the graph command parser with no further words, so the settings
  // are whatever the parser fills in for a plain graph. A zero word gives a null graph.
  GraphSourceInfo info;
  info.seriesCount = static_cast<int>(data.columns.size());
  info.workfileSeries = workfileSeries;
  GraphCommandSettings settings;
  const std::uint64_t word =
      parse_graph_command_options(graph_view_code(typeWord), GraphCommandWords{{}, std::string()}, info, settings);
  std::unique_ptr<Graph> graph = word ? build_graph_from_data(word, settings, data) : nullptr;
  if (graph) graph->SetTitle(title, 0, 1);
  return graph;
}

}  // namespace

// Trims both ends to included observations with a value, then walks back from the last one until
// something breaks the run. With observations 0..9 and 4 excluded the result is 5..9 with cut set;
// a missing value at 4 gives the same when missingIsGap is true, but 0..9 uncut when it is false.
// A series with no values in the sample returns the default span, whose Count() is 0.
ObsSpan series_obs_span(const series& s, const sample& smpl, bool missingIsGap) {
  ObsSpan span;
  const int n = s.Page() ? s.Page()->ObsCount() : 0;
  auto has_value = [&](int t) { return smpl.IsIncluded(t) && !IsNA(s.Value(t)); };
  int first = 0, last = n - 1;
  while (first < n && !has_value(first)) ++first;
  while (last >= first && !has_value(last)) --last;
  if (last < first) return span;
  // With missingIsGap false the stretch can begin on a missing value, when one directly follows an
  // excluded observation, so the caller still has to look for NA.
  int start = last;
  while (start > first && smpl.IsIncluded(start - 1) && (!missingIsGap || !IsNA(s.Value(start - 1)))) --start;
  span.first = start;
  span.last = last;
  span.cut = start != first;
  return span;
}

// A non-null result guarantees a current sample, which is why callers dereference CurrentSample()
// without a test.
workfile* procedure_page(const series& s, int panelError, const vstring& panelName) {
  if (ErrorCode()) return nullptr;
  workfile* page = s.Page();
  if (!page || !page->CurrentSample()) {
    SetError(kErrInternal);
    return nullptr;
  }
  if (page->IsPanel()) {
    SetErrorText(panelError, panelName, vstring());
    return nullptr;
  }
  return page;
}

// Empty text is refused first: strtod would consume nothing, leave end on the terminator and so
// pass it as 0. Trailing characters fail, as in "5x". The value may be written even when the
// result is false, so use it only on true.
bool option_number(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

// Nothing is created or reserved here. The name comes back in upper case even when a later test
// fails, and the storing functions rely on the type test made here.
bool check_output_name(workfile& page, vstring& name, int typeCode, const nobject* source) {
  if (ErrorCode()) return false;
  std::string text = name.isNull() ? std::string() : name.str();
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  name = vstring(text);
  if (text.empty()) return true;
  if (check_object_name(text.c_str(), true) != 0) return false;
  nobject* existing = page.FindObject(name, 0, false);
  if (!existing) return true;
  if (output_type_of(*existing) != typeCode) {
    SetErrorText(kErrOtherType, name, vstring());
    return false;
  }
  // Compared by address, so that a procedure cannot write its result over the series it reads.
  if (existing == source) {
    SetError(kErrSameAsSource);
    return false;
  }
  if (!existing->CanModify()) {
    SetErrorText(kErrMayNotModify, name, vstring());
    return false;
  }
  return true;
}

bool save_output_series(workfile& page, const vstring& name, std::unique_ptr<series>& values, const vstring& echo) {
  return save_output<series>(page, name, values, echo, copy_series_over_sample);
}

bool save_output_matrix(workfile& page, const vstring& name, std::unique_ptr<Matrix>& values, const vstring& echo) {
  return save_output<Matrix>(page, name, values, echo, copy_matrix);
}

std::unique_ptr<Graph> procedure_line_graph(workfile& page, const std::vector<std::vector<double>>& columns,
                                            const std::vector<std::string>& names, const std::string& title,
                                            int rightAxisLines) {
  if (ErrorCode()) return nullptr;
  const sample* smpl = page.CurrentSample();
  const int first = smpl ? smpl->First() : 0;
  const int last = smpl ? smpl->Last() : page.ObsCount() - 1;
  if (last < first) return nullptr;
  // The rows span the sample from its first to its last observation, gaps included: dated from the
  // two ends when the page has a frequency, otherwise just counted.
  std::unique_ptr<vsample> rows;
  const FreqSpec& freq = page.Frequency();
  if (freq.unit == FreqUndated || freq.IsEmpty() || !smpl)
    rows = std::make_unique<vsample>(last - first + 1);
  else
    rows = std::make_unique<vsample>(freq, smpl->ObsDate(first, false), smpl->ObsDate(last, false));
  GraphSourceData data;
  for (const std::vector<double>& values : columns) {
    std::vector<double> column;
    // Excluded observations become NA instead of being dropped, so each column keeps one value per
    // row and stays lined up with the dates.
    for (int t = first; t <= last; ++t) column.push_back(!smpl || smpl->IsIncluded(t) ? values[t] : dNA);
    data.columns.push_back(std::move(column));
  }
  data.names = names;
  // Borrowed: rows has to live until the graph has been built.
  data.sample = rows.get();
  std::unique_ptr<Graph> graph = titled_graph("LINE", data, true, title);
  if (!graph) return nullptr;
  if (GraphLayer* layer = graph->Layer(0))
    for (int i = 0; i < rightAxisLines; ++i) layer->SetScaleSelect(i, kAxisRight);
  return graph;
}

std::unique_ptr<Graph> procedure_pairs_graph(const std::vector<std::vector<double>>& columns,
                                             const std::vector<std::string>& names, const std::string& title) {
  if (ErrorCode() || columns.empty()) return nullptr;
  GraphSourceData data;
  data.columns = columns;
  data.names = names;
  // The row count comes from the first column, so the columns are expected to be equally long.
  const vsample rows(static_cast<int>(columns.front().size()));
  data.sample = &rows;
  std::unique_ptr<Graph> graph = titled_graph("XYPAIR", data, false, title);
  if (!graph) return nullptr;
  // Below the frame (bottom centre), as on the line graphs, so that side by side it keeps clear of
  // the graph on its left.
  graph->GetAttributes()->legend.posType = 0;
  return graph;
}

std::unique_ptr<Graph> procedure_graphs_side_by_side(const std::vector<const Graph*>& graphs) {
  if (ErrorCode() || graphs.empty()) return nullptr;
  auto multiple = std::make_unique<Graph>(kTypeMultipleBit | (graphs.front()->TypeWordAt(0) & 0xFF), nullptr, nullptr);
  // The children are clones, so the caller keeps its own graphs.
  for (const Graph* g : graphs) multiple->AddChild(g->Clone(multiple.get()));
  multiple->Layout(static_cast<int>(graphs.size()));
  multiple->Invalidate();
  return ErrorCode() ? nullptr : std::move(multiple);
}
