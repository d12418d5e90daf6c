/*
 * Keeps a layer's series, styles and type word in step with the graph that holds it, and works out
 * axes, value ranges, element counts and legend entries from them. The type word lives in the
 * graph at the layer's level, so the level must be right before the word is read. BindData sets
 * rows, sample and columns, then AttachToGraph settles type fallbacks, counts and offsets and
 * creates the series, and only then are values copied in. AssignAxes writes axes into the style
 * nodes, where the range, X lookup and rotation checks read them afterwards.
 */
#include "output/graph/layers/graph_layer.h"

#include <algorithm>

#include "core/errors/error_state.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/layer_sample.h"
#include "platform/tabrixcommon/na.h"

GraphLayer::GraphLayer(Graph* g, int priority) : graph(g), drawPriority(std::min(priority, 10)) {}

GraphLayer::~GraphLayer() = default;

// This form hands out a reference into the graph, so writing to it changes the graph's own word,
// and it needs a graph. The const form below gives 0 for a layer without one.
std::uint64_t& GraphLayer::TypeWord() { return graph->TypeWordAt(level); }
std::uint64_t GraphLayer::TypeWord() const { return graph ? graph->TypeWordAt(level) : 0; }

// The multiple bit is tested first and excludes the rest: a word that has it matches no other
// code. Code 32 also accepts kTypeBarVariant, while asking for the variant itself needs an exact
// match.
bool GraphLayer::HasType(std::uint64_t code) const {
  const std::uint64_t word = TypeWord();
  if (code == kTypeMultipleBit) return word & kTypeMultipleBit;
  if (word & kTypeMultipleBit) return false;
  const std::uint64_t m = word & kTypeHasTypeMask;
  return (code == 32 && m == kTypeBarVariant) || m == code;
}

// Without an element list, position and series index are the same and i comes back unchecked, so
// callers still test the result against the series count. With a list, a position outside it gives
// INT_MAX, which fails that test.
int GraphLayer::ElementAt(int i) const {
  if (elementList.empty()) return i;
  if (i == static_cast<int>(elementList.size())) return INT_MAX;
  return i >= 0 && i < static_cast<int>(elementList.size()) ? elementList[i] : INT_MAX;
}

// For grouped kinds the result is the index of the last group, not of a series. Seven XY pair
// elements give 7 / 2 - 1 = 2; five area band elements also give 2, because the odd last series
// counts as a group of its own.
int GraphLayer::LastElement() const {
  const int n = ElementCount();
  const std::uint64_t code = Code();
  if (code == kTypeXYPair) return n / 2 - 1;
  if (code == kTypeXYBar) return n / 3 - 1;
  if (code == kTypeHighLow || code == kTypeErrorBar) return 0;
  if (code == kTypeAreaBand) return n / 2 + n % 2 - 1;
  if (elementList.empty()) return count - 1;
  if (graph && graph->GetAttributes()->contractMethod == 18) return elementList.back();
  return FirstElement();
}

// Outside mixed graphs this relies on firstSeries, which AttachToGraph sets: with 5 series in the
// layers before, series 1 has style 6.
int GraphLayer::StyleIndex(int s) const { return graph && graph->IsMixed() ? s : firstSeries + s; }

// The bound style node wins; the lookup in the graph's attributes serves series that have none
// yet. An index outside the series gives null, which callers must test.
GrElemStyle* GraphLayer::StyleOf(int s) const {
  if (s < 0 || s >= static_cast<int>(series.size())) return nullptr;
  return series[s]->styleNode ? series[s]->styleNode : graph->GetAttributes()->GetElem(StyleIndex(s), true);
}

int GraphLayer::AxisOf(int i) const {
  if (columns == 0) return 0;
  // In a mixed graph i goes straight to the graph's attributes, so it is not limited to the series
  // this layer holds.
  if (graph->IsMixed()) {
    const GrElemStyle* e = graph->GetAttributes()->GetElem(i);
    return e ? e->axis : 0;
  }
  const GrElemStyle* e = StyleOf(i);
  return e ? e->axis : 0;
}

