// A range of a table object written through the dataset library: which cells and rows go out,
// their kinds and looks in a workbook (read back by openpyxl and pandas where installed), the
// edges of the range, and that a failed write keeps the file that was there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/datasets/foreign_file_target.h"
#include "data/datasets/table_export.h"
#include "platform/tabrixcommon/na.h"

namespace {

namespace fs = std::filesystem;

// A table of cells kept by position; rows in hidden are not shown.
class FakeTable final : public ForeignTableSource {
public:
  // An in-memory table for the exporter. Positions count from 0 and are keyed as column, then row;
  // a position without an entry reads as a default cell, so a test sets just the cells it needs.
  FakeTable(int columns, int rows) : columns_(columns), rows_(rows) {}
  std::string Name() const override { return "TAB1"; }
  int Rows() const override { return rows_; }
  int Columns() const override { return columns_; }
  bool RowSkipped(int row) const override { return hidden.count(row) != 0; }
  ForeignTableCell Cell(int col, int row) override {
    auto it = cells.find({col, row});
    return it == cells.end() ? ForeignTableCell() : it->second;
  }
  double RowHeightPoints(int) const override { return 12; }
  // The width depends on the column, so that a mix-up would show: columns 0 and 1 give 8 and 9,
  // which the workbook test reads back.
  double ColumnWidthChars(int col) const override { return 8 + col; }
  void Text(int col, int row, const std::string& text) {
    // operator[] creates the cell on first use and otherwise keeps its other fields, so looks set
    // earlier survive a change of text.
    cells[{col, row}].kind = ForeignTableCell::kText;
    cells[{col, row}].text = text;
  }
  void Number(int col, int row, double x) {
    cells[{col, row}].kind = ForeignTableCell::kNumber;
    cells[{col, row}].value = x;
  }
  std::map<std::pair<int, int>, ForeignTableCell> cells;
  std::set<int> hidden;

private:
  int columns_, rows_;
};

class TableExportTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    // The process id and the test name keep test programs that run at the same time out of each
    // other's folders.
    folder = fs::temp_directory_path() / ("tabrix-table-export-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process id would otherwise bring in old files.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The contents cover the cases the exporter has to tell apart: text that needs quoting, a
    // number with a long fraction, a hidden row in the middle and a missing number.
    table.Text(0, 0, "name");
    table.Text(1, 0, "value");
    table.Text(0, 1, "a, \"b\"");
    table.Number(1, 1, 1.0 / 3);
    table.Text(0, 2, "hidden");
    table.hidden.insert(2);
    table.Text(0, 3, "missing");
    table.Number(1, 3, dNA);
  }
  void TearDown() override {
    ClearError();
    fs::remove_all(folder);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  std::string Read(const std::string& name) const {
    // Binary mode keeps the line ends as written, so a test can compare \r\n. A file that does not
    // exist reads as an empty string.
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // text holds the path and the words that follow it. The defaults take columns 0 and 1 and all
  // four rows; the table's third column stays out unless a test asks for it.
  bool Write(const std::string& text, const std::vector<std::string>& words, int firstCol = 0, int firstRow = 0,
             int columns = 2, int rows = 4) {
    return export_table_range(table, vstring(text), words, firstCol, firstRow, columns, rows);
  }
  // The output of a Python script over the file, or "" when python3 lacks the modules.
  std::string Python(const std::string& modules, const std::string& body, const std::string& file) {
    if (std::system(("/usr/bin/python3 -c 'import " + modules + "' >/dev/null 2>&1").c_str()) != 0) return "";
    // The stream is a temporary and closes at the end of the statement, so the script is
    // completely on disk before Python starts.
    std::ofstream(Path("read.py")) << "import sys," << modules << "\n" << body;
    const std::string out = Path("read.out");
    // Error output goes into the same file, so a script that fails shows its traceback in the
    // comparison instead of looking like a missing module.
    std::system(("/usr/bin/python3 " + Path("read.py") + " " + Path(file) + " > " + out + " 2>&1").c_str());
    fs::remove(Path("read.py"));
    std::string text = Read("read.out");
    fs::remove(out);
    return text;
  }
  FakeTable table{3, 4};
  fs::path folder;
};

TEST_F(TableExportTest, CsvHoldsTheShownRowsOfTheRange) {
  ASSERT_TRUE(Write(Path("t.csv") + " nonames", {"t=text"})) << ErrorMessage().str();
  // The header line comes from the table's own row 0, the hidden row 2 leaves no line behind, and
  // inner quotes are doubled.
  EXPECT_EQ(Read("t.csv"), "name,value\r\n\"a, \"\"b\"\"\",0.3333333333333333\r\nmissing,NA\r\n");
  const std::string out = Python("pandas", "d=pandas.read_csv(sys.argv[1])\nprint(d.values.tolist())\n", "t.csv");
  if (!out.empty()) {
    EXPECT_EQ(out, "[['a, \"b\"', 0.3333333333333333], ['missing', nan]]\n");
  }
}

TEST_F(TableExportTest, RangeEdges) {
  struct Case {
    int firstCol, firstRow, columns, rows;
    // An empty string and null mean different things here: the first is a successful write of no
    // rows, the second a refusal.
    const char* csv;  // null: refused before anything is written
  } cases[] = {
      {1, 1, 1, 1, "0.3333333333333333\r\n"},
      {1, 0, 5, 2, "value,\r\n0.3333333333333333,\r\n"},  // columns past the table's last are not defined
      {0, 4, 2, 3, ""},                                      // first row past the last: no row
      {-1, 0, 2, 2, nullptr},
      {0, -1, 2, 2, nullptr},
      {0, 0, 0, 2, nullptr},
      {0, 0, 2, 0, nullptr},
  };
  for (const Case& c : cases) {
    // Removed before each case, so that its absence after a refusal is not hidden by the file of
    // the case before.
    fs::remove(Path("r.csv"));
    const bool written = Write(Path("r.csv") + " nonames", {"t=text"}, c.firstCol, c.firstRow, c.columns, c.rows);
    EXPECT_EQ(written, c.csv != nullptr) << ErrorMessage().str();
    if (c.csv) {
      EXPECT_EQ(Read("r.csv"), c.csv) << c.firstCol << "," << c.firstRow;
    } else {
      EXPECT_EQ(ErrorCode(), kErrWriting);
      EXPECT_FALSE(fs::exists(Path("r.csv"))) << c.firstCol << "," << c.firstRow;
    }
    ClearError();
  }
}

TEST_F(TableExportTest, WorkbookCellsKeepTheirKindsAndLooks) {
  // A reference into a std::map stays valid when other cells are added, so it can be used across
  // the lines below.
  ForeignTableCell& title = table.cells[{0, 0}];
  title.fontFace = "Arial";
  // At 96 pixels to the inch, 16 * 72 / 96 = 12 points, which openpyxl reports as the font size.
  title.fontHeight = -16;  // pixels: 12 points
  title.textColor = 0x0000FF;  // red in 0x00BBGGRR
  title.fillColor = 0x00FFFF;  // yellow
  // A value of 1 joins one further column, giving A1:B1. The covered cell B1 then reads back as
  // None although the table has text there.
  title.mergeRange = 1;
  title.justification = 2;
  // The two bits together come back as a left and a bottom border, with none at the top.
  table.cells[{1, 1}].borders = 1 | 8;
  table.cells[{1, 1}].displayFormat = "f.2";
  ASSERT_TRUE(Write(Path("t.xlsx") + " nonames", {"t=excelxml"})) << ErrorMessage().str();
  const std::string out = Python(
      "openpyxl",
      "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
      "print([[c.value for c in r] for r in ws.iter_rows()])\n"
      "a=ws['A1']; b=ws['B2']\n"
      "print(a.font.name, a.font.sz, a.font.color.rgb, a.fill.fgColor.rgb, a.alignment.horizontal)\n"
      "print(sorted(str(m) for m in ws.merged_cells.ranges), b.number_format, b.border.left.style is not None,"
      " b.border.bottom.style is not None, b.border.top.style is None)\n"
      "print(ws.column_dimensions['A'].width, ws.column_dimensions['B'].width)\n",
      "t.xlsx");
  // The skip comes after the write was asserted, so the export itself is still tested on a machine
  // without the module.
  if (out.empty()) GTEST_SKIP() << "python3 with openpyxl is not installed";
  EXPECT_EQ(out,
            "[['name', None], ['a, \"b\"', 0.3333333333333333], ['missing', '#N/A']]\n"
            "Arial 12.0 FFFF0000 FFFFFF00 center\n"
            "['A1:B1'] 0.00 True True True\n"
            "8.0 9.0\n");
}

TEST_F(TableExportTest, OlderWorkbooksKeepCellKindsToo) {
  // No t= word is passed; the .xls ending is all that tells the kind of file here.
  ASSERT_TRUE(Write(Path("t.xls") + " nonames", {})) << ErrorMessage().str();
  const std::string out = Python("xlrd",
                                 "ws=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                 "print([[ws.cell_value(r, c) for c in range(ws.ncols)] for r in range(ws.nrows)])\n",
                                 "t.xls");
  if (out.empty()) GTEST_SKIP() << "python3 with xlrd is not installed";
  // xlrd gives an error cell as its code: 42 is #N/A.
  EXPECT_EQ(out, "[['name', 'value'], ['a, \"b\"', 0.3333333333333333], ['missing', 42]]\n");
}

TEST_F(TableExportTest, UpdateWritesIntoARangeAndKeepsTheOtherSheets) {
  ASSERT_TRUE(Write(Path("u.xlsx") + " nonames", {"t=excelxml"})) << ErrorMessage().str();
  // Takes the first two rows and columns of the table and puts their top left cell at B3 of a new
  // sheet. Read from A1, that sheet therefore starts with two empty rows and has an empty first
  // column.
  ASSERT_TRUE(Write(Path("u.xlsx") + " range=Second!B3 nonames", {"t=excelxml", "mode=update"}, 0, 0, 2, 2))
      << ErrorMessage().str();
  const std::string out = Python("openpyxl",
                                 "wb=openpyxl.load_workbook(sys.argv[1])\n"
                                 "for ws in wb: print(ws.title, [[c.value for c in r] for r in ws.iter_rows()])\n",
                                 "u.xlsx");
  if (out.empty()) GTEST_SKIP() << "python3 with openpyxl is not installed";
  EXPECT_EQ(out,
            "Second [[None, None, None], [None, None, None], [None, 'name', 'value'], [None, 'a, \"b\"', 0.3333333333333333]]\n"
            "Sheet1 [['name', 'value'], ['a, \"b\"', 0.3333333333333333], ['missing', '#N/A']]\n");
  // pandas takes the first row as the header, which leaves two data rows, and reads the #N/A cell
  // as nan.
  const std::string frame = Python("pandas", "print(pandas.read_excel(sys.argv[1], sheet_name='Sheet1').values.tolist())\n", "u.xlsx");
  EXPECT_EQ(frame, "[['a, \"b\"', 0.3333333333333333], ['missing', nan]]\n");
}

TEST_F(TableExportTest, FailuresKeepTheFileThatWasThere) {
  std::ofstream(Path("keep.xlsx")) << "old";
  // Create mode in a program refuses an existing file; an unknown option value is refused before
  // anything is opened.
  ProgramRunHooks hooks;
  // The hook makes the exporter believe that it runs inside a program, the condition under which
  // mode=create refuses an existing file.
  hooks.inProgram = [] { return true; };
  set_program_run_hooks(hooks);
  EXPECT_FALSE(Write(Path("keep.xlsx") + " nonames", {"t=excelxml", "mode=create"}));
  // The hooks are global, so they are put back before anything else runs. The check above is an
  // EXPECT, which lets this line be reached even when it fails.
  set_program_run_hooks(ProgramRunHooks());
  EXPECT_EQ(ErrorCode(), 1708);
  ClearError();
  EXPECT_FALSE(Write(Path("keep.xlsx") + " nonames", {"t=excelxml", "mode=updat"}));
  ClearError();
  // An update of a file that is no workbook fails in the library.
  EXPECT_FALSE(Write(Path("keep.xlsx") + " nonames", {"t=excelxml", "mode=update"}));
  EXPECT_EQ(ErrorCode(), 1708);
  // The user must not see the name of a working file in the message.
  EXPECT_EQ(ErrorMessage().str().find(".tabrix-"), std::string::npos) << ErrorMessage().str();
  ClearError();
  EXPECT_EQ(Read("keep.xlsx"), "old");
  // Counting the files shows that the failed writes left no working file beside the original.
  int files = 0;
  for (const auto& e : fs::directory_iterator(folder)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

}  // namespace
