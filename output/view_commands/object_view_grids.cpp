/*
 * Renders an object as a grid of texts or as plain lines, and builds a table from either. Each
 * grid builder casts the object to its own type and returns false before touching the grid when it
 * cannot serve it, so the builders can be tried in turn on the same grid. Series and groups share
 * one path: they describe their columns as functions, and observation_grid calls these for the
 * observations in the sample. object_view_as_table tries the richest form first: a table, then a
 * grid, then lines, then an error.
 */
#include "output/view_commands/object_view_grids.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_values.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "lang/command/execution_handler_context.h"
#include "libs/common/text/text_layout.h"
#include "output/tables/dense_sheet.h"
#include "output/text_objects/text_object.h"

// Grows both arrays in step, so an index valid in cells is valid in numeric too. Rows may differ
// in length: Put(2, 1, ...) on an empty grid makes two empty rows and a third of two cells.
// Writing to a filled cell replaces it.
void TextGrid::Put(size_t row, size_t col, const std::string& text, bool number) {
  if (cells.size() <= row) {
    cells.resize(row + 1);
    numeric.resize(row + 1);
  }
  if (cells[row].size() <= col) {
    cells[row].resize(col + 1);
    numeric[row].resize(col + 1);
  }
  cells[row][col] = text;
  numeric[row][col] = number;
}

// Rows can be of unequal length, so the widest one counts; an empty grid has 0 columns.
size_t TextGrid::Columns() const {
  size_t columns = 0;
  for (const auto& row : cells) columns = std::max(columns, row.size());
  return columns;
}

