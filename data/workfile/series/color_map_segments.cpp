// The colour line of a map: ordered segments from the lowest to the highest double, each
// interpolating between a start and an end colour; the kinds' standard segments and the
// specifications of custom maps laid over them.
#include <cmath>
#include <limits>

#include "data/workfile/series/color_map.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Marks the two open ends of the line: the first standard segment starts at its negative and the
// last ends at it. MergeRemove and the colour setters recognise the open ends by comparing with
// exactly this value.
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr int kEndBelongs = 1;    // limit bit 0: the end value belongs to the segment
constexpr int kStartBelongs = 2;  // limit bit 1: the start value does

uint32_t channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

// Mixes the two colours by w, the share of the end colour. In a linear segment from 0 to 10, x =
// 2.5 gives d = 0.75 and w = 0.25, so a channel going from 0 to 200 becomes 50. Type 1 uses a
// logarithmic scale: halfway, v = 5000 and d is about 0.92, so the start colour dominates far
// longer.
uint32_t color_of(const ColorSegment& s, double x) {
  double d = 0;
  if (s.type == 1) {
    double v = (1 - (x - s.start) / (s.end - s.start)) * 10000;
    if (v < 0) v = 0;
    // At the segment's end v is 0, whose logarithm is not finite; d = 0 gives the pure end colour
    // there.
    d = v == 0 ? 0 : std::log(v) / std::log(10000.0);
  } else {
    // A segment of a single value would divide 0 by 0; it takes its start colour.
    d = s.end == s.start ? 1 : (s.end - x) / (s.end - s.start);
  }
  const double w = 1 - d;
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const double from = channel(s.startColor, shift), to = channel(s.endColor, shift);
    const auto c = static_cast<int64_t>(from + (to - from) * w);
    out |= (static_cast<uint32_t>(c) & 0xFF) << shift;
  }
  return out;
}

bool strictly_between(double q, double a, double b) { return q > a && q < b; }

}  // namespace

// Returns false, leaving colour untouched, only for a map without segments. The scan relies on
// ascending order and takes the first segment that owns the value. With segments 0 to 5 and 5 to
// 10, the value 5 goes to the first when its end bit is set, otherwise to the second.
bool ColorMap::GetColor(double value, uint32_t& colour) const {
  if (IsNA(value)) {
    colour = naColor;
    return true;
  }
  if (segments_.empty()) return false;
  // The last segment is the fallback for values no earlier one takes, so its own limits are not
  // tested.
  size_t chosen = segments_.size() - 1;
  for (size_t i = 0; i + 1 < segments_.size(); ++i) {
    const ColorSegment& s = segments_[i];
    if (((s.limit & kStartBelongs) && value == s.start) || ((s.limit & kEndBelongs) && value == s.end) ||
        s.end > value) {
      chosen = i;
      break;
    }
  }
  colour = color_of(segments_[chosen], value);
  return true;
}

const ColorSegment* ColorMap::SegmentAt(int i) const {
  return i >= 0 && i < SegmentCount() ? &segments_[static_cast<size_t>(i)] : nullptr;
}

// Min and Max are the inner edges of the open end segments: a single-colour map from 0 to 10 gives
// 0 and 10, not the largest doubles.
double ColorMap::Min() const { return segments_.empty() ? 0 : segments_.front().end; }
double ColorMap::Max() const { return segments_.empty() ? 0 : segments_.back().start; }

// Tells whether n can join the line without a clash. Segments may touch, and two may share a start
// or an end when their limit bits for it differ. That lets a one-value segment with limit 3 sit on
// the end of a neighbour with limit 0. The segment at skip is not compared.
bool ColorMap::Accepts(const ColorSegment& n, int skip) const {
  if (n.ignore) return true;
  for (int i = 0; i < SegmentCount(); ++i) {
    const ColorSegment& q = segments_[static_cast<size_t>(i)];
    if (i == skip || q.ignore) continue;
    if (strictly_between(q.start, n.start, n.end) || strictly_between(q.end, n.start, n.end)) return false;
    if (q.start == n.start && (q.limit & kStartBelongs) == (n.limit & kStartBelongs)) return false;
    if (q.end == n.end && (q.limit & kEndBelongs) == (n.limit & kEndBelongs)) return false;
  }
  return true;
}

