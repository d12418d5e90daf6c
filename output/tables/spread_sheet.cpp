/*
 * View settings are loaded from the object's flag byte on construction and written back by the
 * setters through SaveViewFlags. The cell builders all fill the one member cell_ and return its
 * address, so a result holds only until the next cell is built.
 */
#include "output/tables/spread_sheet.h"

#include <algorithm>

#include "core/errors/error_state.h"
#include "output/tables/sheet_series.h"

SpreadSheet::SpreadSheet(nobject* shown, int columns, int rows, bool ownsObject, int defaultWidth)
    : Table(columns, rows, defaultWidth), shown_(shown), ownsObject_(ownsObject) {
  SetGrid(true);
  if (!shown_) return;
  const uint8_t flags = shown_->GetFlagByte(0);
  SetUsingSample(flags & kViewSampleOnly);
  SetEditMode(flags & kViewEdit);
  // This bit is stored inverted, so a flag byte of 0 means that labels are shown.
  SetDisplayLabels(!(flags & kViewLabelsHidden));
  transposed_ = flags & kViewTransposed;
  compare_ = flags & kViewCompare;
  unstacked_ = flags & kViewUnstacked;
}

SpreadSheet::~SpreadSheet() {
  if (ownsObject_) delete shown_;
}

const char* SpreadSheet::DisplayCodeName(int code) {
  static const char* const names[] = {"Level", "Differenced", "Year Differenced", "% Change",
                                      "% Change (Annual Rate)", "Year % Change", "Log", "Log Differenced"};
  return code >= 0 && code < 8 ? names[code] : "";
}

void SpreadSheet::SetDisplayCode(int code, bool store) {
  displayCode_ = code;
  if (store && shown_) shown_->MarkModified();
  NoteChange();
}

void SpreadSheet::SaveViewFlags() {
  if (!shown_) return;
  // The byte is rebuilt from zero, so bits outside the six view flags do not survive a save.
  uint8_t flags = 0;
  if (UsingSample()) flags |= kViewSampleOnly;
  if (EditMode()) flags |= kViewEdit;
  if (!DisplayLabels()) flags |= kViewLabelsHidden;
  if (transposed_) flags |= kViewTransposed;
  if (compare_) flags |= kViewCompare;
  if (unstacked_) flags |= kViewUnstacked;
  shown_->SetFlagByte(0, flags);
}

void SpreadSheet::SetSampleOnly(bool on) {
  SetUsingSample(on);
  NoteChange();
  SaveViewFlags();
}

void SpreadSheet::SetTransposed(int flag) {
  // Zero toggles, and other values switch transposition on; only the toggle can switch it off.
  transposed_ = flag == 0 ? !transposed_ : true;
  SaveViewFlags();
}

void SpreadSheet::ToggleCompare() {
  compare_ = !compare_;
  SaveViewFlags();
}

void SpreadSheet::FitColumnsToText(int maximum) {
  if (ErrorCode() != 0) return;
  for (int c = 0; c < columns_; ++c) {
    int width = GetColWidth(c);
    // Ten width units are allowed per byte of text, and a column is not narrowed: with a maximum
    // of 200, 7 bytes ask for 70 and 25 bytes for the full 200, after which the remaining rows
    // need no reading.
    for (int r = 0; r < rows_ && width < maximum; ++r) {
      const std::string text = CellText(c, r, false);
      if (text.empty()) continue;
      width = std::max(width, std::min(static_cast<int>(text.size()) * 10, maximum));
    }
    Table::SetColWidth(c, width);
  }
}

CellData* SpreadSheet::TextCell(const std::string& text, uint32_t flags) {
  // Starting from a fresh CellData keeps the previous cell's attributes out of this one.
  cell_ = CellData();
  cell_.SetText(text);
  cell_.record.flags = flags;
  return &cell_;
}

CellData* SpreadSheet::NumberCell(double x, uint16_t format, uint32_t flags) {
  cell_ = CellData();
  cell_.BecomeNumber();
  cell_.SetNumberFormatted(x, format);
  cell_.record.flags = flags;
  return &cell_;
}

CellData* SpreadSheet::ValueCell(const SheetSeries& s, int obs, uint32_t flags) {
  std::string text;
  bool right = false;
  if (s.ShownAsText(obs, text, right)) return TextCell(text, (right ? cellflag::kJustRight : cellflag::kJustLeft) | flags);
  // A format code of 0 means the series names none, so the default cell format is used.
  return NumberCell(s.Value(obs), s.FormatCode() ? s.FormatCode() : kDefaultCellFormat, cellflag::kJustAuto | flags);
}

CellData* SpreadSheet::EmptyCell() {
  cell_ = CellData();
  return &cell_;
}
