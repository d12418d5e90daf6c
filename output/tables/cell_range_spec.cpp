/*
 * Parses a cell range with an optional IF condition and finds the cells, columns or rows for which
 * the condition holds. The constructor splits the argument, gathers the bracketed references of
 * the condition and checks their shapes against the range; a problem is left in the shared error
 * state. The loops then walk the range, shift the references by each position's offset, put cell
 * values in their place and pass the text to an evaluator, which has to be registered beforehand.
 */
#include "output/tables/cell_range_spec.h"

#include <cctype>
#include <cstring>
#include <sstream>

#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/cell_address.h"
#include "output/tables/table.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {
ConditionEvaluator& evaluator() {
  static ConditionEvaluator e;
  return e;
}

bool is_number(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

}  // namespace

void set_condition_evaluator(ConditionEvaluator e) { evaluator() = std::move(e); }

// A blank text is true. Otherwise the result is true only for a value above 0 reached without an
// error, and it is false while no evaluator is registered. The error state is cleared before and
// after, so an error pending on entry is lost.
bool EvaluateCondition(const std::string& text) {
  if (trim_white_space(text).empty()) return true;
  ClearError();
  double value = 0;
  const bool ok = evaluator() && evaluator()(text, value);
  const bool failed = ErrorCode() != 0;
  ClearError();
  return ok && !failed && value > 0;
}

bool CellRef::Set(const std::string& value, Table* table) {
  // Kept even when parsing fails: RowsAsColumns reads it again, and SubstituteReferences searches
  // for it, brackets included.
  text = value;
  firstRow = firstCol = lastRow = lastCol = -1;
  colFixed = rowFixed = false;
  std::string inner = trim_white_space(value);
  if (inner.size() >= 2 && inner.front() == '[' && inner.back() == ']') inner = inner.substr(1, inner.size() - 2);
  if (inner.empty()) return true;
  int columns = 0, rows = 0;
  if (table) table->UsedExtent(rows, columns, kRowModeAll);
  ParsedRange p;
  if (!ParseRangeText(inner, columns, rows, rowsMayBeAbsent, colsMayBeAbsent, p)) {
    SetErrorText(kErrInvalidCellRange, vstring(), vstring(value));
    return false;
  }
  firstCol = p.firstCol;
  lastCol = p.lastCol;
  firstRow = p.firstRow;
  lastRow = p.lastRow;
  colFixed = p.colFixed;
  rowFixed = p.rowFixed;
  return true;
}

CellRangeSpec::CellRangeSpec(const std::string& argument, bool rowsMayBeAbsent, bool colsMayBeAbsent, Table* table)
    : rowsMayBeAbsent_(rowsMayBeAbsent), colsMayBeAbsent_(colsMayBeAbsent) {
  range_.rowsMayBeAbsent = rowsMayBeAbsent;
  range_.colsMayBeAbsent = colsMayBeAbsent;
  if (trim_white_space(argument).empty()) {
    SetError(kErrEmptyRangeSpec);
    return;
  }
  Parse(argument, table);
  // A column spec may also be written as 2:5. Parse has refused that form by now, so this step has
  // to follow it, and it must come before the shapes are compared.
  if (rowsMayBeAbsent && !colsMayBeAbsent) RowsAsColumns();
  if (ErrorCode() == 0) CheckShapes();
}

void CellRangeSpec::Parse(const std::string& argument, Table* table) {
  std::istringstream words(argument);
  std::string word, rangeText;
  size_t consumed = 0;
  bool sawIf = false;
  while (words >> word) {
    if (upper_ascii(word) == "IF") {
      sawIf = true;
      // The condition starts right after IF; the stream reports -1 when IF was the last word,
      // which leaves an empty condition.
      consumed = static_cast<size_t>(words.tellg() == -1 ? argument.size() : static_cast<size_t>(words.tellg()));
      break;
    }
    rangeText += rangeText.empty() ? word : " " + word;
  }
  if (sawIf) condition_ = trim_white_space(argument.substr(consumed));
  ParseCondition(condition_, table);
  if (ErrorCode() != 0) return;
  // With no range before IF, the first reference serves as one: "IF [B2:C3]>0" walks B2:C3.
  if (rangeText.empty() && !references_.empty()) rangeText = references_.front().text;
  if (!rangeText.empty()) range_.Set(rangeText, table);
}

void CellRangeSpec::ParseCondition(const std::string& condition, Table* table) {
  conditionUsed_ = condition;
  references_.clear();
  if (condition.empty()) return;
  static const char* const operators[] = {">", ">=", "==", "!=", "<", "<="};
  bool comparison = false;
  for (const char* op : operators)
    if (condition.find(op) != std::string::npos) comparison = true;
  const bool quoted = condition.size() >= 2 && condition.front() == '"' && condition.back() == '"';
  if (!comparison && (is_number(condition) || quoted) && table) {
    int rows = 0, columns = 0;
    table->UsedExtent(rows, columns, kRowModeAll);
    // A bare value means equality over the used area: with 10 rows and 3 columns, 5 becomes
    // [A1:C10]==5. The added == sends the second call down the comparison path, so the recursion
    // goes one level deep.
    ParseCondition("[A1:" + CellAddressText(std::max(columns - 1, 0), std::max(rows - 1, 0)) + "]==" + condition, table);
    return;
  }
  for (size_t close = condition.find(']'); close != std::string::npos; close = condition.find(']', close + 1)) {
    const size_t open = condition.rfind('[', close);
    if (open == std::string::npos) continue;
    CellRef ref;
    ref.rowsMayBeAbsent = rowsMayBeAbsent_;
    ref.colsMayBeAbsent = colsMayBeAbsent_;
    if (!ref.Set(condition.substr(open, close - open + 1), table)) return;
    references_.push_back(ref);
  }
}

