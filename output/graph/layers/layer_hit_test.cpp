// Hit testing of layer elements and the nearest data point with its tip text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

#include "output/graph/layers/layer_draw_support.h"
#include "output/graph/layers/obs_position_map.h"
#include "output/graph/layers/pie_grid.h"
#include "platform/tabrixcommon/na.h"

using namespace layer_draw;

namespace {

// Where observation t of a series stands across the observation axis, as the drawing places it:
// at the X series of XY layers, at the dates of lines on their own calendars, else in its slot.
class ObservationX {
 public:
  ObservationX(const GraphLayer& layer, const Frame& frame, int xs, const GrSeries& series)
      : layer_(layer), frame_(frame), xs_(xs), dates_(series),
        timeLine_(layer.Code() == kTypeLine && VariantOf(layer.TypeWord()) == kLinkedCalendarVariant) {}
  int At(int t) const {
    if (xs_ >= 0) return layer_.series[xs_]->PositionAt(t);
    return timeLine_ ? dates_.Position(t) : frame_.ObsX(t);
  }

 private:
  const GraphLayer& layer_;
  const Frame& frame_;
  int xs_;
  ObsPositionMap dates_;
  bool timeLine_;
};

long long Distance2(DevicePoint a, DevicePoint b) {
  const long long dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Squared distance from p to the segment a-b.
double SegmentDistance2(DevicePoint p, DevicePoint a, DevicePoint b) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  const double len2 = vx * vx + vy * vy;
  double t = len2 == 0 ? 0 : ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  const double dx = a.x + t * vx - p.x, dy = a.y + t * vy - p.y;
  return dx * dx + dy * dy;
}

// Tip values are shown at single precision, so 0.1 reads as 0.1 and not as its double expansion.
std::string FormatValue(double v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(static_cast<float>(v)));
  return buffer;
}

// Observation labels in tips are cut to their first 20 characters.
constexpr std::size_t kTipLabelLength = 20;

// Whether p lies in the trapezoid over [a.x, b.x] between the edges a-b and c-d (ends included),
// c and d standing under a and b.
bool PointInTrapezoid(DevicePoint p, DevicePoint a, DevicePoint b, DevicePoint c, DevicePoint d) {
  if (a.x > b.x) {
    std::swap(a, b);
    std::swap(c, d);
  }
  if (p.x < a.x || p.x > b.x) return false;
  const double f = b.x == a.x ? 0 : static_cast<double>(p.x - a.x) / (b.x - a.x);
  const double e1 = a.y + f * (b.y - a.y), e2 = c.y + f * (d.y - c.y);
  if (b.x == a.x) return p.y >= std::min({a.y, b.y, c.y, d.y}) && p.y <= std::max({a.y, b.y, c.y, d.y});
  return p.y >= std::min(e1, e2) && p.y <= std::max(e1, e2);
}

// Areas, bands and XY areas: a click inside the fill between two neighbouring positions of a run,
// in the geometry of the area drawing. The element drawn last (on top) is tried first.
bool HitTestAreas(const GraphLayer& layer, const Frame& frame, DevicePoint p, LayerHit* hit) {
  const bool band = layer.Code() == kTypeAreaBand;
  const int xs = layer.Code() == kTypeXYArea ? layer.FindXElement() : -1;
  if (layer.Code() == kTypeXYArea && xs < 0) return false;
  const int count = static_cast<int>(layer.series.size());
  const std::vector<int> order = AreaDrawOrder(layer);
  for (auto at = order.rbegin(); at != order.rend(); ++at) {
    const int j = *at;
    const int s = layer.ElementAt(j);
    const int o = band ? layer.ElementAt(j + 1) : -1;
    if (s < 0 || s >= count || s == xs || (band && (o < 0 || o >= count))) continue;
    const GrSeries& gs = *layer.series[s];
    const int base = BaseCoordinate(*layer.graph, gs);
    bool have = false;
    DevicePoint lastUpper, lastLower;
    for (int t = 0; t < layer.rows; ++t) {
      DevicePoint upper, lower;
      if (!AreaEdgesAt(layer, frame, gs, band ? layer.series[o].get() : nullptr, xs, base, t, &upper, &lower)) {
        have = false;
        continue;
      }
      if (have && PointInTrapezoid(p, lastUpper, upper, lastLower, lower)) {
        *hit = {s, -1};
        return true;
      }
      lastUpper = upper;
      lastLower = lower;
      have = true;
    }
  }
  return false;
}

}  // namespace

