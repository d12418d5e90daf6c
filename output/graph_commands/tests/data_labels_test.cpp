// DATALABEL: the words set the graph's data-label settings, and line graphs draw their point
// labels by them (which points, where, what text, which colour).
#include <gtest/gtest.h>

#include <cstdlib>

#include "output/graph/tests/graph_fixture.h"
#include "output/graph_commands/graph_axis_objects.h"
#include "output/graph_commands/graph_export.h"
#include "output/graph_commands/graph_procedures.h"
#include "platform/canvas/tests/golden.h"

namespace {

const std::string kData = TABRIX_GRAPH_TEST_DATA;

struct DataLabelCase {
  const char* words;
  int pos, mode;
  const char* text;
  int lineColour;
};

TEST(DataLabelProcedure, WordsSetTheLabelSettings) {
  const DataLabelCase cases[] = {
      {"pos(l)", 5, 0, "", 1},
      {"pos(R) point(first)", 6, 1, "", 1},
      {"pos(a) point(LAST)", 7, 2, "", 1},
      {"pos(b) point(all) color(none)", 8, 0, "", 0},
      {"pos(c) color(red)", 22, 0, "", 1},
      {"pos(auto)", 21, 0, "", 1},
      {"pos(zz) point(middle)", 21, 0, "", 1},  // unknown values change nothing
      {"label(\"Value: @YLABEL()\\nat @xlabel()\")", 21, 0, "Value: @YLABEL()\rat @xlabel()", 1},
  };
  for (const DataLabelCase& c : cases) {
    SCOPED_TRACE(c.words);
    RecordedGraph g(kTypeLine);
    g.Add({Column({1, 2})}, {"Y"});
    ASSERT_TRUE(run_graph_procedure(*g.graph, kProcDataLabel, "", c.words));
    const GrAttributes& a = *g.graph->GetAttributes();
    EXPECT_EQ(a.labelPos, c.pos);
    EXPECT_EQ(a.labelMode, c.mode);
    EXPECT_EQ(a.labelString, c.text);
    EXPECT_EQ(a.labelUseLineColor, c.lineColour);
  }
}

TEST(DataLabelProcedure, UnknownWordIsAnErrorNamingIt) {
  RecordedGraph g(kTypeLine);
  g.Add({Column({1, 2})}, {"Y"});
  EXPECT_FALSE(run_graph_procedure(*g.graph, kProcDataLabel, "", "pos(l) size(3)"));
  EXPECT_EQ(ErrorCode(), 846);
  EXPECT_EQ(g.graph->GetAttributes()->labelPos, 5);  // words before the bad one hold
  ClearError();
}

// Y = 1, 3, 2, 4 at a, b, c, d, drawn with symbols and labels (symbol kind 13).
struct LabelledGraph : RecordedGraph {
  LabelledGraph() : RecordedGraph(kTypeLine) {
    install_graph_axes();  // the drawing has the program's axes, whichever test runs first
    graph->GetAttributes()->legend.attr = 0;
    GraphLayer* layer = Add({Column({1, 3, 2, 4})}, {"Y"});
    layer->CreateLocalObsLabels() = {"a", "b", "c", "d"};
    layer->StyleOf(0)->symbol = 13;
  }
};

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(DataLabelDrawing, PointModeAndTextChooseWhatIsDrawn) {
  LabelledGraph all;
  const std::string every = all.Draw();
  for (const char* label : {"\"a\"", "\"b\"", "\"c\"", "\"d\""}) EXPECT_EQ(count_of(every, label), 1u) << label;

  LabelledGraph last;
  ASSERT_TRUE(run_graph_procedure(*last.graph, kProcDataLabel, "", "point(last) label(\"@ylabel() at @XLABEL()\")"));
  const std::string drawn = last.Draw();
  EXPECT_EQ(count_of(drawn, "\"4 at d\""), 1u);
  EXPECT_EQ(count_of(drawn, " at "), 1u);

  LabelledGraph first;
  ASSERT_TRUE(run_graph_procedure(*first.graph, kProcDataLabel, "", "point(first) label(@legend(): @ylabel())"));
  EXPECT_EQ(count_of(first.Draw(), "\"Y: 1\""), 1u);
}

// Labels left of the points in black, one recorded drawing; a PNG of it for the eye when
// TABRIX_DATA_LABEL_PNG names a file.
TEST(DataLabelDrawing, LeftOfThePointsInBlack) {
  LabelledGraph g;
  g.graph->Layer(0)->StyleOf(0)->lineColor = 0x0000FF;
  ASSERT_TRUE(run_graph_procedure(*g.graph, kProcDataLabel, "", "pos(l) color(none)"));
  canvas::golden::ExpectMatchesGolden(kData, "data_labels_left.txt", g.Draw());
  if (const char* png = std::getenv("TABRIX_DATA_LABEL_PNG")) {
    EXPECT_TRUE(export_graph(*g.graph, png, GraphFileType::Png, GraphExportOptions{}));
  }
}

}  // namespace
