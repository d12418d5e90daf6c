#include "output/graph_commands/graph_axis_objects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/base/error_state.h"
#include "data/sample/calendar_base.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph_commands/graph_dc.h"
#include "output/graph_commands/graph_pen.h"
#include "platform/tabrixcommon/na.h"

namespace {

bool vertical_axis(int axis) { return axis == kAxisLeft || axis == kAxisRight; }

// Device units per point of the graph (page units are hundredths of a point).
double device_per_point(const Graph& g) { return 100 * g.scaleY; }

int tick_length(const Graph& g) {
  const double s = device_per_point(g);
  const int r = (g.lineWidth + 1) / 2;
  return static_cast<int>(4 * s + r + 0.01);
}

int label_gap(const Graph& g) { return std::max(1, static_cast<int>(std::lround(3 * device_per_point(g)))); }

// Value layers drawn from zero: their axis always shows zero.
bool drawn_from_zero(const Graph& g) {
  return g.HasType(kTypeBar) || g.HasType(kTypeSpike) || g.HasType(kTypeArea) || g.HasType(kTypeBarVariant);
}

bool time_series_graph(const Graph& g) {
  return !IsXYWord(g.TypeWordAt(0)) && !g.HasType(kTypePie) && !g.IsMultiple();
}

// A text whose top-left corner makes it centred, right- or left-aligned at a point.
void text_at(GraphDC& dc, int x, int y, const std::string& text) { dc.TextOut(x, y, text); }

}  // namespace

// ---------------------------------------------------------------- DataScaleObject

DataScaleObject::DataScaleObject(GraphObject* parent, int axis) : GraphObject(parent), axis_(axis) {}

Graph* DataScaleObject::Owner() const { return parent ? AsGraph(parent) : nullptr; }

const GrFont* DataScaleObject::GetFont() const {
  const Graph* g = Owner();
  return g ? &g->GetAxis(axis_).font : nullptr;
}

std::uint32_t DataScaleObject::GetTextColor() const {
  const Graph* g = Owner();
  return g ? g->GetAxis(axis_).fontColor : 0;
}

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
  if (a.scaleBlock) {
    scale_.initialMin = (*a.scaleBlock)[0];
    scale_.initialMax = (*a.scaleBlock)[1];
  }
  NumericAxisContext c;
  double lo = 1e300, hi = -1e300;
  bool allInt = true;
  for (int i = 0; i < g.LayerCount(); ++i) {
    const GraphLayer* layer = g.Layer(i);
    if (layer->TypeWord() & kTypeHiddenBit) continue;
    layer->GetDataRange(axis_, &lo, &hi, &allInt);
  }
  c.hasData = lo <= hi;
  if (c.hasData && drawn_from_zero(g) && !IsXYWord(g.TypeWordAt(0))) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  c.dataMin = c.hasData ? lo : dNA;
  c.dataMax = hi;
  c.allIntegers = allInt;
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
  NumericAxisScaler(settings_, scale_, c).Compute();
  a.endPoint = static_cast<std::uint8_t>(settings_.endPoint);
  a.userMin = settings_.userMin;
  a.userMax = settings_.userMax;
  a.angle = static_cast<std::uint8_t>(settings_.workingAngle);
}

std::vector<double> DataScaleObject::VisibleTicks() const { return tick_values(scale_); }

