// The graph object model: attributes and element styles, layers and their element counts, the
// object tree, titles and texts, and the arrangement of multiple graphs.
#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/objects/object.h"
#include "output/graph/objects/gr_text_object.h"
#include "output/graph/objects/legend.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph/objects/shade_line_obj.h"
#include "output/graph/tests/graph_fixture.h"

namespace {

TEST(GraphAttributes, NewElementTakesTheDefaultPalettes) {
  GrElemStyle e(14);
  // Colours keep red in the low byte: 0x0000FF is the value that LineAndShadeCommandText sees
  // printed as @rgb(255,0,0).
  EXPECT_EQ(e.lineColor, 0x0000FFu);  // 14 mod 13 = 1
  EXPECT_EQ(e.pattern, 3);
  EXPECT_EQ(e.symbol, 130);  // symbol 2, hidden
  EXPECT_EQ(e.fillColor, 0x800080u);
  EXPECT_EQ(e.barGray, 9);
  EXPECT_EQ(e.lineWidth, 3);
  EXPECT_EQ(e.symbolSize, 2);
  EXPECT_FLOAT_EQ(e.lineOpacity, 0.75f);
  EXPECT_EQ(e.lineOpacityMode, kOpacityAuto);
}

// An automatically sized bar-like graph is 0.2 inch per bar slot per inch of height (plus 0.3)
// wide, never wider than its stored 5 x 3 inches: e slots less 0.4 give 3 x (e - 0.4) x 0.2 + 0.3.
TEST(GraphAttributes, AutomaticFrameWidthOfBarLikeGraphs) {
  // Two series side by side over 3 observations take 6 slots: 3 x 5.6 x 0.2 + 0.3 = 3.66. Stacked,
  // they share 3 slots: 3 x 2.6 x 0.2 + 0.3 = 1.86. Forty bars would need 24.06 and stop at 5. The
  // single bar, the high-low and the one-observation line match the formula without the 0.4 taken
  // off: 3 x 1 x 0.2 + 0.3 = 0.9 and 3 x 2 x 0.2 + 0.3 = 1.5.
  const struct {
    const char* name;
    std::uint64_t word;
    int series, observations;
    double width;
  } cases[] = {
      {"one bar series", kTypeBar, 1, 3, 1.86},
      {"two bar series side by side", kTypeBar, 2, 3, 3.66},
      {"two stacked bar series", kTypeBar | kTypeStackedBit, 2, 3, 1.86},
      {"many bars keep the stored width", kTypeBar, 1, 40, 5},
      {"one bar", kTypeBar, 1, 1, 0.9},
      {"high-low", kTypeHighLow, 2, 2, 1.5},
      {"a line of one observation", kTypeLine, 1, 1, 0.9},
      {"a line of several observations", kTypeLine, 1, 3, 5},
  };
  for (const auto& c : cases) {
    RecordedGraph g(c.word);
    g.Add(std::vector<std::vector<double>>(c.series, std::vector<double>(c.observations, 1)),
          std::vector<std::string>(c.series, "S"));
    EXPECT_NEAR(g.graph->FrameWidthInches(), c.width, 1e-9) << c.name;
    EXPECT_NEAR(g.graph->FrameHeightInches(), 3, 1e-9) << c.name;
  }
  // With the automatic aspect bit cleared the stored width counts even for bars; two slots would
  // otherwise give 3 x 1.6 x 0.2 + 0.3 = 1.26.
  RecordedGraph fixed(kTypeBar);
  fixed.Add({Column({1, 2})}, {"S"});
  fixed.graph->GetAttributes()->frame.attr &= static_cast<std::uint16_t>(~kFrameAutoAspect);
  EXPECT_NEAR(fixed.graph->FrameWidthInches(), 5, 1e-9);
}

TEST(GraphAttributes, ElementsBeyondTheListComeFromTheDefaults) {
  // Reading a colour can change the list. Index 13 is far past the two elements and is answered
  // without growing it, while index 2, exactly one past the end, adds a third element.
  GrAttributes a(2, false, 0, false, false, false);
  EXPECT_EQ(a.GetElemColor(13), BasicLineColor(3));  // element 13 mod 10 of the defaults: black
  EXPECT_EQ(a.SeriesCount(), 2);
  a.GetElemColor(2);  // the element just past the end is appended
  EXPECT_EQ(a.SeriesCount(), 3);
  // A request for 500 elements is held to 300, the same limit that AtMost300SeriesPerLayer expects
  // of a layer.
  GrAttributes big(500, false, 0, false, false, false);
  EXPECT_EQ(big.SeriesCount(), 300);
  EXPECT_EQ(big.TruncateElems(0), nullptr);
  EXPECT_EQ(big.SeriesCount(), 0);
  // TruncateElems returns the last element that remains: null once the list is empty, and element
  // 2 here, because a length of 5 cannot lengthen a list of three.
  GrAttributes three(3, false, 0, false, false, false);
  EXPECT_EQ(three.TruncateElems(5), three.GetElem(2));
}

TEST(GraphAttributes, StyleSetters) {
  GrAttributes a(3, false, 0, false, false, false);
  // The last argument is an opacity from 0 to 255 that is stored as a fraction, so 128 becomes
  // about 0.502. The 16 before it is refused as a symbol size, and the default of 2 stays.
  a.SetElemStyle(0, 0x123456, 128, 1.0, 5, 16, 128);
  EXPECT_EQ(a.GetElem(0)->pattern, 128);
  EXPECT_EQ(a.GetElem(0)->symbolSize, 2);  // 16 is not a size: unchanged
  EXPECT_NEAR(a.GetElem(0)->lineOpacity, 128 / 255.0, 1e-6);
  // Pattern 13 is stored as 2, whereas 128 above was stored as given. Size 4 is accepted.
  a.SetElemStyle(1, 0, 13, -1, 0, 4, -1);
  EXPECT_EQ(a.GetElem(1)->pattern, 2);
  EXPECT_EQ(a.GetElem(1)->symbolSize, 4);
  a.ApplyPresetStyle(2, 23);
  EXPECT_EQ(a.GetElem(2)->lineColor, DefaultGrAttributes().GetElemColor(3));
  EXPECT_EQ(a.GetElem(2)->pattern, 1);
  // Adding 128 to a symbol number keeps the symbol but hides it, as with 130 for symbol 2 in the
  // default element.
  EXPECT_EQ(a.GetElem(2)->symbol, 11 + 128);
  EXPECT_EQ(a.GetElem(2)->lineWidth, 2);
  EXPECT_EQ(a.GetElem(2)->symbolSize, 1);
}

TEST(GraphAttributes, FrameSizeAndAxisMode) {
  // Sizes are in hundredths of an inch. A height of 5 is raised to 280, and a width of 0 is filled
  // in: 500 beside a height of 280, 3000 beside 2000. A given width of 5000 is cut to 3000, and
  // the height of 300 next to it is left alone.
  const struct {
    int height, width, wantHeight, wantWidth;
  } cases[] = {{5, 0, 280, 500}, {2000, 0, 2000, 3000}, {300, 5000, 300, 3000}, {280, 0, 280, 500}};
  for (const auto& c : cases) {
    GrAttributes a;
    a.frame.height = static_cast<std::int16_t>(c.height);
    a.frame.width = static_cast<std::int16_t>(c.width);
    a.NormalizeFrameSize();
    EXPECT_EQ(a.frame.height, c.wantHeight);
    EXPECT_EQ(a.frame.width, c.wantWidth);
  }
  GrAttributes a;
  // Modes 0 to 3 read back unchanged; 7 is held to 3.
  for (const auto& [mode, want] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}}) {
    a.SetAxisMode(mode);
    EXPECT_EQ(a.GetAxisMode(), want);
  }
  // The type query is answered from typeWords alone, as no graph or layer exists here.
  a.typeWords = {0x300000};
  EXPECT_TRUE(a.HasLayerType(32, 0));
}

