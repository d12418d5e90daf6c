// The xlsx editor: cells of every kind with styles made from cell attributes, merges, row heights
// and column widths, sheets added and dropped, formulas and the calculation chain; the package is
// read back by this library's reader and, when present, by openpyxl.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "libs/common/cellattr/cell_attr.h"
#include "libs/tabrixio/excel/zip_archive.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/xlsx_edit_file.h"
#include "libs/tabrixio/spreadsheet/xlsx_file.h"
#include "libs/tabrixio/spreadsheet/xlsx_names.h"
#include "libs/tabrixio/spreadsheet/xlsx_package_parts.h"
#include "libs/tabrixio/spreadsheet/tests/python_runner.h"

namespace tabrix::io {
namespace {

namespace fs = std::filesystem;

std::string temp(const std::string& name) {
  return (fs::temp_directory_path() / ("tbx_edit_" + std::to_string(getpid()) + "_" + name)).string();
}

// A cell attribute block as the dataset passes it on: the count, then one record per attribute.
std::vector<uint8_t> attribute_block(const std::vector<const common::ds_ext_cell_attr*>& attributes) {
  // The first four bytes are reserved for the count and filled straight away, so an empty list
  // still gives a valid block.
  std::vector<uint8_t> block(4);
  const uint32_t n = static_cast<uint32_t>(attributes.size());
  std::memcpy(block.data(), &n, 4);
  for (const auto* a : attributes) {
    const size_t at = block.size();
    // Records differ in size, so the block grows one record at a time. The write address is taken
    // after the resize, since growing can move the buffer.
    block.resize(at + static_cast<size_t>(common::ds_ext_cell_attr::record_size(*a)));
    a->write_record(block.data() + at);
  }
  return block;
}

bool have_openpyxl() { return tabrixio_test::have_python_module("openpyxl"); }

// Every script of this process uses one path. That works because the runner deletes the file
// before it returns and the tests call it one at a time.
std::string python(const std::string& script) { return tabrixio_test::run_python_script(script, temp("script.py")); }

TEST(XlsxEdit, DisplayFormats) {
  struct format_case {
    const char* code;
    const char* format;
  };
  // A result made only of digits is the id of a number format built into xlsx, such as 10 for
  // 0.00%. Anything else is a format code to be stored in the workbook: f.5 has no built-in id and
  // becomes 0.00000. An empty result means no number format, as for text.
  const format_case cases[] = {{"g", "0"},     {"f.0", "1"},          {"ft.0", "3"},  {"f%.0", "9"},
                               {"f.2", "2"},   {"f%.2", "10"},        {"ft.2", "4"},  {"f.5", "0.00000"},
                               {"e.3", "11"},  {"r", "12"},           {"i", "yyyy-mm-dd"}, {"p", ""},
                               {"", ""}};
  for (const format_case& c : cases) EXPECT_EQ(excel_number_format(c.code), c.format) << c.code;
}

TEST(XlsxEdit, WritesCellsWithStylesIntoANewWorkbook) {
  const std::string path = temp("styles.xlsx");
  // A file left over from an earlier run with the same process id would otherwise be there before
  // the workbook is made.
  fs::remove(path);
  {
    OpenXLSXFile f(path, 3, true, 0);
    ASSERT_TRUE(f.add_sheet("Data"));
    EXPECT_EQ(f.sheet_names[0], "Data");
    common::ds_ext_fillcolor_attr fill(0x0000FF);  // 0x00BBGGRR: red
    common::ds_ext_horzjust_attr centre(2);
    // The 2 counts the further columns to take in. Written at column 2, the title therefore covers
    // C1:E1.
    common::ds_ext_merge_range_attr merge(2);
    common::ds_ext_dispfmt_attr fixed("f.3");
    common::ds_ext_border_attr box(15);
    const auto styled = attribute_block({&fill, &centre, &merge});
    const auto number = attribute_block({&fixed, &box});
    f.set_read_window(0, 0, 10, 10);
    // Rows are chosen explicitly here, then by next_row. Both count from 0, so the cells after
    // next_row land in sheet row 2.
    f.seek_row(0);
    // The ampersand and angle brackets have to be escaped in the sheet's XML and come back
    // unchanged.
    const std::string title = "Title & <more>";
    EXPECT_TRUE(f.write_cell(kCellText, title.data(), static_cast<int32_t>(title.size()), 2, styled.data(),
                             static_cast<int32_t>(styled.size())));
    f.next_row();
    // Date cells take day numbers, not serials: serial 43861 becomes 43861 + 693593 = 737454,
    // which is 2020-01-31.
    const double x = 1234.5678, day = serial_to_day_number(43861, false), nan = std::nan("");
    const int32_t yes = 1, n = 42, na = kCellErrorNA;
    f.write_cell(kCellNumber, &x, 0, 0, number.data(), static_cast<int32_t>(number.size()));
    f.write_cell(kCellDate, &day, 0, 1, nullptr, 0);
    f.write_cell(kCellBoolean, &yes, 0, 2, nullptr, 0);
    f.write_cell(kCellInteger, &n, 0, 3, nullptr, 0);
    f.write_cell(kCellError, &na, 0, 4, nullptr, 0);
    // A missing number is stored as an error cell, so it reads back as #N/A, just like the
    // explicit error before it.
    f.write_cell(kCellNumber, &nan, 0, 5, nullptr, 0);
    // The row index is zero-based, so this is row 2 to openpyxl, which reports 24.0, that is 1.2
    // times the 20 given. The width of 18 comes back as it was set.
    f.set_row_height(1, 20);
    f.set_column_width(0, 18);
    ASSERT_TRUE(f.finish_write());
  }
  // No cell went to the workbook's first sheet: it is gone.
  XLXMLFile r(path, 0, false, false);
  ASSERT_EQ(r.sheet_count, 1);
  EXPECT_EQ(r.sheet_names[0], "Data");
  ASSERT_TRUE(r.select_sheet(0));
  int32_t kind, length, column, flag;
  const void* value;
  // Row index 1 is the second row. Each call moves on by one cell, so the two reads give A2 and
  // then B2.
  ASSERT_TRUE(r.read_cell(kind, value, length, column, 1, flag));
  EXPECT_EQ(*static_cast<const double*>(value), 1234.5678);
  ASSERT_TRUE(r.read_cell(kind, value, length, column, 1, flag));
  EXPECT_EQ(kind, kCellDate);  // dates get a date format of their own
  EXPECT_EQ(*static_cast<const double*>(value), serial_to_day_number(43861, false));
  // GTEST_SKIP leaves the test at once, so the checks made with this library's own reader come
  // before it.
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  const std::string out = python(
      "import openpyxl\n"
      "ws = openpyxl.load_workbook('" + path + "')['Data']\n"
      "c = ws['C1']\n"
      "print(repr(c.value), c.fill.fgColor.rgb, c.alignment.horizontal, [str(m) for m in ws.merged_cells.ranges])\n"
      "a = ws['A2']\n"
      "print(a.value, a.number_format, a.border.left.style, a.border.bottom.style)\n"
      "print(ws['B2'].value, ws['B2'].number_format, ws['C2'].value, ws['D2'].value, ws['E2'].value, ws['F2'].value)\n"
      "print(ws.row_dimensions[2].height, ws.column_dimensions['A'].width)\n");
  // The fill was given as 0x0000FF with red in the low byte. The file stores alpha, red, green,
  // blue, hence FFFF0000.
  EXPECT_EQ(out,
            "'Title & <more>' FFFF0000 center ['C1:E1']\n"
            "1234.5678 0.000 thin thin\n"
            "2020-01-31 00:00:00 yyyy-mm-dd True 42 #N/A #N/A\n"
            "24.0 18.0\n");
  fs::remove(path);
}

TEST(XlsxEdit, SheetsNamesAndFormulasOfAnExistingWorkbook) {
  // A workbook with a formula, a calculation chain and names bound to sheets.
  const std::string path = temp("existing.xlsx");
  {
    zip_writer z(path);
    // The package is built by hand so that it holds parts the editor has to carry over or drop.
    // The calculation chain is mentioned in three places: this content type, the workbook's
    // relationships and the part itself.
    z.add("[Content_Types].xml",
          std::string("<Types xmlns=\"") + kContentTypesNamespace + "\"><Default Extension=\"rels\" ContentType=\"" +
              kRelationshipsContentType + "\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + kWorkbookContentType + "\"/>"
              "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
              "spreadsheetml.calcChain+xml\"/></Types>");
    z.add("_rels/.rels", package_relationships_part());
    // activeTab and localSheetId are positions in the sheet list, counted from 0, not sheetId
    // values. Both point to Two and must change when a sheet is put in front of it.
    z.add("xl/workbook.xml",
          std::string("<workbook xmlns=\"") + kMainNamespace + "\" xmlns:r=\"" + kRelationshipsNamespace +
              "\"><bookViews><workbookView activeTab=\"1\"/></bookViews><sheets><sheet name=\"One\" sheetId=\"1\" "
              "r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/></sheets><definedNames>"
              "<definedName name=\"InTwo\" localSheetId=\"1\">Two!$A$1:$B$2</definedName><definedName name=\"All\">"
              "One!$A$1:$A$3</definedName></definedNames></workbook>");
    z.add("xl/_rels/workbook.xml.rels",
          std::string("<Relationships xmlns=\"") + kPackageRelationshipsNamespace + "\"><Relationship Id=\"rId1\" Type=\"" +
              kWorksheetType + "\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
              kWorksheetType + "\" Target=\"worksheets/sheet2.xml\"/><Relationship Id=\"rId9\" Type=\"" +
              kCalcChainType + "\" Target=\"calcChain.xml\"/></Relationships>");
    // Both sheets get the same markup, so after an edit to One, the formula in Two shows whether
    // other sheets were left alone.
    const std::string sheet = std::string("<worksheet xmlns=\"") + kMainNamespace +
                              "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>A1*2</f><v>2</v></c>"
                              "</row></sheetData></worksheet>";
    z.add("xl/worksheets/sheet1.xml", sheet);
    z.add("xl/worksheets/sheet2.xml", sheet);
    z.add("xl/calcChain.xml", std::string("<calcChain xmlns=\"") + kMainNamespace + "\"><c r=\"B1\" i=\"1\"/></calcChain>");
    // A zip archive's directory stands at its end, so the writer has to be closed before the
    // package can be opened.
    z.close();
  }
  {
    OpenXLSXFile f(path, 2, true, 1);
    ASSERT_EQ(f.sheet_count, 2);
    ASSERT_EQ(f.defined_names.size(), 2u);
    EXPECT_EQ(f.defined_names[0].sheet, 1);
    ASSERT_TRUE(f.add_sheet("New"));
    // The new sheet goes to the front and moves the others up by one, so index 1 now means One.
    EXPECT_EQ(f.sheet_names, (std::vector<std::string>{"New", "One", "Two"}));
    ASSERT_TRUE(f.select_sheet(1));
    f.seek_row(0);
    const double v = 5;
    f.write_cell(kCellNumber, &v, 0, 1, nullptr, 0);  // over the formula
    ASSERT_TRUE(f.finish_write());
  }
  zip_reader z(path);
  // The chain lists B1 as a formula cell, which it no longer is. Spreadsheet programs treat such
  // an entry as damage but rebuild a chain that is absent, so the whole part is dropped.
  EXPECT_TRUE(z.find_entry("xl/calcChain.xml").empty());
  const std::string book = z.read_entry("xl/workbook.xml");
  EXPECT_NE(book.find("localSheetId=\"2\""), std::string::npos);  // follows its sheet to the new index
  // Two was the active sheet at index 1 and stays active at index 2.
  EXPECT_NE(book.find("activeTab=\"2\""), std::string::npos);
  const std::string one = z.read_entry("xl/worksheets/sheet1.xml");
  // Both halves matter: a formula left beside the new value would replace the 5 at the next
  // recalculation.
  EXPECT_EQ(one.find("<f>"), std::string::npos);
  EXPECT_NE(one.find("<c r=\"B1\"><v>5</v></c>"), std::string::npos);
  EXPECT_NE(z.read_entry("xl/worksheets/sheet2.xml").find("<f>A1*2</f>"), std::string::npos);
  XLXMLFile r(path, 0, false, false);
  // New stays although no cell was written to it. Only the unused first sheet of a newly made
  // workbook is dropped.
  EXPECT_EQ(r.sheet_count, 3);
  fs::remove(path);
}

TEST(XlsxEdit, RefusesWhatCannotBeOpened) {
  const std::string path = temp("missing.xlsx");
  fs::remove(path);
  // Gives the code of the library error a call throws, or 0 if it throws none, so a call that
  // wrongly succeeds fails the comparison.
  auto code = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const db_exception& e) {
      return e.code();
    }
    return 0;
  };
  // With mode 0 a file that does not exist gives 104, whatever the third argument is.
  EXPECT_EQ(code([&] { OpenXLSXFile f(path, 0, false, 0); }), 104);
  EXPECT_EQ(code([&] { OpenXLSXFile f(path, 0, true, 0); }), 104);
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("not a zip", f);
    std::fclose(f);
  }
  // The file now exists but is no zip archive. Mode 2 has to read it and fails with 1500, while
  // mode 1 refuses because the path is already taken, giving 106.
  EXPECT_EQ(code([&] { OpenXLSXFile f(path, 2, true, 0); }), 1500);
  EXPECT_EQ(code([&] { OpenXLSXFile f(path, 1, true, 0); }), 106);
  // Mode 3 replaces the file without reading it, so the bad contents do no harm and the error
  // comes from add_sheet. A slash is not allowed in a sheet name, and this is thrown as 1902, not
  // returned as false.
  EXPECT_EQ(code([&] {
              OpenXLSXFile f(path, 3, true, 0);
              f.add_sheet("bad/name");
            }),
            1902);
  fs::remove(path);
}

}  // namespace
}  // namespace tabrix::io
