#pragma once
// One data layer of a graph: a set of plotted series over one sample, drawn in the way its type
// word chooses (lines, bars, areas, spikes, pies, XY forms, high-low and error bars).
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/workfile/sample/calendar_base.h"
#include "output/graph/layers/layer_type_codes.h"
#include "output/graph/objects/graph_bar.h"
#include "output/graph/records/gr_series.h"

class Graph;
class GraphDC;
class GrElemStyle;
class diskBuffer;

// The data a layer is bound to: one column per series over the rows of the sample (NA as dNA).
struct GraphData {
  std::vector<std::vector<double>> columns;
  std::vector<std::string> names;  // legend names, by column
  // Observations; when absent the layer gets an undated sample over the rows.
  const vsample* sample = nullptr;
  // Which observations of the sample are in (non-zero), one per row; empty: all of them. Values
  // of excluded rows are not drawn; the sample-break mode decides the room they take.
  std::vector<std::uint8_t> included;
  // Labels of the observations (used for undated samples and categorical axes), optional.
  std::vector<std::string> obsLabels;
};

// What the graph window hands to the nearest-point search; the search fills it.
struct TipRecord {
  std::string text, first, second;
  int firstAxis = 6, secondAxis = 6;
};

// One legend entry a layer contributes.
struct LegendEntry {
  std::string text;
  int kind = 0;      // 0 line (with symbol), 1 fill box, 2 symbol only
  int element = 0;   // graph element number (style index)
};

// A hit on a layer element.
struct LayerHit {
  int series = -1;   // series index in the layer
  int obs = -1;      // observation (row), -1 for a hit on the whole series
};

class GraphLayer {
 public:
  static constexpr int kRecordType = 80;
  static constexpr int kMaxSeries = 300;
  static constexpr int kBreakCheckEvery = 402;

  GraphLayer(Graph* graph, int drawPriority);
  virtual ~GraphLayer();
  GraphLayer(const GraphLayer&) = delete;
  GraphLayer& operator=(const GraphLayer&) = delete;

  virtual int RecordType() const { return kRecordType; }
  virtual void Draw();
  virtual double SeriesMin(int i) const;
  virtual double SeriesMax(int i) const;
  // Gives each series an axis by the layer kind and counts the series on each axis record.
  virtual void AssignAxes(int first, int count);
  // Widens [low, high] to hold every drawn series on the axis; clears *allInt for fractional data.
  virtual void GetDataRange(int axis, double* low, double* high, bool* allInt) const;
  virtual void PrepareScaling();
  virtual void SetScaleSelect(int i, int v);
  virtual void CollectLegendEntries(std::vector<LegendEntry>& entries) const;
  virtual void CountElements(int index);
  virtual bool HasData() const;
  virtual std::unique_ptr<GraphLayer> CopyToGraph(Graph* target) const;
  virtual void ApplyTypeStyles(bool allAxes);
  virtual void BindToGraph(Graph* target, int index);
  virtual bool SharesGraphSample() const { return true; }
  // Nearest data point to a device point within the distance (in/out); fills the tip.
  virtual bool FindNearestPoint(DevicePoint cursor, DevicePoint* point, int* obs, int* series, int* distance,
                                TipRecord* tip) const;
  // The element under a device point (tolerance in device units).
  virtual bool HitTest(DevicePoint p, int tolerance, LayerHit* hit) const;

  // ---- type word and elements ----
  std::uint64_t& TypeWord();
  std::uint64_t TypeWord() const;
  void SetTypeWord(std::uint64_t word) { TypeWord() = word; }
  bool HasType(std::uint64_t code) const;
  std::uint64_t Code() const { return TypeCodeOf(TypeWord()); }
  int ElementCount() const { return elementList.empty() ? count : static_cast<int>(elementList.size()); }
  int ElementAt(int i) const;
  int FirstElement() const { return ElementAt(0); }
  int LastElement() const;
  int AxisOf(int i) const;
  int ScaleSelectOf(int i) const;
  int FindXElement() const;
  // A series that sizes bubbles (the last one, or the third of each triple) and is not plotted.
  bool IsBubbleWeight(int series) const;
  GrElemStyle* StyleOf(int series) const;
  // The graph element (style index) of a series: its running number, or in a mixed graph, whose
  // layers share one data set, its position in the data.
  int StyleIndex(int series) const;
  // Whether observation t is absent through the observation filter.
  bool Filtered(int t) const;

  // ---- building ----
  void AttachToGraph();
  // Fills the layer from data over its sample: columns, rows, series, legend names.
  void BindData(const GraphData& data);
  void SetSample(std::unique_ptr<vsample> sample);
  std::vector<std::string>& CreateLocalObsLabels();
  std::string LegendText(int i) const;
  // The label drawn beside point t: the layer's own observation labels, the graph's, or the
  // observation label of the layer's sample.
  std::string PointLabel(int t) const;
  void SetLegendText(int i, const std::string& text, int flag);
  void SetElemLineColor(int i, std::uint32_t colour);
  void SetElemLinePattern(int i, int p);
  void SetElemSymbol(int i, int s);
  void SetElemSymbolSize(int i, int s);
  void SetElemLineShown(int i, bool shown);
  void SetElemSymbolShown(int i, bool shown);

  // Draws only one series highlighted (the selection colour).
  void DrawHighlighted(int series, GraphDC* device);

  // ---- records (graph_records.cpp) ----
  void WriteRecord(workIOFile& file, ObjEntry& entry);
  bool ReadRecord(diskBuffer& buffer, workIOFile& file);
  // The fields the layer kinds with extra geometry append, and their binary size bound.
  virtual void WriteExtraFields(diskBuffer& out) {}
  virtual void ReadExtraFields(diskBuffer& in) {}
  virtual int ExtraRecordBytes() const { return 0; }

  Graph* graph = nullptr;
  int columns = 0;
  int count = 0;
  int rows = 0;
  std::unique_ptr<vsample> sample;
  std::unique_ptr<vsample> obsFilter;
  int filterOffset = 0;
  std::vector<std::unique_ptr<GrSeries>> series;
  std::unique_ptr<std::vector<std::string>> localObsLabels;
  int level = 0;
  int drawPriority = 5;
  int firstSeries = 0;
  std::vector<int> elementList;
  int lines = 0, firstLine = 0;
  int fills = 0, firstFill = 0;
  int usedSeries = 0;
  int option = 0;
  AreaPolygon areaPolygon;

  // While a highlighted series is drawn: its index and the device, else -1.
  int highlightSeries = -1;

  // The pies a pie layer draws: its observations inside the filter.
  int PieCount() const;

 protected:
  // Per-kind drawing and hit testing (layer_draw_*.cpp). Lines are drawn from element position
  // `from` on (an area band draws its odd last series as a line).
  void DrawLines(int only, int from = 0);
  // Lines whose points stand at the calendar position of each observation on the graph's date
  // axis (layers of series on their own calendars, variant 0x20).
  void DrawTimeLines(int only);
  void DrawBars(int only);
  void DrawSpikes(int only);
  void DrawAreas(int only);
  void DrawPies(int only);
  void DrawXY(int only);
  void DrawXYPairs(int only);
  void DrawXYBars();
  void DrawHighLow();
  void DrawErrorBars(bool xyForm);
  bool BreakRequested(int obs) const;
  // Value labels of bars ("fill attr" 0x100 above the bars first, 0x200 in the bars first).
  struct BarLabels {
    bool on = false;
    bool outsideFirst = false;
    int height = 0;
    std::uint32_t outsideColour = 0;
    double unitsPerPoint = 1;
  };
  BarLabels PrepareBarLabels(double barWidth);
  // Coordinates are logical (positions, values); rotated draws the label in the swapped frame.
  void DrawBarLabel(const BarLabels& labels, double value, int x1, int x2, int base, int end, const GraphBar& bar,
                    const DeviceRect& data, bool rotated);
  void ReportFallback(std::uint64_t word, const char* message);
};

// The selection colour of a highlighted series, RGB(102, 153, 255).
inline constexpr std::uint32_t kHighlightColour = 0xFF9966;

// A graph asks to be laid out rotated when its type word has the rotate bit and every visible
// layer is of a kind that can be drawn turned (bars, stacked bars, high-low and error bars).
bool GraphRotationRequested(const Graph& graph);
// The graph is drawn rotated: its first layer is not XY and that layer's first series lies on
// the bottom or top axis, so observations run down the vertical axis.
bool GraphIsXYType(const Graph& graph);
