// Value axes as drawn: tick labels outside the frame at any angle on each side, labels left out
// where they would collide (their ticks drawn short), the 64-tick cap, grid divisions and the
// zero line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "output/graph/tests/graph_fixture.h"
#include "output/graph_commands/axis_label_geometry.h"
#include "output/graph_commands/graph_axis_objects.h"
#include "output/graph_commands/graph_export.h"
#include "output/graph_commands/tests/axis_test_support.h"
#include "platform/canvas/tests/golden.h"

namespace {

const std::string kData = TABRIX_GRAPH_TEST_DATA;

// A scatter of Y (0..10) against X (0..10 times xScale), with the axes of the program. top puts
// X on the top axis, right puts Y on the right one.
struct ScatterGraph : RecordedGraph {
  explicit ScatterGraph(bool top = false, bool right = false, double xScale = 1) : RecordedGraph(kTypeScatter) {
    install_graph_axes();
    graph->GetAttributes()->legend.attr = 0;
    std::vector<double> x;
    for (double v : {0, 2, 4, 6, 8, 10}) x.push_back(v * xScale);
    Add({x, Column({0, 3, 1, 8, 5, 10})}, {"X", "Y"});
    if (top) graph->GetAttributes()->GetElem(0, true)->scaleSelect = kAxisTop;
    if (right) graph->GetAttributes()->GetElem(1, true)->scaleSelect = kAxisRight;
  }
  GrAxisAttr& Axis(int side) { return graph->GetAttributes()->axes[side]; }
  const DataScaleObject* Scale(int side) { return dynamic_cast<const DataScaleObject*>(graph->GetChild(side)); }
};

// The corners of a recorded text: along the text by its width, down it by its line.
std::vector<std::pair<double, double>> corners_of(const TextCall& t) {
  const double a = t.angle * std::numbers::pi / 180, w = 0.6 * t.size * t.text.size(), h = t.size;
  const double dx = std::cos(a), dy = -std::sin(a), nx = std::sin(a), ny = std::cos(a);
  return {{t.x, t.y}, {t.x + w * dx, t.y + w * dy}, {t.x + h * nx, t.y + h * ny},
          {t.x + w * dx + h * nx, t.y + w * dy + h * ny}};
}

// The side of the frame a text lies wholly beyond, or -1 when it touches the frame.
int side_beyond(const TextCall& t, const DeviceRect& f) {
  bool left = true, right = true, bottom = true, top = true;
  for (const auto& [x, y] : corners_of(t)) {
    left = left && x < f.left;
    right = right && x > f.right;
    bottom = bottom && y > f.bottom;
    top = top && y < f.top;
  }
  return left ? kAxisLeft : right ? kAxisRight : bottom ? kAxisBottom : top ? kAxisTop : -1;
}

// Two texts of one angle overlap when each one's origin falls inside the other's band.
bool overlap(const TextCall& a, const TextCall& b) {
  const double t = a.angle * std::numbers::pi / 180;
  const double ex = b.x - a.x, ey = b.y - a.y;
  const double u = ex * std::cos(t) - ey * std::sin(t), v = ex * std::sin(t) + ey * std::cos(t);
  const double wa = 0.6 * a.size * a.text.size(), wb = 0.6 * b.size * b.text.size();
  return u > -wb + 0.5 && u < wa - 0.5 && std::abs(v) < a.size - 0.5;
}

bool is_number(const std::string& s) { return !s.empty() && s.find_first_of("0123456789") != std::string::npos; }

// Every side of the frame with labels at every angle: each tick label lies wholly outside the
// frame on its axis's side, inside the picture, and clear of its neighbours.
TEST(NumericAxisDrawing, AngledLabelsStayOutsideTheFrameOnEverySide) {
  const struct {
    bool topRight;
    int code;
    const char* golden;
  } cases[] = {
      {false, 4, "axis_angled_bottom_left.txt"}, {true, 4, "axis_angled_top_right.txt"},
      {false, 1, nullptr}, {true, 1, nullptr}, {false, 10, nullptr}, {true, 10, nullptr},
      {false, 13, nullptr}, {true, 13, nullptr}, {false, 7, nullptr}, {true, 7, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << (c.topRight ? " top/right" : " bottom/left"));
    ScatterGraph g(c.topRight, c.topRight);
    const int across = c.topRight ? kAxisTop : kAxisBottom, down = c.topRight ? kAxisRight : kAxisLeft;
    g.Axis(across).angleSpec = static_cast<std::uint8_t>(c.code);
    g.Axis(down).angleSpec = static_cast<std::uint8_t>(c.code);
    const std::string drawn = g.Draw();
    if (c.golden) canvas::golden::ExpectMatchesGolden(kData, c.golden, drawn);
    const DeviceRect frame = g.graph->frameRect;
    std::vector<TextCall> bySide[4];
    for (const TextCall& t : recorded_texts(drawn)) {
      if (!is_number(t.text)) continue;
      const int side = side_beyond(t, frame);
      ASSERT_GE(side, 0) << t.text << " at " << t.x << "," << t.y;
      bySide[side].push_back(t);
      for (const auto& [x, y] : corners_of(t)) {
        EXPECT_TRUE(x >= 0 && x <= 640 && y >= 0 && y <= 420) << t.text << " clipped at " << x << "," << y;
      }
    }
    EXPECT_GE(bySide[across].size(), 3u);
    EXPECT_GE(bySide[down].size(), 3u);
    for (int side : {across, down}) {
      const std::vector<TextCall>& labels = bySide[side];
      for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].angle, DrawnLabelAngle(LabelAngleDegrees(c.code), side));
        for (size_t j = i + 1; j < labels.size(); ++j) {
          EXPECT_FALSE(overlap(labels[i], labels[j]) || overlap(labels[j], labels[i]))
              << labels[i].text << " and " << labels[j].text;
        }
      }
    }
    // Pictures for the eye (drawn last: exporting lays the graph out for another device).
    if (const char* dir = std::getenv("TABRIX_AXIS_PNG_DIR")) {
      const std::string name = std::string(dir) + "/axis_" + (c.topRight ? "tr_" : "bl_") + std::to_string(c.code) + ".png";
      EXPECT_TRUE(export_graph(*g.graph, name, GraphFileType::Png, GraphExportOptions{}));
    }
  }
}