void DataScaleObject::Layout() {
  Graph* g = Owner();
  if (!g || !device || ErrorCode()) return;
  ComputeScale();
  tickLength_ = g->GetAxis(axis_).ticks == 3 ? 0 : tick_length(*g);
  labelGap_ = label_gap(*g);
  const bool hidden = settings_.attr & NumericAxisSettings::kLabelsHidden;
  int widest = 0, height = 0;
  if (!hidden && SelectFont(0)) {
    for (double v : VisibleTicks()) widest = std::max(widest, device->TextWidth(format_tick_label(v, settings_, scale_).str()));
    height = device->lineHeight();
  }
  const double ps = g->scaleY > 0 ? g->scaleY : 1;
  const int outward = g->GetAxis(axis_).ticks == 1 ? 0 : tickLength_;
  if (vertical_axis(axis_)) {
    const int ext = static_cast<int>(std::ceil((outward + (hidden ? 0 : labelGap_ + widest)) / ps));
    x = axis_ == kAxisLeft ? -ext : g->w;
    w = ext;
    y = -static_cast<int>(std::ceil(height / 2.0 / ps));
    h = g->h + static_cast<int>(std::ceil(height / ps));
  } else {
    const int ext = static_cast<int>(std::ceil((outward + (hidden ? 0 : labelGap_ + height)) / ps));
    y = axis_ == kAxisBottom ? g->h : -ext;
    h = ext;
    x = -static_cast<int>(std::ceil(widest / 2.0 / ps));
    w = g->w + static_cast<int>(std::ceil(widest / ps));
  }
}

void DataScaleObject::Draw() {
  Graph* g = Owner();
  if (!g || !device || ErrorCode()) return;
  const GrAxisAttr& a = g->GetAxis(axis_);
  const GrAxisScale& map = a.scale;
  if (!map.valid) return;
  const DeviceRect frame = g->frameRect;
  const bool hidden = settings_.attr & NumericAxisSettings::kLabelsHidden;
  const int style = a.ticks;
  GraphPen pen(kPenSolid, g->lineWidth, g->GetAttributes()->frame.frameColor, 255, device, false, 0);
  if (!hidden) {
    SelectFont(0);
    device->SetTextColor(a.fontColor);
  }
  const int lineHeight = device->lineHeight();
  double lastLabelEnd = -1e9;
  const bool vertical = vertical_axis(axis_);
  // Ticks point away from the plot (style 0), into it (1), across the edge (2), or not at all (3).
  auto tick = [&](int p, int length) {
    if (style == 3) return;
    const int out = style == 1 ? 0 : length;
    const int in = (style == 1 || style == 2) ? length : 0;
    switch (axis_) {
      case kAxisLeft: device->MoveTo(frame.left + in, p); device->LineTo(frame.left - out, p); break;
      case kAxisRight: device->MoveTo(frame.right - in, p); device->LineTo(frame.right + out, p); break;
      case kAxisBottom: device->MoveTo(p, frame.bottom - in); device->LineTo(p, frame.bottom + out); break;
      default: device->MoveTo(p, frame.top + in); device->LineTo(p, frame.top - out); break;
    }
  };
  const int minorCount = a.tickStyle;
  const int minorLength = std::max(1, tickLength_ / 2);
  int previous = kMissingPosition;
  for (double v : VisibleTicks()) {
    const int p = map.DeviceCoordinate(v);
    if (p == kMissingPosition) continue;
    if (vertical ? (p < frame.top - 1 || p > frame.bottom + 1) : (p < frame.left - 1 || p > frame.right + 1)) continue;
    tick(p, tickLength_);
    // Minor ticks between two major ones, on linear scales.
    if (minorCount > 0 && !map.log && previous != kMissingPosition) {
      const int step = (p - previous) / (minorCount + 1);
      for (int j = 1; j <= minorCount && step != 0; ++j) tick(previous + j * step, minorLength);
    }
    previous = p;
    if (hidden) continue;
    const std::string text = format_tick_label(v, settings_, scale_).str();
    const int tw = device->TextWidth(text);
    const int reach = (style == 1 ? 0 : tickLength_) + labelGap_;
    switch (axis_) {
      case kAxisLeft: text_at(*device, frame.left - reach - tw, p - lineHeight / 2, text); break;
      case kAxisRight: text_at(*device, frame.right + reach, p - lineHeight / 2, text); break;
      case kAxisBottom:
      case kAxisTop: {
        // Labels that would run into the previous one are left out; the tick stays.
        if (p - tw / 2.0 < lastLabelEnd + device->digitWidth() / 2.0) break;
        const int ty = axis_ == kAxisBottom ? frame.bottom + reach : frame.top - reach - lineHeight;
        text_at(*device, p - tw / 2, ty, text);
        lastLabelEnd = p + tw / 2.0;
        break;
      }
    }
  }
  device->ForgetPen(&pen);
  device->SelectBlackPen();
  ReleaseFont();
}

