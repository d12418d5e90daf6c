#pragma once
// The base of everything placed and drawn on a graph page: the graph itself, sub-graphs, axis
// scale objects, texts, the legend, lines, shades, fills and drawn shapes. Each object sits in a
// tree (one parent, an owned ordered list of children), has a rectangle in page units relative to
// its parent (hundredths of a point at the graph's virtual resolution), an optional font, the
// device shared by the whole tree and a display option that picks its drawing pass.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/graph/attributes/gr_font.h"
#include "output/graph/render/graph_font.h"
#include "output/graph/render/postscript_writer.h"

class GraphDC;
using GraphDevice = GraphDC;
class Graph;
class workIOFile;
class ObjEntry;

// Kinds answered by GetKind.
enum GraphObjectKind {
  kKindGraph = 0, kKindLegend = 1, kKindText = 2, kKindDataScale = 3, kKindTimeScale = 4, kKindUserScale = 5,
  kKindShadeLine = 6, kKindFill = 7, kKindPlain = 9, kKindDraft = 10, kKindDraftLineLabel = 11,
  kKindDraftEllipse = 12, kKindDraftRect = 13, kKindSeries = 14
};

// Display option bits: the drawing pass of an object.
inline constexpr std::uint16_t kDisplayOrdinary = 0x01, kDisplayBehind = 0x02, kDisplayTemplate = 0x04,
                               kDisplayFill = 0x08, kDisplayOnTop = 0x10, kDisplayUser = 0x20,
                               kDisplayProgram = 0x40;

// Fixed child places of a single graph.
inline constexpr int kPlaceLeftAxis = 0, kPlaceRightAxis = 1, kPlaceBottomAxis = 2, kPlaceTopAxis = 3,
                     kPlaceDateScale = 4, kPlaceBottomTitle = 5, kPlaceLeftTitle = 6, kPlaceLegend = 7,
                     kFixedPlaces = 8;

struct PagePoint {
  int x = 0, y = 0;
  bool operator==(const PagePoint&) const = default;
};

class GraphObject {
 public:
  // With a parent the object shares its device and graph; without one it makes its own device.
  explicit GraphObject(GraphObject* parent);
  virtual ~GraphObject();
  GraphObject(const GraphObject&) = delete;
  GraphObject& operator=(const GraphObject&) = delete;

  // ---- virtual interface ----
  virtual void UserDelete(GraphObject** result);
  virtual bool CanDelete() { return true; }
  virtual void Update(int how) {}
  virtual DeviceRect GetDeviceRect() const;
  virtual void OnAdded() {}
  virtual int GetKind() const { return kKindPlain; }
  virtual void Draw() {}
  virtual void Layout() {}
  // Union of the object and its visible children (page units); see graph_layout.cpp.
  virtual void GetExtent(int* left, int* top, int* right, int* bottom, bool skipLegend, bool margin,
                         bool includeTexts, int* marginOut);
  virtual DeviceRect GetBoundsRect(bool inflate) const;
  virtual int GetSelectMargin() const { return 6; }
  virtual void LayoutFrame() {}
  virtual double GetScaleX() const;
  virtual double GetScaleY() const;
  virtual void Rescale(int newResolution);
  virtual int GetResolution() const;
  // Depth-first over the visible children, then the object itself; page coordinates.
  virtual GraphObject* HitTest(int x, int y, int mode, bool draggableOnly);
  virtual bool Contains(int x, int y) const;
  virtual std::string GetToolTip(PagePoint point) { return {}; }
  virtual bool HasHoverText() const { return false; }
  virtual std::string GetHoverText(PagePoint point) { return {}; }
  virtual void DrawSelection(GraphDevice* dc) {}
  virtual void OnUserMoved() {}
  virtual bool IsSubObject() const { return parent != nullptr; }
  virtual const GrFont* GetFont() const;
  virtual std::uint32_t GetTextColor() const { return 0; }
  virtual void ResetUserSize() {}
  virtual bool EditProperties() { return false; }
  virtual void MoveTo(int dx, int dy);
  // A copy attached to newParent, or null for kinds that are not copied.
  virtual GraphObject* Clone(GraphObject* newParent) const { return nullptr; }
  virtual void Write(workIOFile& file, ObjEntry& entry);

  // ---- children ----
  int AddChild(GraphObject* child);
  GraphObject* GetChild(int i) const;
  void SetChild(int i, GraphObject* p);
  void SetChildCount(int n);
  int ChildCount() const { return static_cast<int>(children.size()); }
  GraphObject* DeleteChild(int i);
  // Takes the object out of its parent and destroys it (fixed places of a single graph stay).
  void Remove();
  int IndexOfChild(const GraphObject* child) const;
  // Detaches child i without destroying it (null when out of range).
  GraphObject* ReleaseChild(int i);
  int CountSubGraphs() const;

  // ---- navigation ----
  Graph* GetGraph() const;
  Graph* GetRootGraph();
  const Graph* GetRootGraph() const;
  static Graph* AsGraph(GraphObject* p);
  static const Graph* AsGraph(const GraphObject* p);

  // ---- coordinates ----
  void GetPageScale(double* sx, double* sy) const;
  PagePoint GetAbsolutePosition() const;
  PagePoint ToGraphPoint(PagePoint p) const;
  PagePoint FromGraphPoint(PagePoint p) const;
  int DeviceToPage(double v) const;
  int PageToDevice(double v) const;
  double DeviceToPageExact(double v) const;

  // ---- fonts ----
  // Realises the object's font on the device at the current scale (height grown by extra).
  GraphFont* SelectFont(int extra);
  void ReleaseFont();
  void SetFont(const GrFont& f) { font = std::make_unique<GrFont>(f); }

  GraphDevice* Device() const { return device; }
  // The owning tree's device; takes ownership when this is the outermost object.
  void SetOwnedDevice(std::unique_ptr<GraphDevice> dc);

  int x = 0, y = 0, w = 0, h = 0;
  std::unique_ptr<GrFont> font;
  Graph* graph = nullptr;
  int fixedX = -1, fixedY = -1;
  int visible = 1;
  std::vector<GraphObject*> children;  // owned; slots may be null
  GraphObject* parent = nullptr;
  GraphDevice* device = nullptr;
  std::uint16_t displayOption = kDisplayOrdinary;

 protected:
  // Copies position, size, font, visibility and display option (for Clone).
  void CopyBaseFrom(const GraphObject& source);
  GraphFont deviceFont_;
  bool deviceFontSelected_ = false;

 private:
  std::unique_ptr<GraphDevice> ownedDevice_;
};

// Formats with no decimals and reads the integer back: the rounding of DeviceToPage.
int RoundLikeFormat(double v);