TEST(GraphAttributes, FontTableReusesMatchingRecords) {
  GraphFontDescription d = DefaultGraphLogFont();
  d.faceName = "Unusual Face";
  GrFont f1, f2;
  f1.SetFromLogFont(d);
  // The length is taken after f1 has its record, so an equal length afterwards proves that f2
  // added none. The height must therefore live in each GrFont and not in the shared record, or f2
  // could not differ in height under the same index.
  const int length = FontTableLength();
  d.height = -2400;  // differs only in height
  f2.SetFromLogFont(d);
  EXPECT_EQ(f1.index, f2.index);
  EXPECT_EQ(FontTableLength(), length);
  EXPECT_EQ(f2.height, -2400);
}

TEST(GraphAttributes, OpacityInEffect) {
  // A line's opacity takes effect only when the graph has more than one series: the same 0.5 style
  // draws at 1.0 in the first graph and at 0.5 in the second.
  RecordedGraph one(kTypeLine), two(kTypeLine);
  one.Add({Column({1, 2})}, {"A"});
  two.Add({Column({1, 2}), Column({2, 1})}, {"A", "B"});
  GrElemStyle e(0);
  e.SetLineOpacity(0.5f);
  EXPECT_FLOAT_EQ(e.EffectiveLineOpacity(one.graph.get()), 1.0f);
  EXPECT_FLOAT_EQ(e.EffectiveLineOpacity(two.graph.get()), 0.5f);
  // PDF drawing is switched by a free function that names no graph, so the setting would outlast
  // this test. EXPECT does not end the test on failure, so the reset below still runs.
  SetPdfDrawing(true);
  EXPECT_FLOAT_EQ(e.EffectiveLineOpacity(two.graph.get()), 1.0f);
  SetPdfDrawing(false);
}

