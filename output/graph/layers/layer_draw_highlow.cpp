// High-low (open-close) bars and error bars.
#include <algorithm>

#include "output/graph/layers/layer_draw_support.h"
#include "output/graph/render/graph_dc.h"

using namespace layer_draw;

// Draws marks that take several series per observation: a vertical stroke between a high and a
// low, plus ticks, caps or a middle symbol. Both methods collect the strokes of all observations
// in one lines-only path and draw it once after the loop. An observation that is filtered out or
// lacks its high or low gets no mark at all, while a missing open, close or middle value drops
// just that part.
void GraphLayer::DrawHighLow() {
  const Frame frame = FrameOf(*graph);
  if (series.size() < 2) return;
  const GrElemStyle* style = StyleOf(0);
  if (!style) return;
  GrElemStyle shown = *style;
  shown.pattern = 0;
  shown.symbol |= kHiddenBit;
  auto line = LineFor(*graph, shown, false);
  line->pathMode = GraphPath::kLinesOnly;
  line->SetSwapXY(frame.rotated);
  // The tick is 30% of the observation step but at least 2 units: a step of 20 gives 6, a step of
  // 4 gives 2.
  const int tick = std::max(2, static_cast<int>(frame.obs->step * 0.3));
  const int n = std::min<int>(count, static_cast<int>(series.size()));
  for (int t = 0; t < rows; ++t) {
    if (BreakRequested(t) || Filtered(t)) continue;
    const int hi = series[0]->PositionAt(t), lo = series[1]->PositionAt(t);
    if (IsMissingCoordinate(hi) || IsMissingCoordinate(lo)) continue;
    const int x = frame.ObsX(t);
    line->MoveTo(x, hi);
    line->LineTo(x, lo);
    // With three series the third is the close (right tick); with four, open (left) and close.
    if (n >= 3) {
      // The close moves from index 2 to index 3 once a fourth series exists, because index 2 then
      // holds the open.
      const int close = series[n >= 4 ? 3 : 2]->PositionAt(t);
      if (!IsMissingCoordinate(close)) {
        line->MoveTo(x, close);
        line->LineTo(x + tick, close);
      }
    }
    if (n >= 4) {
      const int open = series[2]->PositionAt(t);
      if (!IsMissingCoordinate(open)) {
        line->MoveTo(x - tick, open);
        line->LineTo(x, open);
      }
    }
  }
  line->DrawPath();
}

void GraphLayer::DrawErrorBars(bool xyForm) {
  const Frame frame = FrameOf(*graph);
  const int group = xyForm ? 4 : 3;
  const int n = std::min<int>(count, static_cast<int>(series.size()));
  // A trailing group that is incomplete is dropped: in plain form, seven series give groups at 0
  // and 3. Two plain series alone still form a group, without a middle symbol.
  for (int g = 0; g + group - 1 < n || (g == 0 && n == 2); g += group) {
    const GrElemStyle* style = StyleOf(g);
    if (!style) break;
    GrElemStyle shown = *style;
    shown.pattern = 0;
    shown.symbol |= kHiddenBit;
    auto line = LineFor(*graph, shown, false);
    line->pathMode = GraphPath::kLinesOnly;
    line->SetSwapXY(frame.rotated && !xyForm);
    const int cap = std::max(2, static_cast<int>(frame.obs->step * 0.2));
    // XY groups begin with their x series, which shifts the rest by one: at g = 4 the high, low
    // and middle are series 5, 6 and 7.
    const int hiIndex = xyForm ? g + 1 : g, loIndex = xyForm ? g + 2 : g + 1;
    const int midIndex = xyForm ? g + 3 : g + 2;
    for (int t = 0; t < rows; ++t) {
      if (BreakRequested(t) || Filtered(t)) continue;
      const int hi = series[hiIndex]->PositionAt(t), lo = series[loIndex]->PositionAt(t);
      if (IsMissingCoordinate(hi) || IsMissingCoordinate(lo)) continue;
      const int x = xyForm ? series[g]->PositionAt(t) : frame.ObsX(t);
      if (IsMissingCoordinate(x)) continue;
      line->MoveTo(x, hi);
      line->LineTo(x, lo);
      line->MoveTo(x - cap, hi);
      line->LineTo(x + cap, hi);
      line->MoveTo(x - cap, lo);
      line->LineTo(x + cap, lo);
    }
    line->DrawPath();
    if (midIndex < n) {
      const GrElemStyle* midStyle = StyleOf(midIndex);
      GrElemStyle symbolOnly = midStyle ? *midStyle : shown;
      // Clearing the hidden bit makes the middle symbol show even if its style hides symbols, and
      // undoes the bit set on the fallback style.
      symbolOnly.symbol &= static_cast<std::uint8_t>(~kHiddenBit);
      auto marker = LineFor(*graph, symbolOnly, false);
      marker->SetSwapXY(frame.rotated && !xyForm);
      for (int t = 0; t < rows; ++t) {
        const int y = series[midIndex]->PositionAt(t);
        const int x = xyForm ? series[g]->PositionAt(t) : frame.ObsX(t);
        if (IsMissingCoordinate(y) || IsMissingCoordinate(x) || Filtered(t)) continue;
        marker->DrawSymbolAt(x, y, true, t);
      }
    }
  }
}
