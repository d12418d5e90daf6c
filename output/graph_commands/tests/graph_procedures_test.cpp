/*
 * Runs graph procedures by code on small graphs, giving each an option string and a text, and
 * checks the attributes they change and the errors they raise. ProcedureGraph builds the graph;
 * its Run clears the shared error state, runs one procedure and returns the error code, with 0 for
 * success. The graph keeps what earlier calls did, so the order of calls within a test matters.
 * Some tests go further and save, copy or draw the graph to see the effect. Others call the option
 * readers, the scale letters and the option tables directly.
 */
#include "output/graph_commands/graph_procedures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "core/errors/error_state.h"
#include "core/options/command_options.h"
#include "output/graph/core/graph.h"
#include "output/graph/objects/gr_text_object.h"
#include "output/graph_commands/graph_axis_objects.h"
#include "output/graph_commands/graph_export.h"
#include "output/graph_commands/graph_from_data.h"
#include "output/graph_commands/graph_option_values.h"
#include "output/graph/render/graph_dc.h"
#include "platform/canvas/cairo_canvas.h"
#include "platform/canvas/recording_canvas.h"

namespace {

// A graph of undated series with four values each, a line graph of two series unless told
// otherwise. The first series is 1, 4, 2, 5 and the second 2000, 5000, 3000, 6000, so the two do
// not fit well on one scale.
struct ProcedureGraph {
  explicit ProcedureGraph(std::uint64_t word = 0x10, int series = 2) {
    ClearError();
    install_graph_axes();
    GraphSourceData data;
    for (int s = 0; s < series; ++s) {
      const double k = s == 0 ? 1 : 1000;  // series of very different size
      data.columns.push_back({k * (1.0 + s), k * (4.0 + s), k * (2.0 + s), k * (5.0 + s)});
      data.names.push_back("S" + std::to_string(s + 1));
    }
    GraphCommandSettings settings;
    graph = build_graph_from_data(word, settings, data);
  }
  GrAttributes& A() { return *graph->GetAttributes(); }
  // Returns the error code in place of the procedure's own result and keeps the detail text for
  // the caller. Both must be read before the second ClearError, which keeps an expected error from
  // reaching the next check.
  int Run(int code, const std::string& options, const std::string& text) {
    ClearError();
    run_graph_procedure(*graph, code, options, text);
    const int e = ErrorCode();
    detail = CurrentErrorState().detail.str();
    ClearError();
    return e;
  }
  std::unique_ptr<Graph> graph;
  std::string detail;
};

TEST(AxisProcedure, AllAxesLogWithUserRange) {
  ProcedureGraph g;
  // No axis letter in the options means all four axes. LOG gives method 2, and RANGE stores both
  // ends and marks them as set by the user.
  EXPECT_EQ(g.Run(kProcAxis, "", "LOG RANGE(1, 100)"), 0);
  for (int axis = 0; axis < 4; ++axis) {
    EXPECT_EQ(g.A().axes[axis].method, 2);
    EXPECT_EQ(g.A().axes[axis].endPoint, 2);
    EXPECT_EQ(g.A().axes[axis].userMin, 1);
    EXPECT_EQ(g.A().axes[axis].userMax, 100);
  }
}

TEST(AxisProcedure, OneAxisAndItsErrors) {
  ProcedureGraph g;
  EXPECT_EQ(g.Run(kProcAxis, "L", "-LABEL"), 0);
  // The bit means that labels are hidden: -LABEL sets it on the left axis and leaves the right one
  // alone.
  EXPECT_TRUE(g.A().axes[kAxisLeft].attr & 1);
  EXPECT_FALSE(g.A().axes[kAxisRight].attr & 1);
  // A range needs two ends. An unknown word raises the same 839, with the word itself as the
  // detail.
  EXPECT_EQ(g.Run(kProcAxis, "L", "RANGE(5)"), 839);
  EXPECT_EQ(g.Run(kProcAxis, "L", "BOGUS"), 839);
  EXPECT_EQ(g.detail, "BOGUS");
  // A count that is too large, negative or not a number has an error code of its own, apart from
  // the 839 for bad words.
  for (const char* bad : {"MINTICKCOUNT(10)", "MINTICKCOUNT(-1)", "MINTICKCOUNT(A)"}) EXPECT_EQ(g.Run(kProcAxis, "L", bad), 2094);
  EXPECT_EQ(g.Run(kProcAxis, "L", "MINTICKCOUNT(4) GRID ZEROLINE INVERT TICKSIN"), 0);
  const GrAxisAttr& left = g.A().axes[kAxisLeft];
  EXPECT_EQ(left.tickStyle, 4);
  EXPECT_EQ(left.gridMode, 1);
  // ZEROLINE and INVERT together set the bits 0x02 and 0x08.
  EXPECT_EQ(left.attr & 0x0A, 0x0A);
  EXPECT_EQ(left.ticks, 1);
  // Words before an error stay applied.
  EXPECT_EQ(g.Run(kProcAxis, "R", "LOG FOO LINEAR"), 839);
  // Reading stops at FOO: LOG before it has already set method 2, and LINEAR after it is not
  // reached.
  EXPECT_EQ(g.A().axes[kAxisRight].method, 2);
}

TEST(AxisProcedure, NumberFormatAnglesAndUnits) {
  ProcedureGraph g;
  EXPECT_EQ(g.Run(kProcAxis, "L", "FORMAT(DEC=9, LEADZERO, -KSEP, SUFFIX=%) UNITS(M) ANGLE(45)"), 0);
  const GrAxisAttr& left = g.A().axes[kAxisLeft];
  // The upper four bits hold the decimals plus one, so DEC=9 is stored as 10. The lower four bits
  // hold the units, 3 for M.
  EXPECT_EQ(left.attr2 >> 4, 10);
  EXPECT_EQ(left.attr2 & 0xF, 3);
  EXPECT_EQ(left.attr & 0x60, 0x60);
  EXPECT_EQ(left.suffix, '%');
  EXPECT_EQ(left.angleSpec, 4);
  EXPECT_EQ(g.Run(kProcAxis, "L", "FORMAT(DEC=10) ANGLE(50)"), 0);
  // DEC=10 is passed over without an error and the stored 10 stays, while the angle in the same
  // text is still applied. An angle of 100 does raise an error.
  EXPECT_EQ(g.A().axes[kAxisLeft].attr2 >> 4, 10);
  EXPECT_EQ(g.A().axes[kAxisLeft].angleSpec, 3);
  EXPECT_EQ(g.Run(kProcAxis, "L", "ANGLE(100)"), 862);
}

// A size the user gives holds against the automatic width of bar graphs; a locked size stays.
TEST(OptionsProcedure, SizeReplacesTheAutomaticSize) {
  ProcedureGraph g(0x20, 1);
  EXPECT_LT(g.graph->FrameWidthInches(), 5);
  EXPECT_EQ(g.Run(kProcOptions, "", "SIZE(6, 2)"), 0);
  // The automatic flag has to go, or the width of this bar graph would again follow its contents
  // and not the 6 inches given.
  EXPECT_FALSE(g.A().frame.attr & kFrameAutoAspect);
  EXPECT_DOUBLE_EQ(g.graph->FrameWidthInches(), 6);
  EXPECT_DOUBLE_EQ(g.graph->FrameHeightInches(), 2);
  // With lock bit 0x02 set, SIZE still reports success but changes nothing.
  g.A().locks |= 0x02;
  EXPECT_EQ(g.Run(kProcOptions, "", "SIZE(3, 3)"), 0);
  EXPECT_DOUBLE_EQ(g.graph->FrameWidthInches(), 6);
}

TEST(OptionsProcedure, WordsLettersAndErrors) {
  ProcedureGraph g;
  EXPECT_EQ(g.Run(kProcOptions, "", "LINEPAT GRIDL(4) -BACKGROUND"), 0);
  EXPECT_EQ(g.A().frame.patternLines, 1);
  // GRIDL with a count gives grid mode 2 and keeps the count on the axis; a count of 2000 is
  // refused below with 2096.
  EXPECT_EQ(g.A().axes[kAxisLeft].gridMode, 2);
  EXPECT_EQ(g.A().axes[kAxisLeft].gridCount, 4);
  EXPECT_TRUE(g.A().frame.attr & kFrameTransparent);
  EXPECT_EQ(g.Run(kProcOptions, "", "FOO"), 831);
  EXPECT_EQ(g.detail, "FOO");
  EXPECT_EQ(g.Run(kProcOptions, "", "GRIDCUST(YEAR, 5)"), 0);
  EXPECT_EQ(g.A().dates.tsGridMode, 3);
  EXPECT_EQ(g.A().dates.tsGridStep, 5);
  // YEAR is a unit that custom grid lines accept; WEEK is refused like an unknown word.
  EXPECT_EQ(g.Run(kProcOptions, "", "GRIDCUST(WEEK)"), 831);
  EXPECT_EQ(g.Run(kProcOptions, "", "GRIDL(2000)"), 2096);
  EXPECT_EQ(g.Run(kProcOptions, "", "FRAMEAXES(LT)"), 0);
  // Each side letter has a bit, and L and T together give 8 + 1 = 9. A text without a side letter,
  // such as XYZ, gives 16.
  EXPECT_EQ(g.A().frame.axes, 9);
  EXPECT_EQ(g.Run(kProcOptions, "", "FRAMEAXES(XYZ)"), 0);
  EXPECT_EQ(g.A().frame.axes, 16);
  // The older one-letter options: L makes the scales logarithmic and Z turns on the zero line,
  // seen here on the bottom and top axes.
  EXPECT_EQ(g.Run(kProcOptions, "L, Z", ""), 0);
  EXPECT_EQ(g.A().axes[kAxisBottom].method, 2);
  EXPECT_TRUE(g.A().axes[kAxisTop].attr & 2);
  const std::uint8_t inbox = g.A().frame.axes;
  EXPECT_EQ(g.Run(kProcOptions, "-B", ""), 0);  // a negative value is refused
  EXPECT_EQ(g.A().frame.axes, inbox);
}

TEST(LegendProcedure, OlderFormAndWords) {
  ProcedureGraph g;
  // Two numbers in the options place the legend at a point. They are stored in hundredths, 1.5 as
  // 150 and 0.25 as 25, with position type 5, and the legend is not in the box.
  EXPECT_EQ(g.Run(kProcLegend, "1.5, 0.25", ""), 0);
  EXPECT_EQ(g.A().legend.posType, 5);
  EXPECT_EQ(g.A().legend.x, 150);
  EXPECT_EQ(g.A().legend.y, 25);
  EXPECT_EQ(g.A().legend.inBox, 0);
  EXPECT_EQ(g.Run(kProcLegend, "", "POSITION(BOTLEFT) COLUMNS(2) INBOX"), 0);
  EXPECT_EQ(g.A().legend.posType, 1);
  EXPECT_EQ(g.A().legend.maxColumns, 2);
  EXPECT_EQ(g.A().legend.inBox, 1);
  EXPECT_EQ(g.Run(kProcLegend, "", "POSITION(NOWHERE)"), 840);
  // OFF clears the shown flag and counts as success.
  EXPECT_EQ(g.Run(kProcLegend, "OFF", ""), 0);
  EXPECT_FALSE(g.A().legend.attr & kLegendShown);
}

TEST(TypeProcedure, TypeWordsAndModifiers) {
  ProcedureGraph g;
  EXPECT_EQ(g.Run(kProcType, "S", "BAR"), 0);
  // 0x20 is the bar type and 0x2000 comes from the option S.
  EXPECT_EQ(g.graph->TypeWordAt(0), 0x2020u);
  EXPECT_EQ(g.Run(kProcType, "B", "XY"), 0);
  // A new type replaces the whole word: neither the bar bit nor the 0x2000 of the call before is
  // left.
  EXPECT_EQ(g.graph->TypeWordAt(0), 0x2u);
  EXPECT_EQ(g.Run(kProcType, "", "NONSENSE"), 838);
  // An unknown type leaves the graph as it was.
  EXPECT_EQ(g.graph->TypeWordAt(0), 0x2u);
  EXPECT_EQ(g.Run(231, "", ""), 0);  // BAR as a procedure word
  EXPECT_EQ(g.graph->TypeWordAt(0), 0x20u);
  EXPECT_EQ(g.Run(kProcTypeNotLinked, "", ""), 2127);
}

TEST(ElementProcedures, ColoursWidthsAndNames) {
  ProcedureGraph g;
  EXPECT_EQ(g.Run(kProcSetElem, "2", "LCOLOR(255, 0, 0) LWIDTH(2) SYMBOL(CIRCLE)"), 0);
  // Elements are counted from 1 in the options and from 0 in the attributes, so element 2 is index
  // 1. Red is the lowest byte of a colour, hence 0x0000FF.
  EXPECT_EQ(g.A().GetElemColor(1), 0x0000FFu);
  EXPECT_EQ(g.Run(kProcSetElem, "1", "LCOLOR(256, 0, 0)"), 833);
  // 256 is past the end of the range 0 to 255, so the colour is refused and stays 0.
  EXPECT_EQ(g.A().GetElemColor(0), 0u);
  EXPECT_EQ(g.Run(kProcSetElem, "1", "SYMBOL(20)"), 834);
  // Element 0 does not exist, as the count starts at 1; the error concerns the option and not the
  // colour.
  EXPECT_EQ(g.Run(kProcSetElem, "0", "LCOLOR(RED)"), 831);
  EXPECT_EQ(g.Run(kProcName, "1", "\"Gross product\""), 0);
}

TEST(DateLabelProcedure, IntervalsAndFormats) {
  ProcedureGraph g;
  EXPECT_EQ(g.Run(kProcDateLabel, "", "INTERVAL(YEAR, 2) FORMAT(YYYY:Q) DUALLEVEL -MINOR"), 0);
  // INTERVAL(YEAR, 2) is stored as method 4 with step 2.
  EXPECT_EQ(g.A().dates.method, 4);
  EXPECT_EQ(g.A().dates.step, 2);
  EXPECT_EQ(g.A().dates.dateFormat >> 60, 2u);  // preset row 2, four-digit list
  EXPECT_TRUE(g.A().dates.dateFormat & (1ULL << 52));
  EXPECT_TRUE(g.A().dates.axisAttr & 0x40);
  EXPECT_TRUE(g.A().dates.axisAttr & 0x08);
  EXPECT_EQ(g.Run(kProcDateLabel, "", "FORMAT(\"Mon-YYYY\")"), 0);
  // A quoted format is no preset: the top four bits hold 10 and the text itself is kept in custom.
  EXPECT_EQ(g.A().dates.dateFormat >> 60, 10u);
  EXPECT_STREQ(g.A().dates.custom, "Mon-YYYY");
  EXPECT_EQ(g.Run(kProcDateLabel, "", "INTERVAL(WEEK)"), 846);
  // A step of 0 raises the same 846 as a unit that is not accepted.
  EXPECT_EQ(g.Run(kProcDateLabel, "", "INTERVAL(YEAR, 0)"), 846);
}

TEST(SaveProcedure, OptionsAndErrors) {
  ProcedureGraph g;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tabrix_graph_save_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // A save needs a file name. The next two refusals are for a resolution of zero and for pixel
  // units with EPS, each with its own code.
  EXPECT_EQ(g.Run(kProcSave, "", ""), 465);
  EXPECT_EQ(g.Run(kProcSave, "DPI=0", (dir / "a").string()), 1535);
  EXPECT_EQ(g.Run(kProcSave, "T=EPS, U=PIXELS", (dir / "a").string()), 1580);
  // The type's extension replaces the name's; pixels follow width × dots per inch.
  EXPECT_EQ(g.Run(kProcSave, "T=PNG, W=2, H=1, D=100", (dir / "pic.txt").string()), 0);
  canvas::Image img;
  ASSERT_TRUE(canvas::CairoCanvas::ReadPng((dir / "pic.png").string(), &img));
  EXPECT_EQ(img.width, 200);
  EXPECT_EQ(img.height, 100);
  // Centimetres, and only the width given: the height follows the graph's own aspect.
  EXPECT_EQ(g.Run(kProcSave, "T=PNG, U=CM, W=10, D=50", (dir / "cm").string()), 0);
  ASSERT_TRUE(canvas::CairoCanvas::ReadPng((dir / "cm.png").string(), &img));
  // 10 cm × 0.3937 is 3.937 inches; at 50 dots per inch that is 196.85, and the cast cuts it to
  // 196 pixels.
  EXPECT_EQ(img.width, static_cast<int>(50 * 10 * 0.3937));
  // Without a type the extension decides.
  EXPECT_EQ(g.Run(kProcSave, "", (dir / "vec.pdf").string()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "vec.pdf"));
  std::filesystem::remove_all(dir);
}

TEST(MultipleGraphs, ProceduresReachEverySubGraph) {
  // Bit 36 of the type word asks for a multiple graph, here with one panel for each of the three
  // series.
  ProcedureGraph g(0x10 | (1ULL << 36), 3);
  ASSERT_TRUE(g.graph->IsMultiple());
  EXPECT_EQ(g.Run(kProcAxis, "L", "LOG"), 0);
  int subs = 0;
  for (GraphObject* c : g.graph->children) {
    if (Graph* sub = GraphObject::AsGraph(c)) {
      ++subs;
      EXPECT_EQ(sub->GetAxis(kAxisLeft).method, 2);
    }
  }
  // The loop alone would pass on a graph without panels, so the count has to be checked too.
  EXPECT_EQ(subs, 3);
}

// ADDTEXT at coordinates on a multiple graph of panels only puts the text on the first panel;
// a text by position stays with the whole graph.
TEST(MultipleGraphs, TextAtCoordinatesGoesOnTheFirstPanel) {
  ProcedureGraph g(0x10 | (1ULL << 36), 2);
  ASSERT_TRUE(g.graph->IsMultiple());
  // The whole graph has no data layer of its own, so a point on it has to be taken over by a
  // panel.
  ASSERT_EQ(g.graph->LayerCount(), 0);
  ASSERT_EQ(g.Run(kProcAddText, "0.5, 0.2", "At a point"), 0);
  ASSERT_EQ(g.Run(kProcAddText, "t", "Over all"), 0);
  // Collects texts the user added; texts made by the graph and the panel titles are left out.
  auto texts_of = [](const Graph& graph) {
    std::vector<std::string> texts;
    for (const GraphObject* c : graph.children)
      if (auto* t = dynamic_cast<const GrTextObject*>(c); t && !t->generated && !t->initAsTitle) texts.push_back(t->text);
    return texts;
  };
  const Graph* first = nullptr;
  // Stops at the first child that is a graph; if there is none, first ends as null and the check
  // below reports it.
  for (const GraphObject* c : g.graph->children)
    if ((first = GraphObject::AsGraph(c))) break;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(texts_of(*first), std::vector<std::string>{"At a point"});
  EXPECT_EQ(texts_of(*g.graph), std::vector<std::string>{"Over all"});
}

TEST(TemplateProcedure, BuiltInStylesAndDefaults) {
  ProcedureGraph g;
  const std::uint32_t back = g.A().frame.backColor;
  EXPECT_EQ(g.Run(kProcTemplate, "", "midnight"), 0);
  EXPECT_NE(g.A().frame.backColor, back);
  EXPECT_EQ(g.Run(kProcTemplate, "", "default"), 0);
  EXPECT_EQ(g.A().frame.backColor, DefaultGrAttributes().frame.backColor);
  // A name that finds nothing changes nothing.
  EXPECT_EQ(g.Run(kProcTemplate, "", "midnight"), 0);
  const std::uint32_t midnight = g.A().frame.backColor;
  EXPECT_EQ(g.Run(kProcTemplate, "", "nosuchtemplate"), 0);
  EXPECT_EQ(g.A().frame.backColor, midnight);
}

// Counts the strokes of a drawing of the graph on a recording canvas.
int recorded_lines(Graph& graph) {
  canvas::RecordingCanvas rec;
  GraphDC dc;
  dc.SetKind(GraphDC::kPng);
  dc.AttachDC(&rec, true);
  dc.SetColorMode(1);
  dc.SetRect({0, 0, 640, 420});
  // The same graph is counted twice with an attribute changed in between, so it is invalidated
  // before each drawing.
  graph.Invalidate();
  graph.Render(&dc);
  int n = 0;
  // Adds one for each recorded call that begins with "line "; rfind with position 0 looks at the
  // start alone.
  for (const std::string& call : rec.Calls()) n += call.rfind("line ", 0) == 0;
  return n;
}

TEST(AxisProcedure, MinorTicksBetweenMajorTicks) {
  ProcedureGraph g(0x10, 1);
  const int before = recorded_lines(*g.graph);
  ASSERT_EQ(g.Run(kProcAxis, "L", "MINTICKCOUNT(4)"), 0);
  const int after = recorded_lines(*g.graph);
  const GrAxisScale& map = g.graph->GetAxis(kAxisLeft).scale;
  ASSERT_TRUE(map.valid);
  auto* axis = dynamic_cast<DataScaleObject*>(g.graph->GetChild(kAxisLeft));
  ASSERT_NE(axis, nullptr);
  const int majors = static_cast<int>(tick_values(axis->Scale()).size());
  // Minor ticks lie between neighbouring major ticks, and n majors have n - 1 gaps. With 6 majors,
  // 4 minor ticks in each gap would add 4 × 5 = 20 strokes.
  EXPECT_EQ(after - before, 4 * (majors - 1));
}

TEST(ScaleLetters, DualScalesGiveTheRightAxisItsOwnScale) {
  ProcedureGraph g;
  // The letter d puts the first series on the left axis and the second on the right; the letter a
  // brings both back to the left.
  apply_scale_letters(*g.graph, {"d"});
  EXPECT_EQ(g.A().GetElem(0)->scaleSelect, kAxisLeft);
  EXPECT_EQ(g.A().GetElem(1)->scaleSelect, kAxisRight);
  const std::string path = (std::filesystem::temp_directory_path() / ("tabrix_dual_" + std::to_string(::getpid()) + ".png")).string();
  GraphExportOptions o;
  o.width = 5;
  o.height = 3;
  o.dpi = 96;
  // The export draws the graph, and the right axis object and its scale are checked after that
  // drawing.
  ASSERT_TRUE(export_graph(*g.graph, path, GraphFileType::Png, o));
  EXPECT_NE(dynamic_cast<DataScaleObject*>(g.graph->GetChild(kAxisRight)), nullptr);
  EXPECT_TRUE(g.graph->GetAxis(kAxisRight).scale.valid);
  if (const char* keep = std::getenv("TABRIX_KEEP_PNG")) std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(path);
  apply_scale_letters(*g.graph, {"a"});
  EXPECT_EQ(g.A().GetElem(1)->scaleSelect, kAxisLeft);
}

TEST(OptionValues, ColoursAndPositions) {
  ClearError();
  EXPECT_EQ(read_graph_colour({"255", "0", "0"}, 3), 255u);
  EXPECT_EQ(read_graph_colour({"blue"}, 1), 0xFF0000u);
  EXPECT_EQ(read_graph_colour({"@rgb(0, 128, 0)"}, 1), 0x008000u);
  // Written as red, green, blue, but stored with red lowest: FF 80 00 becomes 0x0080FF.
  EXPECT_EQ(read_graph_colour({"#FF8000"}, 1), 0x0080FFu);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(read_graph_colour({"256", "0", "0"}, 3), 0u);
  EXPECT_EQ(ErrorCode(), 833);
  ClearError();
  EXPECT_EQ(read_axis_position("b"), kAxisBottom);
  // An empty position means no axis and is no error; an unknown word also gives no axis but raises
  // 837.
  EXPECT_EQ(read_axis_position(""), kAxisNone);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(read_axis_position("middle"), kAxisNone);
  EXPECT_EQ(ErrorCode(), 837);
  ClearError();
}

}  // namespace