int GraphLayer::ScaleSelectOf(int i) const {
  const GrElemStyle* e = StyleOf(i);
  return e ? e->scaleSelect : 0;
}

void GraphLayer::SetScaleSelect(int i, int v) {
  if (GrElemStyle* e = StyleOf(i)) e->scaleSelect = static_cast<std::uint8_t>(v);
}

// Depends on axes having been assigned: the first series found on a horizontal axis is X, and -1
// means there is none.
int GraphLayer::FindXElement() const {
  for (int i = 0; i < count; ++i) {
    const int a = AxisOf(i);
    if (a == kAxisBottom || a == kAxisTop) return i;
  }
  return -1;
}

bool GraphLayer::Filtered(int t) const {
  if (!obsFilter) return false;
  // Row t of the layer is observation t + filterOffset of the filter. With 10 observations and an
  // offset of 3, row 6 asks about observation 9, while row 7 is past the end and counts as
  // filtered without being looked up.
  return t >= obsFilter->Obs() - filterOffset || !obsFilter->IsIncluded(t + filterOffset);
}

double GraphLayer::SeriesMin(int i) const {
  return i >= 0 && i < static_cast<int>(series.size()) ? series[i]->Min() : dNA;
}
double GraphLayer::SeriesMax(int i) const {
  return i >= 0 && i < static_cast<int>(series.size()) ? series[i]->Max() : dNA;
}

void GraphLayer::AssignAxes(int first, int n) {
  const std::uint64_t code = Code();
  const int total = static_cast<int>(series.size());
  for (int j = 0; j < total; ++j) {
    GrElemStyle* e = StyleOf(j);
    if (!e) continue;
    // The low two bits of the scale selection are the requested axis. The layer kind then decides
    // whether that request can stand or is moved to an axis of the right direction.
    int axis = e->scaleSelect & 3;
    if (IsXYWord(TypeWord())) {
      const bool triples = code == kTypeXYPair && (TypeWord() & kTypeBubbleBit);
      // Which series run horizontally depends on the grouping: the first of each bubble triple,
      // the first of each pair, the first two of each XY bar triple (its left and right edges),
      // and otherwise series 0 alone.
      const bool horizontal = triples                                        ? (j % 3 == 0)
                              : code == kTypeXYPair || code == kTypeXYErrorBar ? (j % 2 == 0)
                              : code == kTypeXYBar                        ? (j % 3 != 2)
                                                                          : j == 0;
      // The direction is fixed by the position in the group; the request only chooses the side, so
      // top or right is kept when asked for and bottom or left is used otherwise.
      axis = horizontal ? (axis == kAxisTop ? kAxisTop : kAxisBottom) : (axis == kAxisRight ? kAxisRight : kAxisLeft);
    } else if (GraphRotationRequested(*graph)) {
      // When rotated, the values lie along a horizontal axis, and an odd request picks the top
      // one.
      axis = (axis & 1) ? kAxisTop : kAxisBottom;
    } else if (axis > 1) {
      axis = kAxisLeft;
    }
    e->axis = static_cast<std::uint8_t>(axis);
    // The count is added to, not set, so calling this again without clearing the axis records
    // counts the series twice.
    graph->GetAxis(axis).seriesCount++;
  }
  (void)first;
  (void)n;
}

bool GraphRotationRequested(const Graph& graph) {
  // The first layer's word alone carries the request; the other layers can only veto it.
  if (graph.LayerCount() == 0 || !(graph.TypeWordAt(0) & kTypeRotatedBit) || IsXYWord(graph.TypeWordAt(0))) return false;
  for (int i = 0; i < graph.LayerCount(); ++i) {
    const GraphLayer* layer = graph.Layer(i);
    // Hidden layers are passed over, so they cannot stop a rotation.
    if (layer->TypeWord() & kTypeHiddenBit) continue;
    const std::uint64_t code = layer->Code();
    const bool turnable = code == kTypeBar || code == kTypeHighLow || code == kTypeErrorBar || code == kTypeSpike ||
                          code == kTypeArea || code == kTypeAreaBand || code == kTypeDot ||
                          (code == kTypeLine && VariantOf(layer->TypeWord()) != kLinkedCalendarVariant);
    if (!turnable) return false;
  }
  return true;
}

