#pragma once
// The axis objects of a single graph and the service through which the graph model lays them out
// and draws them: numeric value scales at the left, right, bottom and top axes (DataScaleObject)
// and the calendar (observation) axis of time-series graphs (TimeScaleObject). Each object
// computes its scale when the graph is laid out, reports the room its ticks and labels need
// outside the frame, and draws ticks, labels, grid lines and the zero line.
#include <string>
#include <vector>

#include "output/graph/core/graph.h"
#include "output/graph/core/graph_object.h"
#include "output/graph/core/obs_slot_map.h"
#include "output/graph_commands/calendar_axis.h"
#include "output/graph_commands/numeric_axis_range.h"

class DataScaleObject : public GraphObject {
 public:
  DataScaleObject(GraphObject* parent, int axis);
  int GetKind() const override { return kKindDataScale; }
  void Layout() override;
  void Draw() override;
  const GrFont* GetFont() const override;
  std::uint32_t GetTextColor() const override;

  int Axis() const { return axis_; }
  const NumericAxisScale& Scale() const { return scale_; }
  NumericAxisScale& MutableScale() { return scale_; }
  const NumericAxisSettings& Settings() const { return settings_; }
  // Grid lines and the zero line behind the data (front false) or in front of it.
  void DrawGridPass(bool front);

 private:
  Graph* Owner() const;
  void ComputeScale();
  std::vector<double> VisibleTicks() const;

  int axis_;
  NumericAxisSettings settings_;
  NumericAxisScale scale_;
  int tickLength_ = 0;
  int labelGap_ = 0;
};

class TimeScaleObject : public GraphObject {
 public:
  explicit TimeScaleObject(GraphObject* parent);
  int GetKind() const override { return kKindTimeScale; }
  void Layout() override;
  void Draw() override;
  const GrFont* GetFont() const override;
  std::uint32_t GetTextColor() const override;

  const CalendarAxis& Calendar() const { return calendar_; }
  void DrawGridPass();

 private:
  Graph* Owner() const;
  bool Setup(CalendarAxisSetup* setup) const;
  void LayoutCalendar();
  // Ticks and level labels of the observation axis on the left side of a rotated graph.
  void DrawTurned(const std::vector<CalendarTick>& ticks, const std::vector<CalendarLabel>& labels, int style,
                  int longTick, int shortTick, int normalTick);

  CalendarAxis calendar_;
  // The slots used before the graph's observation axis is mapped (layout measures labels first).
  mutable ObsSlotMap unmappedSlots_;
  std::vector<std::string> obsLabels_;
  int rowHeight_ = 0;
  int labelColumn_ = 0;  // widest label, the width of one label column when rotated
  bool laidOut_ = false;
};

// The graph model's axis service: builds the axis objects, maps the axes onto the frame and runs
// their grid passes. Installed once at start-up.
class GraphAxes final : public GraphAxisService {
 public:
  void RebuildAxes(Graph& graph) override;
  void MapAxes(Graph& graph) override;
  void DrawAxisPass(Graph& graph, int pass) override;
};

// Installs the axis service for every graph of the program.
void install_graph_axes();
