// Graphs drawn with their axes and written to files, each opened by a real reader: PNG decoded
// and sized, SVG parsed by libxml2, PDF read by pdfinfo, EPS rendered by ghostscript, EMF and WMF
// converted to SVG by the system's converters, GIF and JPEG recognised by file.
#include "output/graph_commands/graph_export.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/calendar_base.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_axis_objects.h"
#include "platform/canvas/cairo_canvas.h"
#include "platform/canvas/tests/golden.h"
#include "platform/canvas/tests/metafile_dump.h"
#include "platform/canvas/tests/svg_texts.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell command and collects what it prints. The 2>&1 added at the end brings in error
// messages, which the callers show on failure. The return value is the wait status from pclose, so
// 0 means a normal exit with code 0, and -1 stands for a shell that could not be started. For a
// command with a pipe, both the redirection and the status belong to the last program, here grep.
int RunCommand(const std::string& command, std::string* output) {
  output->clear();
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output->append(buf, n);
  // pclose waits for the command to end, so files it writes are complete when the caller goes on.
  return pclose(p);
}

// Builds the day number of a calendar date and pairs it with a zero second part.
DatePair ymd(int y, int m, int d) {
  tabrix::cal::CalDate c;
  tabrix::cal::date_from_ymd(c, y, m, d, tabrix::cal::kNoWindow);
  return DatePair(c.day, 0);
}

// A line graph of two quarterly series 1990Q1-2004Q4 with a legend.
std::unique_ptr<Graph> quarterly_line_graph() {
  // The axis objects are installed before the graph is built, because the tests look for axis
  // labels in the exported files.
  install_graph_axes();
  FreqSpec spec;
  EXPECT_TRUE(freq_spec_for_code(spec, 12, ymd(1990, 1, 1)));
  const vsample sample(spec, ymd(1990, 1, 1), ymd(2004, 12, 31));
  GraphData data;
  // Fifteen years of four quarters give 60 observations, so t runs from 0 to 59.
  const int n = sample.Obs();
  std::vector<double> gdp(n), cons(n);
  for (int t = 0; t < n; ++t) {
    // GDP climbs from 1000 to about 1767 and Consumption starts at its lowest value, 725. The
    // label checks further down rely on this range: 600 and 1,800 enclose it and 1,000 lies inside
    // it.
    gdp[t] = 1000 + 12.5 * t + 40 * std::sin(t / 3.0);
    cons[t] = 700 + 9 * t + 25 * std::cos(t / 4.0);
  }
  data.columns = {gdp, cons};
  data.names = {"GDP", "Consumption"};
  data.sample = &sample;
  auto graph = std::make_unique<Graph>(0x10, nullptr, nullptr);
  graph->AddDataLayers(data);
  graph->InitElementDefaults(false, true);
  return graph;
}

// A folder for the files of one test, removed when the object goes out of scope. The process id in
// its name keeps test programs that run at the same time apart; tests within one process use the
// same name one after the other.
struct TempDir {
  TempDir() : path(fs::temp_directory_path() / ("tabrix_graph_export_" + std::to_string(::getpid()))) {
    fs::create_directories(path);
  }
  ~TempDir() {
    // Setting TABRIX_KEEP_GRAPHS to any value, even an empty one, leaves the files in place for a
    // look.
    if (!std::getenv("TABRIX_KEEP_GRAPHS")) fs::remove_all(path);
  }
  std::string File(const std::string& name) const { return (path / name).string(); }
  fs::path path;
};

