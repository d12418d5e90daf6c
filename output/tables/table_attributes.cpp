// Fonts, colours, prefix and suffix texts and comments of table cells.
#include <algorithm>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/table.h"

// The table is built only when first needed, because whether fonts_ exists also picks the storage
// mode: while it is null, FontRecord reads any index of 0 or more as altFont_ instead of a table
// entry.
PtrTable<LogFontEntry>& Table::MakeFontTable() {
  if (!fonts_) fonts_ = std::make_unique<PtrTable<LogFontEntry>>();
  return *fonts_;
}
PtrTable<ColorEntry>& Table::MakeColorTable() {
  if (!colors_) colors_ = std::make_unique<PtrTable<ColorEntry>>();
  return *colors_;
}
PtrTable<ColorComboEntry>& Table::MakeComboTable() {
  if (!combos_) combos_ = std::make_unique<PtrTable<ColorComboEntry>>();
  return *combos_;
}
PtrTable<VStringEntry>& Table::MakeStringTable() {
  if (!strings_) strings_ = std::make_unique<PtrTable<VStringEntry>>();
  return *strings_;
}

// Both tables go together because a combination holds indexes into colors_ and would mean nothing
// without it. The limit flag is cleared as the count of combinations starts again from none.
void Table::DropColorTables() {
  colors_.reset();
  combos_.reset();
  tooManyCombos_ = false;
}

// A null font removes the table's own font, after which FontIndex and FontRecord fall back to
// default_table_font().
void Table::SetTableFont(const LogFont* font) {
  tableFont_ = font ? std::make_unique<LogFont>(*font) : nullptr;
}

// Stores the font at an index chosen by the caller and counts no use for it; RecountUses can later
// derive the counts from the cells.
void Table::AddFont(const LogFont& font, int index) {
  LogFontEntry e;
  e.font = font;
  MakeFontTable().Put(e, index);
}

// Has three kinds of result: -1 when the font equals the table's base font, -9 when it is not
// stored yet, otherwise its index. The base is tested first, so a font equal to it gives -1 even
// if fonts_ holds a copy.
int Table::FontIndex(const LogFont& font) const {
  const LogFont base = tableFont_ ? *tableFont_ : default_table_font();
  if (base.SameFont(font)) return -1;
  if (!fonts_) return -9;
  LogFontEntry e;
  e.font = font;
  const int i = fonts_->Find(e);
  return i < 0 ? -9 : i;
}

// A negative index means the table's base font. The same fallback serves an index with no entry in
// fonts_, so a stale index still yields a usable font. altFont_ is consulted only while there is
// no font table.
LogFont Table::FontRecord(int index) const {
  if (index >= 0) {
    if (fonts_) {
      if (const LogFontEntry* e = fonts_->At(index)) return e->font;
    } else if (altFont_) {
      return *altFont_;
    }
  }
  return tableFont_ ? *tableFont_ : default_table_font();
}

LogFont Table::CellFont(int col, int row) {
  CellData* cell = GetCell(col, row);
  return FontRecord(cell ? cell->record.font : -1);
}

// With tableWide the cell is ignored and may be null. Otherwise only the caller's cell record is
// changed; callers working on a copy, such as SetRangeFont, must store it with PutCell afterwards.
void Table::SetCellFont(CellData* cell, const LogFont& font, bool tableWide, bool useTable) {
  if (tableWide) {
    SetTableFont(&font);
    return;
  }
  if (!cell) return;
  // Without a font table a cell can only choose between the base font (-1) and the single
  // altFont_, which all such cells share. The value 1 is just a marker here, as FontRecord accepts
  // any index of 0 or more.
  if (!fonts_ && !useTable) {
    const LogFont base = tableFont_ ? *tableFont_ : default_table_font();
    if (base.SameFont(font)) {
      cell->record.font = -1;
    } else {
      cell->record.font = 1;
      altFont_ = std::make_unique<LogFont>(font);
    }
    return;
  }
  // The cell's old use is given up before the new font is looked up. If the release removes the
  // very entry wanted, FontIndex answers -9 and the font is simply added again.
  if (fonts_ && cell->record.font >= 0) fonts_->ReleaseUse(cell->record.font, compactAttributes_);
  int i = FontIndex(font);
  if (i == -9) {
    LogFontEntry e;
    e.font = font;
    i = MakeFontTable().Put(e);
  }
  cell->record.font = static_cast<int8_t>(i);
  // Only table entries are counted; -1 refers to the base font, which has no entry.
  if (i >= 0) fonts_->AddUse(i);
}

