/*
 * Builds and maintains a graph: its attributes, its data layers and the child objects for titles,
 * texts, lines and shades. Layers and type words are kept as parallel lists, and the running
 * offsets in the layers turn a graph-wide series number into a layer and a local index. After
 * layers change, RecountLayers brings offsets and totals up to date before styles are applied or
 * elements looked up. Changes to content end in Invalidate, which clears the prepared state here
 * and at the root. The graph owns its layers and children, and Clear releases both.
 */
#include "output/graph/core/graph.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/attributes/gr_mixed_layer_info.h"
#include "output/graph/objects/gr_text_object.h"
#include "output/graph/objects/legend.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph/objects/shade_line_obj.h"
#include "output/graph/render/graph_dc.h"

using tabrix::common::upper_ascii;

namespace {
// Program-wide hooks, null until registered and not owned here, so whoever registers one must keep
// it alive while graphs use it.
GraphAxisService* g_axisService = nullptr;
GraphBreakCheck g_breakCheck = nullptr;
}  // namespace

void SetGraphAxisService(GraphAxisService* service) { g_axisService = service; }
GraphAxisService* GetGraphAxisService() { return g_axisService; }
void SetGraphBreakCheck(GraphBreakCheck check) { g_breakCheck = check; }
GraphBreakCheck GraphBreakCheckNow() { return g_breakCheck; }

// The template is kept as a bare pointer and must outlive its use here; the starting attributes
// come from the defaults, not from it.
Graph::Graph(std::uint64_t typeWord, GraphObject* p, const GrAttributes* templ) : GraphObject(p) {
  graph = this;
  templateAttributes = templ;
  InitCommon(typeWord);
}

Graph::~Graph() { Clear(); }

// The axis service is asked first and gets the code but not the word; what it does not claim goes
// to the base object.
MemberResult& Graph::GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) {
  result.Clear();
  GraphAxisService* axes = GetGraphAxisService();
  if (axes && axes->AxisMember(*this, result, argument, code)) return result;
  return nobject::GetAttribute(result, word, argument, code);
}

// The order matters: the defaults are copied before the type word is set, so they cannot replace
// it, and ReserveFixedPlaces then reads that word to tell a multiple graph from a single one.
void Graph::InitCommon(std::uint64_t typeWord) {
  const Graph* owner = parent ? parent->graph : nullptr;
  vir100 = owner ? owner->vir100 : 72;
  attributes_ = std::make_unique<GrAttributes>(30, false, 0, false, false, false);
  DefaultGrAttributes().CopyTo(*attributes_, true);
  attributes_->TypeWord(0) = typeWord;
  attributes_->initType = typeWord;
  ReserveFixedPlaces();
  // A parent's font is copied unchanged. The default font is made for resolution 72 and is scaled:
  // at 144 a height of -1000 becomes -2000.
  if (const GrFont* pf = parent ? parent->GetFont() : nullptr) {
    font = std::make_unique<GrFont>(*pf);
  } else {
    font = std::make_unique<GrFont>(DefaultGrFont());
    if (vir100 != 72) font->height = font->height * vir100 / 72;
  }
  displayOption |= kDisplayTemplate;
}

// A single graph starts with a block of fixed places, the legend's among them. A multiple graph
// has none, as its children are its sub-graphs.
void Graph::ReserveFixedPlaces() {
  SetChildCount(0);
  if (!IsMultiple()) SetChildCount(kFixedPlaces);
}

// Without a parent this is false. With one, a multiple graph always counts as a sub-object, while
// a single graph does unless bit 0 of its locks is set.
bool Graph::IsSubObject() const {
  if (!parent) return false;
  return !attributes_ || IsMultiple() || !(attributes_->locks & 1);
}

// A graph without a holder uses its own frame height; 300 stands in when there are no attributes.
double Graph::HolderFrameHeight() const {
  const Graph* holder = GetGraph();
  const Graph* g = holder ? holder : this;
  return g->attributes_ ? g->attributes_->frame.height : 300;
}

bool Graph::IsPanelOfMultipleGraph() const {
  const Graph* holder = GetGraph();
  return holder && holder->IsMultiple();
}

// A single graph is bounded by its frame, widened on request by the selection margin: with a
// margin of 3, left 10 becomes 7 and right 100 becomes 103. A multiple graph leaves the answer to
// the base class.
DeviceRect Graph::GetBoundsRect(bool inflate) const {
  if (attributes_ && !IsMultiple()) {
    DeviceRect r = frameRect;
    if (inflate) {
      const int m = GetSelectMargin();
      r.left -= m; r.top -= m; r.right += m; r.bottom += m;
    }
    return r;
  }
  return GraphObject::GetBoundsRect(inflate);
}

