// Recorded drawings of small graphs: line, bar, scatter, pie and the other layer kinds.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "output/graph/objects/fill_obj.h"
#include "output/graph/objects/gr_text_object.h"
#include "output/graph/objects/legend.h"
#include "output/graph/tests/graph_fixture.h"
#include "platform/canvas/tests/golden.h"

namespace {

const std::string kData = TABRIX_GRAPH_TEST_DATA;

TEST(GraphDrawing, LineGraphOfTwoSeries) {
  RecordedGraph g(kTypeLine);
  g.Add({Column({1, 3, 2, 5, 4, 6}), Column({2, 2.5, dNA, 3, 3.5, 2})}, {"GDP", "CONS"});
  g.graph->SetTitle("Two series", 0, 1);
  canvas::golden::ExpectMatchesGolden(kData, "line_two_series.txt", g.Draw());
  EXPECT_EQ(ErrorCode(), 0);
}

TEST(GraphDrawing, BarGraph) {
  RecordedGraph g(kTypeBar);
  g.Add({Column({4, -1, 3}), Column({2, 2, 5})}, {"A", "B"});
  canvas::golden::ExpectMatchesGolden(kData, "bar.txt", g.Draw());
}

TEST(GraphDrawing, Scatter) {
  RecordedGraph g(kTypeScatter);
  g.Add({Column({1, 2, 3, 4}), Column({10, 30, 20, 40})}, {"X", "Y"});
  canvas::golden::ExpectMatchesGolden(kData, "scatter.txt", g.Draw());
}

TEST(GraphDrawing, Pie) {
  RecordedGraph g(kTypePie);
  g.Add({Column({1, 2}), Column({1, 1}), Column({2, 1})}, {"P", "Q", "R"});
  canvas::golden::ExpectMatchesGolden(kData, "pie.txt", g.Draw());
}

// Every other layer kind draws without error and puts something on the canvas.
TEST(GraphDrawing, OtherKindsDraw) {
  const struct {
    std::uint64_t type;
    int columns;
  } cases[] = {{kTypeArea, 2}, {kTypeArea | kTypeStackedBit, 2}, {kTypeAreaBand, 2}, {kTypeSpike, 2},
               {kTypeDot, 2},  {kTypeHighLow, 4}, {kTypeErrorBar, 3}, {kTypeXYLine, 3},
               {kTypeXYPair, 4}, {kTypeBar | kTypeStackedBit, 3}, {kTypeXYArea, 2}};
  for (const auto& c : cases) {
    RecordedGraph g(c.type);
    std::vector<std::vector<double>> columns;
    for (int k = 0; k < c.columns; ++k) columns.push_back(Column({1.0 + k, 4.0 + k, 2.0 + 2 * k, 5.0 + k}));
    g.Add(columns, {"a", "b", "c", "d"});
    const std::string drawn = g.Draw();
    EXPECT_EQ(ErrorCode(), 0) << c.type;
    EXPECT_GT(drawn.size(), 200u) << c.type;
    EXPECT_TRUE(g.graph->GetPlotRect(false, 1).right > g.graph->GetPlotRect(false, 1).left);
  }
}

// Unstacked areas overlap: each later series is filled over the earlier ones, so the small B
// listed after the large A is not hidden under A's fill. Stacked areas stay top down.
TEST(GraphDrawing, AreaFillOrder) {
  for (const bool stacked : {false, true}) {
    RecordedGraph g(kTypeArea | (stacked ? kTypeStackedBit : 0));
    g.Add({Column({4, 4, 4}), Column({2, 2, 2})}, {"A", "B"});
    const std::string drawn = g.Draw();
    const GraphLayer& layer = *g.graph->Layer(0);
    const auto polygonThrough = [&](int s) {
      const std::string top = "," + std::to_string(layer.series[s]->PositionAt(1)) + " ";
      std::istringstream in(drawn);
      size_t at = 0;
      for (std::string line; std::getline(in, line); at += line.size() + 1)
        if (line.rfind("polygon", 0) == 0 && line.find(top) != std::string::npos) return at;
      return std::string::npos;
    };
    ASSERT_NE(polygonThrough(0), std::string::npos) << drawn;
    ASSERT_NE(polygonThrough(1), std::string::npos) << drawn;
    EXPECT_EQ(polygonThrough(0) < polygonThrough(1), !stacked) << drawn;
  }
}

TEST(GraphDrawing, HiddenLayerDrawsNothing) {
  RecordedGraph shown(kTypeLine), hidden(kTypeLine | kTypeHiddenBit);
  shown.Add({Column({1, 2, 3})}, {"S"});
  hidden.Add({Column({1, 2, 3})}, {"S"});
  hidden.graph->GetAttributes()->legend.attr = 0;
  shown.graph->GetAttributes()->legend.attr = 0;
  EXPECT_LT(hidden.Draw().size(), shown.Draw().size());
}

TEST(GraphDrawing, FrameAndDataStayInsideTheDevice) {
  RecordedGraph g(kTypeLine, 500, 300);
  g.Add({Column({1, 2, 3, 2})}, {"S"});
  g.Draw();
  const DeviceRect f = g.graph->frameRect;
  EXPECT_GT(f.left, 0);
  EXPECT_GT(f.top, 0);
  EXPECT_LT(f.right, 500);
  EXPECT_LT(f.bottom, 300);
  const Legend* legend = g.graph->GetLegend();
  ASSERT_NE(legend, nullptr);
  const DeviceRect l = legend->GetDeviceRect();
  EXPECT_GE(l.top, f.bottom);
  EXPECT_LE(l.bottom, 300);
}

}  // namespace

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "output/graph/layers/function_layers.h"
#include "platform/canvas/cairo_canvas.h"

