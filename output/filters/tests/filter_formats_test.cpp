// Each format's output of the sample table against its golden file, and read back by a real
// reader of the format where the system has one.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors/error_state.h"
#include "output/filters/csv_filter.h"
#include "output/filters/html_filter.h"
#include "output/filters/latex_filter.h"
#include "output/filters/output_filter.h"
#include "output/filters/rtf_filter.h"
#include "output/filters/tests/read_back.h"
#include "output/filters/tests/sample_table.h"

namespace {

// Runs the sample table through one filter in the order a caller must keep: BeginDocument,
// WriteTable, EndDocument. Returns the bytes without the closing zero byte, so that they can be
// compared with a file.
std::string render(int code, bool withHeaders = false) {
  std::unique_ptr<DenseTable> t = filter_sample_table();
  std::unique_ptr<OutputFilter> filter = OutputFilter::Create(code);
  // Only the LaTeX filter needs this: a fixed time stamp keeps its output the same on every run.
  if (auto* tex = dynamic_cast<TeXFilter*>(filter.get())) {
    tex->SetFullDocument(true);
    tex->SetTimeStamp("2026-01-02 03:04");
  }
  RamSpool spool(2000);
  filter->BeginDocument(spool);
  TableRange range;
  range.rowCount = t->Rows();
  range.colCount = t->Columns();
  range.keepFormatting = true;
  range.withHeaders = withHeaders;
  EXPECT_EQ(filter->WriteTable(spool, *t, range), 1);
  filter->EndDocument(spool);
  std::string out = spool.Contents();
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\0');  // memory spools end with a zero byte
  out.pop_back();
  return out;
}

// The process number in the name keeps test runs going on at the same time from overwriting each
// other's files.
std::string temp_path(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("tabrix_filters_" + std::to_string(getpid()) + "_" + name)).string();
}

struct GoldenCase {
  int code;
  const char* file;
};

class FilterGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(FilterGolden, MatchesGoldenFile) {
  ClearError();
  const std::string out = render(GetParam().code);
  const std::string path = std::string(TABRIX_FILTERS_TEST_DATA) + "/" + GetParam().file;
  // With the variable set, the golden file is rewritten first, so the comparison below then passes
  // with whatever was rendered. The temporary stream closes at the end of the statement, before
  // the file is read.
  if (std::getenv("TABRIX_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << out;
  EXPECT_EQ(out, read_file(path)) << out;
}

INSTANTIATE_TEST_SUITE_P(Formats, FilterGolden,
                         ::testing::Values(GoldenCase{kFormatText, "sample.txt"}, GoldenCase{kFormatCsv, "sample.csv"},
                                           GoldenCase{kFormatHtml, "sample.html"}, GoldenCase{kFormatRtf, "sample.rtf"},
                                           GoldenCase{kFormatLatex, "sample.tex"}, GoldenCase{kFormatMarkdown, "sample.md"}));

TEST(FilterReaders, CsvReadsBackOneFieldPerCell) {
  const std::string path = temp_path("sample.csv");
  std::ofstream(path, std::ios::binary) << read_file(TABRIX_FILTERS_TEST_DATA "/sample.csv");
  int status = 0;
  // The empty newline argument hands line breaks to Python's csv reader untouched, so the break
  // inside a quoted field is kept as written.
  const std::string out = command_output("/usr/bin/python3 -c \"import csv,json,sys; print(json.dumps(list(csv.reader(open(sys.argv[1], newline='')))))\" " + path, status);
  // Removed before the assertion, which would leave the test and the file behind.
  std::filesystem::remove(path);
  ASSERT_EQ(status, 0) << out;
  // Three fields in every row; the comma, the quotes and the line break stay inside their cells.
  EXPECT_EQ(out,
            "[[\"\", \"Estimates\", \"\"], [\"Variable\", \"Coefficient\", \"Std. Error\"], "
            "[\"a_b & c%, \\\"q\\\"\", \"1.2346\", \"(0.2500)\"], [\"x\\\\{y}\\nz\", \"NA\", \"-0.5000\"], "
            "[\"\", \"\", \"\"], [\"<Obs> caf\\u00e9\", \"42\", \"\"]]\n");
}

// The text of every td of the first table, in order, by libxml2's HTML parser.
std::vector<std::string> html_cells(const std::string& html, int& errors) {
  std::vector<std::string> cells;
  // Parser messages are silenced and network access is off. The parser recovers from bad markup,
  // so errors becomes 1 only when no document comes back at all.
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), "sample.html", "UTF-8",
                                  HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  errors = doc ? 0 : 1;
  if (!doc) return cells;
  xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
  // Matches cells at any depth under a table in the body, header and data rows alike.
  xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST "//body//table//td", ctx);
  if (found && found->nodesetval)
    for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
      // The returned string is a copy that the caller owns, hence the xmlFree after it is stored.
      xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
      cells.push_back(reinterpret_cast<const char*>(text));
      xmlFree(text);
    }
  // The result's nodes belong to the document, so the result and the context are freed before it.
  xmlXPathFreeObject(found);
  xmlXPathFreeContext(ctx);
  xmlFreeDoc(doc);
  return cells;
}

TEST(FilterReaders, HtmlParsesToTheCellTexts) {
  int errors = 0;
  const std::vector<std::string> cells = html_cells(read_file(TABRIX_FILTERS_TEST_DATA "/sample.html"), errors);
  ASSERT_EQ(errors, 0);
  // A no-break space in UTF-8, which is how the entity for a blank cell reads after parsing.
  const std::string nb = "\xc2\xa0";
  // The list has 14 entries: 2 from the heading row, where "Estimates" is merged across columns,
  // and 3 from each of the other four rows with content. The blank row adds none.
  const std::vector<std::string> expected = {nb, "Estimates", "Variable", "Coefficient", "Std. Error",
                                             "a_b & c%, \"q\"", "1.2346", "(0.2500)", "x\\{y}\nz\n", "NA\n",
                                             "-0.5000\n", "<Obs> caf\xc3\xa9", "42", nb};
  EXPECT_EQ(cells, expected);
}

