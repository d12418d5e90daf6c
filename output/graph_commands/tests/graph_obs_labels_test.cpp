// SETOBSLABEL: custom observation labels from words, blanks, numbers and series values.
#include "output/graph_commands/graph_obs_labels.h"

#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/calendar_base.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/layer_type_codes.h"
#include "output/graph_commands/graph_procedures.h"
#include "output/graph_commands/live_graph.h"

namespace {

// A line graph over ten undated observations. The sample is declared before the graph, so it is
// destroyed after it and the pointer given to the graph data stays valid.
struct ObsLabelFixture : ::testing::Test {
  void SetUp() override {
    ClearError();
    graph = std::make_unique<Graph>(kTypeLine, nullptr, nullptr);
    GraphData data;
    data.columns = {std::vector<double>(10, 1.0)};
    data.names = {"Y"};
    data.sample = &rows;
    graph->AddDataLayers(data);
    graph->InitElementDefaults(false, true);
  }
  void TearDown() override {
    // The source of series labels is set for the whole process, so it is taken away again lest the
    // next test find it.
    set_graph_label_series_source(nullptr);
    ClearError();
  }
  vsample rows{10};
  std::unique_ptr<Graph> graph;
};

}  // namespace

TEST_F(ObsLabelFixture, WordsGoToEveryStepFromTheStart) {
  // Start 3 and step 2 put the three words at observations 3, 5 and 7, which are indexes 2, 4 and
  // 6. Observations without a word show their number.
  ASSERT_TRUE(run_graph_procedure(*graph, kProcSetObsLabel, "3, 2", "a b c")) << ErrorCode();
  ASSERT_EQ(graph->obsLabels.size(), 10u);
  EXPECT_EQ(graph->obsLabels[0], "1");  // the date labels of the sample stay elsewhere
  EXPECT_EQ(graph->obsLabels[2], "a");
  EXPECT_EQ(graph->obsLabels[4], "b");
  EXPECT_EQ(graph->obsLabels[6], "c");
  EXPECT_EQ(graph->obsLabels[7], "8");
  // A start past the last observation names the position counted from 1.
  EXPECT_FALSE(graph_setobslabel_procedure(*graph, "11", "x"));
  EXPECT_EQ(ErrorCode(), 831);
  EXPECT_EQ(CurrentErrorState().detail.str(), "11");
}

TEST_F(ObsLabelFixture, ActionsBlankNumbersClear) {
  ASSERT_TRUE(graph_setobslabel_procedure(*graph, "blank", ""));
  EXPECT_EQ(graph->obsLabels, std::vector<std::string>(10));
  // A start without a step puts the word at observation 2; obsnum fills the others with their
  // numbers, replacing the blanks set before.
  ASSERT_TRUE(graph_setobslabel_procedure(*graph, "2, obsnum", "first"));
  EXPECT_EQ(graph->obsLabels[0], "1");
  EXPECT_EQ(graph->obsLabels[1], "first");
  EXPECT_EQ(graph->obsLabels[9], "10");
  ASSERT_TRUE(graph_setobslabel_procedure(*graph, "clear", ""));
  EXPECT_FALSE(graph->HasOwnObsLabels());
  EXPECT_FALSE(graph_setobslabel_procedure(*graph, "nonsense", ""));
  EXPECT_EQ(ErrorCode(), 831);
}

TEST_F(ObsLabelFixture, FixedLabelsNeedAGraphThatDoesNotUpdate) {
  LiveGraph link;
  link.viewWord = "LINE";
  link.seriesText = "y";
  // Manual updating still counts as updating, so fixed labels are refused until the flag is
  // kUpdateOff.
  link.SetUpdateFlags(kUpdateManual, kUpdateOverWorkfileSample);
  set_live_graph(*graph, link);
  EXPECT_FALSE(graph_setobslabel_procedure(*graph, "blank", ""));
  EXPECT_EQ(ErrorCode(), kErrLabelsNeedFrozenGraph);
  ClearError();
  link.SetUpdateFlags(kUpdateOff, 0);
  set_live_graph(*graph, link);
  EXPECT_TRUE(graph_setobslabel_procedure(*graph, "blank", ""));
}

TEST_F(ObsLabelFixture, SeriesValuesAndMultipleGraphs) {
  // No source of series values is set yet, so the request fails with its own code.
  EXPECT_FALSE(graph_setobslabel_procedure(*graph, "series", "lab"));
  EXPECT_EQ(ErrorCode(), kErrSeriesLabels);
  ClearError();
  set_graph_label_series_source([](const std::string& name, const vsample&, int n, std::vector<std::string>* out) {
    out->assign(static_cast<size_t>(n), name);
    return true;
  });
  ASSERT_TRUE(graph_setobslabel_procedure(*graph, "series", "lab"));
  EXPECT_EQ(graph->obsLabels[3], "LAB");
  // A graph with the multiple bit is refused even for blank, which needs no words.
  Graph multiple(kTypeMultipleBit, nullptr, nullptr);
  EXPECT_FALSE(graph_setobslabel_procedure(multiple, "blank", ""));
  EXPECT_EQ(ErrorCode(), kErrObsLabelsOnMultiple);
}
