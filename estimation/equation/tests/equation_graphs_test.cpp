// The residual graph of RESIDS and the forecast graph of FORECAST(g): their data against
// least-squares values worked out independently (closed forms of the simple regression).
#include "estimation/equation/equation_graphs.h"

#include <cmath>

#include "core/errors/error_codes.h"
#include "core/matrix/na.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/equation_forecast.h"
#include "estimation/equation/tests/equation_fixture.h"
#include "output/graph/core/graph.h"
#include "output/graph/objects/gr_text_object.h"
#include "output/graph/objects/shade_line_obj.h"

namespace {

class EquationGraphsTest : public EquationPageTest {
 protected:
  void SetUp() override {
    EquationPageTest::SetUp();
    AddForecastSeries();
  }
  std::unique_ptr<Graph> View(Equation& eq, const char* name, const char* options, const char* args) {
    std::unique_ptr<object> view = RunProc(eq, name, options, args);
    auto* graph = dynamic_cast<Graph*>(view.get());
    if (graph) view.release();
    return std::unique_ptr<Graph>(graph);
  }
  static std::vector<double> LinesAt(const Graph& g) {
    std::vector<double> at;
    for (const GraphObject* c : g.children)
      if (c && c->GetKind() == kKindShadeLine) at.push_back(static_cast<const ShadeLineObj*>(c)->low);
    return at;
  }
};

// Y on C and X1 with X1 missing at row 5: residuals, fitted values and the S.E. of regression
// of the nine rows used; the missing row keeps its actual value and nothing else.
TEST_F(EquationGraphsTest, ActualFittedResidualOverTheEstimationRange) {
  Series("X1")->SetValue(4, na_value());
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c x1", "")) << ErrorCode();
  std::unique_ptr<Graph> g = View(eq, "RESIDS", "", "");
  ASSERT_NE(g, nullptr) << ErrorCode();
  const GraphLayer& layer = *g->Layer(0);
  ASSERT_EQ(layer.series.size(), 3u);
  ASSERT_EQ(layer.rows, 10);
  const double residuals[9] = {0.09540540540540432, 0.42324324324324314, -0.7489189189189185,
                               0.37891891891891927, 0.03459459459459602, -0.6375675675675669,
                               0.5902702702702722, -0.6818918918918904, 0.5459459459459488};
  for (int t = 0, i = 0; t < 10; ++t) {
    EXPECT_NEAR(layer.series[1]->RawValue(t), kForecastY[static_cast<size_t>(t)], 1e-12) << t;
    if (t == 4) {
      EXPECT_TRUE(layer.series[0]->IsMissing(t));
      EXPECT_TRUE(layer.series[2]->IsMissing(t));
      continue;
    }
    EXPECT_NEAR(layer.series[0]->RawValue(t), residuals[i], 1e-9) << t;
    EXPECT_NEAR(layer.series[2]->RawValue(t), kForecastY[static_cast<size_t>(t)] - residuals[i], 1e-9) << t;
    ++i;
  }
  const std::vector<double> lines = LinesAt(*g);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[0], 0.5869823358059958, 1e-9);
  EXPECT_NEAR(lines[1], -0.5869823358059958, 1e-9);
  EXPECT_EQ(lines[2], 0);
  EXPECT_EQ(layer.LegendText(0), "Residual");
  EXPECT_EQ(layer.LegendText(1), "Actual");
  EXPECT_EQ(layer.LegendText(2), "Fitted");
}

// The first letter of the option picks the form of the view.
TEST_F(EquationGraphsTest, OptionLettersPickTheForm) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c x1", "")) << ErrorCode();
  std::unique_ptr<object> table = RunProc(eq, "RESIDS", "t", "");
  ASSERT_NE(dynamic_cast<Table*>(table.get()), nullptr) << ErrorCode();
  EXPECT_NE(TextOf(static_cast<nobject*>(table.get())).find("Residual"), std::string::npos);

  std::unique_ptr<Graph> residuals = View(eq, "RESIDS", "n", "");
  ASSERT_NE(residuals, nullptr) << ErrorCode();
  ASSERT_EQ(residuals->Layer(0)->series.size(), 1u);
  EXPECT_EQ(residuals->Layer(0)->LegendText(0), "Y Residuals");

  std::unique_ptr<Graph> standardized = View(eq, "RESIDS", "s", "");
  ASSERT_NE(standardized, nullptr) << ErrorCode();
  EXPECT_EQ(standardized->Layer(0)->LegendText(0), "Standardized Residuals");
  EXPECT_EQ(LinesAt(*standardized), (std::vector<double>{1, -1, 0}));
  // Residual / S.E. of regression; both from the closed form over the ten rows.
  const double se = std::sqrt(2.9762424242424275 / 8);  // sum of squared residuals / (n - 2)
  EXPECT_NEAR(standardized->Layer(0)->series[0]->RawValue(0) * se, 3.1 - 2.9036363636363682, 1e-9);

  // A graph letter, or any other, gives the actual, fitted and residual graph.
  std::unique_ptr<Graph> graph = View(eq, "RESIDS", "g", "");
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->Layer(0)->series.size(), 3u);
}

