/*
 * Builds, measures, maps and draws the axes of a single graph. RebuildAxes creates the objects and
 * stores them as children of the graph; Layout then computes each value scale and the room that
 * ticks and labels need outside the frame. MapAxes follows, turning the finished scales into
 * device positions kept in the graph's axis records and observation axis. The Draw and
 * DrawGridPass methods read those positions, so they need Layout and MapAxes to have run first.
 * Methods that measure or draw text select the font on the device and release it again before they
 * return.
 */
#include "output/graph_commands/graph_axis_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/errors/error_state.h"
#include "data/workfile/sample/calendar_base.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph_commands/axis_label_geometry.h"
#include "output/graph_commands/graph_data_members.h"
#include "output/graph/render/graph_dc.h"
#include "output/graph/render/graph_pen.h"
#include "platform/tabrixcommon/na.h"

namespace {

bool vertical_axis(int axis) { return axis == kAxisLeft || axis == kAxisRight; }

// Device units per point of the graph (page units are hundredths of a point).
double device_per_point(const Graph& g) { return 100 * g.scaleY; }

// Tick lengths of the axes (device units): long and short calendar ticks, and the normal length
// of major value ticks; the short length is also that of minor ticks.
struct TickLengths {
  int longer = 0, minor = 0, normal = 0;
};
// Half the line width, rounded up, is added so that the tick still shows its length beyond a thick
// frame line. With one device unit per point and a line width of 1, r is 1 and the lengths are
// 6.9, 3.9 and 5.01, cut to 6, 3 and 5. The 0.01 keeps a product that lands just under a whole
// number from losing a unit.
TickLengths tick_lengths(const Graph& g) {
  const double s = device_per_point(g);
  const int r = (g.lineWidth + 1) / 2;
  return {static_cast<int>(4.2 * s + 1.7 + r), static_cast<int>(2.1 * s + 0.8 + r), static_cast<int>(4 * s + r + 0.01)};
}

// Distance of labels from the frame edge before the label offset: beyond outward ticks, else
// two points.
int label_distance(const Graph& g, int tickStyle, const TickLengths& lengths) {
  return tickStyle == 0 || tickStyle == 2 ? lengths.normal : static_cast<int>(2 * device_per_point(g));
}

// Value layers drawn from zero: their axis always shows zero.
bool drawn_from_zero(const Graph& g) {
  return g.HasType(kTypeBar) || g.HasType(kTypeSpike) || g.HasType(kTypeArea) || g.HasType(kTypeBarVariant);
}

// The type word of the first layer decides between an XY graph and one with observations along an
// axis. Pie graphs and multiple graphs get no calendar axis.
bool time_series_graph(const Graph& g) {
  return !IsXYWord(g.TypeWordAt(0)) && !g.HasType(kTypePie) && !g.IsMultiple();
}

}  // namespace

// ---------------------------------------------------------------- DataScaleObject

DataScaleObject::DataScaleObject(GraphObject* parent, int axis) : GraphObject(parent), axis_(axis) {}

// Null without a parent. The public methods test for this before they go on; ComputeScale and
// CollectTicks use the result untested, so they may be called only after such a test.
Graph* DataScaleObject::Owner() const { return parent ? AsGraph(parent) : nullptr; }

const GrFont* DataScaleObject::GetFont() const {
  const Graph* g = Owner();
  return g ? &g->GetAxis(axis_).font : nullptr;
}

std::uint32_t DataScaleObject::GetTextColor() const {
  const Graph* g = Owner();
  return g ? g->GetAxis(axis_).fontColor : 0;
}

