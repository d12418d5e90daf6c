#pragma once
// The range words of table commands: letter-number ranges (B5, B:D, 5:8, B5:D9), R1C1 ranges,
// row and column numbers (5 / 5,B / 2,1,4,3) and "@ALL", arriving as the up to four words of a
// proc's parenthesised arguments; and the texts that name cells and ranges.
#include <climits>
#include <string>
#include <vector>

class Table;

inline constexpr int kRangeUnset = INT_MAX;

// -1 in both columns: all columns; -1 in both rows: all rows. Unless keepOrder, first <= last.
bool ParseCellRange(const std::vector<std::string>& words, int& firstCol, int& firstRow, int& lastCol, int& lastRow,
                    bool keepOrder, bool* singleColumn = nullptr, bool* singleRow = nullptr);
// "@ALL" for the whole table, else ParseCellRange checked against the table's size (one past the
// last row or column is accepted so that insertion can append).
bool ParseTableRange(Table& table, const std::vector<std::string>& words, int& firstCol, int& firstRow, int& lastCol,
                     int& lastRow, bool keepOrder, bool rowsUnchecked, bool colsUnchecked);
// One address (B12, B, 12, B2+1): the parts given, 0-based; kRangeUnset for a part not given.
bool ParseAddressWord(const std::string& text, int& col, int& row);
// One R12C3 address; false (no error) when the text is not in that form.
bool ParseR1C1Address(const std::string& text, int& col, int& row);
bool IsNumericRangeWord(const std::string& text);
void StripRangeBrackets(std::string& text);
std::string ColumnLettersOfNumber(int number, bool upperCase);
std::string RowNumberText(int row);
// Lower case, as "a1:c5".
std::string RangeAddressText(int firstCol, int firstRow, int lastCol, int lastRow);
// An integer expression of + - * / and parentheses; false when the text is not one.
bool EvaluateIntegerExpression(const std::string& text, long long& value);
