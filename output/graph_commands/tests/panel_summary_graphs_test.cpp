// Panel MEAN and MEDIAN graphs: the statistics across cross-sections (values from R, quantile
// type 5), the layers and legends of each band kind, and the drawn bands.
#include "output/graph_commands/panel_summary_graphs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/errors/error_state.h"
#include "data/workfile/match_merge/contraction.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/layer_type_codes.h"
#include "output/graph/objects/gr_text_object.h"
#include "output/graph/objects/legend.h"
#include "output/graph/tests/graph_fixture.h"
#include "output/graph_commands/graph_procedures.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Four cross-sections over five periods; period 3 is missing everywhere and period 5 has one value.
struct SummaryFixture {
  explicit SummaryFixture(int seriesCount = 1) : rows(5) {
    ClearError();
    source.sample = &rows;
    source.sourceName = seriesCount == 1 ? "GDP" : "G";
    const double data[4][5] = {{1, 4, dNA, 2, 10}, {3, 6, dNA, 2.5, dNA}, {2, 9, dNA, 7, dNA}, {8, 5, dNA, 1.5, dNA}};
    for (int i = 0; i < seriesCount; ++i) source.names.push_back("S" + std::to_string(i + 1));
    if (seriesCount == 1) source.names[0] = "GDP";
    for (int j = 0; j < 4; ++j) {
      PanelSection s;
      s.id = "C" + std::to_string(j + 1);
      for (int i = 0; i < seriesCount; ++i) s.columns.emplace_back(std::begin(data[j]), std::end(data[j]));
      source.sections.push_back(std::move(s));
    }
  }
  std::unique_ptr<Graph> Build(std::uint64_t word, int mode, int kind) {
    return build_panel_summary_graph(word, PanelMethod{mode, kind}, source);
  }
  vsample rows;
  PanelGraphSource source;
};

std::vector<std::string> LegendTexts(Graph& g) {
  g.Prepare();
  std::vector<std::string> out;
  for (const LegendEntry& e : g.GetLegend()->CollectEntries()) out.push_back(e.text);
  return out;
}

std::string Title(const Graph& g) { return g.TitleObject() ? g.TitleObject()->text : std::string(); }

bool Shown(const Graph& g) { return g.GetAttributes()->legend.attr & kLegendShown; }

void ExpectValues(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t t = 0; t < want.size(); ++t) {
    if (IsNA(want[t])) EXPECT_TRUE(IsNA(got[t])) << what << " period " << t;
    else EXPECT_NEAR(got[t], want[t], 1e-12) << what << " period " << t;
  }
}

std::vector<double> ValuesOf(const GrSeries& s, int rows) {
  std::vector<double> out;
  for (int t = 0; t < rows; ++t) out.push_back(s.RawValue(t));
  return out;
}

TEST(PanelSummaryGraphs, StatisticsAcrossCrossSections) {
  SummaryFixture f;
  struct Case {
    int method;
    double p;
    std::vector<double> want;
  } cases[] = {
      {kContractMean, dNA, {3.5, 6, dNA, 3.25, 10}},
      {kContractSd, dNA, {3.1091263510296048, 2.1602468994692869, dNA, 2.5331140255951108, dNA}},
      {kContractMedian, dNA, {2.5, 5.5, dNA, 2.25, 10}},
      {kContractQuantile, 0.05, {1, 4, dNA, 1.5, 10}},
      {kContractQuantile, 0.35, {1.9, 4.9, dNA, 1.95, 10}},
      {kContractQuantile, 0.65, {3.5, 6.3, dNA, 2.95, 10}},
      {kContractMin, dNA, {1, 4, dNA, 1.5, 10}},
      {kContractMax, dNA, {8, 9, dNA, 7, 10}},
  };
  for (const Case& c : cases)
    ExpectValues(panel_period_statistic(f.source, 0, c.method, c.p), c.want, "method " + std::to_string(c.method));
}

TEST(PanelSummaryGraphs, BandCounts) {
  EXPECT_EQ(panel_band_count(kPanelMean, 0), 0);
  EXPECT_EQ(panel_band_count(kPanelMean, 3), 1);
  EXPECT_EQ(panel_band_count(kPanelMean, 4), 3);
  EXPECT_EQ(panel_band_count(kPanelMean, 5), 0);  // never given by the panel words
  EXPECT_EQ(panel_band_count(kPanelMedian, 5), 1);
  EXPECT_EQ(panel_band_count(kPanelMedian, 7), 3);
  EXPECT_EQ(panel_band_count(kPanelMedian, 8), 0);
}

