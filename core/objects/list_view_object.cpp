/*
 * Builds a table object from a list view and uses it both as the frozen copy and as the printed
 * sheet. Counts, column data and cell texts are pulled from the view's virtual methods and put
 * into a builder. The builder comes from a registered function, so set_object_table_maker must
 * have run before a sheet is asked for.
 */
#include "core/objects/list_view_object.h"

#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_table_maker.h"

namespace {

constexpr int kInitialWidth = 100;
// Cell flag words of the table layer: titles are underlined, left or (centred columns) right;
// items take the column's justification.
constexpr uint32_t kTitleFlags = 32;
constexpr uint32_t kCentredTitleFlags = 34;
constexpr uint32_t kJustLeft = 0, kJustRight = 2, kJustCentre = 4;

ObjectTableMaker g_maker = nullptr;

// Both forms end up as characters: -12 gives 12, and 70 pixels give 70 / 7 = 10. The division
// drops the remainder, so 1 to 6 pixels give 0.
int width_in_characters(int stored) { return stored < 0 ? -stored : stored / kListDigitPixels; }

uint32_t item_flags(ListColumnAlign align) {
  switch (align) {
    case ListColumnAlign::Right: return kJustRight;
    case ListColumnAlign::Centre: return kJustCentre;
    default: return kJustLeft;
  }
}

}  // namespace

void set_object_table_maker(ObjectTableMaker maker) { g_maker = maker; }

std::unique_ptr<ObjectTableBuilder> make_object_table(int columns, int rows, int width) {
  if (!g_maker) {
    SetError(kErrInternalProgram);
    return nullptr;
  }
  return g_maker(columns, rows, width);
}

nobject* list_view_sheet(bool withHeader, const listViewObject& view) {
  if (!object_environment().CurrentPage()) {
    SetError(kErrNoWorkfile);
    return nullptr;
  }
  const int columns = view.ListColumnCount();
  if (columns <= 0) return nullptr;
  const int items = view.ListRowCount();
  const int first = withHeader ? 1 : 0;
  std::unique_ptr<ObjectTableBuilder> table = make_object_table(columns, items + first, kInitialWidth);
  // An error can be pending even when a builder came back; the unique_ptr then deletes the
  // builder.
  if (!table || ErrorCode()) return nullptr;
  for (int c = 0; c < columns; ++c) {
    const ListViewColumn column = view.ListColumn(c);
    if (withHeader) {
      table->SetColumnWidth(c, 10 * width_in_characters(column.width));
      table->PutText(c, 0, column.title, column.align == ListColumnAlign::Centre ? kCentredTitleFlags : kTitleFlags);
    }
    for (int r = 0; r < items; ++r) {
      const std::string text = view.ListCellText(r, c);
      // Blank cells get no entry; with titles, item r lands in row r + 1.
      if (!text.empty()) table->PutText(c, r + first, text, item_flags(column.align));
    }
  }
  return table->Release();
}

nobject* listViewObject::FreezeView() { return list_view_sheet(true, *this); }

void listViewObject::Print(PrintTarget* target) {
  // The sheet lives only for this call. A null sheet, or one that is not a view, fails the cast
  // and nothing is printed.
  std::unique_ptr<nobject> sheet(list_view_sheet(true, *this));
  if (auto* printable = dynamic_cast<viewObject*>(sheet.get())) printable->Print(target);
}
