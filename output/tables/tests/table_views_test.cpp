// The table window's menu views: the sheet, the Insert-Delete dialog, the cell format dialog,
// the current-cell marking switch and the plain-text view, with a scripted window and host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/table_views.h"
#include "platform/ui/ui_host.h"

namespace {

// Opens the views of a table window's menu by number and checks the table, the window and the
// message boxes afterwards. The fake window counts the calls it gets and plays the user of the
// insert-delete dialog through confirm and answer. The host replies to the edit-mode question, so
// a test loads host.answers before a call that will ask. Answering No stops before any dialog
// opens, and cancelling the insert-delete dialog leaves the table out of edit mode. Table and UI
// layer hold pointers to fixture members, so TearDown takes both back.
class FakeTableWindow final : public ViewWindow, public TableWindow {
public:
  ButtonBar* Bar() const override { return nullptr; }
  void ForgetBar() override {}
  bool RunInsertDeleteDialog(InsertDeleteChoice& choice) override {
    shownChoice = choice;
    ++dialogs;
    // A cancelled dialog still counts as shown but leaves the caller's choice as it was.
    if (!confirm) return false;
    choice = answer;
    return true;
  }
  void OpenCellFormatDialog() override { ++formatDialogs; }
  void SwitchToEditMode() override { ++editSwitches; }
  void Refresh() override { ++refreshes; }

  bool confirm = true;
  InsertDeleteChoice answer, shownChoice;
  int dialogs = 0, formatDialogs = 0, editSwitches = 0, refreshes = 0;
};

// A 3 x 4 sheet T whose cells hold their own address.
class TableViews : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    SetUiHost(&host);
    // Column 1, row 2 holds "B3", so after rows or columns move a cell's text still tells where it
    // came from.
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 4; ++r) table.SetText(c, r, std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1));
    table.SetName(vstring("T"), false);
  }
  void TearDown() override {
    // Members are destroyed in reverse order, window before table, so the table lets go of the
    // window while both still exist.
    table.SetViewWindow(nullptr);
    SetUiHost(nullptr);
    ClearError();
  }
  // Corners are zero-based, column first, and both ends are included: Select(0, 1, 2, 2) is A2 to
  // C3.
  void Select(int c1, int r1, int c2, int r2) {
    TableSelection s;
    s.firstCol = c1, s.firstRow = r1, s.lastCol = c2, s.lastRow = r2;
    table.SetSelection(s);
  }
  // The meaning of second depends on insert: a count as text when inserting ("2"), the other end
  // of the range as a cell address when deleting ("A2"). lastCell keeps its default.
  InsertDeleteChoice Choice(bool insert, bool rows, const char* start, const char* second) {
    InsertDeleteChoice c;
    c.insert = insert, c.rows = rows, c.startCell = start, c.second = second;
    return c;
  }

  RecordingUiHost host;
  DenseSheet table{3, 4};
  FakeTableWindow window;
};

TEST_F(TableViews, SheetAndPlainTextViews) {
  vstring command;
  EXPECT_EQ(OpenTableView(table, kTableViewSheet, &command), &table);
  EXPECT_EQ(command.str(), "T.table");
  // The sheet view returned the table itself, which the fixture owns; this view is a new object,
  // so the test must own it.
  std::unique_ptr<nobject> text(OpenTableView(table, kTableViewPlainText, nullptr));
  auto* lines = dynamic_cast<Table*>(text.get());
  ASSERT_NE(lines, nullptr);
  const std::vector<std::string> expected = table.AsText(-1, -1, -1, -1, true);
  ASSERT_EQ(lines->Columns(), 1);
  // The view drops trailing blanks, so the expected lines are cut the same way. For an all-blank
  // line find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves an empty text.
  for (size_t r = 0; r < expected.size(); ++r)
    EXPECT_EQ(lines->CellText(0, static_cast<int>(r), false), expected[r].substr(0, expected[r].find_last_not_of(' ') + 1));
  EXPECT_EQ(OpenTableView(table, 11, nullptr), nullptr);
}