TEST(PanelSummaryGraphs, MeanWithoutBandIsTitledAndHasNoLegend) {
  SummaryFixture f;
  auto g = f.Build(kTypeLine, kPanelMean, 0);
  ASSERT_NE(g, nullptr) << ErrorCode();
  ASSERT_EQ(g->LayerCount(), 1);
  EXPECT_FALSE(g->IsMixed());
  EXPECT_FALSE(Shown(*g));
  EXPECT_EQ(Title(*g), "Mean of GDP");
  // The all-missing period leaves a gap in the line.
  ExpectValues(ValuesOf(*g->Layer(0)->series[0], 5), {3.5, 6, dNA, 3.25, 10}, "mean");
  const GrElemStyle* e = g->GetAttributes()->GetElem(0);
  EXPECT_EQ(e->lineColor, GrElemStyle(0).lineColor);
  EXPECT_TRUE(e->SymbolHidden());
}

TEST(PanelSummaryGraphs, MeanTwoStandardDeviations) {
  SummaryFixture f;
  auto g = f.Build(kTypeLine, kPanelMean, 2);
  ASSERT_NE(g, nullptr) << ErrorCode();
  ASSERT_EQ(g->LayerCount(), 2);
  EXPECT_TRUE(g->IsMixed());
  EXPECT_EQ(g->Layer(0)->elementList, (std::vector<int>{0}));
  EXPECT_EQ(g->Layer(1)->elementList, (std::vector<int>{1, 2}));
  EXPECT_EQ(TypeCodeOf(g->Layer(1)->TypeWord()), kTypeAreaBand);
  EXPECT_TRUE(Shown(*g));
  EXPECT_EQ(Title(*g), "GDP");
  EXPECT_EQ(LegendTexts(*g), (std::vector<std::string>{"Mean", "+/- 2 S.D."}));
  const GraphLayer& band = *g->Layer(1);
  // 3.5 +/- 2 * 3.1091263510296048 and so on; one value gives no standard deviation.
  ExpectValues(ValuesOf(*band.series[1], 5), {9.7182527020592096, 10.320493798938574, dNA, 8.3162280511902216, dNA},
               "upper");
  ExpectValues(ValuesOf(*band.series[2], 5), {-2.7182527020592096, 1.6795062010614262, dNA, -1.8162280511902216, dNA},
               "lower");
}

TEST(PanelSummaryGraphs, MedianBandsAndTheirLegends) {
  struct Case {
    int kind;
    std::vector<std::string> legend;
    std::vector<double> firstEdge;  // the band's first edge
  } cases[] = {
      {1, {"Median", "0.25, 0.75 Quantiles"}, {5.5, 7.5, dNA, 4.75, 10}},
      {5, {"Median", "Min. Max"}, {8, 9, dNA, 7, 10}},
      {7, {"Median", "0.05, 0.95 Quantiles", "0.1, 0.9 Quantiles", "0.35, 0.65 Quantiles"}, {1, 4, dNA, 1.5, 10}},
  };
  for (const Case& c : cases) {
    SummaryFixture f;
    auto g = f.Build(kTypeLine, kPanelMedian, c.kind);
    ASSERT_NE(g, nullptr) << ErrorCode();
    EXPECT_EQ(LegendTexts(*g), c.legend) << c.kind;
    ExpectValues(ValuesOf(*g->Layer(1)->series[1], 5), c.firstEdge, "kind " + std::to_string(c.kind));
  }
}

