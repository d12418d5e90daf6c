// Texts and legends placed beyond the frame stay clear of the axis labels at every angle: each
// lies wholly beyond every label on its side, as the labels are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "output/graph/objects/gr_text_object.h"
#include "output/graph/tests/graph_fixture.h"
#include "output/graph_commands/graph_axis_objects.h"
#include "output/graph_commands/graph_export.h"
#include "output/graph_commands/tests/axis_test_support.h"

namespace {

// The device box of a recorded text at its angle (characters 0.6 of the size wide, lines the
// size high, turned about the text origin).
struct Box {
  // Device coordinates, y growing downwards, so top is the smaller number.
  double left, top, right, bottom;
};

// Finds the four corners of the turned text and takes the upright box around them. NOTEB at size
// 10, angle 90 and origin 100,200 has w = 30 and h = 10; it climbs from its origin, giving the box
// 100,170 - 110,200.
Box box_of(const TextCall& t) {
  const double a = t.angle * std::numbers::pi / 180, w = 0.6 * t.size * t.text.size(), h = t.size;
  // The sine is negated for dy because y grows downwards: a positive angle must raise the end of
  // the text. (dx, dy) runs along the text and (nx, ny) from the top of the line to its bottom.
  const double dx = std::cos(a), dy = -std::sin(a), nx = std::sin(a), ny = std::cos(a);
  // Adding 0.0 turns the integer origin into a double, as a braced list of doubles accepts no
  // integer variable.
  const double xs[] = {0.0 + t.x, t.x + w * dx, t.x + h * nx, t.x + w * dx + h * nx};
  const double ys[] = {0.0 + t.y, t.y + w * dy, t.y + h * ny, t.y + w * dy + h * ny};
  return {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
          *std::max_element(ys, ys + 4)};
}

// One digit anywhere is enough, so signs and separators do no harm. The placed texts and series
// names must therefore contain no digits, or they would be counted as axis labels.
bool is_number(const std::string& s) { return !s.empty() && s.find_first_of("0123456789") != std::string::npos; }

// Whether a placed box lies wholly beyond a label's box on a side of the frame.
bool beyond(const Box& placed, const Box& label, int side) {
  // Boxes that only share an edge still count as clear.
  switch (side) {
    case kAxisLeft: return placed.right <= label.left;
    case kAxisRight: return placed.left >= label.right;
    case kAxisBottom: return placed.top >= label.bottom;
    default: return placed.bottom <= label.top;
  }
}

// The side of the frame a label lies beyond (labels of value axes never touch the frame).
int side_of(const Box& b, const DeviceRect& f) {
  // Left and right are tried first, so a label off a corner belongs to the vertical side. Whatever
  // is neither left, right nor below counts as top, even a box overlapping the frame.
  if (b.right < f.left) return kAxisLeft;
  if (b.left > f.right) return kAxisRight;
  if (b.top > f.bottom) return kAxisBottom;
  return kAxisTop;
}

// A text added by position, and the side of the frame it lies on.
struct PlacedText {
  // The text doubles as the key that finds its box in the recording, so it must be unique and free
  // of digits.
  const char* position;
  const char* text;
  int side;
};

std::string describe(const Box& placed, const Box& label) {
  std::ostringstream s;
  s << "placed box " << placed.left << "," << placed.top << " - " << placed.right << "," << placed.bottom
    << " meets a label at " << label.left << "," << label.top << " - " << label.right << "," << label.bottom;
  return s.str();
}

TEST(PlacedObjects, ClearAngledAxisLabelsOnEverySide) {
  // The legend is tried at each outer position.
  const PlacedText texts[] = {{"B", "NOTEB", kAxisBottom}, {"BL", "NOTEBL", kAxisBottom}, {"BR", "NOTEBR", kAxisBottom},
               {"L", "NOTEL", kAxisLeft},   {"R", "NOTER", kAxisRight},    {"T", "NOTET", kAxisTop},
               {"TL", "NOTETL", kAxisTop}};
  const struct {
    int posType, side;
  } legends[] = {{0, kAxisBottom}, {1, kAxisBottom}, {2, kAxisBottom}, {3, kAxisLeft}, {4, kAxisRight},
                 {6, kAxisTop}};
  // Labels stand on two sides at a time, so both arrangements are needed for each side to be
  // tested against real labels.
  for (bool topRight : {false, true}) {
    for (int code : {4, 1, 10, 13, 7}) {
      for (const auto& legend : legends) {
        SCOPED_TRACE(testing::Message() << "code " << code << (topRight ? " top/right" : " bottom/left")
                                        << " legend " << legend.posType);
        RecordedGraph g(kTypeScatter);
        install_graph_axes();
        g.Add({Column({0, 200, 400, 600, 800, 1000}), Column({0, 3, 1, 8, 5, 10}), Column({1, 2, 3, 4, 5, 6})},
              {"XSERIES", "YSERIES", "ZSERIES"});
        GrAttributes& a = *g.graph->GetAttributes();
        // The first column gives the horizontal scale; the other two share the right one, leaving
        // no labels at the bottom or left.
        if (topRight) {
          a.GetElem(0, true)->scaleSelect = kAxisTop;
          a.GetElem(1, true)->scaleSelect = kAxisRight;
          a.GetElem(2, true)->scaleSelect = kAxisRight;
        }
        for (int side : {kAxisLeft, kAxisRight, kAxisBottom, kAxisTop})
          a.axes[side].angleSpec = static_cast<std::uint8_t>(code);
        a.legend.attr |= kLegendShown;
        a.legend.posType = static_cast<std::uint8_t>(legend.posType);
        for (const auto& t : texts) g.graph->AddText(t.text, t.position, 0, 0, 0, 1);
        const std::string drawn = g.Draw();
        const DeviceRect frame = g.graph->frameRect;
        // Indexed by the axis side constants, which must stay within 0 to 3.
        std::vector<Box> labels[4];
        std::vector<std::pair<Box, int>> placed;
        for (const TextCall& t : recorded_texts(drawn)) {
          const Box b = box_of(t);
          if (is_number(t.text)) {
            labels[side_of(b, frame)].push_back(b);
            continue;
          }
          for (const auto& text : texts)
            if (t.text == text.text) placed.emplace_back(b, text.side);
          // Legend entries are recorded as plain texts with the series names, so they are
          // recognised by name and take the side of the legend position being tried.
          if (t.text == "YSERIES" || t.text == "ZSERIES") placed.emplace_back(b, legend.side);
        }
        // Without enough labels the comparisons below would pass with nothing compared.
        EXPECT_GE(labels[topRight ? kAxisTop : kAxisBottom].size(), 3u);
        EXPECT_GE(labels[topRight ? kAxisRight : kAxisLeft].size(), 3u);
        // Seven texts and two legend entries make nine boxes at least; a missing one would
        // otherwise go unnoticed.
        EXPECT_GE(placed.size(), std::size(texts) + 2) << drawn;
        for (const auto& [b, side] : placed) {
          // A side without labels has an empty list, so its texts pass here and are tested in the
          // other arrangement.
          for (const Box& label : labels[side]) {
            EXPECT_TRUE(beyond(b, label, side)) << describe(b, label);
          }
        }
        // Pictures for viewing by eye, written only when the variable is set. The name carries all
        // three loop values, as in placed_bl_4_legend0.png, so no case overwrites another.
        if (const char* dir = std::getenv("TABRIX_PLACED_PNG_DIR")) {
          const std::string name = std::string(dir) + "/placed_" + (topRight ? "tr_" : "bl_") + std::to_string(code) +
                                   "_legend" + std::to_string(legend.posType) + ".png";
          EXPECT_TRUE(export_graph(*g.graph, name, GraphFileType::Png, GraphExportOptions{}));
        }
      }
    }
  }
}

// On a multiple graph the texts beyond the panels meet none of the panels' axis labels.
TEST(PlacedObjects, TextsOfAMultipleGraphClearThePanelLabels) {
  const PlacedText texts[] = {{"B", "NOTEB", kAxisBottom}, {"L", "NOTEL", kAxisLeft}, {"R", "NOTER", kAxisRight},
               {"T", "NOTET", kAxisTop}};
  for (int code : {4, 1, 7}) {
    SCOPED_TRACE(testing::Message() << "code " << code);
    RecordedGraph view(kTypeLine);
    install_graph_axes();
    GraphData data;
    data.columns = {Column({100, 2000, 300}), Column({3000, 100, 2000}), Column({1, 2, 3}), Column({5, 1, 2})};
    data.names = {"A", "B", "C", "D"};
    view.graph.reset(Graph::MakeMultiple(kTypeLine, data, nullptr, true));
    ASSERT_NE(view.graph, nullptr);
    // The labels belong to the panels, so the angle is set in each panel's own attributes;
    // children that are not graphs are passed over.
    for (GraphObject* c : view.graph->children)
      if (Graph* panel = GraphObject::AsGraph(c))
        for (int side : {kAxisLeft, kAxisBottom}) panel->GetAttributes()->axes[side].angleSpec = static_cast<std::uint8_t>(code);
    // Added to the outer graph, so they are placed around the panels as a group.
    for (const auto& t : texts) view.graph->AddText(t.text, t.position, 0, 0, 0, 1);
    const std::string drawn = view.Draw();
    std::vector<Box> labels;
    std::vector<std::pair<Box, int>> placed;
    for (const TextCall& t : recorded_texts(drawn)) {
      if (is_number(t.text)) labels.push_back(box_of(t));
      for (const auto& text : texts)
        if (t.text == text.text) placed.emplace_back(box_of(t), text.side);
    }
    EXPECT_GE(labels.size(), 12u);
    // Exactly one box for each text here, since no legend entries are collected.
    ASSERT_EQ(placed.size(), std::size(texts)) << drawn;
    for (const auto& [b, side] : placed) {
      for (const Box& label : labels) {
        // With several panels a label has no single frame to lie beyond, so plain overlap is
        // tested against every label and the side serves only the message. The comparisons are
        // strict: a text ending at 40 does not meet a label starting at 40.
        const bool meets = b.left < label.right && label.left < b.right && b.top < label.bottom && label.top < b.bottom;
        EXPECT_FALSE(meets) << "side " << side << ": " << describe(b, label);
      }
    }
    if (const char* dir = std::getenv("TABRIX_PLACED_PNG_DIR")) {
      const std::string name = std::string(dir) + "/placed_multiple_" + std::to_string(code) + ".png";
      EXPECT_TRUE(export_graph(*view.graph, name, GraphFileType::Png, GraphExportOptions{}));
    }
  }
}

}  // namespace
