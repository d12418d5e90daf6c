// Graphs drawn without colour: lines black and told apart by their patterns, fills in the greys
// of their elements, legends drawn with the same pens and fills.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "output/graph/layers/layer_type_codes.h"
#include "output/graph/tests/graph_fixture.h"
#include "platform/canvas/tests/golden.h"

namespace {

const std::string kData = TABRIX_GRAPH_TEST_DATA;

std::vector<std::string> CallsStartingWith(const canvas::RecordingCanvas& rec, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& c : rec.Calls())
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

// The pens in force when a data path (a "path" call) is stroked, in order.
std::vector<std::string> PathPens(const canvas::RecordingCanvas& rec) {
  std::vector<std::string> pens;
  std::string pen;
  for (const std::string& c : rec.Calls()) {
    if (c.rfind("pen ", 0) == 0) pen = c;
    if (c.rfind("path ", 0) == 0) pens.push_back(pen);
  }
  return pens;
}

// The on/off lengths a recorded pen of 1 pixel with round or square caps shows: each dash gains
// the caps (0.99 pixels, what the recorded dash leaves out), its gap loses them.
std::vector<double> VisibleDashes(const std::string& pen) {
  std::vector<double> d;
  const size_t at = pen.find(" dash ");
  if (at == std::string::npos) return d;
  std::istringstream in(pen.substr(at + 6));
  for (double v; in >> v;) d.push_back(v + (d.size() % 2 == 0 ? 0.99 : -0.99));
  return d;
}

// Patterns 1 and 2 (elements 1 and 2): dashes of 2 and 4 units with gaps of one unit, the unit
// being 1.8 points' worth of the graph's scale (0.75-point lines): at least 2 pixels here.
void ExpectPatternsOneAndTwo(const std::string& first, const std::string& second) {
  const std::vector<double> a = VisibleDashes(first), b = VisibleDashes(second);
  ASSERT_EQ(a.size(), 2u) << first;
  ASSERT_EQ(b.size(), 2u) << second;
  EXPECT_GE(a[1], 2.0);
  EXPECT_NEAR(a[0], 2 * a[1], 1e-3);
  EXPECT_NEAR(b[0], 4 * a[1], 1e-3);
  EXPECT_NEAR(b[1], a[1], 1e-3);
}

// A line graph of three series, without colour.
struct ThreeLines : RecordedGraph {
  ThreeLines() : RecordedGraph(kTypeLine) {
    Add({Column({1, 3, 2, 4, 3}), Column({2, 1, 3, 2, 4}), Column({4, 3, 4, 1, 2})}, {"A", "B", "C"});
    graph->GetAttributes()->frame.attr &= ~kFrameColour;
  }
};

TEST(BlackAndWhiteGraphs, LinesAreBlackWithTheirOwnPatterns) {
  ThreeLines g;
  const std::string drawn = g.Draw();
  canvas::golden::ExpectMatchesGolden(kData, "line_black_and_white.txt", drawn);
  const std::vector<std::string> pens = PathPens(g.rec);
  ASSERT_EQ(pens.size(), 3u) << drawn;
  EXPECT_EQ(pens[0], "pen #000000bf width 1 cap round join bevel");  // element 0: pattern 0, solid
  EXPECT_EQ(pens[1].substr(0, 14), "pen #000000bf ");
  EXPECT_EQ(pens[2].substr(0, 14), "pen #000000bf ");
  ExpectPatternsOneAndTwo(pens[1], pens[2]);
}

// With the graph in colour the same lines stay solid in their colours; with LINEPAT they keep
// their colours and take their patterns.
TEST(BlackAndWhiteGraphs, ColourGraphsKeepColoursWithOrWithoutPatterns) {
  ThreeLines g;
  g.graph->GetAttributes()->frame.attr |= kFrameColour;
  g.Draw();
  std::vector<std::string> pens = PathPens(g.rec);
  ASSERT_EQ(pens.size(), 3u);
  EXPECT_EQ(pens[1], "pen #ff0000bf width 1 cap round join bevel");
  g.graph->GetAttributes()->frame.patternLines = 1;
  g.Draw();
  pens = PathPens(g.rec);
  ASSERT_EQ(pens.size(), 3u);
  EXPECT_EQ(pens[1].substr(0, 14), "pen #ff0000bf ");
  EXPECT_EQ(pens[2].substr(0, 14), "pen #007f00bf ");
  ExpectPatternsOneAndTwo(pens[1], pens[2]);
}

// Each legend sample is drawn with the colour and pattern of its line: the pens in force for the
// three sample strokes ("line" calls) after the last data path.
TEST(BlackAndWhiteGraphs, LegendSamplesFollowTheLines) {
  ThreeLines g;
  g.Draw();
  std::vector<std::string> samplePens;
  std::string pen;
  bool afterPaths = false;
  for (const std::string& c : g.rec.Calls()) {
    if (c.rfind("pen ", 0) == 0) pen = c;
    if (c.rfind("path ", 0) == 0) afterPaths = true, samplePens.clear();
    if (afterPaths && c.rfind("line ", 0) == 0 && pen.rfind("pen #000000bf", 0) == 0) samplePens.push_back(pen);
  }
  ASSERT_EQ(samplePens.size(), 3u) << g.rec.Text();
  const std::vector<std::string> lines = PathPens(g.rec);
  EXPECT_EQ(VisibleDashes(samplePens[0]), VisibleDashes(lines[0]));
  EXPECT_EQ(VisibleDashes(samplePens[1]), VisibleDashes(lines[1]));
  EXPECT_EQ(VisibleDashes(samplePens[2]), VisibleDashes(lines[2]));
  EXPECT_FALSE(VisibleDashes(samplePens[2]).empty());
}

// A graph of one series draws its line opaque, and still with its pattern.
TEST(BlackAndWhiteGraphs, AnOpaqueLineKeepsItsPattern) {
  RecordedGraph g(kTypeLine);
  g.Add({Column({1, 3, 2, 4, 3})}, {"A"});
  g.graph->GetAttributes()->frame.attr &= ~kFrameColour;
  g.graph->GetAttributes()->GetElem(0, true)->pattern = 2;
  g.Draw();
  const std::vector<std::string> pens = PathPens(g.rec);
  ASSERT_EQ(pens.size(), 1u);
  EXPECT_EQ(pens[0].substr(0, 11), "pen #000000") << pens[0];
  const std::vector<double> d = VisibleDashes(pens[0]);
  ASSERT_EQ(d.size(), 2u) << pens[0];
  EXPECT_NEAR(d[0], 4 * d[1], 1e-3);
}

// Bars without colour are filled with the greys of their elements: 255 - 16 x bar gray, for the
// default bar grays 3, 7 and 10 of elements 0 to 2.
TEST(BlackAndWhiteGraphs, BarsAreFilledWithTheirGreys) {
  RecordedGraph g(kTypeBar);
  g.Add({Column({1, 2}), Column({2, 3}), Column({3, 1})}, {"A", "B", "C"});
  g.graph->GetAttributes()->frame.attr &= ~kFrameColour;
  g.Draw();
  std::set<std::string> fills;
  for (const std::string& b : CallsStartingWith(g.rec, "brush #")) fills.insert(b.substr(6, 7));
  EXPECT_TRUE(fills.count("#cfcfcf")) << g.rec.Text();
  EXPECT_TRUE(fills.count("#8f8f8f"));
  EXPECT_TRUE(fills.count("#5f5f5f"));
}

}  // namespace
