// Arrangement of multiple graphs, extents, fitting to a device and the preparation pass.
#include <algorithm>
#include <cmath>

#include "core/errors/error_state.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/layer_type_codes.h"
#include "output/graph/objects/gr_text_object.h"
#include "output/graph/objects/legend.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph/render/graph_dc.h"

namespace {

// Works out where the parts of a graph tree stand, first in layout units and then in device
// coordinates. Prepare is the centre: it binds styles and axes, sizes the frame, rebuilds titles
// and legend, prepares nested graphs and, at the root, calls ComputeDeviceRect, which fits the
// extent to the device and maps the axes. Layout is a separate entry that spreads the visible
// nested graphs of a multiple graph over a grid, a square or a lower triangle. The methods share
// the prepared flag and the size factor cached at the root, which lasts until the root's next
// Prepare.
constexpr int kUnitsPerHundredthInch = 72;

int FrameUnits(double inches) { return static_cast<int>(std::lround(inches * kUnitsPerInch)); }

// The result keeps the order of the children, and that order is the one in which the arrangements
// below fill their cells.
std::vector<Graph*> VisibleSubGraphs(const Graph& g) {
  std::vector<Graph*> out;
  for (GraphObject* c : g.children)
    if (Graph* sub = GraphObject::AsGraph(c); sub && sub->visible) out.push_back(sub);
  return out;
}

// Width over height of the frame. Multiple graphs, graphs without attributes and frames of zero
// height count as square, which also avoids a division by zero.
double Aspect(const Graph& sub) {
  if (!sub.GetAttributes() || sub.IsMultiple()) return 1;
  const int fw = FrameUnits(sub.FrameWidthInches()), fh = FrameUnits(sub.FrameHeightInches());
  return fh == 0 ? 1 : static_cast<double>(fw) / fh;
}

bool AxesImplySide(const Graph& sub, int side) {
  const int code = sub.GetAttributes()->frame.axes;
  // Codes that draw the full box or name the side: 1 box; other codes leave the side to the axes.
  if (code == 1) return true;
  return side == kAxisBottom;
}

bool IsBarLikeCode(std::uint64_t code) {
  return code == kTypeBar || code == kTypeSpike || code == kTypeDot || code == kTypeHighLow || code == kTypeErrorBar ||
         code == kTypeBarVariant || code == kTypeBoxPlot;
}

// The width of an automatically sized bar-like graph: narrower than the stored width when few
// bars would stand in it (about 0.2 inch per bar slot per inch of height), so a handful of bars
// does not spread over a wide frame.
bool AutoSized(const Graph& g) {
  // The layer count belongs to the test because callers read Layer(0) as soon as this returns
  // true.
  return g.axisSeries < 0 && (g.GetAttributes()->frame.attr & kFrameAutoAspect) && g.LayerCount() > 0;
}

// The grid an automatically sized pie graph is shaped for: rows f and pies per row l, chosen
// so that f x l holds the c pies with as few empty places as one row more or less allows.
void PieRowsAndColumns(int c, int* rowsOut, int* perRowOut) {
  // Start from the whole square root as the row count and round the pies per row up, so f x l is
  // never less than c.
  int f = std::max(1, static_cast<int>(std::floor(std::sqrt(static_cast<double>(c)))));
  int l = (c + f - 1) / f;
  if (l * f != c) {
    if (l > 1 && c % (l - 1) == 0) f = c / (l - 1), l -= 1;
    // Ten pies start as 3 rows of 4 with two places empty; 10 divides by 5, so they become 2 full
    // rows of 5. Five pies find no such divisor and stay at 2 rows of 3.
    if (c % (l + 1) == 0) f = std::max(1, c / (l + 1)), l += 1;
  }
  *rowsOut = f;
  *perRowOut = l;
}

// The automatic frame of a pie graph, in inches before the text scale: with rows f and l pies
// a row, the height is h x (2f / l + 1) / 3 and the width keeps the pies round.
bool AutoPieFrame(const Graph& g, double height, double* w, double* h) {
  if (!AutoSized(g) || TypeCodeOf(g.TypeWordAt(0)) != kTypePie) return false;
  int f = 1, l = 1;
  // Five pies give 2 rows of 3, so a stored height of 3 inches becomes 3 x (4/3 + 1) / 3 = 2.33,
  // and the width 2.33 x 3 / 2 = 3.5.
  PieRowsAndColumns(std::max(1, g.Layer(0)->PieCount()), &f, &l);
  *h = height * (2.0 * f / l + 1) / 3;
  *w = *h * l / f;
  return true;
}

// The observation slots a bar-like layout is sized by: observations (all of the sample's range
// when gaps are padded), times the series for side-by-side bars and spikes; less 0.4 past two.
double SizingSlots(const Graph& g) {
  const GrAttributes& a = *g.GetAttributes();
  const GraphLayer& first = *g.Layer(0);
  const std::uint64_t word = first.TypeWord();
  const std::uint64_t code = TypeCodeOf(word);
  const vsample* sample = first.sample.get();
  const bool pad = (a.dates.sampleBreaks & 0x01) || VariantOf(g.TypeWordAt(0)) == 0x20;
  // Without a sample the row count stands in. With padding the span from first to last observation
  // counts, gaps included; otherwise only the observations in the sample do.
  double e = !sample ? first.rows : pad ? sample->Last() - sample->First() + 1 : sample->Count();
  // Stacked and mixed layers keep one slot per observation. Ten observations of two side-by-side
  // series make 20 slots, which the next step lowers to 19.6.
  if ((code == kTypeBar || code == kTypeSpike) && !(word & (kTypeStackedBit | kTypeMixedBit))) e *= first.count;
  if (e > 2) e -= 0.4;
  return e;
}

// Rotated bar-like graphs grow downwards with their slots, as unrotated ones grow sideways.
double AutoFrameHeight(const Graph& g, double width, double height) {
  if (!AutoSized(g) || !GraphIsXYType(g)) return height;
  const std::uint64_t code = TypeCodeOf(g.Layer(0)->TypeWord());
  if (!IsBarLikeCode(code) || code == kTypeBarVariant) return height;
  const double e = SizingSlots(g);
  if (e <= 0) return height;
  // A width of 4 inches and 4.6 slots give 4 x 4.6 x 0.15 = 2.76, below a stored height of 3, so
  // the frame becomes 2.86 high. The lower bound keeps it at 0.2 or more.
  return std::max(0.2, std::min(height, width * e * 0.15) + 0.1);
}

double AutoFrameWidth(const Graph& g, double width, double height) {
  const GrAttributes& a = *g.GetAttributes();
  if (!AutoSized(g) || GraphIsXYType(g)) return width;
  const std::uint64_t graphWord = g.TypeWordAt(0);
  // Scatter diagrams are square; seasonal summaries by season twice as wide as high.
  if (IsXYWord(graphWord) && (graphWord & 0x20000)) return height;
  if (VariantOf(graphWord) == 0x30) return 2 * height;
  const GraphLayer& first = *g.Layer(0);
  const std::uint64_t code = TypeCodeOf(first.TypeWord());
  const vsample* sample = first.sample.get();
  const bool pad = (a.dates.sampleBreaks & 0x01) || VariantOf(g.TypeWordAt(0)) == 0x20;
  const int observations = !sample ? first.rows : pad ? sample->Last() - sample->First() + 1 : sample->Count();
  // A line with a single observation is sized like a bar; other lines keep the stored width.
  if (!IsBarLikeCode(code) && !(code == kTypeLine && observations == 1)) return width;
  const double e = SizingSlots(g);
  if (e <= 0) return width;
  // A height of 3 inches and 4.6 slots give 3 x 4.6 x 0.2 + 0.3 = 3.06 inches. The stored width is
  // the upper limit, so the automatic size can only narrow the frame.
  return std::max(0.2, std::min(width, height * e * 0.2 + 0.3));
}

}  // namespace