namespace {

// Draws the graph into a PNG file (kept in TABRIX_GRAPH_PNG_DIR when set, for looking at).
std::string RenderPng(Graph& graph, const std::string& name, int width, int height) {
  const char* dir = std::getenv("TABRIX_GRAPH_PNG_DIR");
  const std::string path = (dir ? std::string(dir) : ::testing::TempDir()) + "/" + name;
  auto canvas = canvas::CairoCanvas::CreateFile(canvas::SurfaceFormat::Png, path, width, height, 96);
  if (!canvas) return {};
  canvas::CairoCanvas* raw = canvas.get();
  {
    GraphDC dc;
    dc.SetKind(GraphDC::kPng);
    dc.AttachDC(raw, true);
    dc.SetColorMode(1);
    dc.SetRect({0, 0, width, height});
    graph.Render(&dc);
  }
  if (!raw->Finish()) return {};
  return path;
}

TEST(GraphDrawing, PngFilesDecode) {
  const struct {
    std::uint64_t type;
    const char* name;
  } cases[] = {{kTypeLine, "line.png"}, {kTypeBar, "bar.png"}, {kTypeScatter, "scatter.png"},
               {kTypePie, "pie.png"},   {kTypeArea | kTypeStackedBit, "area.png"}, {kTypeHighLow, "hilo.png"}};
  for (const auto& c : cases) {
    RecordedGraph g(c.type);
    g.Add({Column({1, 3, 2, 5, 4, 6, 5, 7}), Column({2, 2.5, 1, 3, 3.5, 2, 4, 3}),
           Column({0.5, 1, 0.8, 1.5, 2, 1, 1.5, 2}), Column({1.2, 2, 1.5, 3, 2.5, 1.5, 3, 2.5})},
          {"GDP", "CONS", "INV", "GOV"});
    g.graph->SetTitle(std::string("Graph of kind ") + c.name, 0, 1);
    const std::string path = RenderPng(*g.graph, c.name, 640, 420);
    ASSERT_FALSE(path.empty()) << c.name;
    canvas::Image image;
    ASSERT_TRUE(canvas::CairoCanvas::ReadPng(path, &image)) << path;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 420);
  }
}

TEST(GraphDrawing, ScatterWithFitAndEllipsePng) {
  RecordedGraph g(kTypeScatter);
  g.Add({Column({1, 2, 3, 4, 5, 6, 7, 8}), Column({1.5, 2.2, 2.8, 4.5, 4.9, 6.3, 6.8, 8.4})}, {"X", "Y"});
  g.graph->AddFunctionLayer(std::make_unique<XYLineLayer>(g.graph.get(), std::vector<double>{0.2, 1.0}, 0, 0, 0, 0))
      ->SetLegendText(0, "Fit", 0);
  g.graph->AddFunctionLayer(std::make_unique<XYEllipseLayer>(g.graph.get(), 4.5, 4.7, 6, 6, 6.5, 0.9, 0, true));
  g.graph->SetTitle("Scatter with fit", 0, 1);
  const std::string path = RenderPng(*g.graph, "scatter_fit.png", 640, 420);
  canvas::Image image;
  ASSERT_TRUE(canvas::CairoCanvas::ReadPng(path, &image));
  EXPECT_EQ(ErrorCode(), 0);
}

TEST(GraphDrawing, XYBarsOfAHistogram) {
  RecordedGraph g(kTypeXYBar);
  g.graph->GetAttributes()->legend.attr = 0;
  g.Add({Column({0, 1, 2}), Column({1, 2, 3}), Column({2, 0, 3})}, {"LO", "HI", "N"});
  const std::string drawn = g.Draw();
  g.graph->Prepare();
  const GraphLayer& layer = *g.graph->Layer(0);
  // Two filled bins and a line on the base for the empty one; the third bin starts where the
  // second ended.
  std::vector<std::string> polygons, lines;
  std::istringstream in(drawn);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("polygon", 0) == 0) polygons.push_back(line);
    if (line.rfind("line ", 0) == 0) lines.push_back(line);
  }
  ASSERT_GE(polygons.size(), 3u);  // the frame box and two bars
  const int edge = layer.series[1]->PositionAt(1);
  const int base = layer.series[2]->PositionAt(1);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "line " + std::to_string(layer.series[0]->PositionAt(1)) + " " + std::to_string(base) + " " +
                          std::to_string(edge) + " " + std::to_string(base)),
            lines.end())
      << drawn;
  EXPECT_NE(polygons[1].find("evenodd " + std::to_string(edge) + ","), std::string::npos) << polygons[1];
}

