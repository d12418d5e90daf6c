// Fitted curves, confidence ellipses and angled lines over scatters.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/objects/disk_buffer.h"
#include "core/objects/io_specification.h"
#include "core/objects/workio_file.h"
#include "output/graph/layers/function_layers.h"
#include "output/graph/records/graph_records.h"
#include "output/graph/tests/graph_fixture.h"

namespace {

// CurveValue works in three steps: it transforms x, evaluates the polynomial with the constant
// coefficient first, then inverts the y transform. The plain case {1, 2} at 3 gives 1 + 2 * 3 = 7.
TEST(FunctionLayers, CurveValuesUnderTransforms) {
  RecordedGraph g(kTypeScatter);
  XYLineLayer linear(g.graph.get(), {1, 2}, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(linear.CurveValue(3), 7);
  XYLineLayer logX(g.graph.get(), {0, 2}, kTransformLog, 0, 0, 0);
  EXPECT_DOUBLE_EQ(logX.CurveValue(std::exp(1.5)), 3);
  XYLineLayer expY(g.graph.get(), {0, 1}, 0, kTransformLog, 0, 0);
  EXPECT_DOUBLE_EQ(expY.CurveValue(2), std::exp(2.0));
  // The polynomial gives r = x - 1 and the curve is 1 / r, so x = 3 gives 1 / 2, while x = 1 has
  // no value and must come back as NA.
  XYLineLayer reciprocal(g.graph.get(), {-1, 1}, 0, kTransformReciprocal, 0, 0);
  EXPECT_TRUE(IsNA(reciprocal.CurveValue(1)));  // r = 0
  EXPECT_DOUBLE_EQ(reciprocal.CurveValue(3), 0.5);
  // At x = 9 the forward step gives (3 - 1) / 0.5 = 4, and the inverse gives (0.5 * 4 + 1)^2 = 9.
  XYLineLayer boxCox(g.graph.get(), {0, 1}, kTransformBoxCox, kTransformBoxCox, 0.5, 0.5);
  // x -> (sqrt(x) - 1) / 0.5, back: (0.5 r + 1)^2 = x.
  EXPECT_NEAR(boxCox.CurveValue(9), 9, 1e-12);
  XYLineLayer badLog(g.graph.get(), {0, 1}, kTransformLog, 0, 0, 0);
  EXPECT_TRUE(IsNA(badLog.CurveValue(-1)));
}

TEST(FunctionLayers, EllipseFromCovariance) {
  RecordedGraph g(kTypeScatter);
  // Chi-square with 2 degrees of freedom: the p quantile is -2 ln(1 - p).
  XYEllipseLayer chi(g.graph.get(), 1, 2, 2, 0, 1, 0.5, 100000, false);
  // e is about 1.386. The 1e-9 tolerances below hold only if 100000 degrees of freedom take the
  // chi-square scale itself: the F scale there is still about 1e-5 larger.
  const double e = -2 * std::log(0.5);
  // Height belongs to the larger variance, 2, and width to the smaller, 1, so angle 0 in PointAt
  // lies one width from the centre (1, 2).
  EXPECT_NEAR(chi.height, std::sqrt(2 * e), 1e-9);
  EXPECT_NEAR(chi.width, std::sqrt(e), 1e-9);
  double px = 0, py = 0;
  chi.PointAt(0, &px, &py);
  EXPECT_NEAR(std::hypot(px - 1, py - 2), chi.width, 1e-9);
  // F scale: 2 F(p; 2, d) tends to the chi-square scale as d grows; at d = 10 it is larger.
  XYEllipseLayer f(g.graph.get(), 0, 0, 2, 0, 1, 0.5, 10, false);
  // At d = 10 the scale is 10 * (exp(e / 10) - 1), about 1.487 against 1.386.
  EXPECT_GT(f.width, chi.width);
  // A line looks the same after a half turn, so 3 pi / 2 is stored as pi / 2.
  XYAngleLineLayer angled(g.graph.get(), 0, 0, 3 * std::numbers::pi / 2);
  EXPECT_NEAR(angled.angle, std::numbers::pi / 2, 1e-12);
}

TEST(FunctionLayers, FittedLineRunsThroughThePoints) {
  RecordedGraph g(kTypeScatter);
  g.Add({Column({1, 2, 3, 4}), Column({10, 20, 30, 40})}, {"X", "Y"});
  // The graph takes ownership of the layer; the returned pointer is used below while g is alive.
  GraphLayer* fit = g.graph->AddFunctionLayer(std::make_unique<XYLineLayer>(g.graph.get(), std::vector<double>{0, 10},
                                                                            0, 0, 0, 0));
  fit->SetLegendText(0, "Fitted", 0);
  g.graph->AddFunctionLayer(std::make_unique<XYEllipseLayer>(g.graph.get(), 2.5, 25, 1, 5, 100, 0.95, 0, true));
  const std::string drawn = g.Draw();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(fit->drawPriority, 7);
  EXPECT_EQ(g.graph->LayerCount(), 3);
  // The point (2, 20) of the scatter lies on the fitted path.
  g.graph->Prepare();
  const GrSeries& x = *g.graph->Layer(0)->series[0];
  const GrSeries& y = *g.graph->Layer(0)->series[1];
  const std::string point = std::to_string(x.PositionAt(1)) + "," + std::to_string(y.PositionAt(1));
  // Some stroked path (the fitted line; the ellipse is another) passes within 3 units of it.
  bool near = false;
  for (size_t at = drawn.find("path evenodd M"); at != std::string::npos && !near;
       at = drawn.find("path evenodd M", at + 1)) {
    // Cutting at the newline keeps a match from coming out of a later call.
    const std::string line = drawn.substr(at, drawn.find('\n', at) - at);
    // This tries the 49 whole-unit offsets around the point, so the path must list a vertex there;
    // a segment merely passing by does not count. The leading space stops x from matching the tail
    // of a longer number.
    for (int dx = -3; dx <= 3 && !near; ++dx)
      for (int dy = -3; dy <= 3 && !near; ++dy)
        near = line.find(" " + std::to_string(x.PositionAt(1) + dx) + "," + std::to_string(y.PositionAt(1) + dy)) !=
               std::string::npos;
  }
  EXPECT_TRUE(near) << point;
  // The legend shows the fitted line after the data entry.
  EXPECT_NE(drawn.find("text"), std::string::npos);
  EXPECT_NE(drawn.find("\"Fitted\""), std::string::npos);
}

TEST(FunctionLayers, RecordsKeepTheGeometry) {
  RecordedGraph g(kTypeScatter);
  g.Add({Column({1, 2, 3}), Column({3, 1, 2})}, {"X", "Y"});
  g.graph->AddFunctionLayer(std::make_unique<XYLineLayer>(g.graph.get(), std::vector<double>{1, 2, 3}, 1, 2, 0.5, 0));
  g.graph->AddFunctionLayer(std::make_unique<XYAngleLineLayer>(g.graph.get(), 1, 2, 0.5));
  auto stream = std::make_shared<MemoryByteStream>();
  workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  ObjEntry entry;
  // Write has to come before Attach, which locates the record through the entry.
  g.graph->Write(file, entry);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, file));
  std::unique_ptr<Graph> back(ReadGraphRecord(in, file));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->LayerCount(), 3);
  // Layer 0 is the scatter, so the function layers follow at 1 and 2 in the order added. The cast
  // also checks that the layer's kind was restored.
  auto* curve = dynamic_cast<XYLineLayer*>(back->Layer(1));
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->coefficients, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(curve->xTransform, 1);
  EXPECT_EQ(curve->yTransform, 2);
  EXPECT_EQ(curve->xParam, 0.5);
  auto* angled = dynamic_cast<XYAngleLineLayer*>(back->Layer(2));
  ASSERT_NE(angled, nullptr);
  EXPECT_EQ(angled->angle, 0.5);
  EXPECT_EQ(angled->y, 2);
}

}  // namespace
