/*
 * Turns objects into lines of text for display and into tables for freezing. The registration ties
 * kind codes to small writers that fill a vector of lines; the spreadsheet-like kinds share
 * grid_view, which lays out its grid with the same grid_table that freezing uses. For freezing,
 * object_view_as_table tries the object as a table, then its current view, then its grid, then its
 * text view, and takes the first that works.
 */
#include "app/command/object_text_view_writers.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/command/object_view_grids.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_text_views.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/sample/sample.h"
#include "lang/command/execution_handler_context.h"
#include "output/tables/dense_sheet.h"

namespace {

// The grid laid out as a table: numbers and column headers stand right, as in the spreadsheets.
std::unique_ptr<DenseSheet> grid_table(const TextGrid& grid) {
  const size_t columns = grid.Columns();
  // At least one column and one row are asked for, so an empty grid still makes a sheet.
  auto sheet = std::make_unique<DenseSheet>(static_cast<int>(std::max<size_t>(columns, 1)),
                                            static_cast<int>(std::max<size_t>(grid.cells.size(), 1)));
  std::vector<size_t> widths(columns, 0);
  for (const auto& row : grid.cells)
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  // The widest text plus three, times ten: a longest text of 7 characters gives 100.
  for (size_t c = 0; c < columns; ++c) sheet->SetColWidth(static_cast<int>(c), static_cast<int>((widths[c] + 3) * 10));
  for (size_t r = 0; r < grid.cells.size(); ++r)
    for (size_t c = 0; c < grid.cells[r].size(); ++c) {
      const std::string& text = grid.cells[r][c];
      if (text.empty()) continue;
      // Headers above data columns go right like the numbers below them; the top left corner and
      // the row labels stay left unless marked numeric.
      const bool right = grid.numeric[r][c] || (r == 0 && c > 0);
      // Right alignment is done with leading spaces: in a column 6 wide, 1.5 gets three of them.
      sheet->SetText(static_cast<int>(c), static_cast<int>(r), right ? std::string(widths[c] - text.size(), ' ') + text : text);
    }
  // The texts carry their own alignment.
  sheet->SetJust(0, 0, static_cast<int>(columns) - 1, static_cast<int>(grid.cells.size()) - 1, cellflag::kJustLeft, true);
  return sheet;
}

bool grid_view(nobject& obj, std::vector<std::string>& lines) {
  TextGrid grid;
  // object_view_grid reports a missing grid without setting an error, so the message is set here.
  if (!object_view_grid(obj, grid)) {
    SetErrorText(kErrNamedMessage, obj.GetName() + " has no observations to show", vstring());
    return false;
  }
  lines = grid_table(grid)->AsText(-1, -1, -1, -1, true);
  return true;
}

bool table_view(nobject& obj, std::vector<std::string>& lines) {
  auto* table = dynamic_cast<Table*>(&obj);
  // Guards against an object whose class does not match the kind its writer was registered for;
  // the writers below check in the same way.
  if (!table) return false;
  lines = table->AsText(-1, -1, -1, -1, true);
  return true;
}

bool scalar_view(nobject& obj, std::vector<std::string>& lines) {
  auto* s = dynamic_cast<Scalar*>(&obj);
  if (!s) return false;
  lines = {program_number_text(s->Value())};
  return true;
}

bool string_view(nobject& obj, std::vector<std::string>& lines) {
  auto* s = dynamic_cast<StringObj*>(&obj);
  if (!s) return false;
  lines = {s->Text().str()};
  return true;
}

bool sample_view(nobject& obj, std::vector<std::string>& lines) {
  auto* s = dynamic_cast<sample*>(&obj);
  if (!s) return false;
  lines = {s->GetSpec(true).str()};
  return true;
}

}  // namespace

// A kind must be paired with a writer that casts to that kind's class, or its view fails.
void register_object_text_view_writers() {
  for (int kind : {kObjMatrix, kObjVector, kObjRowVector, kObjCoef, kObjSym, kObjSeries, kObjAlpha, kObjGroup, kObjValmap,
                   kObjSVector})
    register_text_view(kind, grid_view);
  register_text_view(kObjTable, table_view);
  register_text_view(kObjScalar, scalar_view);
  register_text_view(kObjString, string_view);
  register_text_view(kObjSample, sample_view);
}

std::unique_ptr<Table> object_view_as_table(nobject& obj) {
  if (auto* table = dynamic_cast<Table*>(&obj)) return std::unique_ptr<Table>(table->MakeFrozenCopy());
  // An object whose current view is a table of its own (an equation's output) freezes that table.
  if (!dynamic_cast<Table*>(&obj)) {
    // The view is owned here, so one that turns out not to be a table is deleted on leaving the
    // block.
    std::unique_ptr<nobject> view(obj.MakeView(-2, 0, nullptr));
    if (auto* table = dynamic_cast<Table*>(view.get())) {
      // Ownership passes to the returned pointer; without the release the table would be deleted
      // twice.
      view.release();
      return std::unique_ptr<Table>(table);
    }
    // Failing to make a view is not final: its error must not stay pending while the grid and text
    // views are tried.
    ClearError();
  }
  // Spreadsheet views keep their cells; other views become one line per row.
  TextGrid grid;
  if (object_view_grid(obj, grid)) return grid_table(grid);
  std::vector<std::string> lines;
  if (!object_text_view(obj, lines)) return nullptr;
  // Each line fills column 0 of its own row and is marked as text, which keeps it at the left.
  for (size_t i = 0; i < lines.size(); ++i) grid.Put(i, 0, lines[i], false);
  return grid_table(grid);
}
