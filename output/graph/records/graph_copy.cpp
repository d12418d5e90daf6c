// Copying graphs: clones of a graph (as a sub-graph of another node), of its objects and layers.
#include "core/errors/error_codes.h"
#include "core/objects/object.h"
#include "core/errors/error_state.h"
#include "output/graph/attributes/gr_attribute_copy.h"
#include "output/graph/core/graph.h"

// Replaces everything this graph holds with copies from the source; the parent must already be
// set, because its graph is consulted below.
void Graph::CopyFrom(const Graph& source) {
  Clear();
  graph = this;
  const Graph* owner = parent ? parent->graph : nullptr;
  // A provisional value from the owning graph, or 72 without one, in force while the layers are
  // copied; the source's own value replaces it further down.
  vir100 = owner ? owner->vir100 : 72;
  attributes_ = std::make_unique<GrAttributes>();
  source.attributes_->CopyTo(*attributes_, true);
  SetChildCount(0);
  if (!IsMultiple()) SetChildCount(kFixedPlaces);
  font = std::make_unique<GrFont>(source.font ? *source.font : DefaultGrFont());
  axisSeries = source.axisSeries;
  for (int i = 0; i < source.LayerCount(); ++i) {
    const GraphLayer& layer = *source.layers_[i];
    auto copy = layer.CopyToGraph(this);
    GraphLayer* placed = InsertLayer(std::move(copy), source.TypeWordAt(i), kAppendLayer);
    // InsertLayer has taken ownership of the copy, so the element list is set through the pointer
    // it returned.
    placed->elementList = layer.elementList;
  }
  // Taken over as a whole once the layers are in, so the type words equal the source's whatever
  // the insertions did to them.
  attributes_->typeWords = source.attributes_->typeWords;
  // Binding waits until the layers, attributes and type words are all in place.
  for (auto& layer : layers_) layer->BindToGraph(this, layer->level);
  extra1 = source.extra1;
  extra2 = source.extra2;
  multCols = source.multCols;
  multHSpace = source.multHSpace;
  multVSpace = source.multVSpace;
  multLogicalCols = source.multLogicalCols;
  prepared = 0;
  vir100 = source.vir100;
  liveSpec = source.liveSpec;
  obsLabels = source.obsLabels;
  templateAttributes = source.templateAttributes;
  // Children keep their slots; kinds that are rebuilt by layout leave their slot empty.
  const int fixed = source.IsMultiple() ? 0 : kFixedPlaces;
  for (int i = 0; i < source.ChildCount(); ++i) {
    const GraphObject* child = source.children[i];
    // Objects that belong to a template stay with their graph.
    const bool templateObject = child && (child->displayOption & kDisplayTemplate) && child->GetKind() != kKindGraph;
    GraphObject* copy = child && !templateObject ? child->Clone(this) : nullptr;
    // The leading fixed slots are filled by index, so an object that was not copied leaves its
    // slot empty instead of shifting the next ones. Later children are appended; in a multiple
    // graph that applies to them all.
    if (i < fixed) SetChild(i, copy);
    else AddChild(copy);
  }
  RecountLayers();
}

GraphObject* Graph::Clone(GraphObject* newParent) const {
  auto* copy = new Graph(TypeWordAt(0), newParent, nullptr);
  copy->CopyFrom(*this);
  copy->CopyBaseFrom(*this);
  // Set again after CopyBaseFrom, so that the clone refers to itself and not to whatever the base
  // copy put there.
  copy->graph = copy;
  return copy;
}