// A multiple graph of four panels: arranged in two columns without overlapping, each panel with
// its own title and legend, all on the page.
TEST(GraphDrawing, MultipleGraphPng) {
  ClearError();
  auto multiple = std::make_unique<Graph>(kTypeMultipleBit, nullptr, nullptr);
  for (int i = 0; i < 4; ++i) {
    auto* sub = new Graph(i % 2 ? kTypeBar : kTypeLine, multiple.get(), nullptr);
    GraphData data;
    data.columns = {Column({1.0 + i, 3, 2, 5, 4}), Column({2, 2.5, 1.0 + i, 3, 3.5})};
    data.names = {"A" + std::to_string(i), "B" + std::to_string(i)};
    sub->AddDataLayers(data);
    sub->InitElementDefaults(false, true);
    sub->SetTitle("Panel " + std::to_string(i + 1), 0, 1);
    multiple->AddChild(sub);
  }
  multiple->Layout(-1);
  const std::string path = RenderPng(*multiple, "multiple.png", 800, 600);
  canvas::Image image;
  ASSERT_TRUE(canvas::CairoCanvas::ReadPng(path, &image));
  std::vector<DeviceRect> frames;
  for (GraphObject* c : multiple->children) frames.push_back(GraphObject::AsGraph(c)->frameRect);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_LT(frames[0].right, frames[1].left);
  EXPECT_LT(frames[0].bottom, frames[2].top);
  for (const DeviceRect& f : frames) {
    EXPECT_GE(f.left, 0);
    EXPECT_LE(f.right, 800);
    EXPECT_LE(f.bottom, 600);
  }
  EXPECT_EQ(ErrorCode(), 0);
}

TEST(GraphDrawing, FillBetweenTwoSeries) {
  RecordedGraph g(kTypeLine);
  g.Add({Column({1, 3, 2, 5, 4}), Column({0, 1, dNA, 2, 1})}, {"HI", "LO"});
  g.graph->GetAttributes()->legend.attr = 0;
  const std::string plain = g.Draw();
  auto* fill = new FillObj(g.graph.get(), 0, 1);
  fill->fillColour = 0x00FF00;
  g.graph->AddChild(fill);
  const std::string filled = g.Draw();
  // Two runs (the missing value splits the band), each a filled polygon of the fill colour.
  size_t count = 0;
  for (size_t at = filled.find("brush #00ff00"); at != std::string::npos; at = filled.find("brush #00ff00", at + 1)) ++count;
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(plain.find("brush #00ff00"), std::string::npos);
  // The fill is drawn behind the lines.
  EXPECT_LT(filled.find("brush #00ff00"), filled.find("path evenodd"));
}

TEST(GraphDrawing, BarValueLabels) {
  for (const auto& [attr, name] : {std::pair{kFillLabelsAbove, "bar_labels_above.png"}, {kFillLabelsIn, "bar_labels_in.png"}}) {
    RecordedGraph g(kTypeBar);
    g.Add({Column({4, -1.5, 3}), Column({2, 2.25, 5})}, {"A", "B"});
    g.graph->GetAttributes()->fillAttr |= attr;
    g.graph->SetElemFillColor(0, 0x808080, -1);  // luminance 128: white labels inside
    g.graph->SetElemFillColor(1, 0x818181, -1);  // 129: black
    const std::string drawn = g.Draw();
    for (const char* value : {"\"4\"", "\"-1.5\"", "\"2.25\"", "\"5\""})
      EXPECT_NE(drawn.find(std::string("text ") .substr(0, 0) + value), std::string::npos) << value;
    if (attr == kFillLabelsIn) {
      const size_t at = drawn.find("\"4\"");
      EXPECT_NE(drawn.rfind("textcolor #ffffff", at), std::string::npos);
    }
    const std::string path = RenderPng(*g.graph, name, 640, 420);
    EXPECT_FALSE(path.empty());
  }
}

// Graphs with nothing to show draw their frame and nothing else, without failing.
TEST(GraphDrawing, EmptyAndMissingData) {
  const struct {
    std::uint64_t type;
    std::vector<std::vector<double>> columns;
  } cases[] = {{kTypeLine, {}},
               {kTypeLine, {{}}},
               {kTypeBar, {{dNA, dNA}}},
               {kTypePie, {{0, 0}, {dNA, -1}}},
               {kTypeScatter, {{dNA}, {1}}},
               {kTypeArea, {{5, 5, 5}}},
               {kTypeHighLow, {{1, dNA}, {dNA, 2}}},
               {kTypeXYBar, {{1}, {dNA}, {2}}}};
  for (const auto& c : cases) {
    ClearError();
    RecordedGraph g(c.type);
    g.Add(c.columns, {"A", "B", "C"});
    const std::string drawn = g.Draw();
    EXPECT_EQ(ErrorCode(), 0) << c.type;
    EXPECT_NE(drawn.find("fillrect"), std::string::npos) << c.type;
    int layer = -1;
    LayerHit hit;
    g.graph->FindElementAt({100, 100}, 5, &layer, &hit);
  }
  Graph empty(kTypeLine, nullptr, nullptr);
  canvas::RecordingCanvas rec;
  GraphDC dc;
  dc.AttachDC(&rec, true);
  dc.SetRect({0, 0, 300, 200});
  empty.Render(&dc);
  EXPECT_EQ(ErrorCode(), 0);
}

// With "line smooth" the line runs as a spline through its points: many more path points.
TEST(GraphDrawing, SmoothedLines) {
  auto count = [](const std::string& drawn) { return std::count(drawn.begin(), drawn.end(), 'L'); };
  RecordedGraph plain(kTypeLine), smooth(kTypeLine);
  for (RecordedGraph* g : {&plain, &smooth}) {
    g->Add({Column({1, 4, 2, 5, 3})}, {"A"});
    g->graph->GetAttributes()->legend.attr = 0;
  }
  smooth.graph->GetAttributes()->lineSmooth = 0x30;
  const std::string a = plain.Draw(), b = smooth.Draw();
  EXPECT_GT(count(b), 5 * count(a));
  // The spline still passes through the data points.
  smooth.graph->Prepare();
  const GrSeries& s = *smooth.graph->Layer(0)->series[0];
  const int x = static_cast<int>(smooth.graph->GetObsAxis().Position(3) + 0.5);
  EXPECT_NE(b.find(std::to_string(x) + "," + std::to_string(s.PositionAt(3))), std::string::npos);
}

}  // namespace

