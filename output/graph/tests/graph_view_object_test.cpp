// Graphs as view objects: DISPLAY of a graph object gives a copy owned by the display, and a
// graph prints as a picture of the print target.
#include <gtest/gtest.h>

#include <memory>

#include "core/objects/tests/view_test_support.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/layer_type_codes.h"

namespace {

class GraphViewObjectTest : public DisplayFixture {
protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    graph = Place(new Graph(kTypeLine, nullptr, nullptr), "GR");
  }
  Graph* graph = nullptr;
};

TEST_F(GraphViewObjectTest, DisplayGivesACopyWithTheDisplayBar) {
  std::unique_ptr<Graph> copy = Display<Graph>("gr");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), graph);
  EXPECT_EQ(&display_button_bar(), copy->AssignedButtonBar());
}

TEST_F(GraphViewObjectTest, PrintsAsAPictureOfTheTarget) {
  RecordingPrintTarget target;
  graph->PrintOrRedirect(&target);
  ASSERT_EQ(target.pictures.size(), 1u);
  EXPECT_EQ(target.pictures[0], graph);
  EXPECT_TRUE(target.lines.empty());
  std::unique_ptr<nobject> frozen(graph->FreezeView());
  EXPECT_NE(dynamic_cast<Graph*>(frozen.get()), nullptr);
}

}  // namespace