TEST_F(EquationGraphsTest, ResidualGraphNeedsEstimates) {
  Equation eq;
  EXPECT_EQ(View(eq, "RESIDS", "", ""), nullptr);
  EXPECT_EQ(ErrorCode(), kErrNotValidEstimates);
}

// FIT(g) with a standard-error series: the forecast and its band of two standard errors,
// s * sqrt(1 + 1/n + (x - mean)^2 / Sxx) on either side.
TEST_F(EquationGraphsTest, ForecastGraphWithItsBand) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c x1", "")) << ErrorCode();
  std::unique_ptr<Graph> g = View(eq, "FIT", "g", "yf yse");
  ASSERT_NE(g, nullptr) << ErrorCode();
  ASSERT_NE(Series("YF"), nullptr);  // the forecast series is still made
  const GraphLayer& layer = *g->Layer(0);
  ASSERT_EQ(layer.series.size(), 3u);
  EXPECT_EQ(layer.LegendText(0), "YF");
  EXPECT_EQ(layer.LegendText(1), "\xC2\xB1 2 S.E.");
  struct Row {
    int t;
    double forecast, upper, lower;
  };
  for (const Row& r : {Row{0, 2.9036363636363682, 4.318627334998311, 1.4886453922744254},
                       Row{9, 16.196363636363632, 17.611354607725573, 14.781372665001689}}) {
    EXPECT_NEAR(layer.series[0]->RawValue(r.t), r.forecast, 1e-9) << r.t;
    EXPECT_NEAR(layer.series[1]->RawValue(r.t), r.upper, 1e-9) << r.t;
    EXPECT_NEAR(layer.series[2]->RawValue(r.t), r.lower, 1e-9) << r.t;
  }
}

// GA adds the actual values; E writes the evaluation beside the frame; without a standard-error
// series there is no band.
TEST_F(EquationGraphsTest, ForecastGraphWithActualsAndEvaluation) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c x1", "")) << ErrorCode();
  std::unique_ptr<Graph> g = View(eq, "FORECAST", "ga, e, forcsmpl=\"6 10\"", "yf");
  ASSERT_NE(g, nullptr) << ErrorCode();
  const GraphLayer& layer = *g->Layer(0);
  ASSERT_EQ(layer.series.size(), 2u);
  ASSERT_EQ(layer.rows, 5);
  EXPECT_EQ(layer.LegendText(1), "Actuals");
  EXPECT_NEAR(layer.series[1]->RawValue(0), kForecastY[5], 1e-12);
  std::string text;
  for (const GraphObject* c : g->children)
    if (c && c->GetKind() == kKindText) text += static_cast<const GrTextObject*>(c)->text;
  EXPECT_NE(text.find("Root Mean Squared Error \t"), std::string::npos) << text;
  EXPECT_NE(text.find("Mean Abs. Percent Error \t"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n"), std::string::npos);
}

TEST(ForecastGraphOptions, GraphWordsInTheCommandText) {
  ForecastRequest req;
  ASSERT_TRUE(ParseForecastRequest(true, ForecastOptions({"ga", "e"}), "YF", req));
  EXPECT_TRUE(req.graph);
  EXPECT_EQ(ForecastCommandText("EQ", req, "", false), "EQ.forecast(e, ga) yf");
  ASSERT_TRUE(ParseForecastRequest(false, ForecastOptions({"g"}), "YF", req));
  EXPECT_FALSE(req.graphActuals);
  EXPECT_EQ(ForecastCommandText("EQ", req, "", false), "EQ.fit(g) yf");
}

}  // namespace