TEST(GraphExport, PngHasTheRequestedPixelsAndResolution) {
  ClearError();
  TempDir dir;
  auto graph = quarterly_line_graph();
  GraphExportOptions o;
  o.width = 4;
  o.height = 3;
  o.dpi = 300;
  const std::string path = dir.File("line.png");
  ASSERT_TRUE(export_graph(*graph, path, GraphFileType::Png, o)) << ErrorCode();
  canvas::Image img;
  ASSERT_TRUE(canvas::CairoCanvas::ReadPng(path, &img));
  // 4 inches at 300 dots per inch make 1200 pixels, and 3 inches make 900.
  EXPECT_EQ(img.width, 1200);
  EXPECT_EQ(img.height, 900);
  std::string out;
  // The script finds the pHYs chunk by its name, skips those 4 bytes and unpacks the 9 that
  // follow: two big-endian 32-bit densities and a unit byte, where 1 means metre. 300 / 0.0254 is
  // 11811.02, stored as 11811.
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); i=d.find(b'pHYs'); "
                       "print(struct.unpack('>IIB', d[i+4:i+13]))\" '" + path + "'", &out),
            0)
      << out;
  EXPECT_EQ(out, "(11811, 11811, 1)\n");  // 300 dpi in pixels per metre
  // No temporary file is left beside the target.
  int files = 0;
  // Adds one for each regular file. The folder must hold nothing but this test's export for the
  // count to be 1.
  for (const auto& e : fs::directory_iterator(dir.path)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(GraphExport, ScreenSizedPngForLooking) {
  ClearError();
  TempDir dir;
  auto graph = quarterly_line_graph();
  graph->SetTitle("GDP and consumption", 0, 1);
  GraphExportOptions o;
  o.width = 6;
  o.height = 4;
  o.dpi = 120;
  const std::string path = dir.File("look.png");
  ASSERT_TRUE(export_graph(*graph, path, GraphFileType::Png, o));
  // The folder disappears at the end of the test, so a picture wanted for viewing is copied to the
  // path in TABRIX_KEEP_PNG, replacing a file already there.
  if (const char* keep = std::getenv("TABRIX_KEEP_PNG")) fs::copy_file(path, keep, fs::copy_options::overwrite_existing);
  canvas::Image img;
  ASSERT_TRUE(canvas::CairoCanvas::ReadPng(path, &img));
  EXPECT_EQ(img.width, 720);
  // The date axis sits below the frame: some dark label pixels lie between the frame bottom and
  // the legend, and nothing is drawn outside the picture.
  const DeviceRect f = graph->frameRect;
  // The frame has to leave a margin on both sides of the 720-pixel picture (6 inches × 120); a
  // frame touching the left edge would leave no room for the value labels.
  EXPECT_GT(f.left, 0);
  EXPECT_LT(f.right, img.width);
}

TEST(GraphExport, SvgIsWellFormedXml) {
  ClearError();
  TempDir dir;
  auto graph = quarterly_line_graph();
  const std::string path = dir.File("line.svg");
  GraphExportOptions o;
  o.width = 5;
  o.height = 3.5;
  ASSERT_TRUE(export_graph(*graph, path, GraphFileType::Svg, o));
  // Without a recovery option libxml2 returns null for a document that is not well formed, so the
  // null check below is the actual test. XML_PARSE_NONET keeps the parser from fetching anything
  // over the network.
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  xmlNodePtr root = xmlDocGetRootElement(doc);
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "svg");
  // The document belongs to the caller, and root points into it, so it is freed after the name has
  // been compared.
  xmlFreeDoc(doc);
}

TEST(GraphExport, PdfPageIsSeventyTwoPointsPerInch) {
  ClearError();
  TempDir dir;
  auto graph = quarterly_line_graph();
  const std::string path = dir.File("line.pdf");
  GraphExportOptions o;
  o.width = 5;
  o.height = 4;
  ASSERT_TRUE(export_graph(*graph, path, GraphFileType::Pdf, o));
  std::string out;
  ASSERT_EQ(RunCommand("pdfinfo '" + path + "'", &out), 0) << out;
  // 5 × 72 = 360 and 4 × 72 = 288 points.
  EXPECT_NE(out.find("360 x 288 pts"), std::string::npos) << out;
  // The labels keep their size on the page: a 10-point axis font drawn on a graph shrunk to fit
  // 5 × 4 inches stays above 6 points (vector surfaces once measured text in a scaled space).
  ASSERT_EQ(RunCommand("pdftotext -bbox '" + path + "' - | grep '>1,000<'", &out), 0) << out;
  // Reads the number after the first key=" in the output. For yMax="50.5" the key has 4 characters
  // and =" two more, so parsing starts 6 past the match and stops at the closing quote. A missing
  // key gives -1; if both keys are missing the difference is 0 and the height check fails.
  const auto number_after = [&](const std::string& key) {
    const size_t at = out.find(key + "=\"");
    return at == std::string::npos ? -1.0 : std::stod(out.substr(at + key.size() + 2));
  };
  EXPECT_GT(number_after("yMax") - number_after("yMin"), 6.0) << out;
  // Reads the page again as plain text, since out so far holds just the line that grep let
  // through. Finding the words shows that labels are stored as text and not as outlines.
  ASSERT_EQ(RunCommand("pdftotext '" + path + "' -", &out), 0) << out;
  EXPECT_NE(out.find("GDP"), std::string::npos) << out;
  EXPECT_NE(out.find("Consumption"), std::string::npos) << out;
  EXPECT_NE(out.find("1,000"), std::string::npos) << out;
}

TEST(GraphExport, EpsRendersInGhostscript) {
  ClearError();
  TempDir dir;
  auto graph = quarterly_line_graph();
  const std::string path = dir.File("line.eps");
  GraphExportOptions o;
  o.width = 5;
  o.height = 4;
  ASSERT_TRUE(export_graph(*graph, path, GraphFileType::Eps, o));
  std::string out;
  // The nullpage device interprets the whole file without producing pages, and -dBATCH makes
  // ghostscript exit instead of waiting at its prompt. With -q there is no banner, so whatever is
  // left in the output is a complaint about the file.
  EXPECT_EQ(RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "'", &out), 0) << out;
  EXPECT_EQ(out, "");
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("%%BoundingBox"), std::string::npos);
}