// Asks only this graph's own layers, not those of sub-graphs.
bool Graph::HasType(std::uint64_t code) const {
  for (const auto& layer : layers_)
    if (layer->HasType(code)) return true;
  return false;
}

// The layer has no data yet: the caller binds it. The graph owns the returned layer.
GraphLayer* Graph::NewLayer(std::uint64_t typeWord, int position) {
  return InsertLayer(std::make_unique<GraphLayer>(this, 5), typeWord, position);
}

GraphLayer* Graph::InsertLayer(std::unique_ptr<GraphLayer> layer, std::uint64_t typeWord, int position) {
  // The clamp is what makes kAppendLayer work: with two layers, 32000 becomes 2, the end of the
  // list.
  position = std::clamp(position, 0, LayerCount());
  layer->graph = this;
  GraphLayer* raw = layer.get();
  layers_.insert(layers_.begin() + position, std::move(layer));
  auto& words = attributes_->typeWords;
  // The layer is already in the list, so LayerCount() - 1 is the old count. Missing words are
  // filled with 0 up to it, or the insert below could point past the end.
  if (static_cast<int>(words.size()) < LayerCount() - 1) words.resize(LayerCount() - 1, 0);
  if (LayerCount() == 1) {
    // The first layer replaces the word stored at construction; inserting would leave two words
    // for one layer.
    words.assign(1, typeWord);
  } else {
    words.insert(words.begin() + position, typeWord);
  }
  attributes_->SetLayerCount(LayerCount());
  // Only level and firstSeries are renewed here; line and fill offsets and the graph's totals wait
  // for RecountLayers.
  int sum = 0;
  for (int i = 0; i < LayerCount(); ++i) {
    layers_[i]->level = i;
    layers_[i]->firstSeries = sum;
    sum += layers_[i]->columns;
  }
  return raw;
}

GraphLayer* Graph::AddMixedLayers(const GraphData& data) {
  mixed_layers::InitForSeries(*attributes_, static_cast<int>(data.columns.size()), TypeWordAt(0));
  return AddLayersOfMixedInfo(data);
}

GraphLayer* Graph::AddLayersOfMixedInfo(const GraphData& data) {
  GraphLayer* first = nullptr;
  // Works on a copy, so the walk does not depend on what adding layers does to the attributes.
  const auto entries = attributes_->mixedInfo;
  for (const auto& entry : entries) {
    // After an error the remaining entries are skipped, but layers already added stay. The result
    // is null when no layer was made.
    if (entry.elements.empty() || ErrorCode()) continue;
    GraphLayer* layer = NewLayer(entry.typeWord, kAppendLayer);
    layer->elementList = entry.elements;
    layer->BindData(data);
    if (!first) first = layer;
  }
  Invalidate();
  return first;
}

GraphLayer* Graph::AddFunctionLayer(std::unique_ptr<GraphLayer> layer) {
  // The draw priority is saved and put back, so the caller's value holds whatever attaching does
  // to it.
  const int priority = layer->drawPriority;
  GraphLayer* placed = InsertLayer(std::move(layer), TypeWordAt(0), kAppendLayer);
  placed->AttachToGraph();
  placed->drawPriority = priority;
  RecountLayers();
  Invalidate();
  return placed;
}

GraphLayer* Graph::AddDataLayers(const GraphData& data, const std::vector<int>* elements) {
  if (ErrorCode()) return nullptr;
  // Takes bits 24-27, so 0x3000000 gives 3. A seasonal layer uses just the first column and needs
  // a sample; without either, the data goes on to the cases below.
  const int seasonal = static_cast<int>((TypeWordAt(0) >> 24) & 0xF);
  if ((seasonal == 3 || seasonal == 4) && !data.columns.empty() && data.sample) {
    GraphLayer* layer = AddSeasonalLayers(TypeWordAt(0), data.columns[0], *data.sample,
                                          data.names.empty() ? std::string() : data.names[0]);
    Invalidate();
    return layer;
  }
  // The mixed split applies only to an empty graph without an element list; later data gets one
  // layer with the graph's first type word.
  if ((TypeWordAt(0) & kTypeMixedBit) && LayerCount() == 0 && !elements) return AddMixedLayers(data);
  GraphLayer* layer = NewLayer(TypeWordAt(0), kAppendLayer);
  if (elements) layer->elementList = *elements;
  if (!ErrorCode()) layer->BindData(data);
  // Labels already present are kept, so later data does not replace them.
  if (!data.obsLabels.empty() && obsLabels.empty()) obsLabels = data.obsLabels;
  Invalidate();
  return layer;
}

