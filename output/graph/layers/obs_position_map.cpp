/*
 * Places an observation by date: its start date is turned into a period number on the axis sample,
 * then scaled by the step from the first slot's centre. Both constructors drop centring when the
 * two frequencies agree.
 */
#include "output/graph/layers/obs_position_map.h"

#include "data/workfile/sample/calendar_base.h"
#include "output/graph/core/graph.h"
#include "output/graph/records/gr_series.h"

namespace {

int period_on_axis(const vsample& axis, DatePair date) {
  bool moved = false;
  return freq_period_of(axis.Origin(), date, false, &moved);
}

}  // namespace

ObsPositionMap::ObsPositionMap(const GrSeries& series) : seriesSample_(series.layerSample) {
  Graph* graph = series.graph;
  // Without a graph both axis fields keep their defaults, and the null axis sample makes Position
  // return the missing coordinate.
  if (!graph) return;
  axisSample_ = graph->GetGraphSample();
  centring_ = series.midPeriod;
  if (axisSample_ && seriesSample_ && axisSample_->FreqCode() == seriesSample_->FreqCode()) centring_ = 0;
  firstCentre_ = graph->GetObsAxis().origin;
  step_ = graph->GetObsAxis().step;
}

ObsPositionMap::ObsPositionMap(const vsample* seriesSample, const vsample* axisSample, int centring,
                               double firstCentre, double step)
    : seriesSample_(seriesSample),
      axisSample_(axisSample),
      centring_(centring),
      firstCentre_(firstCentre),
      step_(step) {
  if (axisSample_ && seriesSample_ && axisSample_->FreqCode() == seriesSample_->FreqCode()) centring_ = 0;
}

int ObsPositionMap::Position(int t) const {
  if (!seriesSample_ || !axisSample_) return kMissingCoordinate;
  const DatePair start = seriesSample_->ObsDate(t, false);
  if (start.IsMissing()) return kMissingCoordinate;
  const int b = period_on_axis(*axisSample_, start);
  double at = firstCentre_ + b * step_;
  if (centring_ != 0) {
    const DatePair end = seriesSample_->ObsDate(t, true);
    // With first centre 5, step 10, centring 1, b = 3 and e = 5, the position is 35 plus just
    // under 10, cut to 44.
    const int e = end.IsMissing() ? b : period_on_axis(*axisSample_, end);
    // Just short of the half-way point, so a span of an even number of periods keeps to one side.
    if (e > b) at += centring_ * step_ * (e - b) / 2.00001;
  }
  return static_cast<int>(at);
}
