/*
 * Turns an object into lines of plain text by looking its type code up in a single table of writer
 * functions. The yes-or-no query tests the table alone, without touching an object, while the view
 * call runs the writer it finds or sets an error naming the object and its kind. Cell-based kinds
 * are first laid out as a grid and then as a table, so they share the table's fixed-width text
 * form. Links and equations choose their path by whether they hold results at the moment. The
 * graph writer differs from the others: it writes a picture file and its single line gives the
 * path.
 */
#include "app/console/console_text_views.h"

#include <functional>
#include <map>
#include <memory>

#include "app/console/console_graph_files.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/type_words.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/series.h"
#include "estimation/equation/equation.h"
#include "output/graph/core/graph.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/table.h"
#include "output/view_commands/object_view_grids.h"

namespace {

using TextViewWriter = std::function<bool(nobject& obj, std::vector<std::string>& lines)>;

bool grid_view(nobject& obj, std::vector<std::string>& lines) {
  TextGrid grid;
  if (!object_view_grid(obj, grid)) {
    SetErrorText(kErrNamedMessage, obj.GetName() + " has no observations to show", vstring());
    return false;
  }
  lines = grid_table(grid)->AsText(-1, -1, -1, -1, true);
  return true;
}

bool table_view(nobject& obj, std::vector<std::string>& lines) {
  auto* table = dynamic_cast<Table*>(&obj);
  if (!table) return false;
  lines = table->AsText(-1, -1, -1, -1, true);
  return true;
}

bool lines_view(nobject& obj, std::vector<std::string>& lines) { return object_view_lines(obj, lines); }

// The unchecked cast relies on the table below, which registers this writer for the equation type
// code alone. An equation without valid estimates has no output table yet, so it shows its object
// lines instead.
bool equation_view(nobject& obj, std::vector<std::string>& lines) {
  auto& eq = static_cast<Equation&>(obj);
  if (!eq.HasValidEstimates()) return object_view_lines(obj, lines);
  // The output table belongs to this function and is gone on return; that is fine because its text
  // is copied into lines first.
  std::unique_ptr<nobject> view = eq.MakeOutputTable();
  auto* table = dynamic_cast<Table*>(view.get());
  return table && table_view(*table, lines);
}

// A link shows the values it computes as a series does, or its report while it computes none.
bool link_view(nobject& obj, std::vector<std::string>& lines) {
  auto& link = static_cast<seriesLink&>(obj);
  // The cache is looked at between acquiring and releasing the link. Just the yes or no is kept,
  // so no pointer into the cache is used after the release.
  link.Acquire();
  const bool computed = link.CachedValues() != nullptr;
  link.ReleaseLink();
  if (!computed) {
    for (const vstring& line : link.Report()) lines.push_back(line.str());
    return true;
  }
  // The link is shown through a separate series of its values, owned here, so the grid writer
  // handles it like a plain series; a null copy ends in false.
  std::unique_ptr<series> values = link_values_copy(link);
  return values && grid_view(*values, lines);
}

bool graph_view(nobject& obj, std::vector<std::string>& lines) {
  const std::string path = write_graph_picture(obj);
  if (path.empty()) return false;
  lines.push_back("Graph written to " + path);
  return true;
}

// The table is built on the first call and is read-only afterwards. A new kind needs an entry
// here, which makes both public functions know it at once.
const std::map<int, TextViewWriter>& writers() {
  static const std::map<int, TextViewWriter> table = [] {
    std::map<int, TextViewWriter> t;
    for (int kind : {kObjMatrix, kObjVector, kObjRowVector, kObjCoef, kObjSym, kObjSeries, kObjAlpha, kObjGroup,
                     kObjValmap, kObjSVector})
      t[kind] = grid_view;
    t[kObjTable] = table_view;
    for (int kind : {kObjScalar, kObjString, kObjSample, kObjText}) t[kind] = lines_view;
    t[kObjEquation] = equation_view;
    t[kTypeLinkObject] = link_view;
    t[Graph::kObjectType] = graph_view;
    return t;
  }();
  return table;
}

}  // namespace

bool has_console_text_view(int typeCode) { return writers().count(typeCode) != 0; }

bool console_text_view(nobject& obj, std::vector<std::string>& lines) {
  auto it = writers().find(obj.TypeCode());
  if (it == writers().end()) {
    // An object without a name still gets a readable message, starting "The untitled object: ".
    const std::string name = obj.GetName().isNull() ? std::string("The untitled object") : obj.GetName().str();
    const std::string kind = obj.IsGraph() ? "Graph views cannot be drawn as text in this version of Tabrix"
                                           : "Views of " + obj.TypeWord().str() + " objects cannot be shown as text in this version of Tabrix";
    SetErrorText(kErrNamedMessage, vstring(name + ": " + kind), vstring());
    return false;
  }
  return it->second(obj, lines);
}
