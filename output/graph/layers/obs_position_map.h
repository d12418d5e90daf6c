#pragma once
// Where the observations of a series stand on the graph's date axis when the series' sample may
// have another frequency than the axis sample (graphs of series on their own calendars): each
// observation stands at the axis period its start date falls in; one that spans several axis
// periods (a quarter on a monthly axis) is moved towards the middle of its span when the series
// asks for centring.
class GrSeries;
class vsample;

class ObsPositionMap {
 public:
  // The map of a series of a laid-out graph: its layer's sample against the graph's axis sample,
  // with the observation axis' first slot centre and step.
  explicit ObsPositionMap(const GrSeries& series);
  ObsPositionMap(const vsample* seriesSample, const vsample* axisSample, int centring, double firstCentre,
                 double step);

  // The device position of observation t of the series' sample along the observation axis
  // (kMissingCoordinate without samples or for an observation without a date).
  int Position(int t) const;

 private:
  const vsample* seriesSample_ = nullptr;
  const vsample* axisSample_ = nullptr;
  int centring_ = 0;
  double firstCentre_ = 0;
  double step_ = 1;
};