TEST(GraphLayers, TooFewSeriesFallBackToSimplerKinds) {
  // Kinds that need a second series lose it step by step: XY bars become XY with two columns and a
  // plain line with one. An area depends on the rows instead: one observation turns it into a
  // spike, two are enough to keep it.
  const struct {
    std::uint64_t type;
    int columns, rows;
    std::uint64_t want;
  } cases[] = {{kTypeXYBar, 2, 3, kTypeXY},   {kTypeXYBar, 1, 3, kTypeLine},   {kTypeScatter, 1, 3, kTypeLine},
               {kTypeErrorBar, 1, 3, kTypeLine}, {kTypeAreaBand, 1, 3, kTypeLine}, {kTypeArea, 1, 1, kTypeSpike},
               {kTypeArea, 1, 2, kTypeArea}};
  for (const auto& c : cases) {
    RecordedGraph g(c.type);
    std::vector<std::vector<double>> columns(c.columns, std::vector<double>(c.rows, 1.0));
    g.Add(columns, {});
    // Only the type codes are compared, so other bits in the type word do not matter here.
    EXPECT_EQ(TypeCodeOf(g.graph->TypeWordAt(0)), TypeCodeOf(c.want)) << c.type;
  }
}

TEST(GraphLayers, ElementCountsAndOffsets) {
  RecordedGraph g(kTypeLine);
  GraphLayer* first = g.Add({Column({1, 2}), Column({3, 4})}, {"A", "B"});
  // The bar layer is appended and bound by hand, so the counts and offsets have to be brought up
  // to date by RecountLayers before they are read.
  GraphLayer* second = g.graph->NewLayer(kTypeBar, kAppendLayer);
  GraphData data;
  data.columns = {Column({5, 6}), Column({7, 8}), Column({9, 9})};
  second->BindData(data);
  g.graph->RecountLayers();
  EXPECT_EQ(first->lines, 2);
  EXPECT_EQ(first->fills, 0);
  EXPECT_EQ(second->fills, 3);
  // Elements are numbered through the whole graph: the line layer holds 0 and 1, so the bar layer
  // starts at 2, and its first series shares the style node of element 2.
  EXPECT_EQ(second->firstSeries, 2);
  EXPECT_EQ(g.graph->seriesCount, 5);
  EXPECT_EQ(g.graph->TypeWordAt(1), kTypeBar);
  EXPECT_EQ(second->series[0]->styleNode, g.graph->GetAttributes()->GetElem(2, false));
  EXPECT_TRUE(second->HasType(32));
  // With no element list a position maps to itself. Once the list holds two entries, position 2
  // lies past its end and gives INT_MAX.
  EXPECT_EQ(second->ElementAt(2), 2);
  second->elementList = {2, 0};
  EXPECT_EQ(second->ElementAt(2), INT_MAX);
  // A draw priority of 12 is held to 10.
  GraphLayer capped(g.graph.get(), 12);
  EXPECT_EQ(capped.drawPriority, 10);
}

// Stacked values at one observation: each series sits on the sum of the earlier ones; with
// STACKPOSNEG on bars the positive and negative values form two stacks.
TEST(GraphLayers, StackedValues) {
  // In "bars by sign" the 2 starts the positive stack, -1 starts the negative one, and 3 lands on
  // the 2 to give 5. A missing value repeats the total beneath it, so 4, missing, 1 gives 4, 4, 5,
  // but it stays missing while nothing has been stacked yet. By sign it reports the positive
  // stack, which is still 0 after -3.
  struct Case {
    const char* name;
    std::uint64_t word;
    bool bySign;
    std::vector<double> values, expected;
  } cases[] = {
      {"bars", kTypeBar | kTypeStackedBit, false, {2, -1, 3}, {2, 1, 4}},
      {"bars by sign", kTypeBar | kTypeStackedBit, true, {2, -1, 3}, {2, -1, 5}},
      {"lines ignore the sign switch", kTypeLine | kTypeStackedBit, true, {2, -1, 3}, {2, 1, 4}},
      {"own value missing", kTypeBar | kTypeStackedBit, false, {4, dNA, 1}, {4, 4, 5}},
      {"everything missing", kTypeBar | kTypeStackedBit, false, {dNA, dNA, 1}, {dNA, dNA, 1}},
      {"missing by sign stacks on the positive side", kTypeBar | kTypeStackedBit, true, {-3, dNA, 2}, {-3, 0, 2}},
      {"not stacked", kTypeBar, true, {2, -1, 3}, {2, -1, 3}},
  };
  for (const Case& c : cases) {
    RecordedGraph g(c.word);
    std::vector<std::vector<double>> columns;
    // Each value becomes a series of its own with a second observation of 1; only observation 0 is
    // checked.
    for (double v : c.values) columns.push_back({v, 1});
    g.Add(columns, {"A", "B", "C"});
    // The switch is set before Draw, so the drawing and the StackedValue reads below both see it.
    if (c.bySign) g.graph->GetAttributes()->fillAttr |= kFillStackSigned;
    g.Draw();
    const GraphLayer& layer = *g.graph->Layer(0);
    for (int i = 0; i < 3; ++i) {
      const double v = layer.series[i]->StackedValue(0);
      // Missing results go through IsNA, so the check does not rest on how dNA compares with
      // itself.
      if (IsNA(c.expected[i])) EXPECT_TRUE(IsNA(v)) << c.name << " " << i;
      else EXPECT_DOUBLE_EQ(v, c.expected[i]) << c.name << " " << i;
    }
  }
}