// Each mask bit takes one property from font and leaves the others as the cell has them. Mask 18,
// for instance, is 2 + 16, so height and weight are replaced while face, italic, underline and
// strike-out stay. Mask 63 has all six bits set and uses font as it is.
void Table::SetRangeFont(int c1, int r1, int c2, int r2, const LogFont& font, bool tableWide, int mask) {
  if (!EnsureCell(c2, r2, false)) return;
  if (tableWide) {
    SetTableFont(&font);
    return;
  }
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      CellData* found = GetCell(c, r);
      if (!found) continue;
      // Changes are made on a copy and written back through PutCell, the pattern used by the range
      // setters here.
      CellData cell = *found;
      LogFont f = font;
      if (mask != 63) {
        f = FontRecord(cell.record.font);
        if (mask & 1) {
          f.SetFace(font.Face());
          f.charSet = font.charSet;
        }
        if (mask & 2) f.height = font.height;
        if (mask & 4) f.italic = font.italic;
        if (mask & 8) f.underline = font.underline;
        if (mask & 0x10) f.weight = font.weight;
        if (mask & 0x20) f.strikeOut = font.strikeOut;
      }
      // useTable is true because a partial mask can produce a different font for each cell, more
      // than the one altFont_ could hold.
      SetCellFont(&cell, f, false, true);
      PutCell(c, r, cell);
      if (ErrorCode() == kErrUserBreak) return;
    }
  MarkTableModified();
}

// Combination indexes start at 0 but cells store index + 1, keeping 0 for "no combination". The
// last index a cell can refer to is therefore kMaxColorCombos - 1, and anything above it raises
// the flag that makes the range colour setters refuse further work.
int Table::FindOrAddCombination(uint8_t text, uint8_t fill) {
  ColorComboEntry e;
  e.text = text;
  e.fill = fill;
  const int index = MakeComboTable().FindOrAdd(e);
  if (index > kMaxColorCombos - 1) tooManyCombos_ = true;
  return index;
}

// An index of -1 becomes 255 in the cast, which is the marker for "use the table's colour" in
// either half of a combination.
int Table::ColorComboIndex(int textIndex, int fillIndex) {
  return FindOrAddCombination(static_cast<uint8_t>(textIndex), static_cast<uint8_t>(fillIndex));
}

// Falls back to the table's text colour for a negative or unknown combination, a half marked 255,
// a missing colour table or entry, and an entry with useMap set.
int Table::TextColorOf(int combination) const {
  const ColorComboEntry* combo = combos_ ? combos_->At(combination) : nullptr;
  if (combination < 0 || !combo || combo->text == 255 || !colors_) return textColor_;
  const ColorEntry* e = colors_->At(combo->text);
  return e && !e->useMap ? e->color : textColor_;
}

int Table::FillColorOf(int combination) const {
  const ColorComboEntry* combo = combos_ ? combos_->At(combination) : nullptr;
  if (combination < 0 || !combo || combo->fill == 255 || !colors_) return background_;
  const ColorEntry* e = colors_->At(combo->fill);
  return e && !e->useMap ? e->color : background_;
}

// Gives up one use of the cell's combination and, as the two flags ask, of its colours. A caller
// replacing one half releases only that half, since the use of the other carries over to the new
// combination. The cell's own record is left unchanged.
void Table::ReleaseCombination(CellData* cell, bool releaseText, bool releaseFill) {
  const int c = cell->record.color - 1;
  if (c < 0 || !combos_) return;
  const ColorComboEntry* combo = combos_->At(c);
  if (!combo) return;
  // The colours are released first because combo points into combos_, and releasing the
  // combination may remove that entry.
  if (colors_) {
    if (releaseText && combo->text != 255) colors_->ReleaseUse(combo->text, compactAttributes_);
    if (releaseFill && combo->fill != 255) colors_->ReleaseUse(combo->fill, compactAttributes_);
  }
  if (combos_->ReleaseUse(c, compactAttributes_)) tooManyCombos_ = false;
}