namespace {

// The largest radius drawn at each symbol centre, in drawing order of the centres.
std::vector<int> SymbolRadii(const std::string& drawn) {
  std::vector<std::pair<std::pair<int, int>, int>> byCentre;
  std::istringstream in(drawn);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ellipse ", 0) != 0) continue;
    std::istringstream f(line.substr(8));
    int x = 0, y = 0, rx = 0, ry = 0;
    f >> x >> y >> rx >> ry;
    auto it = std::find_if(byCentre.begin(), byCentre.end(), [&](const auto& e) { return e.first == std::make_pair(x, y); });
    if (it == byCentre.end()) byCentre.push_back({{x, y}, rx});
    else it->second = std::max(it->second, rx);
  }
  std::vector<int> radii;
  for (const auto& e : byCentre) radii.push_back(e.second);
  return radii;
}

TEST(GraphDrawing, BubblesAreSizedByTheLastSeries) {
  RecordedGraph g(kTypeScatter | kTypeBubbleBit);
  g.graph->GetAttributes()->legend.attr = 0;
  g.Add({Column({1, 2, 3}), Column({1, 3, 2}), Column({1, 2, 4})}, {"X", "Y", "W"});
  const std::vector<int> radii = SymbolRadii(g.Draw());
  ASSERT_EQ(radii.size(), 3u) << "one bubble per observation; the weights are not drawn as points";
  // Diameters proportional to the weights 1, 2, 4 (within a unit of rounding).
  EXPECT_NEAR(radii[1], 2 * radii[0], 2);
  EXPECT_NEAR(radii[2], 4 * radii[0], 3);
  EXPECT_LT(radii[0], radii[1]);
  EXPECT_LT(radii[1], radii[2]);

  RecordedGraph plain(kTypeScatter);
  plain.graph->GetAttributes()->legend.attr = 0;
  plain.Add({Column({1, 2, 3}), Column({1, 3, 2}), Column({1, 2, 4})}, {"X", "Y", "Z"});
  const std::vector<int> same = SymbolRadii(plain.Draw());
  EXPECT_EQ(same.size(), 5u);  // two plotted series without a weight, (1, 1) drawn twice
}

TEST(GraphDrawing, BubbleTriplesTakeTheirOwnWeights) {
  RecordedGraph g(kTypeXYPair | kTypeBubbleBit | 0x20000);
  g.graph->GetAttributes()->legend.attr = 0;
  g.Add({Column({1, 4}), Column({1, 4}), Column({1, 1}), Column({2, 3}), Column({2, 3}), Column({3, 6})},
        {"X1", "Y1", "W1", "X2", "Y2", "W2"});
  // Both pairs as circles, so that their sizes show in the recorded ellipses.
  g.graph->Layer(0)->StyleOf(4)->symbol = g.graph->Layer(0)->StyleOf(1)->symbol;
  const std::string drawn = g.Draw();
  const std::vector<int> radii = SymbolRadii(drawn);
  ASSERT_EQ(radii.size(), 4u) << drawn;
  EXPECT_NEAR(radii[0], radii[1], 1);      // equal weights in the first triple
  EXPECT_NEAR(radii[3], 2 * radii[2], 2);  // 6 against 3 in the second
}

}  // namespace