// TEXTDEFAULT sets what new texts take; EXISTING restyles the texts already there.
TEST(TextDefaultProcedure, NewAndExistingTexts) {
  ProcedureGraph p;
  ASSERT_EQ(p.Run(kProcAddText, "t", "Before"), 0);
  ASSERT_EQ(p.Run(kProcTextDefault, "", "textcolor(255, 0, 0) fillcolor(0, 0, 255) font(20)"), 0);
  EXPECT_EQ(p.A().init.textColor, 0x0000FFu);  // r + 256 g + 65536 b
  EXPECT_EQ(p.A().init.textBoxColor, 0xFF0000u);
  // Font heights are negative and in hundredths of a point: 20 × 100 gives -2000.
  EXPECT_EQ(p.A().init.textFont.height, -2000);
  ASSERT_EQ(p.Run(kProcAddText, "b", "After"), 0);
  std::vector<GrTextObject*> texts;
  for (GraphObject* c : p.graph->children)
    if (auto* t = dynamic_cast<GrTextObject*>(c); t && !t->generated) texts.push_back(t);
  ASSERT_EQ(texts.size(), 2u);
  // The default set after this text was added does not reach it. It changes further down, when ex,
  // short for EXISTING, is given.
  EXPECT_EQ(texts[0]->textColor, 0u);
  EXPECT_EQ(texts[1]->textColor, 0x0000FFu);
  ASSERT_NE(texts[1]->GetFont(), nullptr);
  EXPECT_EQ(texts[1]->GetFont()->height, -2000);
  ASSERT_EQ(p.Run(kProcTextDefault, "", "textcolor(0, 128, 0) ex"), 0);
  EXPECT_EQ(texts[0]->textColor, 0x008000u);
  EXPECT_EQ(p.Run(kProcTextDefault, "", "nonsense"), 831);
}

