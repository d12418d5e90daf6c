/*
 * Works out and draws a graph's legend in two passes of one routine, LayoutAndDraw. The layout
 * pass picks the column count, measures the texts and fixes size and position in page units; the
 * draw pass converts those members to device units and paints a sample and a text per entry.
 * Layout therefore has to run before Draw when entries or settings change. Font, text colour,
 * placement and the shown flag live in the graph's attributes rather than in the object, and Draw
 * writes the position back there.
 */
#include "output/graph/objects/legend.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "output/graph/core/graph.h"
#include "output/graph/objects/decoration_edges.h"
#include "output/graph/objects/framed_box.h"
#include "output/graph/objects/graph_bar.h"
#include "output/graph/objects/graph_line.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph/render/graph_dc.h"

namespace {
constexpr int kPoint = 100;  // page units per point at 72 points per inch
}  // namespace

Legend::Legend(GraphObject* p) : GraphObject(p) {}

const GrFont* Legend::GetFont() const {
  return graph ? &graph->GetAttributes()->legend.font : GraphObject::GetFont();
}

std::uint32_t Legend::GetTextColor() const { return graph ? graph->GetAttributes()->legend.fontColor : 0; }

// Nothing is destroyed here: clearing the shown bit hides the legend, and result receives the
// object itself.
void Legend::UserDelete(GraphObject** result) {
  if (graph) graph->GetAttributes()->legend.attr &= static_cast<std::uint8_t>(~kLegendShown);
  if (result) *result = this;
  if (graph) graph->Invalidate();
}

void Legend::OnUserMoved() {
  if (!graph) return;
  // With posType 5 the next layout reads the stored coordinates instead of computing a place, so
  // the move is kept.
  graph->GetAttributes()->legend.posType = 5;
  StorePosition();
}

void Legend::StorePosition() {
  if (!graph) return;
  auto& settings = graph->GetAttributes()->legend;
  // Hundredths of an inch, at 7200 page units per inch. Rounding down turns x = 3650 into 50,
  // which layout reads back as 3600, so a round trip can shift the legend by just under 72 units.
  settings.x = static_cast<std::int16_t>(std::floor(x / 7200.0 * 100));
  settings.y = static_cast<std::int16_t>(std::floor(y / 7200.0 * 100));
}

void Legend::Rescale(int newRes) {
  const int oldRes = GetResolution();
  if (newRes == oldRes || oldRes == 0) return;
  // The product is formed in double so that it cannot overflow int; 100 taken from 72 to 96 gives
  // 133.
  auto mulDiv = [&](int v) { return static_cast<int>(std::lround(static_cast<double>(v) * newRes / oldRes)); };
  x = mulDiv(x); y = mulDiv(y); w = mulDiv(w); h = mulDiv(h);
  sampleWidth = mulDiv(sampleWidth);
  for (int i = 0; i < columns && i < kMaxColumns; ++i) colWidths[i] = mulDiv(colWidths[i]);
}

std::vector<LegendEntry> Legend::CollectEntries() const {
  std::vector<LegendEntry> entries;
  const Graph* g = graph;
  if (!g) return entries;
  for (int i = 0; i < g->LayerCount(); ++i) {
    g->Layer(i)->CollectLegendEntries(entries);
    if (static_cast<int>(entries.size()) >= kMaxEntries) break;
  }
  // The loop checks the limit only after a whole layer, so the last one may overshoot. Cutting
  // before the sort drops entries of the later layers, not those with the highest element numbers.
  if (static_cast<int>(entries.size()) > kMaxEntries) entries.resize(kMaxEntries);
  // Stable, so entries with the same element stay in layer order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const LegendEntry& a, const LegendEntry& b) { return a.element < b.element; });
  return entries;
}

// Works in characters, not measured widths, with 7 or 8 added to each text. The even/odd and
// modulo 3 maxima are the column widths of a two and a three column layout. Three texts of 5 pad
// to 12 each: 36 is below the limit of 47, so they share one row. Four pad to 13 each: 52 is not
// below 48, but two columns need only 26, so the result is 2.
int Legend::AutoColumns(const std::vector<int>& lengths) {
  const int c = static_cast<int>(lengths.size());
  if (c <= 1) return 1;
  const int extra = c > 3 ? 8 : 7;
  std::vector<int> len(lengths);
  for (int& l : len) l += extra;
  const int u = std::min(c, 60) + 44;
  const int s = std::accumulate(len.begin(), len.end(), 0);
  int even = 0, odd = 0, m3[3] = {0, 0, 0};
  for (int i = 0; i < c; ++i) {
    (i % 2 ? odd : even) = std::max(i % 2 ? odd : even, len[i]);
    m3[i % 3] = std::max(m3[i % 3], len[i]);
  }
  const int w2 = even + odd, w3 = m3[0] + m3[1] + m3[2];
  if (s < u && c < 6) return c;
  if (c < 4 || w2 > u) return 1;
  if (c < 5 || w3 > u) return 2;
  return c >= 40 ? 4 : 3;
}

