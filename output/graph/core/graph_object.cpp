/*
 * Keeps the object tree behind a graph page: an object stores its position relative to its parent,
 * and geometry, hit testing, scale and fonts are answered by walking parent links or child slots.
 * Page coordinates are sums of positions up to the root; a graph's scale turns them into device
 * units. Constructing an object with a parent borrows that parent's device and graph but does not
 * enter it in the child list, which AddChild or SetChild does. From then on the parent deletes it,
 * unless ReleaseChild hands it back.
 */
#include "output/graph/core/graph_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "output/graph/core/graph.h"
#include "output/graph/render/graph_dc.h"

int RoundLikeFormat(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%0.lf", v);
  return std::atoi(buffer);
}

GraphObject::GraphObject(GraphObject* p) : parent(p) {
  if (parent) {
    device = parent->device;
    graph = parent->graph;
  } else {
    ownedDevice_ = std::make_unique<GraphDevice>();
    device = ownedDevice_.get();
  }
}

GraphObject::~GraphObject() {
  // Deletes directly instead of through Remove, which would erase from the list being iterated. An
  // owned device outlives this loop, since members are destroyed after the body.
  for (GraphObject* child : children) delete child;
  children.clear();
}

// Children copy the device pointer when they are constructed and are not updated here, so set the
// device before building any.
void GraphObject::SetOwnedDevice(std::unique_ptr<GraphDevice> dc) {
  ownedDevice_ = std::move(dc);
  device = ownedDevice_.get();
}

void GraphObject::CopyBaseFrom(const GraphObject& s) {
  x = s.x; y = s.y; w = s.w; h = s.h;
  fixedX = s.fixedX; fixedY = s.fixedY;
  visible = s.visible;
  displayOption = s.displayOption;
  // The font is duplicated, so source and copy never share one; a source without a font leaves
  // this object's font as it was.
  if (s.font) font = std::make_unique<GrFont>(*s.font);
}

void GraphObject::UserDelete(GraphObject** result) {
  Remove();
  if (result) *result = nullptr;
}

DeviceRect GraphObject::GetDeviceRect() const {
  const Graph* holder = graph;
  const double sx = holder ? holder->scaleX : 0, sy = holder ? holder->scaleY : 0;
  const PagePoint a = GetAbsolutePosition();
  // Both edges are rounded from page coordinates, not left plus a rounded width, so objects that
  // touch on the page touch on the device. At scale 0.5, x 3 and w 4 give edges 2 and 4.
  return DeviceRect{static_cast<int>(a.x * sx + 0.5), static_cast<int>(a.y * sy + 0.5),
                    static_cast<int>((a.x + w) * sx + 0.5), static_cast<int>((a.y + h) * sy + 0.5)};
}

DeviceRect GraphObject::GetBoundsRect(bool inflate) const {
  double sx = 0, sy = 0;
  // Uses the root graph's scale, where GetDeviceRect uses that of the graph member.
  GetPageScale(&sx, &sy);
  const PagePoint a = GetAbsolutePosition();
  DeviceRect r{static_cast<int>(a.x * sx + 0.5), static_cast<int>(a.y * sy + 0.5),
               static_cast<int>((a.x + w) * sx + 0.5), static_cast<int>((a.y + h) * sy + 0.5)};
  if (inflate) {
    const int m = GetSelectMargin();
    r.left -= m; r.top -= m; r.right += m; r.bottom += m;
  }
  return r;
}

double GraphObject::GetScaleX() const { return graph ? 100 * graph->scaleX : 0; }
double GraphObject::GetScaleY() const { return graph ? 100 * graph->scaleX : 0; }

void GraphObject::Rescale(int newRes) {
  const int oldRes = GetResolution();
  // Only this object's own numbers are converted; children are not visited. From 72 to 96, a width
  // of 10 becomes 13.
  if (newRes == oldRes || oldRes == 0) return;
  auto mulDiv = [&](int v) { return static_cast<int>(std::lround(static_cast<double>(v) * newRes / oldRes)); };
  x = mulDiv(x); y = mulDiv(y); w = mulDiv(w); h = mulDiv(h);
  if (font) font->height = mulDiv(font->height);
}