// Copies the axis record into settings_, gathers the data range of the visible layers, lets the
// scaler work out the scale, and writes the end point rule, user limits and angle back to the
// record. The next layout therefore starts from the values this one settled on.
void DataScaleObject::ComputeScale() {
  Graph& g = *Owner();
  GrAxisAttr& a = g.GetAxis(axis_);
  settings_.method = a.method;
  settings_.endPoint = a.endPoint;
  settings_.position = axis_;
  settings_.angleSpec = a.angleSpec;
  settings_.attr = a.attr;
  settings_.attr2 = a.attr2;
  settings_.prefix = static_cast<char>(a.prefix);
  settings_.suffix = static_cast<char>(a.suffix);
  settings_.userMax = a.userMax;
  settings_.userMin = a.userMin;
  settings_.fontHeight = a.font.height;

  scale_ = NumericAxisScale();
  // Without a scale block the scale keeps its default initial limits. The scale is reset on each
  // layout, so nothing of the previous one carries over.
  if (a.scaleBlock) {
    scale_.initialMin = (*a.scaleBlock)[0];
    scale_.initialMax = (*a.scaleBlock)[1];
  }
  NumericAxisContext c;
  // The range starts inverted. If no visible layer supplies a value, lo stays above hi and hasData
  // below comes out false.
  double lo = 1e300, hi = -1e300;
  bool allInt = true;
  for (int i = 0; i < g.LayerCount(); ++i) {
    const GraphLayer* layer = g.Layer(i);
    if (layer->TypeWord() & kTypeHiddenBit) continue;
    layer->GetDataRange(axis_, &lo, &hi, &allInt);
  }
  c.hasData = lo <= hi;
  // Bars with values from 3 to 10 get the range 0 to 10, and values from -8 to -2 get -8 to 0. XY
  // graphs keep their own range even when such a layer is present.
  if (c.hasData && drawn_from_zero(g) && !IsXYWord(g.TypeWordAt(0))) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  // Without data the minimum is missing but the maximum is still the -1e300 start value, so
  // hasData has to be tested before either is used.
  c.dataMin = c.hasData ? lo : dNA;
  c.dataMax = hi;
  c.allIntegers = allInt;
  // A logarithmic scale needs positive data whose largest value is at most 1e20 times the
  // smallest. The test follows the extension to zero above, so a range that was made to include
  // zero fails it.
  c.logAllowed = c.hasData && lo > 1e-20 && hi <= 1e20 * lo;
  c.xyGraph = IsXYWord(g.TypeWordAt(0));
  c.xyPadBit = (g.TypeWordAt(0) & kTypeStepBit) != 0;
  c.firstLayerBar = g.LayerCount() > 0 && g.Layer(0)->HasType(kTypeBar);
  c.fillAttrBit8 = false;
  const GrAttributes& attrs = *g.GetAttributes();
  c.indentZero = (vertical_axis(axis_) ? attrs.frame.indentV : attrs.frame.indentH) == 0;
  c.axisLengthInches =
      axis_length_inches(vertical_axis(axis_) ? g.FrameHeightInches() : g.FrameWidthInches(), false, true, 0);
  c.deviceScaleY = g.scaleY;
  // Compute leaves its results in settings_ and scale_; the lines below copy back to the record
  // what has to outlive this object, since RebuildAxes deletes and recreates the axis objects.
  NumericAxisScaler(settings_, scale_, c).Compute();
  a.endPoint = static_cast<std::uint8_t>(settings_.endPoint);
  a.userMin = settings_.userMin;
  a.userMax = settings_.userMax;
  a.angle = static_cast<std::uint8_t>(settings_.workingAngle);
}

// The working angle is a result of ComputeScale, not the angle asked for in the record, so this is
// meaningful only after a layout.
int DataScaleObject::LabelDegrees() const { return LabelAngleDegrees(settings_.workingAngle); }

// Finds the box that the axis takes up outside the frame, in graph units relative to the frame's
// top left corner. It starts from the frame, pushes one side out by the outward ticks, widens the
// result by the rectangles of three labels, and converts back from device units. Nothing here
// depends on where the frame will finally stand.
void DataScaleObject::Layout() {
  Graph* g = Owner();
  if (!g || !device || ErrorCode()) return;
  ComputeScale();
  const GrAxisAttr& a = g->GetAxis(axis_);
  const TickLengths lengths = tick_lengths(*g);
  const int tickLength = a.ticks == 3 ? 0 : lengths.normal;
  const bool hidden = settings_.attr & NumericAxisSettings::kLabelsHidden;
  // A scale that is not positive is replaced by 1, because the room is divided by these values at
  // the end.
  const double sx = g->scaleX > 0 ? g->scaleX : 1, sy = g->scaleY > 0 ? g->scaleY : 1;
  // Measured against the frame at the origin of the graph, in device units.
  const DeviceRect frame{0, 0, static_cast<int>(std::lround(g->w * sx)), static_cast<int>(std::lround(g->h * sy))};
  const int outward = a.ticks == 0 || a.ticks == 2 ? tickLength : 0;
  DeviceRect room = frame;
  switch (axis_) {
    case kAxisLeft: room.left -= outward; break;
    case kAxisRight: room.right += outward; break;
    case kAxisBottom: room.bottom += outward; break;
    default: room.top -= outward; break;
  }
  // With hidden labels, or when no font can be selected, only the ticks count towards the room.
  // The font is released inside this block, so each successful selection has its release.
  if (!hidden && SelectFont(0)) {
    const AxisLabelGeometry geometry(*device, frame, 100 * sx, 100 * sy);
    const int degrees = LabelDegrees();
    const int distance = label_distance(*g, a.ticks, lengths);
    const auto [first, last] = end_tick_labels(settings_, scale_);
    std::string widest;
    // Starting below zero lets even an empty label of width 0 become the first candidate. Among
    // labels of equal width the first one stays.
    int widestWidth = -1;
    for (double v : tick_values(scale_)) {
      std::string text = format_tick_label(v, settings_, scale_).str();
      if (const int tw = device->TextWidth(text); tw > widestWidth) widestWidth = tw, widest = std::move(text);
    }
    const bool vertical = vertical_axis(axis_);
    // Values rise from the bottom of the frame to its top, so a vertical axis starts at the bottom
    // although device coordinates grow downwards.
    const int start = vertical ? frame.bottom : frame.left, end = vertical ? frame.top : frame.right;
    auto join = [&](const DeviceRect& r) {
      room.left = std::min(room.left, r.left);
      room.top = std::min(room.top, r.top);
      room.right = std::max(room.right, r.right);
      room.bottom = std::max(room.bottom, r.bottom);
    };
    // The end labels are measured at the ends of the frame, where they may hang over its corners.
    // The widest one is measured at the middle, where it mainly shows how far labels reach away
    // from the axis.
    join(geometry.LabelRect(first, degrees, axis_, true, start, distance));
    join(geometry.LabelRect(last, degrees, axis_, true, end, distance));
    join(geometry.LabelRect(widest, degrees, axis_, true, (start + end) / 2, distance));
    // Right-axis labels keep a little room after their last glyph.
    if (axis_ == kAxisRight) room.right += static_cast<int>(0.1 * (device->lineHeight() - device->descent()));
    ReleaseFont();
  }
  // The object covers what lies beyond the frame edge of its side, and the labels' overhang
  // along the axis.
  const int left = static_cast<int>(std::floor(room.left / sx)), right = static_cast<int>(std::ceil(room.right / sx));
  const int top = static_cast<int>(std::floor(room.top / sy)), bottom = static_cast<int>(std::ceil(room.bottom / sy));
  // A left axis reaching to -16 gets x = -16 and w = 16, ending at the frame edge. A right axis on
  // a frame 300 wide whose labels reach 325 gets x = 300 and w = 25. Along the axis the box spans
  // at least the whole frame.
  if (vertical_axis(axis_)) {
    x = axis_ == kAxisLeft ? std::min(left, 0) : g->w;
    w = axis_ == kAxisLeft ? -x : std::max(right - g->w, 0);
    y = std::min(top, 0);
    h = std::max(bottom, g->h) - y;
  } else {
    y = axis_ == kAxisTop ? std::min(top, 0) : g->h;
    h = axis_ == kAxisTop ? -y : std::max(bottom - g->h, 0);
    x = std::min(left, 0);
    w = std::max(right, g->w) - x;
  }
}

