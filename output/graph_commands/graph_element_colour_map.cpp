#include "output/graph_commands/graph_element_colour_map.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/color_map.h"
#include "data/workfile/series/color_map_text.h"
#include "data/workfile/series/dependency_spec.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/objects/graph_draw_context.h"
#include "output/graph_commands/graph_option_values.h"
#include "output/graph_commands/graph_words.h"

namespace {

// A colour map over the graph's rows: the map's colour line and the values it colours by.
class ElementColourMap final : public SymbolColourMap {
public:
  ElementColourMap(std::unique_ptr<ColorMap> map, std::vector<double> values)
      : map_(std::move(map)), values_(std::move(values)) {}
  bool ColourFor(double value, std::uint32_t* colour) const override {
    uint32_t c = 0;
    if (!map_->GetColor(std::isnan(value) ? dNA : value, c)) return false;
    *colour = c;
    return true;
  }
  const ColorMap& Map() const { return *map_; }
  double DataValueAt(int obs) const override {
    if (obs < 0 || obs >= static_cast<int>(values_.size()) || values_[static_cast<size_t>(obs)] == dNA)
      return std::numeric_limits<double>::quiet_NaN();
    return values_[static_cast<size_t>(obs)];
  }

private:
  std::unique_ptr<ColorMap> map_;
  std::vector<double> values_;
};

// The element's series on the graph's page: the object named by its legend text, when a series.
series* element_series(Graph& graph, const GraphLayer& layer, int s) {
  auto* page = dynamic_cast<workfile*>(graph.GetHolder());
  if (!page) return nullptr;
  ErrorSetAside saved;
  auto* found = dynamic_cast<series*>(page->FindObject(vstring(layer.LegendText(s)), 0, false));
  ClearError();
  return found;
}

// The values the map colours by, one per graph row: the map's series at the page observation of
// each row when it has one, else the element's plotted values.
std::vector<double> row_values(ColorMap& map, const GraphLayer& layer, int s) {
  std::vector<double> values(static_cast<size_t>(layer.rows), dNA);
  series* mapped = map.GetSeries();
  workfile* page = mapped ? mapped->Page() : nullptr;
  ErrorSetAside saved;
  for (int t = 0; t < layer.rows; ++t) {
    if (page && layer.sample) {
      const int i = page->ObsIndexOf(layer.sample->ObsLabel(t));
      if (i >= 0 && i < page->ObsCount()) values[static_cast<size_t>(t)] = mapped->Value(i);
    } else if (!layer.series[static_cast<size_t>(s)]->IsMissing(t)) {
      values[static_cast<size_t>(t)] = layer.series[static_cast<size_t>(s)]->RawValue(t);
    }
  }
  ClearError();
  return values;
}

// The map with fresh values for element s of the layer, bound to the element's series now on the page.
std::shared_ptr<const SymbolColourMap> bound_map(const ColorMap& from, Graph& graph, const GraphLayer& layer, int s) {
  std::unique_ptr<ColorMap> map = from.Clone();
  map->SetSource(element_series(graph, layer, s));
  std::vector<double> values = row_values(*map, layer, s);
  return std::make_shared<ElementColourMap>(std::move(map), std::move(values));
}

}  // namespace

const ColorMap* element_colour_map(const GrElemStyle& style) {
  const auto* mapped = dynamic_cast<const ElementColourMap*>(style.colourMap.get());
  return mapped ? &mapped->Map() : nullptr;
}

void set_element_colour_map(GrElemStyle& style, std::unique_ptr<ColorMap> map) {
  if (map) style.colourMap = std::make_shared<ElementColourMap>(std::move(map), std::vector<double>());
  else style.colourMap.reset();
}

void refresh_element_colour_maps(Graph& graph, bool unboundOnly) {
  for (int l = 0; l < graph.LayerCount(); ++l) {
    const GraphLayer* layer = graph.Layer(l);
    for (int s = 0; layer && s < static_cast<int>(layer->series.size()); ++s) {
      GrElemStyle* style = layer->StyleOf(s);
      const ColorMap* map = style ? element_colour_map(*style) : nullptr;
      if (map && !(unboundOnly && map->Source())) style->colourMap = bound_map(*map, graph, *layer, s);
    }
  }
}

bool graph_setelemmap_procedure(Graph& graph, const std::string& element, const std::string& words) {
  if (ErrorCode()) return false;
  const double n = graph_number(unquoted(element));
  GraphLayer* layer = graph.LayerCount() > 0 ? graph.Layer(0) : nullptr;
  const int total = layer ? std::min(layer->ElementCount(), static_cast<int>(layer->series.size())) : 0;
  if (IsNA(n) || n != std::floor(n) || std::max(0.0, n - 1) >= total) {
    SetErrorText(kErrElementOption, vstring(), vstring(element));
    return false;
  }
  const int s = layer->ElementAt(static_cast<int>(std::max(0.0, n - 1)));
  GrElemStyle* style = layer->StyleOf(s);
  if (s < 0 || s >= static_cast<int>(layer->series.size()) || !style) {
    SetErrorText(kErrElementOption, vstring(), vstring(element));
    return false;
  }
  std::vector<std::string> options;
  std::string mapText;
  const std::vector<std::string> parts = split_graph_words(words);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& w = parts[i];
    if (w.find('=') != std::string::npos && w.find('(') == std::string::npos) options.push_back(w);
    else if (i == 0 && w.find('(') == std::string::npos) options.push_back("t=" + w);
    else mapText += (mapText.empty() ? "" : " ") + w;
  }
  series* own = element_series(graph, *layer, s);
  // An element that is no series of the graph's page is coloured by its plotted values.
  if (!own && graph_upper(mapText).find("MAPSER(") == std::string::npos)
    mapText += " mapser(\"" + layer->LegendText(s) + "\")";
  // Symbols stand on the graph background, as text does on a cell: the text colour defaults.
  std::unique_ptr<ColorMap> map = make_color_map(nullptr, options, mapText, own, true);
  if (!map) {
    if (!ErrorCode()) SetError(kErrIllegalColor);
    return false;
  }
  style->colourMap = bound_map(*map, graph, *layer, s);
  graph.Invalidate();
  graph.MarkModified();
  return true;
}
