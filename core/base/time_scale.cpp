/*
 * Puts the common scale kernels behind the preview labels. A constructor hands the axis request to
 * a kernel scale, which works out ticks and positions; a label call then fetches one tick's text
 * and returns its position. LabelText runs through the virtual LabelTextBuf, so a derived scale
 * has to write only the buffer form.
 */
#include "core/base/time_scale.h"

#include <cstring>

namespace {
// The program's counted mode keeps the whole week and day on the axis.
constexpr tabrix::scale::TimeScaleOptions kProgramScale{false};
}  // namespace

double ILabeledScale::LabelText(vstring& text, int i) const {
  char buf[128];
  double p = LabelTextBuf(buf, sizeof buf, i);
  text = buf;
  return p;
}

TimeScale::TimeScale(const FreqSpec& spec, int periods, int mode)
    : scale_(tabrix::scale::TimeScale::FromAxis(spec, periods, mode, kProgramScale)) {}

LabeledTimeScale::LabeledTimeScale(const FreqSpec& spec, int periods, int max_labels, int mode)
    : TimeScale(spec, periods, mode),
      labels_(tabrix::scale::LabeledTimeScale::FromAxis(spec, periods, max_labels, mode, kProgramScale)) {}

double LabeledTimeScale::LabelTextBuf(char* buf, int len, int i) const {
  std::string text;
  double p = labels_.LabelText(text, i);
  if (len > 0) {
    // Keeps one byte for the terminator: with len 8, at most 7 bytes of the label are copied. A
    // len of 0 or less leaves buf alone, and the position is still returned.
    size_t n = text.size() < static_cast<size_t>(len - 1) ? text.size() : static_cast<size_t>(len - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = 0;
  }
  return p;
}

LabeledDoubleScale::LabeledDoubleScale(double data_min, double data_max, bool log, bool reversed, int max_ticks,
                                       int mode, double margin, bool snap_to_zero) {
  // The scale must be set up before its label format is read back below.
  Build(data_min, data_max, log, reversed, max_ticks, mode, margin, snap_to_zero);
  const tabrix::scale::TickLabelFormat& f = scale_.label_format();
  format_.conv = f.letter;
  format_.flags = f.flags == tabrix::scale::kThousandsFlag ? tabrix::common::kNumThousands : 0;
  format_.precision = f.precision;
}

double LabeledDoubleScale::LabelTextBuf(char* buf, int len, int i) const {
  double value = 0;
  double p = scale_.LabelValue(i, value);
  int status = 0, length = 0;
  if (len > 0) {
    buf[0] = 0;
    tabrix::common::num_format(value, format_, buf, len, &status, &length, tabrix::common::kDigitLimitByPrecision);
    if (length >= 0 && length < len) buf[length] = 0;
  }
  return p;
}