// Offsets are running sums: layers of 2 and 3 columns get firstSeries 0 and 2, and seriesCount
// ends at 5. Lines and fills are counted the same way.
void Graph::RecountLayers() {
  seriesCount = usedSeriesCount = lineCount = fillCount = 0;
  for (int i = 0; i < LayerCount(); ++i) {
    GraphLayer& l = *layers_[i];
    l.level = i;
    l.firstSeries = seriesCount;
    l.firstLine = lineCount;
    l.firstFill = fillCount;
    seriesCount += l.columns;
    usedSeriesCount += l.usedSeries;
    lineCount += l.lines;
    fillCount += l.fills;
  }
  attributes_->usedSeriesCount = static_cast<std::int16_t>(usedSeriesCount);
}

// Connects each series to its style in the current attributes, so the links must be made again
// once the attribute object is replaced.
void Graph::BindElementStyles() {
  for (auto& axis : attributes_->axes) axis.EnsureScaleBlock();
  for (auto& layer : layers_) {
    for (int k = 0; k < static_cast<int>(layer->series.size()); ++k) {
      GrElemStyle* style = attributes_->GetElem(layer->StyleIndex(k), true);
      layer->series[k]->styleNode = style;
      // A value of 2 is left alone; otherwise the mark says whether the series is among the
      // layer's used ones.
      if (style->inUse != 2) style->inUse = k < layer->usedSeries ? 1 : 0;
    }
  }
}

// Counts come first so that the layers have current offsets when their styles are applied. The
// legend cases are tried in order, and when none fits the placement stays as it was.
void Graph::InitElementDefaults(bool scaleFlag, bool legendFlag) {
  RecountLayers();
  for (auto& layer : layers_) layer->ApplyTypeStyles(scaleFlag);
  const std::uint64_t w = TypeWordAt(0);
  // Bits 48-49 of the word; values 2 and 3 keep an XY graph out of the first legend case.
  const int stat = static_cast<int>((w >> 48) & 3);
  if (IsXYWord(w) && stat != 2 && stat != 3) {
    attributes_->legend.posType = (attributes_->legend.attr & kLegendShared) ? 0 : 3;
  } else if (VariantOf(w) == 0x40) {
    attributes_->legend.posType = 4;
    attributes_->legend.inBox = 1;
    attributes_->legend.maxColumns = 1;
  } else if (legendFlag) {
    attributes_->legend.posType = DefaultGrAttributes().legend.posType;
  }
}

// Relies on firstSeries being current: with a layer starting at 2, n = 3 is its series 1. A number
// outside all layers gives null.
GrSeries* Graph::GetElement(int n) const {
  for (const auto& layer : layers_) {
    const int k = n - layer->firstSeries;
    if (k >= 0 && k < static_cast<int>(layer->series.size())) return layer->series[k].get();
  }
  return nullptr;
}

// Takes ownership and frees the old object, so pointers into it end here. A null argument keeps
// the old attributes but still invalidates.
void Graph::SetAttributes(std::unique_ptr<GrAttributes> attributes) {
  if (attributes) attributes_ = std::move(attributes);
  Invalidate();
}

void Graph::SetElemLegend(int n, const std::string& text) {
  if (GrElemStyle* e = attributes_->GetElem(n, true)) {
    e->displayName = text;
    legendsEdited = true;
  }
  Invalidate();
}

// For a multiple graph this is the largest count among its sub-graphs, not the sum: panels with 2
// and 3 give 3.
int Graph::PrimarySeriesCount() const {
  if (IsMultiple()) {
    int best = 0;
    for (const GraphObject* c : children)
      if (const Graph* g = AsGraph(c)) best = std::max(best, g->PrimarySeriesCount());
    return best;
  }
  int n = 0;
  for (const auto& layer : layers_) n += layer->ElementCount();
  return n;
}

bool Graph::UsesColourNow() const {
  return UsesColour(this);
}

// ---- titles and texts ----

GrTextObject* Graph::TitleObject() const {
  // Children may be null, so the pointer is tested before its kind.
  for (GraphObject* c : children)
    if (c && c->GetKind() == kKindText && static_cast<GrTextObject*>(c)->initAsTitle) return static_cast<GrTextObject*>(c);
  return nullptr;
}