// Sets one half of the cell's colours, text or fill, and keeps the other half by finding or adding
// the combination that joins the two. Like SetCellFont, it changes only the record passed in.
void Table::SetCellColor(CellData* cell, int color, bool tableWide, bool useTable, bool text) {
  if (tableWide) {
    (text ? textColor_ : background_) = color;
    return;
  }
  if (!cell) return;
  if (!useTable && !colors_) {
    if (color == (text ? textColor_ : background_)) return;
    (text ? altTextColor_ : altFillColor_) = color;
    cell->record.color = 1;
    return;
  }
  MakeColorTable();
  MakeComboTable();
  uint8_t index = 255;
  // A colour equal to the table's own is stored as 255 rather than as an entry, so this half of
  // the cell follows later table-wide colour changes.
  if (color != (text ? textColor_ : background_)) {
    ColorEntry e;
    e.color = color;
    index = static_cast<uint8_t>(colors_->FindOrAdd(e));
    // Counted before ReleaseCombination runs, so setting a colour the cell already has takes its
    // count from 1 to 2 and back to 1 without touching zero.
    colors_->AddUse(index);
  }
  const ColorComboEntry* old = combos_->At(cell->record.color - 1);
  // Both halves are copied out now because ReleaseCombination may remove the entry old points to.
  uint8_t otherText = old ? old->text : 255;
  uint8_t otherFill = old ? old->fill : 255;
  ReleaseCombination(cell, text, !text);
  const int combo = text ? FindOrAddCombination(index, otherFill) : FindOrAddCombination(otherText, index);
  combos_->AddUse(combo);
  // Combination 0 is stored as 1. One past the limit is stored as 0, which shows the cell in the
  // table's colours.
  cell->record.color = combo > kMaxColorCombos - 1 ? 0 : static_cast<uint8_t>(combo + 1);
}

namespace {
bool report_too_many() {
  SetErrorText(kErrNamedMessage, vstring("255 color combinations have been exceeded."), vstring());
  return false;
}
}  // namespace

// Once the combination limit has been hit the call reports an error and returns false, even for a
// table-wide colour. Failing to reach the far corner still returns true. Cells that are not plain
// are skipped.
bool Table::SetRangeTextColor(int c1, int r1, int c2, int r2, int color, bool tableWide, bool useTable) {
  if (tooManyCombos_) return report_too_many();
  if (tableWide) {
    textColor_ = color;
    return true;
  }
  if (!EnsureCell(c2, r2, false)) return true;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      CellData* found = GetCell(c, r);
      if (!found || !found->IsPlain()) continue;
      CellData cell = *found;
      SetCellTextColor(&cell, color, false, useTable);
      PutCell(c, r, cell);
    }
  MarkTableModified();
  return true;
}

bool Table::SetRangeFillColor(int c1, int r1, int c2, int r2, int color, bool everyOtherRow, bool tableWide,
                              bool useTable) {
  if (tooManyCombos_) return report_too_many();
  if (tableWide) {
    background_ = color;
    return true;
  }
  if (!EnsureCell(c2, r2, false)) return true;
  // With everyOtherRow the fill starts on r1 and skips alternate rows: rows 2 to 6 colour 2, 4 and
  // 6.
  for (int r = r1; r <= r2; r += everyOtherRow ? 2 : 1)
    for (int c = c1; c <= c2; ++c) {
      CellData* found = GetCell(c, r);
      if (!found || !found->IsPlain()) continue;
      CellData cell = *found;
      SetCellFillColor(&cell, color, false, useTable);
      PutCell(c, r, cell);
    }
  MarkTableModified();
  return true;
}

int Table::TextColorAt(int col, int row) {
  CellData* cell = GetCell(col, row);
  if (cell && cell->record.color > 0) {
    // Without a colour table any nonzero value in the cell selects the single alternative colour;
    // with one, the value is a combination index plus 1.
    if (!colors_) return altTextColor_;
    return TextColorOf(cell->record.color - 1);
  }
  return textColor_;
}

