#include "output/graph_commands/commands/graph_commands_views.h"

#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/object_method.h"
#include "core/objects/object_view_hooks.h"
#include "core/settings/tabrix_ini.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/dependency_spec.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "lang/command/command_split.h"
#include "lang/expr/object_vocabulary.h"
#include "lang/object_commands/command_objects.h"
#include "lang/object_commands/object_resolution.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_axis_objects.h"
#include "output/graph_commands/graph_command_options.h"
#include "output/graph_commands/graph_draw_procedure.h"
#include "output/graph_commands/graph_from_data.h"
#include "output/graph_commands/graph_obs_labels.h"
#include "output/graph_commands/graph_procedures.h"
#include "output/graph_commands/graph_save_settings.h"
#include "output/graph_commands/graph_template.h"
#include "output/graph_commands/graph_words.h"
#include "output/graph_commands/live_graph.h"
#include "output/graph_commands/panel_graphs.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

namespace {

constexpr int kFirstGraphView = 70, kLastGraphView = 99;

// Graph views share the numbers 70 to 99 with other views: 91 to 96 of groups and matrices
// (COR, COV, UNSTACK, INSERTOBS, DELETEOBS, CLEAR) and 90 to 98 of series (UNSTACK ... OUTLIERS).
bool is_graph_view(const nobject& obj, int code) {
  if (code < kFirstGraphView || code > kLastGraphView || (code >= 91 && code <= 96)) return false;
  return !(obj.IsSeries() && code >= 89);
}

bool graphs_data_object(const nobject& obj) {
  return obj.IsSeries() || dynamic_cast<const series_list*>(&obj) != nullptr ||
         dynamic_cast<const Matrix*>(&obj) != nullptr;
}

// A matrix graphs its columns as series over its rows (undated observations 1 to rows).
std::unique_ptr<Graph> matrix_graph_view(const Matrix& m, int code, const std::string& options,
                                         const std::string& text) {
  GraphSourceInfo source;
  source.seriesCount = m.Cols();
  GraphCommandSettings settings;
  const std::uint64_t word =
      parse_graph_command_options(code, GraphCommandWords{split_graph_words(options, true), text}, source, settings);
  if (!word || ErrorCode()) return nullptr;
  GraphSourceData data;
  for (int c = 0; c < m.Cols(); ++c) {
    std::vector<double> column(static_cast<size_t>(m.Rows()));
    for (int r = 0; r < m.Rows(); ++r) column[static_cast<size_t>(r)] = m.At(r, c);
    data.columns.push_back(std::move(column));
    data.names.push_back(m.ColumnLabel(c, true).str());
  }
  const vsample rows(m.Rows());
  data.sample = &rows;
  return build_graph_from_data(word, settings, data);
}

// The observations the graph shows: the current sample of the page, from its first to its last
// observation; excluded observations inside that range read as missing.
struct PageRange {
  std::unique_ptr<vsample> sample;
  int first = 0, last = -1;
  const ::sample* mask = nullptr;
};

PageRange page_range(workfile& page, const ::sample* over) {
  PageRange r;
  const ::sample* s = over ? over : page.CurrentSample();
  r.mask = s;
  r.first = s ? s->First() : 0;
  r.last = s ? s->Last() : page.ObsCount() - 1;
  if (r.last < r.first) return r;
  const FreqSpec& freq = page.Frequency();
  if (freq.unit == FreqUndated || freq.IsEmpty()) {
    r.sample = std::make_unique<vsample>(r.last - r.first + 1);
  } else {
    const DatePair start = s ? s->ObsDate(r.first, false) : DatePair();
    const DatePair end = s ? s->ObsDate(r.last, false) : DatePair();
    r.sample = std::make_unique<vsample>(freq, start, end);
  }
  return r;
}

std::vector<double> series_column(const series& s, const PageRange& r) {
  std::vector<double> column;
  column.reserve(static_cast<size_t>(r.last - r.first + 1));
  for (int i = r.first; i <= r.last; ++i) {
    const bool in = !r.mask || r.mask->IsIncluded(i);
    column.push_back(in ? s.Value(i) : dNA);
  }
  return column;
}

// Which observations of the range the sample includes (empty when all are): the graph places the
// excluded ones by its sample-break mode.
std::vector<std::uint8_t> included_rows(const PageRange& r) {
  std::vector<std::uint8_t> in;
  if (!r.mask) return in;
  bool gap = false;
  for (int i = r.first; i <= r.last; ++i) {
    const bool included = r.mask->IsIncluded(i);
    gap = gap || !included;
    in.push_back(included ? 1 : 0);
  }
  if (!gap) in.clear();
  return in;
}

std::vector<std::string> option_list(const std::string& options) { return split_graph_words(options, true); }

// The cross-sections of a panel page over common rows: the periods from the earliest to the
// latest observed in the sample (dated panels), or positions within the cross-section
// (undated panels). Values outside the sample or a cross-section's own periods read as NA.
struct PanelRows {
  PanelGraphSource source;
  std::unique_ptr<vsample> sample;
};

PanelRows panel_rows(workfile& page, const WFStructure& structure, const std::vector<const series*>& members,
                     const PageRange& range) {
  PanelRows r;
  const bool dated = !structure.IsUndatedFrequency();
  struct Span {
    int first = 0, last = -1;
  };
  std::vector<Span> spans;
  int lowKey = 0, highKey = -1;
  int lowObs = -1, highObs = -1;
  auto key = [&](int i, int first) { return dated ? structure.ObsPeriod(i) : i - first; };
  for (int j = 0; j < structure.SectionCount(); ++j) {
    Span s;
    int first = 0, last = -1;
    if (structure.SectionRange(j, first, last)) {
      s.first = std::max(first, range.first);
      s.last = std::min(last, range.last);
    }
    for (int i = s.first; i <= s.last; ++i) {
      if (range.mask && !range.mask->IsIncluded(i)) continue;
      const int k = key(i, first);
      if (highKey < lowKey || k < lowKey) lowKey = k, lowObs = i;
      if (highKey < lowKey || k > highKey) highKey = k, highObs = i;
    }
    s.first = first;  // keys count from the cross-section's own first observation
    s.last = std::min(last, range.last);
    spans.push_back(s);
  }
  const int rows = highKey >= lowKey ? highKey - lowKey + 1 : 0;
  if (rows > 0) {
    if (dated) r.sample = std::make_unique<vsample>(page.Frequency(), structure.ObsDate(lowObs, false),
                                                    structure.ObsDate(highObs, false));
    else r.sample = std::make_unique<vsample>(rows);
  }
  r.source.sample = r.sample.get();
  for (int j = 0; j < static_cast<int>(spans.size()); ++j) {
    PanelSection section;
    section.id = structure.ObsIdText(j).str();
    for (const series* m : members) {
      std::vector<double> column(static_cast<size_t>(rows), dNA);
      for (int i = std::max(spans[j].first, range.first); i <= spans[j].last; ++i) {
        if (range.mask && !range.mask->IsIncluded(i)) continue;
        const int k = key(i, spans[j].first) - lowKey;
        if (k >= 0 && k < rows) column[static_cast<size_t>(k)] = m->Value(i);
      }
      section.columns.push_back(std::move(column));
    }
    r.source.sections.push_back(std::move(section));
  }
  return r;
}

// The view code of a graph view word, or of a graph procedure word on a graph object.
int graph_word_code(const nobject& obj, const vstring& word) {
  const std::string w = upper_ascii(word.str());
  if (obj.IsGraph()) {
    const int code = vocabulary_keyword(graph_keywords, w);
    return code >= 200 ? code : -1;
  }
  if (!graphs_data_object(obj)) return -1;
  const int code = graph_view_code(w);
  return code > 0 ? code : -1;
}

// MAKEGROUP [name]: a group of the series a linked graph was drawn from, stored under the name,
// else handed back to be shown untitled.
object* graph_members_group(Graph& graph, const std::string& text) {
  const LiveGraph link = live_graph_of(graph);
  if (!link.IsLinked()) {
    SetError(kErrGraphNotLinked);
    return nullptr;
  }
  workfile* page = current_workfile();
  if (!page) {
    SetError(kErrNoWorkfile);
    return nullptr;
  }
  const std::vector<std::string> words = command_words(text);
  const std::string name =
      words.empty() ? std::string() : upper_outside_quotes(object_cmd::strip_quotes(words[0]));
  if (!name.empty() && !object_cmd::valid_object_name(name)) {
    SetErrorText(kErrIllegalName, vstring(name), vstring());
    return nullptr;
  }
  std::unique_ptr<nobject> temporary;
  nobject* data = resolve_command_object(*page, link.seriesText, false, temporary);
  if (!data || ErrorCode()) return nullptr;
  std::unique_ptr<series_list> group;
  if (auto* list = dynamic_cast<series_list*>(data)) {
    group = std::make_unique<series_list>(*list);
  } else if (data->IsSeries()) {
    group = std::make_unique<series_list>(page);
    group->Add(data, 0, data->GetName(), false, -1, false);
  } else {
    SetError(kErrWrongObjectForGraph);
    return nullptr;
  }
  if (ErrorCode()) return nullptr;
  if (name.empty()) return group.release();
  if (!object_cmd::place_replacing(*page, *group, name)) return nullptr;
  group.release();
  return nullptr;
}

// A graph view of a series, group or matrix takes the graph command options; MAKEGROUP names its
// group in the text; the graph's type procedures take the options of the graph views.
const OptionTable* graph_word_options(const nobject& obj, int code) {
  if (obj.IsGraph() && (code == kProcType || (code >= kProcChangeTypeFirst && code <= kProcChangeTypeLast)))
    return &kGraphCommandOptions;
  if (obj.IsGraph() && code > 200 && code < 300) {
    // A procedure word the graph knows but does not carry out is refused as not implemented.
    const OptionTable* own = graph_procedure_options(code);
    return own ? own : &kMethodNotCarriedOutOptions;
  }
  if (is_graph_view(obj, code) && graphs_data_object(obj)) return &kGraphCommandOptions;
  return nullptr;
}

object* run_graph_word(nobject& obj, int& code, const CommandOptions& methodOptions, const vstring& text, bool* handled) {
  const vstring options = method_option_text(methodOptions);
  if (obj.IsGraph() && code == kProcMakeGroup) {
    *handled = true;
    auto* graph = dynamic_cast<Graph*>(&obj);
    return graph ? graph_members_group(*graph, text.str()) : nullptr;
  }
  if (obj.IsGraph() && code > 200 && code < 300) {
    *handled = true;
    auto* graph = dynamic_cast<Graph*>(&obj);
    if (graph) run_graph_procedure(*graph, code, options.str(), text.str());
    return nullptr;
  }
  if (!is_graph_view(obj, code) || !graphs_data_object(obj)) return nullptr;
  *handled = true;
  return make_graph_view(obj, code, options.str(), text.str()).release();
}

// The periods of a sample object of the current page named by text, or of the sample the
// text describes there, for shades on a graph's date axis.
bool current_page_sample_periods(const std::string& text, std::vector<std::pair<std::string, std::string>>* periods) {
  workfile* page = current_workfile();
  if (!page || ErrorCode()) return false;
  // The periods of a panel sample are not runs of observations: the caller reads the dates.
  if (page->Structure() && page->Structure()->IsPanel()) return false;
  std::unique_ptr<::sample> described;
  const ::sample* s = nullptr;
  if (const auto* named = dynamic_cast<const ::sample*>(page->FindObject(vstring(text), 0, false))) {
    s = named;
  } else {
    described = std::make_unique<::sample>(page, vstring(text));
    s = described.get();
  }
  if (ErrorCode()) return false;
  for (const auto& [first, last] : s->RunsMatrix()) periods->emplace_back(page->ObsText(first).str(), page->ObsText(last).str());
  return ErrorCode() == 0;
}

// A live graph's sample text must describe a sample of the current page.
bool check_live_sample(const std::string& text) {
  workfile* page = current_workfile();
  if (!page) {
    SetError(kErrNoWorkfile);
    return false;
  }
  const ::sample probe(page, vstring(text));
  return ErrorCode() == 0;
}

// A fresh graph of a link's source on the current page, over the link's own sample when its
// flags ask for it, else over the workfile sample.
std::unique_ptr<Graph> rebuild_live_graph(const LiveGraph& link) {
  workfile* page = current_workfile();
  if (!page) {
    SetError(kErrNoWorkfile);
    return nullptr;
  }
  std::unique_ptr<nobject> temporary;
  nobject* data = resolve_command_object(*page, link.seriesText, false, temporary);
  if (!data || ErrorCode()) return nullptr;
  std::unique_ptr<::sample> own;
  if (link.OverOwnSample() && !link.updateSample.empty()) {
    own = std::make_unique<::sample>(page, vstring(link.updateSample));
    if (ErrorCode()) return nullptr;
  }
  std::unique_ptr<nobject> built = make_graph_view(*data, graph_view_code(link.viewWord), link.options, link.text, own.get());
  if (!built || ErrorCode()) return nullptr;
  return std::unique_ptr<Graph>(dynamic_cast<Graph*>(built.release()));
}

// The values of a series of the current page as observation labels, at the observations whose
// labels the graph's sample gives.
bool series_obs_labels(const std::string& name, const vsample& sample, int rows, std::vector<std::string>* labels) {
  workfile* page = current_workfile();
  if (!page) {
    SetError(kErrNoWorkfile);
    return false;
  }
  if (page->Structure() && page->Structure()->IsPanel()) {
    SetErrorText(kErrSeriesLabels, vstring(), vstring("panel workfiles"));
    return false;
  }
  const auto* s = dynamic_cast<const series*>(page->FindObject(vstring(name), 0, false));
  if (!s) {
    SetErrorText(kErrInvalidGraphOption, vstring(), vstring(name));
    return false;
  }
  labels->assign(static_cast<size_t>(rows), std::string());
  for (int t = 0; t < rows; ++t) {
    const int i = page->ObsIndexOf(sample.ObsLabel(t));
    if (i < 0 || i >= page->ObsCount()) continue;
    (*labels)[static_cast<size_t>(t)] = s->DisplayText(i).str();
  }
  return ErrorCode() == 0;
}

// Data changes reach automatic graphs through the dependency view hooks: the graph's record
// reads the objects of its link, and a graph it names is brought up to date at once. Hooks
// installed before (a window layer's) still see every change.
class LiveGraphViewRefresh final : public DependencyViewHooks {
public:
  explicit LiveGraphViewRefresh(DependencyViewHooks* next) : next_(next) {}
  void RefreshViews(nobject& owner, nobject* view, bool redraw) override {
    if (next_) next_->RefreshViews(owner, view, redraw);
    for (nobject* shown : {&owner, view})
      if (auto* graph = dynamic_cast<Graph*>(shown)) refresh_live_graph(*graph);
  }

private:
  DependencyViewHooks* next_;
};

void install_live_graph_refresh() {
  static LiveGraphViewRefresh refresh(dependency_view_hooks());
  if (dependency_view_hooks() != &refresh) set_dependency_view_hooks(&refresh);
}

GraphSaveDefaults save_defaults_from_settings() {
  const GraphSaveOptions& o = tabrix_ini().graphSave;
  GraphSaveDefaults d;
  d.type = o.type;
  d.units = o.units;
  d.colour = o.color != 0;
  d.boundingBox = o.boundingBox != 0;
  return d;
}

}  // namespace

