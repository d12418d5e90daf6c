/*
 * Pins down where the device places text by comparing the recorded text calls. The letters are 6
 * units wide on the test device, so positions can be worked out by hand. Tab stops, anchors and
 * rotation move the starting point of a text or field, while spreading on an enhanced metafile
 * cuts a text into single letters with positions of their own.
 */
#include <gtest/gtest.h>

#include "output/graph/render/graph_dc.h"
#include "output/graph/render/tests/text_device.h"

namespace {

// The position is both input and output: after "ab" it is 3, just past the tab, and the next call
// goes on from there. The flag tells whether a tab ended the field; it starts at -1 so that an
// unwritten value would show.
TEST(NextTabField, SplitsAtTabs) {
  size_t pos = 0;
  int more = -1;
  EXPECT_EQ(next_tab_field("ab\tc", &pos, &more), "ab");
  EXPECT_EQ(more, 1);
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(next_tab_field("ab\tc", &pos, &more), "c");
  EXPECT_EQ(more, 0);
}

TEST(GraphDCText, TabbedFieldsStartAtTheNextStop) {
  TextDevice t;
  ASSERT_EQ(t.dc.digitWidth(), 6);
  // Stops every 4 digits (24 units): "a" is 6 wide, so "bc" starts at 24.
  const int w = t.dc.DrawTabbedText(100, 50, "a\tbc", 4, true, 0, 0);
  EXPECT_EQ(t.rec.Text(), "text 100 50 \"a\"\ntext 124 50 \"bc\"\n");
  // The width runs to the end of the last field: the stop at 24 plus two letters of 6.
  EXPECT_EQ(w, 24 + 12);
  EXPECT_EQ(t.dc.TabbedTextWidth("a\tbc", 4), 36);
  EXPECT_EQ(t.dc.TabbedTextWidth("", 4), 0);
}

// Angles here are tenths of a degree. Since y grows downwards, 900 runs up the page and puts the
// second field at 26, while 2700 puts it at 74; x stays at 100.
TEST(GraphDCText, VerticalTabbedTextAdvancesAlongY) {
  const struct {
    int angle;
    int secondY;
  } cases[] = {{900, 50 - 24}, {2700, 50 + 24}};
  for (const auto& c : cases) {
    TextDevice t(GraphDC::kWindow, c.angle);
    t.dc.DrawTabbedText(100, 50, "a\tbc", 4, true, c.angle, 0);
    ASSERT_EQ(t.rec.Calls().size(), 2u);
    const std::string angle = canvas::RecordedNumber(c.angle / 10.0);
    EXPECT_EQ(t.rec.Calls()[1], "text 100 " + std::to_string(c.secondY) + " angle " + angle + " \"bc\"") << c.angle;
  }
}

// Four letters are 24 wide: anchor 1 moves the start by all of it, anchor 2 by half. DrawText
// takes its angle in whole degrees, unlike DrawTabbedText.
TEST(GraphDCText, RightAnchorMovesTheStartLeftByTheWidth) {
  TextDevice t;
  t.dc.DrawText("abcd", 100, 50, 1, 0, 1);
  EXPECT_EQ(t.rec.Text(), "text 76 50 \"abcd\"\n");
  t.rec.Clear();
  t.dc.DrawText("abcd", 100, 50, 2, 0, 1);
  EXPECT_EQ(t.rec.Text(), "text 88 50 \"abcd\"\n");
  t.rec.Clear();
  // Rotated by 90 degrees the right end is above the point.
  t.dc.DrawText("abcd", 100, 50, 1, 90, 1);
  EXPECT_EQ(t.rec.Text(), "text 100 74 \"abcd\"\n");
}

TEST(GraphDCText, MetafileKernOffDrawsUnspread) {
  TextDevice t(GraphDC::kEnhancedMetafile);
  GraphDC::SetMetafileKern(0);
  t.dc.DrawText("abcdef", 10, 20, 0, 0, 1.2);
  // The switch is static and shared by all devices, so it must be set back or later spreading
  // tests would draw whole texts.
  GraphDC::SetMetafileKern(1);
  EXPECT_EQ(t.rec.Text(), "text 10 20 \"abcdef\"\n");
}

// Three letters go out as one call, four as single letters, even though stretch 1 adds no space.
TEST(GraphDCText, ShortTextsAreNotSpreadAtStretchOne) {
  TextDevice t(GraphDC::kEnhancedMetafile);
  EXPECT_EQ(t.dc.DrawSpreadText(10, 20, "abc", 0, 0, 1), 18);
  EXPECT_EQ(t.rec.Text(), "text 10 20 \"abc\"\n");
  t.rec.Clear();
  EXPECT_EQ(t.dc.DrawSpreadText(10, 20, "abcd", 0, 0, 1), 24);
  EXPECT_EQ(t.rec.Text(), "text 10 20 \"a\"\ntext 16 20 \"b\"\ntext 22 20 \"c\"\ntext 28 20 \"d\"\n");
}

TEST(GraphDCText, SpreadingAddsSpaceBetweenCharacters) {
  TextDevice t(GraphDC::kEnhancedMetafile);
  // "abcd" is 24 wide; stretch 1.5 asks for 12 more over 3 gaps: 1 + 3 units after each letter.
  EXPECT_EQ(t.dc.DrawSpreadText(0, 0, "abcd", 0, 0, 1.5), 36);
  EXPECT_EQ(t.rec.Text(), "text 0 0 \"a\"\ntext 10 0 \"b\"\ntext 20 0 \"c\"\ntext 30 0 \"d\"\n");
  t.rec.Clear();
  // Condensing takes one unit from every gap.
  t.dc.DrawSpreadText(0, 0, "abcd", 0, 0, 0.875);
  // 24 * 0.875 = 21, three units less over three gaps, so each step drops from 6 to 5.
  EXPECT_EQ(t.rec.Text(), "text 0 0 \"a\"\ntext 5 0 \"b\"\ntext 10 0 \"c\"\ntext 15 0 \"d\"\n");
}

TEST(GraphDCText, UnevenSpreadIsPacedAcrossTheText) {
  TextDevice t(GraphDC::kEnhancedMetafile);
  // 5 letters (30 wide), 7 more units: 1 per gap (4), the 3 left over go to 3 of the 4 gaps.
  t.dc.DrawSpreadText(0, 0, "abcde", 0, 0, 37.0 / 30);
  std::vector<int> xs;
  // Skips the five characters of "text "; stoi then stops at the blank after x.
  for (const std::string& c : t.rec.Calls()) xs.push_back(std::stoi(c.substr(5)));
  ASSERT_EQ(xs.size(), 5u);
  EXPECT_EQ(xs.back(), 4 * 6 + 4 + 3);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i] - xs[i - 1], 7);
}

// The start moves left by the stretched width, 24 * 1.5 = 36, but the text still goes out in one
// call.
TEST(GraphDCText, PostScriptAndPdfGetPlainTextOutputs) {
  TextDevice t(GraphDC::kPdf);
  t.dc.DrawText("abcd", 100, 50, 1, 0, 1.5);
  EXPECT_EQ(t.rec.Text(), "text 64 50 \"abcd\"\n");
}

}  // namespace