// Positions come from the map in the axis record, while the tick values come from scale_, so
// MapAxes must have run since the scale last changed.
std::vector<DataScaleObject::Tick> DataScaleObject::CollectTicks() const {
  std::vector<Tick> ticks;
  const Graph* g = Owner();
  const GrAxisScale& map = g->GetAxis(axis_).scale;
  const DeviceRect frame = g->frameRect;
  const bool vertical = vertical_axis(axis_);
  for (double v : tick_values(scale_)) {
    const int p = map.DeviceCoordinate(v);
    // A value the map cannot place has no tick and no label.
    if (p == kMissingPosition) continue;
    // The frame widened by one unit at both ends.
    if (vertical ? (p < frame.top - 1 || p > frame.bottom + 1) : (p < frame.left - 1 || p > frame.right + 1)) continue;
    ticks.push_back({v, p});
  }
  return ticks;
}

// Works in two steps: it first collects positions, texts and extents of the ticks, then decides
// which labels fit and draws. Deciding needs the whole list, because whether a label is kept
// depends on those kept before it.
void DataScaleObject::Draw() {
  Graph* g = Owner();
  if (!g || !device || ErrorCode()) return;
  const GrAxisAttr& a = g->GetAxis(axis_);
  const GrAxisScale& map = a.scale;
  // MapAxes clears this flag before it maps, so an axis that was not mapped draws nothing.
  if (!map.valid) return;
  const DeviceRect frame = g->frameRect;
  const bool hidden = settings_.attr & NumericAxisSettings::kLabelsHidden;
  const int style = a.ticks;
  const TickLengths lengths = tick_lengths(*g);
  GraphPen pen(kPenSolid, g->lineWidth, g->GetAttributes()->frame.frameColor, 255, device, false, 0);
  // A null font means that no labels are drawn; the ticks still are.
  GraphFont* font = hidden ? nullptr : SelectFont(0);
  const AxisLabelGeometry geometry = AxisLabelGeometry::ForGraph(*device, *g);
  const int degrees = LabelDegrees();
  const int distance = label_distance(*g, style, lengths);
  // Ticks point away from the plot (style 0), into it (1), across the edge (2), or not at all (3).
  auto tick = [&](int p, int length) {
    if (style == 3) return;
    // A tick of length 5 runs from the edge to 5 units outside in style 0, from 5 units inside to
    // the edge in style 1, and from 5 inside to 5 outside in style 2.
    const int out = style == 1 ? 0 : length;
    const int in = (style == 1 || style == 2) ? length : 0;
    switch (axis_) {
      case kAxisLeft: device->MoveTo(frame.left + in, p); device->LineTo(frame.left - out, p); break;
      case kAxisRight: device->MoveTo(frame.right - in, p); device->LineTo(frame.right + out, p); break;
      case kAxisBottom: device->MoveTo(p, frame.bottom - in); device->LineTo(p, frame.bottom + out); break;
      default: device->MoveTo(p, frame.top + in); device->LineTo(p, frame.top - out); break;
    }
  };
  std::vector<Tick> ticks = CollectTicks();
  // Labels are thinned in list order. Reversing the list on a logarithmic scale makes the largest
  // value the first to claim its place.
  if (map.log) std::reverse(ticks.begin(), ticks.end());
  std::vector<std::string> texts;
  std::vector<int> positions;
  std::vector<double> extents;
  for (const Tick& t : ticks) {
    positions.push_back(t.position);
    // The condition does not change during the loop, so texts and extents hold either an entry for
    // each tick or none. The shared index in the drawing loop below relies on this.
    if (hidden || !font) continue;
    texts.push_back(format_tick_label(t.value, settings_, scale_).str());
    extents.push_back(geometry.LabelExtent(texts.back(), degrees, axis_, false, true, false));
  }
  // Ticks whose label would run into the last one drawn go without it, drawn short.
  const std::vector<bool> labelled = texts.empty() ? std::vector<bool>() : LabelledTicks(positions, extents);
  const int minorCount = a.tickStyle;
  for (size_t i = 0; i < ticks.size(); ++i) {
    const int p = ticks[i].position;
    // The empty test has to come first: without texts the labelled list is empty too and must not
    // be indexed. Ticks on an axis without labels all get the normal length.
    if (texts.empty() || labelled[i]) {
      if (!texts.empty()) geometry.DrawAxisLabel(texts[i], degrees, axis_, p, *font, a.fontColor, distance, true);
      tick(p, lengths.normal);
    } else {
      tick(p, lengths.minor);
    }
    // Minor ticks between two major ones, on linear scales.
    if (minorCount > 0 && !map.log && i > 0) {
      // Whole-number division leaves the remainder in the last gap: majors at 100 and 147 with
      // four minor ticks give a step of 9 and ticks at 109, 118, 127 and 136. The step is negative
      // where positions fall as values rise. It is zero when the majors are closer than minorCount
      // + 1 units, and then no minor ticks are drawn.
      const int step = (p - positions[i - 1]) / (minorCount + 1);
      for (int j = 1; j <= minorCount && step != 0; ++j) tick(positions[i - 1] + j * step, lengths.minor);
    }
  }
  // The pen is a local object that was given to the device, so the device drops it and takes the
  // black pen before the pen goes out of scope.
  device->ForgetPen(&pen);
  device->SelectBlackPen();
  if (font) ReleaseFont();
}

