// Colour maps from command words, and the SETTEXTCOLOR / SETFILLCOLOR procedures of series and
// groups; expected colours worked out by hand from the segment rules.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/options/command_options.h"
#include "data/workfile/series/color_map_manager.h"
#include "data/workfile/series/color_map_procs.h"
#include "data/workfile/series/color_map_text.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"

namespace {

// Follows colour maps from command text to painted colours. Words are split at the top level,
// make_color_map turns them into a map for a series, and the tests read its fields or ask for the
// colour at a value. The procedure tests add the options in front, which choose a kind or source,
// and the manager of the series or group behind, where the map is stored. Colour names go through
// a reader installed globally, so the fixture sets it before each test and removes it afterwards.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000;

// A few colour names stand for the tables layer's colour reader.
int test_colors(const std::string& text) {
  static const std::map<std::string, int> names{{"WHITE", 0xFFFFFF}, {"RED", 0x0000FF}, {"BLUE", 0xFF0000},
                                                {"BLACK", 0}};
  std::string up;
  // toupper is undefined for negative values, so each char passes through unsigned char first.
  for (char ch : text) up += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const auto it = names.find(up);
  if (it != names.end()) return it->second;
  // The 0 returned with the error is also the value of BLACK, so only the error state tells an
  // unknown name from black.
  SetError(kErrIllegalColor);
  return 0;
}

class ColorMapText : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    set_color_word_reader(&test_colors);
    page.InitializeUndated(5);
    auto s = std::make_unique<series>(page);
    // Sorted these are 1, 1, 3, 4, 5, which gives low 1, high 5 and median 3 for the
    // high-low-median test.
    const double values[] = {3, 1, 4, 1, 5};
    for (int i = 0; i < 5; ++i) s->SetValue(i, values[i]);
    s->SetName("X", false);
    x = s.get();
    page.AddObject(std::move(s));
  }
  void TearDown() override {
    set_color_word_reader(nullptr);
    ClearError();
  }
  // Passes no current map, so an unknown type is an error here; X supplies the expression unless
  // the words name another.
  std::unique_ptr<ColorMap> Make(const std::string& type, const std::string& words, bool text = false) {
    return make_color_map(nullptr, type, words, x, text);
  }
  uint32_t ColorOf(const ColorMap& map, double value) {
    uint32_t c = 0xDEAD;
    EXPECT_TRUE(map.GetColor(value, c));
    return c;
  }
  // The options of the procedure, filled as the object command fills them.
  static CommandOptions Options(std::vector<std::string> words, const OptionTable& table) {
    CommandOptions options;
    // The check does not stop the test. It holds that the table accepts the words, so later errors
    // come from the procedure.
    EXPECT_TRUE(options.Fill(words, table, "SETFILLCOLOR"));
    return options;
  }
  workfile page;
  series* x = nullptr;
};

TEST_F(ColorMapText, RangeWithGradientAndEndWord) {
  auto map = Make("range", "range(2,4) rangeclr(@grad(red, blue)) outclr(white) cright");
  ASSERT_NE(map, nullptr) << ErrorCode();
  auto* range = dynamic_cast<RangeColorMap*>(map.get());
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->v.lower, 2);
  EXPECT_EQ(range->v.upper, 4);
  EXPECT_EQ(range->v.insideMode, 1);
  // "cright" closes the range on the right only: 2 falls outside and is white, 4 falls inside and
  // takes the upper colour.
  EXPECT_EQ(range->v.endPoints, 3);
  EXPECT_EQ(ColorOf(*map, 2), kWhite);
  EXPECT_EQ(ColorOf(*map, 4), kBlue);
  // Halfway from red to blue each of the two channels is 127.5, truncated to 0x7F.
  EXPECT_EQ(ColorOf(*map, 3), 0x7F007Fu);
  EXPECT_EQ(map->expression, "X");  // the series' own name
  EXPECT_EQ(map->naColor, 0u);      // black unless naclr is given
}

TEST_F(ColorMapText, TransparentInsideKeepsItsColours) {
  auto map = Make("range", "rangeclr(@trans)");
  ASSERT_NE(map, nullptr);
  auto* range = static_cast<RangeColorMap*>(map.get());
  // Mode 2 is transparent. Only the mode changes, and the colours are left alone.
  EXPECT_EQ(range->v.insideMode, 2);
  EXPECT_EQ(range->v.lowerColor, kWhite);  // the fill defaults stay
  EXPECT_EQ(range->v.upperColor, kWhite);
}

