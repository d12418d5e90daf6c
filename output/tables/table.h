#pragma once
// Table: the base of every table. It owns the grid's shape (column widths, row heights, row
// attribute words), the table-wide settings and the attribute tables that cells name by index,
// and declares the cell interface that subclasses answer. Columns come first, rows second, both
// counted from 0.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/nobject.h"
#include "core/objects/view_object.h"
#include "core/objects/table_cell_writer.h"
#include "output/tables/cell_data.h"
#include "output/tables/table_entries.h"
#include "output/tables/table_flags.h"

inline constexpr int kMaxColorCombos = 255;

// Raw contents of a cell, for callers that only read values.
struct CellContents {
  int kind = 0;  // 0 none, 2 text, 6 number, 7 number shown as a date
  std::string text;
  double number = 0;
};

struct TableSelection {
  int firstCol = -1, firstRow = -1, lastCol = -1, lastRow = -1, currentCol = -1, currentRow = -1;
  int active = 1;
};

// The stamp of result-table headers; tests install a fixed clock.
std::string table_date_stamp();
void set_table_stamp_clock(std::function<std::time_t()> clock);

class Table : public viewObject, public TableCellWriter {
public:
  Table(int columns, int rows, int defaultWidth);
  Table();
  ~Table() override;

  int TypeCode() const override { return 5; }
  // ---- viewObject (table_view_object.cpp) ----
  // A frozen copy (MakeFrozenCopy).
  nobject* FreezeView() override;
  // The used range as text lines.
  void Print(PrintTarget* target) override;
  // The views of the table window's menu (table_views.cpp, OpenTableView).
  nobject* MakeView(int code, int flags, vstring* commandOut) override;
  virtual int TableType() const { return tableType_; }
  void SetTableType(int type) { tableType_ = type; }

  // ---- shape ----
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int ExtendedColumns() const { return extendedColumns_; }
  void SetExtendedColumns(int n) { extendedColumns_ = n; }
  void SetSize(int columns, int rows, int defaultWidth, int defaultHeight);
  void SetRowHeightMode(int mode, bool on);
  bool RowHeightsEnabled() const { return !rowHeights_.empty(); }

  virtual bool EnsureCell(int col, int row, bool report);
  virtual bool EnsureRow(int row, bool report);

  // ---- rows ----
  uint16_t RowFlags(int row) const;
  void SetRowFlags(int row, uint16_t flags);
  virtual void SetRowLineFlag(int row, int on);
  int CountVisibleRows(int mode) const;
  int VisibleToRow(int index, int mode) const;
  int FirstVisibleRow(int index, int mode);
  int NextVisibleRow(int mode);
  static bool RowSkipped(uint16_t flags, int mode);
  bool IsRuleRow(int row);
  void HideRowsFrom(int row);
  int GetRowHeight(int row) const;
  void SetRowHeight(int row, int height);

  // ---- columns ----
  int GetColWidth(int col) const;
  void SetColWidth(int col, int width);
  int TotalWidth(int first, int count, bool clamp, bool addFirst) const;