// Runs once for the pass behind the data and once for the pass in front. Grid lines belong to the
// back pass; the zero line is drawn in the one pass that matches its flag.
void DataScaleObject::DrawGridPass(bool front) {
  Graph* g = Owner();
  if (!g || !device || ErrorCode()) return;
  const GrAxisAttr& a = g->GetAxis(axis_);
  const GrAxisScale& map = a.scale;
  if (!map.valid) return;
  const DeviceRect frame = g->frameRect;
  const bool vertical = vertical_axis(axis_);
  // A line across the frame at p, kept clear of the frame sides by `margin`.
  auto line_at = [&](int p, int margin) {
    if (vertical) {
      // In a frame from 0 to 100 a grid line (margin 1) may stand at 2 to 98 and the zero line
      // (margin 2) at 3 to 97. Lines nearer to the sides would merge with the frame.
      if (p <= frame.top + margin || p >= frame.bottom - margin) return;
      device->MoveTo(frame.left, p);
      device->LineTo(frame.right + (margin > 1 ? 1 : 0), p);
    } else {
      if (p <= frame.left + margin || p >= frame.right - margin) return;
      device->MoveTo(p, frame.top);
      device->LineTo(p, frame.bottom + (margin > 1 ? 1 : 0));
    }
  };
  const auto& frameAttr = g->GetAttributes()->frame;
  if (!front && a.gridMode > 0) {
    GraphPen grid(kPenSolid, g->lineWidth2, frameAttr.gridColor, 255, device, false, 0);
    // Mode 2 with a count of zero falls through to the other branch and gets its lines at the
    // major ticks.
    if (a.gridMode == 2 && a.gridCount > 0) {
      // Equal divisions of the frame widened by one unit at both ends.
      const int extent = vertical ? frame.bottom - frame.top + 2 : frame.right - frame.left + 2;
      // For a frame from 0 to 98 and four lines the extent is 100, the step 20.002 and the start
      // -1, which gives lines at 19, 39, 59 and 79. The added 0.01 keeps rounding errors from
      // pulling a line one unit back.
      const double step = (extent + 0.01) / (a.gridCount + 1);
      const int start = vertical ? frame.top - 1 : frame.left - 1;
      for (int j = 1; j <= a.gridCount; ++j) line_at(static_cast<int>(start + j * step), 1);
    } else {
      for (const Tick& t : CollectTicks()) line_at(t.position, 1);
    }
    device->ForgetPen(&grid);
  }
  const bool zeroFront = (a.attr & NumericAxisSettings::kZeroLineFront) != 0;
  // A logarithmic scale has no position for zero, so it gets no zero line.
  if ((a.attr & NumericAxisSettings::kZeroLine) && zeroFront == front && !map.log) {
    GraphPen zero(kPenSolid, g->lineWidth2, frameAttr.frameColor, 255, device, false, 0);
    const int p = map.DeviceCoordinate(0);
    // Zero may also lie outside the axis range; line_at then drops the line because it falls
    // outside the frame.
    if (p != kMissingPosition) line_at(p, 2);
    device->ForgetPen(&zero);
  }
  device->SelectBlackPen();
}

// ---------------------------------------------------------------- TimeScaleObject

TimeScaleObject::TimeScaleObject(GraphObject* parent) : GraphObject(parent) {}

Graph* TimeScaleObject::Owner() const { return parent ? AsGraph(parent) : nullptr; }

// Record dereferences the owner without a test, so the owner is checked here first; the same holds
// for the text colour below.
const GrFont* TimeScaleObject::GetFont() const { return Owner() ? &Record().font : nullptr; }

std::uint32_t TimeScaleObject::GetTextColor() const { return Owner() ? Record().fontColor : 0; }

