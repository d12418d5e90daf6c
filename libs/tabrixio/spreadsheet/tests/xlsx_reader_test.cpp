// The xlsx reader over small packages assembled here: package structure, the cell stream of a
// worksheet, styles and shared strings, data blocks, and damaged or hostile packages.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include <filesystem>
#include <map>

#include "libs/tabrixio/excel/zip_archive.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/xlsx_file.h"
#include "libs/tabrixio/spreadsheet/xlsx_names.h"
#include "libs/tabrixio/spreadsheet/xlsx_package_parts.h"
#include "libs/tabrixio/spreadsheet/tests/sheet_cells.h"

namespace tabrix::io {
namespace {

namespace fs = std::filesystem;
using sheet_test::error_of;
using sheet_test::read_row;

// kNs has no blank in front, so each start tag built from it ends in a blank of its own; kRelNs
// brings its leading blank along and can follow kNs directly.
const std::string kNs = std::string("xmlns=\"") + kMainNamespace + "\"";
const std::string kRelNs = std::string(" xmlns:r=\"") + kRelationshipsNamespace + "\"";

// The dimension comes in as a whole element rather than as a reference, so a test can leave it out
// with an empty string or pass a malformed one.
std::string sheet(const std::string& dimension, const std::string& rows) {
  return "<worksheet " + kNs + ">" + dimension + "<sheetData>" + rows + "</sheetData></worksheet>";
}

// The constructor fills in a small workbook with the single sheet "Data"; a test then replaces or
// erases just the parts it is about. The map keys are the entry names inside the archive, and the
// map's order is the order in which write adds them.
struct package {
  std::map<std::string, std::string> parts;

  package() {
    parts["[Content_Types].xml"] = content_types_part(false);
    parts["_rels/.rels"] = package_relationships_part();
    parts["xl/workbook.xml"] = "<workbook " + kNs + kRelNs +
                               "><workbookPr/><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>"
                               "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] = workbook_relationships_part();
    parts["xl/styles.xml"] = styles_part();
    // The second string is split into the runs "be" and "ta" and followed by a phonetic run "x",
    // so a reader that collects each t element would deliver "betax" instead of "beta".
    parts["xl/sharedStrings.xml"] = "<sst " + kNs + " uniqueCount=\"2\"><si><t>alpha</t></si><si><r><t>be</t></r>"
                                    "<r><t>ta</t></r><rPh><t>x</t></rPh></si></sst>";
    parts["xl/worksheets/sheet1.xml"] = sheet("<dimension ref=\"A1:C3\"/>", "");
  }