TEST(NumericAxisDrawing, LabelsThatWouldCollideAreLeftOut) {
  const struct {
    std::vector<int> positions;
    std::vector<double> extents;
    std::vector<bool> labelled;
  } cases[] = {
      {{0, 10, 20, 30, 40}, {8, 8, 8, 8, 8}, {true, true, true, true, true}},
      // Every second label on a crowded axis.
      {{0, 10, 20, 30, 40}, {15, 15, 15, 15, 15}, {true, false, true, false, true}},
      {{0, 10, 20, 30, 40}, {25, 25, 25, 25, 25}, {true, false, false, true, false}},
      // Distances count whichever way the ticks run (logarithmic axes walk downwards).
      {{40, 30, 20, 10, 0}, {15, 15, 15, 15, 15}, {true, false, true, false, true}},
      // A wide label needs room on both sides: half its own and half its neighbour's.
      {{0, 10, 20, 30}, {4, 30, 4, 4}, {true, false, true, true}},
      {{0, 18, 30}, {4, 30, 4}, {true, true, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(LabelledTicks(c.positions, c.extents), c.labelled);
}

// Labels with two decimals in thousands are too wide for the spacing of the bottom axis's
// ticks: every second tick has its label, and the ticks between are drawn short.
TEST(NumericAxisDrawing, NarrowBottomAxisLabelsEverySecondTick) {
  ScatterGraph g(false, false, 1000);
  g.Axis(kAxisBottom).attr2 = 0x30;  // two decimals
  const std::string drawn = g.Draw();
  const DeviceRect frame = g.graph->frameRect;
  std::vector<int> labelled;
  for (const TextCall& t : recorded_texts(drawn)) {
    if (is_number(t.text) && side_beyond(t, frame) == kAxisBottom) labelled.push_back(t.x);
  }
  std::vector<int> lengths;
  for (const LineCall& l : recorded_lines(drawn)) {
    if (l.x1 == l.x2 && l.y1 == frame.bottom) lengths.push_back(l.y2 - l.y1);
  }
  ASSERT_GE(lengths.size(), 5u) << drawn;
  const int major = *std::max_element(lengths.begin(), lengths.end());
  std::string pattern;
  for (int len : lengths) pattern += len == major ? 'L' : 's';
  EXPECT_EQ(pattern, std::string("LsLsLsL").substr(0, lengths.size())) << drawn;
  EXPECT_EQ(labelled.size(), static_cast<size_t>(std::count(pattern.begin(), pattern.end(), 'L')));
}

TEST(NumericAxisDrawing, GridInEqualDivisions) {
  ScatterGraph g;
  g.Axis(kAxisLeft).gridMode = 2;
  g.Axis(kAxisLeft).gridCount = 4;
  const std::string drawn = g.Draw();
  const DeviceRect f = g.graph->frameRect;
  // Four lines at a fifth, two, three and four fifths of the frame widened by a unit each end.
  const double step = (f.bottom - f.top + 2 + 0.01) / 5;
  std::vector<int> expected, found;
  for (int j = 1; j <= 4; ++j) expected.push_back(static_cast<int>(f.top - 1 + j * step));
  for (const LineCall& l : recorded_lines(drawn)) {
    if (l.y1 == l.y2 && l.x1 == f.left && l.x2 == f.right) found.push_back(l.y1);
  }
  EXPECT_EQ(found, expected);
}

TEST(NumericAxisDrawing, ZeroLineOnlyWhereZeroIsInsideTheFrame) {
  const struct {
    double low, high;
    int method;
    bool drawn;
  } cases[] = {
      {-5, 5, 0, true},
      {1, 10, 0, false},  // 0 lies below the frame
      {1, 100, 2, false},  // never on a logarithmic axis
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " method " << c.method);
    ScatterGraph g;
    GrAxisAttr& y = g.Axis(kAxisLeft);
    y.attr |= NumericAxisSettings::kZeroLine;
    y.method = static_cast<std::uint8_t>(c.method);
    y.endPoint = NumericAxisSettings::kUserRange;
    y.userMin = c.low;
    y.userMax = c.high;
    const std::string drawn = g.Draw();
    const DeviceRect f = g.graph->frameRect;
    int lines = 0;
    const int zero = g.graph->GetAxis(kAxisLeft).scale.DeviceCoordinate(0);
    for (const LineCall& l : recorded_lines(drawn)) {
      if (l.y1 == l.y2 && l.x1 == f.left && l.x2 == f.right + 1) {
        ++lines;
        EXPECT_EQ(l.y1, zero);
      }
    }
    EXPECT_EQ(lines, c.drawn ? 1 : 0);
  }
}

}  // namespace