TEST_F(TableViews, MarkCurrentCellToggles) {
  table.SetViewWindow(&window);
  // The starting state is read, not assumed; two toggles must come back to it, with one refresh
  // each.
  const bool before = table.MarksCurrentCell();
  OpenTableView(table, kTableViewMarkCurrent, nullptr);
  EXPECT_EQ(table.MarksCurrentCell(), !before);
  OpenTableView(table, kTableViewMarkCurrent, nullptr);
  EXPECT_EQ(table.MarksCurrentCell(), before);
  EXPECT_EQ(window.refreshes, 2);
}

TEST_F(TableViews, InsertDeletePresetFollowsTheSelection) {
  EXPECT_EQ(PresetInsertDeleteChoice(table).startCell, "A1");  // nothing selected
  Select(0, 1, 2, 2);                                           // rows 2-3, every column
  InsertDeleteChoice c = PresetInsertDeleteChoice(table);
  EXPECT_TRUE(c.rows);
  EXPECT_EQ(c.startCell, "A2");
  EXPECT_EQ(c.lastCell, "C3");
  // The count stays 1 although two rows are selected; the extent of the selection is in lastCell.
  EXPECT_EQ(c.second, "1");
  // B2 to B3 covers one column of three, so it is not a run of whole rows and the preset turns to
  // columns.
  Select(1, 1, 1, 2);
  c = PresetInsertDeleteChoice(table);
  EXPECT_FALSE(c.rows);
  EXPECT_EQ(c.startCell, "B2");
  EXPECT_EQ(c.lastCell, "B3");
}

TEST_F(TableViews, InsertDeleteChoicesChangeTheTable) {
  struct Case {
    InsertDeleteChoice choice;
    bool changed;
    int columns, rows;
    const char* cellA2;  // what then stands in A2, and in B1
    const char* cellB1;
  };
  // Sizes follow from 3 columns by 4 rows: inserting 2 rows gives 6, deleting rows 2-3 leaves 2.
  // Only the part of an address along the chosen direction counts, so C9 works for deleting
  // columns although the sheet has no row 9. A zero count or an unreadable start cell changes
  // nothing.
  const Case cases[] = {
      {Choice(true, true, "B2", "2"), true, 3, 6, "", ""},
      {Choice(true, false, "A3", "1"), true, 4, 4, "", ""},
      {Choice(true, true, "A1", "0"), false, 3, 4, "A2", "B1"},
      {Choice(false, true, "C3", "A2"), true, 3, 2, "A4", "B1"},   // rows 2-3 go, either order
      {Choice(false, false, "B1", "C9"), true, 1, 4, "A2", ""},    // columns B and C go
      {Choice(true, true, "nonsense", "1"), false, 3, 4, "A2", "B1"},
  };
  for (const Case& c : cases) {
    // Each case gets its own sheet, since a change would otherwise carry over into the next one.
    DenseSheet t(3, 4);
    for (int col = 0; col < 3; ++col)
      for (int r = 0; r < 4; ++r) t.SetText(col, r, std::string(1, static_cast<char>('A' + col)) + std::to_string(r + 1));
    EXPECT_EQ(ApplyInsertDeleteChoice(t, c.choice), c.changed) << c.choice.startCell;
    EXPECT_EQ(t.Columns(), c.columns) << c.choice.startCell;
    EXPECT_EQ(t.Rows(), c.rows) << c.choice.startCell;
    // Successful inserts are checked by size only; their two cell texts in the list are not
    // compared.
    if (c.changed && c.choice.insert) continue;
    EXPECT_EQ(t.CellText(0, 1, false), c.cellA2) << c.choice.startCell;
    // Once columns B and C are gone, column 1 lies outside the table, and its text is expected to
    // be empty.
    EXPECT_EQ(t.CellText(1, 0, false), c.cellB1) << c.choice.startCell;
  }
}

