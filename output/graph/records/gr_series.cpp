/*
 * Turns the included observations of a series into 64-bit codes and statistics, and decodes them
 * again for drawing. FillFromValues packs the values into rows and sets base and step; BindStyle,
 * which needs the graph and style node in place, then links the axis and collects the earlier
 * series to stack on. Readers go from observation to row through Seek, from row to value, and from
 * value to device position. Seek moves a mutable cursor when observations are excluded, so const
 * reads change state, and stacked reads move the cursors of the series below too.
 */
#include "output/graph/records/gr_series.h"

#include <algorithm>
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/graph/attributes/gr_attributes.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "platform/tabrixcommon/na.h"

namespace {
constexpr double kRange = 8070450532247928832.0;  // 7 * 2^60
constexpr double kCode16Factor = 7.612833974324218e-15;  // 61439 / (7 * 2^60)

// A double of 2^63 or more does not fit a signed 64-bit integer, so 2^63 is taken off before the
// conversion and put back as the top bit: 2^63 + 2048 converts 2048 and then sets bit 63.
std::uint64_t ToUnsigned(double q) {
  constexpr double kTop = 9223372036854775808.0;  // 2^63
  if (q >= kTop) return static_cast<std::uint64_t>(static_cast<std::int64_t>(q - kTop)) | (1ULL << 63);
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(q));
}
}  // namespace

double CodeStep(double min, double max) {
  const double s = (max - min) / kRange;
  // A constant series has a step of 0 here; with 1 instead, its values get code 0 and decode to
  // the base without a division by zero.
  if (IsNA(min) || IsNA(max) || std::isnan(s) || std::isinf(s) || s <= 0) return 1;
  return s;
}

std::uint64_t EncodeValue(double x, double min, double step) {
  if (IsNA(x)) return kCodeMissing;
  // Rounds to the nearest code. A value halfway between minimum and maximum gets about 3.5 * 2^60.
  return ToUnsigned(std::floor((x - min) / step + 0.5));
}

std::uint16_t Code16FromValue(double x, double min, double max) {
  if (IsNA(x)) return kCode16Missing;
  // Rounds to the nearest of the 61439 steps: in a range of 0 to 61439 the step is 1, and 100.6
  // gives floor(101.1) = 101.
  const double q = std::floor((x - min) / ((max - min) / kCode16Max) + 0.5);
  // With equal minimum and maximum, x at that value gives 0 / 0, which is stored as code 0.
  if (std::isnan(q)) return 0;
  return static_cast<std::uint16_t>(static_cast<std::int32_t>(q) & 0xFFFF);
}

std::uint16_t Code16FromCode(std::uint64_t code) {
  // Tested first because the missing code is numerically above the range and would otherwise be
  // capped to 61439, a real value.
  if (code == kCodeMissing) return kCode16Missing;
  // Rounded, not truncated: a code read back from 16 bits lies a hair below k / factor, and
  // truncating it would lower the stored code by one on every save.
  const double k = std::floor(static_cast<double>(code) * kCode16Factor + 0.5);
  return static_cast<std::uint16_t>(std::min(k, static_cast<double>(kCode16Max)));
}

std::uint64_t CodeFromCode16(std::uint16_t code) {
  if (code == kCode16Missing) return kCodeMissing;
  return static_cast<std::uint64_t>(code / kCode16Factor);
}

GrSeries::GrSeries(GraphObject* p, GraphLayer* l, int i) : GraphObject(p), index(i), layer(l) {
  // These three have no initial value in the class, so they are set to missing until the series is
  // filled.
  min = max = mean = dNA;
  // The sample stays owned by the layer. Without a layer there is no sample, and each observation
  // counts as included.
  if (l) layerSample = l->sample.get();
}

GrSeries::~GrSeries() = default;

bool GrSeries::CanDelete() {
  SetError(kErrNonUpdatingGraph);
  return false;
}

