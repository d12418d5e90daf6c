// Pie graphs: the grid of pies in the data area, and the automatic frame of pie and scatter
// graphs. Expected values are worked by hand from the grid and frame rules.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "output/graph/layers/pie_grid.h"
#include "output/graph/tests/graph_fixture.h"

TEST(PieGrid, RowsColumnsAndCentredLastRow) {
  const struct {
    const char* name;
    DeviceRect data;
    int pies;
    bool labels;
    int rows, columns, radius, y0;
    double columnGap, rowGap, x0, shift;
  } cases[] = {
      // Two rows of three; the second row's two pies move right by half a cell and half a gap.
      {"five in 800 x 600", {0, 0, 800, 600}, 5, false, 2, 3, 122, 39, 34, 34, 0, 139},
      {"five in 1200 x 400", {0, 0, 1200, 400}, 5, false, 1, 5, 108, 92, 30, 0, 0, 0},
      // One pie fills the smaller side.
      {"one in 300 x 200", {0, 0, 300, 200}, 1, false, 1, 1, 100, 0, 0, 0, 50, 0},
      {"four with labels", {0, 0, 800, 600}, 4, true, 2, 2, 124, 0, 69.333333, 69.333333, 117.333333, 0},
  };
  for (const auto& c : cases) {
    const PieGrid g = PieGrid::Compute(c.data, c.pies, c.labels);
    EXPECT_EQ(g.rows, c.rows) << c.name;
    EXPECT_EQ(g.columns, c.columns) << c.name;
    EXPECT_EQ(g.radius, c.radius) << c.name;
    EXPECT_EQ(g.diameter, 2 * c.radius) << c.name;
    EXPECT_EQ(g.y0, c.y0) << c.name;
    EXPECT_NEAR(g.columnGap, c.columnGap, 1e-5) << c.name;
    EXPECT_NEAR(g.rowGap, c.rowGap, 1e-5) << c.name;
    EXPECT_NEAR(g.x0, c.x0, 1e-5) << c.name;
    EXPECT_NEAR(g.lastRowShift, c.shift, 1e-5) << c.name;
  }
  const PieGrid five = PieGrid::Compute({0, 0, 800, 600}, 5, false);
  EXPECT_EQ(five.Cell(2).left, 556);  // 2 x (244 + 34)
  EXPECT_EQ(five.Cell(3).left, 139);
  EXPECT_EQ(five.Cell(3).top, 39 + 278);
  EXPECT_EQ(five.Cell(4).left, 139 + 278);
}

TEST(PieGraph, DrawsOnePiePerObservationInTheGrid) {
  RecordedGraph g(kTypePie, 900, 600);
  g.Add({Column({1, 2, 3, 4, 5}), Column({5, 4, 3, 2, dNA})}, {"A", "B"});
  const std::string drawing = g.Draw();
  EXPECT_EQ(ErrorCode(), 0);
  // Two slices for each of the first four pies; the last has one value, a whole circle.
  // (A translucent circle records its fill and its outline as two ellipses at one place.)
  size_t slices = 0;
  std::set<std::string> circles;
  std::istringstream lines(drawing);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("pie ", 0) == 0) ++slices;
    if (line.rfind("ellipse ", 0) == 0) circles.insert(line.substr(0, line.find(' ', line.find(' ', 8) + 1)));
  }
  EXPECT_EQ(slices, 8u);
  EXPECT_EQ(circles.size(), 1u);
}

// The observation labels under the pies ("fill attr" 0x400, on by default): the graph's own labels
// when it has them, shortened from the right to the cell and 95% of the column gap; the font no
// larger than the largest axis font nor 0.6 of the row gap.
TEST(PieGraph, ObservationLabelsUnderThePies) {
  const struct {
    bool labels;
    std::vector<std::string> own;
    std::vector<std::string> expected;
  } cases[] = {
      {true, {}, {"1", "2", "3"}},
      {false, {}, {}},
      {true, {"1990", std::string(60, 'W'), "x"}, {"1990", "", "x"}},
  };
  for (const auto& c : cases) {
    RecordedGraph g(kTypePie, 900, 600);
    g.Add({Column({1, 2, 3}), Column({2, 1, -1})}, {"A", "B"});
    std::uint16_t& fill = g.graph->GetAttributes()->fillAttr;
    fill = c.labels ? (fill | kFillPieLabels) : (fill & ~kFillPieLabels);
    g.graph->obsLabels = c.own;
    std::istringstream drawing(g.Draw());
    ASSERT_EQ(ErrorCode(), 0);
    const PieGrid grid = PieGrid::Compute(g.graph->GetPlotRect(false, 1), 3, c.labels);
    int axisFont = 0;
    for (int a = 0; a < 4; ++a) axisFont = std::max(axisFont, std::abs(static_cast<int>(g.graph->GetAxis(a).font.height)));
    std::vector<std::string> texts;
    int fontSize = 0;
    for (std::string line; std::getline(drawing, line);) {
      if (line.rfind("font ", 0) == 0) fontSize = std::stoi(line.substr(line.rfind(' ') + 1));
      if (line.rfind("text ", 0) != 0) continue;
      std::istringstream in(line.substr(5));
      int x = 0, y = 0;
      in >> x >> y;
      if (y < grid.y0 + grid.diameter || y > grid.y0 + grid.diameter + grid.rowGap) continue;  // the legend
      texts.push_back(line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1));
      EXPECT_LE(fontSize, std::max(1, static_cast<int>(axisFont * g.graph->scaleY + 0.5)));
      EXPECT_LE(fontSize, 0.6 * grid.rowGap);
    }
    if (c.own.size() == 3 && c.own[1].size() == 60) {
      ASSERT_EQ(texts.size(), 3u);
      EXPECT_LT(texts[1].size(), 60u);
      EXPECT_GT(texts[1].size(), 0u);
      EXPECT_EQ(texts[1], std::string(texts[1].size(), 'W'));
      texts[1].clear();
    }
    EXPECT_EQ(texts, c.expected);
  }
}