// The stored size is in hundredths of an inch. A pie frame is tried first because it sets both
// dimensions together; otherwise the width is adjusted alone, and the size factor is applied last.
// SizeFactor is not const since it may fill the cache at the root.
double Graph::FrameWidthInches() const {
  const double f = const_cast<Graph*>(this)->SizeFactor();
  if (!attributes_) return 5;
  double w = 0, h = 0;
  if (AutoPieFrame(*this, attributes_->frame.height / 100.0, &w, &h)) return w * f;
  return AutoFrameWidth(*this, attributes_->frame.width / 100.0, attributes_->frame.height / 100.0) * f;
}

// Mirrors FrameWidthInches, so both dimensions come from the same pie grid or from the same stored
// pair and carry the same factor.
double Graph::FrameHeightInches() const {
  const double f = const_cast<Graph*>(this)->SizeFactor();
  if (!attributes_) return 3;
  double w = 0, h = 0;
  if (AutoPieFrame(*this, attributes_->frame.height / 100.0, &w, &h)) return h * f;
  return AutoFrameHeight(*this, attributes_->frame.width / 100.0, attributes_->frame.height / 100.0) * f;
}

double Graph::SizeFactor() {
  const double kept = KeptSizeFactor();
  // A grid of many pies gets larger text and a larger frame, so each pie keeps a readable size.
  if (axisSeries < 0 && attributes_ && LayerCount() > 0 && TypeCodeOf(TypeWordAt(0)) == kTypePie) {
    const int c = Layer(0)->PieCount();
    // Nine pies with a kept factor of 1 give (3 - 1) x 0.25 + 1 = 1.5; the limit of 2 is reached
    // at 25 pies.
    if (c > 4) return std::min(2.0, (std::sqrt(static_cast<double>(c)) - 1) * 0.25 + kept);
  }
  return kept;
}

// The reduction that all graphs of a tree share. It is computed once and kept at the root; a
// negative value means not yet known, and Prepare sets it back to -1. It stays 1 without a holder
// or without the auto-reduce attribute at the root.
double Graph::KeptSizeFactor() {
  const Graph* holder = GetGraph();
  if (!holder || axisSeries >= 0) return 1;
  Graph* root = GetRootGraph();
  if (!(root->GetAttributes()->frame.attr & kFrameAutoReduce)) return 1;
  if (root->sizeFactor < 0) {
    int n = root->CountSubGraphs();
    if (n < 2) n = 1;
    // Two graphs give 0.9 - 0.05 x 2 = 0.8 and three give 0.75. Above three the rounded-down
    // square root is used, so 16 graphs give 0.7, and the factor never falls below 0.5.
    const double k = n > 3 ? std::floor(std::sqrt(static_cast<double>(n))) : n;
    root->sizeFactor = n < 2 ? 1 : std::max(0.5, 0.9 - 0.05 * k);
  }
  return root->sizeFactor;
}