TEST_F(ColorMapText, KindsDefaultsAndExtentWords) {
  auto posneg = Make("posneg", "posclr(blue) negclr(red) min(-5) naclr(white)");
  ASSERT_NE(posneg, nullptr) << ErrorCode();
  EXPECT_EQ(posneg->TypeCode(), ColorMap::kPosNeg);
  EXPECT_EQ(posneg->Min(), -5);  // min lasts where the kind keeps it
  EXPECT_EQ(ColorOf(*posneg, -0.5), kRed);
  EXPECT_EQ(ColorOf(*posneg, 0), kBlue);
  EXPECT_EQ(posneg->naColor, kWhite);
  // A range map works out its extent from its limits when it is built, so the word is accepted but
  // -5 does not last.
  auto range = Make("range", "min(-5)");
  ASSERT_NE(range, nullptr);
  EXPECT_DOUBLE_EQ(range->Min(), -1.2);  // the standard extent: lower - 0.1 * (upper - lower)
  auto text = Make("posneg", "", true);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(static_cast<PosNegColorMap*>(text.get())->v.belowColor, kRed);  // text maps: red, fill: light red
  // The series is null here; the other kinds are built for X.
  auto single = make_color_map(nullptr, "single", "clr(red)", nullptr, false);
  ASSERT_NE(single, nullptr) << ErrorCode();  // needs no expression
  EXPECT_EQ(ColorOf(*single, 123), kRed);
}

TEST_F(ColorMapText, HighLowMedianTakesItsPointsFromTheSeries) {
  auto map = Make("hilo", "clr(white) highclr(red) lowclr(blue) medianclr(black)");
  ASSERT_NE(map, nullptr) << ErrorCode();
  auto* hilo = static_cast<HiLoMedianColorMap*>(map.get());
  EXPECT_EQ(hilo->v.low, 1);
  EXPECT_EQ(hilo->v.high, 5);
  // With five values one middle value serves as both medians.
  EXPECT_EQ(hilo->v.firstMedian, 3);
  EXPECT_EQ(hilo->v.secondMedian, 3);
  EXPECT_EQ(ColorOf(*map, 5), kRed);
  EXPECT_EQ(ColorOf(*map, 1), kBlue);
  EXPECT_EQ(ColorOf(*map, 3), 0u);
  EXPECT_EQ(ColorOf(*map, 4), kWhite);
}

TEST_F(ColorMapText, CustomSpecificationsFromWords) {
  // The specifications overlap. The range paints only between 0 and 1, since its outer colours are
  // transparent and its limits stay outside. The threshold's blue then fills from 1 up to and
  // including 10, but leaves the red band and the white at 0 alone.
  auto map = Make("custom", "clr(white) range(lim(0,1,oboth), rangeclr(red), outclr(@trans, @trans), name(\"Mid\"))"
                              " thresh(10, cright, below(blue), above(red))");
  ASSERT_NE(map, nullptr) << ErrorCode();
  ASSERT_EQ(map->SpecCount(), 2);
  EXPECT_EQ(map->Spec(0).name, "Mid");
  EXPECT_EQ(map->Spec(1).name, "Threshold");
  EXPECT_EQ(ColorOf(*map, 0), kWhite);  // "oboth": the limits stay outside, and transparent
  EXPECT_EQ(ColorOf(*map, 0.5), kRed);
  EXPECT_EQ(ColorOf(*map, 1), kBlue);   // the solid below colour paints down to the range
  EXPECT_EQ(ColorOf(*map, 10), kBlue);  // cright: the threshold belongs below
  EXPECT_EQ(ColorOf(*map, 10.5), kRed);
}

TEST_F(ColorMapText, ErrorsOfTypesWordsAndSpecifications) {
  // Some rows mark exact limits. lim(2,2) fails because the lower limit must be below the upper,
  // not equal to it. outclr needs two colours inside a custom range, although the plain range kind
  // takes one. A range without any words is refused like one with an unknown word.
  const struct {
    const char* type;
    const char* words;
    int32_t error;
  } cases[] = {
      {"stripes", "", kErrColorMapType},
      {"custom", "thresh(abc)", kErrThresholdValue},
      {"custom", "thresh(0, below)", kErrBelowColor},
      {"custom", "thresh(0, above())", kErrAboveColor},
      {"custom", "thresh(0, sideways)", kErrThresholdWord},
      {"custom", "range(lim(2,2))", kErrRangeOrder},
      {"custom", "range(lim(1,2,middle))", kErrRangeWord},
      {"custom", "range(rangeclr())", kErrRangeColor},
      {"custom", "range(outclr(red))", kErrOuterRange},
      {"custom", "range()", kErrRangeWord},
      {"posneg", "posclr(mauve)", kErrIllegalColor},
      {"posneg", "min(low)", kErrInvalidValueSpecified},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Make(c.type, c.words), nullptr) << c.type << " " << c.words;
    EXPECT_EQ(ErrorCode(), c.error) << c.type << " " << c.words;
    ClearError();
  }
  // No kind named: the current map stays, without an error.
  auto current = Make("single", "");
  // The same type word failed in the table above; the difference is the current map passed here.
  // Null then means "no new map", so a caller has to look at the error code before treating it as
  // a failure.
  EXPECT_EQ(make_color_map(current.get(), "stripes", "", x, false), nullptr);
  EXPECT_EQ(ErrorCode(), 0);
  // An expression that names an object holding no series.
  auto group = std::make_unique<series_list>(&page);
  group->SetName("G", false);
  page.AddObject(std::move(group));
  // An empty group, an unknown name and a constant all end in the same error, since none of them
  // gives a series.
  for (const char* words : {"mapser(g)", "mapser(nosuchname)", "mapser(3)"}) {
    EXPECT_EQ(Make("posneg", words), nullptr) << words;
    EXPECT_EQ(ErrorCode(), kErrColorMapSeries) << words;
    ClearError();
  }
}