void DataScaleObject::DrawGridPass(bool front) {
  Graph* g = Owner();
  if (!g || !device || ErrorCode()) return;
  const GrAxisAttr& a = g->GetAxis(axis_);
  const GrAxisScale& map = a.scale;
  if (!map.valid) return;
  const DeviceRect frame = g->frameRect;
  const bool vertical = vertical_axis(axis_);
  auto line_at = [&](int p) {
    if (vertical) {
      if (p <= frame.top + 1 || p >= frame.bottom - 1) return;
      device->MoveTo(frame.left, p);
      device->LineTo(frame.right, p);
    } else {
      if (p <= frame.left + 1 || p >= frame.right - 1) return;
      device->MoveTo(p, frame.top);
      device->LineTo(p, frame.bottom);
    }
  };
  const auto& frameAttr = g->GetAttributes()->frame;
  if (!front && a.gridMode > 0) {
    GraphPen grid(kPenSolid, g->lineWidth2, frameAttr.gridColor, 255, device, false, 0);
    if (a.gridMode == 2 && a.gridCount > 0) {
      const int extent = vertical ? frame.bottom - frame.top + 2 : frame.right - frame.left + 2;
      const double step = (extent + 0.01) / (a.gridCount + 1);
      const int start = vertical ? frame.top - 1 : frame.left - 1;
      for (int j = 1; j <= a.gridCount; ++j) line_at(static_cast<int>(start + j * step));
    } else {
      for (double v : VisibleTicks()) line_at(map.DeviceCoordinate(v));
    }
    device->ForgetPen(&grid);
  }
  const bool zeroFront = (a.attr & NumericAxisSettings::kZeroLineFront) != 0;
  if ((a.attr & NumericAxisSettings::kZeroLine) && zeroFront == front && !map.log) {
    GraphPen zero(kPenSolid, g->lineWidth2, frameAttr.frameColor, 255, device, false, 0);
    line_at(map.DeviceCoordinate(0));
    device->ForgetPen(&zero);
  }
  device->SelectBlackPen();
}

// ---------------------------------------------------------------- TimeScaleObject

TimeScaleObject::TimeScaleObject(GraphObject* parent) : GraphObject(parent) {}

Graph* TimeScaleObject::Owner() const { return parent ? AsGraph(parent) : nullptr; }

const GrFont* TimeScaleObject::GetFont() const {
  const Graph* g = Owner();
  return g ? &g->GetAxis(kAxisBottom).font : nullptr;
}

std::uint32_t TimeScaleObject::GetTextColor() const {
  const Graph* g = Owner();
  return g ? g->GetAxis(kAxisBottom).fontColor : 0;
}