namespace {

struct GradientCase {
  int mode;
  bool horizontal;       // the shading runs across the bar
  bool lighterAtTopUp;   // for the bar rising from zero
};

class BarGradients : public ::testing::TestWithParam<GradientCase> {};

// Every bar is filled by two gradient halves; their direction follows the mode and, along the
// bar, the side of the base the bar lies on.
TEST_P(BarGradients, FillDirection) {
  const GradientCase c = GetParam();
  RecordedGraph g(kTypeBar);
  g.graph->GetAttributes()->fillAttr = static_cast<std::uint16_t>((g.graph->GetAttributes()->fillAttr & ~3) | c.mode);
  g.Add({Column({4, -2})}, {"A"});
  std::vector<std::string> gradients;
  std::istringstream in(g.Draw());
  for (std::string line; std::getline(in, line);)
    if (line.rfind("gradient", 0) == 0) gradients.push_back(line);
  ASSERT_EQ(gradients.size(), 4u);  // two bars, two halves each
  auto numbers = [](const std::string& line) {
    std::vector<double> v;
    std::istringstream f(line.substr(8));
    std::string w;
    while (f >> w) {
      if (w == "from" || w == "to") continue;
      if (w.find(':') != std::string::npos) break;
      v.push_back(std::stod(w));
    }
    return v;  // x y w h fromx fromy tox toy
  };
  const std::vector<double> up = numbers(gradients[0]);
  ASSERT_EQ(up.size(), 8u);
  EXPECT_EQ(up[5] == up[7], c.horizontal) << gradients[0];
  if (!c.horizontal) {
    // The first half is the lighter one exactly when lighter comes first: it then takes the
    // larger share (0.6 of the bar against 0.4).
    const double firstShare = up[3];
    const double secondShare = numbers(gradients[1])[3];
    EXPECT_EQ(firstShare > secondShare, c.lighterAtTopUp) << gradients[0] << "\n" << gradients[1];
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BarGradients,
                         ::testing::Values(GradientCase{1, true, true}, GradientCase{2, false, true},
                                           GradientCase{3, false, false}));

TEST(GraphDrawing, PlainBarsHaveNoGradient) {
  RecordedGraph g(kTypeBar);
  g.Add({Column({4, -2})}, {"A"});
  EXPECT_EQ(g.Draw().find("gradient"), std::string::npos);
}

}  // namespace

namespace {

// Symbol kind 12 draws the observation label in place of a symbol, kind 14 beside a circle.
TEST(GraphDrawing, PointLabelsShowTheObservationLabels) {
  for (const int kind : {12, 14}) {
    SCOPED_TRACE(kind);
    RecordedGraph g(kTypeLine);
    g.graph->GetAttributes()->legend.attr = 0;
    GraphLayer* layer = g.Add({Column({1, 3, 2})}, {"Y"});
    auto& labels = layer->CreateLocalObsLabels();
    labels = {"alpha", "beta", "gamma"};
    GrElemStyle* style = layer->StyleOf(0);
    style->symbol = static_cast<std::uint8_t>(kind);
    const std::string drawn = g.Draw();
    for (const char* text : {"alpha", "beta", "gamma"}) EXPECT_NE(drawn.find(text), std::string::npos) << text;
    EXPECT_EQ(layer->PointLabel(1), "beta");
    EXPECT_EQ(layer->PointLabel(5), "");
  }
  // Other symbols draw no labels.
  RecordedGraph plain(kTypeLine);
  GraphLayer* layer = plain.Add({Column({1, 3, 2})}, {"Y"});
  layer->CreateLocalObsLabels() = {"alpha", "beta", "gamma"};
  layer->StyleOf(0)->symbol = 1;
  EXPECT_EQ(plain.Draw().find("alpha"), std::string::npos);
}

}  // namespace

namespace {

// The rectangles of the polygons drawn with a brush (bars, not the frame box): "polygon evenodd x,y x,y ...".
std::vector<DeviceRect> FilledRects(const std::string& drawn) {
  std::vector<DeviceRect> rects;
  std::istringstream in(drawn);
  bool filled = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("brush ", 0) == 0) filled = line != "brush none";
    if (line.rfind("polygon evenodd ", 0) != 0 || !filled) continue;
    std::istringstream f(line.substr(16));
    DeviceRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (std::string point; f >> point;) {
      const int x = std::stoi(point.substr(0, point.find(','))), y = std::stoi(point.substr(point.find(',') + 1));
      r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
    }
    rects.push_back(r);
  }
  return rects;
}

// ROTATE: values along the bottom axis, the observations down the left side, first at the top.
TEST(RotatedGraphs, BarsLieAlongTheValueAxis) {
  RecordedGraph g(kTypeBar | kTypeRotatedBit);
  g.graph->GetAttributes()->legend.attr = 0;
  g.Add({Column({4, -1, 3})}, {"A"});
  const std::string drawn = g.Draw();
  canvas::golden::ExpectMatchesGolden(kData, "bar_rotated.txt", drawn);
  ASSERT_TRUE(GraphIsXYType(*g.graph));
  const GrAxisScale& values = g.graph->GetAxis(kAxisBottom).scale;
  ASSERT_TRUE(values.valid);
  EXPECT_FALSE(g.graph->GetAxis(kAxisLeft).scale.valid);
  const std::vector<DeviceRect> bars = FilledRects(drawn);
  ASSERT_EQ(bars.size(), 3u) << drawn;
  const int zero = values.DeviceCoordinate(0);
  const double expected[] = {4, -1, 3};
  for (int t = 0; t < 3; ++t) {
    const DeviceRect& b = bars[t];
    // Each bar runs from zero to its value across (the far edge exclusive, as rectangles are
    // filled), and sits in its observation's row.
    const int end = values.DeviceCoordinate(expected[t]);
    EXPECT_EQ(b.left, std::min(zero, end)) << t;
    EXPECT_EQ(b.right, std::max(zero, end) - 1) << t;
    EXPECT_LT(b.top, g.graph->GetObsAxis().Position(t));
    EXPECT_GT(b.bottom, g.graph->GetObsAxis().Position(t));
    if (t > 0) EXPECT_GT(b.top, bars[t - 1].bottom);
  }
}

TEST(RotatedGraphs, StackedBarsContinueToTheRight) {
  RecordedGraph g(kTypeBar | kTypeStackedBit | kTypeRotatedBit);
  g.graph->GetAttributes()->legend.attr = 0;
  g.Add({Column({2, 1}), Column({3, 2})}, {"A", "B"});
  const std::vector<DeviceRect> bars = FilledRects(g.Draw());
  ASSERT_EQ(bars.size(), 4u);
  const GrAxisScale& values = g.graph->GetAxis(kAxisBottom).scale;
  for (int t = 0; t < 2; ++t) {
    const DeviceRect& lower = bars[t];
    const DeviceRect& upper = bars[2 + t];
    EXPECT_EQ(upper.left, lower.right + 1) << t;
    EXPECT_EQ(upper.right + 1, values.DeviceCoordinate(t == 0 ? 5 : 3)) << t;
    EXPECT_EQ(upper.top, lower.top);
    EXPECT_EQ(upper.bottom, lower.bottom);
  }
}

