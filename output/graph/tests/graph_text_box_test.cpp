// Text boxes: the margins of large and small boxes, and the box drawn filled and framed in the
// text's own colours around its lines.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "output/graph/objects/gr_text_object.h"
#include "output/graph/tests/graph_fixture.h"

namespace {

TEST(TextBox, MarginsBySizeAndTurn) {
  const struct {
    int box;
    bool vertical;
    double scale;  // device units per page unit; 0 leaves the margins unsnapped
    int v, h, gap;
  } cases[] = {
      // A 16-point line (1600 units): a large box adds 3 points plus a sixteenth of the line
      // above and below, 3 points plus a quarter beside it, and moves a quarter of the former out.
      {GrTextObject::kLargeBox, false, 0, 400, 700, 100},
      {GrTextObject::kLargeBox, true, 0, 700, 400, 100},
      {GrTextObject::kSmallBox, false, 0, 0, 300, 0},
      {GrTextObject::kSmallBox, true, 0, 300, 0, 0},
      {GrTextObject::kNoBox, false, 0, 0, 0, 0},
      // Whole pixels at 0.013 a unit: 400 units are 5.2 pixels, kept as 5 (385 units); 700 are
      // 9.1, kept as 9 (692 units).
      {GrTextObject::kLargeBox, false, 0.013, 385, 692, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "box " << c.box << (c.vertical ? " turned" : "") << " scale " << c.scale);
    GrTextObject text(nullptr);
    text.boxSize = c.box;
    text.vertical = c.vertical;
    const GrTextObject::BoxMargins m = text.MarginsFor(1600, c.scale, c.scale);
    EXPECT_EQ(m.vertical, c.v);
    EXPECT_EQ(m.horizontal, c.h);
    EXPECT_EQ(m.extraGap, c.gap);
  }
}

struct Polygon {
  int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
};

Polygon PolygonOf(const std::string& line) {
  Polygon p;
  std::istringstream in(line.substr(line.find("evenodd") + 8));
  int x = 0, y = 0;
  char comma = 0;
  while (in >> x >> comma >> y) {
    p.left = std::min(p.left, x);
    p.right = std::max(p.right, x);
    p.top = std::min(p.top, y);
    p.bottom = std::max(p.bottom, y);
  }
  return p;
}

// The drawing of a boxed text: the box in the fill colour under a pen of the frame colour, and
// the text inside it at the box margins (the recording's characters are 0.6 of the size wide and
// its lines as high as the size).
TEST(TextBox, DrawnFilledAndFramedAroundItsLines) {
  for (int box : {GrTextObject::kLargeBox, GrTextObject::kSmallBox}) {
    SCOPED_TRACE(box);
    RecordedGraph g(kTypeLine);
    g.Add({Column({1, 3, 2})}, {"A"});
    g.graph->GetAttributes()->legend.attr = 0;
    GrTextObject* t = g.graph->AddText("Boxed note", "B", 0, box, 0, 1);
    ASSERT_NE(t, nullptr);
    t->fillColor = 0x00FFFF;   // yellow
    t->frameColor = 0xFF0000;  // blue
    const std::string drawn = g.Draw();
    std::istringstream in(drawn);
    std::string line, pen, brush, size;
    Polygon boxDrawn;
    bool found = false;
    int textX = 0, textY = 0;
    double fontSize = 0;
    for (std::string l; std::getline(in, l);) {
      if (l.rfind("pen ", 0) == 0) pen = l.substr(4, 7);
      if (l.rfind("brush ", 0) == 0) brush = l.substr(6);
      if (l.rfind("font ", 0) == 0) fontSize = std::stod(l.substr(l.rfind(' ') + 1));
      if (l.rfind("polygon ", 0) == 0 && brush == "#ffff00") {
        EXPECT_EQ(pen, "#0000ff");
        boxDrawn = PolygonOf(l);
        found = true;
      }
      if (l.rfind("text ", 0) == 0 && l.find("\"Boxed note\"") != std::string::npos) {
        std::istringstream f(l.substr(5));
        f >> textX >> textY;
        EXPECT_TRUE(found) << "the text is drawn over its box";
        break;
      }
    }
    ASSERT_TRUE(found) << drawn;
    const double sx = g.graph->scaleX, sy = g.graph->scaleY;
    const double lineUnits = fontSize / sy;
    const double across = box == GrTextObject::kLargeBox ? (300 + lineUnits / 4) * sx : 300 * sx;
    const double above = box == GrTextObject::kLargeBox ? (300 + lineUnits / 16) * sy : 50 * sy;
    const double width = 0.6 * fontSize * 10;
    EXPECT_NEAR(textX - boxDrawn.left, across, 1.5);
    EXPECT_NEAR(boxDrawn.right - (textX + width), across, 2.5);
    EXPECT_NEAR(textY - boxDrawn.top, above, 1.5);
    EXPECT_NEAR(boxDrawn.bottom - (textY + fontSize), box == GrTextObject::kLargeBox ? above : -50 * sy, 2.5);
  }
}

}  // namespace
