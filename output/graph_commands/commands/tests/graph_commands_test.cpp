// Graph views, GRAPH, FREEZE of graph views and graph procedures run through the command
// dispatch on an open workfile; shown graphs go to the session host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/errors/error_state.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/recording_command_host.h"
#include "lang/expr/sample_condition_engine.h"
#include "lang/object_commands/object_command_registration.h"
#include "lang/workfile_commands/workfile_command_registration.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_command_options.h"
#include "output/graph_commands/commands/graph_commands.h"
#include "platform/canvas/cairo_canvas.h"
#include "platform/ui/ui_host.h"

namespace {

namespace fs = std::filesystem;

class GraphCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_object_commands();
    register_workfile_commands();
    register_expr_sample_conditions();
    register_graph_commands();
    folder = fs::temp_directory_path() / ("tabrix-graphcmd-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    previous = fs::current_path();
    fs::current_path(folder);
    ClearError();
    ASSERT_EQ(Run("wfcreate q 1990 1999"), 0);
    ASSERT_EQ(Run("series y = 10 + @trend"), 0);
    ASSERT_EQ(Run("series x = 5 + 0.5*@trend^1.2"), 0);
    ASSERT_EQ(Run("group g y x"), 0);
  }
  void TearDown() override {
    SetUiHost(nullptr);
    close_all_workbooks();
    ClearError();
    fs::current_path(previous);
    fs::remove_all(folder);
  }
  int32_t Run(const std::string& line) {
    ClearError();
    session.presented.clear();
    ExecutionHandler handler(context, false);
    run_command(handler, vstring(line));
    return ErrorCode();
  }
  Graph* GraphObject(const char* name) {
    return dynamic_cast<Graph*>(current_workfile()->FindObject(vstring(name), 0, false));
  }
  // The one object the last command presented, with the type of the view it built (0: none).
  std::string Presented() const {
    if (session.presented.size() != 1) return std::to_string(session.presented.size()) + " presentations";
    const RecordingCommandHost::Presentation& p = session.presented.front();
    return p.name + " " + std::to_string(p.typeCode) + " " + std::to_string(p.builtTypeCode) +
           (p.mode == PresentMode::Print ? " printed" : " shown");
  }

  fs::path folder, previous;
  RecordingCommandHost session;
  ExecutionContext context{session};
};

TEST_F(GraphCommandsTest, GraphViewsArePresentedAsTheViewsOfTheirData) {
  const std::string graph = " " + std::to_string(Graph::kObjectType);
  const struct {
    const char* command;
    std::string presented;
  } cases[] = {
      {"do y.line", "Y " + std::to_string(kObjSeries) + graph + " shown"},
      {"show g.scat", "G " + std::to_string(kObjGroup) + graph + " shown"},
      {"print g.scat", "G " + std::to_string(kObjGroup) + graph + " printed"},
      {"line y x", graph + " 0 shown"},  // an untitled graph of its own
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.command), 0) << c.command;
    EXPECT_EQ(Presented(), c.presented) << c.command;
  }
  ASSERT_EQ(Run("do y.line"), 0);
  EXPECT_EQ(session.presented.front().viewCode, graph_view_code("LINE"));
}

TEST_F(GraphCommandsTest, GraphCommandStoresANamedGraph) {
  ASSERT_EQ(Run("graph gr.line(m) y x"), 0);
  Graph* gr = GraphObject("GR");
  ASSERT_NE(gr, nullptr);
  EXPECT_TRUE(gr->IsMultiple());
  EXPECT_EQ(Presented(), "GR " + std::to_string(Graph::kObjectType) + " 0 shown");
  ASSERT_EQ(Run("graph gb.bar y"), 0);
  ASSERT_NE(GraphObject("GB"), nullptr);
  EXPECT_TRUE(GraphObject("GB")->HasType(0x20));
  EXPECT_EQ(Run("graph gq.nosuchview y"), 187);
}