void CellRangeSpec::RowsAsColumns() {
  std::string inner = trim_white_space(range_.text);
  if (inner.size() >= 2 && inner.front() == '[' && inner.back() == ']') inner = inner.substr(1, inner.size() - 2);
  ParsedRange p;
  if (!ParseRangeText(inner, 0, 0, true, true, p) || p.firstRow < 0 || p.firstCol >= 0) return;
  if (ErrorCode() == kErrInvalidCellRange) ClearError();
  // The text 2:5 was read as rows 1 to 4 and becomes columns 1 to 4, that is B to E.
  range_.firstCol = p.firstRow;
  range_.lastCol = p.lastRow;
  range_.firstRow = range_.lastRow = -1;
}

void CellRangeSpec::CheckShapes() {
  // Range and references are walked in step, so their sizes must match; a part fixed with $ does
  // not move and is exempt.
  for (const CellRef& ref : references_) {
    const std::string detail = "'" + ref.text + "' and '" + range_.text + "'";
    if (!ref.colFixed && ref.ColumnCount() != range_.ColumnCount()) {
      SetErrorText(kErrRangeColumns, vstring(), vstring(detail));
      return;
    }
    if (!ref.rowFixed && ref.RowCount() != range_.RowCount()) {
      SetErrorText(kErrRangeRows, vstring(), vstring(detail));
      return;
    }
  }
}

std::string CellRangeSpec::SubstituteReferences(Table& table, const std::string& condition, std::vector<CellRef>& refs,
                                                int colOffset, int rowOffset) {
  std::string out = condition;
  for (CellRef& ref : refs) {
    // For range C1:C5 and reference [A1:A5], cell C3 has row offset 2 and reads A3; if that holds
    // 7, "[A1:A5]>0" becomes "7>0".
    const int col = ref.firstCol + (ref.colFixed ? 0 : colOffset);
    const int row = ref.firstRow + (ref.rowFixed ? 0 : rowOffset);
    std::string value;
    if (CellData* cell = table.GetCell(col, row)) {
      if (cell->IsTextCell())
        value = "\"" + cell->Text(&table, false, nullptr) + "\"";
      else if (cell->IsNumber())
        value = format_number(cell->Value(), 0, 0);
    }
    ref.valueText = upper_ascii(value);
    // The search resumes after the inserted value, so a cell text that itself contains the
    // reference is not replaced again.
    for (size_t at = out.find(ref.text); at != std::string::npos; at = out.find(ref.text, at + ref.valueText.size()))
      out.replace(at, ref.text.size(), ref.valueText);
  }
  return out;
}

bool CellRangeSpec::Holds(Table& table, int colOffset, int rowOffset) {
  if (conditionUsed_.empty()) return true;
  return EvaluateCondition(SubstituteReferences(table, conditionUsed_, references_, colOffset, rowOffset));
}

// Goes down each column in turn. The condition is tested just before each action, so an action
// that changes cells can affect later tests; MatchingCells collects the positions first. An absent
// part is -1 and ends its loop at once.
void CellRangeSpec::ForEachCell(Table& table, const std::function<void(int, int)>& action) {
  for (int c = range_.firstCol; c >= 0 && c <= range_.lastCol; ++c)
    for (int r = range_.firstRow; r >= 0 && r <= range_.lastRow; ++r)
      if (Holds(table, c - range_.firstCol, r - range_.firstRow)) action(c, r);
}

void CellRangeSpec::ForEachMatchingColumn(Table& table, const std::function<void(int)>& action) {
  // The row offset stays 0, so a column is judged by the first row of each reference alone.
  for (int c = range_.firstCol; c >= 0 && c <= range_.lastCol; ++c)
    if (Holds(table, c - range_.firstCol, 0)) action(c);
}

void CellRangeSpec::ForEachMatchingRow(Table& table, const std::function<void(int)>& action) {
  for (int r = range_.firstRow; r >= 0 && r <= range_.lastRow; ++r)
    if (Holds(table, 0, r - range_.firstRow)) action(r);
}

void CellRangeSpec::MatchingCells(Table& table, std::vector<int>& columns, std::vector<int>& rows) {
  columns.clear();
  rows.clear();
  ForEachCell(table, [&](int c, int r) {
    columns.push_back(c);
    rows.push_back(r);
  });
}

void CellRangeSpec::MatchingColumns(Table& table, std::vector<int>& columns) {
  columns.clear();
  ForEachMatchingColumn(table, [&](int c) { columns.push_back(c); });
}

void CellRangeSpec::MatchingRows(Table& table, std::vector<int>& rows) {
  rows.clear();
  ForEachMatchingRow(table, [&](int r) { rows.push_back(r); });
}

// Each address is followed by a blank, the last one included: matches in B2 and B3 give "B2 B3 ".
std::string CellRangeSpec::MatchingCellsText(Table& table) {
  std::string out;
  ForEachCell(table, [&](int c, int r) { out += CellAddressText(c, r) + " "; });
  return out;
}