void Graph::Layout(int columns) {
  // Only multiple graphs are arranged; a single graph has no cells to fill.
  if (attributes_ && !IsMultiple()) return;
  Invalidate();
  const std::uint64_t word = TypeWordAt(0);
  if (word & (1ULL << 40)) LayoutSquare(false);
  else if (word & (1ULL << 41)) LayoutLowerTriangle(false, 0, 0);
  else {
    int cols = columns, hs = 0, vs = 0;
    // A column count of zero or less is replaced here by ChooseColumns, so the spacing and the
    // arrangement work with the same number.
    DefaultSpacing(&cols, &hs, &vs, true);
    ArrangeObjects(cols, hs, vs);
  }
}

// Picks a column count from the number of visible graphs and the widest aspect among them, then
// adjusts it to the logical columns. The result is also stored in multCols, so a call changes the
// graph.
int Graph::ChooseColumns(int* visibleOut) {
  const auto subs = VisibleSubGraphs(*this);
  const int n = static_cast<int>(subs.size());
  if (visibleOut) *visibleOut = n;
  double A = 0;
  for (const Graph* s : subs) A = std::max(A, Aspect(*s));
  int b;
  auto root2 = [&](double d) { return static_cast<int>(d * std::sqrt(n / d - 1)); };
  if (A < 0.4) {
    b = n <= 4 ? n - 1 : n <= 6 ? 2 : static_cast<int>(2 * std::sqrt(n / 2.0 - 1));
  } else if (A < 0.7) {
    b = n <= 3 ? n - 1 : n <= 6 ? n / 2 - 1 : n <= 9 ? 3 : static_cast<int>(2 * std::sqrt(n / 2.0 - 1));
  } else {
    // b is one less than the column count. Twelve graphs of aspect 1.5 give sqrt(11) cut to 3, so
    // 4 columns; with an aspect above 2 they give 0.5 x sqrt(23) cut to 2, so 3 columns.
    b = n <= 3 ? 0 : n <= 6 ? 1 : n <= 9 ? 2 : root2(A > 2 ? 0.5 : 1);
  }
  const int c = std::max(b, 0) + 1;
  const int L = multLogicalCols;
  int result = c;
  if (L > 1 && L != c) {
    if (L < c) {
      // m and M are the multiples of L on either side of c, and one that divides n evenly is
      // preferred if it is not too far off. For 12 graphs with c = 4 and L = 3, M = 6 is too far
      // and m = 3 divides 12, so 3 columns result.
      const int m = c - (c % L), M = m + L;
      if (n % M == 0 && 3 * M < 4 * c) result = (m > 0 && n % m == 0 && 5 * m >= 4 * c) ? m : M;
      else if (m > 0 && n % m == 0) result = m;
      else result = 5 * m < 4 * c ? M : m;
      if (result < 1) result = M;
    } else {
      // More logical columns than candidates: the nearest count that divides them.
      int best = c, bestRest = L % c;
      // The search goes upwards by about a third of c at most. With c = 4 and L = 5 the remainder
      // is 1, and j = 5 brings it to 0, so 5 columns are used.
      for (int j = c + 1; j <= std::min(L, c + std::max(1, (c + 2) / 3)); ++j) {
        if (L % j < bestRest) {
          best = j;
          bestRest = L % j;
        }
      }
      result = best;
    }
  }
  multCols = static_cast<std::int16_t>(result);
  return result;
}

// Finds gaps wide enough for what hangs out of the frames, such as labels, in hundredths of an
// inch. Fewer than two visible graphs leave both gaps at 0 and the column count as passed in.
void Graph::DefaultSpacing(int* columns, int* hspace, int* vspace, bool innerEdges) {
  *hspace = *vspace = 0;
  if (attributes_ && !IsMultiple()) return;
  const auto subs = VisibleSubGraphs(*this);
  // The origins are cleared so that each extent below is relative to its own frame, and a negative
  // l or t is pure overhang. ArrangeObjects gives the graphs their positions afterwards.
  for (Graph* s : subs) s->x = s->y = 0;
  const int n = static_cast<int>(subs.size());
  if (n < 2) return;
  int cols = *columns > 0 ? *columns : ChooseColumns(nullptr);
  *columns = cols;
  const int L = multLogicalCols >= 1 ? multLogicalCols : cols;
  // The columns rounded up to a multiple of L: 4 columns with 3 logical ones make groups of 6, set
  // as a row of 4 and a row of 2. ArrangeObjects must break its rows by the same rule.
  const int e = ((cols + L - 1) / L) * L;
  const int lastRow = (n - 1) / cols;
  const bool skipLegend = attributes_->legend.attr & kLegendShared;
  int minTop = 0, minLeft = 0, maxBottom = 0, maxRight = 0;
  int row = 0, col = 0, group = 0;
  for (Graph* s : subs) {
    int l, t, r, b, m;
    // Prepare has to come first, because the extent and the frame size read after it are set
    // there.
    s->Prepare();
    s->GetExtent(&l, &t, &r, &b, skipLegend, true, true, &m);
    const int fw = s->w, fh = s->h;
    // With innerEdges an overhang counts only where another graph lies next to it; the top of the
    // first row or the left of the first column does not widen a gap.
    if (!innerEdges || row > 0) minTop = std::min(minTop, t);
    if (!innerEdges || col > 0) minLeft = std::min(minLeft, l);
    if (!innerEdges || row < lastRow) maxBottom = std::max(maxBottom, b - fh);
    if (!innerEdges || (col < cols - 1 && group + 1 < e)) maxRight = std::max(maxRight, r - fw);
    ++col;
    ++group;
    if (group >= e) group = 0;
    if (col >= cols || group == 0) {
      col = 0;
      ++row;
    }
  }
  // Units become hundredths of an inch. With small overhangs the gaps are 35 + 70 and 35 + 80,
  // rounded down to tens: 100 across and 110 down.
  const int H = (maxRight - minLeft) / kUnitsPerHundredthInch, V = (maxBottom - minTop) / kUnitsPerHundredthInch;
  const double s = SizeFactor() > 0 ? 1 : 1;
  const int t = 20 + static_cast<int>(15 * s), u = 45 + static_cast<int>(25 * s);
  *hspace = ((t + std::max(u, H)) / 10) * 10;
  *vspace = ((t + std::max(u + 10, V)) / 10) * 10;
}

