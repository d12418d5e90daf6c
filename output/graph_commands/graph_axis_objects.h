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
#include "output/graph_commands/axis_label_geometry.h"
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
  struct Tick {
    double value = 0;
    int position = 0;
  };
  Graph* Owner() const;
  void ComputeScale();
  // Degrees of the working label angle.
  int LabelDegrees() const;
  // The major ticks (at most 64) that lie within the frame widened by one unit, in increasing
  // order of value.
  std::vector<Tick> CollectTicks() const;

  int axis_;
  NumericAxisSettings settings_;
  NumericAxisScale scale_;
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
  // The axis record of the observation axis: the bottom one, the left one on a rotated graph.
  const GrAxisAttr& Record() const;
  // mapped: the observations stand where the graph's observation axis puts them, else they are
  // spread over the frame at the graph's origin.
  bool Setup(CalendarAxisSetup* setup, bool mapped) const;
  void LayoutCalendar(bool mapped);
  // The frame at the graph's origin on the device, for measuring before the frame is placed.
  DeviceRect LayoutFrame() const;
  // Room across the axis that a label of a row takes at the row's angle (device units).
  int RowRoom(const std::string& text, int row) const;

  CalendarAxis calendar_;
  // The slots used before the graph's observation axis is mapped (layout measures labels first).
  mutable ObsSlotMap unmappedSlots_;
  int rowHeight_ = 0;
  bool laidOut_ = false;
};

// The graph model's axis service: builds the axis objects, maps the axes onto the frame and runs
// their grid passes. Installed once at start-up.
class GraphAxes final : public GraphAxisService {
 public:
  void RebuildAxes(Graph& graph) override;
  void MapAxes(Graph& graph) override;
  void DrawAxisPass(Graph& graph, int pass) override;
  bool AxisMember(Graph& graph, MemberResult& result, const vstring& argument, int code) override;
};

// Installs the axis service for every graph of the program.
void install_graph_axes();