Legend* Graph::GetLegend() const {
  // A multiple graph has no fixed places, so this index could hold a sub-graph there.
  GraphObject* c = IsMultiple() ? nullptr : GetChild(kPlaceLegend);
  return c && c->GetKind() == kKindLegend ? static_cast<Legend*>(c) : nullptr;
}

// An existing title is reused, which keeps a single one. Empty text returns null and leaves a
// present title untouched. A new title belongs to the child list once added.
GrTextObject* Graph::SetTitle(const std::string& text, int boxSize, int flag) {
  if (text.empty()) return nullptr;
  GrTextObject* title = TitleObject();
  const bool fresh = title == nullptr;
  if (fresh) title = new GrTextObject(this);
  title->SetText(text);
  title->positionCode = GrTextObject::kTop;
  title->boxSize = boxSize;
  title->justification = 2;
  title->initAsTitle = true;
  if (flag == 0) title->displayOption |= kDisplayTemplate;
  if (fresh) AddChild(title);
  Invalidate();
  return title;
}

namespace {
// Case is ignored, so "tl" gives 11. "T" has no table entry and ends at 3 like an empty or unknown
// word.
int PositionCodeOf(std::string word) {
  word = upper_ascii(word);
  static const std::pair<const char*, int> table[] = {{"L", 0},   {"R", 1},   {"B", 2},    {"BL", 9},
                                                       {"BR", 10}, {"TL", 11}, {"TR", 12},  {"ITL", 13},
                                                       {"ITR", 14}, {"IBL", 15}, {"IBR", 16}};
  for (const auto& [w, code] : table)
    if (word == w) return code;
  return 3;
}
}  // namespace

int Graph::TextPositionCode(const std::string& word) { return PositionCodeOf(word); }

bool Graph::HasTextAt(int positionCode) const {
  for (const GraphObject* c : children)
    if (const auto* t = dynamic_cast<const GrTextObject*>(c); t && t->positionCode == positionCode) return true;
  return false;
}

void Graph::DeleteTextAt(int positionCode) {
  // Each deletion changes the list: the scan starts again from the first child.
  for (bool found = true; found && !ErrorCode();) {
    // Each pass deletes at most one text and must leave the inner loop at once; the outer loop
    // ends after a pass that finds none, or on an error.
    found = false;
    for (GraphObject* c : children)
      if (auto* t = dynamic_cast<GrTextObject*>(c); t && t->positionCode == positionCode) {
        t->Remove();
        found = true;
        break;
      }
  }
  Invalidate();
}

GrTextObject* Graph::AddText(const std::string& text, const std::string& position, double fontSize, int boxSize,
                             int tabStop, int flag) {
  auto* t = new GrTextObject(this);
  t->SetText(text);
  t->boxSize = boxSize;
  // A size of 0 or less leaves the text's font alone. Otherwise the graph's font is copied and
  // only its height changes: 10.5 points become -1050.
  if (fontSize > 0) {
    GrFont f = font ? *font : DefaultGrFont();
    f.height = -static_cast<int>(std::lround(100 * fontSize));
    t->SetFont(f);
  }
  AddChild(t);
  t->positionCode = PositionCodeOf(position);
  t->tabStop = tabStop;
  if (flag == 0) t->displayOption |= kDisplayTemplate;
  Invalidate();
  return t;
}

// Works like AddText, but places the text by coordinates and does not set a position code.
GrTextObject* Graph::AddTextAt(const std::string& text, int atX, int atY, double fontSize, int boxSize, int tabStop,
                               int flag) {
  auto* t = new GrTextObject(this);
  t->SetText(text);
  t->boxSize = boxSize;
  if (fontSize > 0) {
    GrFont f = font ? *font : DefaultGrFont();
    f.height = -static_cast<int>(std::lround(100 * fontSize));
    t->SetFont(f);
  }
  AddChild(t);
  t->x = atX;
  t->y = atY;
  t->tabStop = tabStop;
  if (flag == 0) t->displayOption |= kDisplayTemplate;
  Invalidate();
  return t;
}

