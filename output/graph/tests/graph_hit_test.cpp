// Hit testing of layer elements and the nearest data point with its tip.
#include <gtest/gtest.h>

#include "output/graph/layers/layer_draw_support.h"
#include "output/graph/tests/graph_fixture.h"

namespace {

struct DrawnLine : RecordedGraph {
  DrawnLine() : RecordedGraph(kTypeLine) {
    Add({Column({1, 3, 2, 5}), Column({4, 4, 4, 4})}, {"UP", "FLAT"});
    Draw();
    graph->Prepare();
  }
  DevicePoint PointOf(int series, int obs) const {
    const GraphLayer& layer = *graph->Layer(0);
    return {static_cast<int>(graph->GetObsAxis().Position(obs) + 0.5), layer.series[series]->PositionAt(obs)};
  }
};

TEST(GraphHitTest, KnownPointOfALine) {
  DrawnLine g;
  const GraphLayer& layer = *g.graph->Layer(0);
  const DevicePoint p = g.PointOf(0, 3);
  LayerHit hit;
  ASSERT_TRUE(layer.HitTest({p.x + 1, p.y - 1}, 4, &hit));
  EXPECT_EQ(hit.series, 0);
  EXPECT_EQ(hit.obs, 3);
  // Half-way along a segment hits the series but no observation.
  const DevicePoint a = g.PointOf(1, 0), b = g.PointOf(1, 1);
  ASSERT_TRUE(layer.HitTest({(a.x + b.x) / 2, a.y + 2}, 4, &hit));
  EXPECT_EQ(hit.series, 1);
  EXPECT_EQ(hit.obs, -1);
  EXPECT_FALSE(layer.HitTest({p.x, p.y + 60}, 4, &hit));
}

TEST(GraphHitTest, NearestPointAndTip) {
  DrawnLine g;
  const GraphLayer& layer = *g.graph->Layer(0);
  const DevicePoint p = g.PointOf(0, 1);
  DevicePoint found;
  int obs = -1, series = -1, distance = 50;
  TipRecord tip;
  ASSERT_TRUE(layer.FindNearestPoint({p.x + 3, p.y + 4}, &found, &obs, &series, &distance, &tip));
  EXPECT_EQ(found, p);
  EXPECT_EQ(obs, 1);
  EXPECT_EQ(series, 0);
  EXPECT_EQ(distance, 5);
  EXPECT_EQ(tip.text, "UP:2 (3)");
  EXPECT_EQ(tip.first, "2");
  EXPECT_EQ(tip.second, "3");
  distance = 2;
  EXPECT_FALSE(layer.FindNearestPoint({p.x + 30, p.y + 40}, &found, &obs, &series, &distance, nullptr));
}

// XY tips name both series and show both values at single precision; labels are cut to 20.
TEST(GraphHitTest, TipsOfXYPointsAndLongLabels) {
  RecordedGraph xy(kTypeScatter);
  xy.Add({Column({1, 2, 3}), Column({0.1, 5, 9})}, {"X", "Y"});
  xy.Draw();
  xy.graph->Prepare();
  const GraphLayer& layer = *xy.graph->Layer(0);
  const DevicePoint p{layer.series[0]->PositionAt(0), layer.series[1]->PositionAt(0)};
  DevicePoint found;
  int obs = -1, series = -1, distance = 10;
  TipRecord tip;
  ASSERT_TRUE(layer.FindNearestPoint(p, &found, &obs, &series, &distance, &tip));
  EXPECT_EQ(tip.text, "X,Y:1 (1, 0.1)");
  EXPECT_EQ(tip.first, "1");
  EXPECT_EQ(tip.second, "0.1");

  DrawnLine g;
  g.graph->obsLabels = {"a", "an observation label of thirty", "c", "d"};
  const DevicePoint q = g.PointOf(0, 1);
  distance = 10;
  ASSERT_TRUE(g.graph->Layer(0)->FindNearestPoint(q, &found, &obs, &series, &distance, &tip));
  EXPECT_EQ(tip.text, "UP:an observation label (3)");
}

TEST(GraphHitTest, BarsAndPieSlices) {
  RecordedGraph bars(kTypeBar);
  bars.Add({Column({2, 4}), Column({3, 1})}, {"A", "B"});
  bars.Draw();
  bars.graph->Prepare();
  const GraphLayer& layer = *bars.graph->Layer(0);
  const ObsAxis& axis = bars.graph->GetObsAxis();
  // The second bar of observation 1 stands right of the slot centre.
  const int x = static_cast<int>(axis.Position(1) + axis.step * 0.2);
  const int y = layer.series[1]->PositionAt(1) + 1;
  LayerHit hit;
  ASSERT_TRUE(layer.HitTest({x, y}, 0, &hit));
  EXPECT_EQ(hit.series, 1);
  EXPECT_EQ(hit.obs, 1);

  RecordedGraph pie(kTypePie);
  pie.Add({Column({1}), Column({3})}, {"A", "B"});
  pie.Draw();
  pie.graph->Prepare();
  const DeviceRect data = pie.graph->GetPlotRect(false, 1);
  const int cx = (data.left + data.right) / 2, cy = (data.top + data.bottom) / 2;
  // Slices start at 9 o'clock and run clockwise: A covers the upper left quarter.
  ASSERT_TRUE(pie.graph->Layer(0)->HitTest({cx - 20, cy - 20}, 0, &hit));
  EXPECT_EQ(hit.series, 0);
  ASSERT_TRUE(pie.graph->Layer(0)->HitTest({cx + 20, cy + 20}, 0, &hit));
  EXPECT_EQ(hit.series, 1);
}

// A click inside an area's fill selects it, far from any of its points; above the fill it misses.
TEST(GraphHitTest, InsideAreasAndBands) {
  const struct {
    std::uint64_t type;
    int series;   // the series whose fill the click lies in
    int below;    // the edge under it: a series, or -1 for the base line
  } cases[] = {{kTypeArea | kTypeStackedBit, 0, -1}, {kTypeArea | kTypeStackedBit, 1, 0}, {kTypeAreaBand, 0, 1},
               // Unstacked, B's fill lies over A's and takes the click.
               {kTypeArea, 1, -1}};
  for (const auto& c : cases) {
    RecordedGraph g(c.type);
    g.Add({Column({4, 4, 4, 4}), Column({2, 2, 2, 2})}, {"A", "B"});
    g.Draw();
    g.graph->Prepare();
    const GraphLayer& layer = *g.graph->Layer(0);
    const int x = static_cast<int>((g.graph->GetObsAxis().Position(1) + g.graph->GetObsAxis().Position(2)) / 2);
    const int top = layer.series[c.series]->PositionAt(1);
    const int bottom = c.below >= 0 ? layer.series[c.below]->PositionAt(1) : layer_draw::BaseCoordinate(*g.graph, *layer.series[0]);
    LayerHit hit;
    ASSERT_TRUE(layer.HitTest({x, (top + bottom) / 2}, 0, &hit)) << c.type;
    EXPECT_EQ(hit.series, c.series) << c.type;
    EXPECT_EQ(hit.obs, -1);
  }
  RecordedGraph g(kTypeArea);
  g.Add({Column({1, 1, 1})}, {"A"});
  g.Draw();
  g.graph->Prepare();
  const GraphLayer& layer = *g.graph->Layer(0);
  LayerHit hit;
  const int x = static_cast<int>(g.graph->GetObsAxis().Position(1));
  EXPECT_FALSE(layer.HitTest({x, layer.series[0]->PositionAt(1) - 20}, 0, &hit));
}

}  // namespace

