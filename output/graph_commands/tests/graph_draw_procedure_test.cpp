/*
 * Checks the draw procedures, which add shaded bands and straight lines to a finished graph, and
 * the procedure that sets their defaults. Each test builds a quarterly graph, runs a procedure
 * with an option text and a position text, then reads the resulting objects from the graph's
 * children. Positions on the bottom axis are dates turned into observation indexes from 0, while
 * those on the left and right axes are plain values. A replaceable function that turns a sample's
 * text into periods is faked for one test.
 */
#include "output/graph_commands/graph_draw_procedure.h"

#include <gtest/gtest.h>

#include "core/base/date_pair.h"
#include "core/errors/error_state.h"
#include "output/graph/core/graph.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph/objects/shade_line_obj.h"
#include "output/graph_commands/graph_from_data.h"
#include "output/graph_commands/graph_procedures.h"

namespace {

// A quarterly line graph of 2001Q1-2004Q4 (16 observations), one or several panels.
struct DatedGraph {
  // Both dates are the first day of a quarter, so the range holds 16 quarters, one for each value
  // in a column. Bit 36 of the type word asks for a panel per series. The sample is passed on as a
  // bare pointer, so the fixture owns it, and declaring it before the graph means it is destroyed
  // after it.
  explicit DatedGraph(bool multiple = false) {
    ClearError();
    FreqSpec spec;
    int end = 0;
    EXPECT_TRUE(spec.Parse("Q", 1, &end, nullptr, 0, true, 0));
    DatePair a(0, 0), b(0, 0);
    date_from_ymd(a, 2001, 1, 1, false);
    date_from_ymd(b, 2004, 10, 1, false);
    quarters = std::make_unique<vsample>(spec, a, b);
    GraphSourceData data;
    data.columns = {std::vector<double>(16, 1.0), std::vector<double>(16, 2.0)};
    data.names = {"A", "B"};
    data.sample = quarters.get();
    GraphCommandSettings settings;
    graph = build_graph_from_data(multiple ? 0x10 | (1ULL << 36) : 0x10, settings, data);
  }
  // Returns the error code and leaves the state clear, so one test can run several procedures and
  // judge each alone.
  int Run(int code, const std::string& options, const std::string& text) {
    ClearError();
    run_graph_procedure(*graph, code, options, text);
    const int e = ErrorCode();
    ClearError();
    return e;
  }
  // Objects come in child order, so a newly drawn one is last. The graph still owns them. It takes
  // the graph as a parameter so that it can look into a single panel too.
  static std::vector<ShadeLineObj*> Objects(Graph& g) {
    std::vector<ShadeLineObj*> out;
    for (GraphObject* c : g.children)
      if (c && c->GetKind() == kKindShadeLine) out.push_back(static_cast<ShadeLineObj*>(c));
    return out;
  }
  std::unique_ptr<vsample> quarters;
  std::unique_ptr<Graph> graph;
};

// Dates are read in pairs, so four of them make two shades. Counting quarters from 2001Q1 as 0,
// 2002q1 is 4 and 2002q4 is 7, both ends included.
TEST(DrawProcedure, ShadeAndLineOnTheDateAxis) {
  DatedGraph g;
  ASSERT_EQ(g.Run(kProcDraw, "shade, bottom", "2002q1 2002q4 2004q1 2004q2"), 0);
  auto objs = DatedGraph::Objects(*g.graph);
  ASSERT_EQ(objs.size(), 2u);
  EXPECT_EQ(objs[0]->low, 4);
  EXPECT_EQ(objs[0]->high, 7);
  EXPECT_FALSE(objs[0]->IsLine());
  EXPECT_EQ(objs[0]->colour, g.graph->GetAttributes()->init.drawShadeColor);
  EXPECT_EQ(objs[1]->low, 12);
  EXPECT_EQ(objs[1]->high, 13);
  ASSERT_EQ(g.Run(kProcDraw, "line, bottom, color(red), width(2), top", "2003q3"), 0);
  objs = DatedGraph::Objects(*g.graph);
  ASSERT_EQ(objs.size(), 3u);
  EXPECT_TRUE(objs[2]->IsLine());
  EXPECT_EQ(objs[2]->low, 10);
  // Red is held in the lowest byte of the colour.
  EXPECT_EQ(objs[2]->colour, 0x0000FFu);
  EXPECT_FLOAT_EQ(objs[2]->width, static_cast<float>(WidthPoints(WidthCode(2))));
  EXPECT_TRUE(objs[2]->displayOption & kDisplayOnTop);
  // A date that does not read raises an error and adds nothing.
  EXPECT_NE(g.Run(kProcDraw, "line, bottom", "nonsense"), 0);
  EXPECT_EQ(DatedGraph::Objects(*g.graph).size(), 3u);
}

// A sample named "REC" holds two runs; one text gives no periods; any other names no sample.
bool FakeSamplePeriods(const std::string& text, std::vector<std::pair<std::string, std::string>>* periods) {
  // Returning false has two meanings: without an error the caller goes on to read the text as date
  // pairs, with an error it draws nothing.
  if (text == "2004q1 2004q2") return false;  // as on a panel page: the dates are read in pairs
  if (text != "rec") {
    SetError(41);
    return false;
  }
  periods->emplace_back("2001q2", "2001q3");
  periods->emplace_back("2003q1", "2003q1");
  return true;
}

TEST(DrawProcedure, ShadesThePeriodsOfASample) {
  DatedGraph g;
  // The function is set for the whole program, so it is put back to null below, before the checks,
  // or later tests would use the fake.
  set_graph_sample_periods(&FakeSamplePeriods);
  EXPECT_EQ(g.Run(kProcDraw, "shade, bottom", "rec"), 0);
  // A text that names no sample draws nothing and leaves no error; value axes still read pairs.
  EXPECT_EQ(g.Run(kProcDraw, "shade, bottom", "2002q1 2002q4 if x > 0"), 0);
  EXPECT_EQ(g.Run(kProcDraw, "shade, left", "1 1.5"), 0);
  EXPECT_EQ(g.Run(kProcDraw, "shade, bottom", "2004q1 2004q2"), 0);
  set_graph_sample_periods(nullptr);
  auto objs = DatedGraph::Objects(*g.graph);
  // "rec" gives two shades, the value pair one and the date pair one; the text with the condition
  // gives none. The runs of "rec" land on indexes 1 to 2 and 8 to 8.
  ASSERT_EQ(objs.size(), 4u);
  EXPECT_EQ(objs[3]->low, 12);
  EXPECT_EQ(objs[3]->high, 13);
  EXPECT_EQ(objs[0]->low, 1);
  EXPECT_EQ(objs[0]->high, 2);
  EXPECT_EQ(objs[1]->low, 8);
  EXPECT_EQ(objs[1]->high, 8);
  EXPECT_EQ(objs[2]->high, 1.5);
}

TEST(DrawProcedure, ValueAxisPositionsAreExpressions) {
  DatedGraph g;
  // Expressions need the program's evaluator; a number reads without it.
  ASSERT_EQ(g.Run(kProcDraw, "dashline, left, rgb(300, 128, x)", "2"), 0);
  auto objs = DatedGraph::Objects(*g.graph);
  ASSERT_EQ(objs.size(), 1u);
  EXPECT_EQ(objs[0]->scale, kAxisLeft);
  EXPECT_DOUBLE_EQ(objs[0]->low, 2);
  EXPECT_EQ(objs[0]->pattern, 1);             // dashed
  EXPECT_EQ(objs[0]->colour, 255u | 128u << 8);  // red clamped, blue not a number
  // The ends are given in reverse and must be stored in ascending order.
  ASSERT_EQ(g.Run(kProcDraw, "shade, right", "3 1"), 0);
  objs = DatedGraph::Objects(*g.graph);
  ASSERT_EQ(objs.size(), 2u);
  EXPECT_DOUBLE_EQ(objs[1]->low, 1);
  EXPECT_DOUBLE_EQ(objs[1]->high, 3);
}

// "top" is a display option and not an axis here, so "line, top" has no axis to draw on. Neither
// this nor an empty position raises an error.
TEST(DrawProcedure, UnknownKindOrAxisDoesNothing) {
  DatedGraph g;
  for (const char* options : {"line, top", "arrow, left", "line", ""}) {
    EXPECT_EQ(g.Run(kProcDraw, options, "2"), 0) << options;
  }
  EXPECT_EQ(g.Run(kProcDraw, "line, left", ""), 0);
  EXPECT_TRUE(DatedGraph::Objects(*g.graph).empty());
}

// Drawing on the parent graph reaches its panels, each getting its own line at 2002q2, index 5.
TEST(DrawProcedure, EveryPanelOfAMultipleGraph) {
  DatedGraph g(true);
  ASSERT_TRUE(g.graph->IsMultiple());
  ASSERT_EQ(g.Run(kProcDraw, "line, bottom", "2002q2"), 0);
  int panels = 0;
  for (GraphObject* c : g.graph->children) {
    Graph* sub = GraphObject::AsGraph(c);
    // Children that are not graphs are skipped. The panel count checked after the loop keeps the
    // test from passing when no panel was found.
    if (!sub) continue;
    ++panels;
    const auto objs = DatedGraph::Objects(*sub);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->low, 5);
  }
  EXPECT_EQ(panels, 2);
}

TEST(DrawDefaultProcedure, NewAndExistingLinesTakeTheDefaults) {
  DatedGraph g;
  ASSERT_EQ(g.Run(kProcDraw, "line, left", "1"), 0);
  // "existing" applies the new defaults to the line already drawn; the shade added afterwards
  // takes its own default.
  ASSERT_EQ(g.Run(kProcDrawDefault, "", "linecolor(green) shadecolor(blue) pattern(dash2) existing"), 0);
  const auto& init = g.graph->GetAttributes()->init;
  EXPECT_EQ(init.linePattern, 2);
  const auto objs = DatedGraph::Objects(*g.graph);
  ASSERT_EQ(objs.size(), 1u);
  EXPECT_EQ(objs[0]->colour, init.lineColor);
  EXPECT_EQ(objs[0]->pattern, 2);
  ASSERT_EQ(g.Run(kProcDraw, "shade, left", "0 1"), 0);
  EXPECT_EQ(DatedGraph::Objects(*g.graph).back()->colour, init.drawShadeColor);
  // The two defaults must differ, or the colour checks above could not tell a line's default from
  // a shade's.
  EXPECT_NE(init.drawShadeColor, init.lineColor);
}

}  // namespace