DeviceRect GrSeries::GetBoundsRect(bool) const { return graph ? graph->frameRect : DeviceRect{}; }

// Values are indexed by observation, codes by row. With 3, 9, 5, NA and the second observation
// excluded, three rows remain: minimum 3, maximum 5, mean 4, deviation sqrt(2), and the codes are
// 0, 7 * 2^60 and missing.
void GrSeries::FillFromValues(const double* values, int n, bool keepRaw) {
  // One row per included observation: excluded observations keep no code.
  obs = n;
  std::vector<double> kept;
  kept.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int t = 0; t < n; ++t)
    if (Included(t)) kept.push_back(values[t]);
  rows = static_cast<int>(kept.size());
  double lo = 1e200, hi = -1e200, sum = 0;
  int count = 0;
  isInt = 1;
  for (const double v : kept) {
    if (IsNA(v) || std::isinf(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    sum += v;
    ++count;
    if (v != std::floor(v)) isInt = 0;
  }
  if (count == 0) {
    min = max = mean = dNA;
    stdDeviation = 1;
  } else {
    min = lo;
    max = hi;
    mean = sum / count;
    double ss = 0;
    for (const double v : kept) {
      if (IsNA(v) || std::isinf(v)) continue;
      ss += (v - mean) * (v - mean);
    }
    stdDeviation = std::sqrt(ss / (count > 1 ? count - 1 : 1));
    // Never left at 0, so a constant series can still be divided by its deviation.
    if (stdDeviation == 0) stdDeviation = 1;
  }
  base = IsNA(min) ? 0 : min;
  step = CodeStep(min, max);
  codes.resize(rows);
  for (int i = 0; i < rows; ++i) {
    const double v = kept[i];
    // Infinite values were left out of the range above, so they have no place in it and are coded
    // as missing.
    codes[i] = IsNA(min) || IsNA(v) || std::isinf(v) ? kCodeMissing : EncodeValue(v, min, step);
  }
  keepsRaw = keepRaw;
  // Moves the rows away, so it has to follow the encoding loop that reads them.
  if (keepRaw) rawData = std::move(kept);
  else rawData.clear();
  // The old cursor refers to the previous rows; this value makes the next Seek start afresh.
  cursorObs_ = kCursorRestart;
}

bool GrSeries::Included(int t) const { return !layerSample || layerSample->IsIncluded(t); }

bool GrSeries::Masked() const { return layerSample && layerSample->Count() < layerSample->Obs(); }

int GrSeries::Seek(int t) const {
  if (!Masked()) return t;
  const vsample& s = *layerSample;
  // The cursor only moves forward, so an earlier observation restarts it at the first included
  // one, which is row 0. With observation 1 excluded, reading 2 then passes 1 without counting and
  // ends at row 1.
  if (t < cursorObs_) {
    cursorObs_ = s.First();
    cursorRow_ = 0;
    while (cursorObs_ < s.Last() && !s.IsIncluded(cursorObs_)) ++cursorObs_;
  }
  while (cursorObs_ < t) {
    ++cursorObs_;
    if (s.IsIncluded(cursorObs_)) ++cursorRow_;
  }
  return cursorRow_;
}

bool GrSeries::IsMissing(int t) const {
  // Checked before Seek, which for an excluded observation would give the row of the included one
  // before it.
  if (t < 0 || !Included(t)) return true;
  const int row = Seek(t);
  return row < 0 || row >= rows || IsNACode(codes[row]);
}

// Copies data and scaling, but not the layer, sample, style, axis or stacking pointers, which
// refer to the source's surroundings. The copy needs its own BindStyle before it can give
// positions.
void GrSeries::CopyFrom(const GrSeries& s) {
  obs = s.obs; rows = s.rows;
  min = s.min; max = s.max; mean = s.mean; stdDeviation = s.stdDeviation;
  base = s.base; step = s.step; rawStep = s.rawStep;
  axisScale = s.axisScale; axisOffset = s.axisOffset;
  isInt = s.isInt; mode = s.mode;
  codes = s.codes;
  rawData = s.rawData;
  keepsRaw = s.keepsRaw;
  midPeriod = s.midPeriod;
  cursorObs_ = kCursorRestart;
}

void GrSeries::BindStyle() {
  if (!graph || !styleNode) return;
  axisRecord = &graph->GetAxis(styleNode->axis);
  rawStep = step;
  axisScale = step == 0 ? -1 : step;
  axisOffset = base;
  // The stacked bit and the list are reset first, so binding again does not add the same series
  // twice.
  mode &= ~1;
  stackBelow.clear();
  stackBySign = false;
  if (layer && (layer->TypeWord() & kTypeStackedBit)) {
    mode |= 1;
    stackBySign = (graph->GetAttributes()->fillAttr & kFillStackSigned) &&
                  TypeCodeOf(layer->TypeWord()) == kTypeBar;
    for (int j = 0; j < layer->ElementCount(); ++j) {
      const int k = layer->ElementAt(j);
      // Stops at the series itself: only those earlier in the element order lie below it. The
      // pointers are borrowed from the layer, so the list must be rebuilt when its series change.
      if (k == index) break;
      if (k < 0 || k >= static_cast<int>(layer->series.size())) continue;
      const GrSeries* below = layer->series[k].get();
      if (below->styleNode && below->styleNode->axis == styleNode->axis) stackBelow.push_back(below);
    }
  }
}

double GrSeries::RawValue(int t) const {
  if (IsMissing(t)) return dNA;
  return static_cast<double>(codes[Seek(t)]) * step + base;
}

double GrSeries::StackedValue(int t) const {
  const double own = RawValue(t);
  if (!(mode & 1)) return own;
  const double v = IsNA(own) ? 0 : own;
  // Both signed stacks start from the own value, and its sign picks the one used. Own 3 over 2 and
  // -4 gives 1 in a plain stack and 3 + 2 = 5 by sign.
  double sum = v, positive = v, negative = v;
  bool added = false;
  for (const GrSeries* below : stackBelow) {
    const double b = below->RawValue(t);
    if (IsNA(b)) continue;
    added = true;
    sum += b;
    (b >= 0 ? positive : negative) += b;
  }
  if (stackBySign) return v >= 0 ? positive : negative;
  return IsNA(own) && !added ? dNA : sum;
}

double GrSeries::StackBase(int t) const {
  const double top = StackedValue(t);
  if (IsNA(top)) return dNA;
  const double own = RawValue(t);
  // A missing own value has no thickness, so its piece starts where the stack ends; own 3 with a
  // top of 5 starts at 2.
  return IsNA(own) ? top : top - own;
}

double GrSeries::DisplayMin() const {
  if (!(mode & 1)) return min;
  double low = 1e300;
  // Going forward through the observations keeps each Seek to one step.
  for (int t = 0; t < obs; ++t) {
    const double v = Included(t) ? StackedValue(t) : dNA;
    if (!IsNA(v)) low = std::min(low, v);
  }
  return low;
}

double GrSeries::DisplayMax() const {
  if (!(mode & 1)) return max;
  double high = -1e300;
  for (int t = 0; t < obs; ++t) {
    const double v = Included(t) ? StackedValue(t) : dNA;
    if (!IsNA(v)) high = std::max(high, v);
  }
  return high;
}

namespace {
int position_of(const GrAxisAttr* axis, double v) {
  if (!axis || !axis->scale.valid || IsNA(v)) return kMissingCoordinate;
  const int c = axis->scale.DeviceCoordinate(v);
  // The scale has its own mark for an unmapped value, translated here so that callers test for one
  // constant.
  return c == kMissingPosition ? kMissingCoordinate : c;
}
}  // namespace

int GrSeries::PositionAt(int t) const { return position_of(axisRecord, StackedValue(t)); }

int GrSeries::StackBasePositionAt(int t) const { return position_of(axisRecord, StackBase(t)); }