// GRAPH name.MERGE of graphs: one multiple graph of them, a multiple graph giving each of its
// panels, the sources untouched; one graph is copied; series and NEW give a line graph; an empty
// list does nothing; graphs mixed with series are refused.
TEST_F(GraphCommandsTest, MergeAndNewDeclarations) {
  ASSERT_EQ(Run("freeze(g1) g.line"), 0);
  ASSERT_EQ(Run("freeze(g2) g.bar"), 0);
  ASSERT_EQ(Run("freeze(g3) g.line(m)"), 0);
  const struct {
    const char* command;
    const char* name;
    int panels;  // -1: a single graph
  } cases[] = {
      {"graph gw.merge g?", "GW", 4},  // G1, G2 and G3, before any other name of two letters
      {"graph gm.merge g1 g2", "GM", 2},
      {"graph gm3.merge g1 g3", "GM3", 3},
      {"graph gone.merge g2", "GONE", -1},
      {"graph gs.merge y x", "GS", -1},
      {"graph gn.new y x", "GN", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(Run(c.command), 0);
    Graph* made = GraphObject(c.name);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->IsMultiple(), c.panels > 0);
    if (c.panels > 0) EXPECT_EQ(made->CountSubGraphs(), c.panels);
    EXPECT_EQ(Presented(), c.name + (" " + std::to_string(Graph::kObjectType)) + " 0 shown");
  }
  // The copy is a graph of its own, with the source's kind; series become lines.
  EXPECT_NE(GraphObject("GONE"), GraphObject("G2"));
  EXPECT_TRUE(GraphObject("GONE")->HasType(0x20));
  EXPECT_TRUE(GraphObject("GS")->HasType(0x10));
  EXPECT_TRUE(GraphObject("GN")->HasType(0x10));
  EXPECT_EQ(GraphObject("G3")->CountSubGraphs(), 2);
  EXPECT_EQ(Run("graph ge.merge"), 0);
  EXPECT_EQ(GraphObject("GE"), nullptr);
  EXPECT_EQ(Run("graph gx.merge g1 y"), 73);
  EXPECT_EQ(GraphObject("GX"), nullptr);
  // Merging into the name of a source replaces it by the merged graph.
  ASSERT_EQ(Run("graph g1.merge g1 g2"), 0);
  EXPECT_EQ(GraphObject("G1")->CountSubGraphs(), 2);
}

TEST_F(GraphCommandsTest, FreezeOfAGraphViewMakesAGraphObject) {
  ASSERT_EQ(Run("freeze(gf) g.scat"), 0);
  ASSERT_NE(GraphObject("GF"), nullptr);
  EXPECT_EQ(Run("freeze(gf) g.line"), 83);  // an existing name needs mode=overwrite
  ASSERT_EQ(Run("freeze(mode=overwrite, gf) g.line"), 0);
  EXPECT_TRUE(GraphObject("GF")->HasType(0x10));
  // A graph object freezes into a copy of itself.
  ASSERT_EQ(Run("freeze(gcopy) gf"), 0);
  ASSERT_NE(GraphObject("GCOPY"), nullptr);
  EXPECT_NE(GraphObject("GCOPY"), GraphObject("GF"));
  EXPECT_TRUE(GraphObject("GCOPY")->HasType(0x10));
}

TEST_F(GraphCommandsTest, ProceduresOnGraphObjects) {
  ASSERT_EQ(Run("graph gr.line y x"), 0);
  ASSERT_EQ(Run("do gr.axis(l) log"), 0);
  EXPECT_EQ(GraphObject("GR")->GetAxis(kAxisLeft).method, 2);
  ASSERT_EQ(Run("do gr.options gridl"), 0);
  EXPECT_EQ(GraphObject("GR")->GetAxis(kAxisLeft).gridMode, 1);
  EXPECT_EQ(Run("do gr.options foo"), 831);
  ASSERT_EQ(Run("do gr.bar"), 0);  // a graph's own type procedure
  EXPECT_TRUE(GraphObject("GR")->HasType(0x20));
  ASSERT_EQ(Run("do gr.save(t=png, w=3, h=2, d=60) " + (folder / "saved").string()), 0);
  canvas::Image img;
  ASSERT_TRUE(canvas::CairoCanvas::ReadPng((folder / "saved.png").string(), &img));
  EXPECT_EQ(img.width, 180);
  EXPECT_EQ(img.height, 120);
}

TEST_F(GraphCommandsTest, MatrixColumnsAreGraphedAsSeries) {
  auto m = std::make_unique<Matrix>(2, 4);
  for (int r = 0; r < 4; ++r) {
    m->At(r, 0) = r;
    m->At(r, 1) = r * r;
  }
  ASSERT_TRUE(m->PlaceInPage(current_workfile(), vstring("M"), true, true));
  m.release();
  ASSERT_EQ(Run("freeze(gm) m.line"), 0);
  ASSERT_NE(GraphObject("GM"), nullptr);
  EXPECT_EQ(GraphObject("GM")->Layer(0)->columns, 2);
  EXPECT_EQ(GraphObject("GM")->Layer(0)->rows, 4);
}

TEST_F(GraphCommandsTest, DualScalesByLetter) {
  ASSERT_EQ(Run("graph gd.line(d) y x"), 0);
  EXPECT_EQ(GraphObject("GD")->GetAttributes()->GetElem(1)->scaleSelect, kAxisRight);
}

TEST_F(GraphCommandsTest, OptionErrorsStopTheCommand) {
  EXPECT_EQ(Run("do y.line(contract=foo)"), 1775);
  EXPECT_EQ(Run("do y.scat"), 1767);
  EXPECT_TRUE(session.presented.empty());
}

}  // namespace
