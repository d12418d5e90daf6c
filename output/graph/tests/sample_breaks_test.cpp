// Observations outside the sample: the slot map of the pad, drop and segment modes, the layer's
// inclusion mask, the series read cursor, and positions of series on their own calendars.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/freq_spec.h"
#include "output/graph/core/obs_slot_map.h"
#include "output/graph/layers/layer_sample.h"
#include "output/graph/layers/obs_position_map.h"
#include "output/graph/tests/graph_fixture.h"

namespace {

// Observations 2, 3 and 6 of eight are left out: two gaps.
const std::vector<std::uint8_t> kMask = {1, 1, 0, 0, 1, 1, 0, 1};

LayerSample MaskedRange() { return LayerSample(vsample(8), kMask); }

DatePair Ymd(int y, int m, int d) {
  DatePair p(0, 0);
  date_from_ymd(p, y, m, d, false);
  return p;
}

vsample Periods(const char* code, DatePair from, DatePair to) {
  FreqSpec spec;
  int end = 0;
  EXPECT_TRUE(spec.Parse(code, 1, &end, nullptr, 0, true, 0));
  return vsample(spec, from, to);
}

TEST(LayerSample, CountsIncludedObservationsAndBreaks) {
  const LayerSample s = MaskedRange();
  EXPECT_TRUE(s.HasMask());
  EXPECT_EQ(s.Obs(), 8);
  EXPECT_EQ(s.Count(), 5);
  EXPECT_EQ(s.Gaps(), 2);
  EXPECT_FALSE(s.IsIncluded(2));
  EXPECT_TRUE(s.IsIncluded(7));
  EXPECT_FALSE(s.IsIncluded(8));
  std::unique_ptr<vsample> copy = CopyLayerSample(s);
  EXPECT_EQ(copy->Count(), 5);
  EXPECT_FALSE(copy->IsIncluded(6));
  EXPECT_EQ(InclusionMask(*copy), kMask);
  // A mask that includes everything keeps no mask.
  EXPECT_FALSE(LayerSample(vsample(3), {1, 1, 1}).HasMask());
  EXPECT_TRUE(InclusionMask(*MakeLayerSample(vsample(3), {1, 1, 1})).empty());
}

struct SlotCase {
  const char* name;
  SampleBreakMode mode;
  bool shared;
  std::vector<double> slots;
  int slotCount;
  std::vector<int> breaks;
};

TEST(ObsSlotMap, SlotsOfEachMode) {
  const LayerSample s = MaskedRange();
  const std::vector<SlotCase> cases = {
      {"pad", SampleBreakMode::kPad, false, {0, 1, 2, 3, 4, 5, 6, 7}, 0, {}},
      {"drop", SampleBreakMode::kDrop, true, {0, 1, 2, 2, 2, 3, 4, 4}, 5, {}},
      // Bars and spikes: excluded observations take no room; a break line before each run.
      {"segment", SampleBreakMode::kSegment, false, {0, 1, 2, 2, 2, 3, 4, 4}, 5, {4, 7}},
      // Lines and areas: the observations on both sides of a gap share one position.
      {"segment shared", SampleBreakMode::kSegment, true, {0, 1, 1, 1, 1, 2, 2, 2}, 3, {4, 7}},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ObsSlotMap map(s, c.mode, c.shared);
    EXPECT_EQ(map.SlotCount(), c.slotCount);
    for (int t = 0; t < 8; ++t) EXPECT_DOUBLE_EQ(map.SlotOf(t), c.slots[t]) << t;
    std::vector<int> breaks;
    for (int t = 0; t < 8; ++t)
      if (map.BreakBefore(t)) breaks.push_back(t);
    EXPECT_EQ(breaks, c.breaks);
  }
}

TEST(ObsSlotMap, CountsAndRoomOfDroppedObservations) {
  const ObsSlotMap map(MaskedRange(), SampleBreakMode::kDrop, false);
  const std::vector<int> counted = {0, 1, 2, 2, 2, 3, 4, 4};
  for (int t = 0; t < 8; ++t) EXPECT_EQ(map.CountedBefore(t), counted[t]) << t;
  EXPECT_EQ(map.CountedBefore(8), 5);
  EXPECT_TRUE(map.TakesRoom(1));
  EXPECT_FALSE(map.TakesRoom(2));
  // Positions between observations (shades) interpolate between their slots.
  EXPECT_DOUBLE_EQ(map.SlotOf(0.5), 0.5);
  EXPECT_DOUBLE_EQ(map.SlotOf(8.5), 5.5);
  const ObsSlotMap shared(MaskedRange(), SampleBreakMode::kSegment, true);
  EXPECT_FALSE(shared.TakesRoom(4));  // stands where observation 1 stands
  EXPECT_TRUE(shared.TakesRoom(5));
}

TEST(ObsSlotMap, GraphModesFromTheAttributes) {
  RecordedGraph g(kTypeLine);
  GraphData data;
  data.columns = {{1, 2, 3, 4, 5, 6, 7, 8}};
  data.included = kMask;
  g.graph->AddDataLayers(data);
  auto& breaks = g.graph->GetAttributes()->dates.sampleBreaks;
  breaks = 0;
  EXPECT_EQ(EffectiveBreakMode(*g.graph), SampleBreakMode::kDrop);
  EXPECT_EQ(SlotMapOf(*g.graph).SlotCount(), 5);
  breaks = 0x01;
  EXPECT_EQ(EffectiveBreakMode(*g.graph), SampleBreakMode::kPad);
  EXPECT_TRUE(SlotMapOf(*g.graph).IsIdentity());
  // Two breaks in five observations of a line graph: 2 * 3 > 5, too many to segment.
  breaks = 0x04;
  EXPECT_EQ(EffectiveBreakMode(*g.graph), SampleBreakMode::kDrop);
}

TEST(ObsSlotMap, SegmentsOfALineGraphShareTheirBreakPosition) {
  RecordedGraph g(kTypeLine);
  GraphData data;
  std::vector<double> values(20);
  std::vector<std::uint8_t> in(20, 1);
  for (int t = 0; t < 20; ++t) values[t] = t;
  in[8] = in[9] = 0;  // one gap: 18 observations in two runs
  data.columns = {values};
  data.included = in;
  g.graph->AddDataLayers(data);
  g.graph->GetAttributes()->dates.sampleBreaks = 0x04;
  g.Draw();
  const ObsAxis& axis = g.graph->GetObsAxis();
  ASSERT_EQ(axis.slots.Mode(), SampleBreakMode::kSegment);
  EXPECT_EQ(axis.slots.SlotCount(), 17);
  EXPECT_DOUBLE_EQ(axis.Position(10), axis.Position(7));
  EXPECT_DOUBLE_EQ(axis.Position(11) - axis.Position(10), axis.step);
  // The break line stands at the shared position, drawn with the grey break pen.
  const std::string drawing = g.rec.Text();
  EXPECT_NE(drawing.find("808080"), std::string::npos);
  // No line joins the two pieces: halfway between their ends at the break nothing is hit.
  const GrSeries& s = *g.graph->Layer(0)->series[0];
  const int x = static_cast<int>(axis.Position(7) + 0.5);
  const int y7 = s.PositionAt(7), y10 = s.PositionAt(10);
  ASSERT_GT(std::abs(y7 - y10), 20);
  LayerHit hit;
  EXPECT_FALSE(g.graph->Layer(0)->HitTest({x, (y7 + y10) / 2}, 3, &hit));
  EXPECT_TRUE(g.graph->Layer(0)->HitTest({x, y10}, 3, &hit));
}

TEST(GrSeries, RowsAreIncludedObservations) {
  RecordedGraph g(kTypeLine);
  GraphData data;
  data.columns = {{10, 11, 12, 13, 14, 15, 16, 17}};
  data.included = kMask;
  GraphLayer* layer = g.graph->AddDataLayers(data);
  ASSERT_NE(layer, nullptr);
  const GrSeries& s = *layer->series[0];
  EXPECT_EQ(s.obs, 8);
  EXPECT_EQ(s.rows, 5);
  EXPECT_DOUBLE_EQ(s.Min(), 10);
  EXPECT_DOUBLE_EQ(s.Max(), 17);
  // Included observations read their own rows; excluded ones map to the row before them and
  // read as missing.
  const std::vector<int> rows = {0, 1, 1, 1, 2, 3, 3, 4};
  for (int t = 0; t < 8; ++t) EXPECT_EQ(s.Seek(t), rows[t]) << t;
  EXPECT_NEAR(s.RawValue(7), 17, 1e-9);
  EXPECT_NEAR(s.RawValue(4), 14, 1e-9);  // backwards: the cursor restarts
  EXPECT_NEAR(s.RawValue(5), 15, 1e-9);
  EXPECT_TRUE(IsNA(s.RawValue(3)));
  EXPECT_TRUE(s.IsMissing(6));
  EXPECT_FALSE(s.IsMissing(0));
}

TEST(GrSeries, SeekWithoutExcludedObservationsIsTheObservation) {
  RecordedGraph g(kTypeLine);
  GraphLayer* layer = g.Add({{3, 1, 2}}, {"Y"});
  const GrSeries& s = *layer->series[0];
  EXPECT_EQ(s.rows, 3);
  EXPECT_EQ(s.Seek(2), 2);
  EXPECT_EQ(s.Seek(0), 0);
  EXPECT_NEAR(s.RawValue(1), 1, 1e-9);
}

TEST(ObsPositionMap, QuarterOnAMonthlyAxisIsCentredJustShortOfHalfWay) {
  // The axis months start in 1990-01, so the quarter 1991Q1 covers the periods 12 to 14.
  const vsample months = Periods("M", Ymd(1990, 1, 1), Ymd(1992, 12, 1));
  const vsample quarters = Periods("Q", Ymd(1991, 1, 1), Ymd(1991, 12, 1));
  const ObsPositionMap centred(&quarters, &months, 1, 100, 10);
  EXPECT_EQ(centred.Position(0), 229);  // 100 + 120 + 10 * 2 / 2.00001
  EXPECT_EQ(centred.Position(1), 259);
  const ObsPositionMap plain(&quarters, &months, 0, 100, 10);
  EXPECT_EQ(plain.Position(0), 220);
  // The same frequency is never centred: one observation is one period.
  const ObsPositionMap same(&months, &months, 1, 100, 10);
  EXPECT_EQ(same.Position(12), 220);
  EXPECT_EQ(ObsPositionMap(nullptr, &months, 1, 100, 10).Position(0), kMissingCoordinate);
}

TEST(GraphLayer, TimeLinesStandAtTheDatesOfTheirObservations) {
  // A monthly layer and a quarterly one, each line on its own calendar.
  constexpr std::uint64_t kTimeLine = kTypeLine | (static_cast<std::uint64_t>(kLinkedCalendarVariant) << 20);
  RecordedGraph g(kTimeLine);
  const vsample months = Periods("M", Ymd(1990, 1, 1), Ymd(1990, 12, 1));
  const vsample quarters = Periods("Q", Ymd(1990, 1, 1), Ymd(1990, 12, 1));
  GraphData monthly;
  monthly.columns = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
  monthly.sample = &months;
  g.graph->AddDataLayers(monthly);
  GraphData quarterly;
  quarterly.columns = {{2, 5, 8, 11}};
  quarterly.sample = &quarters;
  GraphLayer* q = g.graph->AddDataLayers(quarterly);
  ASSERT_NE(q, nullptr);
  g.graph->TypeWordAt(1) = kTimeLine;
  g.graph->InitElementDefaults(false, true);
  g.Draw();
  const ObsAxis& axis = g.graph->GetObsAxis();
  const ObsPositionMap map(*q->series[0]);
  std::string quarterPath = "M ";
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    // Each quarter stands one month into its three months (centred just short of half-way).
    const double expected = axis.origin + (3 * t) * axis.step + axis.step * 2 / 2.00001;
    EXPECT_EQ(map.Position(t), static_cast<int>(expected));
    if (t > 0) quarterPath += " L ";
    quarterPath += std::to_string(map.Position(t)) + "," + std::to_string(q->series[0]->PositionAt(t));
  }
  // The quarterly line is drawn through those four points, and is found there.
  EXPECT_NE(g.rec.Text().find(quarterPath), std::string::npos) << quarterPath;
  LayerHit hit;
  EXPECT_TRUE(q->HitTest({map.Position(1), q->series[0]->PositionAt(1)}, 2, &hit));
  EXPECT_EQ(hit.obs, 1);
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace
