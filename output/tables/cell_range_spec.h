#pragma once
// Cell ranges with an optional condition: range words, then "if" and a condition in which
// bracketed cell references stand for cell values, as in  B2:D6 if [B2:D6]>0.
#include <functional>
#include <string>
#include <vector>

class Table;

// Evaluates a condition text by the command language ("=" + text as a statement); true when the
// value is above 0. Registered by the language layer at start-up.
using ConditionEvaluator = std::function<bool(const std::string& text, double& value)>;
void set_condition_evaluator(ConditionEvaluator evaluator);
// Empty text: true. Errors of the evaluation are cleared and count as false.
bool EvaluateCondition(const std::string& text);

struct CellRef {
  std::string text;  // as written, brackets kept
  int firstRow = -1, firstCol = -1, lastRow = -1, lastCol = -1;
  bool colFixed = false, rowFixed = false;
  bool rowsMayBeAbsent = false, colsMayBeAbsent = false;
  std::string valueText;

  bool Set(const std::string& text, Table* table);
  int ColumnCount() const { return firstCol < 0 ? 0 : lastCol - firstCol + 1; }
  int RowCount() const { return firstRow < 0 ? 0 : lastRow - firstRow + 1; }
};

class CellRangeSpec {
public:
  // Permissions (0, 0), (0, 1) and (1, 0); the last reads a rows-only range as columns.
  CellRangeSpec(const std::string& argument, bool rowsMayBeAbsent, bool colsMayBeAbsent, Table* table);

  const CellRef& Range() const { return range_; }
  const std::string& Condition() const { return condition_; }
  const std::string& ConditionUsed() const { return conditionUsed_; }
  const std::vector<CellRef>& References() const { return references_; }

  void MatchingCells(Table& table, std::vector<int>& columns, std::vector<int>& rows);
  void MatchingColumns(Table& table, std::vector<int>& columns);
  void MatchingRows(Table& table, std::vector<int>& rows);
  void ForEachCell(Table& table, const std::function<void(int col, int row)>& action);
  void ForEachMatchingColumn(Table& table, const std::function<void(int col)>& action);
  void ForEachMatchingRow(Table& table, const std::function<void(int row)>& action);
  std::string MatchingCellsText(Table& table);

  // The condition with each reference replaced by the upper-cased value of its cell at the
  // offset from the range's top-left cell.
  static std::string SubstituteReferences(Table& table, const std::string& condition, std::vector<CellRef>& refs,
                                          int colOffset, int rowOffset);

private:
  void Parse(const std::string& argument, Table* table);
  void ParseCondition(const std::string& condition, Table* table);
  void CheckShapes();
  void RowsAsColumns();
  bool Holds(Table& table, int colOffset, int rowOffset);

  bool rowsMayBeAbsent_, colsMayBeAbsent_;
  CellRef range_;
  std::string condition_;
  std::string conditionUsed_;
  std::vector<CellRef> references_;
};
