#pragma once
// The command forms of the sheet procedures: range formats by address with a condition, copies
// by address, and the command texts that interactive sorts and transposes echo.
#include <cstdint>
#include <functional>
#include <string>

class Table;
class DenseTable;

// Calls apply for every cell of the range that passes its optional condition. A range may reach
// at most 20 columns and rows past the table, which then grows.
bool for_each_range_cell(Table& table, const std::string& rangeText, const std::function<void(int col, int row)>& apply);

// Gives every cell of the range (with its optional condition) that passes the display format.
// A range may reach at most 20 columns and rows past the table, which then grows.
bool set_range_format(Table& table, const std::string& rangeText, uint16_t format);

// Copies top-left:bottom-right of source to the target cell of target (error 1511 for an
// address that does not parse).
bool copy_range_by_address(Table& source, DenseTable& target, const std::string& targetAddress,
                           const std::string& topLeft, const std::string& bottomRight, bool transpose);
// Copies the used extent of source to (col, row) of target.
bool copy_table_to(Table& source, DenseTable& target, int col, int row);

// name.sort(A1:C9) -B C  : keys up to the first missing one, "-" for descending.
std::string sort_command_text(const std::string& name, int c1, int r1, int c2, int r2, const int keys[3],
                              const bool descending[3]);
// name.transpose(A1:C9)
std::string transpose_command_text(const std::string& name, int c1, int r1, int c2, int r2);