int Table::FillColorAt(int col, int row) {
  CellData* cell = GetCell(col, row);
  if (cell && cell->record.color > 0) {
    if (!colors_) return altFillColor_;
    return FillColorOf(cell->record.color - 1);
  }
  return background_;
}

// Empty text stores -1, which removes the affix. Equal texts share one entry in strings_, so every
// change must release the old use and count the new one. Any kind other than kAttrPrefix is
// treated as a suffix.
void Table::SetCellAffix(CellData* cell, const std::string& text, uint8_t kind) {
  if (!cell) return;
  MakeStringTable();
  const int old = kind == kAttrPrefix ? cell->record.Prefix() : cell->record.Suffix();
  if (old >= 0) strings_->ReleaseUse(old, compactAttributes_);
  int index = -1;
  if (!text.empty()) {
    VStringEntry e;
    e.text = text;
    index = strings_->FindOrAdd(e);
    strings_->AddUse(index);
  }
  if (kind == kAttrPrefix)
    cell->record.SetPrefix(index);
  else
    cell->record.SetSuffix(index);
}

// Unlike the colour setters, this has no IsPlain test, so every existing cell in the range gets
// the prefix.
void Table::SetRangePrefix(int c1, int r1, int c2, int r2, const std::string& text) {
  if (!EnsureCell(c2, r2, false)) return;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c)
      if (CellData* found = GetCell(c, r)) {
        CellData cell = *found;
        SetCellPrefix(&cell, text);
        PutCell(c, r, cell);
      }
  MarkTableModified();
}

void Table::SetRangeSuffix(int c1, int r1, int c2, int r2, const std::string& text) {
  if (!EnsureCell(c2, r2, false)) return;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c)
      if (CellData* found = GetCell(c, r)) {
        CellData cell = *found;
        SetCellSuffix(&cell, text);
        PutCell(c, r, cell);
      }
  MarkTableModified();
}

// Comments are kept in the cell's record itself, not in strings_, so they take no part in the use
// counts.
void Table::SetCellComment(int col, int row, const std::string& text) {
  CellData* found = GetCell(col, row);
  if (!found) return;
  CellData cell = *found;
  cell.record.SetComment(text);
  PutCell(col, row, cell);
}

std::string Table::GetCellComment(int col, int row) {
  CellData* cell = GetCell(col, row);
  return cell ? cell->record.Comment() : std::string();
}

// Cell positions are 0-based inside the table but 1-based in the command text: col 2, row 0 gives
// r1c3. Text made only of spaces ends up empty, since a search that finds nothing makes the first
// erase remove everything.
std::string Table::CommentCommand(int col, int row, const std::string& text) const {
  std::string trimmed = text;
  trimmed.erase(0, trimmed.find_first_not_of(' '));
  trimmed.erase(trimmed.find_last_not_of(' ') + 1);
  return DisplayName() + ".comment(r" + std::to_string(row + 1) + "c" + std::to_string(col + 1) + ") \"" + trimmed +
         "\"";
}

std::string Table::StringAt(int index) const {
  if (index < 0 || !strings_) return {};
  const VStringEntry* e = strings_->At(index);
  return e ? e->text : std::string();
}

// Rebuilds the use counts from the cells, following the same bookkeeping as the setters: one use
// per cell for its font, its combination, each half of that combination other than 255, and each
// affix.
void Table::RecountUses(bool withColors) {
  if (fonts_) fonts_->ResetUses();
  if (colors_) colors_->ResetUses();
  if (combos_) combos_->ResetUses();
  if (strings_) strings_->ResetUses();
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      CellData* cell = GetCell(c, r);
      if (!cell) continue;
      if (fonts_ && cell->record.font >= 0) fonts_->AddUse(cell->record.font);
      if (withColors && combos_ && cell->record.color > 0) {
        const int combo = cell->record.color - 1;
        combos_->AddUse(combo);
        if (const ColorComboEntry* e = combos_->At(combo); e && colors_) {
          if (e->text != 255) colors_->AddUse(e->text);
          if (e->fill != 255) colors_->AddUse(e->fill);
        }
      }
      if (strings_) {
        if (cell->record.Prefix() >= 0) strings_->AddUse(cell->record.Prefix());
        if (cell->record.Suffix() >= 0) strings_->AddUse(cell->record.Suffix());
      }
    }
}
