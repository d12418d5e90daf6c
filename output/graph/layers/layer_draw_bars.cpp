// Bar drawing.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "output/graph/layers/layer_draw_support.h"
#include "output/graph/render/graph_dc.h"
#include "platform/tabrixcommon/na.h"
#include "output/graph/objects/line_geometry.h"

using namespace layer_draw;

namespace {
// The share of an observation slot that its bars cover, and the gap between bars of a cluster.
constexpr double kClusterShare = 0.8;
constexpr double kBarGapShare = 0.1;
}  // namespace

// Works in logical coordinates, with observations along x and values along y, and leaves the swap
// for rotated graphs to the drawing calls. A non-negative only draws that one series, without
// gradients or labels.
void GraphLayer::DrawBars(int only) {
  const Frame frame = FrameOf(*graph);
  const int n = ElementCount();
  if (n == 0) return;
  const bool stacked = TypeWord() & kTypeStackedBit;
  const std::uint16_t fillAttr = graph->GetAttributes()->fillAttr;
  const bool outlined = fillAttr & kFillOutlineBars;
  const double slot = frame.obs->step;
  const double cluster = slot * kClusterShare;
  // Stacked series share one full-width place in the slot; otherwise the cluster is divided among
  // all elements.
  const int perSlot = stacked ? 1 : n;
  const double barWidth = cluster / perSlot;
  // With a slot of 60 and three series, the cluster is 48, each place 16 and the gap 1.6, which
  // leaves bars 14.4 wide.
  const double gap = (fillAttr & kFillBarSpace) && perSlot > 1 ? barWidth * kBarGapShare : 0;
  const BarLabels labels = only < 0 ? PrepareBarLabels(barWidth) : BarLabels{};
  const int gradient = fillAttr & 3;
  for (int j = 0; j < n; ++j) {
    const int s = ElementAt(j);
    if (s < 0 || s >= static_cast<int>(series.size()) || (only >= 0 && s != only)) continue;
    const GrSeries& gs = *series[s];
    const GrElemStyle* style = StyleOf(s);
    if (!style) continue;
    auto bar = FillFor(*graph, *style, only >= 0);
    bar->swapXY = frame.rotated;
    std::unique_ptr<Outline> pen;
    std::unique_ptr<NoOutline> none;
    // Exactly one of the two objects exists, and it lives until this series is finished.
    if (outlined) pen = std::make_unique<Outline>(graph->Device(), 0, 1, style->EffectiveFillAlpha(graph));
    else none = std::make_unique<NoOutline>(graph->Device());
    const int base = BaseCoordinate(*graph, gs);
    const int k = stacked ? 0 : j;
    for (int t = 0; t < rows; ++t) {
      if (BreakRequested(t) || Filtered(t)) continue;
      const int y = gs.PositionAt(t);
      if (IsMissingCoordinate(y) || gs.IsMissing(t)) continue;
      const int from = StackStart(gs, t, base, stacked);
      // Half the gap goes on each side of the bar. With the sizes above and a position of 100, the
      // second series starts at 100 - 24 + 16 + 0.8 = 92.8 and ends at 107.2, so it runs from 93
      // to 107.
      const double left = frame.obs->Position(t) - cluster / 2 + k * barWidth + gap / 2;
      const int x1 = static_cast<int>(std::lround(left)), x2 = static_cast<int>(std::lround(left + barWidth - gap));
      // Bars may extend either way from their start, so the two ends are put in order, and a bar
      // too narrow after rounding still gets one unit of width.
      const DeviceRect rect{x1, std::min(from, y), std::max(x2, x1 + 1), std::max(from, y)};
      if (gradient != 0 && style->barHatch == 0 && rect.right - rect.left > 1 && only < 0) {
        // Mode 1 shades across the bar; modes 2 and 3 along it, lighter at its end or at its base.
        const bool awayFromBase = y < from;
        // A bar from 200 to 120 ends at the smaller coordinate, so mode 2 puts the lighter colour
        // first and mode 3 puts it last.
        const bool lighterFirst = gradient == 1 || (gradient == 2 ? awayFromBase : !awayFromBase);
        // The gradient and its outline go straight to the device, so the rectangle is swapped
        // here. FillRect below takes the logical one, because swapXY is set on the bar.
        const DeviceRect shown = frame.rotated ? DeviceRect{rect.top, rect.left, rect.bottom, rect.right} : rect;
        graph->Device()->GradientFill(shown, style->fillColor, style->EffectiveFillAlpha(graph), lighterFirst,
                                      (gradient == 1) != frame.rotated);
        if (outlined) {
          // A hollow brush keeps the outline from covering the gradient just drawn.
          graph->Device()->SelectHollowBrush();
          graph->Device()->Rectangle(shown.left, shown.top, shown.right, shown.bottom);
        }
      } else {
        bar->FillRect(rect.left, rect.top, rect.right, rect.bottom);
      }
      if (labels.on && only < 0)
        DrawBarLabel(labels, gs.RawValue(t), x1, std::max(x2, x1 + 1), from, y, *bar, frame.data, frame.rotated);
    }
  }
  // The labels are on only if PrepareBarLabels got as far as selecting a font, so the release
  // matches that selection.
  if (labels.on) graph->ReleaseFont();
}