std::unique_ptr<nobject> make_graph_view(nobject& obj, int code, const std::string& options, const std::string& text,
                                         const ::sample* over) {
  if (ErrorCode()) return nullptr;
  if (auto* m = dynamic_cast<const Matrix*>(&obj)) {
    std::unique_ptr<Graph> graph = matrix_graph_view(*m, code, options, text);
    if (graph) {
      apply_command_template_options(*graph, option_list(options));
      apply_scale_letters(*graph, option_list(options));
    }
    return graph;
  }
  std::vector<const series*> members;
  std::vector<std::string> names;
  workfile* page = nullptr;
  if (auto* s = dynamic_cast<series*>(&obj)) {
    members.push_back(s);
    names.push_back(s->GetDisplayName().isNull() ? s->GetName().str() : s->GetDisplayName().str());
    page = s->Page();
  } else if (auto* group = dynamic_cast<series_list*>(&obj)) {
    for (int i = 0; i < group->Count(); ++i) {
      series* m = group->GetMember(i);
      if (!m || ErrorCode()) return nullptr;
      members.push_back(m);
      const vstring caption = group->GetMemberCaption(i);
      names.push_back(caption.isNull() ? group->ItemName(i).str() : caption.str());
      if (!page) page = m->Page();
    }
    if (!page) page = group->Page();
  }
  if (members.empty() || !page) {
    SetError(kErrWrongObjectForGraph);
    return nullptr;
  }
  GraphSourceInfo source;
  source.seriesCount = static_cast<int>(members.size());
  source.pageFrequency = page->FrequencyCode();
  const WFStructure* structure = page->Structure();
  source.panelPage = structure && structure->IsPanel();
  GraphCommandSettings settings;
  const std::uint64_t word =
      parse_graph_command_options(code, GraphCommandWords{option_list(options), text}, source, settings);
  if (!word || ErrorCode()) return nullptr;
  PageRange range = page_range(*page, over);
  if (!range.sample) {
    // A sample without observations leaves nothing to draw.
    SetError(range.last < range.first ? kErrEmptySample : kErrWrongObjectForGraph);
    return nullptr;
  }
  const PanelMethod panelMethod =
      source.panelPage ? panel_method_of_options(option_list(options), PanelMethod{}) : PanelMethod{};
  if (panelMethod.mode != kPanelStack) {
    PanelRows rows = panel_rows(*page, *structure, members, range);
    rows.source.names = names;
    rows.source.sourceName = obj.GetDisplayName().isNull() ? obj.GetName().str() : obj.GetDisplayName().str();
    if (!rows.sample) {
      SetError(kErrNoDataValues);
      return nullptr;
    }
    std::unique_ptr<Graph> graph = build_panel_graph(word, panelMethod, settings, rows.source);
    if (graph) {
      apply_command_template_options(*graph, option_list(options));
      apply_scale_letters(*graph, option_list(options));
    }
    if (ErrorCode()) return nullptr;
    return graph;
  }
  GraphSourceData data;
  for (const series* s : members) data.columns.push_back(series_column(*s, range));
  data.names = names;
  data.sample = range.sample.get();
  data.included = included_rows(range);
  std::unique_ptr<Graph> graph = build_graph_from_data(word, settings, data);
  if (graph) {
    apply_command_template_options(*graph, option_list(options));
    apply_scale_letters(*graph, option_list(options));
  }
  if (ErrorCode()) return nullptr;
  return graph;
}