TEST(GraphLayers, StackedRangeAndSeparateAxes) {
  RecordedGraph g(kTypeBar | kTypeStackedBit);
  g.Add({Column({1, 2}), Column({3, dNA}), Column({10, 20})}, {"A", "B", "C"});
  g.graph->GetAttributes()->GetElem(2, false)->scaleSelect = kAxisRight;
  g.Draw();
  const GraphLayer& layer = *g.graph->Layer(0);
  // The third series is on the right axis and stacks on nothing there.
  EXPECT_DOUBLE_EQ(layer.series[2]->StackedValue(0), 10);
  // At observation 1 the second series is missing and repeats the 2 below it; at observation 0 it
  // reaches 1 + 3 = 4. Its displayed range is therefore 2 to 4, although its only raw value is 3.
  EXPECT_DOUBLE_EQ(layer.series[1]->StackedValue(1), 2);
  EXPECT_DOUBLE_EQ(layer.series[1]->DisplayMin(), 2);
  EXPECT_DOUBLE_EQ(layer.series[1]->DisplayMax(), 4);
  // The bounds start inverted, so untouched values could not pass for a result. The left axis
  // spans 1, the first series' smallest value, to the stacked 4; the 10 and 20 on the right axis
  // stay out.
  double low = 1e300, high = -1e300;
  bool allInt = true;
  layer.GetDataRange(kAxisLeft, &low, &high, &allInt);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 4);
}

// A stacked bar whose series below is missing starts on the stack under that one, not on the axis.
TEST(GraphLayers, StackedBarOverAMissingValueStartsOnTheStack) {
  RecordedGraph g(kTypeBar | kTypeStackedBit);
  g.Add({Column({4}), Column({dNA}), Column({2})}, {"A", "B", "C"});
  g.Draw();
  const GrSeries& top = *g.graph->Layer(0)->series[2];
  // The missing middle series carries the 4 upward, so the top bar runs from 4 to 6 and its lower
  // edge meets the upper edge of the first bar exactly.
  EXPECT_DOUBLE_EQ(top.StackBase(0), 4);
  EXPECT_EQ(top.StackBasePositionAt(0), g.graph->Layer(0)->series[0]->PositionAt(0));
}

TEST(GraphSeries, MissingMarkers) {
  // This is 0xF0000000 read as a signed 32-bit number, so the markers of all three widths have the
  // same form: a leading F followed by zeros.
  EXPECT_TRUE(IsNAPosition(-268435456));
  EXPECT_FALSE(IsNAPosition(0));
  EXPECT_TRUE(IsNA16(0xF000));
  EXPECT_FALSE(IsNA16(0xEFFF));
  EXPECT_TRUE(IsNACode(0xF000000000000000ULL));
  EXPECT_FALSE(IsNACode(0x7000000000000000ULL));
}

TEST(GraphTree, FixedPlacesKeepTheirSlots) {
  RecordedGraph g(kTypeLine);
  g.Add({Column({1, 2})}, {"A"});
  g.Draw();
  g.graph->Prepare();
  const int count = g.graph->ChildCount();
  Legend* legend = g.graph->GetLegend();
  ASSERT_NE(legend, nullptr);
  GraphObject* result = nullptr;
  // UserDelete clears the shown bit but leaves the legend in its slot, so Remove can still be
  // called through that slot afterwards.
  legend->UserDelete(&result);  // the user's delete switches the legend off
  EXPECT_EQ(g.graph->GetAttributes()->legend.attr & kLegendShown, 0);
  g.graph->GetChild(kPlaceLegend)->Remove();
  EXPECT_EQ(g.graph->GetChild(kPlaceLegend), nullptr);
  // Removing a fixed object leaves its slot empty instead of closing the gap. Places such as
  // kPlaceLegend are used as child indexes, so a shift would make them point at other objects.
  // Added texts have no fixed place, and the next one moves down when one is removed.
  EXPECT_EQ(g.graph->ChildCount(), count);

  GrTextObject* a = g.graph->AddText("a", "t", 0, 0, 0, 1);
  GrTextObject* b = g.graph->AddText("b", "L", 0, 0, 0, 1);
  const int at = g.graph->IndexOfChild(a);
  a->Remove();
  EXPECT_EQ(g.graph->GetChild(at), b);
}