void Graph::ArrangeObjects(int columns, int hspace, int vspace) {
  if (ErrorCode() || (attributes_ && !IsMultiple())) return;
  // Callers may still pass -1, since DefaultSpacing returns before choosing columns when fewer
  // than two graphs are visible.
  if (columns <= 0) columns = ChooseColumns(nullptr);
  columns = std::max(columns, 1);
  const int L = multLogicalCols >= 1 ? multLogicalCols : columns;
  const int W = ((columns + L - 1) / L) * L;
  const auto subs = VisibleSubGraphs(*this);
  int P = 0, Q = 0;
  for (Graph* s : subs) {
    const double wpts = WidthPoints(s->GetAttributes()->frame.frameWidth);
    // All cells share one size, the widest and the highest frame plus an allowance for the frame
    // line, so columns and rows stay aligned when the graphs differ.
    P = std::max(P, FrameUnits(s->FrameWidthInches()) +
                        static_cast<int>((AxesImplySide(*s, kAxisRight) ? 1 : 0) * (wpts + 0.65) * 100));
    Q = std::max(Q, FrameUnits(s->FrameHeightInches()) +
                        static_cast<int>((AxesImplySide(*s, kAxisBottom) ? 1 : 0) * (wpts + 0.65) * 100));
  }
  // Negative gaps are allowed and make neighbours overlap, by ten inches at most.
  hspace = std::max(hspace, -1000);
  vspace = std::max(vspace, -1000);
  const int hu = hspace * kUnitsPerHundredthInch, vu = vspace * kUnitsPerHundredthInch;
  Invalidate();
  int px = 0, py = 0, col = 0, group = 0;
  for (Graph* s : subs) {
    // A graph with a fixed position goes there unless sub-graphs are zoomed. The running position
    // moves on either way, so its cell in the grid stays empty.
    if (zoomedSubGraphs.empty() && s->fixedX != -1) {
      s->x = s->fixedX;
      s->y = s->fixedY;
    } else {
      s->x = px;
      s->y = py;
    }
    ++col;
    ++group;
    if (col == columns || group == W) {
      px = 0;
      py += Q + vu;
      col = 0;
      if (group == W) group = 0;
    } else {
      px += P + hu;
    }
  }
  multCols = static_cast<std::int16_t>(columns);
  multHSpace = static_cast<std::int16_t>(hspace);
  multVSpace = static_cast<std::int16_t>(vspace);
}

void Graph::LayoutSquare(bool autoRanges) {
  const auto subs = VisibleSubGraphs(*this);
  const int n = static_cast<int>(subs.size());
  const int k = static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
  // Only full squares from 4 upwards qualify: 9 graphs make 3 by 3, while 8 fall back to the
  // ordinary grid with default spacing.
  if (n < 4 || k * k != n) {
    int cols = -1, hs = 0, vs = 0;
    DefaultSpacing(&cols, &hs, &vs, true);
    ArrangeObjects(cols, hs, vs);
    return;
  }
  (void)autoRanges;
  attributes_->locks = 0x50000037;
  TypeWordAt(0) |= kTypeSharedAxesBits;
  // The cells touch, with no gap between them, to go with the shared axes bits set above.
  ArrangeObjects(k, 0, 0);
}

void Graph::LayoutLowerTriangle(bool autoRanges, int hspace, int vspace) {
  const auto subs = VisibleSubGraphs(*this);
  const int n = static_cast<int>(subs.size());
  int j = 2;
  while (j * (j + 1) / 2 < n) ++j;
  // Row r of the triangle holds r + 1 graphs, so only counts such as 3, 6 or 10 fit; 6 gives j =
  // 3. Other counts take the ordinary grid.
  if (j * (j + 1) / 2 != n) {
    int cols = -1, hs = 0, vs = 0;
    DefaultSpacing(&cols, &hs, &vs, true);
    ArrangeObjects(cols, hs, vs);
    return;
  }
  (void)autoRanges;
  int maxW = 0, maxH = 0;
  for (Graph* s : subs) {
    maxW = std::max(maxW, FrameUnits(s->FrameWidthInches()));
    maxH = std::max(maxH, FrameUnits(s->FrameHeightInches()));
  }
  // Both gaps at zero mean touching cells with shared axes; otherwise the gaps are kept from going
  // below -5 hundredths of an inch.
  if (hspace != 0 || vspace != 0) {
    hspace = std::max(hspace, -5);
    vspace = std::max(vspace, -5);
  } else {
    TypeWordAt(0) |= kTypeSharedAxesBits;
  }
  Invalidate();
  int i = 0;
  for (int row = 0; row < j; ++row) {
    for (int c = 0; c <= row && i < n; ++c, ++i) {
      subs[i]->x = c * (maxW + hspace * kUnitsPerHundredthInch);
      subs[i]->y = row * (maxH + vspace * kUnitsPerHundredthInch);
    }
  }
  multCols = static_cast<std::int16_t>(j);
  multHSpace = static_cast<std::int16_t>(hspace);
  multVSpace = static_cast<std::int16_t>(vspace);
}

