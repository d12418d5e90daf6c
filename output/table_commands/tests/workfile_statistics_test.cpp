// The workfile statistics table: title lines, per page its structure, range and the object
// counts and data points by kind; WFSTATS prints it on the command output.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/recording_command_host.h"
#include "lang/workfile_commands/workfile_command_registration.h"
#include "output/table_commands/table_commands.h"
#include "output/table_commands/workfile_statistics.h"
#include "output/tables/dense_table.h"

namespace {

// Opens workfiles by running real commands, so both the workfile and the table commands are
// registered first. Open workbooks are shared by the whole process, so TearDown closes them to
// keep one test's pages out of the next.
class WorkfileStatisticsTest : public ::testing::Test {
protected:
  void SetUp() override {
    register_workfile_commands();
    register_table_commands();
    ClearError();
  }
  void TearDown() override {
    close_all_workbooks();
    ClearError();
  }
  // Runs the line and returns the page it made current. The line must open a workfile, because the
  // result of current_workfile is dereferenced without a test.
  workfile& Open(const char* line) {
    ExecutionHandler handler(context, true);
    run_command(handler, vstring(line));
    EXPECT_EQ(ErrorCode(), 0);
    return *current_workfile();
  }
  template <typename T>
  T* Add(workfile& page, std::unique_ptr<T> obj, const char* name) {
    // The object gets its name before the page takes ownership. The returned pointer is borrowed
    // and ends with the page.
    obj->SetName(name, false);
    T* raw = obj.get();
    page.AddObject(std::move(obj));
    return raw;
  }
  // The row whose column col reads text; -1 when none.
  static int RowOf(DenseTable& t, int col, const std::string& text) {
    // Searches from the top and gives the first match, so a text that occurs twice is found at its
    // upper row.
    for (int r = 0; r < t.Rows(); ++r)
      if (t.CellText(col, r, false) == text) return r;
    return -1;
  }
  // Declared before context, which is constructed from it: members are initialised in the order of
  // their declaration.
  RecordingCommandHost session;
  ExecutionContext context{session};
};

TEST_F(WorkfileStatisticsTest, UndatedPageOfThreeSeries) {
  workfile& page = Open("wfcreate u 100");
  for (const char* name : {"A", "B", "X"}) Add(page, std::make_unique<series>(page), name);
  std::unique_ptr<DenseTable> t = workbook_statistics_table(*current_workbook());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->CellText(0, 0, false), "Workfile Statistics");
  EXPECT_EQ(t->CellText(0, 3, false), "Number of pages: 1");
  // Finding the text at position 0 tests the start of the cell only, which leaves the page's name
  // open.
  EXPECT_EQ(t->CellText(0, 5, false).rfind("Page: ", 0), 0u);
  EXPECT_EQ(t->CellText(1, 6, false), "Workfile structure: Unstructured/Undated");
  EXPECT_EQ(t->CellText(1, 7, false).find("   --   100 obs") != std::string::npos, true);
  EXPECT_EQ(t->CellText(1, 8, false), "Object");
  EXPECT_EQ(t->CellText(3, 8, false), "Data Points");
  EXPECT_EQ(t->CellText(1, 9, false), "series");
  EXPECT_EQ(t->CellText(2, 9, false), "3");
  // Three series of 100 observations each make 300 data points.
  EXPECT_EQ(t->CellText(3, 9, false), "300");
  EXPECT_EQ(t->CellText(1, 10, false), "Total");
  EXPECT_EQ(t->CellText(2, 10, false), "3");
  EXPECT_EQ(t->CellText(3, 10, false), "300");
  // Row 9 is the last kind row, and its underline sets it off from the total in row 10.
  EXPECT_NE(t->GetCellFlags(2, 9) & cellflag::kUnderLine, 0u);
  EXPECT_NE(t->RowFlags(12) & rowflag::kHidden, 0);
}

TEST_F(WorkfileStatisticsTest, EmptyPageShowsOnlyTheTotal) {
  Open("wfcreate a 2000 2009");
  std::unique_ptr<DenseTable> t = workbook_statistics_table(*current_workbook());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->CellText(1, 6, false), "Workfile structure: Annual");
  EXPECT_EQ(t->CellText(1, 8, false), "Object");
  // Without objects there are no kind rows, so the total moves up to row 9, directly below the
  // header row.
  EXPECT_EQ(t->CellText(1, 9, false), "Total");
  EXPECT_EQ(t->CellText(2, 9, false), "0");
  EXPECT_EQ(t->CellText(3, 9, false), "0");
}