// A hatched element paints each of its slices twice: the solid colour, then the hatch over it.
TEST(PieGraph, HatchedSlicesAreDrawnAgainWithTheHatch) {
  const auto slices = [](int hatch) {
    RecordedGraph g(kTypePie);
    g.Add({Column({1, 2}), Column({3, 1})}, {"A", "B"});
    g.graph->Layer(0)->StyleOf(0)->barHatch = static_cast<std::uint8_t>(hatch);
    std::istringstream lines(g.Draw());
    int n = 0;
    for (std::string line; std::getline(lines, line);) n += line.rfind("pie ", 0) == 0;
    return n;
  };
  EXPECT_EQ(slices(0), 4);
  EXPECT_EQ(slices(1), 6);
}

// The automatic frame of a pie graph: with rows f and l pies a row, the height is
// 3 x (2f / l + 1) / 3 inches and the width keeps the pies round; more than four pies scale both
// by min(2, (sqrt(c) - 1) / 4 + 1).
TEST(PieGraph, AutomaticFrameFollowsTheGrid) {
  const struct {
    int pies;
    double width, height;
  } cases[] = {
      {1, 3, 3},
      {3, 5, 5.0 / 3},
      {4, 3, 3},
      {5, 3.5 * 1.3090169943749475, 7.0 / 3 * 1.3090169943749475},
      {7, 4 * 1.4114378277661477, 2 * 1.4114378277661477},
      {10, 4.5 * 1.540569415042095, 1.8 * 1.540569415042095},
  };
  for (const auto& c : cases) {
    RecordedGraph g(kTypePie);
    g.Add({std::vector<double>(static_cast<size_t>(c.pies), 1.0)}, {"A"});
    EXPECT_NEAR(g.graph->FrameWidthInches(), c.width, 1e-9) << c.pies;
    EXPECT_NEAR(g.graph->FrameHeightInches(), c.height, 1e-9) << c.pies;
  }
}

TEST(XYGraph, ScatterDiagramsAreSquare) {
  RecordedGraph scatter(kTypeScatter);
  scatter.Add({Column({1, 2, 3}), Column({3, 1, 2})}, {"X", "Y"});
  EXPECT_NEAR(scatter.graph->FrameWidthInches(), 3, 1e-9);
  EXPECT_NEAR(scatter.graph->FrameHeightInches(), 3, 1e-9);
  RecordedGraph xyLine(kTypeXYLine);
  xyLine.Add({Column({1, 2, 3}), Column({3, 1, 2})}, {"X", "Y"});
  EXPECT_NEAR(xyLine.graph->FrameWidthInches(), 5, 1e-9);
  scatter.graph->GetAttributes()->frame.attr &= static_cast<std::uint16_t>(~kFrameAutoAspect);
  EXPECT_NEAR(scatter.graph->FrameWidthInches(), 5, 1e-9);
}

// A graph merged into a multiple graph keeps the size its size factor gave it (nine pies: factor
// 1 + (3 - 1) / 4), and no longer scales itself; a graph at factor 1 keeps its frame.
TEST(PieGraph, MergedGraphsKeepTheirSizeFactor) {
  RecordedGraph pies(kTypePie, 900, 600);
  pies.Add({Column({1, 2, 3, 4, 5, 6, 7, 8, 9}), Column({2, 1, 1, 2, 3, 1, 2, 1, 1})}, {"A", "B"});
  RecordedGraph lines(kTypeLine, 900, 600);
  lines.Add({Column({1, 2, 3})}, {"A"});
  pies.graph->GetAttributes()->frame.attr |= kFrameAutoReduce;
  const auto& before = pies.graph->GetAttributes()->frame;
  const int height = before.height, width = before.width;
  ASSERT_DOUBLE_EQ(pies.graph->SizeFactor(), 1.5);
  std::unique_ptr<Graph> merged(Graph::GraphFromList({pies.graph.get(), lines.graph.get()}));
  ASSERT_NE(merged, nullptr);
  ASSERT_GE(merged->ChildCount(), 2);
  const auto& scaled = GraphObject::AsGraph(merged->children[0])->GetAttributes()->frame;
  EXPECT_EQ(scaled.height, static_cast<int>(height * 1.5));
  EXPECT_EQ(scaled.width, static_cast<int>(width * 1.5));
  EXPECT_FALSE(scaled.attr & kFrameAutoReduce);
  const auto& plain = GraphObject::AsGraph(merged->children[1])->GetAttributes()->frame;
  EXPECT_EQ(plain.height, lines.graph->GetAttributes()->frame.height);
}