// Fills the input of the calendar layout from the graph's attributes, sample and observation
// positions. It returns false, with setup untouched, when there is no graph or the sample is
// missing or empty.
bool TimeScaleObject::Setup(CalendarAxisSetup* setup, bool mapped) const {
  Graph* g = Owner();
  if (!g) return false;
  const vsample* sample = g->GetGraphSample();
  if (!sample || sample->Last() < sample->First()) return false;
  const GrAttributes& a = *g->GetAttributes();
  setup->sample = sample;
  // Both ends of the sample count: observations 5 to 16 are 12 rows.
  const int rows = sample->Last() - sample->First() + 1;
  // Even when mapped positions are asked for, an observation axis that is not valid or a frame
  // without width leads to the spread over the frame at the origin.
  if (mapped && g->obsAxis.valid && g->frameRect.right > g->frameRect.left) {
    setup->obsStep = g->obsAxis.step;
    setup->firstSlotPos = g->obsAxis.origin;
    setup->slots = &g->obsAxis.slots;
  } else {
    // On a rotated graph the observations run down the frame, so its height is the length to
    // spread them over.
    const double width = GraphIsXYType(*g) ? g->h * g->scaleY : g->w * g->scaleX;
    ObsAxis axis;
    axis.MapOnto(0, static_cast<int>(width), rows, SlotMapOf(*g));
    setup->obsStep = axis.step;
    setup->firstSlotPos = axis.origin;
    // The setup keeps only a pointer to the slots, and the local axis ends with this block. The
    // copy in the member keeps the pointer good until the next unmapped call replaces it.
    unmappedSlots_ = axis.slots;
    setup->slots = &unmappedSlots_;
  }
  setup->method = a.dates.method;
  setup->step = a.dates.step;
  setup->formatWord = a.dates.dateFormat;
  // The character arrays have a fixed size and may be filled to the end without a terminating
  // zero, so the length is limited to the array size.
  setup->customFormat = std::string(a.dates.custom, strnlen(a.dates.custom, sizeof a.dates.custom));
  setup->anchorText = std::string(a.dates.align, strnlen(a.dates.align, sizeof a.dates.align));
  setup->noMinorTicks = (a.dates.axisAttr & 0x08) != 0;
  setup->dualLevel = (a.dates.axisAttr & 0x40) != 0;
  setup->gridMode = a.dates.tsGridMode;
  setup->gridStep = a.dates.tsGridStep;
  setup->padBreaks = EffectiveBreakMode(*g) == SampleBreakMode::kPad;
  const int mode = a.GetAxisMode();
  // Modes other than 0, 1 and 2 are all treated as placement 3.
  setup->tickPlacement = mode == 0 ? 0 : mode == 1 ? 1 : mode == 2 ? 2 : 3;
  setup->areaGraph = g->HasType(kTypeArea);
  setup->barGraph = g->HasType(kTypeBar);
  setup->obsLabels = g->HasOwnObsLabels();
  setup->customLabels = g->HasOwnObsLabels() ? &g->obsLabels : nullptr;
  setup->turned = GraphIsXYType(*g);
  setup->workingAngle = Record().angleSpec;
  const double s = device_per_point(*g);
  const double w = std::max(1.2, std::min(WidthPoints(a.frame.frameWidth) / 6 + 0.3, WidthPoints(a.frame.frameWidth)) * s);
  // Ticks must stand further apart when lines are thicker. For a 3 point frame at 2 device units
  // per point, w is 0.8 * 2 = 1.6 and the spacing 2.4 + 1 + 4.16 = 7.56, cut to 7. Device kinds
  // above 1 add one unit.
  setup->minTickSpacing = static_cast<int>(s * 1.2 + 1 + 2.6 * w + (device && device->Kind() > 1 ? 1 : 0));
  setup->dateOrder = 0;
  return true;
}

// The caller must have set the device and selected the font, since the calendar measures its
// labels with them. A failed Setup leaves laidOut_ as it was, which is why Layout clears it first.
void TimeScaleObject::LayoutCalendar(bool mapped) {
  CalendarAxisSetup setup;
  if (!Setup(&setup, mapped)) return;
  calendar_.Layout(setup, *device);
  laidOut_ = true;
}