int GraphObject::GetResolution() const { return parent ? parent->GetResolution() : 72; }

GraphObject* GraphObject::HitTest(int px, int py, int mode, bool draggableOnly) {
  // Runs backwards so that of overlapping children the later one wins. A child is asked before
  // this object's rectangle is tested, so it can be hit even where it sticks out of its parent.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    GraphObject* child = *it;
    if (!child || !child->visible) continue;
    if (GraphObject* hit = child->HitTest(px, py, mode, draggableOnly)) return hit;
  }
  if (draggableOnly && !(displayOption & kDisplayUser)) return nullptr;
  return Contains(px, py) ? this : nullptr;
}

bool GraphObject::Contains(int px, int py) const {
  const PagePoint a = GetAbsolutePosition();
  return px >= a.x && px <= a.x + w && py >= a.y && py <= a.y + h;
}

const GrFont* GraphObject::GetFont() const {
  if (font) return font.get();
  return parent ? parent->GetFont() : nullptr;
}

void GraphObject::MoveTo(int dx, int dy) {
  double sx = 0, sy = 0;
  GetPageScale(&sx, &sy);
  if (sx == 0 || sy == 0) return;
  const PagePoint a = GetAbsolutePosition();
  // Here a.x - x is the parent's page origin, so the result is the target relative to the parent.
  // With scale 0.5, dx 100, a.x 150 and x 30: 200 - 150 + 30 = 80.
  x = static_cast<int>(dx / sx - a.x + x);
  y = static_cast<int>(dy / sy - a.y + y);
}

void GraphObject::Write(workIOFile&, ObjEntry&) {}

int GraphObject::AddChild(GraphObject* child) {
  children.push_back(child);
  // Called after the insertion, so the child can already find itself in the parent's list.
  if (child) child->OnAdded();
  return static_cast<int>(children.size()) - 1;
}

GraphObject* GraphObject::GetChild(int i) const {
  return i >= 0 && i < ChildCount() ? children[i] : nullptr;
}

// Grows the list with null slots up to i. The previous occupant is overwritten, not deleted, so
// its ownership stays with the caller.
void GraphObject::SetChild(int i, GraphObject* p) {
  if (i >= ChildCount()) children.resize(i + 1, nullptr);
  children[i] = p;
}

void GraphObject::SetChildCount(int n) { children.resize(std::max(n, 0), nullptr); }

GraphObject* GraphObject::DeleteChild(int i) {
  if (GraphObject* child = GetChild(i)) child->Remove();
  return nullptr;
}

int GraphObject::IndexOfChild(const GraphObject* child) const {
  for (int i = 0; i < ChildCount(); ++i)
    if (children[i] == child) return i;
  return -1;
}

GraphObject* GraphObject::ReleaseChild(int i) {
  if (i < 0 || i >= ChildCount()) return nullptr;
  GraphObject* child = children[i];
  // Later children move down one index. The released object keeps its parent pointer, and the
  // caller now owns it.
  children.erase(children.begin() + i);
  return child;
}

void GraphObject::Remove() {
  if (!parent) return;
  const int i = parent->IndexOfChild(this);
  if (i < 0) return;
  const Graph* holder = AsGraph(parent);
  // The first eight slots of a single graph are addressed by index, so the slot is emptied rather
  // than erased; erasing slot 2 would turn slot 3 into slot 2.
  if (i < kFixedPlaces && holder && !holder->IsMultiple()) {
    parent->children[i] = nullptr;
  } else {
    // A sub-graph stays in place, undeleted, while this bit is set in the holder's first type
    // word.
    if (GetKind() == kKindGraph && holder && (holder->TypeWordAt(0) & (1ULL << 38))) return;
    parent->children.erase(parent->children.begin() + i);
  }
  // Needs parent, so it must precede the delete. After Remove returns, callers must not touch the
  // object unless they know it was kept.
  if (Graph* root = parent->GetRootGraph()) root->Invalidate();
  delete this;
}