// Reads the axis stored in the first series' bound style node rather than the rotate bit, so it
// answers false until that node is bound and has a horizontal axis.
bool GraphIsXYType(const Graph& graph) {
  if (graph.LayerCount() == 0 || (graph.TypeWordAt(0) & 0xF) != 0) return false;
  const GraphLayer* first = graph.Layer(0);
  if (first->series.empty() || !first->series[0]->styleNode) return false;
  const int axis = first->series[0]->styleNode->axis;
  return axis == kAxisBottom || axis == kAxisTop;
}

bool GraphLayer::IsBubbleWeight(int s) const {
  if (!IsXYWord(TypeWord()) || !(TypeWord() & kTypeBubbleBit)) return false;
  const int total = static_cast<int>(series.size());
  // With XY pairs the weights are series 2, 5, 8 and so on. Other XY forms have one weight, the
  // last series, and only if there are at least three, so X and one Y always remain.
  if (Code() == kTypeXYPair) return s % 3 == 2;
  return total >= 3 && s == total - 1;
}

// The bounds are only widened, so the caller supplies the starting values. A hidden layer, or one
// with no series on the axis, leaves them and the flag as they were.
void GraphLayer::GetDataRange(int axis, double* low, double* high, bool* allInt) const {
  if (TypeWord() & kTypeHiddenBit) return;
  const bool stacked = TypeWord() & kTypeStackedBit;
  for (int j = 0; j < ElementCount(); ++j) {
    const int s = ElementAt(j);
    if (s < 0 || s >= static_cast<int>(series.size())) continue;
    const GrSeries& gs = *series[s];
    if (!gs.styleNode || gs.styleNode->axis != axis || IsBubbleWeight(s)) continue;
    // This comes before the NA test, so a series without a minimum can still clear the flag.
    if (!gs.isInt && allInt) *allInt = false;
    if (IsNA(gs.min)) continue;
    // Stacked series contribute their display extent instead of their own minimum and maximum, but
    // only once an axis record is bound.
    if (stacked && gs.axisRecord) {
      *low = std::min(*low, gs.DisplayMin());
      *high = std::max(*high, gs.DisplayMax());
    } else {
      *low = std::min(*low, gs.min);
      *high = std::max(*high, gs.max);
    }
  }
}

void GraphLayer::PrepareScaling() {
  for (auto& s : series) s->BindStyle();
}

bool GraphLayer::HasData() const {
  // The scan is limited by both the layer's rows and the series' own length, and stops at the
  // first value present.
  for (const auto& s : series)
    for (int t = 0; t < std::min(rows, s->obs); ++t)
      if (!s->IsMissing(t)) return true;
  return false;
}

void GraphLayer::ReportFallback(std::uint64_t word, const char* message) {
  // The whole word is replaced, so every flag is lost unless the caller puts it into the new word,
  // as the area fallback does with the mixed bit.
  TypeWord() = word;
  (void)message;  // shown on the status line by the window
}