// ADDTEXT's own TEXTCOLOR wins over the default colour, for a text by position or at a point.
TEST(TextDefaultProcedure, AddTextTakesItsOwnColour) {
  ProcedureGraph p;
  ASSERT_EQ(p.Run(kProcTextDefault, "", "textcolor(0, 128, 0)"), 0);
  ASSERT_EQ(p.Run(kProcAddText, "t, textcolor(red)", "Red title"), 0);
  ASSERT_EQ(p.Run(kProcAddText, "1.2, 0.3, textcolor(0, 0, 255)", "Blue note"), 0);
  ASSERT_EQ(p.Run(kProcAddText, "b", "Default"), 0);
  std::map<std::string, std::uint32_t> colourOf;
  for (GraphObject* c : p.graph->children)
    if (auto* t = dynamic_cast<GrTextObject*>(c); t && !t->generated) colourOf[t->text] = t->textColor;
  EXPECT_EQ(colourOf["Red title"], 0x0000FFu);
  EXPECT_EQ(colourOf["Blue note"], 0xFF0000u);
  EXPECT_EQ(colourOf["Default"], 0x008000u);
  // The word textcolor without a value is an error, not a request for the default colour.
  EXPECT_EQ(p.Run(kProcAddText, "t, textcolor", "No colour given"), 831);
}