std::unique_ptr<nobject> merge_graph_objects(const std::vector<nobject*>& items) {
  std::vector<Graph*> graphs;
  for (nobject* item : items) {
    auto* graph = dynamic_cast<Graph*>(item);
    // A graph that follows its data is merged as it stands now.
    if (graph && !refresh_live_graph(*graph)) return nullptr;
    graphs.push_back(graph);  // null for anything else: the merge refuses the list
  }
  return std::unique_ptr<nobject>(Graph::GraphFromList(graphs));
}

void link_graph_to_data(nobject& obj, const std::string& viewWord, const std::string& options,
                        const std::string& source, const std::string& text) {
  auto* graph = dynamic_cast<Graph*>(&obj);
  if (!graph || ErrorCode()) return;
  LiveGraph link;
  link.viewWord = upper_ascii(viewWord);
  link.options = options;
  link.seriesText = source;
  link.text = text;
  set_live_graph(*graph, link);
}

void register_graph_view_hooks() {
  install_graph_axes();
  register_object_view_hook(ObjectViewHook{graph_word_code, graph_word_options, run_graph_word});
  set_graph_sample_periods(current_page_sample_periods);
  set_graph_save_defaults_source(save_defaults_from_settings);
  set_live_graph_host(LiveGraphHost{check_live_sample, rebuild_live_graph});
  install_live_graph_refresh();
  set_graph_label_series_source(series_obs_labels);
}