// Adds up the room across the axis from ticks, label offset and label rows, and separately follows
// how far labels reach past the ends of the frame. Both are then converted to graph units to give
// the box of the object.
void TimeScaleObject::Layout() {
  Graph* g = Owner();
  laidOut_ = false;
  if (!g || !device || ErrorCode()) return;
  if (!SelectFont(0)) return;
  // Measured over the frame at the current scale: the axis map may still be that of another
  // device.
  LayoutCalendar(false);
  const double ps = g->scaleY > 0 ? g->scaleY : 1;
  rowHeight_ = device->lineHeight();
  const GrAxisAttr& record = Record();
  const bool turned = GraphIsXYType(*g);
  const bool hidden = (record.attr & 1) || g->GetAttributes()->dates.method == kDateLabelNone;
  // The longest calendar tick is reserved whenever ticks point outwards, whatever lengths are
  // drawn later.
  int across = record.ticks == 0 || record.ticks == 2 ? tick_lengths(*g).longer : 0;
  int alongLow = 0, alongHigh = 0;
  if (laidOut_ && !hidden) {
    const AxisLabelGeometry geometry(*device, LayoutFrame(), 100 * g->scaleX, 100 * g->scaleY);
    std::vector<CalendarTick> ticks;
    std::vector<CalendarLabel> labels;
    calendar_.Collect(*device, &ticks, &labels);
    std::string widestUpper;
    for (const CalendarLabel& l : labels) {
      // Row 2 is the upper row of a two-level axis. Its widest text is sought separately because
      // it takes room in addition to the level labels.
      if (l.row == 2 && device->TextWidth(l.text) > device->TextWidth(widestUpper)) widestUpper = l.text;
    }
    across += static_cast<int>(std::ceil(geometry.LabelOffset(calendar_.RowDegrees(0), calendar_.Side()))) +
              RowRoom(calendar_.WidestLabel(*device), calendar_.DualLevel() ? 1 : 0);
    if (calendar_.DualLevel()) {
      const double gap = turned ? geometry.LabelOffset(calendar_.RowDegrees(2), calendar_.Side()) : 0;
      across += static_cast<int>(std::ceil(gap)) + RowRoom(widestUpper, 2);
    }
    // Along the axis the first and the last few labels may reach past the frame's ends.
    const size_t n = labels.size(), ends = std::min<size_t>(3, n);
    for (size_t i = 0; i < n; ++i) {
      // With ten labels the first three and the last three are measured and those at index 3 to 6
      // skipped. With six or fewer, none is skipped.
      if (i >= ends && i + ends < n) continue;
      const CalendarLabel& l = labels[i];
      const DeviceRect r =
          geometry.LabelRect(l.text, calendar_.RowDegrees(l.row), calendar_.Side(), true, l.centre, 0);
      alongLow = std::min(alongLow, turned ? r.top : r.left);
      alongHigh = std::max(alongHigh, turned ? r.bottom : r.right);
    }
  }
  const int low = static_cast<int>(std::floor(alongLow / ps)), high = static_cast<int>(std::ceil(alongHigh / ps));
  if (turned) {
    w = static_cast<int>(std::ceil(across / ps));
    x = -w;
    // Beside a rotated graph the box reaches at least half a text line past both ends: a line
    // height of 15 at scale 1 gives 7.5, rounded up to 8.
    y = std::min(low, -static_cast<int>(std::ceil(rowHeight_ / 2.0 / ps)));
    h = std::max(high, g->h + static_cast<int>(std::ceil(rowHeight_ / 2.0 / ps))) - y;
  } else {
    x = std::min(low, 0);
    y = g->h;
    w = std::max(high, g->w) - x;
    h = static_cast<int>(std::ceil(across / ps));
  }
  ReleaseFont();
}

const GrAxisAttr& TimeScaleObject::Record() const {
  const Graph* g = Owner();
  return g->GetAxis(GraphIsXYType(*g) ? kAxisLeft : kAxisBottom);
}

DeviceRect TimeScaleObject::LayoutFrame() const {
  const Graph* g = Owner();
  return {0, 0, static_cast<int>(std::lround(g->w * g->scaleX)), static_cast<int>(std::lround(g->h * g->scaleY))};
}

// Measures the label against the frame at the origin with no distance and no offset, so the result
// is just the depth of the text beyond the frame edge. Empty text needs no room, which covers an
// upper row without labels. The font must be selected already.
int TimeScaleObject::RowRoom(const std::string& text, int row) const {
  if (text.empty()) return 0;
  const Graph* g = Owner();
  const DeviceRect frame = LayoutFrame();
  const AxisLabelGeometry geometry(*device, frame, 100 * g->scaleX, 100 * g->scaleY);
  const DeviceRect r = geometry.LabelRect(text, calendar_.RowDegrees(row), calendar_.Side(), false, 0, 0);
  return calendar_.Side() == kAxisLeft ? frame.left - r.left : r.bottom - frame.bottom;
}