TEST(GraphTree, TitlesTextsAndPatterns) {
  RecordedGraph g(kTypeLine);
  // Empty text never creates a title, and it does not erase one that exists: the call returns null
  // and "First" stays. New text goes into the same object, so pointers to the title remain usable.
  EXPECT_EQ(g.graph->SetTitle("", 0, 1), nullptr);
  GrTextObject* title = g.graph->SetTitle("First", 0, 1);
  EXPECT_EQ(g.graph->SetTitle("", 0, 1), nullptr);
  EXPECT_EQ(title->text, "First");
  EXPECT_EQ(g.graph->SetTitle("Second", 0, 1), title);
  // Position words ignore case, and an unknown word falls back to the top, code 3.
  const struct {
    const char* word;
    int code;
  } positions[] = {{"t", 3}, {"T", 3}, {"anything", 3}, {"l", 0}, {"R", 1}, {"b", 2}, {"ibr", 16}, {"TL", 11}};
  for (const auto& p : positions) EXPECT_EQ(g.graph->AddText("x", p.word, 0, 0, 0, 1)->positionCode, p.code) << p.word;
  // Numbers count from 1 while the index counts from 0, so "1" is solid and "12" is index 11, the
  // same as NONE. Index 11 is also the one that sets the none flag.
  const struct {
    const char* word;
    int index;
  } patterns[] = {{"solid", 0}, {"DASH1", 1}, {"dash10", 10}, {"NONE", 11}, {"1", 0}, {"12", 11}};
  for (const auto& p : patterns) {
    ClearError();
    bool none = false;
    EXPECT_EQ(ParseLinePattern(p.word, &none), p.index) << p.word;
    EXPECT_EQ(none, p.index == 11);
  }
  // DASH names end at 10 and numbers run from 1 to 12. The error is cleared on each pass, so a
  // code left by the previous word cannot satisfy the check. The flag pointer may be null.
  for (const char* bad : {"DASH11", "13", "0", "DOTTED"}) {
    ClearError();
    EXPECT_EQ(ParseLinePattern(bad, nullptr), -1) << bad;
    EXPECT_EQ(ErrorCode(), kErrIllegalLinePattern);
  }
  ClearError();
}

TEST(GraphTree, LineAndShadeCommandText) {
  RecordedGraph g(kTypeLine);
  g.Add({Column({1, 2, 3})}, {"A"});
  ShadeLineObj* line = g.graph->AddLineObj(kAxisLeft, 2, 0x0000FF, 0, WidthPoints(4));
  EXPECT_EQ(line->displayOption & (kDisplayBehind | kDisplayProgram), kDisplayProgram);
  // Pattern index 0 is written as pattern(1), since commands count patterns from 1. The argument
  // of CommandText is appended as the position.
  EXPECT_EQ(line->CommandText("2"), ".draw(line, left, @rgb(255,0,0), pattern(1), linewidth(4)) 2");
  // The edges arrive as 3 and 1 and are sorted into low and high; SetPositions does the same with
  // "4" and "2".
  ShadeLineObj* shade = g.graph->AddShadeObj(kAxisLeft, 3, 1, 0xEAEAEA);
  EXPECT_EQ(shade->low, 1);
  EXPECT_EQ(shade->high, 3);
  EXPECT_FALSE(shade->SetPositions("x", "2"));
  EXPECT_EQ(ErrorCode(), kErrBadLineShade);
  ClearError();
  EXPECT_TRUE(shade->SetPositions("4", "2"));
  EXPECT_EQ(shade->low, 2);
  EXPECT_EQ(shade->high, 4);
}

// A multiple graph of n sub-graphs of the default 5 x 3 inch frame (aspect 1.67).
std::unique_ptr<Graph> Panels(int n, int height = 300) {
  auto multiple = std::make_unique<Graph>(kTypeMultipleBit, nullptr, nullptr);
  for (int i = 0; i < n; ++i) {
    auto* sub = new Graph(kTypeLine, multiple.get(), nullptr);
    sub->GetAttributes()->frame.height = static_cast<std::int16_t>(height);
    // Taller panels are also made narrow: 500 by 150 is an aspect of 0.3, which lets
    // ColumnsOfMultipleGraphs check that shape affects the column count.
    if (height > 300) sub->GetAttributes()->frame.width = 150;
    multiple->AddChild(sub);
  }
  return multiple;
}