TEST(FilterReaders, HtmlTextBeforeTheTableIsInTheBody) {
  std::unique_ptr<DenseTable> t = filter_sample_table();
  HtmlFilter filter;
  RamSpool spool(2000);
  filter.BeginDocument(spool);
  filter.WriteTextBlock(spool, "Title & more", true, true);
  TableRange range;
  // Two rows are enough here: the merged heading gives 2 cells and the next row 3, the 5 checked
  // at the end.
  range.rowCount = 2;
  range.colCount = 3;
  filter.WriteTable(spool, *t, range);
  filter.EndDocument(spool);
  const std::string html = spool.Contents();
  EXPECT_LT(html.find("<body>"), html.find("Title &amp; more"));
  // The first and last match are the same, so the body is opened once even though text came before
  // the table.
  EXPECT_EQ(html.find("<body>"), html.rfind("<body>"));
  int errors = 0;
  EXPECT_EQ(html_cells(html, errors).size(), 5u);
}

TEST(FilterReaders, LatexCompiles) {
  int status = 0;
  // Only the exit status matters: a missing program skips the test instead of failing it.
  command_output("command -v latex >/dev/null 2>&1", status);
  if (status != 0) GTEST_SKIP() << "latex is not installed";
  const std::filesystem::path dir = temp_path("tex");
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "sample.tex", std::ios::binary) << read_file(TABRIX_FILTERS_TEST_DATA "/sample.tex");
  // Runs inside the temporary folder so that the auxiliary files land there and go with it. The
  // options make an error end the run with a failing status instead of waiting for input.
  const std::string log = command_output("cd " + dir.string() + " && latex -interaction=nonstopmode -halt-on-error sample.tex 2>&1", status);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(status, 0) << log;
}

// RTF has no reader on this system; its group structure must still balance, with every literal
// backslash and brace of the cell texts escaped.
TEST(FilterReaders, RtfGroupsBalance) {
  const std::string rtf = read_file(TABRIX_FILTERS_TEST_DATA "/sample.rtf");
  // Starts at 1, the depth inside the document group, and falls lower only if that group closes
  // early.
  int depth = 0, minimum = 1;
  for (size_t i = 0; i < rtf.size(); ++i) {
    // Skips the character after a backslash, so escaped braces do not count as groups; for a
    // control word this drops just its first letter, which is harmless.
    if (rtf[i] == '\\') { ++i; continue; }
    if (rtf[i] == '{') ++depth;
    // A closing brace within the last three bytes is left out of the minimum, since the document's
    // own brace stands there.
    if (rtf[i] == '}') { --depth; if (i + 3 < rtf.size()) minimum = std::min(minimum, depth); }
  }
  EXPECT_EQ(depth, 0);
  EXPECT_GE(minimum, 1);  // the document group is closed only at the end
  // The cell text x\{y} must appear as x\\\{y\}, with one backslash added before each special
  // character.
  EXPECT_NE(rtf.find("x\\\\\\{y\\}"), std::string::npos);
}

TEST(FilterFormats, TextWithHeadersRepeatsHeaderRowAndColumn) {
  std::unique_ptr<DenseTable> t = filter_sample_table();
  TableRange range;
  // Row 3 and column 2 lie away from the edges, so headers would add row 0 and column 0.
  range.firstRow = 3;
  range.rowCount = 1;
  range.firstCol = 2;
  range.colCount = 1;
  range.withHeaders = true;
  for (int code : {kFormatText, kFormatCsv}) {
    RamSpool spool;
    OutputFilter::Create(code)->WriteTable(spool, *t, range);
    // Text output gains both headers; the first line is a lone tab because row 0 is blank in
    // columns 0 and 2. CSV ignores the header setting and writes just the one cell.
    if (code == kFormatText) EXPECT_EQ(spool.Contents(), "\t\nx\\{y}\nz\t-0.5000\n");
    else EXPECT_EQ(spool.Contents(), "-0.5000\r\n");
  }
}

TEST(FilterFormats, EmptyRangeWritesNothingAndSucceeds) {
  std::unique_ptr<DenseTable> t = filter_sample_table();
  TableRange range;
  // Columns are set but rows are not, so the range holds no rows; this counts as success, not as
  // an error.
  range.colCount = 3;
  RamSpool spool;
  EXPECT_EQ(OutputFilter::Create(kFormatCsv)->WriteTable(spool, *t, range), 1);
  EXPECT_TRUE(spool.Contents().empty());
}

TEST(FilterFormats, FactoryKnowsItsCodes) {
  EXPECT_EQ(OutputFilter::Create(0), nullptr);
  // The factory does not know code 15; write_table_file handles it by creating the space-delimited
  // filter itself.
  EXPECT_EQ(OutputFilter::Create(15), nullptr);
  const std::pair<int, std::string> cases[] = {{kFormatText, "txt"}, {kFormatRtf, "rtf"},   {kFormatHtml, "html"},
                                               {kFormatCsv, "csv"},  {kFormatLatex, "tex"}, {kFormatMarkdown, "md"},
                                               {kFormatPdf, ".pdf"}, {kFormatXlTable, "xlt"}, {kFormatXlsx, "xlsx"}};
  for (const auto& [code, ext] : cases) {
    auto f = OutputFilter::Create(code);
    // Stops the test on a null filter, because the next line dereferences it.
    ASSERT_NE(f, nullptr) << code;
    EXPECT_EQ(f->Extension(), ext);
  }
}

}  // namespace
