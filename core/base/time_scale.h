#pragma once
// The program's time and value scales for the graph previews: a time line over the periods of a
// frequency specification (calendar mode for monthly and coarser data, counted milliseconds
// otherwise, weekdays only in mode 10), value axes with margins and round ticks, and labels
// through one interface. The computations are the common time-scale kernels'; the program's
// counted mode keeps the whole week and day (weekends of business-daily data take room).
#include "core/base/date_pair.h"
#include "core/base/freq_spec.h"
#include "libs/common/numfmt/num_format.h"
#include "libs/common/timescale/double_scale.h"
#include "libs/common/timescale/time_scale.h"
#include "platform/tabrixcommon/vstring.h"

class ILabeledScale {
 public:
  virtual ~ILabeledScale() = default;
  virtual int LabelCount() const = 0;
  virtual double LabelText(vstring& text, int i) const;
  virtual double LabelTextBuf(char* buf, int len, int i) const = 0;
  virtual int TickCount() const = 0;
  virtual double TickPosition(int i) const = 0;
};

class TimeScale {
 public:
  // Periods 0..periods-1 of the frequency grid; mode 0 automatic, 4 calendar, 10 weekdays only,
  // 16 counted.
  TimeScale(const FreqSpec& spec, int periods, int mode);
  virtual ~TimeScale() = default;
  double Position(DatePair date) const { return scale_.Position(date); }

 protected:
  tabrix::scale::TimeScale scale_;
};

class LabeledTimeScale : public TimeScale, public ILabeledScale {
 public:
  LabeledTimeScale(const FreqSpec& spec, int periods, int max_labels, int mode);
  int LabelCount() const override { return labels_.LabelCount(); }
  double LabelTextBuf(char* buf, int len, int i) const override;
  int TickCount() const override { return labels_.TickCount(); }
  double TickPosition(int i) const override { return labels_.LabelPosition(i); }

 private:
  tabrix::scale::LabeledTimeScale labels_;
};

class DoubleScale {
 public:
  virtual ~DoubleScale() = default;
  void Build(double data_min, double data_max, bool log, bool reversed, int max_ticks, int mode, double margin,
             bool snap_to_zero) {
    scale_.Setup(data_min, data_max, log, reversed, max_ticks, mode, margin, snap_to_zero);
  }
  void SetRange(double min, double max, bool log, bool reversed) { scale_.SetRange(min, max, log, reversed); }
  double TickValue(int i) const { return scale_.TickValue(i); }
  double Position(double x) const { return scale_.Position(x); }
  double TickValueAndPosition(double& value, int i) const { return scale_.LabelValue(i, value); }
  double Min() const { return scale_.min(); }
  double Max() const { return scale_.max(); }

 protected:
  tabrix::scale::DoubleScale scale_;
};

class LabeledDoubleScale : public DoubleScale, public ILabeledScale {
 public:
  // The graph previews pass max_ticks 6, mode 0, margin 0.1 and snap_to_zero true.
  LabeledDoubleScale(double data_min, double data_max, bool log, bool reversed, int max_ticks, int mode,
                     double margin, bool snap_to_zero);
  int LabelCount() const override { return scale_.TickCount(); }
  double LabelTextBuf(char* buf, int len, int i) const override;
  int TickCount() const override { return scale_.TickCount(); }
  double TickPosition(int i) const override { return scale_.Position(scale_.TickValue(i)); }
  const tabrix::common::NumFormatSpec& LabelFormat() const { return format_; }

 private:
  tabrix::common::NumFormatSpec format_;
};