namespace {

// The map is built on the first call, so a reader can be installed during start-up whatever the
// order in which source files are initialised.
std::map<int, ViewLinesReader>& view_lines_readers() {
  static std::map<int, ViewLinesReader> readers;
  return readers;
}

// Texts stand left, under the row labels the vector shows.
bool alpha_vector_grid(nobject& obj, TextGrid& grid) {
  auto* v = dynamic_cast<vecAlpha*>(&obj);
  if (!v) return false;
  const bool labels = v->ShowLabels();
  grid.Put(0, 1, labels ? v->ColumnLabel(0, true).str() : std::string("C1"), false);
  for (int r = 0; r < v->Count(); ++r) {
    // Row 0 is taken by the header, so element r lands in grid row r + 1; without labels, element
    // 0 is called "R1".
    grid.Put(static_cast<size_t>(r) + 1, 0, labels ? v->RowLabel(r, true).str() : "R" + std::to_string(r + 1), false);
    grid.Put(static_cast<size_t>(r) + 1, 1, v->GetString(r).str(), false);
  }
  return true;
}

bool matrix_grid(nobject& obj, TextGrid& grid) {
  auto* m = dynamic_cast<vmatrix*>(&obj);
  if (!m) return false;
  for (int c = 0; c < m->Cols(); ++c) grid.Put(0, static_cast<size_t>(c) + 1, "C" + std::to_string(c + 1), false);
  for (int r = 0; r < m->Rows(); ++r) {
    grid.Put(static_cast<size_t>(r) + 1, 0, "R" + std::to_string(r + 1), false);
    for (int c = 0; c < m->Cols(); ++c) {
      // Element takes the column first, then the row. A null pointer is shown as the missing value
      // dNA.
      const double* v = m->Element(c, r);
      grid.Put(static_cast<size_t>(r) + 1, static_cast<size_t>(c) + 1, program_number_text(v ? *v : dNA), true);
    }
  }
  return true;
}

// One column of an observation table: its header and the cell of observation t.
struct ObservationColumn {
  std::string name;
  // Runs while observation_grid fills the rows, so whatever the function captures must stay alive
  // until that call returns.
  std::function<SeriesCell(int t)> cell;
};

// Panel rows are labelled by cross-section and date ("1 - 2000"), other rows by the page's text.
std::string row_label(workfile& page, int t) {
  if (page.IsPanel() && page.Structure()) return page.Structure()->ObsLabel(t, CurrentDateSettings().dateOrder).str();
  return page.ObsText(t).str();
}

// The observations of the page's current sample in rows, one column per member: the spreadsheet
// view follows the workfile sample by default. Numbers keep the program's full number text.
bool observation_grid(workfile* page, const std::vector<ObservationColumn>& columns, TextGrid& grid) {
  if (!page) return false;
  grid.Put(0, 0, "obs", false);
  for (size_t k = 0; k < columns.size(); ++k) grid.Put(0, k + 1, columns[k].name, false);
  // Without a current sample, every observation of the page is shown.
  const sample* smpl = page->CurrentSample();
  size_t row = 0;
  for (int t = 0; t < page->ObsCount(); ++t) {
    if (smpl && !smpl->IsIncluded(t)) continue;
    // Counts included observations only, which leaves no gaps: if observation 0 is outside the
    // sample and 1 and 2 are inside, they fill grid rows 1 and 2.
    ++row;
    grid.Put(row, 0, row_label(*page, t), false);
    for (size_t k = 0; k < columns.size(); ++k) {
      const SeriesCell cell = columns[k].cell(t);
      // Text takes precedence over the number; the cell's own number flag, not the presence of
      // text, decides the alignment.
      grid.Put(row, k + 1, cell.hasText ? cell.text.str() : program_number_text(cell.value), cell.number);
    }
  }
  return true;
}

// A series shows its values as stored: labels of its value map, dates under a date format.
bool series_grid(nobject& obj, TextGrid& grid) {
  auto* s = dynamic_cast<series*>(&obj);
  if (!s) return false;
  return observation_grid(s->Page(), {{obj.GetName().str(), [s](int t) { return series_cell(*s, t, 0, kTransformMapped); }}},
                          grid);
}

// Holds a link in use (its values computed) for a scope.
class LinkUse {
public:
  explicit LinkUse(seriesLink& link) : link_(link) { link_.Acquire(); }
  ~LinkUse() { link_.ReleaseLink(); }
  // A copy would release the link a second time for a single Acquire, so copying is ruled out.
  LinkUse(const LinkUse&) = delete;
  LinkUse& operator=(const LinkUse&) = delete;

private:
  seriesLink& link_;
};

// Members are shown with their lags (X(-1) is X one observation back), each under its own display
// transformation.
bool group_grid(nobject& obj, TextGrid& grid) {
  auto* group = dynamic_cast<var_list*>(&obj);
  if (!group) return false;
  // Must live until the function returns: the columns keep plain pointers to the links' cached
  // values, which observation_grid reads in the last statement. The holders are pointers because a
  // LinkUse can be neither copied nor moved.
  std::vector<std::unique_ptr<LinkUse>> held;
  std::vector<ObservationColumn> columns;
  for (int i = 0; i < group->Count(); ++i) {
    ObservationColumn column;
    column.name = group->ItemName(i).str();
    const int lag = group->Lag(i);
    const int code = group->GetTransform(i);
    const series* values = dynamic_cast<series*>(group->Member(i));
    if (auto* link = dynamic_cast<seriesLink*>(group->Member(i))) {
      // A link's values exist while it is in use: the view holds it for as long as it reads.
      held.push_back(std::make_unique<LinkUse>(*link));
      values = link->CachedValues();
    }
    // Both functions capture by value, since they run after the loop variables are gone. Where
    // there is no series to read, the group itself is asked for the value by item and observation.
    if (values)
      column.cell = [values, lag, code](int t) { return series_cell(*values, t, lag, code); };
    else
      column.cell = [group, i](int t) {
        SeriesCell cell;
        cell.value = group->ValueAt(i, t);
        return cell;
      };
    columns.push_back(std::move(column));
  }
  return observation_grid(group->Page(), columns, grid);
}

bool value_map_grid(nobject& obj, TextGrid& grid) {
  auto* map = dynamic_cast<ValMap*>(&obj);
  if (!map) return false;
  grid.Put(0, 0, "Value", false);
  grid.Put(0, 1, "Label", false);
  // Kept apart from i, because skipped entries must not leave an empty row; it starts below the
  // header.
  size_t row = 1;
  for (int i = 0; i < map->Count(); ++i) {
    const ValLabel& entry = map->Entry(i);
    if (entry.label.isNull() && entry.valueText.isNull()) continue;  // the editing row
    // A numeric entry is shown by its lower value, other entries by the text they were written
    // with.
    const std::string value = entry.IsNumeric() ? program_number_text(entry.lower) : entry.valueText.str();
    grid.Put(row, 0, value, entry.IsNumeric());
    grid.Put(row++, 1, entry.label.str(), false);
  }
  return true;
}

}  // namespace

// Stops at the first builder that succeeds. A series or group without a page gives false as well,
// and the grid is then still unchanged.
bool object_view_grid(nobject& obj, TextGrid& grid) {
  return alpha_vector_grid(obj, grid) || matrix_grid(obj, grid) || series_grid(obj, grid) || group_grid(obj, grid) || value_map_grid(obj, grid);
}