bool TimeScaleObject::Setup(CalendarAxisSetup* setup) const {
  Graph* g = Owner();
  if (!g) return false;
  const vsample* sample = g->GetGraphSample();
  if (!sample || sample->Last() < sample->First()) return false;
  const GrAttributes& a = *g->GetAttributes();
  setup->sample = sample;
  const int rows = sample->Last() - sample->First() + 1;
  if (g->obsAxis.valid && g->frameRect.right > g->frameRect.left) {
    setup->obsStep = g->obsAxis.step;
    setup->firstSlotPos = g->obsAxis.origin;
    setup->slots = &g->obsAxis.slots;
  } else {
    const double width = GraphIsXYType(*g) ? g->h * g->scaleY : g->w * g->scaleX;
    ObsAxis axis;
    axis.MapOnto(0, static_cast<int>(width), rows, SlotMapOf(*g));
    setup->obsStep = axis.step;
    setup->firstSlotPos = axis.origin;
    unmappedSlots_ = axis.slots;
    setup->slots = &unmappedSlots_;
  }
  setup->method = a.dates.method;
  setup->step = a.dates.step;
  setup->formatWord = a.dates.dateFormat;
  setup->customFormat = std::string(a.dates.custom, strnlen(a.dates.custom, sizeof a.dates.custom));
  setup->anchorText = std::string(a.dates.align, strnlen(a.dates.align, sizeof a.dates.align));
  setup->noMinorTicks = (a.dates.axisAttr & 0x08) != 0;
  setup->dualLevel = (a.dates.axisAttr & 0x40) != 0;
  setup->gridMode = a.dates.tsGridMode;
  setup->gridStep = a.dates.tsGridStep;
  setup->padBreaks = EffectiveBreakMode(*g) == SampleBreakMode::kPad;
  const int mode = a.GetAxisMode();
  setup->tickPlacement = mode == 0 ? 0 : mode == 1 ? 1 : mode == 2 ? 2 : 3;
  setup->areaGraph = g->HasType(kTypeArea);
  setup->barGraph = g->HasType(kTypeBar);
  setup->obsLabels = g->HasOwnObsLabels();
  setup->customLabels = g->HasOwnObsLabels() ? &g->obsLabels : nullptr;
  // Labels beside a vertical observation axis stay level.
  setup->turned = GraphIsXYType(*g);
  setup->workingAngle = setup->turned ? 0 : g->GetAxis(kAxisBottom).angleSpec;
  const double s = device_per_point(*g);
  const double w = std::max(1.2, std::min(WidthPoints(a.frame.frameWidth) / 6 + 0.3, WidthPoints(a.frame.frameWidth)) * s);
  setup->minTickSpacing = static_cast<int>(s * 1.2 + 1 + 2.6 * w + (device && device->Kind() > 1 ? 1 : 0));
  setup->dateOrder = 0;
  return true;
}

void TimeScaleObject::LayoutCalendar() {
  CalendarAxisSetup setup;
  if (!Setup(&setup)) return;
  calendar_.Layout(setup, *device);
  laidOut_ = true;
}

void TimeScaleObject::Layout() {
  Graph* g = Owner();
  laidOut_ = false;
  if (!g || !device || ErrorCode()) return;
  if (!SelectFont(0)) return;
  LayoutCalendar();
  const double ps = g->scaleY > 0 ? g->scaleY : 1;
  const int tick = static_cast<int>(4.2 * device_per_point(*g) + 1.7 + (g->lineWidth + 1) / 2);
  rowHeight_ = device->lineHeight();
  int labelRoom = rowHeight_;
  if (laidOut_) {
    const int degrees = label_angle_degrees(calendar_.WorkingAngle());
    if (degrees != 0) {
      const std::string widest = calendar_.WidestLabel(*device);
      const double rad = std::abs(degrees) * 3.14159265358979323846 / 180;
      labelRoom = static_cast<int>(std::ceil(device->TextWidth(widest) * std::sin(rad) + rowHeight_ * std::cos(rad)));
    }
    if (calendar_.DualLevel()) labelRoom += rowHeight_;
  }
  const bool hidden = (g->GetAxis(kAxisBottom).attr & 1) || g->GetAttributes()->dates.method == kDateLabelNone;
  if (GraphIsXYType(*g)) {
    // Beside a vertical observation axis the labels stand level, one column per label row.
    const int column = laidOut_ ? device->TextWidth(calendar_.WidestLabel(*device)) : 0;
    const int ext = tick + (hidden ? 0 : label_gap(*g) + column * (laidOut_ && calendar_.DualLevel() ? 2 : 1));
    w = static_cast<int>(std::ceil(ext / ps));
    x = -w;
    y = -static_cast<int>(std::ceil(rowHeight_ / 2.0 / ps));
    h = g->h + static_cast<int>(std::ceil(rowHeight_ / ps));
    labelColumn_ = column;
    ReleaseFont();
    return;
  }
  const int ext = tick + (hidden ? 0 : label_gap(*g) + labelRoom);
  x = 0;
  y = g->h;
  w = g->w;
  h = static_cast<int>(std::ceil(ext / ps));
  ReleaseFont();
}

