// How far a graph with its axis objects reaches beyond its frame on each side.
#include <gtest/gtest.h>

#include <memory>

#include "output/graph/tests/graph_fixture.h"
#include "output/graph_commands/graph_axis_objects.h"
#include "output/graph_commands/graph_command_options.h"
#include "output/graph_commands/graph_from_data.h"
#include "output/graph_commands/tests/axis_test_support.h"

namespace {

TEST(GraphExtents, ValueAxesReachOutOnTheirSides) {
  RecordedGraph g(kTypeScatter);
  install_graph_axes();
  g.graph->GetAttributes()->legend.attr = 0;
  g.Add({Column({0, 5, 10}), Column({1, 20, 300})}, {"X", "Y"});
  g.Draw();
  Graph& graph = *g.graph;
  const GraphObject* left = graph.GetChild(kAxisLeft);
  const GraphObject* bottom = graph.GetChild(kAxisBottom);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(bottom, nullptr);
  ASSERT_LT(left->x, 0);
  EXPECT_EQ(graph.AxisObjectsExtent(kAxisLeft), -left->x);
  EXPECT_EQ(graph.AxisObjectsExtent(kAxisBottom), bottom->y + bottom->h - graph.h);
  EXPECT_GT(graph.AxisObjectsExtent(kAxisBottom), 0);
  // No axis object on the right or at the top.
  EXPECT_EQ(graph.AxisObjectsExtent(kAxisRight), 0);
  EXPECT_EQ(graph.AxisObjectsExtent(kAxisTop), 0);
  EXPECT_EQ(graph.OuterExtent(kAxisLeft), left->x);
  EXPECT_EQ(graph.OuterExtent(kAxisRight), graph.w);
  EXPECT_EQ(graph.OuterExtent(kAxisBottom), bottom->y + bottom->h);
  EXPECT_EQ(graph.SideExtent(kAxisRight), graph.w);
  const int bottomReach = graph.SideExtent(kAxisBottom);
  EXPECT_EQ(bottomReach, bottom->y + bottom->h);
  // A text placed at the bottom adds 0.38 inch.
  graph.AddText("note", "b", 0, 0, 0, 1);
  EXPECT_EQ(graph.SideExtent(kAxisBottom), bottomReach + 38 * 72);
}

// The date axis counts at the bottom of an upright graph and on the left of a rotated one.
TEST(GraphExtents, DateAxisCountsOnTheObservationSide) {
  for (bool rotated : {false, true}) {
    SCOPED_TRACE(rotated);
    RecordedGraph g(kTypeBar);
    install_graph_axes();
    const std::unique_ptr<vsample> sample = dated_sample("A", 2001, 1, 2005, 1);
    GraphSourceData data;
    data.columns = {{1, 2, 3, 4, 5}};
    data.names = {"Y"};
    data.sample = sample.get();
    g.graph = build_graph_from_data(kTypeBar | (rotated ? kGraphRotated : 0), GraphCommandSettings{}, data);
    ASSERT_NE(g.graph, nullptr);
    g.Draw();
    const Graph& graph = *g.graph;
    const GraphObject* dates = graph.GetChild(kPlaceDateScale);
    ASSERT_NE(dates, nullptr);
    if (rotated) {
      // No value axis on the left: the observation labels are all that reach out there.
      ASSERT_EQ(graph.GetChild(kAxisLeft), nullptr);
      EXPECT_EQ(graph.AxisObjectsExtent(kAxisLeft), dates->w);
      const GraphObject* values = graph.GetChild(kAxisBottom);
      ASSERT_NE(values, nullptr);
      EXPECT_EQ(graph.AxisObjectsExtent(kAxisBottom), values->y + values->h - graph.h);
    } else {
      EXPECT_EQ(graph.AxisObjectsExtent(kAxisBottom), dates->h);
      EXPECT_EQ(graph.AxisObjectsExtent(kAxisLeft), -graph.GetChild(kAxisLeft)->x);
    }
    EXPECT_GT(graph.AxisObjectsExtent(rotated ? kAxisLeft : kAxisBottom), 0);
  }
}

TEST(GraphExtents, MultipleGraphSpansItsSubGraphs) {
  RecordedGraph view(kTypeLine);
  install_graph_axes();
  GraphData data;
  data.columns = {Column({1, 2, 3}), Column({3, 1, 2})};
  data.names = {"A", "B"};
  std::unique_ptr<Graph> multiple(Graph::MakeMultiple(kTypeLine, data, nullptr, true));
  ASSERT_NE(multiple, nullptr);
  view.graph = std::move(multiple);
  view.Draw();
  const Graph& graph = *view.graph;
  EXPECT_EQ(graph.AxisObjectsExtent(kAxisLeft), 0);
  int subs = 0;
  for (const GraphObject* c : graph.children) {
    const Graph* sub = GraphObject::AsGraph(c);
    if (!sub || !sub->visible) continue;
    ++subs;
    EXPECT_LE(graph.OuterExtent(kAxisLeft), sub->x + sub->OuterExtent(kAxisLeft));
    EXPECT_GE(graph.OuterExtent(kAxisRight), sub->x + sub->w);
    EXPECT_GE(graph.OuterExtent(kAxisBottom), sub->y + sub->h);
    // The sub-graph's own left axis reaches beyond its frame.
    EXPECT_LT(sub->OuterExtent(kAxisLeft), 0);
  }
  EXPECT_EQ(subs, 2);
}

}  // namespace