std::unique_ptr<DenseSheet> grid_table(const TextGrid& grid) {
  const size_t columns = grid.Columns();
  // The sheet has at least one column and one row, even for an empty grid.
  auto sheet = std::make_unique<DenseSheet>(static_cast<int>(std::max<size_t>(columns, 1)),
                                            static_cast<int>(std::max<size_t>(grid.cells.size(), 1)));
  std::vector<size_t> widths(columns, 0);
  // Widths are measured as displayed rather than in bytes, so that padding lines up for texts with
  // multibyte characters.
  for (const auto& row : grid.cells)
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], tabrix::common::display_width(row[c]));
  // Three characters of spacing are added before scaling by 10: a widest text of 7 gives a width
  // of 100.
  for (size_t c = 0; c < columns; ++c) sheet->SetColWidth(static_cast<int>(c), static_cast<int>((widths[c] + 3) * 10));
  for (size_t r = 0; r < grid.cells.size(); ++r)
    for (size_t c = 0; c < grid.cells[r].size(); ++c) {
      const std::string& text = grid.cells[r][c];
      if (text.empty()) continue;
      // Numbers and the column headers stand right; the corner cell and the row labels in column 0
      // stay left unless flagged as numbers. The alignment is made with spaces: "5" in a column 4
      // wide gets three in front.
      const bool right = grid.numeric[r][c] || (r == 0 && c > 0);
      sheet->SetText(static_cast<int>(c), static_cast<int>(r), right ? tabrix::common::pad_to_width(text, widths[c], true) : text);
    }
  // The texts carry their own alignment.
  sheet->SetJust(0, 0, static_cast<int>(columns) - 1, static_cast<int>(grid.cells.size()) - 1, cellflag::kJustLeft, true);
  return sheet;
}

bool object_view_lines(nobject& obj, std::vector<std::string>& lines) {
  if (auto* s = dynamic_cast<Scalar*>(&obj)) {
    lines = {program_number_text(s->Value())};
  } else if (auto* s = dynamic_cast<StringObj*>(&obj)) {
    lines = {s->Text().str()};
  } else if (auto* s = dynamic_cast<sample*>(&obj)) {
    lines = {s->GetSpec(true).str()};
  } else if (auto* text = dynamic_cast<TextObject*>(&obj)) {
    lines = text->Lines();
  } else {
    // Other kinds are looked up by type code. With no reader installed the result is false, and a
    // reader's own false is passed on.
    const auto reader = view_lines_readers().find(obj.TypeCode());
    return reader != view_lines_readers().end() && reader->second(obj, lines);
  }
  return true;
}

void set_view_lines_reader(int typeCode, ViewLinesReader reader) {
  // A second reader for the same type code replaces the first.
  if (reader) view_lines_readers()[typeCode] = reader;
  else view_lines_readers().erase(typeCode);
}

std::unique_ptr<Table> object_view_as_table(nobject& obj) {
  if (auto* table = dynamic_cast<Table*>(&obj)) return std::unique_ptr<Table>(table->MakeFrozenCopy());
  // An object whose current view is a table of its own (an equation's output) freezes that table.
  std::unique_ptr<nobject> view(obj.MakeView(-2, 0, nullptr));
  if (auto* table = dynamic_cast<Table*>(view.get())) {
    // Ownership moves to the returned pointer; without the release, both pointers would delete the
    // table.
    view.release();
    return std::unique_ptr<Table>(table);
  }
  // An error left by the MakeView attempt must not outlast it, as the forms tried below may still
  // succeed.
  ClearError();
  // Spreadsheet views keep their cells; other views become one line per row.
  TextGrid grid;
  // On false the grid is still empty, so the lines below can go into the same one.
  if (object_view_grid(obj, grid)) return grid_table(grid);
  std::vector<std::string> lines;
  if (!object_view_lines(obj, lines)) {
    const std::string name = obj.GetName().isNull() ? std::string("The untitled object") : obj.GetName().str();
    SetErrorText(kErrNamedMessage,
                 vstring(name + ": Views of " + obj.TypeWord().str() + " objects cannot be made into a table"),
                 vstring());
    return nullptr;
  }
  // Lines go into column 0 without the number flag, so grid_table leaves them at the left, the
  // first one included, although it stands in the header row.
  for (size_t i = 0; i < lines.size(); ++i) grid.Put(i, 0, lines[i], false);
  return grid_table(grid);
}