void TimeScaleObject::Draw() {
  Graph* g = Owner();
  if (!g || !device || ErrorCode()) return;
  const GrAttributes& a = *g->GetAttributes();
  if (a.dates.method == kDateLabelNone) return;
  if (!SelectFont(0)) return;
  LayoutCalendar();
  if (!laidOut_) {
    ReleaseFont();
    return;
  }
  std::vector<CalendarTick> ticks;
  std::vector<CalendarLabel> labels;
  calendar_.Collect(*device, &ticks, &labels);
  const DeviceRect frame = g->frameRect;
  const double s = device_per_point(*g);
  const int r = (g->lineWidth + 1) / 2;
  const int longTick = static_cast<int>(4.2 * s + 1.7 + r), shortTick = static_cast<int>(2.1 * s + 0.8 + r),
            normalTick = static_cast<int>(4 * s + r + 0.01);
  const int style = g->GetAxis(kAxisBottom).ticks;
  if (GraphIsXYType(*g)) {
    DrawTurned(ticks, labels, style, longTick, shortTick, normalTick);
    ReleaseFont();
    return;
  }
  GraphPen pen(kPenSolid, g->lineWidth, a.frame.frameColor, 255, device, false, 0);
  int deepest = 0;
  for (const CalendarTick& t : ticks) {
    if (t.level == CalendarAxis::kGrid || style == 3) continue;
    if (t.position < frame.left - 1 || t.position > frame.right + 1) continue;
    const int len = t.mode == 1 ? longTick : t.mode == 2 ? shortTick : normalTick;
    deepest = std::max(deepest, len);
    if (style == 1) {
      device->MoveTo(t.position, frame.bottom);
      device->LineTo(t.position, frame.bottom - len);
    } else {
      device->MoveTo(t.position, frame.bottom - (style == 2 ? len : 0));
      device->LineTo(t.position, frame.bottom + len);
    }
  }
  device->ForgetPen(&pen);
  device->SelectBlackPen();
  if (!(g->GetAxis(kAxisBottom).attr & 1)) {
    device->SetTextColor(g->GetAxis(kAxisBottom).fontColor);
    const int top = frame.bottom + (style == 1 || style == 3 ? 0 : deepest) + label_gap(*g);
    const int degrees = label_angle_degrees(calendar_.WorkingAngle());
    GraphFont turned;
    if (degrees != 0) {
      GraphFontDescription d = deviceFont_.logFont;
      d.escapement = degrees * 10;
      turned.Set(d, GetTextColor(), device);
      device->UpdateTextMetrics();
    }
    for (const CalendarLabel& l : labels) {
      const int tw = device->TextWidth(l.text);
      const int rowTop = l.row == 2 ? top + rowHeight_ : top;
      if (degrees == 0) {
        device->TextOut(l.centre - tw / 2, rowTop, l.text);
      } else {
        // Turned labels end at their position, hanging down to the left.
        device->DrawText(l.text, l.centre + rowHeight_ / 2, rowTop, 1, degrees, 1);
      }
    }
    if (degrees != 0) {
      turned.Release();
      SelectFont(0);
    }
  }
  ReleaseFont();
}