int ColorMap::Insert(const ColorSegment& n) {
  if (!Accepts(n, -1)) return -1;
  size_t at = 0;
  while (at < segments_.size()) {
    const ColorSegment& q = segments_[at];
    // The new segment goes before the first one of its type that both starts and ends later, else
    // to the back. Indexes from that place on move up by one, and references into the vector may
    // become invalid.
    if (q.type == n.type && q.start > n.start && q.end > n.end) break;
    ++at;
  }
  segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(at), n);
  return static_cast<int>(at);
}

int ColorMap::AddSegment(const char* name, double start, double end, uint32_t startColor, uint32_t endColor,
                         int limit) {
  ColorSegment s;
  s.name = name;
  s.start = start;
  s.end = end;
  s.startColor = startColor;
  s.endColor = endColor;
  s.limit = limit;
  return Insert(s);
}

// The segment that starts at x, splitting the one that holds it when needed; -1 when none.
int ColorMap::SplitAt(int index, double x) {
  if (segments_.empty()) return -1;
  int at = index;
  if (index == -1) {
    // The first segment whose end is not below x holds it, so an x on a boundary finds the segment
    // that ends there.
    at = SegmentCount() - 1;
    for (int i = 0; i < SegmentCount(); ++i)
      if (!(segments_[static_cast<size_t>(i)].end < x)) {
        at = i;
        break;
      }
  } else {
    at = index - 1;
  }
  if (at < 0 || at >= SegmentCount()) return -1;
  // On a boundary nothing is split; the next segment already starts at x.
  if (x == segments_[static_cast<size_t>(at)].end) return at + 1 < SegmentCount() ? at + 1 : -1;
  ColorSegment copy = segments_[static_cast<size_t>(at)];
  copy.start = x;
  // The old segment must be cut before Insert, or the copy would share its end and end bit and be
  // refused. Splitting 0 to 10 at 4 leaves 0 to 4 and inserts 4 to 10. Both halves keep the full
  // pair of colours, and callers recolour them.
  segments_[static_cast<size_t>(at)].end = x;
  const int inserted = Insert(copy);
  if (inserted >= 0) return inserted;
  for (int i = 0; i < SegmentCount(); ++i) {
    const ColorSegment& q = segments_[static_cast<size_t>(i)];
    if (q.type == copy.type && q.end == copy.end && q.startColor == copy.startColor && q.endColor == copy.endColor)
      return i;
  }
  return -1;
}

// Moves the open ends outwards so that x lies strictly inside them. With Min 0 and Max 10, x = 20
// moves the upper edge to 20 + 0.1 * 20 = 22. An x equal to an edge moves it too, which leaves
// SplitAt a bounded segment on each side.
void ColorMap::Extend(double x) {
  if (segments_.size() < 2) return;
  if (!(x > Min())) {
    const double at = x - 0.1 * (Max() - x);
    segments_[0].end = at;
    segments_[1].start = at;
  }
  if (!(x < Max())) {
    const double at = x + 0.1 * (x - Min());
    const size_t last = segments_.size() - 1;
    segments_[last].start = at;
    segments_[last - 1].end = at;
  }
}

// Joins a segment to the one before it, which keeps its start, start colour and limit bits and
// takes over the end and end colour. A line of three segments and the open ends are left alone.
// Later indexes move down by one.
void ColorMap::MergeRemove(int index) {
  if (SegmentCount() == 3 || index <= 0 || index >= SegmentCount()) return;
  const ColorSegment& e = segments_[static_cast<size_t>(index)];
  if (e.start == -kLargest || e.end == kLargest) return;
  ColorSegment& before = segments_[static_cast<size_t>(index - 1)];
  before.end = e.end;
  before.endColor = e.endColor;
  segments_.erase(segments_.begin() + index);
}

void ColorMap::SetStartColor(int index, uint32_t colour, bool both) {
  ColorSegment& e = segments_[static_cast<size_t>(index)];
  e.startColor = colour;
  if (!both) return;
  e.endColor = colour;
  // The open end beyond takes the same flat colour, so values past the margin look like those
  // before it. The index must be valid; it is not checked here.
  if (index + 1 < SegmentCount() && segments_[static_cast<size_t>(index + 1)].end == kLargest)
    segments_[static_cast<size_t>(index + 1)].startColor = segments_[static_cast<size_t>(index + 1)].endColor = colour;
}

