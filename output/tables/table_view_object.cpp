/*
 * Gives the object layer a builder that fills a DenseSheet cell by cell, and gives Table its
 * frozen copy and its printing as text lines; the builder is in use once
 * register_table_view_objects has run.
 */
#include "output/tables/table_view_object.h"

#include <memory>

#include "core/objects/object_table_maker.h"
#include "output/tables/dense_sheet.h"

namespace {

class DenseSheetBuilder final : public ObjectTableBuilder {
public:
  DenseSheetBuilder(int columns, int rows, int width) : sheet_(std::make_unique<DenseSheet>(columns, rows, width)) {}
  void SetColumnWidth(int col, int width) override { sheet_->SetColWidth(col, width); }
  void PutText(int col, int row, const std::string& text, uint32_t flags) override {
    sheet_->PutString(col, row, text, flags);
  }
  // The caller owns the sheet from here on; sheet_ is null afterwards, so the two setters must not
  // be called again.
  nobject* Release() override { return sheet_.release(); }

private:
  std::unique_ptr<DenseSheet> sheet_;
};

std::unique_ptr<ObjectTableBuilder> make_dense_sheet(int columns, int rows, int width) {
  return std::make_unique<DenseSheetBuilder>(columns, rows, width);
}

}  // namespace

nobject* Table::FreezeView() { return MakeFrozenCopy(); }

// Sends the lines of the whole table; a null target prints nothing.
void Table::Print(PrintTarget* target) {
  if (target) target->PrintText(AsText(-1, -1, -1, -1, true));
}

void register_table_view_objects() { set_object_table_maker(&make_dense_sheet); }