// Works in stages from the most demanding kinds to the plain ones. A kind with too few columns is
// rewritten to a simpler type and falls through to the later stages, which is why Code() is read
// again instead of reusing the first result.
void GraphLayer::CountElements(int index) {
  count = columns;
  lines = fills = 0;
  if (!graph || level >= graph->LayerCount() || (TypeWord() & kTypeMultipleBit)) return;
  const int c = columns;
  std::uint64_t& word = TypeWord();
  auto clearStacked = [&] { word &= ~kTypeStackedBit; };
  const std::uint64_t code = Code();
  if (code == kTypeXYBar) {
    if (c > 2) {
      // Only whole triples count: 7 columns give 2 fills and a count of 6, and the seventh is left
      // out.
      fills = c / 3;
      count = 3 * (c / 3);
    } else {
      // Two columns can still form an XY graph, so the new word is picked up by the XY stage just
      // below; fewer become a line.
      ReportFallback(c == 2 ? kTypeXY : kTypeLine, "Three series are required for specified graph");
    }
    if (Code() == kTypeXYBar) return;
  }
  if (IsXYWord(word) && Code() != kTypeXYBar) {
    if (c <= 1) {
      ReportFallback(kTypeLine, "Two series are required for XY graphs");
    } else {
      int elements;
      if (Code() == kTypeXYPair) {
        // Seven columns make 3 plain pairs or 2 bubble triples, and the count is 6 either way.
        elements = (word & kTypeBubbleBit) ? c / 3 : c / 2;
        count = ((word & kTypeBubbleBit) ? 3 : 2) * elements;
        clearStacked();
      } else {
        // One column is X and, with bubbles, one more is the weight: 4 columns give 3 drawn
        // elements, or 2 with bubbles. With fewer than three columns the stacked bit is dropped.
        elements = c - 2 + ((word & kTypeBubbleBit) ? 0 : 1);
        if (c < 3) clearStacked();
      }
      (Code() == kTypeXYArea ? fills : lines) = elements;
      usedSeries = c;
      return;
    }
  }
  const std::uint64_t now = Code();
  if (now == kTypeErrorBar || now == kTypeHighLow) {
    if (c <= 1) {
      ReportFallback(kTypeLine, "Two series are required for specified graph");
    } else {
      // Error bars with more than three columns keep whole triples, so 7 becomes 6, while high-low
      // keeps at most four. Either form counts as a single line.
      if (now == kTypeErrorBar && c > 3) count = 3 * (c / 3);
      if (now == kTypeHighLow && c > 3) count = 4;
      lines = 1;
      clearStacked();
      usedSeries = count;
      return;
    }
  }
  if (Code() == kTypeAreaBand) {
    if (c <= 1) {
      ReportFallback(kTypeLine, "Two series are required for specified graph");
    } else if (!(word & kTypeMixedBit)) {
      // Two columns bound each band and an odd last one is a line: 5 columns give 2 fills and 1
      // line. In a mixed graph the general count below applies instead.
      fills = c / 2;
      lines = c % 2;
      clearStacked();
      usedSeries = c;
      return;
    }
  }
  // An area polygon needs at least two points along its edge, so a lone area layer with a single
  // row would draw nothing; spikes can show it.
  if (Code() == kTypeArea && graph->LayerCount() == 1 && rows < 2) {
    ReportFallback((word & kTypeMixedBit) | kTypeSpike, "Too few observations for area graph");
  }
  const int n = ElementCount();
  const std::uint64_t k = Code();
  if (k == kTypeLine || k == kTypeSpike || k == kTypeDot) {
    lines = n;
  } else if (k == kTypeBar || k == kTypeBarVariant || k == kTypeArea || k == kTypePie) {
    fills = n;
  } else {
    lines = n;
  }
  // A single series has nothing to be stacked on, and pies do not stack, so the bit is cleared for
  // them.
  if (c <= 1 || k == kTypePie) TypeWord() &= ~kTypeStackedBit;
  usedSeries = count;
  (void)index;
}

// Sums the columns, fills and lines of the layers before this one to get its offsets. Earlier
// layers of 2 and 3 columns give firstSeries 5. Layers after this one are not renumbered here.
void GraphLayer::AttachToGraph() {
  int sumSeries = 0, sumLines = 0, sumFills = 0;
  for (int i = 0; i < graph->LayerCount(); ++i) {
    GraphLayer* l = graph->Layer(i);
    // Set before the test for this layer, because CountElements reaches the type word through the
    // level.
    l->level = i;
    if (l == this) break;
    l->firstSeries = sumSeries;
    l->firstFill = sumFills;
    l->firstLine = sumLines;
    sumSeries += l->columns;
    sumFills += l->fills;
    sumLines += l->lines;
  }
  CountElements(level);
  firstSeries = sumSeries;
  firstFill = sumFills;
  firstLine = sumLines;
  // The old series are destroyed and rebuilt. The offsets must be set by now, since StyleIndex
  // uses firstSeries to find each style.
  series.clear();
  for (int j = 0; j < columns; ++j) {
    auto s = std::make_unique<GrSeries>(graph, this, j);
    s->styleNode = graph->GetAttributes()->GetElem(StyleIndex(j), true);
    s->layerSample = sample.get();
    series.push_back(std::move(s));
  }
}

