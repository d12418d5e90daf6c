// The drawing passes of a graph: background, objects by display option, layers by priority.
#include <algorithm>

#include "core/errors/error_state.h"
#include "output/graph/core/graph.h"
#include "output/graph/objects/graph_bar.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph/render/graph_dc.h"

// Draws a prepared graph tree on its device. Render puts the wanted device on the whole tree, has
// the tree prepared and then calls Draw, which paints the backgrounds from the root and runs
// DrawPasses. There the children are drawn in groups by display option, with the axes, layers and
// frame in between, so the order of the passes decides what covers what. The interrupt callback is
// asked before an object or layer is drawn, and a nonzero answer ends that loop; with no callback
// set, drawing is not interrupted.
bool Graph::CheckDrawInterrupt() const {
  const GraphBreakCheck check = GraphBreakCheckNow();
  return check && check(*this) != 0;
}

void Graph::PaintBackground() {
  if (!device) return;
  const auto& frame = attributes_->frame;
  if (!parent) {
    const int kind = device->Kind();
    if (kind == GraphDC::kWindow || !(frame.attr & kFrameTransparent)) {
      device->FillBackground(frame.backColor, frame.attr & 0xF000, nullptr);
    } else if ((kind >= GraphDC::kBmp && kind <= 9) || kind > GraphDC::kPdf) {
      device->FillBackground(0xFFFFFF, 0, nullptr);
    }
  }
  if (attributes_ && !IsMultiple() && !HasType(kTypePie) && !(frame.boxColor & 0x10000000)) {
    if (frame.attr & 0x3000) {
      device->GradientFill(frameRect, frame.boxColor, 255, (frame.attr & 0x1000) != 0, false);
    } else {
      device->FillRect(frameRect, frame.boxColor, 1);
    }
  }
  if (IsMultiple()) {
    for (GraphObject* c : children) {
      if (CheckDrawInterrupt()) return;
      if (Graph* sub = AsGraph(c); sub && sub->visible) sub->PaintBackground();
    }
  }
}

void Graph::DrawFrame() {
  if (!device || IsMultiple() || HasType(kTypePie)) return;
  if (GraphAxisService* service = GetGraphAxisService(); service && service->DrawFrame(*this)) return;
  const auto& frame = attributes_->frame;
  if (frame.axes == 0) return;
  GraphPen pen(kPenSolid, lineWidth, frame.frameColor, 255, device, false, 0);
  device->SelectHollowBrush();
  device->Rectangle(frameRect.left, frameRect.top, frameRect.right, frameRect.bottom);
  // The pen is local to this method, so the device has to let go of it before it is destroyed on
  // return.
  device->ForgetPen(&pen);
  device->SelectBlackPen();
}

void Graph::DrawLayers() {
  const DeviceRect data = GetPlotRect(false, 1);
  device->ClipRect(data, 1);
  for (int p = 0; p <= 10; ++p) {
    if (!IsMixed()) {
      // Within one priority the layers run from last to first, so layer 0 ends up on top; mixed
      // graphs below run from first to last.
      for (int i = LayerCount() - 1; i >= 0; --i) {
        if (layers_[i]->drawPriority != p) continue;
        if (CheckDrawInterrupt()) {
          device->ResetClip();
          return;
        }
        layers_[i]->Draw();
      }
    } else {
      const auto& mixed = attributes_->mixedInfo;
      for (int i = 0; i < LayerCount(); ++i) {
        const std::uint64_t code = TypeCodeOf(layers_[i]->TypeWord());
        const auto it = std::find_if(mixed.begin(), mixed.end(), [&](const GrAttributes::MixedLayerEntry& e) {
          return TypeCodeOf(e.typeWord) == code;
        });
        if (it == mixed.end()) continue;
        int priority = it->priority;
        if (attributes_->mixedLinesLast && (code == kTypeLine || code == kTypeSpike)) priority = 10;
        // An entry priority of -1 defers to the layer's own drawPriority, and any other value
        // decides alone. With mixedLinesLast a line layer gets 10 and waits for the last round.
        const bool now = priority == p || (priority == -1 && layers_[i]->drawPriority == p);
        if (!now) continue;
        if (CheckDrawInterrupt()) {
          device->ResetClip();
          return;
        }
        layers_[i]->Draw();
      }
    }
  }
  device->ResetClip();
}

void Graph::Draw() {
  if (!device) return;
  // Only the root paints, because PaintBackground walks the nested graphs itself; painting again
  // from a nested Draw would cover what earlier passes drew.
  if (!parent) PaintBackground();
  const bool pdf = device->Kind() == GraphDC::kPdf;
  if (pdf) SetPdfDrawing(true);
  DrawPasses();
  if (pdf) SetPdfDrawing(false);
}

bool Graph::DrawPasses() {
  auto pass = [&](int from, int to, auto&& wanted) {
    for (int i = from; i < std::min(to, ChildCount()); ++i) {
      GraphObject* c = children[i];
      if (!c || !c->visible || !wanted(c->displayOption & 0xFF)) continue;
      if (CheckDrawInterrupt()) return false;
      c->Draw();
    }
    return true;
  };
  // A multiple graph has no fixed places: its children count from index 0, and the fourth pass
  // below covers an empty range.
  const int fixed = IsMultiple() ? 0 : kFixedPlaces;
  const int all = ChildCount();
  GraphAxisService* service = GetGraphAxisService();
  bool go = pass(fixed, all, [](int o) { return (o & kDisplayBehind) != 0; }) &&
            pass(fixed, all, [](int o) { return (o & kDisplayFill) != 0; }) &&
            pass(fixed, all, [](int o) { return (o & 0x7B) == 0; }) &&
            pass(0, fixed, [](int o) { return (o & 0x71) == 0; }) &&
            pass(fixed, all, [](int o) { return (o & kDisplayProgram) != 0; });
  if (go) {
    if (service && !IsMultiple()) service->DrawAxisPass(*this, 0);
    if (!IsMultiple()) {
      DrawLayers();
      DrawFrame();
    }
    go = pass(0, all, [](int o) { return (o & kDisplayOnTop) != 0; });
  }
  if (go) {
    if (service && !IsMultiple()) service->DrawAxisPass(*this, 1);
    go = pass(0, all, [](int o) { return (o & kDisplayOrdinary) != 0; }) &&
         pass(0, all, [](int o) { return (o & kDisplayUser) != 0; });
  }
  return go;
}

namespace {
void SetTreeDevice(GraphObject* root, GraphDevice* dc) {
  std::vector<GraphObject*> stack{root};
  while (!stack.empty()) {
    GraphObject* o = stack.back();
    stack.pop_back();
    if (!o) continue;
    o->device = dc;
    // Series hang from the layers and not from children, so the walk over children alone would
    // leave them on the old device.
    if (Graph* g = GraphObject::AsGraph(o))
      for (int i = 0; i < g->LayerCount(); ++i)
        for (auto& s : g->Layer(i)->series) s->device = dc;
    stack.insert(stack.end(), o->children.begin(), o->children.end());
  }
}
}  // namespace

void Graph::Render(GraphDevice* dc) {
  GraphDevice* own = device;
  if (dc) SetTreeDevice(this, dc);
  // Sizes and scale depend on the device, so the flag is cleared to make Prepare measure again on
  // the one just set.
  prepared = 0;
  Prepare();
  // An error skips the drawing only; the steps below still run and give the tree its own device
  // back.
  if (!ErrorCode()) Draw();
  // The device belongs to the caller: the next preparation measures on the graph's own again.
  if (dc) SetTreeDevice(this, own);
  prepared = 0;
}