TEST(PanelSummaryGraphs, FanBandsTakeTheFanColoursWidestFirst) {
  for (int mode : {kPanelMean, kPanelMedian}) {
    SummaryFixture f;
    auto g = f.Build(kTypeLine, mode, mode == kPanelMean ? 4 : 7);
    ASSERT_NE(g, nullptr) << ErrorCode();
    EXPECT_EQ(g->Layer(1)->elementList, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    for (int l = 0; l < 3; ++l) EXPECT_EQ(g->GetElemFillColor(1 + 2 * l), kPanelFanColours[l]) << mode << " " << l;
    // The dashed fan edges keep their pattern in colour.
    EXPECT_EQ(g->GetAttributes()->frame.patternLines, 1);
    EXPECT_EQ(g->GetAttributes()->frame.solidLines, 0);
    if (mode == kPanelMean)
      EXPECT_EQ(LegendTexts(*g), (std::vector<std::string>{"Mean", "+/- 1.5 S.D.", "+/- 1 S.D.", "+/- 0.5 S.D."}));
  }
}

TEST(PanelSummaryGraphs, BandsOnlyOnLineGraphs) {
  SummaryFixture f;
  auto g = f.Build(kTypeBar, kPanelMean, 4);
  ASSERT_NE(g, nullptr) << ErrorCode();
  EXPECT_EQ(g->LayerCount(), 1);
  EXPECT_EQ(g->Layer(0)->series.size(), 1u);
  EXPECT_EQ(Title(*g), "Mean of GDP");
}

// Changing the kind of a band graph: the median becomes bars without the band, and the band
// returns with the line kind.
TEST(PanelSummaryGraphs, ChangedKindHidesTheBandsUntilLinesReturn) {
  SummaryFixture f;
  auto g = f.Build(kTypeLine, kPanelMedian, 3);
  ASSERT_NE(g, nullptr) << ErrorCode();
  ASSERT_TRUE(run_graph_procedure(*g, 231, "", ""));  // bar
  EXPECT_EQ(TypeCodeOf(g->Layer(0)->TypeWord()), kTypeBar);
  EXPECT_TRUE(g->Layer(1)->TypeWord() & kTypeHiddenBit);
  EXPECT_EQ(LegendTexts(*g), (std::vector<std::string>{"Median"}));
  EXPECT_TRUE(g->HasType(kTypeBar));  // a plain bar graph, drawn from zero
  ASSERT_TRUE(run_graph_procedure(*g, 230, "", ""));  // line
  EXPECT_EQ(TypeCodeOf(g->Layer(0)->TypeWord()), kTypeLine);
  EXPECT_TRUE(g->IsMixed());
  EXPECT_FALSE(g->Layer(1)->TypeWord() & kTypeHiddenBit);
  EXPECT_EQ(LegendTexts(*g), (std::vector<std::string>{"Median", "0.05, 0.95 Quantiles"}));
  EXPECT_EQ(g->Layer(1)->series[1]->styleNode, g->GetAttributes()->GetElem(1, false));
}

TEST(PanelSummaryGraphs, SeveralSeriesNameTheirLines) {
  SummaryFixture f(2);
  auto g = f.Build(kTypeLine, kPanelMedian, 5);
  ASSERT_NE(g, nullptr) << ErrorCode();
  EXPECT_EQ(g->Layer(0)->elementList, (std::vector<int>{0, 3}));
  EXPECT_EQ(LegendTexts(*g), (std::vector<std::string>{"Median S1", "Min. Max", "Median S2", "Min. Max"}));
  EXPECT_EQ(Title(*g), "G");
  // Each centre line has its own default colour, and its band a lighter shade of it.
  EXPECT_EQ(g->GetElemColor(3), GrElemStyle(1).lineColor);
  EXPECT_NE(g->GetElemFillColor(4), g->GetElemFillColor(1));
}

TEST(PanelSummaryGraphs, ManySeriesStayWithinTheLayerLimit) {
  SummaryFixture f(120);
  auto g = f.Build(kTypeLine, kPanelMean, 3);
  ASSERT_NE(g, nullptr) << ErrorCode();
  // Three columns a series: the first 100 series fill the 300 columns of a layer.
  EXPECT_EQ(g->Layer(0)->elementList.size(), 100u);
  EXPECT_EQ(g->Layer(1)->elementList.size(), 200u);
  for (int i = 0; i < g->LayerCount(); ++i) EXPECT_EQ(g->Layer(i)->series.size(), 300u);
  RecordedGraph view(kTypeLine);
  view.graph = std::move(g);
  EXPECT_FALSE(view.Draw().empty());
  EXPECT_EQ(ErrorCode(), 0);
}

// The band is filled beneath the mean line, in the line's colour lightened by 35 per cent
// (pure blue: 89 = 0.35 * 255 added to red and green), one polygon per run of periods.
TEST(PanelSummaryGraphs, DrawnBandLiesBeneathTheLine) {
  // The first default colour as shipped (other tests may have changed the defaults).
  GrElemStyle* first = DefaultGrAttributes().GetElem(0, false);
  ASSERT_NE(first, nullptr);
  const std::uint32_t saved = first->lineColor;
  first->lineColor = 0xFF0000;  // blue in the 0xBBGGRR form
  SummaryFixture f;
  auto g = f.Build(kTypeLine, kPanelMean, 1);
  first->lineColor = saved;
  ASSERT_NE(g, nullptr) << ErrorCode();
  RecordedGraph view(kTypeLine);
  view.graph = std::move(g);
  const std::string drawn = view.Draw();
  // Periods 1-2 form the one run with both edges (a single value has no deviation): one filled
  // polygon of four corners, then the line with its gap.
  const size_t fill = drawn.find("brush #5959ff");
  ASSERT_NE(fill, std::string::npos) << drawn;
  const size_t polygon = drawn.find("\npolygon evenodd", fill);
  const size_t line = drawn.find("\npath evenodd", fill);
  ASSERT_NE(line, std::string::npos);
  EXPECT_LT(polygon, line);
  const std::string corners = drawn.substr(polygon + 17, drawn.find('\n', polygon + 1) - polygon - 17);
  EXPECT_EQ(std::count(corners.begin(), corners.end(), ','), 4) << corners;
  const std::string path = drawn.substr(line + 1, drawn.find('\n', line + 1) - line - 1);
  EXPECT_EQ(std::count(path.begin(), path.end(), 'M'), 2) << path;
}

}  // namespace
