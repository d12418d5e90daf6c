#pragma once
// Time scales: dates between a start and an end mapped to positions 0..1 for a chart axis,
// optionally leaving out the inactive time of a weekday and time-of-day window (weekends,
// nights) or measuring in months so that every month has the same width; and labelled scales
// that choose a label frequency whose labels fit a number of slots. Nothing fails loudly:
// unusable dates give NA positions and no labels.
#include <string>

#include "libs/common/calendar/freq_grid.h"

namespace tabrix::scale {

using cal::CalDate;
using cal::DayTimeRange;
using cal::FreqGrid;

// Scale types: 0 automatic, 4 month-based, 10 weekdays only, 16 counted milliseconds.
inline constexpr int kScaleAuto = 0;
inline constexpr int kScaleMonths = 4;
inline constexpr int kScaleWeekdays = 10;
inline constexpr int kScaleCounted = 16;

struct TimeScaleOptions {
  // A counted scale of data with a weekday or time window (business days, trading hours)
  // leaves the inactive time out; without this the whole week and day take room.
  bool window_from_axis = true;
};

class TimeScale {
 public:
  TimeScale() = default;
  TimeScale(CalDate start, CalDate end, int type, const DayTimeRange* window, int kind, int mult);
  // Observations 0..count-1 of the axis.
  static TimeScale FromAxis(const FreqGrid& axis, int count, int type, TimeScaleOptions options = {});

  double Position(CalDate date) const;
  // The date at a position (the inverse of Position on the scale's time line).
  CalDate DateAt(double position) const;
  CalDate start() const { return start_; }
  CalDate end() const { return end_; }
  bool month_based() const { return month_based_; }
  const DayTimeRange& window() const { return window_; }
  int kind() const { return kind_; }
  int mult() const { return mult_; }

  // Labels of a frequency over the scale: label 0 is the first at or after the start. The
  // spec is set up for the labels.
  int CountLabels(FreqGrid& spec, int kind, int mult) const;

 protected:
  void Setup(CalDate start, CalDate end, int type, const DayTimeRange* window, int kind, int mult);

  CalDate start_ = cal::kMissingDate;
  CalDate end_ = cal::kMissingDate;
  bool month_based_ = false;
  DayTimeRange window_;
  int kind_ = 0;
  int mult_ = 1;
  double origin_value_ = cal::na_double();
  double span_ = cal::na_double();
};

class LabeledTimeScale : public TimeScale {
 public:
  LabeledTimeScale(CalDate start, CalDate end, int max_labels, int type, const FreqGrid* axis);
  static LabeledTimeScale FromAxis(const FreqGrid& axis, int count, int max_labels, int type,
                                   TimeScaleOptions options = {});

  int LabelCount() const { return label_count_; }
  int TickCount() const { return label_count_; }
  // The label's text ("" when it does not format) and its position (the middle of its period
  // for centred labels).
  double LabelText(std::string& text, int i) const;
  double LabelPosition(int i) const;  // the start of the label's period
  const FreqGrid& label_freq() const { return label_freq_; }
  const char* label_pattern() const { return label_pattern_; }
  bool label_mid() const { return label_mid_; }

 private:
  LabeledTimeScale() = default;
  int ChooseLabels(int max_labels);

  FreqGrid label_freq_;
  int label_count_ = 0;
  const char* label_pattern_ = "";
  bool label_mid_ = false;
};

}  // namespace tabrix::scale