TEST(GraphLayout, ColumnsOfMultipleGraphs) {
  // Default panels are wider than tall, so two are stacked in one column, four make 2 x 2, nine
  // make 3 x 3 and sixteen 4 x 4. Four tall, narrow panels fit side by side in a single row.
  const struct {
    int n, height, columns;
  } cases[] = {{9, 300, 3}, {16, 300, 4}, {2, 300, 1}, {4, 500, 4}, {4, 300, 2}};
  for (const auto& c : cases) {
    auto g = Panels(c.n, c.height);
    EXPECT_EQ(g->ChooseColumns(nullptr), c.columns) << c.n << " x " << c.height;
  }
}

// Texts at one place outside the frame stack outward, each clear of the ones added before it.
TEST(GraphLayout, TextsSharingAPlaceDoNotOverlap) {
  for (const char* place : {"t", "b", "l", "r"}) {
    SCOPED_TRACE(place);
    RecordedGraph g(kTypeLine);
    g.Add({Column({1, 2, 3})}, {"A"});
    // At the top the first text is the graph's title, so the test also covers an added text making
    // room for a title.
    GrTextObject* title = std::string(place) == "t" ? g.graph->SetTitle("Title", 0, 1) : g.graph->AddText("One", place, 0, 0, 0, 1);
    GrTextObject* added = g.graph->AddText("Added text", place, 0, 0, 0, 1);
    g.Draw();
    // Side texts stack along x and the others along y, so only that direction is compared. The y
    // coordinate grows downward: a text further above has the smaller value.
    const bool across = *place == 'l' || *place == 'r';
    const int a0 = across ? title->x : title->y, a1 = a0 + (across ? title->w : title->h);
    const int b0 = across ? added->x : added->y, b1 = b0 + (across ? added->w : added->h);
    // Two spans are clear of each other when one ends at or before the start of the other;
    // touching edges are allowed.
    EXPECT_TRUE(b1 <= a0 || b0 >= a1) << a0 << "-" << a1 << " " << b0 << "-" << b1;
    // Outward: above a top text, below a bottom text, further left or right.
    if (*place == 't' || *place == 'l') EXPECT_LT(b0, a0);
    else EXPECT_GT(b0, a0);
  }
}

// A text below the frame stands below the legend there, not on it.
TEST(GraphLayout, BottomTextStaysClearOfTheLegend) {
  RecordedGraph g(kTypeLine);
  g.Add({Column({1, 2, 3}), Column({3, 2, 1})}, {"A", "B"});
  GrTextObject* text = g.graph->AddText("Note", "b", 0, 0, 0, 1);
  // Positions are read only after Draw, because the layout done there places the legend and the
  // text.
  g.Draw();
  const GraphObject* legend = g.graph->GetChild(kPlaceLegend);
  ASSERT_NE(legend, nullptr);
  EXPECT_GE(text->y, legend->y + legend->h);
}

TEST(GraphLayout, ArrangedPanelsDoNotOverlap) {
  auto g = Panels(4);
  // Four default panels form two columns, so panels 0 and 1 share the first row and panel 2 opens
  // the second at x = 0. The strict comparisons demand a real gap between neighbours, not just
  // touching edges.
  g->Layout(-1);
  std::vector<Graph*> subs;
  for (GraphObject* c : g->children) subs.push_back(GraphObject::AsGraph(c));
  EXPECT_EQ(subs[0]->x, 0);
  EXPECT_GT(subs[1]->x, subs[0]->x + subs[0]->w);
  EXPECT_EQ(subs[2]->x, 0);
  EXPECT_GT(subs[2]->y, subs[0]->y + subs[0]->h);
  EXPECT_GE(g->multHSpace, 80);
  EXPECT_GE(g->multVSpace, 90);
}

TEST(GraphLayout, CloneCopiesLayersAndStyles) {
  RecordedGraph g(kTypeLine);
  g.Add({Column({1, 2, 3}), Column({3, 1, 2})}, {"A", "B"});
  // A colour other than the default is set before cloning; otherwise a clone that rebuilt default
  // styles would pass as well.
  g.graph->SetElemLineColor(1, 0x00FF00, -1);
  std::unique_ptr<GraphObject> copy(g.graph->Clone(nullptr));
  Graph* c = GraphObject::AsGraph(copy.get());
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->LayerCount(), 1);
  EXPECT_EQ(c->Layer(0)->series.size(), 2u);
  EXPECT_EQ(c->GetElemColor(1), 0x00FF00u);
  EXPECT_EQ(c->Layer(0)->LegendText(0), "A");
  EXPECT_DOUBLE_EQ(c->Layer(0)->series[1]->RawValue(0), 3);
  EXPECT_TRUE(c->Layer(0)->elementList.empty());

  // The inputs stay owned by g and copy while the combined graph is deleted on its own, so that
  // delete must not free either of them.
  Graph* both = Graph::GraphFromList({g.graph.get(), c});
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->CountSubGraphs(), 2);
  delete both;
  ClearError();
  // A null entry makes the whole list fail: no partial graph is returned and the error is set.
  EXPECT_EQ(Graph::GraphFromList({g.graph.get(), nullptr}), nullptr);
  EXPECT_EQ(ErrorCode(), kErrMixedObjectList);
  ClearError();
}

}  // namespace