void GraphLayer::BindData(const GraphData& data) {
  if (ErrorCode()) return;
  // Without a sample the longest column sets the row count; shorter ones are padded below.
  rows = data.sample ? data.sample->Obs() : 0;
  if (!data.sample) {
    for (const auto& col : data.columns) rows = std::max(rows, static_cast<int>(col.size()));
  }
  sample = MakeLayerSample(data.sample ? *data.sample : vsample(rows), data.included);
  // A layer holds at most 300 series; further columns are left out.
  columns = count = std::min(static_cast<int>(data.columns.size()), kMaxSeries);
  graph->RecountLayers();
  AttachToGraph();
  if (ErrorCode()) return;
  std::vector<double> buffer;
  for (int i = 0; i < columns; ++i) {
    // Refilled with NA for each column, so a short column ends in missing values rather than in
    // values left from the previous one. Entries beyond rows are cut off.
    buffer.assign(rows, dNA);
    std::copy_n(data.columns[i].begin(), std::min(rows, static_cast<int>(data.columns[i].size())), buffer.begin());
    series[i]->FillFromValues(buffer.data(), rows, false);
    if (i < static_cast<int>(data.names.size())) SetLegendText(i, data.names[i], 0);
  }
  if (!data.obsLabels.empty()) {
    CreateLocalObsLabels();
    for (int t = 0; t < rows && t < static_cast<int>(data.obsLabels.size()); ++t) (*localObsLabels)[t] = data.obsLabels[t];
  }
  // Counted again because attaching may have changed this layer's type and its line and fill
  // counts.
  graph->RecountLayers();
}

void GraphLayer::SetSample(std::unique_ptr<vsample> s) {
  sample = std::move(s);
  // The series hold plain pointers to the sample, and the old one has just been destroyed, so they
  // are redirected before the graph recomputes anything.
  for (auto& gs : series) gs->layerSample = sample.get();
  graph->ComputeGraphSample();
  graph->Invalidate();
}

std::vector<std::string>& GraphLayer::CreateLocalObsLabels() {
  // Replaces earlier labels, so references from a previous call become invalid. BindData sets the
  // sample first, which gives the size.
  localObsLabels = std::make_unique<std::vector<std::string>>(sample ? sample->Obs() : rows);
  return *localObsLabels;
}

std::string GraphLayer::LegendText(int i) const {
  if (i < 0 || i >= static_cast<int>(series.size()) || !graph) return {};
  const GrElemStyle* e = StyleOf(i);
  return e ? e->displayName : std::string();
}

void GraphLayer::SetLegendText(int i, const std::string& text, int) {
  if (GrElemStyle* e = StyleOf(i)) e->displayName = text;
}

void GraphLayer::SetElemLineColor(int i, std::uint32_t c) { graph->SetElemLineColor(firstLine + i, c, -1); }
void GraphLayer::SetElemLinePattern(int i, int p) { graph->SetElemPattern(firstLine + i, p); }
void GraphLayer::SetElemSymbol(int i, int s) { graph->SetElemSymbol(firstLine + i, s); }
void GraphLayer::SetElemSymbolSize(int i, int s) {
  // Sizes outside 0 to 15 are ignored, not clamped.
  if (s >= 0 && s <= 15) graph->SetElemSymbolSize(firstLine + i, s);
}
void GraphLayer::SetElemLineShown(int i, bool shown) {
  if (firstLine + i < graph->GetAttributes()->SeriesCount()) graph->SetElemLineShown(firstLine + i, shown);
}
void GraphLayer::SetElemSymbolShown(int i, bool shown) { graph->SetElemSymbolShown(firstLine + i, shown); }