void TimeScaleObject::DrawTurned(const std::vector<CalendarTick>& ticks, const std::vector<CalendarLabel>& labels,
                                 int style, int longTick, int shortTick, int normalTick) {
  Graph* g = Owner();
  const DeviceRect frame = g->frameRect;
  GraphPen pen(kPenSolid, g->lineWidth, g->GetAttributes()->frame.frameColor, 255, device, false, 0);
  int deepest = 0;
  for (const CalendarTick& t : ticks) {
    if (t.level == CalendarAxis::kGrid || style == 3) continue;
    if (t.position < frame.top - 1 || t.position > frame.bottom + 1) continue;
    const int len = t.mode == 1 ? longTick : t.mode == 2 ? shortTick : normalTick;
    deepest = std::max(deepest, len);
    device->MoveTo(frame.left + (style == 1 || style == 2 ? len : 0), t.position);
    device->LineTo(frame.left - (style == 1 ? 0 : len), t.position);
  }
  device->ForgetPen(&pen);
  device->SelectBlackPen();
  if (g->GetAxis(kAxisBottom).attr & 1) return;
  device->SetTextColor(g->GetAxis(kAxisBottom).fontColor);
  // Right-aligned beside the ticks; a second label row stands in a column further out.
  const int right = frame.left - (style == 1 || style == 3 ? 0 : deepest) - label_gap(*g);
  int lastBottom[2] = {INT_MIN, INT_MIN};
  for (const CalendarLabel& l : labels) {
    const int row = l.row == 2 ? 1 : 0;
    const int top = l.centre - rowHeight_ / 2;
    if (top < lastBottom[row]) continue;
    const int end = right - row * (labelColumn_ + label_gap(*g));
    device->TextOut(end - device->TextWidth(l.text), top, l.text);
    lastBottom[row] = top + rowHeight_;
  }
}

void TimeScaleObject::DrawGridPass() {
  Graph* g = Owner();
  if (!g || !device || ErrorCode() || g->GetAttributes()->dates.tsGridMode == 0) return;
  CalendarAxisSetup setup;
  if (!Setup(&setup)) return;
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
    if (!xy && (rotated ? axis <= kAxisRight : axis >= kAxisBottom)) continue;
    if (graph.GetAxis(axis).seriesCount <= 0) continue;
    graph.SetChild(axis, new DataScaleObject(&graph, axis));
    anyValueAxis = true;
  }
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
    if (!a || !b) continue;
    auto fixed = [](const DataScaleObject& o) {
      return o.Scale().logarithmic || o.Settings().endPoint == NumericAxisSettings::kDataRange ||
             o.Settings().endPoint == NumericAxisSettings::kUserRange;
    };
    if (!fixed(*a) && !fixed(*b)) align_dual_scales(a->MutableScale(), b->MutableScale());
    return;
  }
}

void GraphAxes::MapAxes(Graph& graph) {
  align_overlapping_scales(graph);
  const DeviceRect data = graph.GetPlotRect(false, 1);
  for (int axis = kAxisLeft; axis <= kAxisTop; ++axis) {
    GrAxisScale& s = graph.GetAxis(axis).scale;
    s.valid = false;
    auto* o = dynamic_cast<DataScaleObject*>(graph.GetChild(axis));
    if (!o) continue;
    const NumericAxisScale& ns = o->Scale();
    s.log = ns.logarithmic != 0;
    s.reversed = (graph.GetAxis(axis).attr & NumericAxisSettings::kInverted) != 0;
    if (vertical_axis(axis)) {
      s.MapOnto(ns.axisMin, ns.axisMax, data.bottom, data.top);
    } else {
      s.MapOnto(ns.axisMin, ns.axisMax, data.left, data.right);
    }
  }
  const vsample* sample = graph.GetGraphSample();
  const GraphLayer* first = graph.LayerCount() > 0 ? graph.Layer(0) : nullptr;
  const int rows = sample ? sample->Last() - sample->First() + 1 : (first ? first->rows : 1);
  // Rotated, the first observation is at the top.
  if (GraphIsXYType(graph)) graph.obsAxis.MapOnto(data.top, data.bottom, rows, SlotMapOf(graph));
  else graph.obsAxis.MapOnto(data.left, data.right, rows, SlotMapOf(graph));
}

void GraphAxes::DrawAxisPass(Graph& graph, int pass) {
  for (int axis = kAxisLeft; axis <= kAxisTop; ++axis) {
    if (auto* o = dynamic_cast<DataScaleObject*>(graph.GetChild(axis)); o && o->visible) o->DrawGridPass(pass == 1);
  }
  if (pass == 0) {
    if (auto* t = dynamic_cast<TimeScaleObject*>(graph.GetChild(kPlaceDateScale)); t && t->visible) t->DrawGridPass();
  }
}

void install_graph_axes() {
  static GraphAxes axes;
  SetGraphAxisService(&axes);
}