TEST_F(TableViews, InsertDeleteViewAsksForEditModeAndRunsTheDialog) {
  // No window (the terminal): nothing is asked or changed.
  EXPECT_EQ(OpenTableView(table, kTableViewInsertDelete, nullptr), &table);
  EXPECT_TRUE(host.boxes.empty());
  table.SetViewWindow(&window);
  host.answers = {kAnswerNo};
  OpenTableView(table, kTableViewInsertDelete, nullptr);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "Must be in edit mode to modify table.\n\nWould you like to switch to edit mode and insert/delete observations?");
  EXPECT_EQ(window.dialogs, 0);
  window.confirm = false;
  host.answers = {kAnswerYes};
  OpenTableView(table, kTableViewInsertDelete, nullptr);
  EXPECT_EQ(window.dialogs, 1);
  // Yes alone does not switch the mode: with the dialog cancelled, the table is still not in edit
  // mode.
  EXPECT_FALSE(table.EditMode());
  window.confirm = true;
  window.answer = Choice(true, true, "A1", "3");
  host.answers = {kAnswerYes};
  OpenTableView(table, kTableViewInsertDelete, nullptr);
  EXPECT_EQ(table.Rows(), 7);
  // Three rows went in ahead of row 0, so the old A1 now stands in row 3 and 4 rows became 7.
  EXPECT_EQ(table.CellText(0, 3, false), "A1");
  EXPECT_TRUE(table.EditMode());
  EXPECT_EQ(window.editSwitches, 1);
  EXPECT_EQ(window.refreshes, 1);
  // In edit mode nothing is asked.
  OpenTableView(table, kTableViewInsertDelete, nullptr);
  // The three boxes come from the refused, the cancelled and the confirmed run; this last call
  // added none.
  EXPECT_EQ(host.boxes.size(), 3u);
}

TEST_F(TableViews, CellFormatViewNeedsASelectedCell) {
  table.SetViewWindow(&window);
  // SetUp calls ClearError only, so the log is emptied here to make sure the last error comes from
  // the next call.
  ErrorLog::Clear();
  EXPECT_EQ(OpenTableView(table, kTableViewCellFormat, nullptr), nullptr);
  EXPECT_EQ(ErrorCode(), 0);  // reported at once
  EXPECT_EQ(ErrorLog::Get().lastErrorCode, kErrNoCellSelected);
  EXPECT_EQ(ErrorLog::Get().lastErrorText.str(), "A cell must be selected before the cell format dialog can be displayed.");
  EXPECT_EQ(window.formatDialogs, 0);
  Select(1, 1, 1, 1);
  host.answers = {kAnswerNo};
  OpenTableView(table, kTableViewCellFormat, nullptr);
  EXPECT_EQ(window.formatDialogs, 0);
  host.answers = {kAnswerYes};
  OpenTableView(table, kTableViewCellFormat, nullptr);
  EXPECT_EQ(window.formatDialogs, 1);
  EXPECT_TRUE(table.EditMode());
  EXPECT_EQ(window.editSwitches, 1);
  EXPECT_EQ(host.boxes.back().text,
            "Must be in edit mode to modify table.\n\nWould you like to switch to edit mode and edit highlighted cell format(s)?");
}

// The views reach the table through its command and view dispatch, as the window menu sends
// them: codes without a keyword still open their view.
TEST_F(TableViews, ViewCodesRouteThroughTheTablesDispatch) {
  int code = kTableViewMarkCurrent;
  const bool before = table.MarksCurrentCell();
  EXPECT_EQ(run_object_method(table, code, "METHOD", {}, vstring()), &table);
  EXPECT_NE(table.MarksCurrentCell(), before);

  code = kTableViewPlainText;
  std::unique_ptr<object> text(run_object_method(table, code, "METHOD", {}, vstring()));
  auto* lines = dynamic_cast<Table*>(text.get());
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->Columns(), 1);
  // Compared without trimming, which works because this first line has no trailing blanks for the
  // view to drop.
  EXPECT_EQ(lines->CellText(0, 0, false), table.AsText(-1, -1, -1, -1, true)[0]);

  vstring command;
  EXPECT_EQ(table.MakeView(kTableViewSheet, 1, &command), &table);
  EXPECT_EQ(command.str(), "T.table");

  // Without a selection the format view reports at once and gives nothing.
  ErrorLog::Clear();
  code = kTableViewCellFormat;
  EXPECT_EQ(run_object_method(table, code, "METHOD", {}, vstring()), nullptr);
  EXPECT_EQ(ErrorLog::Get().lastErrorCode, kErrNoCellSelected);

  // A view number the table does not have gives no object.
  code = 11;
  EXPECT_EQ(run_object_method(table, code, "METHOD", {}, vstring()), nullptr);
  // An unknown number is not an error, unlike the format view above, which also returns null but
  // logs its reason.
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace
