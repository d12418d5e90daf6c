#pragma once
// A graph: a named workfile object that is the root of a tree of drawn objects (frame, axes,
// titles, legend, lines, shades, fills, sub-graphs) and holds the data layers, the attributes
// and the samples and labels the layers draw from. A multiple graph holds sub-graphs as its
// children. Builders: construct, AddDataLayers, SetTitle / AddText, element styles, Layout.
//
// Axis services: the axis code (numeric and calendar scales, axis objects) registers a
// GraphAxisService. Preparation asks it to assign series to axes, rebuild the axis objects in the
// fixed places and map each axis (GrAxisAttr::scale) and the observation axis (ObsAxis) onto the
// data rectangle. Without a service a plain linear mapping over the data range is used.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/nobject.h"
#include "core/objects/view_object.h"
#include "output/graph/attributes/gr_attributes.h"
#include "output/graph/core/graph_object.h"
#include "output/graph/core/obs_slot_map.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/objects/graph_draw_context.h"

class GrTextObject;
class ShadeLineObj;
class Legend;

inline constexpr int kAppendLayer = 32000;
inline constexpr int kUnitsPerInch = 7200;

// Where observation t lies on the observation axis: origin + step * (slot of t) (device units);
// the slots follow the sample-break mode (obs_slot_map.h).
struct ObsAxis {
  bool valid = false;
  double origin = 0, step = 1;
  ObsSlotMap slots;
  double Position(double t) const { return origin + step * slots.SlotOf(t); }
  // Maps the observation axis over [left, right]: one slot per observation, or per slot of the map.
  void MapOnto(int left, int right, int observations, ObsSlotMap map) {
    slots = std::move(map);
    const int n = std::max(slots.IsIdentity() ? observations : slots.SlotCount(), 1);
    valid = true;
    step = static_cast<double>(right - left) / n;
    origin = left + step / 2;
  }
};

class GraphAxisService {
 public:
  virtual ~GraphAxisService() = default;
  // Assigns series to axes and rebuilds the axis objects (places 0-4) of a single graph.
  virtual void RebuildAxes(Graph& graph) = 0;
  // Maps every axis in use and the observation axis onto the graph's data rectangle (device units);
  // called after the device rectangles are known.
  virtual void MapAxes(Graph& graph) = 0;
  // The axis objects' drawing passes around the layers (pass 0 before, 1 after the data).
  virtual void DrawAxisPass(Graph& graph, int pass) {}
  // Draws the frame border by the "axes" code; false leaves it to the plain box.
  virtual bool DrawFrame(Graph& graph) { return false; }
  // The axis data members of the graph (@AXISPOS, @AXISMIN, @AXISMAX): true when code is one of
  // them, with the answer, or the error set, in result.
  virtual bool AxisMember(Graph& graph, MemberResult& result, const vstring& argument, int code) { return false; }
};
void SetGraphAxisService(GraphAxisService* service);
GraphAxisService* GetGraphAxisService();

// The break check asked during long drawing walks (non-zero: stop). Installed by the window.
using GraphBreakCheck = int (*)(const Graph& graph);
void SetGraphBreakCheck(GraphBreakCheck check);
GraphBreakCheck GraphBreakCheckNow();

class Graph : public viewObject, public GraphObject, public GraphDrawContext {
 public:
  static constexpr int kObjectType = 4;
  static constexpr int kRecordType = 79;
  static constexpr int kMaxSubGraphs = 900;

  Graph(std::uint64_t typeWord, GraphObject* parent, const GrAttributes* templateAttributes);
  ~Graph() override;

  // ---- nobject side ----
  int TypeCode() const override { return kObjectType; }
  bool IsGraph() const override { return true; }
  int RecordType() const override { return kRecordType; }
  void Write(workIOFile& file, ObjEntry& entry) override;
  // @AXISMIN, @AXISMAX and @AXISPOS (graph_data_members.cpp); other words as any object.
  MemberResult& GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) override;
  // A copy of the whole graph (freezing and copying objects).
  nobject* Copy() override { return static_cast<Graph*>(Clone(nullptr)); }
  // ---- viewObject ----
  nobject* FreezeView() override { return Copy(); }
  // A graph prints as a picture the target renders.
  void Print(PrintTarget* target) override {
    if (target) target->PrintPicture(*this);
  }

  // ---- GraphObject side ----
  int GetKind() const override { return kKindGraph; }
  void Draw() override;
  DeviceRect GetDeviceRect() const override { return frameRect; }
  DeviceRect GetBoundsRect(bool inflate) const override;
  double GetScaleX() const override { return 100 * scaleX; }
  double GetScaleY() const override { return 100 * scaleX; }
  int GetResolution() const override { return vir100; }
  bool IsSubObject() const override;
  bool HasHoverText() const override { return !IsMultiple(); }
  void GetExtent(int* left, int* top, int* right, int* bottom, bool skipLegend, bool margin, bool includeTexts,
                 int* marginOut) override;
  GraphObject* Clone(GraphObject* newParent) const override;

  // ---- GraphDrawContext ----
  GraphDC* Device() const override { return device; }
  double ScaleX() const override { return 100 * scaleX; }
  double ScaleY() const override { return 100 * scaleY; }
  float YRatio() const override { return scaleY == 0 ? 1.0f : static_cast<float>(scaleX / scaleY); }
  bool ColourSetting() const override { return attributes_->frame.attr & kFrameColour; }
  double HolderFrameHeight() const override;
  bool IsPanelOfMultipleGraph() const override;
  std::uint32_t BoxColour() const override { return attributes_->frame.boxColor; }
  int LineSmooth() const override { return attributes_->lineSmooth; }
  int SolidLines() const override { return attributes_->frame.solidLines; }
  int PatternLines() const override { return attributes_->frame.patternLines; }

  // ---- type words and layers ----
  std::uint64_t& TypeWordAt(int k) { return attributes_->TypeWord(k); }
  std::uint64_t TypeWordAt(int k) const { return attributes_->TypeWord(k); }
  bool IsMultiple() const { return TypeWordAt(0) & 0x1000000000ULL; }
  bool IsMixed() const { return TypeWordAt(0) & 0x1000; }
  bool HasType(std::uint64_t code) const;
  int LayerCount() const { return static_cast<int>(layers_.size()); }
  GraphLayer* Layer(int i) const { return i >= 0 && i < LayerCount() ? layers_[i].get() : nullptr; }
  GraphLayer* NewLayer(std::uint64_t typeWord, int position);
  GraphLayer* InsertLayer(std::unique_ptr<GraphLayer> layer, std::uint64_t typeWord, int position);
  // A mixed graph's layers over one data set: the first series (two for bands) with the graph's
  // kind, the others as lines.
  GraphLayer* AddMixedLayers(const GraphData& data);
  // One layer per entry of the mixed information already set, each over the whole data set.
  GraphLayer* AddLayersOfMixedInfo(const GraphData& data);
  // Appends an overlay layer (fitted curve, ellipse, angled line) over the data layers.
  GraphLayer* AddFunctionLayer(std::unique_ptr<GraphLayer> layer);
  // Makes a layer of the type word from the data; an element list, when given, is copied into it.
  GraphLayer* AddDataLayers(const GraphData& data, const std::vector<int>* elements = nullptr);
  // A seasonal layer of one series (type word bits 24-27: 3 stacked by season with the season
  // means, 4 one line per season); errors 1119 (frequency) and 1124 (fewer than two years).
  GraphLayer* AddSeasonalLayers(std::uint64_t typeWord, const std::vector<double>& values, const vsample& sample,
                                const std::string& name);
  // Renumbers the layers and recomputes their running offsets and the graph's counts.
  void RecountLayers();
  void BindElementStyles();
  // Resets styles by layer kind and the legend placement of the graph kind.
  void InitElementDefaults(bool scaleFlag, bool legendFlag);
  GrSeries* GetElement(int n) const;

  // ---- attributes and element styles ----
  GrAttributes* GetAttributes() const { return attributes_.get(); }
  // Replaces the attribute object (the graph owns it).
  void SetAttributes(std::unique_ptr<GrAttributes> attributes);
  GrAxisAttr& GetAxis(int axis) { return attributes_->axes[axis & 3]; }
  const GrAxisAttr& GetAxis(int axis) const { return attributes_->axes[axis & 3]; }
  void SetElemStyle(int n, std::uint32_t colour, int pattern, double width, int symbol, int size, int alpha) {
    attributes_->SetElemStyle(n, colour, pattern, width, symbol, size, alpha);
  }
  void SetElemLineColor(int n, std::uint32_t colour, int alpha) { attributes_->SetElemColor(n, colour, alpha, false); }
  void SetElemFillColor(int n, std::uint32_t colour, int alpha) { attributes_->SetElemColor(n, colour, alpha, true); }
  void SetElemPattern(int n, int p) { attributes_->SetElemPattern(n, p, p == -1); }
  void SetElemWidth(int n, int index) { attributes_->SetElemWidth(n, index); }
  void SetElemSymbol(int n, int s) { attributes_->SetElemSymbol(n, s, s == -1); }
  void SetElemSymbolSize(int n, int size) { attributes_->SetElemSymbolSize(n, size); }
  void SetElemLineShown(int n, bool shown) { attributes_->SetElemLineShown(n, shown); }
  void SetElemSymbolShown(int n, bool shown) { attributes_->SetElemSymbolShown(n, shown); }
  void ApplyPresetStyle(int n, int k) { attributes_->ApplyPresetStyle(n, k); }
  void ApplyPresetFillStyle(int n, int k) { attributes_->ApplyPresetFillStyle(n, k); }
  std::uint32_t GetElemColor(int n) { return attributes_->GetElemColor(n); }
  std::uint32_t GetElemFillColor(int n) { return attributes_->GetElemFillColor(n); }
  void SetElemLegend(int n, const std::string& text);
  // Copies the categories of mask (0: everything of the ordinary categories) from source; the
  // panels of a multiple graph take the objects chained behind source in turn.
  void ApplyAttributes(const GrAttributes& source, std::uint64_t mask);
  int PrimarySeriesCount() const;
  int SecondarySeriesCount() const { return 0; }
  bool UsesColourNow() const;

  // ---- titles, texts, lines ----
  GrTextObject* SetTitle(const std::string& text, int boxSize, int flag);
  GrTextObject* AddText(const std::string& text, const std::string& position, double fontSize, int boxSize,
                        int tabStop, int flag);
  GrTextObject* AddTextAt(const std::string& text, int atX, int atY, double fontSize, int boxSize, int tabStop,
                          int flag);
  ShadeLineObj* AddLineObj(int axis, double position, std::uint32_t colour, int pattern, float width);
  ShadeLineObj* AddShadeObj(int axis, double from, double to, std::uint32_t colour);
  GrTextObject* TitleObject() const;
  // The position code of a text position word ("T" top, "B", "L", "R", "BL" ...; others top).
  static int TextPositionCode(const std::string& word);
  // Whether a text object stands at a position code, and deleting every such text.
  bool HasTextAt(int positionCode) const;
  void DeleteTextAt(int positionCode);
  Legend* GetLegend() const;

  // ---- layout and preparation (graph_layout.cpp) ----
  void Layout(int columns);
  int ChooseColumns(int* visibleOut);
  void DefaultSpacing(int* columns, int* hspace, int* vspace, bool innerEdges);
  void ArrangeObjects(int columns, int hspace, int vspace);
  void LayoutSquare(bool autoRanges);
  void LayoutLowerTriangle(bool autoRanges, int hspace, int vspace);
  void Prepare();
  void ComputeDeviceRect();
  void FitToDevice();
  void PackFreeObjects();
  void PlaceTitlesAndLegend();
  // The automatic axis titles of XY graphs: the legend texts of the single element on each side.
  void AutoAxisTitles(std::string* leftTitle, std::string* bottomTitle, int* leftElement, int* bottomElement);
  void MeasureExtent(int* width, int* height, bool margin);
  // How far the axis objects reach beyond the frame on a side (0 left, 1 right, 2 bottom, 3 top),
  // in graph units; the date axis counts on the left of a rotated graph and the bottom of an
  // upright one. 0 for a multiple graph.
  int AxisObjectsExtent(int side) const;
  // The graph's reach from its origin on a side: its axis objects, its own width (right) or
  // height (bottom), nested graphs in the side's place, and room for a text at the bottom.
  int SideExtent(int side) const;
  // The outer edge of a side relative to the graph: the frame edge moved out by the axis
  // objects, or for a multiple graph the bounding box of its sub-graphs with their axes.
  int OuterExtent(int side) const;
  double FrameWidthInches() const;
  double FrameHeightInches() const;
  double SizeFactor();
  // The text scale of the sub-graphs of a multiple graph, computed once for the root.
  double KeptSizeFactor();
  // Frame rectangle (which 0) or data rectangle (which 1), x and y exchanged when rotated.
  DeviceRect GetPlotRect(bool rotated, int which) const;
  const ObsAxis& GetObsAxis() const { return obsAxis; }
  void Invalidate();
  // The graph sample (computed when none is set).
  const vsample* GetGraphSample();
  void ComputeGraphSample();

  // ---- drawing (graph_draw.cpp) ----
  void PaintBackground();
  void DrawFrame();
  void DrawLayers();
  // The drawing passes over the child objects (behind, fills, ordinary, frame parts, program
  // objects), the axes, the layers and the frame, the objects on top and the user's objects;
  // false when a break stopped them.
  bool DrawPasses();
  bool CheckDrawInterrupt() const;
  // Prepares and draws the graph on a device whose rectangle is set (fits it to the device); the
  // graph keeps no pointer to the device afterwards.
  void Render(GraphDevice* dc);

  // The element under a device point: the layer (later layers first) and its hit. A tolerance
  // below 0 takes the click tolerance of a window: max(10, 4% of the data area's smaller side).
  bool FindElementAt(DevicePoint p, int tolerance, int* layer, LayerHit* hit) const;

  // ---- observation labels ----
  bool HasOwnObsLabels() const { return !obsLabels.empty(); }
  std::string ObsLabel(int obs) const;

  // ---- multiple graphs ----
  static Graph* GraphFromList(const std::vector<Graph*>& list);
  // One sub-graph per series (at most 900), titled by the series names when titleFlag is set; an
  // XY type shares series 0 as the X of every sub-graph.
  static Graph* MakeMultiple(std::uint64_t typeWord, const GraphData& data, const GrAttributes* templ, bool titleFlag);
  void CopyFrom(const Graph& source);
  void Clear();

  // ---- records (graph_records.cpp) ----
  void WriteFields(workIOFile& file, ObjEntry& entry);
  static Graph* ReadRecord(diskBuffer& buffer, workIOFile& file, GraphObject* parent);

  std::vector<std::string> obsLabels;
  int seriesCount = 0, usedSeriesCount = 0, lineCount = 0, fillCount = 0;
  DeviceRect frameRect, axisRect;
  double scaleX = 0, scaleY = 0;  // device units per graph unit
  int lineWidth = 1, lineWidth2 = 1;
  int prepared = 0;
  float extra1 = 1e-37f, extra2 = 1e-37f;
  std::int16_t multCols = -1, multHSpace = -1, multVSpace = -1, multLogicalCols = 1;
  double sizeFactor = -1.0;
  int axisMode = 0;
  int vir100 = 72;
  int axisSeries = -1;
  std::string liveSpec;
  std::vector<Graph*> zoomedSubGraphs;
  int zoomFocus = -1;
  ObsAxis obsAxis;
  bool legendsEdited = false;
  const GrAttributes* templateAttributes = nullptr;

 private:
  void InitCommon(std::uint64_t typeWord);
  void ReserveFixedPlaces();
  void DefaultMapAxes();
  std::vector<std::unique_ptr<GraphLayer>> layers_;
  std::unique_ptr<GrAttributes> attributes_;
  std::unique_ptr<vsample> ownedGraphSample_;
  const vsample* graphSample_ = nullptr;
};

// Line pattern keyword ("SOLID", "DASH1".."DASH10", "NONE" or a number 1-12) to its index;
// error 835 otherwise (-1).
int ParseLinePattern(const std::string& word, bool* none);