  // The process id in the file name keeps test processes running side by side from overwriting
  // each other's packages. The file stays on disk until the caller removes it.
  std::string write(const std::string& name) const {
    const std::string path = (fs::temp_directory_path() / ("tbx_" + std::to_string(getpid()) + "_" + name)).string();
    zip_writer z(path);
    for (const auto& [n, bytes] : parts) z.add(n, bytes);
    z.close();
    return path;
  }
};

TEST(XlsxReader, DeliversEveryKindOfCell) {
  package p;
  // Row 1 holds one cell for each way of typing a value, row 2 the untyped and styled ones. Shared
  // string index 7 lies past the two entries of the table and has to read as empty text, not fail.
  p.parts["xl/worksheets/sheet1.xml"] = sheet(
      "<dimension ref=\"A1:F2\"/>",
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>7</v></c>"
      "<c r=\"D1\" t=\"inlineStr\"><is><t>in &amp; line</t></is></c><c r=\"E1\" t=\"b\"><v>1</v></c>"
      "<c r=\"F1\" t=\"e\"><v>#DIV/0!</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>2.5</v></c><c r=\"B2\" s=\"1\"><v>43861</v></c><c r=\"C2\" s=\"1\"><v>0.5</v></c>"
      "<c r=\"D2\" s=\"1\"/><c r=\"E2\"><f>1+1</f></c><c r=\"F2\" t=\"e\"><v>#BOGUS</v></c></row>");
  const std::string path = p.write("kinds.xlsx");
  XLXMLFile f(path, 0, false, false);
  ASSERT_EQ(f.sheet_count, 1);
  ASSERT_TRUE(f.select_sheet(0));
  // The end values are counts while row and column numbers in results start at 0: A1:F2 gives 2
  // rows and 6 columns, and the sheet's row 1 is fetched as read_row(f, 0).
  EXPECT_EQ(f.end_row, 2u);
  EXPECT_EQ(f.end_column, 6);
  auto r1 = read_row(f, 0);
  ASSERT_EQ(r1.size(), 6u);
  EXPECT_EQ(r1[0].text, "alpha");
  EXPECT_EQ(r1[1].text, "beta");  // rich-text runs joined, the phonetic run left out
  EXPECT_EQ(r1[2].text, "");      // an index past the table
  EXPECT_EQ(r1[3].text, "in & line");
  EXPECT_EQ(r1[4].kind, kCellBoolean);
  EXPECT_EQ(r1[4].number, 1);
  EXPECT_EQ(r1[5].kind, kCellError);
  EXPECT_EQ(r1[5].number, 2007);
  auto r2 = read_row(f, 1);
  // Because D2 is dropped, positions in the vector and columns differ from here on: r2[3] is E2
  // with column 4, and r2[4] is F2.
  ASSERT_EQ(r2.size(), 5u);  // D2 is an empty element and is passed over
  EXPECT_EQ(r2[0].kind, kCellNumber);
  EXPECT_EQ(r2[0].number, 2.5);
  EXPECT_EQ(r2[1].kind, kCellDate);
  // The expected day goes through the conversion function, so this line checks that the serial is
  // converted and not which day number results.
  EXPECT_EQ(r2[1].number, serial_to_day_number(43861, false));
  EXPECT_EQ(r2[2].number, 0.5);  // a time of day stays as it is
  EXPECT_EQ(r2[3].column, 4);    // a formula without a cached value has no value
  EXPECT_EQ(r2[3].kind, kCellEmpty);
  EXPECT_EQ(r2[4].number, 2000);  // an unknown error text
  fs::remove(path);
}

TEST(XlsxReader, RowsAreFoundForwardAndAgainFromTheStart) {
  package p;
  // Row 3 is the first stored row, row 5 has no cells, row 7 starts at column B, and the last row
  // and its two cells carry no references, which makes them A8 and B8.
  p.parts["xl/worksheets/sheet1.xml"] =
      sheet("<dimension ref=\"A1:B8\"/>",
            "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row><row r=\"5\"/><row r=\"7\"><c r=\"B7\"><v>7</v></c></row>"
            "<row><c><v>8</v></c><c><v>9</v></c></row>");
  const std::string path = p.write("rows.xlsx");
  XLXMLFile f(path, 0, false, false);
  ASSERT_TRUE(f.select_sheet(0));
  // Row 2 does not exist in the sheet. Asking for it must not use up row 3, which the next line
  // still expects to find.
  EXPECT_TRUE(read_row(f, 1).empty());
  EXPECT_EQ(read_row(f, 2).size(), 1u);
  EXPECT_TRUE(read_row(f, 4).empty());  // an empty row element
  auto r7 = read_row(f, 6);
  ASSERT_EQ(r7.size(), 1u);
  EXPECT_EQ(r7[0].column, 1);
  // Rows and cells without numbers follow the ones before them.
  auto r8 = read_row(f, 7);
  ASSERT_EQ(r8.size(), 2u);
  EXPECT_EQ(r8[1].column, 1);
  EXPECT_EQ(r8[1].number, 9);
  // The reader stands behind row 8 by now, so this seek has to go backwards; index 2 is the
  // sheet's row 3, whose single cell holds 3.
  ASSERT_TRUE(f.seek_row(2));
  EXPECT_EQ(read_row(f, 2)[0].number, 3);
  fs::remove(path);
}

TEST(XlsxReader, DateStyles) {
  package p;
  // The custom codes test the brackets: the "d" in [Red] must not make a date of format 170, while
  // the "d" after the locale bracket does make one of 171. Format 172 is used without being
  // defined.
  p.parts["xl/styles.xml"] =
      "<styleSheet " + kNs +
      "><numFmts><numFmt numFmtId=\"170\" formatCode=\"[Red]0.00\"/><numFmt numFmtId=\"171\" "
      "formatCode=\"[$-409]d-mmm\"/></numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>"
      "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"170\"/><xf numFmtId=\"171\"/><xf numFmtId=\"172\"/>"
      "<xf xfId=\"0\"/><xf numFmtId=\"46\"/></cellXfs></styleSheet>";
  const std::string path = p.write("styles.xlsx");
  XLXMLFile f(path, 0, false, false);
  // The entries follow cellXfs in order. Style 5 has no format of its own and takes 14 from the
  // style record that xfId 0 points to, style 6 uses format 46, which is not defined in the part,
  // and style 7 lies past the seven records and counts as no date.
  const bool expected[] = {false, true, false, true, false, true, true, false};
  for (int s = 0; s < 8; ++s) EXPECT_EQ(f.is_date_style(s), expected[s]) << s;
  EXPECT_TRUE(is_date_format_code("yyyy-mm-dd"));
  // The code is \Dd once the C++ escape is resolved: the backslash makes the first letter literal,
  // and the remaining "d" alone has to be recognised as a day.
  EXPECT_TRUE(is_date_format_code("\\Dd"));
  EXPECT_FALSE(is_date_format_code("[h]:mm"));
  EXPECT_FALSE(is_date_format_code(""));
  fs::remove(path);
}

TEST(XlsxReader, WorkbookStructure) {
  package p;
  // The apostrophe in the second sheet's name is written as an XML entity in the sheet list and as
  // a doubled quote in the defined name; both have to resolve to Two's for the name to find its
  // sheet.
  p.parts["xl/workbook.xml"] =
      "<workbook " + kNs + kRelNs +
      "><workbookPr date1904=\"true\"/><bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>"
      "<sheet name=\"One\" r:id=\"rId1\"/><sheet name=\"Two&apos;s\" r:id=\"rId5\"/></sheets><definedNames>"
      "<definedName name=\"Block\">'Two''s'!$B$2:$C$4</definedName><definedName name=\"Sum\">SUM(One!A1:A3)"
      "</definedName></definedNames></workbook>";
  // The id rId1 occurs twice and the first entry has to win, since the second points to a part the
  // package does not contain. The other targets try an absolute path and one with a ".." that
  // stays inside the package.
  p.parts["xl/_rels/workbook.xml.rels"] =
      std::string("<Relationships xmlns=\"") + kPackageRelationshipsNamespace + "\"><Relationship Id=\"rId1\" Type=\"" +
      kWorksheetType + "\" Target=\"/xl/worksheets/sheet1.xml\"/><Relationship Id=\"rId5\" Type=\"" + kWorksheetType +
      "\" Target=\"worksheets/../worksheets/sheet2.xml\"/><Relationship Id=\"rId1\" Type=\"" + kWorksheetType +
      "\" Target=\"missing.xml\"/></Relationships>";
  p.parts["xl/worksheets/sheet2.xml"] = sheet("", "<row r=\"2\"><c r=\"B2\"><v>1</v></c></row>");
  const std::string path = p.write("structure.xlsx");
  XLXMLFile f(path, 0, false, false);
  ASSERT_EQ(f.sheet_count, 2);
  EXPECT_EQ(f.sheet_names[1], "Two's");
  EXPECT_EQ(f.default_sheet, 1);
  EXPECT_TRUE(f.date1904());
  ASSERT_EQ(f.defined_names.size(), 1u);  // the formula is no range
  EXPECT_EQ(f.defined_names[0].sheet, 1);
  // Ranges count from 0 with the last row and column included, so $B$2:$C$4 starts at row 1 and
  // ends at column 2.
  EXPECT_EQ(f.defined_names[0].first_row, 1);
  EXPECT_EQ(f.defined_names[0].last_column, 2);
  // Without a dimension the sheet reads as the whole sheet.
  ASSERT_TRUE(f.select_sheet(1));
  EXPECT_EQ(f.end_row, 1048576u);
  fs::remove(path);
}

TEST(XlsxReader, DataBlockSkipsTitles) {
  package p;
  // A title above a table: the block starts at the heading row, and a note far below stays out.
  p.parts["xl/worksheets/sheet1.xml"] = sheet(
      "<dimension ref=\"A1:D9\"/>",
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Report</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>note</t></is></c></row>"
      "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"B3\" t=\"inlineStr\"><is><t>y</t></is>"
      "</c><c r=\"C3\" t=\"inlineStr\"><is><t>z</t></is></c></row>"
      "<row r=\"4\"><c r=\"A4\"><v>1</v></c><c r=\"B4\"><v>2</v></c><c r=\"C4\"><v>3</v></c></row>"
      "<row r=\"5\"><c r=\"A5\"><v>4</v></c><c r=\"B5\"><v>5</v></c><c r=\"C5\"><v>6</v></c></row>"
      "<row r=\"9\"><c r=\"D9\" t=\"inlineStr\"><is><t>far</t></is></c></row>");
  const std::string path = p.write("block.xlsx");
  XLXMLFile f(path, 0, false, false);
  int32_t fr, fc, lr, lc;
  ASSERT_TRUE(f.sheet_data_block(fr, fc, lr, lc, 0));
  // The expected block is A3:C5 counted from 0: the rows 2 to 4 and the columns 0 to 2. The two
  // single-cell rows above it are taken for titles although they touch the table.
  EXPECT_EQ(fr, 2);
  EXPECT_EQ(fc, 0);
  EXPECT_EQ(lr, 4);
  EXPECT_EQ(lc, 2);
  // A start cell alone on the sheet is its own block.
  f.find_data_block(fr, fc, lr, lc, 8, 3, 0, nullptr);
  // Row 8 and column 3 counted from 0 are D9, the cell holding "far", which has no neighbours to
  // grow into.
  EXPECT_EQ(fr, 8);
  EXPECT_EQ(lr, 8);
  EXPECT_EQ(fc, 3);
  EXPECT_EQ(lc, 3);
  fs::remove(path);
}

// Each case spoils one thing in an otherwise good package and names the error code that opening it
// must give.
TEST(XlsxReader, RefusesDamagedPackages) {
  struct damage {
    const char* what;
    std::function<void(package&)> change;
    int32_t code;
  };
  const damage cases[] = {
      {"no xml default", [](package& p) {
         // Only the workbook part has an explicit type here, so the other XML parts are left
         // without one.
         p.parts["[Content_Types].xml"] = std::string("<Types xmlns=\"") + kContentTypesNamespace +
                                          "\"><Default Extension=\"rels\" ContentType=\"" +
                                          kRelationshipsContentType + "\"/><Override PartName=\"/xl/workbook.xml\" "
                                          "ContentType=\"" + kWorkbookContentType + "\"/></Types>";
       }, 1500},
      {"wrong content-types namespace", [](package& p) { p.parts["[Content_Types].xml"] = "<Types xmlns=\"urn:x\"/>"; },
       1501},
      {"no content types", [](package& p) { p.parts.erase("[Content_Types].xml"); }, 104},
      {"missing worksheet part", [](package& p) { p.parts.erase("xl/worksheets/sheet1.xml"); }, 104},
      {"worksheet that is no XML", [](package& p) { p.parts["xl/worksheets/sheet1.xml"] = "<worksheet"; }, 1500},
      {"broken shared strings", [](package& p) { p.parts["xl/sharedStrings.xml"] = "<sst " + kNs + "><si><t>x</si>"; },
       1500},
      {"a DTD", [](package& p) {
         // The entity is well formed and expands to four letters, so the refusal cannot depend on
         // the size of the expansion.
         p.parts["xl/sharedStrings.xml"] = "<!DOCTYPE sst [<!ENTITY a \"aaaa\">]><sst " + kNs + "><si><t>&a;</t></si></sst>";
       }, 1500},
      {"xml 1.1", [](package& p) { p.parts["xl/styles.xml"] = "<?xml version=\"1.1\"?><styleSheet " + kNs + "/>"; },
       1500},
      {"defined name on an unknown sheet", [](package& p) {
         // A name that points to a missing sheet is an error, unlike a name that holds a formula,
         // which the structure test expects to be dropped quietly.
         p.parts["xl/workbook.xml"] = "<workbook " + kNs + kRelNs + "><sheets><sheet name=\"Data\" r:id=\"rId1\"/>"
                                      "</sheets><definedNames><definedName name=\"n\">Other!A1:B2</definedName>"
                                      "</definedNames></workbook>";
       }, 1500},
      {"no sheets", [](package& p) { p.parts["xl/workbook.xml"] = "<workbook " + kNs + "><sheets/></workbook>"; },
       1500},
      {"dimension without ref", [](package& p) {
         // Leaving the dimension out altogether is accepted, as the structure test shows; a
         // dimension element that lacks its ref is not.
         p.parts["xl/worksheets/sheet1.xml"] = sheet("<dimension x=\"1\"/>", "");
       }, 1500},
  };
  for (const damage& d : cases) {
    SCOPED_TRACE(d.what);
    package p;
    d.change(p);
    const std::string path = p.write("damaged.xlsx");
    // Nothing but the constructor runs inside error_of, so the damage has to be noticed on
    // opening, before any sheet is selected.
    EXPECT_EQ(error_of([&] { XLXMLFile f(path, 0, false, false); }), d.code);
    fs::remove(path);
  }
  // The content begins with the two letters that open a zip signature, so looking at those alone
  // would not be enough to refuse the file.
  const std::string not_zip = (fs::temp_directory_path() / ("tbx_not_a_zip_" + std::to_string(getpid()) + ".xlsx")).string();
  { std::FILE* f = std::fopen(not_zip.c_str(), "wb"); std::fputs("PK no zip", f); std::fclose(f); }
  EXPECT_EQ(error_of([&] { XLXMLFile f(not_zip, 0, false, false); }), 1500);
  fs::remove(not_zip);
  // A file that cannot be found has its own code, 105, apart from the 104 expected for a part
  // missing inside a package.
  EXPECT_EQ(error_of([&] { XLXMLFile f("/nonexistent/dir/x.xlsx", 0, false, false); }), 105);
}

TEST(XlsxReader, UnsafeEntryNamesAreNeverParts) {
  package p;
  // A relationship that climbs out of the package and an entry stored under "..".
  p.parts["../evil.xml"] = "<worksheet/>";
  // Relative to xl/, one ".." reaches the root of the package and the second would leave it.
  p.parts["xl/_rels/workbook.xml.rels"] = std::string("<Relationships xmlns=\"") + kPackageRelationshipsNamespace +
                                          "\"><Relationship Id=\"rId1\" Type=\"" + kWorksheetType +
                                          "\" Target=\"../../evil.xml\"/></Relationships>";
  const std::string path = p.write("evil.xlsx");
  zip_reader z(path);
  // The check is on the archive reader itself: the entry stored as "../evil.xml" must not even
  // show up in its list of names.
  for (const std::string& n : z.entry_names()) EXPECT_EQ(n.find(".."), std::string::npos) << n;
  EXPECT_EQ(error_of([&] { XLXMLFile f(path, 0, false, false); }), 1500);  // no sheet can be registered
  // An empty result stands for a target outside the package. A leading slash starts from the
  // package root and ignores the base, and "worksheets/.." cancels out.
  EXPECT_EQ(resolve_part_name("xl/", "../../evil.xml"), "");
  EXPECT_EQ(resolve_part_name("xl/", "/xl/worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(resolve_part_name("xl/", "./worksheets/../styles.xml"), "xl/styles.xml");
  fs::remove(path);
}

}  // namespace
}  // namespace tabrix::io
