// Residual, multiple residual and forecast graphs built from an equation's results.
#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "output/graph/core/resid_graphs.h"
#include "output/graph/objects/gr_text_object.h"
#include "output/graph/objects/shade_line_obj.h"
#include "output/graph/tests/graph_fixture.h"
#include "platform/canvas/tests/golden.h"

namespace {

const std::string kData = TABRIX_GRAPH_TEST_DATA;

// Stands in for an estimated equation with four observations: the third residual is missing and
// the fourth observation lies outside the estimation sample. It supplies no fitted values, so the
// graph has to derive them from actual and residual.
class FakeEquation final : public ResidualSource {
 public:
  bool MakeResiduals(int kind, ResidGraphData& out) const override {
    out.sample = std::make_unique<vsample>(4);
    out.residual = {0.5, -0.25, dNA, 1};
    out.actual = {10, 11, 12, 13};
    // The last observation has a residual of 1 in the data, yet the graph must show it as missing
    // because this flag is false.
    out.inEstimation = {true, true, true, false};
    out.kind = kind;
    return true;
  }
  double BandWidth() const override { return 0.8; }
  bool NoResidualBand(bool) const override { return false; }
  bool PearsonResiduals() const override { return false; }
  std::string DependentName() const override { return dependent; }
  std::string dependent = "Y";
};

// Collects the low value of the shade lines in child order. The expected lists therefore also fix
// the order in which the graph adds them: upper band, lower band, zero line.
std::vector<double> BandLines(const Graph& g) {
  std::vector<double> at;
  for (const GraphObject* c : g.children)
    if (c && c->GetKind() == kKindShadeLine) at.push_back(static_cast<const ShadeLineObj*>(c)->low);
  return at;
}

TEST(ResidGraphs, ActualFittedAndResidual) {
  ClearError();
  FakeEquation eq;
  // Kind 0 gives residual, actual and fitted as series 0, 1 and 2; the tests below use kind 1 for
  // the residual alone and kind 2 for the standardized residual.
  ResidGraph g(&eq, 0);
  ASSERT_EQ(g.LayerCount(), 1);
  const GraphLayer& layer = *g.Layer(0);
  ASSERT_EQ(layer.series.size(), 3u);
  EXPECT_DOUBLE_EQ(layer.series[0]->RawValue(0), 0.5);
  // Fitted is actual less residual: 10 - 0.5 = 9.5.
  EXPECT_NEAR(layer.series[2]->RawValue(0), 9.5, 1e-12);
  // Outside the estimation sample: the actual only.
  EXPECT_NEAR(layer.series[1]->RawValue(3), 13, 1e-12);
  EXPECT_TRUE(layer.series[0]->IsMissing(3));
  EXPECT_TRUE(layer.series[2]->IsMissing(3));
  EXPECT_EQ(layer.LegendText(0), "Residual");
  EXPECT_EQ(layer.LegendText(1), "Actual");
  EXPECT_EQ(layer.LegendText(2), "Fitted");
  EXPECT_EQ(BandLines(g), (std::vector<double>{0.8, -0.8, 0}));
}

// The residual keeps the left scale with its band; actual and fitted share the right one.
TEST(ResidGraphs, ActualAndFittedTakeTheRightScale) {
  ClearError();
  FakeEquation eq;
  RecordedGraph drawn(kTypeLine);
  // This replaces the line graph that the fixture made, so the layer reference may only be taken
  // afterwards.
  drawn.graph = std::make_unique<ResidGraph>(&eq, 0);
  const GraphLayer& layer = *drawn.graph->Layer(0);
  EXPECT_EQ(layer.ScaleSelectOf(0), kAxisLeft);
  EXPECT_EQ(layer.ScaleSelectOf(1), kAxisRight);
  EXPECT_EQ(layer.ScaleSelectOf(2), kAxisRight);
  canvas::golden::ExpectMatchesGolden(kData, "resid_graph.txt", drawn.Draw());
  // With no actual and fitted beside it, the residual still uses the left scale. The temporary
  // graph lives until the end of this statement, long enough for the check.
  EXPECT_EQ(ResidGraph(&eq, 1).Layer(0)->ScaleSelectOf(0), kAxisLeft);
}

TEST(ResidGraphs, ResidualNamesAndStandardisedBands) {
  FakeEquation eq;
  ResidGraph named(&eq, 1);
  EXPECT_EQ(named.Layer(0)->LegendText(0), "Y Residuals");
  // A name of 45 characters is too long for the "Y Residuals" form, and the legend falls back to
  // the plain word. The new name affects only graphs built after this line.
  eq.dependent = std::string(45, 'Z');
  ResidGraph longName(&eq, 1);
  EXPECT_EQ(longName.Layer(0)->LegendText(0), "Residual");
  ResidGraph standard(&eq, 2);
  EXPECT_EQ(standard.Layer(0)->LegendText(0), "Standardized Residuals");
  // Standardized residuals are in units of their standard error, so the band is at 1 and -1 and
  // the equation's 0.8 is not used.
  EXPECT_EQ(BandLines(standard), (std::vector<double>{1, -1, 0}));
}

TEST(ResidGraphs, MultipleResidualsAreTitledInOrder) {
  ClearError();
  std::vector<std::vector<double>> columns(3, std::vector<double>{1, -1, 0.5});
  const std::vector<double> se = {0.1, 0.2, 0.3};
  // The names come as one string separated by blanks and are matched by position with the columns
  // and the standard errors.
  std::unique_ptr<Graph> g(MakeMultipleResidGraph(columns, "US UK JP", &se, nullptr, dNA, false, false));
  ASSERT_EQ(g->CountSubGraphs(), 3);
  std::vector<std::string> titles;
  for (GraphObject* c : g->children) titles.push_back(GraphObject::AsGraph(c)->TitleObject()->text);
  EXPECT_EQ(titles, (std::vector<std::string>{"US Residuals", "UK Residuals", "JP Residuals"}));
  // The second graph takes the second standard error, 0.2.
  EXPECT_EQ(BandLines(*GraphObject::AsGraph(g->GetChild(1))), (std::vector<double>{0.2, -0.2, 0}));
  // A standard error this large makes the build report a graphics overflow. The result is still
  // held in a unique_ptr, so a graph returned along with the error would be freed.
  const std::vector<double> huge = {2e37};
  std::unique_ptr<Graph> bad(MakeMultipleResidGraph({columns[0]}, "A", &huge, nullptr, dNA, false, true));
  EXPECT_EQ(ErrorCode(), kErrGraphicsOverflow);
  ClearError();
}

TEST(ResidGraphs, ForecastLegends) {
  ClearError();
  // In order: the forecast, the actuals, and the upper and lower band at the forecast plus and
  // minus 1. Only the first is named by the caller; the other legends are supplied by the builder.
  std::vector<std::vector<double>> series = {{1, 2, 3}, {1.1, 2.1, 2.9}, {2, 3, 4}, {0, 1, 2}};
  std::unique_ptr<Graph> g(MakeForecastGraph(kTypeLine, series, {"YF"}, nullptr, nullptr, true));
  const GraphLayer& layer = *g->Layer(0);
  EXPECT_EQ(layer.LegendText(0), "YF");
  EXPECT_EQ(layer.LegendText(1), "Actuals");
  // The two escaped bytes are the UTF-8 form of the plus-minus sign.
  EXPECT_EQ(layer.LegendText(2), "\xC2\xB1 2 S.E.");
  EXPECT_EQ(g->GetElemColor(2), g->GetElemColor(3));  // both bands share one preset style
  RecordedGraph drawn(kTypeLine);
  // Moving the pointer leaves g null, so its colours are compared first; the graph object itself
  // stays where it is.
  drawn.graph = std::move(g);
  canvas::golden::ExpectMatchesGolden(kData, "forecast_graph.txt", drawn.Draw());
}

}  // namespace