void ColorMap::SetEndColor(int index, uint32_t colour, bool both) {
  ColorSegment& e = segments_[static_cast<size_t>(index)];
  e.endColor = colour;
  if (!both) return;
  e.startColor = colour;
  if (index >= 1 && segments_[static_cast<size_t>(index - 1)].start == -kLargest)
    segments_[static_cast<size_t>(index - 1)].startColor = segments_[static_cast<size_t>(index - 1)].endColor = colour;
}

// Splits the line at the threshold and recolours the two segments that meet there. Mode 0 gives a
// side one flat colour, mode 2 keeps the colour already there, and another mode sets only the
// colour at the threshold.
void ColorMap::ApplyThreshold(const ThresholdSpec& spec) {
  const ThresholdSpec::Values& t = spec.v;
  Extend(t.threshold);
  const int s = SplitAt(-1, t.threshold);
  if (s < 1) return;
  // Reads the lower neighbour's end colour before SetEndColor below can replace it.
  if (t.aboveMode == 2) SetStartColor(s, segments_[static_cast<size_t>(s - 1)].endColor, false);
  else SetStartColor(s, t.aboveColor, t.aboveMode == 0);
  ColorSegment& p = segments_[static_cast<size_t>(s - 1)];
  p.limit = t.thresholdBelow ? (p.limit | kEndBelongs) : (p.limit & ~kEndBelongs);
  if (t.belowMode != 2) SetEndColor(s - 1, t.belowColor, t.belowMode == 0);
}

void ColorMap::ApplyRange(const RangeSpec& spec) {
  const RangeSpec::Values& r = spec.v;
  // Both limits must lie inside the open ends before the first split.
  Extend(r.lower);
  Extend(r.upper);
  int n = SplitAt(-1, r.lower);
  if (n < 1) return;
  if (r.insideMode != 2) SetStartColor(n, r.insideLowerColor, false);
  ColorSegment& p = segments_[static_cast<size_t>(n - 1)];
  // endPoints decides who owns the limits: 0 puts both inside, 1 both outside, 2 only the lower
  // inside, 3 only the upper inside.
  const bool lowerOutside = r.endPoints == 1 || r.endPoints == 3;
  p.limit = lowerOutside ? (p.limit | kEndBelongs) : (p.limit & ~kEndBelongs);
  if (r.belowMode != 2) SetEndColor(n - 1, r.belowColor, r.belowMode == 0);
  // The lower split comes first, so that this one, further up the line, leaves index n valid.
  const int u = SplitAt(-1, r.upper);
  if (u >= 1) {
    if (r.aboveMode == 2) SetStartColor(u, segments_[static_cast<size_t>(u - 1)].endColor, false);
    else SetStartColor(u, r.aboveColor, r.aboveMode == 0);
    // Set before the merges, which carry this end colour down to segment n. With n = 2 and u = 5,
    // segments 4 and 3 are removed in that order, so no pending index shifts.
    if (r.insideMode == 1) segments_[static_cast<size_t>(u - 1)].endColor = r.insideUpperColor;
    else if (r.insideMode == 0) segments_[static_cast<size_t>(u - 1)].endColor = r.insideLowerColor;
    // Everything between the two limits joins the segment that starts at the lower one.
    for (int i = u - 1; i > n; --i) MergeRemove(i);
  }
  ColorSegment& inside = segments_[static_cast<size_t>(n)];
  const bool upperInside = r.endPoints == 0 || r.endPoints == 3;
  inside.limit = upperInside ? (inside.limit | kEndBelongs) : (inside.limit & ~kEndBelongs);
}

void ColorMap::Rebuild() {
  segments_.clear();
  BuildSegments();
  // Specifications are applied in their stored order, so a later one lies over an earlier one.
  // Changes made directly to the segments are lost by a rebuild.
  for (const auto& spec : specs_) {
    if (auto* t = dynamic_cast<const ThresholdSpec*>(spec.get())) ApplyThreshold(*t);
    else if (auto* r = dynamic_cast<const RangeSpec*>(spec.get())) ApplyRange(*r);
  }
}

void ColorMap::FitMargins() {
  if (segments_.size() < 5) return;
  const size_t last = segments_.size() - 1;
  const double a = segments_[1].end, b = segments_[last - 1].start;
  // The margins become 5% of the inner span. A range map from 0 to 10 is built with edges at -1
  // and 11, and this moves them to -0.5 and 10.5.
  const double m = 0.05 * (b - a);
  segments_[0].end = segments_[1].start = a - m;
  segments_[last].start = segments_[last - 1].end = b + m;
}

