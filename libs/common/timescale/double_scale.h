#pragma once
// Numeric (value) scales: a linear or logarithmic mapping of a range to positions 0..1, with
// margins, ends moved to round values and rounded tick values with a label number format.
#include <cstdint>

namespace tabrix::scale {

// The number format of the tick labels: 'f' with thousands separators (flag 0x8000) and a
// number of decimals, or 'e' with the digits after the point.
struct TickLabelFormat {
  char letter = 'g';
  int flags = 0;
  int precision = 999;  // not given
};
inline constexpr int kThousandsFlag = 0x8000;

class DoubleScale {
 public:
  void SetRange(double min, double max, bool log, bool reversed);
  // mode 0: ends may move in to the outer ticks; 1: ends stay; 2: ends move out to a tick.
  void Setup(double min, double max, bool log, bool reversed, int max_ticks, int mode, double margin,
             bool snap_to_zero);

  double Position(double x) const;
  double ValueAt(double position) const;
  double TickValue(int i) const;
  double LabelValue(int i, double& value) const;  // the position of tick i
  int TickCount() const { return tick_count_; }
  double min() const { return min_; }
  double max() const { return max_; }
  const TickLabelFormat& label_format() const { return format_; }

 private:
  void Ticks(int max_ticks);
  bool SpansZero() const { return min_ <= 0 && max_ >= 0; }

  double min_ = 1, max_ = 1;
  bool log_ = false, reversed_ = false;
  double wanted_min_ = 1, wanted_max_ = 1;
  int tick_count_ = 0;
  double step_ = 0;
  int exponent_ = 0;
  double first_ = 0;
  bool log_ticks_ = false;
  TickLabelFormat format_;
  double scale_mul_ = 1, scale_div_ = 1;
};

// Digits of |x| before the point: the times 1 is multiplied by 10 to reach |x| (at least 1).
int decimal_digits(double x);
// 2 -> 1 -> 0.5 -> 0.25 -> 1 with the exponent lowered: the next finer round step.
void nice_step_next(double& step, int& exponent);

}  // namespace tabrix::scale