  // ---- cells ----
  // The cell at (col, row), valid until the next lookup on this table; null when none.
  virtual CellData* GetCell(int col, int row);
  virtual CellData* StringCellFor(int col, int row, int length) { return GetCell(col, row); }
  virtual CellData* NumberCellFor(int col, int row) { return GetCell(col, row); }
  virtual void PutCell(int col, int row, const CellData& cell) {}
  virtual CellContents GetCellData(int col, int row);
  double GetNumber(int col, int row);
  virtual void SetCellFlagsRaw(int col, int row, uint32_t flags);
  void SetCellDigits(int col, int row, int digits);
  void SetCellFormat(int col, int row, uint16_t format);
  void PutNumberText(int col, int row, double x);
  virtual uint32_t LockFlag() const { return cellflag::kLocked; }
  virtual void PutFormattedNumber(int col, int row, double x, uint16_t format);
  virtual void PutFormattedNumberFlags(int col, int row, double x, uint16_t format, uint32_t flags);
  virtual void PutNumber(int col, int row, double x, float spec, uint32_t flags);
  virtual void PutString(int col, int row, const std::string& text, uint32_t flags);
  void PutChars(int col, int row, const char* chars, uint32_t flags) { PutString(col, row, chars ? chars : "", flags); }
  virtual void SetNumber(int col, int row, double x, float spec);
  virtual void SetChars(int col, int row, const char* chars) { SetText(col, row, chars ? chars : ""); }
  virtual void SetText(int col, int row, const std::string& text);
  uint32_t GetCellFlags(int col, int row);
  // The cell's text (edit form when asked); empty for a missing or empty cell.
  std::string CellText(int col, int row, bool editForm);
  bool IsCellEmpty(int col, int row, bool any);
  int CellIndent(int col, int row);
  virtual void UsedExtent(int& rows, int& columns, int mode);
  // ---- TableCellWriter ----
  bool AcceptsCell(int col, int row, bool report) override { return EnsureCell(col, row, report); }
  // A number cell shown with 15 significant digits.
  void WriteCellNumber(int col, int row, double x) override;
  void WriteCellText(int col, int row, const std::string& text) override { SetText(col, row, text); }
  void WriteCellNumberSpec(int col, int row, double x, float spec) override;
  void WriteCellDigits(int col, int row, int digits) override { SetCellDigits(col, row, digits); }
  void WriteCellJustification(int col, int row, int justification) override;