// A click inside a lying bar selects it; the nearest point is reported in device coordinates.
TEST(RotatedGraphs, ClicksFindTheLyingBars) {
  RecordedGraph g(kTypeBar | kTypeRotatedBit);
  g.graph->GetAttributes()->legend.attr = 0;
  g.Add({Column({4, -1, 3}), Column({2, 2, 5})}, {"A", "B"});
  const std::vector<DeviceRect> bars = FilledRects(g.Draw());
  ASSERT_EQ(bars.size(), 6u);
  const GraphLayer& layer = *g.graph->Layer(0);
  for (const int k : {0, 2, 4}) {
    const DeviceRect& b = bars[k];
    const DevicePoint inside{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    LayerHit hit;
    ASSERT_TRUE(layer.HitTest(inside, 3, &hit)) << k;
    EXPECT_EQ(hit.series, k / 3);
    EXPECT_EQ(hit.obs, k % 3);
  }
  DevicePoint found;
  int obs = -1, series = -1, distance = 1000;
  const DeviceRect& b = bars[1];
  ASSERT_TRUE(layer.FindNearestPoint({b.left, (b.top + b.bottom) / 2}, &found, &obs, &series, &distance, nullptr));
  EXPECT_EQ(obs, 1);
  EXPECT_EQ(series, 0);
  EXPECT_NEAR(found.y, (b.top + b.bottom) / 2.0, 2);
}

TEST(RotatedGraphs, HighLowAndErrorBarsRunAcross) {
  for (const std::uint64_t type : {kTypeHighLow, kTypeErrorBar}) {
    SCOPED_TRACE(type);
    RecordedGraph g(type | kTypeRotatedBit);
    g.graph->GetAttributes()->legend.attr = 0;
    g.Add({Column({5, 6}), Column({1, 2}), Column({3, 4})}, {"HI", "LO", "MID"});
    const std::string drawn = g.Draw();
    ASSERT_TRUE(GraphIsXYType(*g.graph));
    const GrAxisScale& values = g.graph->GetAxis(kAxisBottom).scale;
    const int y = static_cast<int>(g.graph->GetObsAxis().Position(0) + 0.5);
    const std::string range = std::to_string(values.DeviceCoordinate(5)) + "," + std::to_string(y) + " L " +
                              std::to_string(values.DeviceCoordinate(1)) + "," + std::to_string(y);
    EXPECT_NE(drawn.find(range), std::string::npos) << range << "\n" << drawn;
  }
}

// The device point of value v of observation t in a rotated graph: the value across, the
// observation's row down.
std::string TurnedPoint(const Graph& graph, double v, int t) {
  const int across = graph.GetAxis(kAxisBottom).scale.DeviceCoordinate(v);
  const int down = static_cast<int>(graph.GetObsAxis().Position(t) + 0.5);
  return std::to_string(across) + "," + std::to_string(down);
}

std::string DrawnLineWith(const std::string& drawn, const std::string& prefix) {
  std::istringstream in(drawn);
  std::string found;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) found += line + "\n";
  return found;
}

// Whether a circle symbol ("ellipse left top width height") is centred on the point "x,y".
bool HasSymbolAt(const std::string& drawn, const std::string& point) {
  const int x = std::stoi(point.substr(0, point.find(','))), y = std::stoi(point.substr(point.find(',') + 1));
  std::istringstream in(drawn);
  for (std::string line; std::getline(in, line);) {
    int left, top, width, height;
    if (std::sscanf(line.c_str(), "ellipse %d %d %d %d", &left, &top, &width, &height) != 4) continue;
    if (std::abs(left + width / 2 - x) <= 1 && std::abs(top + height / 2 - y) <= 1) return true;
  }
  return false;
}

// Lines, spikes, areas, bands and dots turn with the graph: every point of the first series lies
// at its value across and its observation's row down.
TEST(RotatedGraphs, LinesSpikesAreasAndDotsLieAcross) {
  const double a[] = {1, 2, 3}, b[] = {2, 3, 0.5};
  for (const std::uint64_t type : {kTypeLine, kTypeSpike, kTypeArea, kTypeAreaBand, kTypeDot}) {
    SCOPED_TRACE(type);
    RecordedGraph g(type | kTypeRotatedBit);
    g.graph->GetAttributes()->legend.attr = 0;
    g.Add({Column({a[0], a[1], a[2]}), Column({b[0], b[1], b[2]})}, {"A", "B"});
    const std::string drawn = g.Draw();
    ASSERT_TRUE(GraphIsXYType(*g.graph));
    ASSERT_TRUE(g.graph->GetAxis(kAxisBottom).scale.valid);
    EXPECT_FALSE(g.graph->GetAxis(kAxisLeft).scale.valid);
    const std::string shapes = DrawnLineWith(drawn, type == kTypeArea || type == kTypeAreaBand ? "polygon" : "path");
    for (int t = 0; t < 3; ++t) {
      if (type == kTypeSpike) {
        // Spikes of one observation stand side by side: each runs across within a row of its own.
        const std::string across = std::to_string(g.graph->GetAxis(kAxisBottom).scale.DeviceCoordinate(a[t]));
        EXPECT_TRUE(std::regex_search(shapes, std::regex("M \\d+,(\\d+) L " + across + ",\\1"))) << t << "\n" << drawn;
        continue;
      }
      if (type == kTypeDot) {
        EXPECT_TRUE(HasSymbolAt(drawn, TurnedPoint(*g.graph, a[t], t))) << t << "\n" << drawn;
        continue;
      }
      EXPECT_NE(shapes.find(TurnedPoint(*g.graph, a[t], t)), std::string::npos) << t << "\n" << drawn;
      if (type == kTypeAreaBand)
        EXPECT_NE(shapes.find(TurnedPoint(*g.graph, b[t], t)), std::string::npos) << t << "\n" << drawn;
    }
    if (type == kTypeLine) {
      const std::string path = "M " + TurnedPoint(*g.graph, a[0], 0) + " L " + TurnedPoint(*g.graph, a[1], 1) +
                               " L " + TurnedPoint(*g.graph, a[2], 2);
      EXPECT_NE(drawn.find(path), std::string::npos) << path << "\n" << drawn;
    }
  }
}