bool GraphLayer::HitTest(DevicePoint p, int tolerance, LayerHit* hit) const {
  if (rows < 1 || (TypeWord() & kTypeHiddenBit) || !graph) return false;
  const Frame frame = FrameOf(*graph);
  // Positions and values are compared in the frame's logical (unrotated) coordinates.
  if (frame.rotated) std::swap(p.x, p.y);
  const std::uint64_t code = Code();
  const double tol2 = static_cast<double>(tolerance) * tolerance;
  const int n = ElementCount();
  if (code == kTypeBar || code == kTypeBarVariant) {
    const bool stacked = TypeWord() & kTypeStackedBit;
    const double cluster = frame.obs->step * 0.8;
    const double width = cluster / (stacked ? 1 : n);
    for (int j = n - 1; j >= 0; --j) {
      const int s = ElementAt(j);
      if (s < 0 || s >= static_cast<int>(series.size())) continue;
      const GrSeries& gs = *series[s];
      const int base = BaseCoordinate(*graph, gs);
      for (int t = 0; t < rows; ++t) {
        const int y = gs.PositionAt(t);
        if (IsMissingCoordinate(y) || gs.IsMissing(t) || Filtered(t)) continue;
        const int from = StackStart(gs, t, base, stacked);
        const double left = frame.obs->Position(t) - cluster / 2 + (stacked ? 0 : j) * width;
        if (p.x >= left && p.x <= left + width && p.y >= std::min(from, y) && p.y <= std::max(from, y)) {
          *hit = {s, t};
          return true;
        }
      }
    }
    return false;
  }
  if (code == kTypePie) {
    const PieGrid grid = PieGrid::Compute(frame.data, PieCount(), graph->GetAttributes()->fillAttr & kFillPieLabels);
    for (int t = 0, k = 0; t < rows; ++t) {
      if (Filtered(t)) continue;
      const PieCell cell = grid.Cell(k++);
      const double dx = p.x - cell.CentreX(), dy = cell.CentreY() - p.y;
      if (dx * dx + dy * dy > double(cell.radius) * cell.radius) continue;
      // Slices run clockwise from the 9 o'clock direction.
      double angle = std::numbers::pi - std::atan2(dy, dx);
      if (angle >= 2 * std::numbers::pi) angle -= 2 * std::numbers::pi;
      double total = 0;
      for (int s = 0; s < n && s < static_cast<int>(series.size()); ++s) {
        const double v = series[s]->RawValue(t);
        if (!IsNA(v) && v > 0) total += v;
      }
      double start = 0;
      for (int j = 0; j < n && total > 0; ++j) {
        const int s = ElementAt(j);
        if (s < 0 || s >= static_cast<int>(series.size())) continue;
        const double v = series[s]->RawValue(t);
        if (IsNA(v) || v <= 0) continue;
        const double sweep = 2 * std::numbers::pi * v / total;
        if (angle >= start && angle < start + sweep) {
          *hit = {s, t};
          return true;
        }
        start += sweep;
      }
      return false;
    }
    return false;
  }
  // The odd last series of a band is a line drawn over the bands, so it is tried first.
  const bool bandLine = code == kTypeAreaBand && n % 2;
  if ((code == kTypeArea || code == kTypeAreaBand || code == kTypeXYArea) && !bandLine)
    return HitTestAreas(*this, frame, p, hit);
  // Lines, dots, spikes and XY forms: the nearest segment or point within the tolerance.
  const int xs = IsXYWord(TypeWord()) ? FindXElement() : -1;
  double best = tol2 + 1;
  LayerHit found;
  for (int j = bandLine ? n - 1 : 0; j < n; ++j) {
    const int s = ElementAt(j);
    if (s < 0 || s >= static_cast<int>(series.size()) || s == xs) continue;
    const GrSeries& gs = *series[s];
    const GrElemStyle* style = StyleOf(s);
    const bool segments = code != kTypeSpike && code != kTypeDot && style && !style->LineHidden();
    bool have = false;
    DevicePoint last;
    const ObservationX along(*this, frame, xs, gs);
    for (int t = 0; t < rows; ++t) {
      const int y = gs.PositionAt(t);
      const int x = along.At(t);
      // No line crosses a break of a segmented sample.
      if (xs < 0 && frame.BreakBefore(t)) have = false;
      if (IsMissingCoordinate(y) || IsMissingCoordinate(x) || Filtered(t)) {
        have = false;
        continue;
      }
      const DevicePoint q{x, y};
      double d2 = static_cast<double>(Distance2(p, q));
      if (code == kTypeSpike) {
        const int base = BaseCoordinate(*graph, gs);
        d2 = SegmentDistance2(p, {x, base}, q) * 4;  // spikes take half the tolerance
      } else if (segments && have) {
        d2 = std::min(d2, SegmentDistance2(p, last, q));
      }
      if (d2 <= tol2 && d2 < best) {
        best = d2;
        found = {s, Distance2(p, q) <= tol2 ? t : -1};
      }
      last = q;
      have = true;
    }
  }
  if (found.series < 0) return bandLine && HitTestAreas(*this, frame, p, hit);
  *hit = found;
  return true;
}

