#pragma once
// An area fill between two series of a line graph, drawn behind the lines.
#include <cstdint>
#include <string>

#include "output/graph/core/graph_object.h"

class FillObj : public GraphObject {
 public:
  static constexpr int kRecordType = 68;
  FillObj(GraphObject* parent, int firstSeries, int secondSeries);

  int GetKind() const override { return kKindFill; }
  void Layout() override;
  void Draw() override;
  GraphObject* Clone(GraphObject* newParent) const override;
  void Write(workIOFile& file, ObjEntry& entry) override;

  int firstSeries = 0, secondSeries = 0;
  std::int32_t fillColour = -1;  // -1: the first series' fill colour
  std::string displayName;
  int scale = 2;
  int isTime = 1;
  int valid = 0;
};