void GraphLayer::ApplyTypeStyles(bool allAxes) {
  const std::uint64_t w = TypeWord();
  const bool xy = IsXYWord(w);
  for (int i = 0; i < static_cast<int>(series.size()); ++i) {
    GrElemStyle* e = StyleOf(i);
    if (!e) continue;
    // The defaults repeat after 30 styles, so running series 31 takes default 1.
    const GrElemStyle* d = DefaultGrAttributes().GetElem((firstSeries + i) % 30, true);
    // Symbol-only kinds hide the line and show the symbol; the later branches do the reverse. An
    // XY word matching none of the three branches keeps its styles.
    if ((xy && (w & 0x20000)) || Code() == kTypeDot) {
      e->pattern |= kHiddenBit;
      e->symbol &= static_cast<std::uint8_t>(~kHiddenBit);
      e->bubbleVisible = 1;
    } else if (VariantOf(w) == 0x40) {
      e->symbol |= kHiddenBit;
      e->bubbleVisible = 1;
      e->lineColor = BasicLineColor(i);
    } else if (!xy || (w & 0x10000)) {
      e->symbol |= kHiddenBit;
      e->bubbleVisible = 1;
      // For lines, the default style decides whether the symbol shows, while its shape stays.
      if (Code() == kTypeLine) e->symbol = static_cast<std::uint8_t>((e->symbol & ~kHiddenBit) | (d->symbol & kHiddenBit));
      e->pattern &= static_cast<std::uint8_t>(~kHiddenBit);
    }
    // This overwrites the user-selectable scale choice, and it reaches the axis only when
    // AssignAxes runs afterwards.
    if (allAxes) e->scaleSelect = xy || (w & (1ULL << 55)) ? 2 : 0;
  }
}

std::unique_ptr<GraphLayer> GraphLayer::CopyToGraph(Graph* target) const {
  auto copy = std::make_unique<GraphLayer>(target, drawPriority);
  copy->level = level;
  copy->columns = columns;
  copy->count = count;
  copy->rows = rows;
  copy->usedSeries = usedSeries;
  copy->lines = lines;
  copy->fills = fills;
  // The sample is duplicated so that the two layers can be destroyed independently.
  if (sample) copy->sample = CopyLayerSample(*sample);
  if (localObsLabels) copy->localObsLabels = std::make_unique<std::vector<std::string>>(*localObsLabels);
  for (int j = 0; j < columns; ++j) {
    auto s = std::make_unique<GrSeries>(target, copy.get(), j);
    s->CopyFrom(*series[j]);
    // Set after CopyFrom so that the series points to the copy's own sample.
    s->layerSample = copy->sample.get();
    copy->series.push_back(std::move(s));
  }
  return copy;
}

void GraphLayer::BindToGraph(Graph* target, int index) {
  // Must come first, since StyleIndex asks the layer's graph whether it is mixed.
  graph = target;
  for (int j = 0; j < static_cast<int>(series.size()); ++j) {
    GrSeries& s = *series[j];
    s.graph = target;
    s.device = target->device;
    s.parent = target;
    s.layer = this;
    s.index = j;
    s.layerSample = sample.get();
    // The style may be null here, and the axis record then stays null too.
    s.styleNode = target->GetAttributes()->GetElem(StyleIndex(j), false);
    s.axisRecord = s.styleNode ? &target->GetAxis(s.styleNode->axis) : nullptr;
  }
  const auto& mixed = target->GetAttributes()->mixedInfo;
  if (target->IsMixed() && index < static_cast<int>(mixed.size())) {
    elementList = mixed[index].elements;
  } else if (target->TypeWordAt(0) & kTypeBubbleBit) {
    elementList.clear();
    // Leaves bubble weights out of the element list. Four columns give 0, 1, 2; with the
    // 0x20000000 bit, six columns give 0, 1, 3, 4.
    for (int i = 0; i <= columns - 2; ++i) {
      if ((target->TypeWordAt(0) & 0x20000000) && (i + 1) % 3 == 0) continue;
      elementList.push_back(i);
    }
  }
}