namespace {

// White on dark fills, black on light ones: (R + G + B) / 3 of at most 128 is dark.
std::uint32_t LabelColourOn(std::uint32_t fill) {
  // The channels count equally, so their byte order does not matter. For 0xFF9966 the mean is (102
  // + 153 + 255) / 3 = 170, which gives black text.
  const int luminance = ((fill & 0xFF) + ((fill >> 8) & 0xFF) + ((fill >> 16) & 0xFF)) / 3;
  return luminance <= 128 ? 0xFFFFFF : 0x000000;
}

}  // namespace

GraphLayer::BarLabels GraphLayer::PrepareBarLabels(double barWidth) {
  BarLabels labels;
  const std::uint16_t fillAttr = graph->GetAttributes()->fillAttr;
  // The labels stay off, and no font is selected, when neither flag is set or when the height
  // computed below is 3 or less.
  if (!(fillAttr & (kFillLabelsAbove | kFillLabelsIn))) return labels;
  labels.outsideFirst = fillAttr & kFillLabelsAbove;
  const double c = labels.outsideFirst ? 2.5 : 2.25;
  const int digits = 5;
  const double unitsPerPoint = 100 * graph->scaleY;
  const double axisFont = graph->GetAxis(kAxisLeft).font.PointSize() * unitsPerPoint;
  // The text must suit both the axis font and the bar width. For a bar width of 40 with labels
  // above first, the width allows 2.5 * 40 / 5 = 20, and 0.81 of that gives a height of 16.
  labels.height = static_cast<int>(std::min(axisFont, c * barWidth / digits) * 0.81);
  if (labels.height <= 3) return labels;
  GrFont font = graph->GetAxis(kAxisLeft).font;
  font.height = -std::max(1, static_cast<int>(labels.height / graph->scaleY));
  // The graph's own font is set aside while the label font is selected and is put back at once, so
  // the graph keeps its setting.
  auto saved = std::move(graph->font);
  graph->font = std::make_unique<GrFont>(font);
  graph->SelectFont(0);
  graph->font = std::move(saved);
  // From here on the measured text height replaces the estimate, so the placement follows the font
  // really selected.
  labels.height = std::max(1, graph->Device()->TextExtent("1").second);
  labels.outsideColour = LabelColourOn(graph->GetAttributes()->frame.boxColor);
  labels.unitsPerPoint = unitsPerPoint;
  labels.on = true;
  return labels;
}

void GraphLayer::DrawBarLabel(const BarLabels& labels, double value, int x1, int x2, int base, int end,
                              const GraphBar& bar, const DeviceRect& data, bool rotated) {
  if (IsNA(value)) return;
  char text[48];
  std::snprintf(text, sizeof text, "%.4g", value);
  GraphDC* dc = graph->Device();
  // Along the value direction a label takes its height, or its width when the bars lie.
  const bool up = end < base;
  // The value direction is horizontal when rotated, so the text width is what has to fit along the
  // bar.
  const int h = rotated ? dc->TextWidth(text) : labels.height;
  const int length = std::abs(base - end);
  // m is the margin inside the bar end and G the gap outside it. With 2 units per point and a
  // height of 12, they are 5 and 3.
  int m = static_cast<int>(labels.unitsPerPoint + labels.height / 4.0);
  const int G = static_cast<int>(1.5 * labels.unitsPerPoint);
  const bool fitsInside = m + h <= length;
  const bool fitsOutside = up ? end - data.top >= G + h : data.bottom - end >= G + h;
  // If the label fits on neither side, the preferred side is used anyway: outside when
  // outsideFirst is set, inside otherwise.
  bool inside = labels.outsideFirst ? (!fitsOutside && fitsInside) : (fitsInside || !fitsOutside);
  int top;
  if (inside) {
    // When less than the margin would remain at the base, the label is centred. A length of 20
    // with h 12 and m 5 leaves 3, so m becomes 4.
    if (length - m - h < m) m = (length - h) / 2;
    top = up ? end + m + 1 : end - m - h;
    dc->SetTextColor(LabelColourOn(bar.fillColour));
  } else {
    top = up ? end - G - h : end + G + 1;
    dc->SetTextColor(labels.outsideColour);
  }
  const int centre = static_cast<int>((x1 + x2) / 2.0 + 0.5);
  // For lying bars the offset along the value direction is the horizontal position, and the text
  // is centred vertically on the bar.
  if (rotated) dc->TextOut(top, centre - labels.height / 2, text);
  else dc->DrawText(text, centre, top, 2, 0, 1);
}