// A band of three series draws the third as a line over the band, in the line style its legend
// entry shows (graph element 3), upright and turned; a click on that line selects it, a click
// inside the band away from it selects the band.
TEST(BandGraphs, OddLastSeriesIsALine) {
  const double a[] = {4, 6, 8}, b[] = {0, 1, 2}, m[] = {2, 3.5, 5};
  for (const bool rotated : {false, true}) {
    SCOPED_TRACE(rotated);
    RecordedGraph g(kTypeAreaBand | (rotated ? kTypeRotatedBit : 0));
    g.Add({Column({a[0], a[1], a[2]}), Column({b[0], b[1], b[2]}), Column({m[0], m[1], m[2]})}, {"A", "B", "M"});
    g.graph->SetElemLineColor(2, 0x00AA11, 255);
    const std::string drawn = g.Draw();
    if (!rotated) canvas::golden::ExpectMatchesGolden(kData, "band_odd_line.txt", drawn);
    const auto point = [&](double v, int t) {
      if (rotated) return TurnedPoint(*g.graph, v, t);
      return std::to_string(static_cast<int>(g.graph->GetObsAxis().Position(t) + 0.5)) + "," +
             std::to_string(g.graph->GetAxis(kAxisLeft).scale.DeviceCoordinate(v));
    };
    const std::string path = "path evenodd M " + point(m[0], 0) + " L " + point(m[1], 1) + " L " + point(m[2], 2);
    const size_t at = drawn.find(path);
    ASSERT_NE(at, std::string::npos) << path << "\n" << drawn;
    // The pen in force for the line is the element's colour, and the legend draws its sample with it.
    const size_t pen = drawn.rfind("pen #", at);
    ASSERT_NE(pen, std::string::npos);
    EXPECT_EQ(drawn.substr(pen, 12), "pen #11aa00 ") << drawn.substr(pen, at - pen);
    EXPECT_NE(drawn.find("pen #11aa00 ", at + path.size()), std::string::npos) << "legend sample";

    const auto device = [&](double v, int t) {
      const std::string p = point(v, t);
      return DevicePoint{std::stoi(p.substr(0, p.find(','))), std::stoi(p.substr(p.find(',') + 1))};
    };
    LayerHit hit;
    ASSERT_TRUE(g.graph->Layer(0)->HitTest(device(m[1], 1), 3, &hit));
    EXPECT_EQ(hit.series, 2);
    ASSERT_TRUE(g.graph->Layer(0)->HitTest(device(5.5, 1), 3, &hit));
    EXPECT_EQ(hit.series, 0);
  }
}

// A click on a point of a turned line or on a turned area selects its series.
TEST(RotatedGraphs, ClicksFindTurnedLinesAndAreas) {
  for (const std::uint64_t type : {kTypeLine, kTypeArea}) {
    SCOPED_TRACE(type);
    RecordedGraph g(type | kTypeRotatedBit);
    g.graph->GetAttributes()->legend.attr = 0;
    g.Add({Column({1, 2, 3})}, {"A"});
    g.Draw();
    const std::string point = TurnedPoint(*g.graph, 2, 1);
    const DevicePoint at{std::stoi(point.substr(0, point.find(','))) - (type == kTypeArea ? 20 : 0),
                         std::stoi(point.substr(point.find(',') + 1))};
    LayerHit hit;
    ASSERT_TRUE(g.graph->Layer(0)->HitTest(at, 3, &hit));
    EXPECT_EQ(hit.series, 0);
  }
}

// A mixed graph of bars and lines turns as a whole: the bars lie in their rows and the line runs
// down through the same rows.
TEST(RotatedGraphs, MixedBarsAndLines) {
  RecordedGraph g(kTypeBar | kTypeMixedBit | kTypeRotatedBit);
  g.graph->GetAttributes()->legend.attr = 0;
  g.Add({Column({4, 2, 3}), Column({1, 3, 2})}, {"A", "B"});
  ASSERT_EQ(g.graph->LayerCount(), 2);
  const std::string drawn = g.Draw();
  canvas::golden::ExpectMatchesGolden(kData, "mixed_rotated.txt", drawn);
  ASSERT_TRUE(GraphIsXYType(*g.graph));
  const std::vector<DeviceRect> bars = FilledRects(drawn);
  ASSERT_EQ(bars.size(), 3u);
  const std::string path = "M " + TurnedPoint(*g.graph, 1, 0) + " L " + TurnedPoint(*g.graph, 3, 1) + " L " +
                           TurnedPoint(*g.graph, 2, 2);
  EXPECT_NE(drawn.find(path), std::string::npos) << path << "\n" << drawn;
  for (int t = 0; t < 3; ++t) {
    EXPECT_LT(bars[t].top, g.graph->GetObsAxis().Position(t)) << t;
    EXPECT_GT(bars[t].bottom, g.graph->GetObsAxis().Position(t)) << t;
  }
}

// XY graphs (scatter, bubbles) have no observation axis to turn, and graphs without the option
// keep the plain layout.
TEST(RotatedGraphs, XYAndPlainGraphsStayUpright) {
  RecordedGraph scatter(kTypeScatter | kTypeRotatedBit);
  scatter.Add({Column({1, 2, 3}), Column({2, 3, 1})}, {"X", "Y"});
  scatter.Draw();
  EXPECT_FALSE(GraphIsXYType(*scatter.graph));
  EXPECT_TRUE(scatter.graph->GetAxis(kAxisLeft).scale.valid);
  for (const std::uint64_t type : {kTypeBar, kTypeLine}) {
    RecordedGraph plain(type);
    plain.Add({Column({1, 2})}, {"A"});
    plain.Draw();
    EXPECT_FALSE(GraphIsXYType(*plain.graph)) << type;
  }
}

