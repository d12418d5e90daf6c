#pragma once
// A reference line or a shaded band across the plot area, tied to values of a value axis or to
// observations of the observation axis rather than to page positions.
#include <cstdint>
#include <string>

#include "output/graph/core/graph_object.h"

class ShadeLineObj : public GraphObject {
 public:
  // A line (isLine) or shade from low to high on the axis (0 left, 1 right, 2 bottom, 3 top).
  ShadeLineObj(GraphObject* parent, int axis, double low, double high, bool isLine);

  int GetKind() const override { return kKindShadeLine; }
  void Layout() override;
  void Draw() override;
  GraphObject* Clone(GraphObject* newParent) const override;
  void Write(workIOFile& file, ObjEntry& entry) override;

  // Sets the positions from command text; error 841 for a non-number on a value axis.
  bool SetPositions(const std::string& lowText, const std::string& highText);
  // ".draw(line, left, ...) positions" — the command that recreates the object.
  std::string CommandText(const std::string& positionsText) const;
  bool IsLine() const { return objectType == 1; }

  double low = 0, high = 0;
  int objectType = 1;  // 1 line, 0 shade
  int typeSpec = 1;
  int scale = 2;
  int isTime = 0;
  std::uint32_t colour = 0;  // line colour for lines, shade colour for shades
  int pattern = 0;
  float width = 0.5f;        // points
  int valid = 0;

 private:
  // Device interval along the object's axis, clamped into the frame; false when not drawable.
  bool Span(int* from, int* to, bool* horizontal) const;
  bool BarLike() const;
};