// Gives the bounding box in the coordinates of the parent: the children report theirs relative to
// this object, and x and y are added at the end. The box never becomes smaller than the object
// itself, and texts that are not wanted shrink to their origin.
void GraphObject::GetExtent(int* left, int* top, int* right, int* bottom, bool skipLegend, bool margin,
                            bool includeTexts, int* marginOut) {
  if (marginOut) *marginOut = 0;
  const int kind = GetKind();
  if ((kind == kKindText || kind == kKindDraft) && !includeTexts) {
    *left = x; *top = y; *right = x; *bottom = y;
    return;
  }
  int minL = 1000000, minT = 1000000, maxR = 0, maxB = 0;
  for (GraphObject* c : children) {
    if (!c || !c->visible) continue;
    if (skipLegend && c->GetKind() == kKindLegend) continue;
    if (c->GetKind() == kKindDraftLineLabel) continue;
    int l, t, r, b;
    // The margin is switched off for children so that it is added once, around the whole graph.
    c->GetExtent(&l, &t, &r, &b, skipLegend, false, includeTexts, nullptr);
    minL = std::min(minL, l);
    minT = std::min(minT, t);
    maxR = std::max(maxR, r);
    maxB = std::max(maxB, b);
  }
  *right = std::max(x + w, x + maxR);
  *bottom = std::max(y + h, y + maxB);
  *left = (minL != 1000000 && x + minL < x) ? x + minL : x;
  *top = (minT != 1000000 && y + minT < y) ? y + minT : y;
}

void Graph::GetExtent(int* left, int* top, int* right, int* bottom, bool skipLegend, bool margin, bool includeTexts,
                      int* marginOut) {
  GraphObject::GetExtent(left, top, right, bottom, skipLegend, margin, includeTexts, marginOut);
  if (!parent && margin) {
    const Graph* first = this;
    for (GraphObject* c : children)
      if (const Graph* g = AsGraph(c)) {
        first = g;
        break;
      }
    const int fw = first->w, fh = first->h;
    const int kindNow = device ? device->Kind() : 1;
    double m;
    if (kindNow == 1 || (kindNow == 0 && (attributes_->frame.attr & kFrameTransparent))) m = 0.04;
    else m = (IsMultiple() || !attributes_) ? 0.055 : 0.07;
    const int extent = (*right - *left) + (*bottom - *top);
    (void)extent;
    // With a factor of 0.07 and a frame and extent of 5000 by 3000, the margin is (9000 + 15000 +
    // 6000 + 10000) / 10 x 0.07 = 280 units; small graphs get at least 50.
    const int mg = std::max(50, static_cast<int>((3 * fh + 3 * fw + 2 * (*bottom - *top) + 2 * (*right - *left)) / 10 * m));
    *left -= mg;
    *top -= mg;
    *right += mg;
    *bottom += mg;
    if (marginOut) *marginOut = mg;
  }
}

// Adds up how far the visible objects on one side stick out, each measured against the one that
// holds it. Parts lying inside the holder add 0, and a nested graph ends the chain.
int Graph::AxisObjectsExtent(int side) const {
  if (!attributes_ || IsMultiple()) return 0;
  int reach = 0;
  auto add = [&](const GraphObject* o, const GraphObject* holder) {
    switch (side) {
      case kAxisLeft: reach += std::max(0, -o->x); break;
      case kAxisRight: reach += std::max(0, o->x + o->w - holder->w); break;
      case kAxisBottom: reach += std::max(0, o->y + o->h - holder->h); break;
      default: reach += std::max(0, -o->y); break;
    }
  };
  // The objects of a side's place, each holding the next in its own place for that side.
  const GraphObject* holder = this;
  for (const GraphObject* o = GetChild(side); o && !AsGraph(o); holder = o, o = o->GetChild(side)) {
    if (o->visible) add(o, holder);
  }
  const bool timeSeries = !IsXYWord(TypeWordAt(0)) && TypeCodeOf(TypeWordAt(0)) != kTypePie;
  const GraphObject* dates = GetChild(kPlaceDateScale);
  if (timeSeries && dates && dates->visible) {
    const bool rotated = GraphIsXYType(*this);
    // The date scale has a place of its own outside the chain, so it is added separately: on the
    // left when rotated, otherwise at the bottom.
    if ((rotated && side == kAxisLeft) || (!rotated && side == kAxisBottom)) add(dates, this);
  }
  return reach;
}