// Each triple holds the left edge, right edge and height of its bars, and the bars stand on the
// zero line. The height axis of the first triple sets that line for all of them.
void GraphLayer::DrawXYBars() {
  const int n = ElementCount();
  if (n < 3 || static_cast<int>(series.size()) < 3) return;
  const DeviceRect data = graph->GetPlotRect(false, 1);
  const GrSeries& heightSeries = *series[2];
  if (!heightSeries.axisRecord || !heightSeries.axisRecord->scale.valid) return;
  const GrAxisScale& hs = heightSeries.axisRecord->scale;
  const bool lying = heightSeries.styleNode && heightSeries.styleNode->axis >= kAxisBottom;
  int g, e = 0;
  if (!lying) {
    // A log scale has no zero, so its bars start at the plot edge. A zero line outside the plot is
    // held at the nearest edge, and e records which edge that is.
    g = hs.log ? data.bottom : hs.DeviceCoordinate(0);
    if (hs.log || g >= data.bottom) g = data.bottom, e = -1;
    if (g <= data.top) g = data.top, e = 1;
  } else {
    g = hs.log ? data.left : hs.DeviceCoordinate(0);
    if (hs.log || g <= data.left) g = data.left, e = 1;
    if (g >= data.right) g = data.right, e = -1;
  }
  const bool outlined = graph->GetAttributes()->fillAttr & kFillOutlineBars;
  for (int i = 0; 3 * i + 2 < n; ++i) {
    if (graph->CheckDrawInterrupt()) return;
    const GrSeries& x1s = *series[3 * i];
    const GrSeries& x2s = *series[3 * i + 1];
    const GrSeries& ys = *series[3 * i + 2];
    const GrElemStyle* style = StyleOf(3 * i + 2);
    if (!style || !x1s.axisRecord) continue;
    auto bar = FillFor(*graph, *style, false);
    bar->swapXY = lying;
    const int alpha = style->EffectiveFillAlpha(graph);
    const int width = outlined ? std::max(1, static_cast<int>(std::ceil(0.25 * graph->GetScaleX()))) : 1;
    Outline pen(graph->Device(), outlined ? graph->GetAttributes()->frame.frameColor : bar->fillColour, width, alpha);
    // Outlined bars are extended one unit past the edge when the base lies on it: at the bottom e
    // is -1, so b is g + 1.
    const int b = outlined ? g - e : g;
    const GrAxisScale& xs = x1s.axisRecord->scale;
    const double extent = lying ? data.bottom - data.top : data.right - data.left;
    // This is 0.3 of a device unit expressed in axis values. A range of 100 across 500 units gives
    // 0.06.
    const double join = extent > 0 ? 0.3 * (xs.rangeMax - xs.rangeMin) / extent : 0;
    const double flat = 1e-5 * (hs.rangeMax - hs.rangeMin);
    // Far from any plotted value, so the first bar, or one after an excluded observation, does not
    // join a previous edge.
    double previousRight = -1e100;
    int previousRightCoordinate = 0;
    for (int t = 0; t < rows; ++t) {
      if (BreakRequested(t)) return;
      if (sample && !sample->IsIncluded(t)) {
        previousRight = -1e100;
        continue;
      }
      const double v1 = x1s.RawValue(t), v2 = x2s.RawValue(t), h = ys.StackedValue(t);
      if (IsNA(v1) || IsNA(v2) || IsNA(h) || Filtered(t)) continue;
      // A bar that begins where the last one ended reuses its right coordinate, so rounding cannot
      // open a gap between them.
      const int left = std::abs(v1 - previousRight) < join ? previousRightCoordinate : x1s.PositionAt(t);
      const int right = x2s.PositionAt(t);
      previousRight = v2;
      previousRightCoordinate = right;
      const int y = ys.PositionAt(t);
      if (IsMissingCoordinate(left) || IsMissingCoordinate(right) || IsMissingCoordinate(y)) continue;
      const int l = std::min(left, right), r = std::max(left, right);
      // A bar whose top falls on the base has no height to fill, so a line is drawn: at its own
      // position for a small real value, at the shifted base for a practically zero one.
      if (y == g) {
        const int at = std::abs(h) > flat ? y : b;
        lying ? graph->Device()->MoveTo(at, l) : graph->Device()->MoveTo(l, at);
        lying ? graph->Device()->LineTo(at, r) : graph->Device()->LineTo(r, at);
      } else {
        bar->FillRect(l, std::min(b, y), r + 1, std::max(b, y) + 1);
      }
    }
  }
}
