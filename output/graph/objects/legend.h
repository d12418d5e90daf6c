#pragma once
// The legend of a single graph (fixed place 7): the entries of every layer with a line sample or
// a fill box and the element's legend text, in columns, placed by the legend settings.
#include <vector>

#include "output/graph/core/graph_object.h"
#include "output/graph/layers/graph_layer.h"

class Legend : public GraphObject {
 public:
  static constexpr int kMaxEntries = 128;
  static constexpr int kMaxColumns = 5;

  explicit Legend(GraphObject* parent);

  int GetKind() const override { return kKindLegend; }
  void UserDelete(GraphObject** result) override;
  void Layout() override { LayoutAndDraw(false); }
  void Draw() override;
  void Rescale(int newResolution) override;
  void OnUserMoved() override;
  std::uint32_t GetTextColor() const override;
  const GrFont* GetFont() const override;
  GraphObject* Clone(GraphObject* newParent) const override;

  // The entries of all layers of the graph, in legend order.
  std::vector<LegendEntry> CollectEntries() const;
  // Column count by the automatic rule for entries with these text lengths.
  static int AutoColumns(const std::vector<int>& textLengths);

  int rows = 0;
  int columns = 1;
  int sampleWidth = 0;
  int colWidths[kMaxColumns] = {};
  int rowHeight = 0;

 private:
  void LayoutAndDraw(bool draw);
  void StorePosition();
};