// Builds one multiple graph from clones. The listed graphs are prepared but stay with their owner;
// the result belongs to the caller, and on an error the unfinished one is freed and null is
// returned.
Graph* Graph::GraphFromList(const std::vector<Graph*>& list) {
  auto result = std::make_unique<Graph>(kTypeMultipleBit, nullptr, nullptr);
  for (Graph* item : list) {
    if (!item) {
      SetError(kErrMixedObjectList);
      return nullptr;
    }
    // Comes before the size factor is read and the clone is made, so both reflect the prepared
    // graph.
    item->Prepare();
    if (ErrorCode()) return nullptr;
    // A graph drawn at a size factor other than 1 keeps its look: its frame (and those of its
    // sub-graphs) takes that factor, and it no longer scales itself.
    const double s = item->SizeFactor();
    auto scaled = [s](Graph* clone) {
      if (!clone) return clone;
      auto rescale = [s](Graph& g) {
        if (!g.GetAttributes()) return;
        auto& frame = g.GetAttributes()->frame;
        // The fraction is cut off: a height of 401 at a factor of 0.75 becomes 300.
        frame.height = static_cast<std::int16_t>(frame.height * s);
        frame.width = static_cast<std::int16_t>(frame.width * s);
        frame.attr &= static_cast<std::uint16_t>(~kFrameAutoReduce);
      };
      // At a factor of exactly 1 the clone keeps its frame and its auto-reduce flag as they were.
      if (s != 1.0 && s > 0) {
        rescale(*clone);
        for (GraphObject* c : clone->children)
          if (Graph* sub = AsGraph(c)) rescale(*sub);
      }
      return clone;
    };
    // A multiple graph is taken apart and its panels are added singly, unless bit 37 keeps it
    // whole. A single graph and a multiple of three panels thus give four children; children of
    // the multiple that are not graphs are left behind.
    if (!item->IsMultiple() || (item->TypeWordAt(0) & (1ULL << 37))) {
      result->AddChild(scaled(AsGraph(item->Clone(result.get()))));
    } else {
      for (const GraphObject* c : item->children)
        if (const Graph* sub = AsGraph(c)) result->AddChild(scaled(AsGraph(sub->Clone(result.get()))));
    }
  }
  result->GetAttributes()->frame.attr &= static_cast<std::uint16_t>(~kFrameAutoReduce);
  result->Layout(-1);
  return result.release();
}

void Graph::ApplyAttributes(const GrAttributes& source, std::uint64_t mask) {
  // A mask of 0 stands for the default categories, not for copying nothing.
  if (mask == 0) mask = kMaskApplyDefault;
  CopyByCategory(*attributes_, source, mask);
  if (IsMultiple()) {
    // Panels take the chained attributes in turn, and the source itself once the chain ends: with
    // three panels and one link, the first gets the link and the other two the source. Children
    // that are not graphs use up no link.
    const GrAttributes* next = source.nextAttr.get();
    for (GraphObject* c : children) {
      Graph* panel = AsGraph(c);
      if (!panel) continue;
      CopyByCategory(*panel->attributes_, next ? *next : source, mask);
      if (next) next = next->nextAttr.get();
    }
  }
  Invalidate();
}

Graph* Graph::MakeMultiple(std::uint64_t typeWord, const GraphData& data, const GrAttributes* templ, bool titleFlag) {
  auto multiple = std::make_unique<Graph>(kTypeMultipleBit, nullptr, templ);
  multiple->TypeWordAt(0) = kTypeMultipleBit;
  multiple->SetChildCount(0);
  // The limit counts columns, so with a shared first column there is one panel fewer than columns.
  const int n = std::min<int>(static_cast<int>(data.columns.size()), kMaxSubGraphs);
  const bool xy = typeWord == 1 || typeWord == 65537 || typeWord == 131073 || typeWord == 2147483649ULL;
  const bool sharedX = xy && n > 1;
  // One column cannot form a pair, so such a type falls back to a line graph.
  if (xy && n <= 1) typeWord = kTypeLine;
  // With a shared first column, three columns give two panels, 0 with 1 and 0 with 2; otherwise
  // each column has its own. An error ends the loop, and the panels made so far are still laid out
  // and returned.
  for (int i = sharedX ? 1 : 0; i < n && !ErrorCode(); ++i) {
    auto* sub = new Graph(typeWord, multiple.get(), nullptr);
    GraphData one;
    one.sample = data.sample;
    one.included = data.included;
    one.obsLabels = data.obsLabels;
    if (sharedX) {
      one.columns = {data.columns[0], data.columns[i]};
      // The name list may be shorter than the columns; a panel without its name stays unnamed and,
      // below, untitled.
      if (static_cast<int>(data.names.size()) > i) one.names = {data.names[0], data.names[i]};
    } else {
      one.columns = {data.columns[i]};
      if (static_cast<int>(data.names.size()) > i) one.names = {data.names[i]};
      sub->TypeWordAt(0) = typeWord;
    }
    sub->AddDataLayers(one);
    sub->InitElementDefaults(false, true);
    if (!sharedX && titleFlag && !one.names.empty()) {
      sub->SetTitle(one.names[0], 0, 1);
      // A titled panel of one series needs no legend.
      sub->GetAttributes()->legend.attr &= static_cast<std::uint8_t>(~kLegendShown);
    }
    multiple->AddChild(sub);
  }
  multiple->Layout(-1);
  return multiple.release();
}
