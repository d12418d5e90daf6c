// Graph save settings: units, extensions, the size texts an interactive save starts from, the
// command text that repeats a save, and saving through the record.
#include "output/graph_commands/graph_save_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_export.h"
#include "output/graph_commands/graph_from_data.h"
#include "output/graph_commands/graph_procedures.h"
#include "platform/canvas/cairo_canvas.h"

namespace {

// Clears the error state first, so an ErrorCode() read later comes from the test's own calls. The
// result may be null, so each caller asserts on it before dereferencing.
std::unique_ptr<Graph> SmallGraph() {
  ClearError();
  GraphSourceData data;
  data.columns = {{1, 3, 2, 4}};
  data.names = {"X"};
  GraphCommandSettings settings;
  return build_graph_from_data(0x10, settings, data);
}

TEST(GraphSaveSettings, ExtensionsAndUnits) {
  EXPECT_STREQ(export_type_extension(kExportWmf), ".wmf");
  EXPECT_STREQ(export_type_extension(kExportMd), ".md");
  EXPECT_STREQ(export_type_extension(kExportMp4), ".mp4");
  EXPECT_STREQ(export_type_extension(kExportSvg), ".svg");
  // A type just past kExportSvg or below zero gives an empty string, not null; EXPECT_STREQ tells
  // the two apart.
  EXPECT_STREQ(export_type_extension(kExportSvg + 1), "");
  EXPECT_STREQ(export_type_extension(-1), "");
  // The centimetre factor is the rounded 0.3937, not 1 / 2.54 = 0.39370079; EXPECT_DOUBLE_EQ is
  // tight enough to fail on that difference. A pixel is one inch over the resolution, here 1 /
  // 300.
  EXPECT_DOUBLE_EQ(inches_per_unit(kUnitCm, 96), 0.3937);
  EXPECT_DOUBLE_EQ(inches_per_unit(kUnitPixels, 300), 1.0 / 300);
  // An extension of another type is replaced, a missing one is appended, and one that already fits
  // the type stays as typed. The fit ignores case and takes the long spelling too, so photo.JPEG
  // does not become photo.jpg.
  EXPECT_EQ(with_export_extension("chart.jpg", kExportPng), "chart.png");
  EXPECT_EQ(with_export_extension("GRAPH.PNG", kExportPng), "GRAPH.PNG");  // the typed case stays
  EXPECT_EQ(with_export_extension("out/x", kExportPdf), "out/x.pdf");
  EXPECT_EQ(with_export_extension("photo.JPEG", kExportJpg), "photo.JPEG");
}

// A 10 x 6 inch graph offers 7.5 x 4.5 (75 per cent) in the unit of the settings.
TEST(GraphSaveSettings, SizeTextsByUnit) {
  // Each pair is 7.5 x 4.5 inches in the case's unit: 7.5 / 0.3937 = 19.05 gives 19.1 cm, 7.5 x 72
  // = 540 points, 7.5 x 96 = 720 pixels. Two-digit whole numbers carry a leading space that pads
  // them to three characters.
  struct Case {
    int units;
    const char* width;
    const char* height;
  } cases[] = {{kUnitInches, "7.5", "4.5"}, {kUnitCm, "19.1", "11.4"}, {kUnitPoints, "540", "324"},
               {kUnitPicas, " 90", " 54"},  {kUnitPixels, "720", "432"}};
  for (const Case& c : cases) {
    GrFileSaveSpec spec;
    // Unit and resolution go in before SetSizeTexts, which forms the texts in that unit.
    spec.units = c.units;
    spec.dotsPerInch = 96;
    // The offered size comes first and the graph's full size second; the per cent texts are their
    // ratios, 7.5 / 10 and 4.5 / 6, both 75.
    spec.SetSizeTexts(7.5, 4.5, 10, 6);
    EXPECT_EQ(spec.widthText, c.width) << c.units;
    EXPECT_EQ(spec.heightText, c.height) << c.units;
    EXPECT_EQ(spec.widthPercentText, " 75");
    EXPECT_EQ(spec.heightPercentText, " 75");
    // The tolerance leaves room for the rounding of the text: 19.1 cm is 19.1 x 0.3937 = 7.52
    // inches, not exactly 7.5.
    EXPECT_NEAR(spec.WidthInches(), 7.5, 0.05) << c.units;
  }
}

TEST(GraphSaveSettings, CommandTextRepeatsTheSave) {
  GrFileSaveSpec spec;
  spec.type = kExportPng;
  spec.units = kUnitInches;
  spec.dotsPerInch = 96;
  spec.transparent = true;
  spec.SetSizeTexts(7.5, 4.5, 7.5, 4.5);
  spec.fileName = "gr.png";
  // The text is compared literally, so the uneven spacing of W=7.5 and H = 4.5 is part of what
  // must stay.
  EXPECT_EQ(spec.CommandText(), "save(t=PNG, C, BOX, PORT, W=7.5, H = 4.5, U=IN, D=96, TRANS) gr.png");
  spec.type = kExportTex;
  spec.colour = false;
  spec.landscape = true;
  // The same spec is reused: transparent and the size texts are still set, yet with this mask and
  // the TEX type no BOX, size, unit, D or TRANS word appears. The file name is quoted now because
  // it holds a space.
  spec.optionMask = kSaveWordColour | kSaveWordOrientation;
  spec.fileName = "my graph.tex";
  EXPECT_EQ(spec.CommandText(), "save(t=TEX, -C, LAND, -TEXSPEC) \"my graph.tex\"");
  // A type without a word leaves the bare t= instead of borrowing the word of another type.
  spec.type = 42;
  EXPECT_EQ(spec.TypeWord(), "t=");
}

// A plain function, since its address is what gets installed as the defaults source. Its PDF
// differs from the built-in PNG, so the test can tell which defaults were used.
GraphSaveDefaults CmPdfDefaults() {
  GraphSaveDefaults d;
  d.type = kExportPdf;
  d.units = kUnitCm;
  d.colour = false;
  return d;
}

TEST(GraphSaveSettings, PreparedFromTheSettingsAndTheGraph) {
  auto g = SmallGraph();
  ASSERT_NE(g, nullptr);
  // The upper-case object name comes back in lower case as the proposed file name, with the
  // extension of the default type: gdpgraph.pdf.
  g->SetName(vstring("GDPGRAPH"), false);
  set_graph_save_defaults_source(&CmPdfDefaults);
  const GrFileSaveSpec spec = prepare_graph_save(*g);
  // The source outlives the call that installs it, so it is removed before the expectations;
  // otherwise the last check here and later tests would still see the PDF defaults.
  set_graph_save_defaults_source(nullptr);
  EXPECT_EQ(spec.type, kExportPdf);
  EXPECT_FALSE(spec.colour);
  EXPECT_EQ(spec.fileName, "gdpgraph.pdf");
  double w = 0, h = 0;
  graph_export_size(*g, &w, &h, true);
  // Sizes pass through centimetre texts with one decimal, which can be off by 0.05 cm; times
  // 0.3937 that is about 0.02 inch.
  EXPECT_NEAR(spec.WidthInches(), w, 0.05 * 0.3937);
  EXPECT_NEAR(spec.HeightInches(), h, 0.05 * 0.3937);
  EXPECT_EQ(GrFileSaveSpec().type, kExportPng);  // the built-in default once the source is gone
}

TEST(GraphSaveSettings, SavingThroughTheRecord) {
  auto g = SmallGraph();
  ASSERT_NE(g, nullptr);
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tabrix_graph_save_spec_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  GrFileSaveSpec spec;
  spec.type = kExportPdf;
  spec.fileName = (dir / "x.PDF").string();
  EXPECT_TRUE(save_graph_file(*g, spec, 4, 0)) << ErrorCode();
  EXPECT_TRUE(std::filesystem::exists(dir / "x.PDF"));
  spec.type = kExportMp4;  // needs an animated graph
  EXPECT_FALSE(save_graph_file(*g, spec, 0, 0));
  EXPECT_EQ(ErrorCode(), kErrGraphicsFile);
  // The failed save leaves its code behind; clearing it ensures that the next code read belongs to
  // the next save.
  ClearError();
  spec.type = kExportEmf;
  // An EMF save with its size in pixels is refused with a code of its own, not the general
  // graphics file error above.
  spec.units = kUnitPixels;
  EXPECT_FALSE(save_graph_file(*g, spec, 0, 0));
  EXPECT_EQ(ErrorCode(), 1580);
  ClearError();
  // The procedure reads the same record: a typed upper-case extension of the type stays.
  EXPECT_TRUE(graph_save_procedure(*g, "T=PDF", (dir / "y.PDF").string())) << ErrorCode();
  EXPECT_TRUE(std::filesystem::exists(dir / "y.PDF"));
  std::filesystem::remove_all(dir);
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, so a missing file shows up as a failed comparison with the expected leading bytes.
std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// SAVE writes the format its type word or the file's extension names, PNG when neither does,
// and refuses a type word it does not know rather than write another format under it.
TEST(GraphSaveSettings, SaveWritesTheFormatItNames) {
  auto g = SmallGraph();
  ASSERT_NE(g, nullptr);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tabrix_graph_save_types_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The leading bytes of each format show what was really written, which the file's extension
  // alone would not prove.
  const std::string png("\x89PNG", 4), gif("GIF89a"), jpeg("\xFF\xD8\xFF", 3), pdf("%PDF");
  // Type word and extension can disagree: t=png with i.gif must write i.png, so the word wins.
  // With no word, the extension chooses the format and keeps its typed spelling, as in f.JPG.
  struct Case {
    const char* options;
    const char* name;
    const char* written;  // null: refused
    std::string magic;
  } cases[] = {
      {"t=gif", "a", "a.gif", gif},          {"t=jpg", "b", "b.jpg", jpeg},
      {"T=JPEG, d=72", "c", "c.jpg", jpeg},  {"", "d.gif", "d.gif", gif},
      {"", "e.jpeg", "e.jpeg", jpeg},        {"", "f.JPG", "f.JPG", jpeg},
      {"", "g", "g.png", png},               {"", "h.pdf", "h.pdf", pdf},
      {"t=png", "i.gif", "i.png", png},      {"t=tif", "j", nullptr, ""},
      {"t=tiff", "k.tif", nullptr, ""},
  };
  for (const Case& c : cases) {
    ClearError();
    const bool saved = graph_save_procedure(*g, c.options, (dir / c.name).string());
    if (!c.written) {
      EXPECT_FALSE(saved) << c.options;
      EXPECT_EQ(ErrorCode(), kErrInvalidOption) << c.options;
      EXPECT_NE(CurrentErrorState().detail.str().find("for SAVE"), std::string::npos) << c.options;
      continue;
    }
    ASSERT_TRUE(saved) << c.options << " " << c.name << " " << ErrorCode();
    EXPECT_EQ(FileText(dir / c.written).substr(0, c.magic.size()), c.magic) << c.options << " " << c.name;
  }
  // Nothing is written for a refused type, and no file other than the expected ones.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  // Eleven cases less the two refused ones leave nine files.
  EXPECT_EQ(files, 9);
  ClearError();
  std::filesystem::remove_all(dir);
}

}  // namespace

// METAFILE and PS write the graph at its own size under the type's extension.
TEST(GraphSaveSettings, MetafileAndPostScriptProcedures) {
  auto g = SmallGraph();
  ASSERT_NE(g, nullptr);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tabrix_graph_file_procs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Without a file name the procedure fails before the valid call below.
  EXPECT_FALSE(run_graph_procedure(*g, kProcPostScript, "c", ""));
  EXPECT_EQ(ErrorCode(), 465);
  ClearError();
  // The typed .txt gives way to the type's extension, so the output is looked for as chart.eps.
  ASSERT_TRUE(run_graph_procedure(*g, kProcPostScript, "c", (dir / "chart.txt").string())) << ErrorCode();
  const std::string eps = FileText(dir / "chart.eps");
  // rfind with position 0 can match at the very start only, which makes this a starts-with test.
  EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF", 0), 0u);
  // The O option writes the older Windows Metafile, behind its placeable header's key.
  ASSERT_TRUE(run_graph_procedure(*g, kProcMetafile, "o", (dir / "chart").string())) << ErrorCode();
  EXPECT_EQ(FileText(dir / "chart.wmf").substr(0, 4), std::string("\xD7\xCD\xC6\x9A"));
  // Both metafile calls get the same base path; the differing extensions keep the second from
  // overwriting the first.
  ASSERT_TRUE(run_graph_procedure(*g, kProcMetafile, "", (dir / "chart").string())) << ErrorCode();
  // An enhanced metafile has its signature 40 bytes into the header. On a file shorter than that,
  // substr throws, which also fails the test.
  EXPECT_EQ(FileText(dir / "chart.emf").substr(40, 4), " EMF");
  std::filesystem::remove_all(dir);
}
