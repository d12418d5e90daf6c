/*
 * Gives one element of a graph's first layer a colour map built from command words. The element
 * number becomes a series index, the words are divided into a map type and a map text, and the map
 * is made from these with the element's own series as its data. The style is changed only after
 * the map exists, so each error return leaves the earlier map in place.
 */
#include "output/graph_commands/graph_element_colour_map.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/color_map.h"
#include "data/workfile/series/color_map_text.h"
#include "data/workfile/series/dependency_spec.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/attributes/element_colour_map.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph_commands/graph_option_values.h"
#include "output/graph_commands/graph_words.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

bool graph_setelemmap_procedure(Graph& graph, const std::string& element, const std::string& words) {
  if (ErrorCode()) return false;
  const double n = graph_number(unquoted(element));
  GraphLayer* layer = graph.LayerCount() > 0 ? graph.Layer(0) : nullptr;
  const int total = layer ? std::min(layer->ElementCount(), static_cast<int>(layer->series.size())) : 0;
  // Numbers count from 1 and must be whole. With three elements, 3 gives index 2 and passes, while
  // 4 gives index 3 and fails. Without a layer total is 0, so no number passes.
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
  // The map type is the first bare word or "t=" ("type="); other key=value words are no map words.
  std::string mapType, typeValue, tValue;
  std::string mapText;
  const std::vector<std::string> parts = split_graph_words(words);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& w = parts[i];
    const size_t eq = w.find('=');
    // A word with a parenthesis belongs to the map text even when it contains "=".
    if (eq != std::string::npos && w.find('(') == std::string::npos) {
      const std::string key = upper_ascii(trim_spaces_and_tabs(w.substr(0, eq)));
      std::string& slot = key == "T" ? tValue : typeValue;
      // The first value of each key wins; later repeats are ignored.
      if ((key == "T" || key == "TYPE") && slot.empty()) slot = trim_spaces_and_tabs(w.substr(eq + 1));
    } else if (i == 0 && w.find('(') == std::string::npos) {
      mapType = w;
    } else {
      mapText += (mapText.empty() ? "" : " ") + w;
    }
  }
  // A leading bare word beats "t=", which beats "type=", whatever the order of the last two.
  if (mapType.empty()) mapType = tValue.empty() ? typeValue : tValue;
  series* own = element_series(graph, *layer, s);
  // An element that is no series of the graph's page is coloured by its plotted values.
  if (!own && upper_ascii(mapText).find("MAPSER(") == std::string::npos)
    mapText += " mapser(\"" + layer->LegendText(s) + "\")";
  // Symbols stand on the graph background, as text does on a cell: the text colour defaults.
  std::unique_ptr<ColorMap> map = make_color_map(nullptr, mapType, mapText, own, true);
  if (!map) {
    // An error already set while making the map is kept, as it is the more exact one.
    if (!ErrorCode()) SetError(kErrIllegalColor);
    return false;
  }
  // The map made here is freed on return; the style keeps the result of the binding.
  style->colourMap = bind_element_colour_map(*map, graph, *layer, s);
  graph.Invalidate();
  graph.MarkModified();
  return true;
}
