// A rotated bar graph with its axis objects: the value scale along the bottom, the observation
// labels level down the left side, each beside its bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/base/freq_spec.h"
#include "data/workfile/sample/calendar_base.h"
#include "output/graph/core/graph.h"
#include "output/graph/tests/graph_fixture.h"
#include "output/graph_commands/axis_label_geometry.h"
#include "output/graph_commands/graph_axis_objects.h"
#include "output/graph_commands/graph_command_options.h"
#include "output/graph/render/graph_dc.h"
#include "output/graph_commands/graph_from_data.h"
#include "output/graph_commands/tests/axis_test_support.h"
#include "platform/canvas/tests/golden.h"

namespace {

const std::string kData = TABRIX_GRAPH_TEST_DATA;

// One bar series 1, 2, … over annual years from 2001 (or quarters from 2001Q1), built as the
// BAR(ROTATE) command builds it and drawn into the recording canvas of the graph tests.
struct RotatedBars : RecordedGraph {
  explicit RotatedBars(int count = 6, const char* frequency = "A") : RecordedGraph(kTypeBar) {
    install_graph_axes();
    const bool quarters = std::string(frequency) == "Q";
    sample = dated_sample(frequency, 2001, 1, quarters ? 2001 + (count - 1) / 4 : 2000 + count,
                          quarters ? (count - 1) % 4 * 3 + 1 : 1);
    GraphSourceData data;
    data.columns = {{}};
    for (int i = 1; i <= count; ++i) data.columns[0].push_back(i);
    data.names = {"Y"};
    data.sample = sample.get();
    graph = build_graph_from_data(kTypeBar | kGraphRotated, GraphCommandSettings{}, data);
    EXPECT_NE(graph, nullptr);
  }
  std::unique_ptr<vsample> sample;
};

std::vector<CalendarLabel> labels_of(RotatedBars& g) {
  auto* scale = dynamic_cast<TimeScaleObject*>(g.graph->GetChild(kPlaceDateScale));
  EXPECT_NE(scale, nullptr);
  std::vector<CalendarTick> ticks;
  std::vector<CalendarLabel> labels;
  if (scale) scale->Calendar().Collect(g.dc, &ticks, &labels);
  return labels;
}

TEST(RotatedGraphAxes, ValuesAtTheBottomObservationsOnTheLeft) {
  RotatedBars g;
  ASSERT_NE(g.graph, nullptr);
  const std::string drawn = g.Draw();
  canvas::golden::ExpectMatchesGolden(kData, "bar_rotated_axes.txt", drawn);
  ASSERT_TRUE(GraphIsXYType(*g.graph));
  EXPECT_NE(dynamic_cast<DataScaleObject*>(g.graph->GetChild(kAxisBottom)), nullptr);
  EXPECT_EQ(g.graph->GetChild(kAxisLeft), nullptr);
  const std::vector<CalendarLabel> labels = labels_of(g);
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

// Level labels beside the turned axis take one line of room along it whatever their length, so
// years are written in full wherever one label fits in a row.
TEST(RotatedGraphAxes, YearsInFullWhenTheyFit) {
  for (int years : {6, 8, 12}) {
    RotatedBars g(years);
    g.Draw();
    const std::vector<CalendarLabel> labels = labels_of(g);
    ASSERT_EQ(labels.size(), static_cast<size_t>(years));
    EXPECT_EQ(labels.front().text, "2001");
    EXPECT_EQ(labels.back().text, std::to_string(2000 + years));
  }
}

// ANGLE on the observation axis of a rotated graph: the labels are slanted (drawn at the
// negated angle on the left), each wholly left of the frame, inside the picture, one per row.
TEST(RotatedGraphAxes, AngledLabelsOnTheTurnedAxis) {
  for (int code : {4, 1, 10}) {
    SCOPED_TRACE(code);
    RotatedBars g(8);
    g.graph->GetAxis(kAxisLeft).angleSpec = static_cast<std::uint8_t>(code);
    const std::string drawn = g.Draw();
    if (code == 4) canvas::golden::ExpectMatchesGolden(kData, "bar_rotated_angled.txt", drawn);
    const DeviceRect frame = g.graph->frameRect;
    const int angle = -LabelAngleDegrees(code);
    int years = 0, lastBottom = -1000;
    for (const TextCall& t : recorded_texts(drawn)) {
      if (t.x >= frame.left || t.y > frame.bottom) continue;  // the value axis and the legend
      ++years;
      EXPECT_EQ(t.angle, angle) << t.text;
      const double a = angle * 3.14159265358979 / 180, w = g.dc.TextWidth(t.text), h = g.dc.lineHeight();
      double right = -1e9, top = 1e9, bottom = -1e9, left = 1e9;
      for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {w * std::cos(a), -w * std::sin(a)},
                                   {h * std::sin(a), h * std::cos(a)},
                                   {w * std::cos(a) + h * std::sin(a), -w * std::sin(a) + h * std::cos(a)}}) {
        right = std::max(right, t.x + dx);
        left = std::min(left, t.x + dx);
        top = std::min(top, t.y + dy);
        bottom = std::max(bottom, t.y + dy);
      }
      EXPECT_LT(right, frame.left) << t.text;
      EXPECT_GE(left, 0) << t.text;
      EXPECT_GE(top, 0) << t.text;
      // Level and slanted labels come one below the other.
      if (code != 1) {
        EXPECT_GT(top, lastBottom - h) << t.text;
      }
      lastBottom = static_cast<int>(bottom);
    }
    EXPECT_EQ(years, 8) << drawn;
  }
}

// Sixteen quarters turned, two label rows: the quarters level beside the frame and the years,
// turned to run down the axis, in a column beyond them, each centred on its four quarters.
TEST(RotatedGraphAxes, QuartersBesideYearsWhenTurned) {
  RotatedBars g(16, "Q");
  g.graph->GetAttributes()->dates.axisAttr |= 0x40;  // DUALLEVEL
  const std::string drawn = g.Draw();
  const std::vector<CalendarLabel> labels = labels_of(g);
  ASSERT_FALSE(labels.empty());
  int quarterLeft = 1 << 20, years = 0;
  for (const TextCall& t : recorded_texts(drawn)) {
    if (t.text == "I" || t.text == "II" || t.text == "III" || t.text == "IV") {
      EXPECT_EQ(t.angle, 0);
      quarterLeft = std::min(quarterLeft, t.x);
    }
  }
  for (const TextCall& t : recorded_texts(drawn)) {
    if (t.text.size() != 4 || t.text[0] != '2') continue;
    ++years;
    // Turned clockwise, the line's top faces the frame: it spans x - line height .. x.
    EXPECT_EQ(t.angle, -90) << t.text;
    EXPECT_LE(t.x, quarterLeft - 2) << t.text;
    const int year = std::stoi(t.text) - 2001;
    const double firstRow = g.graph->GetObsAxis().Position(4 * year), lastRow = g.graph->GetObsAxis().Position(4 * year + 3);
    EXPECT_NEAR(t.y + g.dc.TextWidth(t.text) / 2.0, (firstRow + lastRow) / 2, 2) << t.text;
  }
  EXPECT_EQ(years, 4) << drawn;
}

}  // namespace