// Texts the user adds belong to the graph, not to a template: a copy (freeze, spool) keeps them.
TEST(TextDefaultProcedure, AddedTextsTravelWithCopies) {
  ProcedureGraph p;
  ASSERT_EQ(p.Run(kProcAddText, "t", "Title text"), 0);
  ASSERT_EQ(p.Run(kProcAddText, "1, 0.5", "Point text"), 0);
  // The clone belongs to the caller. Both kinds of text, by position and at a point, must be in it
  // in the order they were added.
  std::unique_ptr<GraphObject> copy(p.graph->Clone(nullptr));
  std::vector<std::string> texts;
  for (GraphObject* c : copy->children)
    if (auto* t = dynamic_cast<GrTextObject*>(c); t && !t->generated) texts.push_back(t->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Title text", "Point text"}));
}

// ADDTEXT without a text takes away the texts at that position word, and only those.
TEST(TextDefaultProcedure, AddTextWithoutTextDeletesThoseAtThePosition) {
  ProcedureGraph p;
  ASSERT_EQ(p.Run(kProcAddText, "t", "Top one"), 0);
  ASSERT_EQ(p.Run(kProcAddText, "t", "Top two"), 0);
  ASSERT_EQ(p.Run(kProcAddText, "b", "Bottom"), 0);
  ASSERT_EQ(p.Run(kProcAddText, "1, 0.5", "Point"), 0);
  // Both top texts go in one call. The bottom text and the one at a point stay, and T no longer
  // counts as taken.
  ASSERT_EQ(p.Run(kProcAddText, "t", ""), 0);
  std::vector<std::string> texts;
  for (GraphObject* c : p.graph->children)
    if (auto* t = dynamic_cast<GrTextObject*>(c); t && !t->generated) texts.push_back(t->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Bottom", "Point"}));
  EXPECT_FALSE(p.graph->HasTextAt(Graph::TextPositionCode("T")));
  EXPECT_TRUE(p.graph->HasTextAt(Graph::TextPositionCode("B")));
}

// ADDTEXT's box words and colours: X or LB a large box, SB a small one (winning over a large
// one), FILLCOLOR and FRAMECOLOR over the TEXTDEFAULT box colours, JUST; a bad colour adds nothing.
TEST(TextDefaultProcedure, AddTextBoxAndItsColours) {
  ProcedureGraph p;
  ASSERT_EQ(p.Run(kProcTextDefault, "", "fillcolor(0, 0, 255) framecolor(0, 128, 0)"), 0);
  // Each row gives the options and what the text should end with. Rows without their own colours
  // take the defaults set above, blue fill 0xFF0000 and green frame 0x008000. Justification is 0
  // by default, 1 for r and 2 for c. The colour @rgb(1, 2, 3) becomes 3 × 65536 + 2 × 256 + 1 =
  // 0x030201.
  const struct {
    const char* options;
    const char* text;
    int box;
    std::uint32_t fill, frame;
    int justification;
  } cases[] = {
      {"t", "Plain", GrTextObject::kNoBox, 0xFF0000, 0x008000, 0},
      {"t, x", "Large", GrTextObject::kLargeBox, 0xFF0000, 0x008000, 0},
      {"b, lb, fillcolor(yellow)", "Yellow", GrTextObject::kLargeBox, 0x00FFFF, 0x008000, 0},
      {"1, 0.5, sb, lb, framecolor(255, 0, 0), just(c)", "Small", GrTextObject::kSmallBox, 0xFF0000, 0x0000FF, 2},
      {"l, x, just(r), fillcolor(@rgb(1, 2, 3))", "Right", GrTextObject::kLargeBox, 0x030201, 0x008000, 1},
  };
  for (const auto& c : cases) ASSERT_EQ(p.Run(kProcAddText, c.options, c.text), 0) << c.options << " " << p.detail;
  std::map<std::string, const GrTextObject*> byText;
  for (GraphObject* o : p.graph->children)
    if (auto* t = dynamic_cast<GrTextObject*>(o); t && !t->generated) byText[t->text] = t;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    // Must come before the lookup by index, which would insert a null pointer for a missing text
    // and then follow it.
    ASSERT_TRUE(byText.count(c.text));
    const GrTextObject& t = *byText[c.text];
    EXPECT_EQ(t.boxSize, c.box);
    EXPECT_EQ(t.fillColor, c.fill);
    EXPECT_EQ(t.frameColor, c.frame);
    EXPECT_EQ(t.justification, c.justification);
  }
  const size_t before = p.graph->children.size();
  EXPECT_EQ(p.Run(kProcAddText, "t, x, fillcolor(300, 0, 0)", "Bad fill"), 833);
  EXPECT_EQ(p.Run(kProcAddText, "t, framecolor", "No frame colour"), 831);
  // The options are refused before a text object is added, so the number of children stays the
  // same.
  EXPECT_EQ(p.graph->children.size(), before);
}

// Each procedure takes the words its reader reads; others are refused before it runs.
TEST(GraphProcedureOptions, TablesOfTheProcedures) {
  // The pairs mark the limits of each table. LEGEND refuses three positions and ALIGN takes three
  // but not four, while SETELEM takes a single element number. The signs in -h and +z are accepted
  // for OPTIONS.
  const struct {
    int code;
    std::vector<std::string> words;
    bool accepted;
  } cases[] = {
      {kProcOptions, {"d", "-h", "+z"}, true},      {kProcOptions, {"q"}, false},
      {kProcTemplate, {"t", "bold"}, true},          {kProcTemplate, {"x=1"}, false},
      {kProcLegend, {"off"}, true},                  {kProcLegend, {"1", "2", "3"}, false},
      {kProcAddText, {"t", "font(12)", "x"}, true}, {kProcAddText, {"size=12"}, false},
      {kProcAlign, {"2", "1", "1"}, true},           {kProcAlign, {"2", "1", "1", "1"}, false},
      {kProcMetafile, {"c"}, true},                  {kProcDateLabel, {"a"}, false},
      {kProcSetElem, {"2"}, true},                   {kProcSetElem, {"2", "3"}, false},
  };
  for (const auto& c : cases) {
    ClearError();
    const OptionTable* table = graph_procedure_options(c.code);
    ASSERT_TRUE(table) << c.code;
    CommandOptions options;
    // Fill checks the words against the table and does not run the procedure, so no graph is
    // needed here.
    EXPECT_EQ(options.Fill(c.words, *table, "PROC"), c.accepted) << c.code << " " << c.words.front();
  }
  ClearError();
  // A procedure without an option table gives null, so callers have to check for it before using
  // the result.
  EXPECT_EQ(graph_procedure_options(kProcAnimate), nullptr);
}