  // ---- settings ----
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& text) { title_ = text; }
  void SetGrid(bool on) { hasGrid_ = on; }
  bool HasGrid() const { return hasGrid_; }
  void SetUsingSample(bool on) { usingSample_ = on; }
  bool UsingSample() const { return usingSample_; }
  void SetDisplayLabels(bool on) { displayLabels_ = on; }
  bool DisplayLabels() const { return displayLabels_; }
  void SetEditMode(bool on) { displayEditField_ = on; }
  bool EditMode() const { return displayEditField_; }
  // Whether the window marks the current cell (view 13 switches it).
  bool MarksCurrentCell() const { return marksCurrentCell_; }
  void SetMarksCurrentCell(bool on) { marksCurrentCell_ = on; }
  bool Frozen() const { return frozen_; }
  void SetFrozen(bool on) { frozen_ = on; ClearRowCache(); }
  int HeaderColumns() const { return headerColumns_; }
  int HeaderRows() const { return headerRows_; }
  void SetHeaderCounts(int columns, int rows) { headerColumns_ = columns; headerRows_ = rows; }
  int PrintRowsSkip() const { return printRowsSkip_; }
  void SetPrintRowsSkip(int n) { printRowsSkip_ = n; }
  int PrintHeaderRow() const { return printHeaderRow_; }
  void SetPrintHeaderRow(int r) { printHeaderRow_ = r; }
  bool PrintFirstColAsHeader() const { return printFirstColAsHeader_; }
  void SetPrintFirstColAsHeader(bool on) { printFirstColAsHeader_ = on; }
  int ScaleHeight() const { return scaleHeight_; }
  int ScaleWidth() const { return scaleWidth_; }
  void SetScale(int height, int width) { scaleHeight_ = height; scaleWidth_ = width; }
  int FixedCols() const { return fixedCols_; }
  int FixedRows() const { return fixedRows_; }
  void SetFixed(int cols, int rows) { fixedCols_ = cols; fixedRows_ = rows; }
  // Fixes rows (is-row) or columns of the window; the command text is name.fixrow n / fixcol n.
  bool FixRowOrCol(int index, bool isRow, std::string* command);
  bool CompactAttributes() const { return compactAttributes_; }
  void SetCompactAttributes(bool on) { compactAttributes_ = on; }
  uint16_t DefaultNumberFormat() const { return defaultFormat_; }
  int DefaultJustification() const { return defaultJust_; }
  int DefaultIndent() const { return defaultIndent_; }
  int ChangeMarker() const { return changeMarker_; }
  void ResetChangeMarker() { changeMarker_ = 0; }
  void NoteChange() { ++changeMarker_; }
  const TableSelection& GetSelection() const { return selection_; }
  void SetSelection(const TableSelection& s) { selection_ = s; }
  void ClearSelection() { selection_ = TableSelection(); }
  void GetScrollPos(int& col, int& row) const { col = scrollCol_; row = scrollRow_; }
  void SetScrollPos(int col, int row) { scrollCol_ = col; scrollRow_ = row; }
  // The table's name for messages: its object name, else "untitled".
  std::string DisplayName() const;

  // ---- fonts, colours, strings, comments ----
  const LogFont* TableFont() const { return tableFont_.get(); }
  void SetTableFont(const LogFont* font);
  void AddFont(const LogFont& font, int index);
  int FontIndex(const LogFont& font) const;
  void SetCellFont(CellData* cell, const LogFont& font, bool tableWide, bool useTable);
  void SetRangeFont(int c1, int r1, int c2, int r2, const LogFont& font, bool tableWide, int mask);
  LogFont FontRecord(int index) const;
  LogFont CellFont(int col, int row);
  int TextColor() const { return textColor_; }
  int Background() const { return background_; }
  void SetTableColors(int text, int background) { textColor_ = text; background_ = background; }
  int ColorComboIndex(int textIndex, int fillIndex);
  int TextColorOf(int combination) const;
  int FillColorOf(int combination) const;
  void SetCellTextColor(CellData* cell, int color, bool tableWide, bool useTable) { SetCellColor(cell, color, tableWide, useTable, true); }
  void SetCellFillColor(CellData* cell, int color, bool tableWide, bool useTable) { SetCellColor(cell, color, tableWide, useTable, false); }
  bool SetRangeTextColor(int c1, int r1, int c2, int r2, int color, bool tableWide, bool useTable);
  bool SetRangeFillColor(int c1, int r1, int c2, int r2, int color, bool everyOtherRow, bool tableWide, bool useTable);
  int TextColorAt(int col, int row);
  int FillColorAt(int col, int row);
  bool TooManyCombinations() const { return tooManyCombos_; }
  void SetCellPrefix(CellData* cell, const std::string& text) { SetCellAffix(cell, text, kAttrPrefix); }
  void SetCellSuffix(CellData* cell, const std::string& text) { SetCellAffix(cell, text, kAttrSuffix); }
  void SetRangePrefix(int c1, int r1, int c2, int r2, const std::string& text);
  void SetRangeSuffix(int c1, int r1, int c2, int r2, const std::string& text);
  void SetCellComment(int col, int row, const std::string& text);
  std::string GetCellComment(int col, int row);
  // The command that sets a comment: name.comment(rNcM) "text".
  std::string CommentCommand(int col, int row, const std::string& text) const;
  bool HasStringTable() const { return strings_ != nullptr; }
  std::string StringAt(int index) const;

  PtrTable<LogFontEntry>* FontTable() const { return fonts_.get(); }
  PtrTable<ColorEntry>* ColorTable() const { return colors_.get(); }
  PtrTable<ColorComboEntry>* ComboTable() const { return combos_.get(); }
  PtrTable<VStringEntry>* StringTable() const { return strings_.get(); }
  PtrTable<LogFontEntry>& MakeFontTable();
  PtrTable<ColorEntry>& MakeColorTable();
  PtrTable<ColorComboEntry>& MakeComboTable();
  PtrTable<VStringEntry>& MakeStringTable();
  void DropColorTables();
  // Recounts every entry's use count from the cells.
  void RecountUses(bool withColors);

  // ---- result-table building ----
  void SetCellString(int col, int row, const std::string& text);
  void SetCellNumber(int col, int row, double x);
  // The date-and-time stamp, "Sample: " + the sample text, "Included observations: " + the
  // count, and with rule a double-ruled row; the counter moves past them.
  void PutSampleHeader(const std::string& sampleText, int observations, int& row, bool rule);
  // The stamp, then each non-empty line of the sample's own description.
  void PutHeaderLines(const std::vector<std::string>& sampleLines, int& row, bool rule, bool wrap);
  void PutWrappedText(int& row, const std::string& text);
  void PutTextLines(int& row, const std::string& text);
  void BlankRow(int row, int firstCol, int lastCol, int kind);
  void SetCellFlags(int col, int row, uint32_t bits);
  void ClearCellFlags(int col, int row, uint32_t bits);
  void SetRowCellFlags(int row, int firstCol, int lastCol, uint32_t bits);
  void SetColumnFlagWords(int col, uint32_t flags);
  void SetRowFlagWords(int row, uint32_t flags);
  void SetCellLines(int col, int row, uint32_t lines);
  void AddCellLines(int col, int row, uint32_t lines);
  void RemoveCellLines(int col, int row, uint32_t lines);
  void ApplyLines(int c1, int r1, int c2, int r2, uint32_t spec, bool whole, bool add);
  void SetLines(int c1, int r1, int c2, int r2, uint32_t addSpec, uint32_t removeSpec);
  void MergeCells(int first, int last, int anchor, int row);
  // Whether the cell belongs to a merged run; anchor and far end receive its columns.
  bool MergedRange(int col, int row, int& anchor, int& farEnd);
  void SetJust(int c1, int r1, int c2, int r2, uint32_t just, bool horizontal);
  void SetRangeIndent(int c1, int r1, int c2, int r2, int indent);
  void MarkRange(int c1, int r1, int c2, int r2);

  // ---- output ----
  // The table or a range as fixed-width text lines; all four bounds -1: the whole table.
  std::vector<std::string> AsText(int c1, int c2, int r1, int r2, bool withHeaders);

  // The stored record is written by the dense tables; other tables write a frozen copy.
  void Write(workIOFile& file, ObjEntry& entry) override;
  virtual Table* MakeFrozenCopy();

  // ---- the command language (table_procs.cpp) ----
  // name.proc(arguments) rest: the proc words are listed with the views.
  const ClassDescriptor& ClassInfo() const override;
  const OptionTable& MethodOptions(int code) const override;
  object* HandleCommand(int& code, const CommandOptions& options, const vstring& text) override;
  const KeywordTable* ClassMemberTable() const override;
  MemberResult& GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) override;
  // Whether the print option prints the output of the proc (the formatting procs have none).
  static bool ProcPrintable(int code);