void Legend::LayoutAndDraw(bool draw) {
  Graph* g = graph;
  if (!g || !device) return;
  double sx = 0, sy = 0;
  GetPageScale(&sx, &sy);
  if (sx == 0 || sy == 0) return;
  auto& settings = g->GetAttributes()->legend;
  // Each return from here on has to release the font first.
  SelectFont(0);
  const int lineHeight = std::max(1, device->lineHeight());
  const double d = lineHeight * 0.75 / sy + 1080;
  const std::vector<LegendEntry> entries = CollectEntries();
  const int c = static_cast<int>(entries.size());
  bool anyLine = false;
  for (const auto& e : entries) anyLine |= e.kind == 0 || e.kind == 2;

  if (!draw) {
    if (settings.posType == 5) {
      const double X = settings.x / 100.0, Y = settings.y / 100.0;
      // A stored coordinate of 50 inches or more either way is ignored and the present one stays.
      if (X > -50 && X < 50) x = static_cast<int>(72 * X * 100);
      if (Y > -50 && Y < 50) y = static_cast<int>(72 * Y * 100);
    }
    int cols;
    if (settings.maxColumns >= 1 && settings.maxColumns <= 5) {
      cols = settings.maxColumns;
    } else {
      settings.maxColumns = 0;
      if (settings.posType == 3 || settings.posType == 4 ||
          (settings.posType == 5 && y < g->h && y > -3 * 72 * c)) {
        // One column for up to 12 entries, two for up to 24, then three.
        cols = std::min(std::max(c - 1, 0) / 12 + 1, 3);
      } else {
        std::vector<int> lengths;
        for (const auto& e : entries) lengths.push_back(static_cast<int>(e.text.size()));
        cols = AutoColumns(lengths);
      }
    }
    if (c > 0) cols = std::min(cols, c);
    columns = std::clamp(cols, 1, kMaxColumns);
    // Rounded up: 7 entries in 3 columns need 3 rows.
    rows = c == 0 ? 0 : (c - 1) / columns + 1;
    // Line samples widen with the number of entries: 1.15 d for three, 1.35 d for five, capped at
    // 1.4 d from six on. Without lines, 0.6 d is enough for the fill boxes.
    sampleWidth = anyLine ? std::min(static_cast<int>((1 + (c > 2 ? 0.1 * (c - 1.5) : 0)) * d),
                                     static_cast<int>(1.4 * d))
                          : static_cast<int>(0.6 * d);
  }
  // Needed in both passes, and only after columns is settled: entries fill row by row, so entry i
  // lands in column i % columns.
  int measured[kMaxColumns] = {};
  for (int i = 0; i < c; ++i) {
    const int col = i % columns;
    measured[col] = std::max(measured[col], static_cast<int>(device->TextWidth(entries[i].text) / sx));
  }
  const double q = 0.6 * d;
  if (!draw) {
    std::copy(measured, measured + kMaxColumns, colWidths);
    rowHeight = static_cast<int>(lineHeight / sy);
    h = rows * rowHeight + 600;
    w = static_cast<int>((sampleWidth + q) * columns + std::accumulate(colWidths, colWidths + kMaxColumns, 0));
    if (settings.posType != 5) {
      // Clear of the axis labels at any angle and of the axis titles.
      const DecorationEdges edges = GraphDecorationEdges(*g, kPlaceLeftTitle, this);
      const int aLeft = edges.left, aTop = edges.top, aRight = edges.right, aBottom = edges.bottom;
      // Types 3 and 4 get both coordinates here; the other listed types get only y and take x from
      // the second switch.
      switch (settings.posType) {
        case 3: case 4:
          y = static_cast<int>((g->h - h) / 2 + 0.35 * rowHeight);
          x = settings.posType == 3 ? aLeft - 72 * 18 - w : aRight + 72 * 18;
          break;
        // Starts 0.14 inch below the frame or at the lowest decoration, whichever is further down,
        // then adds 0.18 inch.
        case 0: case 1: case 2: y = std::max(g->h + 72 * 14, aBottom) + 72 * 18; break;
        case 6: y = std::min(-72 * 20, aTop - 72 * 6) - h; break;
        case 7: case 8: y = 720; break;
        case 9: case 10: y = g->h - 720 - h; break;
        default: break;
      }
      switch (settings.posType) {
        case 0: case 6: x = (g->w - w) / 2; break;
        case 1: x = 0; break;
        case 2: x = g->w - w; break;
        case 7: case 9: x = 720; break;
        case 8: case 10: x = g->w - 720 - w; break;
        default: break;
      }
    }
    ReleaseFont();
    return;
  }

  // Texts measured at this scale may be a little wider than at the scale of the layout.
  for (int i = 0; i < kMaxColumns; ++i) colWidths[i] = std::max(colWidths[i], measured[i]);
  w = static_cast<int>((sampleWidth + q) * columns + std::accumulate(colWidths, colWidths + kMaxColumns, 0));
  if (!device->IsDrawEnabled() || c == 0) {
    ReleaseFont();
    return;
  }
  const PagePoint a = GetAbsolutePosition();
  int X = static_cast<int>(a.x * sx + 0.5), Y = static_cast<int>(a.y * sy + 0.5);
  const double unitsPerPoint = kPoint * sx;
  const int m = static_cast<int>(2 * unitsPerPoint) + 1;
  const int framePen = std::max(1, g->lineWidth);
  // Offsets inside one column slot. With q = 1000 and sampleWidth = 2000 page units, the sample
  // runs from 300 (plus the frame pen) to 2300, the text starts at 2700 and the next slot at 3000
  // plus the column's text width.
  const int k = static_cast<int>(0.3 * q * sx + framePen);
  const int e = static_cast<int>((sampleWidth + 0.3 * q) * sx);
  const int t = std::max(k, static_cast<int>((0.7 * q + sampleWidth) * sx));
  if (settings.inBox) {
    const int right = X + static_cast<int>(w * sx) + static_cast<int>(200 * sx);
    const int boxHeight = static_cast<int>(rows * rowHeight * sy + 2 * m + 1);
    DrawFramedBox(*device, X - static_cast<int>(200 * sx), Y, right, Y + boxHeight, settings.boxColor,
                  settings.frameColor, framePen);
  }
  Y += m;
  const int startX = X;
  const int r = static_cast<int>(std::floor(rowHeight * sy));
  const int o = (r - lineHeight + 1) / 2;
  GrAttributes* attrs = g->GetAttributes();
  for (int i = 0; i < c; ++i) {
    const int col = i % columns;
    const LegendEntry& entry = entries[i];
    GrElemStyle* style = attrs->GetElem(entry.element, true);
    if (entry.kind == 1) {
      GraphBar bar(device, style->fillColor, style->EffectiveFillAlpha(g), style->barGray, style->barHatch,
                   UsesColour(g));
      GraphPen outline(kPenSolid, framePen / 2 + 1, 0, style->EffectiveFillAlpha(g), device, false, 0);
      // The box reaches from below the internal leading down to the baseline, which lines it up
      // with the letters beside it.
      const int top = Y + o + device->internalLeading();
      const int bottom = Y + o + lineHeight - device->descent() - device->externalLeading() + 1;
      bar.FillRect(X + k, top, X + e, bottom);
      // The outline pen goes out of scope with this branch, so the device has to let go of it
      // first.
      device->ForgetPen(&outline);
      device->SelectBlackPen();
    } else {
      GraphLine line(g, style->lineColor, style->EffectiveLineAlpha(g), WidthPoints(style->lineWidth), style->pattern,
                     style->symbol, style->symbolSize, false, kPenCapSquare, 2, true);
      // Just below the middle of the row: 21 of 40 units.
      const int ly = Y + r * 21 / 40;
      if (!style->LineHidden()) {
        line.ResetDash();
        line.MoveTo(X + k, ly);
        line.LineTo(X + e, ly);
      }
      if (!style->SymbolHidden()) line.DrawSymbolAt(X + k + static_cast<int>(sampleWidth * sx / 2), ly, true, -1);
    }
    SelectFont(0);
    device->DrawText(entry.text, X + t, Y + o, 0, 0, 1);
    X += static_cast<int>((sampleWidth + q + colWidths[col]) * sx);
    // After the last column, go back to the left edge and down one row.
    if (col == columns - 1) {
      X = startX;
      Y += static_cast<int>(rowHeight * sy);
    }
  }
  ReleaseFont();
}

void Legend::Draw() {
  LayoutAndDraw(true);
  // Also runs for automatic placements, so the settings hold the last drawn place; layout reads it
  // back only for posType 5.
  StorePosition();
}

GraphObject* Legend::Clone(GraphObject* newParent) const {
  auto* copy = new Legend(newParent);
  copy->CopyBaseFrom(*this);
  // GetFont takes the font from the settings of the graph the copy belongs to, so a font of its
  // own is not kept.
  copy->font.reset();
  copy->rows = rows;
  copy->columns = columns;
  copy->sampleWidth = sampleWidth;
  std::copy(colWidths, colWidths + kMaxColumns, copy->colWidths);
  copy->rowHeight = rowHeight;
  return copy;
}