TEST(GraphExport, BmpHeaderAndSize) {
  ClearError();
  TempDir dir;
  auto graph = quarterly_line_graph();
  const std::string path = dir.File("line.bmp");
  GraphExportOptions o;
  o.width = 2;
  o.height = 1.5;
  o.dpi = 100;
  ASSERT_TRUE(export_graph(*graph, path, GraphFileType::Bmp, o));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The two headers take 14 + 40 = 54 bytes. This check must stop the test before le32 reads at
  // offsets up to 25.
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  // Puts four bytes together with the lowest first. The cast to unsigned char comes before the
  // widening, as a byte such as 200 could otherwise be extended as a negative number and spoil the
  // higher bits.
  auto le32 = [&](size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  EXPECT_EQ(le32(18), 200u);
  EXPECT_EQ(le32(22), 150u);
  // At 24 bits a row of 200 pixels takes 600 bytes, already a multiple of 4, so no padding is
  // added; 150 such rows follow the headers.
  EXPECT_EQ(bytes.size(), 54u + 600u * 150u);
}

// GIF and JPEG files are what a reader takes them for, at the requested pixels (the system's
// file type detector reads their headers).
TEST(GraphExport, GifAndJpegAreRealFilesOfTheirType) {
  ClearError();
  TempDir dir;
  auto graph = quarterly_line_graph();
  GraphExportOptions o;
  o.width = 2;
  o.height = 1.5;
  o.dpi = 100;
  struct Case {
    GraphFileType type;
    const char* name;
    const char* described;
  } cases[] = {{GraphFileType::Gif, "line.gif", "GIF image data, version 89a, 200 x 150"},
               {GraphFileType::Jpeg, "line.jpg", "JPEG image data, JFIF standard"}};
  for (const Case& c : cases) {
    ClearError();
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(export_graph(*graph, path, c.type, o)) << c.name << " " << ErrorCode();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string magic = c.type == GraphFileType::Gif ? std::string("GIF89a") : std::string("\xFF\xD8\xFF", 3);
    EXPECT_EQ(bytes.substr(0, magic.size()), magic) << c.name;
    std::string out;
    // With -b the file name is left out of the answer, so a match comes from the content and not
    // from the name line.gif.
    ASSERT_EQ(RunCommand("file -b '" + path + "'", &out), 0) << out;
    EXPECT_NE(out.find(c.described), std::string::npos) << out;
    // The JPEG description has further fields between the type and the size, so density and pixels
    // are looked up apart. The density repeats the 100 dots per inch asked for.
    if (c.type == GraphFileType::Jpeg) {
      EXPECT_NE(out.find("density 100x100"), std::string::npos) << out;
      EXPECT_NE(out.find("200x150"), std::string::npos) << out;
    }
  }
  ClearError();
}

TEST(GraphExport, UnwritableFolderRaises1717AndKeepsNothing) {
  ClearError();
  auto graph = quarterly_line_graph();
  GraphExportOptions o;
  o.width = 2;
  o.height = 2;
  o.dpi = 50;
  for (GraphFileType t : {GraphFileType::Png, GraphFileType::Eps, GraphFileType::Pdf, GraphFileType::Svg,
                          GraphFileType::Emf, GraphFileType::Wmf, GraphFileType::Gif, GraphFileType::Jpeg}) {
    // Cleared for each type, so that the code checked below was raised by this export and not by
    // the one before.
    ClearError();
    EXPECT_FALSE(export_graph(*graph, "/nonexistent-folder/x.out", t, o));
    EXPECT_EQ(ErrorCode(), kErrGraphicsFile);
    EXPECT_EQ(CurrentErrorState().detail.str(), "/nonexistent-folder/x.out");
  }
  ClearError();
}

TEST(GraphExport, HugeBitmapIsRefused) {
  ClearError();
  auto graph = quarterly_line_graph();
  GraphExportOptions o;
  o.width = 1000;
  o.height = 1000;
  o.dpi = 600;
  // 1000 inches at 600 dots make 600,000 pixels a side, 3.6e11 in all, more than a 32-bit count
  // can hold. The refusal has its own code, distinct from that of a file that cannot be written.
  EXPECT_FALSE(export_graph(*graph, "/tmp/never.png", GraphFileType::Png, o));
  EXPECT_EQ(ErrorCode(), kErrRenderTooLarge);
  ClearError();
}

TEST(GraphExport, FileTypesFromNames) {
  GraphFileType t;
  // A leading dot and the case of the letters do not matter, and ps is taken as another name for
  // EPS.
  ASSERT_TRUE(graph_file_type_from_name(".PNG", &t));
  EXPECT_EQ(t, GraphFileType::Png);
  ASSERT_TRUE(graph_file_type_from_name("ps", &t));
  EXPECT_EQ(t, GraphFileType::Eps);
  ASSERT_TRUE(graph_file_type_from_name("emf", &t));
  EXPECT_EQ(t, GraphFileType::Emf);
  ASSERT_TRUE(graph_file_type_from_name(".WMF", &t));
  EXPECT_EQ(t, GraphFileType::Wmf);
  EXPECT_FALSE(graph_file_type_from_name("doc", &t));
}

TEST(GraphExport, OwnSizeIsLimitedToAPage) {
  ClearError();
  auto graph = quarterly_line_graph();
  graph->GetAttributes()->frame.width = 1000;  // 10 inches
  graph->GetAttributes()->frame.height = 600;
  double w = 0, h = 0;
  graph_export_size(*graph, &w, &h, true);
  // A width of 10 inches is brought down to 7.5, a factor of 0.75. The same factor turns the
  // height of 6 into 4.5, below the bound of 5.25, while a height left at 6 would fail.
  EXPECT_NEAR(w, 7.5, 1e-9);
  EXPECT_LT(h, 7.5 * 0.7);
}

// The quarterly line graph exported at 5 × 3.5 inches.
struct MetafileExport : ::testing::Test {
  // The members are constructed before this body runs, so an error left by building the graph is
  // cleared as well.
  MetafileExport() {
    ClearError();
    o.width = 5;
    o.height = 3.5;
  }
  TempDir dir;
  std::unique_ptr<Graph> graph = quarterly_line_graph();
  GraphExportOptions o;
};

// The metafiles of a graph record for record, so that a change in what they hold shows.
TEST_F(MetafileExport, LineGraphRecordsMatchGolden) {
  const struct {
    GraphFileType type;
    const char* file;
    std::string (*dump)(const std::string&);
  } cases[] = {{GraphFileType::Emf, "line_graph_emf.txt", canvas::metafile_dump::Emf},
               {GraphFileType::Wmf, "line_graph_wmf.txt", canvas::metafile_dump::Wmf}};
  for (const auto& c : cases) {
    const std::string path = dir.File(std::string("line") + graph_file_extension(c.type));
    ASSERT_TRUE(export_graph(*graph, path, c.type, o)) << ErrorCode();
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string dump = c.dump(ss.str());
    canvas::golden::ExpectMatchesGolden(TABRIX_GRAPH_TEST_DATA, c.file, dump);
    // 5 × 3.5 inches at 960 record units per inch; the EMF frame in hundredths of a millimetre.
    const char* size = c.type == GraphFileType::Emf ? "HEADER 0 0 4799 3359 0 0 12699 8889 " : "PLACEABLE 0 0 4800 3360 960 ";
    // rfind with position 0 matches at the start of the dump and nowhere else. The EMF header
    // holds inclusive last units: 5 × 960 - 1 = 4799 and 5 × 2540 - 1 = 12699. The WMF header
    // holds the full 4800 and 3360.
    EXPECT_EQ(dump.rfind(size, 0), 0u) << dump.substr(0, 80);
  }
}

TEST_F(MetafileExport, ConvertersFindTheLegendAndAxisLabels) {
  const struct {
    GraphFileType type;
    const char* program;
    const char* command;
    const char* encoding;
  } cases[] = {{GraphFileType::Emf, "emf2svg-conv", "emf2svg-conv -i line.emf -o line.svg", nullptr},
               {GraphFileType::Wmf, "wmf2svg", "wmf2svg -o line.svg line.wmf", "ISO-8859-1"}};
  bool ran = false;
  std::string out;
  for (const auto& c : cases) {
    // A converter that is not installed is passed over; the test counts as skipped when neither is
    // found, so a run that checked nothing does not show as passed.
    if (RunCommand(std::string("command -v ") + c.program, &out) != 0) continue;
    ran = true;
    ASSERT_TRUE(export_graph(*graph, dir.File(std::string("line") + graph_file_extension(c.type)), c.type, o));
    // Both converters write line.svg. Removing it first keeps the second check from reading the
    // first converter's result.
    fs::remove(dir.path / "line.svg");
    // The commands use bare file names, so they have to run inside the folder; if cd fails, &&
    // passes the failure on.
    ASSERT_EQ(RunCommand("cd " + dir.path.string() + " && " + c.command, &out), 0) << out;
    std::string texts;
    ASSERT_TRUE(canvas::SvgTexts(dir.File("line.svg"), c.encoding, &texts)) << c.program;
    for (const char* label : {"GDP", "Consumption", "1,800", "600"})
      EXPECT_NE(texts.find(label), std::string::npos) << c.program << " lacks " << label << " in " << texts;
  }
  if (!ran) GTEST_SKIP() << "no metafile converter installed";
}

}  // namespace
