#pragma once
// Layers of curves computed from a few numbers, drawn over the data of a scatter: a fitted
// regression curve, a confidence ellipse and a straight line at an angle. Their sample is an
// undated one of their own.
#include <vector>

#include "output/graph/attributes/gr_attributes.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/objects/graph_line.h"

class NoSmplLayer : public GraphLayer {
 public:
  explicit NoSmplLayer(Graph* graph);
  bool SharesGraphSample() const override { return false; }
  void CollectLegendEntries(std::vector<LegendEntry>& entries) const override;
  bool FindNearestPoint(DevicePoint, DevicePoint*, int*, int*, int*, TipRecord*) const override { return false; }
  bool HitTest(DevicePoint, int, LayerHit*) const override { return false; }
  void ApplyTypeStyles(bool allAxes) override;
  void GetDataRange(int, double*, double*, bool* allInt) const override {}
  void PrepareScaling() override;

 protected:
  // Attaches the layer with its element counts, then sets the drawing priority of overlays.
  void Place(int columns, int lines);
  // The scales of the graph's first layer's X series and of this layer's first series; false when
  // the first layer is not XY or has no X series. *rotated: the X series lies on a vertical axis.
  bool Scales(const GrAxisScale** xScale, const GrAxisScale** yScale, bool* rotated) const;
  // The pen of the layer's first line style, without symbols.
  std::unique_ptr<GraphPath> Pen() const;
};

// Regression transform codes.
inline constexpr int kTransformLog = 1, kTransformReciprocal = 2, kTransformPower = 3, kTransformBoxCox = 4;

class XYLineLayer final : public NoSmplLayer {
 public:
  static constexpr int kRecordType = 83;
  XYLineLayer(Graph* graph, std::vector<double> coefficients, int xTransform, int yTransform, double xParam,
              double yParam);
  int RecordType() const override { return kRecordType; }
  void Draw() override;
  void AssignAxes(int first, int count) override;
  void CountElements(int index) override;
  std::unique_ptr<GraphLayer> CopyToGraph(Graph* target) const override;
  void WriteExtraFields(diskBuffer& out) override;
  void ReadExtraFields(diskBuffer& in) override;
  int ExtraRecordBytes() const override { return 21 + 8 * static_cast<int>(coefficients.size()); }

  // The curve's value at x; NA where a transform is undefined.
  double CurveValue(double x) const;

  std::vector<double> coefficients;
  double xParam = 0, yParam = 0;
  int xTransform = 0, yTransform = 0;
  int indent = 0;
};

class XYEllipseLayer final : public NoSmplLayer {
 public:
  static constexpr int kRecordType = 82;
  // The p-probability ellipse of the 2x2 covariance [[a, b], [b, c]] with d degrees of freedom
  // (chi-square scale when d is not in (0, 100000)).
  XYEllipseLayer(Graph* graph, double x, double y, double a, double b, double c, double p, double d, bool autoAxis);
  int RecordType() const override { return kRecordType; }
  void Draw() override;
  void AssignAxes(int first, int count) override;
  void CountElements(int index) override;
  void GetDataRange(int axis, double* low, double* high, bool* allInt) const override;
  std::unique_ptr<GraphLayer> CopyToGraph(Graph* target) const override;
  void WriteExtraFields(diskBuffer& out) override;
  void ReadExtraFields(diskBuffer& in) override;
  int ExtraRecordBytes() const override { return 41; }

  void UpdateAxes();
  // (x + cos t a1 + sin t a2, y + cos t b1 + sin t b2)
  void PointAt(double t, double* px, double* py) const;

  double x = 0, y = 0, width = 0, height = 0, angle = 0;
  int autoAxis = 0;
  double a1 = 0, a2 = 0, b1 = 0, b2 = 0;

 private:
  explicit XYEllipseLayer(Graph* graph);
};

class XYAngleLineLayer final : public NoSmplLayer {
 public:
  static constexpr int kRecordType = 84;
  XYAngleLineLayer(Graph* graph, double x, double y, double angle);
  int RecordType() const override { return kRecordType; }
  void Draw() override;
  void AssignAxes(int first, int count) override;
  void CountElements(int index) override;
  std::unique_ptr<GraphLayer> CopyToGraph(Graph* target) const override;
  void WriteExtraFields(diskBuffer& out) override;
  void ReadExtraFields(diskBuffer& in) override;
  int ExtraRecordBytes() const override { return 25; }

  double x = 0, y = 0, angle = 0;
  int indent = 0;
};

// A function layer of a record type (82, 83, 84) ready for its record to be read; null otherwise.
std::unique_ptr<GraphLayer> MakeFunctionLayerForRecord(int recordType, Graph* graph);