void GraphLayer::CollectLegendEntries(std::vector<LegendEntry>& entries) const {
  const std::uint64_t code = Code();
  const std::uint64_t word = TypeWord();
  if (word & kTypeHiddenBit) return;
  const int n = ElementCount();
  // The number of leading elements to skip as X, used only when no series is found on a horizontal
  // axis.
  int f = 0;
  if (IsXYWord(word)) {
    if (code == kTypeXYPair || code == kTypeXYBar || code == kTypeXYErrorBar) f = 0;
    else if (word & kTypeBubbleBit) f = n == 2 ? 2 : 1;
    else f = 1;
  }
  auto add = [&](const std::string& text, int kind, int element) {
    // Unnamed series get no entry, and the list, shared by the caller's layers, stops growing at
    // 128.
    if (text.empty() || static_cast<int>(entries.size()) >= 128) return;
    entries.push_back({text, kind, element});
  };
  auto join = [](const std::string& a, const std::string& b) {
    if (!a.empty() && !b.empty()) return "(" + a + "," + b + ")";
    return a.empty() ? b : a;
  };
  const bool fillKind = code == kTypePie || code == kTypeBar || code == kTypeBarVariant || code == kTypeArea ||
                        code == kTypeXYBar || code == kTypeXYArea;
  if (code == kTypeErrorBar) {
    // The whole layer gets one entry, named and styled by its third series; with fewer than three
    // there is none.
    if (n >= 4 || n == 3) add(LegendText(2), 0, StyleIndex(2));
    return;
  }
  if (code == kTypeXYErrorBar) {
    if (n >= 5 || n == 4) add(LegendText(3), 0, StyleIndex(3));
    return;
  }
  if (code == kTypeHighLow) {
    add(LegendText(0), 0, StyleIndex(0));
    return;
  }
  if (code == kTypeXYPair && (word & kTypeBubbleBit)) {
    // Bubble triples: X and Y name the entry, the weight only sizes it.
    for (int i = 0; i + 2 < static_cast<int>(series.size()); i += 3)
      add(join(LegendText(i), LegendText(i + 1)), 0, StyleIndex(i + 1));
    return;
  }
  if (code == kTypeXYPair || code == kTypeXYBar) {
    const int p = code == kTypeXYBar ? 3 : 2;
    for (int i = 0; i < n / p; ++i) {
      // The first and last series of each group give the name and the last gives the style. For XY
      // bars, group 1 joins the names of series 3 and 5.
      const std::string text = join(LegendText(p * i), LegendText(p * (i + 1) - 1));
      add(text, code == kTypeXYBar ? 1 : 0, StyleIndex(p * i + p - 1));
    }
    return;
  }
  if (code == kTypeAreaBand) {
    for (int j = 0; j + 1 < n; j += 2) add(join(LegendText(ElementAt(j)), LegendText(ElementAt(j + 1))), 1,
                                           StyleIndex(ElementAt(j)));
    if (n % 2) add(LegendText(ElementAt(n - 1)), 0, StyleIndex(ElementAt(n - 1)));
    return;
  }
  const int x = IsXYWord(word) ? FindXElement() : -1;
  for (int j = 0; j < n; ++j) {
    const int i = ElementAt(j);
    if (i < 0 || i >= static_cast<int>(series.size())) continue;
    if (IsXYWord(word)) {
      // X and bubble weights are not drawn as elements of their own, so they get no entry.
      if (i == x || (x < 0 && j < f) || IsBubbleWeight(i)) continue;
      const GrElemStyle* e = StyleOf(i);
      if (e && (e->legendFlags & 2)) continue;
      add(LegendText(i), 0, StyleIndex(i));
      continue;
    }
    const GrElemStyle* e = StyleOf(i);
    if (e && (e->legendFlags & 2)) continue;
    add(LegendText(i), fillKind ? 1 : 0, StyleIndex(i));
  }
}
