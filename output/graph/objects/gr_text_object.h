#pragma once
// A text placed on a graph: titles, axis titles and free texts. It is positioned by a position
// code relative to the graph's frame (or at a user position), measured with its font and drawn
// one line per "\n"-separated part, its tab-separated fields in columns on the tab stops, inside
// an optional box filled and framed in the text's own colours.
#include <string>
#include <vector>

#include "output/graph/core/graph_object.h"

class GraphDC;

class GrTextObject : public GraphObject {
 public:
  // Position codes: 0 left, 1 right, 2 bottom, 3 top, 4 user position, 9-16 corners.
  static constexpr int kLeft = 0, kRight = 1, kBottom = 2, kTop = 3, kUser = 4;
  // Box sizes: none, a large box (margins all round), a small box (margins at the line ends).
  static constexpr int kNoBox = 0, kLargeBox = 1, kSmallBox = 2;

  explicit GrTextObject(GraphObject* parent);

  int GetKind() const override { return kKindText; }
  void Layout() override;
  void Draw() override;
  bool HasHoverText() const override { return true; }
  std::uint32_t GetTextColor() const override { return textColor; }
  GraphObject* Clone(GraphObject* newParent) const override;
  void Write(workIOFile& file, ObjEntry& entry) override;

  void SetText(const std::string& t) { text = t; }
  std::vector<std::string> Lines() const;

  std::string text;
  int positionCode = kUser;
  int justification = 0;  // 0 left, 1 right, 2 centred
  int boxSize = 0;
  int tabStop = 8;  // tab width in digit widths
  bool initAsTitle = false;
  bool vertical = false;  // drawn turned by 90 degrees (left axis titles)
  bool generated = false;  // an automatic axis title: rebuilt by layout, never stored
  std::uint32_t textColor = 0;
  std::uint32_t fillColor = 0xFFFFFF;  // box fill
  std::uint32_t frameColor = 0;        // box frame

  // The box margins (page units, whole device pixels) beside a text block whose lines are
  // lineHeight high: vertical above and below, horizontal left and right; extraGap widens the
  // distance to the frame. All 0 without a box.
  struct BoxMargins {
    int vertical = 0, horizontal = 0, extraGap = 0;
  };
  BoxMargins MarginsFor(int lineHeight, double sx, double sy) const;

 private:
  // The lines split at their tabs, each column's start and each line's width, in device units.
  struct TabLayout {
    std::vector<std::vector<std::string>> fields;
    std::vector<int> columnStart;
    std::vector<int> lineWidth;
  };
  TabLayout LayOutTabs(GraphDC& dc) const;
  // Measured size in page units of the text block.
  void Measure(int* width, int* height, int* lineHeight);
};
