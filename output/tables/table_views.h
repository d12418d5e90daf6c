#pragma once
// The views that a table window's menu opens: the table itself (0), the Insert-Delete dialog
// (10), the cell format dialog (12), the current-cell marking switch (13) and the table as
// plain text (14). Dialogs belong to the window, which the window layer attaches to the table;
// a table without a window (the terminal) runs no dialog.
#include <cstdint>
#include <string>

class nobject;
class Table;
class vstring;

inline constexpr int kTableViewSheet = 0;
inline constexpr int kTableViewInsertDelete = 10;
inline constexpr int kTableViewCellFormat = 12;
inline constexpr int kTableViewMarkCurrent = 13;
inline constexpr int kTableViewPlainText = 14;

// What the Insert-Delete dialog edits.
struct InsertDeleteChoice {
  bool insert = true;
  bool rows = false;
  std::string startCell = "A1";
  std::string second = "1";    // the count (insert) or the end cell (delete)
  std::string lastCell = "A1"; // the selection's last cell, the delete mode's second field
};

// The window of a table, as its views need it. The desktop host implements it for the window it
// opens when a table is presented (see CommandHost in lang/command/command_host.h).
class TableWindow {
public:
  virtual ~TableWindow() = default;
  // Shows the Insert-Delete dialog on the choice; false when cancelled.
  virtual bool RunInsertDeleteDialog(InsertDeleteChoice& choice) = 0;
  // Opens the cell format dialog for the selected cells.
  virtual void OpenCellFormatDialog() = 0;
  virtual void SwitchToEditMode() = 0;
  virtual void Refresh() = 0;
};

// The dialog's preset from the table's selection: rows when the selection starts in the first
// column and spans every column, else columns.
InsertDeleteChoice PresetInsertDeleteChoice(const Table& table);
// Applies a confirmed choice; false (nothing changed) for a count of 0 or less or an unreadable
// cell. Deleting collapses the selection to its first cell.
bool ApplyInsertDeleteChoice(Table& table, const InsertDeleteChoice& choice);

// The view's object: the table for 0, 10, 12 and 13, a new plain-text table for 14 (the
// caller's), null for other views or with an error pending. commandOut, when given, receives
// the command that opens view 0.
nobject* OpenTableView(Table& table, int view, vstring* commandOut);