// The overhang of a side plus, for right and bottom, the frame size, so those two count from the
// graph's origin. On the left and at the bottom a nested graph in that place adds its own reach.
int Graph::SideExtent(int side) const {
  int reach = AxisObjectsExtent(side) + (side == kAxisRight ? w : side == kAxisBottom ? h : 0);
  if (side == kAxisLeft || side == kAxisBottom) {
    if (const Graph* nested = AsGraph(GetChild(side))) reach += nested->SideExtent(side);
  }
  if (side == kAxisBottom) {
    for (const GraphObject* c : children) {
      const auto* t = dynamic_cast<const GrTextObject*>(c);
      if (t && t->visible && t->positionCode == GrTextObject::kBottom) {
        // Room for a bottom text is a flat 0.38 inch, counted once however many such texts there
        // are.
        reach += 38 * kUnitsPerHundredthInch;
        break;
      }
    }
  }
  return reach;
}

// Returns a signed coordinate where SideExtent returns a distance: left and top come out as zero
// or negative for a single graph. A multiple graph takes the outermost edge of its visible
// sub-graphs, each shifted by its position, or 0 if there are none.
int Graph::OuterExtent(int side) const {
  if (!IsMultiple()) {
    const int reach = AxisObjectsExtent(side);
    switch (side) {
      case kAxisLeft: return -reach;
      case kAxisRight: return w + reach;
      case kAxisBottom: return h + reach;
      default: return -reach;
    }
  }
  bool any = false;
  int edge = 0;
  for (const GraphObject* c : children) {
    const Graph* sub = AsGraph(c);
    if (!sub || !sub->visible) continue;
    const int at = (side == kAxisLeft || side == kAxisRight ? sub->x : sub->y) + sub->OuterExtent(side);
    const bool further = side == kAxisLeft || side == kAxisTop ? at < edge : at > edge;
    // The first visible graph sets the edge whatever its sign; comparing it with the initial 0
    // would lose an edge that lies wholly inside.
    if (!any || further) edge = at;
    any = true;
  }
  return edge;
}

void Graph::MeasureExtent(int* width, int* height, bool margin) {
  Prepare();
  const int sx = x, sy = y;
  int l, t, r, b, m;
  GetExtent(&l, &t, &r, &b, false, margin, true, &m);
  x = sx;
  y = sy;
  *width = r - l;
  *height = b - t;
}

// Moves the visible children together, so their arrangement is kept while the top left corner of
// their common box lands at 720, 720. The size then leaves the same 720 units, a tenth of an inch,
// on the far sides. With nothing visible, position and size stay unchanged.
void Graph::PackFreeObjects() {
  int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
  bool any = false;
  for (GraphObject* c : children) {
    if (!c || !c->visible) continue;
    int l, t, r, b;
    c->GetExtent(&l, &t, &r, &b, false, false, true, nullptr);
    minX = std::min(minX, l);
    minY = std::min(minY, t);
    maxX = std::max(maxX, r);
    maxY = std::max(maxY, b);
    any = true;
  }
  if (!any) return;
  for (GraphObject* c : children) {
    if (!c || !c->visible) continue;
    c->x += 720 - minX;
    c->y += 720 - minY;
  }
  w = maxX - minX + 1440;
  h = maxY - minY + 1440;
}

DeviceRect Graph::GetPlotRect(bool rotated, int which) const {
  DeviceRect r = frameRect;
  if (which == 1 && attributes_) {
    // 100 x 0.72 is the 72 units in a hundredth of an inch, so the indent is turned into device
    // coordinates here. Only which == 1 gives the indented rectangle.
    const int ih = static_cast<int>(attributes_->frame.indentH * 100 * scaleX * 0.72);
    const int iv = static_cast<int>(attributes_->frame.indentV * 100 * scaleY * 0.72);
    r.left += ih;
    r.right -= ih;
    r.top += iv;
    r.bottom -= iv;
  }
  if (rotated) {
    std::swap(r.left, r.top);
    std::swap(r.right, r.bottom);
  }
  return r;
}

// Names a vertical and a horizontal axis title when exactly one series can supply it. The 0x02
// flags are cleared first, even if no title results, and PlaceTitlesAndLegend sets them again for
// the series it uses.
void Graph::AutoAxisTitles(std::string* leftTitle, std::string* bottomTitle, int* leftElement, int* bottomElement) {
  leftTitle->clear();
  bottomTitle->clear();
  *leftElement = *bottomElement = -1;
  int first[2] = {0, 0}, second[2] = {0, 0}, firstAt[2] = {-1, -1}, secondAt[2] = {-1, -1};
  for (int n = 0; n < attributes_->SeriesCount(); ++n) {
    GrElemStyle& e = *attributes_->GetElem(n, false);
    e.legendFlags &= static_cast<std::uint8_t>(~0x02);
    if (e.inUse != 1 || e.displayName.empty()) continue;
    const int side = e.axis <= kAxisRight ? 0 : 1;
    // The index is that of the last match, so in general it identifies the series only when the
    // count is 1.
    if (e.legendFlags & 0x01) ++first[side], firstAt[side] = n;
    if (!(e.legendFlags & 0x04)) ++second[side], secondAt[side] = n;
  }
  const std::uint64_t word = TypeWordAt(0);
  if ((word & 0xF) != 1 || TypeCodeOf(word) == kTypeXYErrorBar) return;
  if (first[0] == 1) *leftTitle = attributes_->GetElem(*leftElement = firstAt[0])->displayName;
  if (first[1] == 1) *bottomTitle = attributes_->GetElem(*bottomElement = firstAt[1])->displayName;
  const Graph* holder = GetGraph();
  const bool laterShared = holder && holder->IsMultiple() && (holder->GetAttributes()->legend.attr & kLegendShared) &&
                           holder->GetChild(0) != this;
  // The looser second count is consulted only when the legend is shown here and neither side was
  // settled by the first.
  if ((attributes_->legend.attr & kLegendShown) && !laterShared && first[0] != 1 && first[1] != 1) {
    if (second[0] == 1) *leftTitle = attributes_->GetElem(*leftElement = secondAt[0])->displayName;
    if (second[1] == 1 + (HasType(kTypeXYBar) ? 1 : 0))
      *bottomTitle = attributes_->GetElem(*bottomElement = secondAt[1])->displayName;
  }
}