protected:
  void ClearRowCache() { cacheRow_ = -1; cacheIndex_ = -1; }
  void MarkTableModified();
  void SwapShape(Table& other);
  void SetCellColor(CellData* cell, int color, bool tableWide, bool useTable, bool text);
  void SetCellAffix(CellData* cell, const std::string& text, uint8_t kind);
  void ReleaseCombination(CellData* cell, bool releaseText, bool releaseFill);
  int FindOrAddCombination(uint8_t text, uint8_t fill);
  int FlagsAt(int col, int row) { return static_cast<int>(GetCellFlags(col, row)); }

  std::string title_;
  int tableType_ = kTablePlain;
  int columns_ = 0;
  int rows_ = 0;
  int extendedColumns_ = 0;
  TableSelection selection_;
  int scrollCol_ = -1, scrollRow_ = -1;
  int headerColumns_ = 0, headerRows_ = 0;
  std::vector<int16_t> colWidths_;
  std::vector<int16_t> rowHeights_;
  std::vector<uint16_t> rowFlags_;
  bool hasGrid_ = false, usingSample_ = false, displayLabels_ = false, displayEditField_ = false;
  bool frozen_ = false;
  bool marksCurrentCell_ = true;
  int printRowsSkip_ = 0, printHeaderRow_ = -1;
  bool printFirstColAsHeader_ = false;
  int walkRow_ = 0;
  mutable int cacheRow_ = -1, cacheIndex_ = -1, cacheMode_ = -1;
  std::unique_ptr<LogFont> tableFont_;
  std::unique_ptr<LogFont> altFont_;
  int textColor_ = 0x000000;
  int altTextColor_ = 0x000000;
  int background_ = 0xFFFFFF;
  int altFillColor_ = 0xFFFFFF;
  std::unique_ptr<PtrTable<ColorComboEntry>> combos_;
  std::unique_ptr<PtrTable<LogFontEntry>> fonts_;
  std::unique_ptr<PtrTable<ColorEntry>> colors_;
  std::unique_ptr<PtrTable<VStringEntry>> strings_;
  bool tooManyCombos_ = false;
  int scaleHeight_ = -1, scaleWidth_ = -1;
  int changeMarker_ = 0;
  int fixedCols_ = 0, fixedRows_ = 0;
  bool compactAttributes_ = false;
  uint16_t defaultFormat_ = kDefaultCellFormat;
  int defaultJust_ = 1;
  int defaultIndent_ = 1;
};