#include "output/graph/objects/legend.h"

namespace {

TEST(GraphHitTest, ElementUnderAPointAcrossLayers) {
  DrawnLine g;
  int layer = -1;
  LayerHit hit;
  const DevicePoint p = g.PointOf(1, 2);
  ASSERT_TRUE(g.graph->FindElementAt(p, 3, &layer, &hit));
  EXPECT_EQ(layer, 0);
  EXPECT_EQ(hit.series, 1);
  EXPECT_EQ(hit.obs, 2);
  // The window's tolerance: 9 units off the point misses with 3 but hits with the default (>= 10).
  const DevicePoint off{p.x, p.y + 9};
  EXPECT_FALSE(g.graph->FindElementAt(off, 3, &layer, &hit));
  ASSERT_TRUE(g.graph->FindElementAt(off, -1, &layer, &hit));
  EXPECT_EQ(hit.series, 1);
}

// Legend places: below, left and right of the graph, above it, and the four inside corners.
TEST(GraphLegend, Placement) {
  for (int pos : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}) {
    RecordedGraph g(kTypeLine);
    g.Add({Column({1, 2, 3}), Column({3, 1, 2})}, {"FIRST", "SECOND"});
    g.graph->GetAttributes()->legend.posType = static_cast<std::uint8_t>(pos);
    g.Draw();
    g.graph->Prepare();
    const Legend* legend = g.graph->GetLegend();
    ASSERT_NE(legend, nullptr) << pos;
    const int gw = g.graph->w, gh = g.graph->h;
    const int lx = legend->x, ly = legend->y, lw = legend->w, lh = legend->h;
    SCOPED_TRACE(pos);
    switch (pos) {
      case 0: case 1: case 2: EXPECT_GT(ly, gh); break;
      case 3: EXPECT_LT(lx + lw, 0); break;
      case 4: EXPECT_GT(lx, gw); break;
      case 6: EXPECT_LT(ly + lh, 0); break;
      default:
        EXPECT_GE(lx, 0);
        EXPECT_LE(lx + lw, gw);
        EXPECT_GE(ly, 0);
        EXPECT_LE(ly + lh, gh);
    }
    if (pos == 0 || pos == 6) {
      EXPECT_EQ(lx, (gw - lw) / 2);
    } else if (pos == 1) {
      EXPECT_EQ(lx, 0);
    } else if (pos == 2) {
      EXPECT_EQ(lx + lw, gw);
    } else if (pos == 7) {
      EXPECT_EQ(lx, 720);
    } else if (pos == 10) {
      EXPECT_EQ(lx + lw, gw - 720);
    }
    // The whole legend stays on the device.
    const DeviceRect r = legend->GetDeviceRect();
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 640);
    EXPECT_LE(r.bottom, 420);
  }
}

TEST(GraphLegend, ColumnsByTheAutomaticRule) {
  EXPECT_EQ(Legend::AutoColumns({}), 1);
  EXPECT_EQ(Legend::AutoColumns({3}), 1);
  EXPECT_EQ(Legend::AutoColumns({1, 1, 1, 1, 1}), 5);  // short names fit in one row
  EXPECT_EQ(Legend::AutoColumns({3, 3, 3, 3, 3}), 3);
  EXPECT_EQ(Legend::AutoColumns({3, 3, 3, 3, 3, 3}), 3);
  EXPECT_EQ(Legend::AutoColumns(std::vector<int>(40, 3)), 4);
  EXPECT_EQ(Legend::AutoColumns({60, 60}), 1);
}

}  // namespace