bool ColorMap::Equals(const ColorMap& other) const {
  // Compares the resulting line, not how it was made: maps of different kinds are equal when their
  // segments and NA colour match exactly.
  if (segments_.size() != other.segments_.size() || naColor != other.naColor) return false;
  for (size_t i = 0; i < segments_.size(); ++i) {
    const ColorSegment& a = segments_[i];
    const ColorSegment& b = other.segments_[i];
    if (a.type != b.type || a.start != b.start || a.end != b.end || a.startColor != b.startColor ||
        a.endColor != b.endColor || a.name != b.name || a.ignore != b.ignore || a.limit != b.limit)
      return false;
  }
  return true;
}

// The search starts after index, so -1 includes the first segment; without an anchor the result is
// NA.
double ColorMap::NextAnchor(int index) const {
  for (int i = index + 1; i < SegmentCount(); ++i)
    if (IsAnchor(segments_[static_cast<size_t>(i)].end)) return segments_[static_cast<size_t>(i)].end;
  return dNA;
}

// ---- the kinds' standard segments ----

void SingleColorMap::BuildSegments() {
  AddSegment("Negative end", -kLargest, v.min, v.color, v.color, 1);
  AddSegment("Middle section", v.min, v.max, v.color, v.color, 1);
  AddSegment("Positive End", v.max, kLargest, v.color, v.color, 1);
}

void SingleThresholdColorMap::BuildSegments() {
  AddSegment("Pre-fade", -kLargest, v.min, v.belowColor, v.belowColor, 0);
  // Limit 0 leaves the threshold value to the next segment, so it gets the colour above.
  AddSegment("Pre-anchor", v.min, v.threshold, v.belowColor, v.belowColor, 0);
  AddSegment("Post-anchor", v.threshold, v.max, v.aboveColor, v.aboveColor, 1);
  AddSegment("Post-fade", v.max, kLargest, v.aboveColor, v.aboveColor, 1);
}

void RangeColorMap::BuildSegments() {
  // The margin is a tenth of the range: limits 0 and 10 give edges at -1 and 11. The end point
  // codes mean the same as in ApplyRange.
  const double c = 0.1 * (v.upper - v.lower);
  const int lowerLimit = v.endPoints == 1 || v.endPoints == 3 ? 1 : 0;
  const int insideLimit = v.endPoints == 0 || v.endPoints == 3 ? 1 : 0;
  AddSegment("Min edge", -kLargest, v.lower - c, v.outsideColor, v.outsideColor, 1);
  AddSegment("Pre-lower range", v.lower - c, v.lower, v.outsideColor, v.outsideColor, lowerLimit);
  AddSegment("Inside range", v.lower, v.upper, v.lowerColor, v.upperColor, insideLimit);
  AddSegment("Post-upper range", v.upper, v.upper + c, v.outsideColor, v.outsideColor, 1);
  AddSegment("Max edge", v.upper + c, kLargest, v.outsideColor, v.outsideColor, 0);
}

void HiLoMedianColorMap::BuildSegments() {
  const double c = 0.1 * (v.high - v.low);
  const bool two = v.firstMedian != v.secondMedian;
  const uint32_t d = v.defaultColor;
  AddSegment("Start spec", -kLargest, v.low - c, d, d, 0);
  AddSegment("Pre-low", v.low - c, v.low, d, d, 0);
  // A one-value segment needs both limit bits to catch its value, and the segment before it has
  // its end bit clear so that the value gets this far.
  AddSegment("Low", v.low, v.low, v.lowColor, v.lowColor, 3);
  AddSegment("Low to median", v.low, v.firstMedian, d, d, 0);
  // When the first median equals the low, Insert refuses this segment as a duplicate and the value
  // keeps the low colour.
  AddSegment("First median", v.firstMedian, v.firstMedian, v.medianColor, v.medianColor, 3);
  // Equal medians get a single segment, and the next one then runs from it straight to the high.
  if (two) {
    AddSegment("First median to second median", v.firstMedian, v.secondMedian, d, d, 0);
    AddSegment("Second median", v.secondMedian, v.secondMedian, v.medianColor, v.medianColor, 3);
  }
  AddSegment(two ? "Second median to high" : "First median to high", v.secondMedian, v.high, d, d, 0);
  AddSegment("High", v.high, v.high, v.highColor, v.highColor, 3);
  AddSegment("Post-high", v.high, v.high + c, d, d, 0);
  AddSegment("End spec", v.high + c, kLargest, d, d, 1);
}