#include "output/graph/attributes/gr_attribute_copy.h"

namespace {

TEST(GraphPresets, PresetColoursAndTemplateOptions) {
  // Preset 6 is the one that PresetOfTemplateName gives for "midnight".
  GrAttributes midnight(30, false, 6, false, false, false);
  EXPECT_EQ(midnight.GetElem(3)->lineColor, 0x28A5FFu);
  EXPECT_EQ(midnight.GetElem(4)->lineColor, 0xF0F0F0u);
  EXPECT_EQ(midnight.GetElem(0)->lineColor, 0x60FFFFu);
  EXPECT_EQ(midnight.frame.boxColor, 0x564132u);

  GrAttributes bold(4, false, 0, false, false, false);
  // Thin lines gain more than thick ones: 2 becomes 5 and 4 becomes 7, but 5 also becomes 7 and 8
  // only 9.
  const int widths[4] = {2, 4, 5, 8}, want[4] = {5, 7, 7, 9};
  for (int i = 0; i < 4; ++i) bold.GetElem(i, false)->lineWidth = static_cast<std::uint8_t>(widths[i]);
  ApplyTemplateOptions(bold, true, false, false);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bold.GetElem(i)->lineWidth, want[i]);

  GrAttributes plain(30, false, 0, false, false, false);
  // Grid and frame lines gain one step and stop at 6. The starting widths are read before the call
  // because it changes them in place.
  const int grid = plain.frame.gridWidth, frame = plain.frame.frameWidth;
  ApplyTemplateOptions(plain, true, false, false);
  EXPECT_EQ(plain.frame.gridWidth, std::min(6, grid + 1));
  EXPECT_EQ(plain.frame.frameWidth, std::min(6, frame + 1));

  // At a height of 300 the wide option raises a width of 500 to 750 but does not shrink 800. The
  // vertical indent is cleared in both cases.
  for (const auto& [width, wantWidth] : {std::pair{500, 750}, std::pair{800, 800}}) {
    GrAttributes wide;
    wide.frame.height = 300;
    wide.frame.width = static_cast<std::int16_t>(width);
    wide.frame.indentV = 3;
    ApplyTemplateOptions(wide, false, true, false);
    EXPECT_EQ(wide.frame.width, wantWidth);
    EXPECT_EQ(wide.frame.indentV, 0);
  }
  EXPECT_EQ(PresetOfTemplateName("midnight"), 6);
  EXPECT_EQ(PresetOfTemplateName("Global Defaults"), 0);
}

TEST(GraphPresets, CategoryCopyHonoursLocks) {
  GrAttributes source(3, false, 0, false, false, false), target(1, false, 0, false, false, false);
  source.axes[kAxisLeft].method = 3;
  source.axes[kAxisLeft].ticks = 2;
  source.axes[kAxisLeft].gridMode = 1;
  source.axes[kAxisLeft].fontColor = 0xFF;
  source.frame.height = 500;
  source.obsLabelSeries = "LABELS";
  source.GetElem(2, false)->lineColor = 0x123456;
  // A lock works inside a category and does not block it whole: axis scaling, ticks and grid stay
  // at 0 while the axis font colour from the same copy arrives. Line styles are not locked, so the
  // list grows from one element to three.
  target.locks = 0x2;  // frame size protected, and the axes with it
  CopyByCategory(target, source, kCatAxisScaling | kCatAxisLabels | kCatFrameSize | kCatLines | kCatDates |
                                     kCatKeepScales);
  EXPECT_EQ(target.axes[kAxisLeft].method, 0);
  EXPECT_EQ(target.axes[kAxisLeft].ticks, 0);
  EXPECT_EQ(target.axes[kAxisLeft].gridMode, 0);
  EXPECT_EQ(target.axes[kAxisLeft].fontColor, 0xFFu);  // fonts and colours still follow
  EXPECT_EQ(target.frame.height, 300);
  EXPECT_EQ(target.obsLabelSeries, "");
  EXPECT_EQ(target.SeriesCount(), 3);  // the list grows to the source's
  EXPECT_EQ(target.GetElem(2)->lineColor, 0x123456u);

  // An unlocked target receives the same scaling and height, which shows that the source values
  // can be copied.
  GrAttributes open(1, false, 0, false, false, false);
  CopyByCategory(open, source, kCatAxisScaling | kCatFrameSize);
  EXPECT_EQ(open.axes[kAxisLeft].method, 3);
  EXPECT_EQ(open.frame.height, 500);
}