TEST_F(WorkfileStatisticsTest, KindsInListOrderWithTheirDataPoints) {
  workfile& page = Open("wfcreate u 10");
  // The objects are added in another order than the table lists them, so the test shows that the
  // rows follow the kinds and not the order of adding.
  Add(page, std::make_unique<Matrix>(3, 2), "M");
  Add(page, std::make_unique<Scalar>(1.0), "S");
  Add(page, std::make_unique<seriesAlpha>(page, 6), "NAMES");
  Add(page, std::make_unique<series>(page), "Y");
  Add(page, std::make_unique<StringObj>(vstring("t")), "STR");
  // A series that is not visible to the user is left out of the counts: the page gets six objects
  // here, but the total is 5.
  auto hidden = std::make_unique<series>(page);
  hidden->SetUserVisible(false);
  Add(page, std::move(hidden), "UNLISTED");
  std::unique_ptr<DenseTable> t = workbook_statistics_table(*current_workbook());
  ASSERT_NE(t, nullptr);
  // The first kind row is searched for instead of fixed, and the other rows are read relative to
  // it.
  const int first = RowOf(*t, 1, "series");
  ASSERT_GT(first, 0);
  // The matrix has 3 x 2 = 6 points and the series and the alpha one for each of the 10
  // observations. A string shows a blank instead of a number and adds nothing, so the total is 10
  // + 10 + 6 + 1 = 27.
  const struct {
    const char* word;
    const char* count;
    const char* points;
  } rows[] = {{"series", "1", "10"}, {"alpha", "1", "10"}, {"matrix", "1", "6"}, {"scalar", "1", "1"},
              {"string", "1", ""},   {"Total", "5", "27"}};
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    EXPECT_EQ(t->CellText(1, first + i, false), rows[i].word) << i;
    EXPECT_EQ(t->CellText(2, first + i, false), rows[i].count) << i;
    EXPECT_EQ(t->CellText(3, first + i, false), rows[i].points) << i;
  }
  // The alpha was made with width 6, and 6 times 10 observations gives the 60 characters.
  EXPECT_EQ(t->GetCellComment(3, first + 1), "60 characters");
}

TEST_F(WorkfileStatisticsTest, PanelPageNamesItsIdentifiers) {
  workfile& page = Open("wfcreate q 1990q1 1999q4");
  // The range has 40 quarters, and splitting it between 2 identifiers leaves 20 for each, hence 2
  // x 20 below.
  ASSERT_TRUE(page.MakePanelIds(2));
  std::unique_ptr<DenseTable> t = workbook_statistics_table(*current_workbook());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->CellText(1, 6, false), "Workfile structure: Panel - Quarterly");
  EXPECT_EQ(t->CellText(1, 7, false), "Indices: CROSSID x DATEID");
  // A panel page uses row 8 for its dimension, where an undated page already has the header row,
  // so rows below it cannot be addressed by the same fixed numbers.
  EXPECT_EQ(t->CellText(1, 8, false), "Panel dimension: 2 x 20");
}

TEST_F(WorkfileStatisticsTest, CommandPresentsTheTable) {
  workfile& page = Open("wfcreate u 5");
  Add(page, std::make_unique<series>(page), "Y");
  Add(page, std::make_unique<Scalar>(1.0), "S");
  ExecutionHandler handler(context, true);
  run_command(handler, vstring("wfstats"));
  EXPECT_EQ(ErrorCode(), 0);
  // The host records what it is shown, so the test can check the kind of object without reading
  // any printed text.
  ASSERT_EQ(session.presented.size(), 1u);
  EXPECT_EQ(session.presented[0].name, "");  // untitled: no OUT name was given
  EXPECT_EQ(session.presented[0].typeCode, kObjTable);
}

// WFSTATS takes out=; WFDIR and WFDETAILS out= and nohead; other words stop them before they show
// anything.
TEST_F(WorkfileStatisticsTest, ListingAndStatisticsOptions) {
  workfile& page = Open("wfcreate u 5");
  Add(page, std::make_unique<series>(page), "Y");
  const struct {
    const char* line;
    int code;
    const char* kept;  // the table object the line keeps, or null
  } cases[] = {
      {"wfstats(out=st)", 0, "ST"},       {"wfstats(nohead)", kErrUnknownOption, nullptr},
      {"wfdir(nohead, out=ls)", 0, "LS"}, {"wfdir(output=x)", kErrUnknownOption, nullptr},
      {"wfdetails(OUT=dt) type", 0, "DT"}, {"wfdetails(head) type", kErrUnknownOption, nullptr},
  };
  for (const auto& c : cases) {
    // The record grows with each command, so it is emptied before each line to let the count below
    // stand for that line alone.
    session.presented.clear();
    ClearError();
    ExecutionHandler handler(context, true);
    run_command(handler, vstring(c.line));
    EXPECT_EQ(ErrorCode(), c.code) << c.line;
    // A refused option shows nothing. An accepted line shows its table exactly once, and out=
    // keeps it in addition to showing it.
    EXPECT_EQ(session.presented.size(), c.code ? 0u : 1u) << c.line;
    // The name given to out= is lower case in the lines, while the object is looked up in upper
    // case.
    if (c.kept) EXPECT_NE(page.FindObject(vstring(c.kept)), nullptr) << c.line;
  }
}

}  // namespace