// Lays the calendar out again, because Layout measured it over a frame at the origin while drawing
// needs the positions of the mapped observation axis. Ticks come first, since the labels start
// where the deepest tick ends.
void TimeScaleObject::Draw() {
  Graph* g = Owner();
  if (!g || !device || ErrorCode()) return;
  const GrAttributes& a = *g->GetAttributes();
  // Without date labels the ticks are left out as well.
  if (a.dates.method == kDateLabelNone) return;
  // The font is needed even when labels are hidden, because the calendar layout that places the
  // ticks also measures text.
  GraphFont* font = SelectFont(0);
  if (!font) return;
  LayoutCalendar(true);
  if (!laidOut_) {
    ReleaseFont();
    return;
  }
  std::vector<CalendarTick> ticks;
  std::vector<CalendarLabel> labels;
  calendar_.Collect(*device, &ticks, &labels);
  const DeviceRect frame = g->frameRect;
  const TickLengths lengths = tick_lengths(*g);
  const GrAxisAttr& record = Record();
  const int style = record.ticks;
  const bool turned = calendar_.Side() == kAxisLeft;
  GraphPen pen(kPenSolid, g->lineWidth, a.frame.frameColor, 255, device, false, 0);
  int deepest = 0;
  for (const CalendarTick& t : ticks) {
    // Grid positions come in the same list as the ticks, but their lines are drawn by
    // DrawGridPass.
    if (t.level == CalendarAxis::kGrid || style == 3) continue;
    if (turned ? (t.position < frame.top - 1 || t.position > frame.bottom + 1)
               : (t.position < frame.left - 1 || t.position > frame.right + 1))
      continue;
    const int len = t.mode == 1 ? lengths.longer : t.mode == 2 ? lengths.minor : lengths.normal;
    // Only ticks that are really drawn count, so labels move closer to the frame when no long tick
    // is present.
    deepest = std::max(deepest, len);
    // Outside (style 0), inside (1) or across the frame edge (2).
    const int in = style == 1 || style == 2 ? len : 0, out = style == 1 ? 0 : len;
    if (turned) {
      device->MoveTo(frame.left + in, t.position);
      device->LineTo(frame.left - out, t.position);
    } else {
      device->MoveTo(t.position, frame.bottom - in);
      device->LineTo(t.position, frame.bottom + out);
    }
  }
  device->ForgetPen(&pen);
  device->SelectBlackPen();
  if (!(record.attr & 1)) {
    const AxisLabelGeometry geometry = AxisLabelGeometry::ForGraph(*device, *g);
    const int side = calendar_.Side();
    const int base = style == 1 || style == 3 ? 0 : deepest;
    // The upper row stands beyond the widest label of the lower one; beside a turned axis its
    // turned text keeps the label offset from the level labels.
    const int upperBase = base + static_cast<int>(std::ceil(geometry.LabelOffset(calendar_.RowDegrees(1), side))) +
                          RowRoom(calendar_.WidestLabel(*device), 1);
    const bool upperOffset = turned;
    // Down a turned axis, a label that would run into the one above it in its row is left out,
    // by the rule of the value axes.
    std::vector<bool> drawn(labels.size(), true);
    if (turned) {
      // Each row is thinned on its own: rows stand at different depths, so labels of different
      // rows may share a position along the axis.
      for (int row = 0; row <= 2; ++row) {
        std::vector<size_t> members;
        std::vector<int> positions;
        std::vector<double> extents;
        for (size_t i = 0; i < labels.size(); ++i) {
          if (labels[i].row != row) continue;
          members.push_back(i);
          positions.push_back(labels[i].centre);
          extents.push_back(geometry.LabelExtent(labels[i].text, calendar_.RowDegrees(row), side, false, false, false));
        }
        const std::vector<bool> labelled = LabelledTicks(positions, extents);
        // The results are numbered within the row; members leads back to the index in the full
        // list.
        for (size_t k = 0; k < members.size(); ++k) drawn[members[k]] = labelled[k];
      }
    }
    for (size_t i = 0; i < labels.size(); ++i) {
      const CalendarLabel& l = labels[i];
      if (!drawn[i]) continue;
      const bool upper = l.row == 2;
      // Below an upright graph the upper row gets no further offset, as upperBase already includes
      // one.
      geometry.DrawAxisLabel(l.text, calendar_.RowDegrees(l.row), side, l.centre, *font, record.fontColor,
                             upper ? upperBase : base, !upper || upperOffset);
    }
  }
  ReleaseFont();
}

// This pass may run before Draw, so it makes its own mapped layout instead of relying on
// calendar_. Setup is tried before the font is selected, so its failure leaves no font to release.
void TimeScaleObject::DrawGridPass() {
  Graph* g = Owner();
  if (!g || !device || ErrorCode() || g->GetAttributes()->dates.tsGridMode == 0) return;
  CalendarAxisSetup setup;
  if (!Setup(&setup, true)) return;
  if (!SelectFont(0)) return;
  calendar_.Layout(setup, *device);
  std::vector<CalendarTick> ticks;
  std::vector<CalendarLabel> labels;
  calendar_.Collect(*device, &ticks, &labels);
  const DeviceRect frame = g->frameRect;
  GraphPen grid(kPenSolid, g->lineWidth2, g->GetAttributes()->frame.gridColor, 255, device, false, 0);
  const bool turned = GraphIsXYType(*g);
  for (const CalendarTick& t : ticks) {
    if (t.level != CalendarAxis::kGrid) continue;
    if (turned) {
      // Lines on the frame edge or one unit from it are left out: with the top at 0 the first
      // possible line is at 2.
      if (t.position <= frame.top + 1 || t.position >= frame.bottom - 1) continue;
      device->MoveTo(frame.left, t.position);
      device->LineTo(frame.right, t.position);
    } else {
      if (t.position <= frame.left + 1 || t.position >= frame.right - 1) continue;
      device->MoveTo(t.position, frame.top);
      device->LineTo(t.position, frame.bottom);
    }
  }
  device->ForgetPen(&grid);
  device->SelectBlackPen();
  ReleaseFont();
}

// ---------------------------------------------------------------- the service