TEST(GraphPresets, ApplyAttributesToPanels) {
  auto multiple = Panels(3);
  GrAttributes a(2, false, 0, false, false, false), b(2, false, 0, false, false, false);
  a.frame.backColor = 0x111111;
  b.frame.backColor = 0x222222;
  auto chain = std::make_unique<GrAttributes>(2, false, 0, false, false, false);
  chain->frame.backColor = 0x222222;
  // The chain is owned by a, so it is filled in before being moved and is not touched through its
  // old pointer afterwards.
  a.nextAttr = std::move(chain);
  multiple->ApplyAttributes(a, kCatFrameStyle);
  std::vector<std::uint32_t> colours;
  for (GraphObject* c : multiple->children) colours.push_back(GraphObject::AsGraph(c)->GetAttributes()->frame.backColor);
  EXPECT_EQ(multiple->GetAttributes()->frame.backColor, 0x111111u);
  // The head record styles the multiple graph, and the next record in the chain styles the first
  // panel. When the chain runs out, the remaining panels fall back to the head's colour.
  EXPECT_EQ(colours, (std::vector<std::uint32_t>{0x222222, 0x111111, 0x111111}));
}

}  // namespace

namespace {

TEST(GraphLayout, MultipleGraphFromSeries) {
  ClearError();
  GraphData data;
  data.columns.assign(3, Column({1, 2, 3}));
  data.names = {"X", "Y", "Z"};
  std::unique_ptr<Graph> lines(Graph::MakeMultiple(kTypeLine, data, nullptr, true));
  // A line type makes one graph for each series, titled with the series name.
  EXPECT_EQ(lines->CountSubGraphs(), 3);
  EXPECT_EQ(GraphObject::AsGraph(lines->GetChild(2))->TitleObject()->text, "Z");
  std::unique_ptr<Graph> xy(Graph::MakeMultiple(kTypeScatter, data, nullptr, true));
  // A scatter type pairs the first series with each later one, so three series give two graphs: X
  // with Y, and X with Z.
  ASSERT_EQ(xy->CountSubGraphs(), 2);
  const Graph* second = GraphObject::AsGraph(xy->GetChild(1));
  EXPECT_EQ(second->Layer(0)->LegendText(0), "X");
  EXPECT_EQ(second->Layer(0)->LegendText(1), "Z");
  // One thousand series would make one thousand graphs; the number is held to 900.
  data.columns.assign(1000, Column({1, 2}));
  std::unique_ptr<Graph> many(Graph::MakeMultiple(kTypeLine, data, nullptr, false));
  EXPECT_EQ(many->CountSubGraphs(), 900);
}

}  // namespace

namespace {

TEST(GraphLayers, AtMost300SeriesPerLayer) {
  ClearError();
  RecordedGraph g(kTypeLine);
  GraphLayer* layer = g.Add(std::vector<std::vector<double>>(350, Column({1, 2})), {});
  // The 50 series above the limit are dropped without raising an error, so a caller has to compare
  // the counts to notice.
  EXPECT_EQ(layer->columns, 300);
  EXPECT_EQ(layer->series.size(), 300u);
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace

#include <cstring>

#include "core/base/date_pair.h"

namespace {

TEST(GraphTree, ShadeOnTheDateAxisReadsDates) {
  ClearError();
  FreqSpec spec;
  int end = 0;
  ASSERT_TRUE(spec.Parse("Q", 1, &end, nullptr, 0, true, 0));
  DatePair a(0, 0), b(0, 0);
  date_from_ymd(a, 2001, 1, 1, false);
  date_from_ymd(b, 2004, 10, 1, false);
  // The sample runs from 2001Q1 to 2004Q4, 16 observations counted from 0, which puts 2002Q1 at 4
  // and 2002Q4 at 7. It is declared before g and outlives it, since the data carries only its
  // address.
  const vsample quarters(spec, a, b);
  RecordedGraph g(kTypeLine);
  GraphData data;
  data.columns = {std::vector<double>(quarters.Obs(), 1.0)};
  data.sample = &quarters;
  g.graph->AddDataLayers(data);
  ShadeLineObj* shade = g.graph->AddShadeObj(kAxisBottom, 0, 1, 0xEAEAEA);
  // On this axis the texts are read as dates and become observation numbers; the later date may
  // come first.
  ASSERT_TRUE(shade->SetPositions("2002Q4", "2002Q1"));
  EXPECT_EQ(shade->low, 4);
  EXPECT_EQ(shade->high, 7);
  EXPECT_EQ(shade->objectType, 0);
  ASSERT_TRUE(shade->SetPositions("2003Q2", "2003Q2"));
  EXPECT_EQ(shade->objectType, 1);  // one observation in a line graph: a line
  // A text that is not a date makes the call fail and sets an error, which is cleared at the end
  // so that it does not reach later tests.
  EXPECT_FALSE(shade->SetPositions("nonsense", "2003Q2"));
  EXPECT_NE(ErrorCode(), 0);
  ClearError();
}

}  // namespace