bool GraphLayer::FindNearestPoint(DevicePoint cursor, DevicePoint* point, int* obs, int* seriesOut, int* distance,
                                  TipRecord* tip) const {
  if (rows < 1 || (TypeWord() & kTypeHiddenBit) || !graph) return false;
  const Frame frame = FrameOf(*graph);
  if (frame.rotated) std::swap(cursor.x, cursor.y);
  const std::uint64_t code = Code();
  if (code == kTypeHighLow || code == kTypeErrorBar || code == kTypeXYErrorBar || code == kTypeXYBar ||
      code == kTypePie || code == kTypeXYArea)
    return false;
  const int xs = IsXYWord(TypeWord()) ? FindXElement() : -1;
  long long best = static_cast<long long>(*distance) * *distance;
  bool found = false;
  for (int j = 0; j < ElementCount(); ++j) {
    const int s = ElementAt(j);
    if (s < 0 || s >= static_cast<int>(series.size()) || s == xs) continue;
    const GrSeries& gs = *series[s];
    const ObservationX along(*this, frame, xs, gs);
    for (int t = 0; t < rows; ++t) {
      const int y = gs.PositionAt(t);
      int x = along.At(t);
      if (code == kTypeBar || code == kTypeBarVariant) {
        const bool stacked = TypeWord() & kTypeStackedBit;
        const int per = stacked ? 1 : ElementCount();
        const double width = frame.obs->step * 0.8 / per;
        x = static_cast<int>(frame.obs->Position(t) - frame.obs->step * 0.4 + ((stacked ? 0 : j) + 0.5) * width);
      }
      if (IsMissingCoordinate(y) || IsMissingCoordinate(x) || Filtered(t)) continue;
      const long long d2 = Distance2(cursor, {x, y});
      if (d2 < best) {
        best = d2;
        *point = {x, y};
        *obs = t;
        *seriesOut = s;
        found = true;
      }
    }
  }
  if (!found) return false;
  if (frame.rotated) std::swap(point->x, point->y);
  *distance = static_cast<int>(std::sqrt(static_cast<double>(best)));
  if (tip) {
    // "name:label (value)"; XY points: "X name,Y name:label (x, y)".
    const GrSeries& gs = *series[*seriesOut];
    const std::string label = PointLabel(*obs).substr(0, kTipLabelLength);
    const std::string value = FormatValue(gs.RawValue(*obs));
    tip->secondAxis = gs.styleNode ? gs.styleNode->axis : kAxisLeft;
    if (xs >= 0) {
      tip->first = FormatValue(series[xs]->RawValue(*obs));
      tip->firstAxis = kAxisBottom;
      tip->second = value;
      tip->text = LegendText(xs) + "," + LegendText(*seriesOut) + ":" + label + " (" + tip->first + ", " + value + ")";
    } else {
      tip->first = label;
      tip->firstAxis = kAxisNone;
      tip->second = value;
      tip->text = LegendText(*seriesOut) + ":" + label + " (" + value + ")";
    }
  }
  return true;
}

std::string GraphLayer::PointLabel(int t) const {
  if (t < 0) return {};
  if (localObsLabels) return t < static_cast<int>(localObsLabels->size()) ? (*localObsLabels)[t] : std::string();
  if (graph && !graph->obsLabels.empty()) return graph->ObsLabel(t);
  return sample ? sample->ObsLabel(t).str() : std::string();
}