void Graph::PlaceTitlesAndLegend() {
  for (int place : {kPlaceLegend, kPlaceBottomTitle, kPlaceLeftTitle}) {
    // Earlier objects are removed before anything is built, so repeated preparation neither piles
    // up titles nor keeps a legend that no longer applies.
    if (GraphObject* old = GetChild(place)) {
      delete old;
      SetChild(place, nullptr);
    }
  }
  const Graph* holder = GetGraph();
  if (holder && holder->IsMultiple()) {
    attributes_->legend.attr = static_cast<std::uint8_t>((attributes_->legend.attr & ~kLegendShared) |
                                                         (holder->GetAttributes()->legend.attr & kLegendShared));
  } else {
    attributes_->legend.attr &= static_cast<std::uint8_t>(~kLegendShared);
  }
  std::string leftTitle, bottomTitle;
  int leftElement = -1, bottomElement = -1;
  AutoAxisTitles(&leftTitle, &bottomTitle, &leftElement, &bottomElement);
  auto title = [&](const std::string& text, int element, int place, int code) {
    if (text.empty() || element < 0) return;
    // The text is handed to its place by SetChild, and the next run of this method deletes it from
    // there.
    auto* t = new GrTextObject(this);
    t->SetText(text);
    t->positionCode = code;
    t->justification = 2;
    t->vertical = code == GrTextObject::kLeft;
    t->generated = true;
    SetChild(place, t);
    attributes_->GetElem(element, true)->legendFlags |= 0x02;
  };
  title(leftTitle, leftElement, kPlaceLeftTitle, GrTextObject::kLeft);
  title(bottomTitle, bottomElement, kPlaceBottomTitle, GrTextObject::kBottom);
  const bool laterSharedPanel =
      holder && holder->IsMultiple() && (attributes_->legend.attr & kLegendShared) && holder->GetChild(0) != this;
  if (!(attributes_->legend.attr & kLegendShown) || laterSharedPanel) return;
  if (LayerCount() == 0) return;
  auto legend = std::make_unique<Legend>(this);
  // An empty legend is destroyed with its unique_ptr; only one with entries is released to the
  // graph.
  if (legend->CollectEntries().empty()) return;
  SetChild(kPlaceLegend, legend.release());
}

void Graph::Prepare() {
  if (ErrorCode()) return;
  Graph* holder = GetGraph();
  // The holder's flag stays 0 until its own Prepare ends, so nested graphs prepared from within it
  // are always done afresh.
  if (holder && !holder->prepared) prepared = 0;
  if (prepared) return;
  axisMode = attributes_->GetAxisMode();
  // Dropping the cached factor has to precede the frame size below, which reads it through
  // SizeFactor.
  sizeFactor = -1.0;
  ComputeGraphSample();
  RecountLayers();
  BindElementStyles();
  if (holder) {
    scaleX = holder->scaleX;
    scaleY = holder->scaleY;
    lineWidth = holder->lineWidth;
    lineWidth2 = holder->lineWidth2;
  } else if (scaleX <= 0) {
    const int n = CountSubGraphs();
    // A provisional scale for the first text measurements: five sub-graphs give k = 2 + 1 = 3,
    // which makes 200 / 3.9, about 51 device units per inch.
    const double k = n <= 3 ? 1 : std::floor(std::sqrt(n - 1.0)) + 1;
    scaleX = scaleY = 200.0 / kUnitsPerInch / (1.3 * k);
    lineWidth = lineWidth2 = 1;
  }
  if (!IsMultiple()) {
    attributes_->NormalizeFrameSize();
    // Axes first: a rotated layout (values on the bottom axis) sizes its frame differently.
    for (auto& axis : attributes_->axes) axis.seriesCount = 0;
    for (auto& layer : layers_) layer->AssignAxes(layer->firstSeries, layer->columns);
    w = FrameUnits(FrameWidthInches());
    h = FrameUnits(FrameHeightInches());
    for (auto& layer : layers_) layer->PrepareScaling();
    if (axisSeries < 0) {
      if (GetGraphAxisService()) GetGraphAxisService()->RebuildAxes(*this);
      PlaceTitlesAndLegend();
    }
  }
  attributes_->SetLayerCount(LayerCount());
  for (GraphObject* c : children) {
    if (ErrorCode()) return;
    if (Graph* sub = AsGraph(c)) sub->Prepare();
  }
  // Packing needs the final sizes of the children, so it follows their preparation. The device
  // step comes last and from the root only, because it goes down the tree itself.
  if (IsMultiple()) PackFreeObjects();
  if (!parent) ComputeDeviceRect();
  prepared = 1;
}