void GraphAxes::RebuildAxes(Graph& graph) {
  // The graph's children are plain pointers, so the old objects are deleted here and their places
  // cleared at once. This comes before the early return, so a graph that has become a pie or a
  // multiple graph keeps no old axes.
  for (int place = kPlaceLeftAxis; place <= kPlaceDateScale; ++place) {
    delete graph.GetChild(place);
    graph.SetChild(place, nullptr);
  }
  if (graph.IsMultiple() || graph.HasType(kTypePie) || !graph.GetAttributes()) return;
  const bool xy = IsXYWord(graph.TypeWordAt(0));
  // Rotated graphs keep their values along the bottom and top; the observations take the left.
  const bool rotated = GraphIsXYType(graph);
  bool anyValueAxis = false;
  for (int axis = kAxisLeft; axis <= kAxisTop; ++axis) {
    // The comparisons rely on the axis numbers running left, right, bottom, top. Graphs other than
    // XY have values in one direction only; XY graphs may use all four axes.
    if (!xy && (rotated ? axis <= kAxisRight : axis >= kAxisBottom)) continue;
    if (graph.GetAxis(axis).seriesCount <= 0) continue;
    graph.SetChild(axis, new DataScaleObject(&graph, axis));
    anyValueAxis = true;
  }
  // A graph without series on its value axes still gets one, at the bottom when rotated and else
  // at the left.
  if (!anyValueAxis && !xy) {
    const int axis = rotated ? kAxisBottom : kAxisLeft;
    graph.SetChild(axis, new DataScaleObject(&graph, axis));
  }
  if (time_series_graph(graph)) graph.SetChild(kPlaceDateScale, new TimeScaleObject(&graph));
}

// With OVERLAP, two value scales in one direction get the same number of ticks.
static void align_overlapping_scales(Graph& graph) {
  if (!(graph.GetAttributes()->dates.axisAttr & 0x20)) return;
  for (const auto& [first, second] : {std::pair{kAxisLeft, kAxisRight}, std::pair{kAxisBottom, kAxisTop}}) {
    auto* a = dynamic_cast<DataScaleObject*>(graph.GetChild(first));
    auto* b = dynamic_cast<DataScaleObject*>(graph.GetChild(second));
    // Alignment needs both axes of a direction; a missing object gives a null pointer and the pair
    // is passed over.
    if (!a || !b) continue;
    // Logarithmic scales and those tied to the data range or to user limits must keep their
    // limits. If either scale of a pair is of this kind, neither is changed.
    auto fixed = [](const DataScaleObject& o) {
      return o.Scale().logarithmic || o.Settings().endPoint == NumericAxisSettings::kDataRange ||
             o.Settings().endPoint == NumericAxisSettings::kUserRange;
    };
    if (!fixed(*a) && !fixed(*b)) align_dual_scales(a->MutableScale(), b->MutableScale());
    return;
  }
}

// Takes the limits that Layout left in the axis objects and the final plot rectangle, and fills
// the maps used for drawing. Scales are aligned first, since a later change of limits would not
// reach the maps.
void GraphAxes::MapAxes(Graph& graph) {
  align_overlapping_scales(graph);
  const DeviceRect data = graph.GetPlotRect(false, 1);
  for (int axis = kAxisLeft; axis <= kAxisTop; ++axis) {
    GrAxisScale& s = graph.GetAxis(axis).scale;
    // Cleared for each axis, also those without an object, so a map from an earlier set of axes
    // cannot be used by mistake.
    s.valid = false;
    auto* o = dynamic_cast<DataScaleObject*>(graph.GetChild(axis));
    if (!o) continue;
    const NumericAxisScale& ns = o->Scale();
    s.log = ns.logarithmic != 0;
    s.reversed = (graph.GetAxis(axis).attr & NumericAxisSettings::kInverted) != 0;
    if (vertical_axis(axis)) {
      // The minimum goes to the bottom and the maximum to the top, as device coordinates grow
      // downwards. Inversion is passed through the reversed flag, not by swapping the ends.
      s.MapOnto(ns.axisMin, ns.axisMax, data.bottom, data.top);
    } else {
      s.MapOnto(ns.axisMin, ns.axisMax, data.left, data.right);
    }
  }
  const vsample* sample = graph.GetGraphSample();
  const GraphLayer* first = graph.LayerCount() > 0 ? graph.Layer(0) : nullptr;
  // Without a sample the rows of the first layer are used, and without layers a single row.
  const int rows = sample ? sample->Last() - sample->First() + 1 : (first ? first->rows : 1);
  // Rotated, the first observation is at the top.
  if (GraphIsXYType(graph)) graph.obsAxis.MapOnto(data.top, data.bottom, rows, SlotMapOf(graph));
  else graph.obsAxis.MapOnto(data.left, data.right, rows, SlotMapOf(graph));
}

// Pass 1 draws what stands in front of the data and pass 0 what lies behind it. The calendar grid
// belongs to pass 0 alone.
void GraphAxes::DrawAxisPass(Graph& graph, int pass) {
  for (int axis = kAxisLeft; axis <= kAxisTop; ++axis) {
    if (auto* o = dynamic_cast<DataScaleObject*>(graph.GetChild(axis)); o && o->visible) o->DrawGridPass(pass == 1);
  }
  if (pass == 0) {
    if (auto* t = dynamic_cast<TimeScaleObject*>(graph.GetChild(kPlaceDateScale)); t && t->visible) t->DrawGridPass();
  }
}

bool GraphAxes::AxisMember(Graph& graph, MemberResult& result, const vstring& argument, int code) {
  return graph_axis_member(graph, result, argument, code);
}

void install_graph_axes() {
  // The service is handed over by address; as a static object it exists from the first call until
  // the program ends.
  static GraphAxes axes;
  SetGraphAxisService(&axes);
}