ShadeLineObj* Graph::AddLineObj(int axis, double position, std::uint32_t colour, int pattern, float width) {
  // A line is a shade object whose two ends are the same position; the last argument tells the two
  // apart.
  auto* line = new ShadeLineObj(this, axis, position, position, true);
  line->colour = colour;
  line->pattern = pattern;
  line->width = width;
  // Removes the line from the objects drawn behind and marks it as a program object; a shade keeps
  // the flags it was constructed with.
  line->displayOption = static_cast<std::uint16_t>((line->displayOption & ~kDisplayBehind) | kDisplayProgram);
  AddChild(line);
  Invalidate();
  return line;
}

ShadeLineObj* Graph::AddShadeObj(int axis, double from, double to, std::uint32_t colour) {
  auto* shade = new ShadeLineObj(this, axis, from, to, false);
  shade->colour = colour;
  shade->pattern = 0;
  shade->width = 0.5f;
  AddChild(shade);
  Invalidate();
  return shade;
}

// Case is ignored. On failure the error is set and none is not written.
int ParseLinePattern(const std::string& word, bool* none) {
  std::string w = word;
  for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int result = -1;
  if (w == "SOLID") result = 0;
  else if (w == "NONE") result = 11;
  else if (w.rfind("DASH", 0) == 0 && w.size() > 4 && std::all_of(w.begin() + 4, w.end(), ::isdigit)) {
    // "DASH3" gives 3, while "DASH11" is out of range and ends in the error.
    const int n = std::atoi(w.c_str() + 4);
    if (n >= 1 && n <= 10) result = n;
  } else if (!w.empty() && std::all_of(w.begin(), w.end(), ::isdigit) && w.size() < 6) {
    // Plain numbers count from 1: "1" gives 0 (solid) and "12" gives 11 (none), while "0" gives -1
    // and fails below. The length limit keeps the conversion within int.
    result = std::atoi(w.c_str()) - 1;
  }
  if (result < 0 || result > 11) {
    SetErrorText(kErrIllegalLinePattern, vstring(), vstring(word.c_str()));
    return -1;
  }
  if (none) *none = result == 11;
  return result;
}

// The size factor is kept at the root, so a change in a sub-graph must reset it there too. Graphs
// between this one and the root are not marked.
void Graph::Invalidate() {
  Graph* root = GetRootGraph();
  if (!root) return;
  root->sizeFactor = -1.0;
  root->prepared = 0;
  prepared = 0;
}

const vsample* Graph::GetGraphSample() {
  if (!graphSample_ && LayerCount() > 0 && layers_[0]->sample) ComputeGraphSample();
  return graphSample_;
}

// Borrows the sample of the first layer that shares it, so the pointer lasts only as long as that
// layer. It stays null when no layer qualifies.
void Graph::ComputeGraphSample() {
  if (IsMultiple()) return;
  ownedGraphSample_.reset();
  graphSample_ = nullptr;
  for (const auto& layer : layers_) {
    if (layer->sample && layer->SharesGraphSample()) {
      graphSample_ = layer->sample.get();
      return;
    }
  }
}

bool Graph::FindElementAt(DevicePoint p, int tolerance, int* layer, LayerHit* hit) const {
  if (tolerance < 0) {
    const DeviceRect data = GetPlotRect(false, 1);
    // A data area of 600 by 400 gives 16; one of 200 by 100 gives 4, raised to 10.
    tolerance = std::max(10, static_cast<int>(0.04 * std::min(data.right - data.left, data.bottom - data.top)));
  }
  for (int i = LayerCount() - 1; i >= 0; --i) {
    if (layers_[i]->HitTest(p, tolerance, hit)) {
      *layer = i;
      return true;
    }
  }
  return false;
}

std::string Graph::ObsLabel(int obs) const {
  if (obs >= 0 && obs < static_cast<int>(obsLabels.size())) return obsLabels[obs];
  return {};
}

void Graph::Clear() {
  // Layers lose their back pointer before they are destroyed, so their destructors do not see a
  // graph that is being emptied.
  for (auto& layer : layers_) layer->graph = nullptr;
  layers_.clear();
  obsLabels.clear();
  ownedGraphSample_.reset();
  // The sample may have belonged to a layer just destroyed, so the pointer must not survive.
  graphSample_ = nullptr;
  // Deletes the owned children; null places are harmless to delete. The list ends empty, without
  // the fixed places, while the attributes stay.
  for (GraphObject* child : children) delete child;
  children.clear();
  seriesCount = usedSeriesCount = lineCount = fillCount = 0;
  templateAttributes = nullptr;
  axisSeries = -1;
  prepared = 0;
  extra1 = extra2 = 1e-37f;
  multCols = multHSpace = multVSpace = -1;
  multLogicalCols = 1;
}
