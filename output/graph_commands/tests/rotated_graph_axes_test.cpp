// A rotated bar graph with its axis objects: the value scale along the bottom, the observation
// labels level down the left side, each beside its bar.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/error_state.h"
#include "core/base/freq_spec.h"
#include "data/sample/calendar_base.h"
#include "output/graph/core/graph.h"
#include "output/graph/tests/graph_fixture.h"
#include "output/graph_commands/graph_axis_objects.h"
#include "output/graph_commands/graph_command_options.h"
#include "output/graph_commands/graph_dc.h"
#include "output/graph_commands/graph_from_data.h"
#include "platform/canvas/tests/golden.h"

namespace {

const std::string kData = TABRIX_GRAPH_TEST_DATA;

// Annual 2001-2006, one bar series, built as the BAR(ROTATE) command builds it and drawn into
// the recording canvas of the graph tests.
struct RotatedBars : RecordedGraph {
  RotatedBars() : RecordedGraph(kTypeBar) {
    install_graph_axes();
    FreqSpec annual;
    int end = 0;
    EXPECT_TRUE(annual.Parse("A", 1, &end, nullptr, 0, true, 0));
    DatePair first(0, 0), last(0, 0);
    date_from_ymd(first, 2001, 1, 1, false);
    date_from_ymd(last, 2006, 1, 1, false);
    sample = std::make_unique<vsample>(annual, first, last);
    GraphSourceData data;
    data.columns = {{1, 2, 3, 4, 5, 6}};
    data.names = {"Y"};
    data.sample = sample.get();
    graph = build_graph_from_data(kTypeBar | kGraphRotated, GraphCommandSettings{}, data);
    EXPECT_NE(graph, nullptr);
  }
  std::unique_ptr<vsample> sample;
};

TEST(RotatedGraphAxes, ValuesAtTheBottomObservationsOnTheLeft) {
  RotatedBars g;
  ASSERT_NE(g.graph, nullptr);
  const std::string drawn = g.Draw();
  canvas::golden::ExpectMatchesGolden(kData, "bar_rotated_axes.txt", drawn);
  ASSERT_TRUE(GraphIsXYType(*g.graph));
  EXPECT_NE(dynamic_cast<DataScaleObject*>(g.graph->GetChild(kAxisBottom)), nullptr);
  EXPECT_EQ(g.graph->GetChild(kAxisLeft), nullptr);
  auto* scale = dynamic_cast<TimeScaleObject*>(g.graph->GetChild(kPlaceDateScale));
  ASSERT_NE(scale, nullptr);
  std::vector<CalendarTick> ticks;
  std::vector<CalendarLabel> labels;
  scale->Calendar().Collect(g.dc, &ticks, &labels);
  ASSERT_EQ(labels.size(), 6u);
  const DeviceRect frame = g.graph->frameRect;
  for (const CalendarLabel& l : labels) {
    // Centred on its observation's row, which runs down from the top.
    EXPECT_NEAR(l.centre, g.graph->GetObsAxis().Position(l.obs), 1) << l.text;
    EXPECT_GT(l.centre, frame.top);
    EXPECT_LT(l.centre, frame.bottom);
  }
  // The text of every label ends left of the frame, on the row of its observation.
  std::istringstream in(drawn);
  int found = 0;
  for (std::string line; std::getline(in, line);) {
    for (const CalendarLabel& l : labels) {
      const std::string quoted = "\"" + l.text + "\"";
      if (line.rfind("text ", 0) != 0 || line.find(quoted) == std::string::npos) continue;
      std::istringstream f(line.substr(5));
      int x = 0, y = 0;
      f >> x >> y;
      EXPECT_LT(x + g.dc.TextWidth(l.text), frame.left) << line;
      EXPECT_LT(y, l.centre) << line;
      ++found;
    }
  }
  EXPECT_EQ(found, 6) << drawn;
}

}  // namespace