// An automatically sized rotated graph keeps its width and takes 0.15 inch of height per slot per
// inch of width, plus 0.1: with the stored 5 x 3 inches, e slots give min(3, 0.75 e) + 0.1.
TEST(RotatedGraphs, AutomaticFrameHeight) {
  const struct {
    const char* name;
    std::uint64_t word;
    int series, observations;
    double height;
  } cases[] = {
      {"one bar", kTypeBar, 1, 1, 0.85},
      {"two bars", kTypeBar, 1, 2, 1.6},
      {"two series side by side", kTypeBar, 2, 2, 0.75 * 3.6 + 0.1},
      {"stacked", kTypeBar | kTypeStackedBit, 2, 2, 1.6},
      {"many bars keep the stored height", kTypeBar, 1, 40, 3.1},
      {"high-low", kTypeHighLow, 2, 3, 0.75 * 2.6 + 0.1},
  };
  for (const auto& c : cases) {
    RecordedGraph g(c.word | kTypeRotatedBit);
    g.Add(std::vector<std::vector<double>>(c.series, std::vector<double>(c.observations, 1)),
          std::vector<std::string>(c.series, "S"));
    g.Draw();
    EXPECT_NEAR(g.graph->FrameHeightInches(), c.height, 1e-9) << c.name;
    EXPECT_NEAR(g.graph->FrameWidthInches(), 5, 1e-9) << c.name;
  }
}

TEST(RotatedGraphs, PngFiles) {
  const struct {
    std::uint64_t type;
    const char* name;
    std::uint16_t fillAttr;
  } cases[] = {{kTypeBar, "bar_rotated.png", 0},
               {kTypeBar, "bar_rotated_labels.png", kFillLabelsAbove},
               {kTypeBar | kTypeStackedBit, "bar_stacked_rotated.png", 0},
               {kTypeHighLow, "hilo_rotated.png", 0},
               {kTypeErrorBar, "errbar_rotated.png", 0},
               {kTypeLine, "line_rotated.png", 0},
               {kTypeSpike, "spike_rotated.png", 0},
               {kTypeArea | kTypeStackedBit, "area_stacked_rotated.png", 0},
               {kTypeAreaBand, "band_rotated.png", 0},
               {kTypeDot, "dot_rotated.png", 0},
               {kTypeBar | kTypeMixedBit, "mixed_rotated.png", 0}};
  for (const auto& c : cases) {
    RecordedGraph g(c.type | kTypeRotatedBit);
    g.Add({Column({3, 5, 2, 6, 4.5}), Column({1, 2.5, -1, 3, 2}), Column({2, 3.5, 0.5, 4.5, 3})}, {"HI", "LO", "MID"});
    g.graph->GetAttributes()->fillAttr |= c.fillAttr;
    g.graph->SetTitle(std::string("Rotated ") + c.name, 0, 1);
    const std::string path = RenderPng(*g.graph, c.name, 640, 420);
    canvas::Image image;
    ASSERT_TRUE(canvas::CairoCanvas::ReadPng(path, &image)) << path;
    EXPECT_EQ(ErrorCode(), 0);
  }
}

// A tabbed text box (the forecast evaluation) puts every value in one column: the first tab stop
// at or after the widest label, whatever each label's own length.
TEST(GraphDrawing, TabbedTextLinesUpItsColumns) {
  RecordedGraph g(kTypeLine);
  g.Add({Column({1, 3, 2})}, {"Y"});
  GrTextObject* box = g.graph->AddTextAt("Bias\t0.1\r\nCovariance Proportion\t0.25\r\nMean\t-3", 7500, 0, 12, 1, 6, 1);
  const std::string drawn = g.Draw();
  std::map<std::string, int> xOf;
  std::istringstream in(drawn);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string op, quoted;
    int x = 0, y = 0;
    if (!(words >> op >> x >> y) || op != "text") continue;
    std::getline(words, quoted);
    const size_t q = quoted.find('"');
    if (q != std::string::npos) xOf[quoted.substr(q + 1, quoted.rfind('"') - q - 1)] = x;
  }
  for (const char* field : {"Bias", "Covariance Proportion", "Mean", "0.1", "0.25", "-3"})
    ASSERT_TRUE(xOf.count(field)) << field << "\n" << drawn;
  EXPECT_EQ(xOf["Bias"], xOf["Covariance Proportion"]);
  EXPECT_EQ(xOf["0.1"], xOf["0.25"]);
  EXPECT_EQ(xOf["0.1"], xOf["-3"]);
  // Measure the label with the box's own font, as the drawing did.
  box->SelectFont(0);
  const int unit = 6 * g.dc.digitWidth();
  const int widest = g.dc.TextWidth("Covariance Proportion");
  box->ReleaseFont();
  const int stop = xOf["Bias"] + (widest + unit - 1) / unit * unit;
  EXPECT_EQ(xOf["0.25"], stop);
  EXPECT_EQ(drawn.find('\t'), std::string::npos);
  EXPECT_EQ(drawn.find('\r'), std::string::npos);
  canvas::golden::ExpectMatchesGolden(kData, "tabbed_text.txt", drawn);
}

}  // namespace