TEST_F(ColorMapText, SeriesProceduresKeepTextAndFillApart) {
  series_set_text_fill_color(*x, CommandOptions(), vstring(), true);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(x->ColorMaps(), nullptr);  // no map named: no manager
  CommandOptions refused;
  // The option table refuses the word before any procedure runs, hence a different code from the
  // one make_color_map sets for the same type.
  EXPECT_FALSE(refused.Fill({"t=stripes"}, kColorMapOptions, "SETTEXTCOLOR"));
  EXPECT_EQ(ErrorCode(), kErrInvalidOption);
  ClearError();
  series_set_text_fill_color(*x, Options({"t=posneg"}, kColorMapOptions), vstring("posclr(blue)"), true);
  // "type" and "t" are the same option. The last argument picks the text map (true) or the fill
  // map (false).
  series_set_text_fill_color(*x, Options({"type=single"}, kColorMapOptions), vstring("clr(red)"), false);
  ASSERT_NE(x->ColorMaps(), nullptr);
  EXPECT_EQ(x->ColorMaps()->MapFor(true)->TypeCode(), ColorMap::kPosNeg);
  EXPECT_EQ(x->ColorMaps()->MapFor(false)->TypeCode(), ColorMap::kSingle);
  // Replaces the fill map only.
  series_set_text_fill_color(*x, Options({"t=range"}, kColorMapOptions), vstring(), false);
  EXPECT_EQ(x->ColorMaps()->MapFor(false)->TypeCode(), ColorMap::kRange);
  EXPECT_EQ(x->ColorMaps()->MapCount(), 2);
}

TEST_F(ColorMapText, GroupSources) {
  series_list g(&page);
  ListParseOptions o;
  ASSERT_TRUE(g.Parse(vstring("X"), o));
  group_set_color_source(g, Options({"s=series"}, kGroupColorOptions), vstring(), true);
  // Choosing a source creates the manager even though no map is stored yet. The pointer is used to
  // the end of the test, so later calls must change this manager and not replace it.
  auto* mgr = dynamic_cast<GroupColorMapMgr*>(g.ColorMaps());
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->textSource, GroupColorMapMgr::kFromSeries);
  EXPECT_EQ(mgr->MapCount(), 0);
  // Naming a kind also switches the fill source to custom, without an "s" option.
  group_set_color_source(g, Options({"t=posneg"}, kGroupColorOptions), vstring(), false);
  EXPECT_EQ(mgr->fillSource, GroupColorMapMgr::kCustom);
  ASSERT_NE(mgr->CurrentMap(false), nullptr);
  EXPECT_EQ(mgr->CurrentMap(false)->expression, "X");  // the first member
  EXPECT_EQ(g.ColorMapCall(vstring("X")), 1);  // the fill map reads X
  EXPECT_EQ(g.ColorMapCall(vstring("Y")), 0);
  // The quotes around the value are accepted and do not count as part of it.
  group_set_color_source(g, Options({"s=\"none\""}, kGroupColorOptions), vstring(), false);
  EXPECT_EQ(mgr->fillSource, GroupColorMapMgr::kNone);
  // The option table lets this value through; the procedure itself refuses it.
  group_set_color_source(g, Options({"s=columns"}, kGroupColorOptions), vstring(), false);
  EXPECT_EQ(ErrorCode(), kErrColorSource);
  ClearError();
}

TEST(ColorMapWords, SplitAtTheTopLevel) {
  // Commas inside parentheses or quotes do not split, so @rgb(1, 2, 3) stays one argument. Between
  // words a comma separates just as a blank does. Keys become upper case, while arguments keep
  // their case and quotes.
  const std::vector<ColorMapWord> words = color_map_words("posclr(@rgb(1, 2, 3)), name(\"a b, c\") cboth");
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].key, "POSCLR");
  EXPECT_EQ(words[0].arguments, (std::vector<std::string>{"@rgb(1, 2, 3)"}));
  EXPECT_EQ(words[1].arguments, (std::vector<std::string>{"\"a b, c\""}));
  EXPECT_TRUE(words[2].arguments.empty());
  // Red sits in the low byte: 0x0C is 12, 0x0B is 11 and 0x0A is 10, so the text lists the bytes
  // from low to high.
  EXPECT_EQ(color_text(0x0A0B0C), "@RGB(12,11,10)");
}

}  // namespace
