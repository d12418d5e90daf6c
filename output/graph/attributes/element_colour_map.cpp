/*
 * Binds a colour map to one graph element and keeps, beside the map, one value per graph row to
 * colour by. Binding clones the map, points it at the element's series and collects the row
 * values; the result is stored in the element's style as a shared constant object. New data
 * therefore never alter a bound map: a refresh builds a new one and swaps it in.
 */
#include "output/graph/attributes/element_colour_map.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/series/color_map.h"
#include "data/workfile/series/dependency_spec.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/objects/graph_draw_context.h"

namespace {

// A colour map over the graph's rows: the map's colour line and the values it colours by.
class ElementColourMap final : public SymbolColourMap {
public:
  ElementColourMap(std::unique_ptr<ColorMap> map, std::vector<double> values)
      : map_(std::move(map)), values_(std::move(values)) {}
  // NaN is turned into NA before the map is asked, the reverse of DataValueAt. On false the
  // caller's colour is left untouched.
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

// The values the map colours by, one per graph row: the map's series at the page observation of
// each row when it has one, else the element's plotted values.
std::vector<double> row_values(ColorMap& map, const GraphLayer& layer, int s) {
  // Rows start as NA and stay so when their label is not on the page or the plotted value is
  // missing.
  std::vector<double> values(static_cast<size_t>(layer.rows), dNA);
  series* mapped = map.GetSeries();
  workfile* page = mapped ? mapped->Page() : nullptr;
  ErrorSetAside saved;
  for (int t = 0; t < layer.rows; ++t) {
    if (page && layer.sample) {
      // Row t is not observation t of the page when the graph's sample starts elsewhere, so rows
      // are matched by label.
      const int i = page->ObsIndexOf(layer.sample->ObsLabel(t));
      if (i >= 0 && i < page->ObsCount()) values[static_cast<size_t>(t)] = mapped->Value(i);
    } else if (!layer.series[static_cast<size_t>(s)]->IsMissing(t)) {
      values[static_cast<size_t>(t)] = layer.series[static_cast<size_t>(s)]->RawValue(t);
    }
  }
  // Drops errors raised by the lookups; a row without a match is no failure.
  ClearError();
  return values;
}

}  // namespace

// Null when the graph's holder is no workfile page, or when the legend text names no object or one
// that is not a series.
series* element_series(Graph& graph, const GraphLayer& layer, int s) {
  auto* page = dynamic_cast<workfile*>(graph.GetHolder());
  if (!page) return nullptr;
  ErrorSetAside saved;
  auto* found = dynamic_cast<series*>(page->FindObject(vstring(layer.LegendText(s)), 0, false));
  ClearError();
  return found;
}

std::shared_ptr<const SymbolColourMap> bind_element_colour_map(const ColorMap& from, Graph& graph, const GraphLayer& layer,
                                                              int s) {
  std::unique_ptr<ColorMap> map = from.Clone();
  map->SetSource(element_series(graph, layer, s));
  // Collected in a statement of its own, after the source is set and before the map is moved away.
  std::vector<double> values = row_values(*map, layer, s);
  return std::make_shared<ElementColourMap>(std::move(map), std::move(values));
}

// The cast also gives null for a style without a map or with another kind of symbol colour map.
const ColorMap* element_colour_map(const GrElemStyle& style) {
  const auto* mapped = dynamic_cast<const ElementColourMap*>(style.colourMap.get());
  return mapped ? &mapped->Map() : nullptr;
}

void set_element_colour_map(GrElemStyle& style, std::unique_ptr<ColorMap> map) {
  // With no values yet, DataValueAt answers NaN for every row until a refresh. A null map removes
  // the style's map.
  if (map) style.colourMap = std::make_shared<ElementColourMap>(std::move(map), std::vector<double>());
  else style.colourMap.reset();
}

void refresh_element_colour_maps(Graph& graph, bool unboundOnly) {
  for (int l = 0; l < graph.LayerCount(); ++l) {
    const GraphLayer* layer = graph.Layer(l);
    for (int s = 0; layer && s < static_cast<int>(layer->series.size()); ++s) {
      GrElemStyle* style = layer->StyleOf(s);
      const ColorMap* map = style ? element_colour_map(*style) : nullptr;
      // The map read here belongs to the object being replaced; the assignment releases it only
      // after the new one is complete.
      if (map && !(unboundOnly && map->Source())) style->colourMap = bind_element_colour_map(*map, graph, *layer, s);
    }
  }
}