int GraphObject::CountSubGraphs() const {
  int n = 0;
  for (const GraphObject* c : children)
    if (c && c->GetKind() == kKindGraph) ++n;
  return n;
}

Graph* GraphObject::AsGraph(GraphObject* p) {
  return p && p->GetKind() == kKindGraph ? static_cast<Graph*>(p) : nullptr;
}
const Graph* GraphObject::AsGraph(const GraphObject* p) {
  return p && p->GetKind() == kKindGraph ? static_cast<const Graph*>(p) : nullptr;
}

Graph* GraphObject::GetGraph() const { return AsGraph(parent); }

Graph* GraphObject::GetRootGraph() {
  GraphObject* o = this;
  while (o->parent) o = o->parent;
  return AsGraph(o);
}

const Graph* GraphObject::GetRootGraph() const {
  const GraphObject* o = this;
  while (o->parent) o = o->parent;
  return AsGraph(o);
}

void GraphObject::GetPageScale(double* sx, double* sy) const {
  const Graph* root = GetRootGraph();
  *sx = root ? root->scaleX : 0;
  *sy = root ? root->scaleY : 0;
}

PagePoint GraphObject::GetAbsolutePosition() const {
  PagePoint p;
  for (const GraphObject* o = this; o; o = o->parent) {
    p.x += o->x;
    p.y += o->y;
  }
  return p;
}

PagePoint GraphObject::ToGraphPoint(PagePoint p) const {
  // A graph is its own reference frame; other objects use the graph they belong to. FromGraphPoint
  // picks the same frame, which makes the two exact inverses.
  const GraphObject* holder = GetKind() == kKindGraph ? this : static_cast<const GraphObject*>(graph);
  if (!holder) return p;
  const PagePoint a = holder->GetAbsolutePosition();
  return {p.x - a.x, p.y - a.y};
}

PagePoint GraphObject::FromGraphPoint(PagePoint p) const {
  const GraphObject* holder = GetKind() == kKindGraph ? this : static_cast<const GraphObject*>(graph);
  if (!holder) return p;
  const PagePoint a = holder->GetAbsolutePosition();
  return {p.x + a.x, p.y + a.y};
}

int GraphObject::DeviceToPage(double v) const {
  double sx = 0, sy = 0;
  GetPageScale(&sx, &sy);
  // A zero scale, as when the root is not a graph, yields 0 instead of dividing.
  return sx == 0 ? 0 : RoundLikeFormat(v / sx);
}

int GraphObject::PageToDevice(double v) const {
  double sx = 0, sy = 0;
  GetPageScale(&sx, &sy);
  return RoundLikeFormat(v * sx);
}

double GraphObject::DeviceToPageExact(double v) const {
  double sx = 0, sy = 0;
  GetPageScale(&sx, &sy);
  return sx == 0 ? 0 : v / sx;
}

GraphFont* GraphObject::SelectFont(int extra) {
  double sx = 0, sy = 0;
  GetPageScale(&sx, &sy);
  if (sy == 0) return nullptr;
  const GrFont* f = GetFont();
  GrFont fallback = DefaultGrFont();
  if (!f) f = &fallback;
  GraphFontDescription d = DefaultGraphLogFont();
  // The height set below is scaled, rounded, then grown by extra, and the clamp to 1 comes last,
  // so a negative extra cannot reach zero. Height 1000 at scale 0.1 with extra 2 gives -102.
  f->GetLogFont(d);
  // Font heights are hundredths of a point, and a page unit is a hundredth of a point.
  d.height = -std::max(1, static_cast<int>(std::floor(std::abs(f->height) * sy + 0.5)) + extra);
  deviceFont_.Set(d, GetTextColor(), device);
  deviceFontSelected_ = device != nullptr;
  if (device) device->UpdateTextMetrics();
  return &deviceFont_;
}

void GraphObject::ReleaseFont() {
  deviceFontSelected_ = false;
  deviceFont_.Release();
}