void Graph::FitToDevice() {
  if (!device) return;
  const DeviceRect r = device->Rect();
  const int rw = r.right - r.left, rh = r.bottom - r.top;
  if (rw <= 0 || rh <= 0) return;
  x = y = 0;
  int l, t, ri, b, m;
  GetExtent(&l, &t, &ri, &b, false, true, true, &m);
  const int ew = std::max(1, ri - l), eh = std::max(1, b - t);
  // The smaller ratio is taken so that the whole extent fits in both directions with its
  // proportions kept.
  const double s = std::min(static_cast<double>(rw) / ew, static_cast<double>(rh) / eh);
  scaleX = scaleY = s;
  // Centre the scaled extent in the rectangle.
  x = static_cast<int>(((r.left + r.right) / s - ew) / 2) - l;
  // For a device height of 800, an extent of 1000 and a scale of 0.5, y is (1600 - 1000) / 2 = 300
  // when t is 0, so the graph runs from 150 to 650 on the device.
  y = static_cast<int>(((r.top + r.bottom) / s - eh) / 2) - t;
}

void Graph::ComputeDeviceRect() {
  Graph* holder = GetGraph();
  if (holder) {
    scaleX = holder->scaleX;
    scaleY = holder->scaleY;
  } else {
    // Children are laid out at the provisional scale and fitted twice (their extents depend on the
    // text sizes at the scale), then laid out once more at the final scale.
    for (int pass = 0; pass < 3; ++pass) {
      for (GraphObject* c : children)
        if (c && !AsGraph(c)) c->Layout();
      for (GraphObject* c : children)
        if (Graph* sub = AsGraph(c))
          for (GraphObject* cc : sub->children)
            if (cc && !AsGraph(cc)) cc->Layout();
      if (pass < 2) FitToDevice();
    }
  }
  const double wpts = attributes_ ? WidthPoints(attributes_->frame.frameWidth) : 1;
  const double devicePerPoint = 100 * scaleX;
  // Lines grow more slowly than their nominal width: 3 points at a scale of 0.02 give min(1.5, 3)
  // x 2 = 3 device units. A line is never thinner than 1.
  lineWidth = std::max(1, static_cast<int>(std::min(wpts / 3 + 0.5, wpts) * devicePerPoint));
  lineWidth2 = std::max(1, static_cast<int>(std::min(wpts / 6 + 0.3, wpts) * devicePerPoint));
  if (!IsMultiple()) {
    const PagePoint a = GetAbsolutePosition();
    frameRect = DeviceRect{static_cast<int>(std::lround(a.x * scaleX)), static_cast<int>(std::lround(a.y * scaleY)),
                           static_cast<int>(std::lround((a.x + w) * scaleX)),
                           static_cast<int>(std::lround((a.y + h) * scaleY))};
    axisRect = DeviceRect{frameRect.left - lineWidth, frameRect.top - lineWidth, frameRect.right + lineWidth,
                          frameRect.bottom + lineWidth};
    if (GetGraphAxisService()) GetGraphAxisService()->MapAxes(*this);
    else DefaultMapAxes();
    // A nested graph lays out its own objects here, once its rectangle and axes are known.
    if (holder) {
      for (GraphObject* c : children)
        if (c && !AsGraph(c)) c->Layout();
    }
  }
  for (GraphObject* c : children)
    if (Graph* sub = AsGraph(c)) sub->ComputeDeviceRect();
}

void Graph::DefaultMapAxes() {
  const DeviceRect data = GetPlotRect(false, 1);
  for (int axis = 0; axis < 4; ++axis) {
    GrAxisScale& s = GetAxis(axis).scale;
    s.valid = false;
    double lo = 1e300, hi = -1e300;
    bool allInt = true;
    for (auto& layer : layers_) layer->GetDataRange(axis, &lo, &hi, &allInt);
    // No layer reported data for this axis, so it stays marked invalid.
    if (lo > hi) continue;
    const bool fromZero = HasType(kTypeBar) || HasType(kTypeSpike) || HasType(kTypeArea);
    if (fromZero) {
      lo = std::min(lo, 0.0);
      hi = std::max(hi, 0.0);
    }
    // Values from 2 to 12 get 0.5 on either side. A single value of 4 gets 0.2 and a single 0 gets
    // 1, so the range does not collapse.
    const double pad = hi > lo ? 0.05 * (hi - lo) : (lo == 0 ? 1 : std::abs(lo) * 0.05);
    // Bars and areas stand on zero, so no padding is added at that end: data from 0 to 10 give 0
    // to 10.5.
    const double min = (fromZero && lo == 0) ? 0 : lo - pad, max = (fromZero && hi == 0) ? 0 : hi + pad;
    s.log = false;
    s.reversed = false;
    // Device y grows downwards, so the minimum goes to the bottom edge.
    if (axis <= kAxisRight) s.MapOnto(min, max, data.bottom, data.top);
    else s.MapOnto(min, max, data.left, data.right);
  }
  const GraphLayer* first = LayerCount() > 0 ? layers_[0].get() : nullptr;
  // In the rotated layout the observations run from top to bottom instead of left to right;
  // without layers one slot is assumed.
  if (GraphIsXYType(*this)) obsAxis.MapOnto(data.top, data.bottom, first ? first->rows : 1, SlotMapOf(*this));
  else obsAxis.MapOnto(data.left, data.right, first ? first->rows : 1, SlotMapOf(*this));
}
