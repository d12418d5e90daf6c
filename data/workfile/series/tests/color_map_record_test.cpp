// Colour maps and the split index of series and groups, saved in both workfile forms and opened
// again; the slot rules of the managers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/errors/error_state.h"
#include "data/workfile/series/color_map_manager.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"

namespace {

// Attaches colour map managers to a series or a group, saves the workbook, opens it again and
// compares what comes back field by field. Those tests run once for each workfile suffix, while
// the manager tests stay in memory and cover slots, copies and reactions to changed names. The
// custom map built here serves both: it carries one range and one threshold specification, so
// nested records are exercised too. Objects move into the page or manager that owns them, and the
// tests afterwards reach them by name, slot or borrowed pointer.
std::unique_ptr<CustomColorMap> custom_map() {
  auto map = std::make_unique<CustomColorMap>();
  map->expression = "X";
  map->naColor = 0x808080;
  map->v.color = 0xFFFFFF;
  map->v.min = -1.5;
  map->v.max = 2.25;
  auto range = std::make_unique<RangeSpec>();
  range->name = "Band";
  // The values are positional: lower, upper, inside upper colour, inside lower colour, below,
  // above, then the inside, below and above modes and the end points. The upper colour comes
  // before the lower one, and the three modes differ so that a swap in the record shows.
  range->v = {0.5, 1.5, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 1, 2, 0, 3};
  auto threshold = std::make_unique<ThresholdSpec>();
  // Threshold, below colour, above colour, below mode, above mode, side of the threshold. No name
  // is set, so the default "Threshold" has to come back.
  threshold->v = {-0.25, 0xA8A8FF, 0x00A800, 2, 1, 1};
  map->AddSpec(std::move(range));
  map->AddSpec(std::move(threshold));
  return map;
}

// The parameter is the file suffix. The fixture owns both workbooks; page is borrowed from book,
// and pointers into the reopened file hold only as long as back does.
class ColorMapRecords : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    ClearError();
    char templ[] = "/tmp/tabrix-colormaps-XXXXXX";
    // mkdtemp writes the unique name into its argument, so the template must be a writable array
    // and not a string literal.
    dir_ = mkdtemp(templ);
    book = std::make_unique<workbook>();
    auto owned = std::make_unique<workfile>();
    // The raw pointer is taken before ownership moves into the book.
    page = owned.get();
    page->InitializeUndated(6);
    page->SetName("P");
    book->AddPage(std::move(owned));
    for (const char* name : {"X", "Y"}) {
      auto s = std::make_unique<series>(*page);
      for (int i = 0; i < 6; ++i) s->SetValue(i, i * 1.5);
      s->SetName(name, false);
      page->AddObject(std::move(s));
    }
  }
  void TearDown() override {
    // Members are destroyed after TearDown, so the current workfile is reset while both books
    // still exist.
    set_current_workfile(nullptr);
    std::filesystem::remove_all(dir_);
    ClearError();
  }
  series* Series(workfile* p, const char* name) {
    return dynamic_cast<series*>(p->FindObject(vstring(name), 0, false));
  }
  // Saves under the suffix being tested and returns page "P" of the reopened book. The checks here
  // do not stop the test, so a failed opening gives null and callers must assert on the result.
  workfile* RoundTrip() {
    const std::string path = dir_ + "/maps" + GetParam();
    EXPECT_TRUE(save_workbook(*book, vstring(path))) << ErrorCode();
    back = open_workbook(vstring(path));
    EXPECT_NE(back, nullptr) << ErrorCode();
    return back ? back->FindPage("P") : nullptr;
  }
  std::string dir_;
  std::unique_ptr<workbook> book;
  std::unique_ptr<workbook> back;
  workfile* page = nullptr;
};

TEST_P(ColorMapRecords, SeriesMapsAndSplitIndexComeBack) {
  series* x = Series(page, "X");
  x->SetSplitIndex(3);
  auto mgr = std::make_unique<SingleTextFillColorMapMgr>();
  // AddMap returns the slot it used: 0 for the text map, 1 for the fill map.
  ASSERT_EQ(mgr->AddMap(custom_map(), true), 0);
  auto range = std::make_unique<RangeColorMap>();
  range->expression = "y * 2";
  // Upper comes before lower: 10 and -4, then the lower, upper and outside colours, the end points
  // and the inside mode.
  range->v = {10, -4, 0x0000FF, 0xFF0000, 0x00FFFF, 3, 1};
  ASSERT_EQ(mgr->AddMap(std::move(range), false), 1);
  // An active index other than 0 tells a value read from the file apart from a fall back to the
  // first slot.
  mgr->SetActive(1);
  x->SetColorMaps(std::move(mgr));

  workfile* p = RoundTrip();
  ASSERT_NE(p, nullptr);
  series* bx = Series(p, "X");
  ASSERT_NE(bx, nullptr);
  EXPECT_EQ(bx->SplitIndex(), 3);
  ColorMapMgr* got = bx->ColorMaps();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->TypeCode(), ColorMapMgr::kTextFill);
  EXPECT_EQ(got->MapCount(), 2);
  EXPECT_EQ(got->ActiveIndex(), 1);

  auto* text = dynamic_cast<CustomColorMap*>(got->MapFor(true));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->expression, "X");
  EXPECT_EQ(text->naColor, 0x808080u);
  EXPECT_EQ(text->v.color, 0xFFFFFFu);
  EXPECT_EQ(text->v.min, -1.5);
  EXPECT_EQ(text->v.max, 2.25);
  // The source must be the series of the reopened page, not the one in the book that was saved.
  EXPECT_EQ(text->Source(), bx);
  EXPECT_EQ(text->sourceName, "X");
  ASSERT_EQ(text->SpecCount(), 2);
  const auto* band = dynamic_cast<const RangeSpec*>(&text->Spec(0));
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->name, "Band");
  EXPECT_EQ(band->v.lower, 0.5);
  EXPECT_EQ(band->v.upper, 1.5);
  EXPECT_EQ(band->v.insideUpperColor, 0x0000FFu);
  EXPECT_EQ(band->v.insideLowerColor, 0x00FF00u);
  EXPECT_EQ(band->v.belowColor, 0xFF0000u);
  EXPECT_EQ(band->v.aboveColor, 0x123456u);
  EXPECT_EQ(band->v.insideMode, 1);
  EXPECT_EQ(band->v.belowMode, 2);
  EXPECT_EQ(band->v.aboveMode, 0);
  EXPECT_EQ(band->v.endPoints, 3);
  const auto* cut = dynamic_cast<const ThresholdSpec*>(&text->Spec(1));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->name, "Threshold");
  EXPECT_EQ(cut->v.threshold, -0.25);
  EXPECT_EQ(cut->v.belowColor, 0xA8A8FFu);
  EXPECT_EQ(cut->v.aboveColor, 0x00A800u);
  EXPECT_EQ(cut->v.belowMode, 2);
  EXPECT_EQ(cut->v.aboveMode, 1);
  EXPECT_EQ(cut->v.thresholdBelow, 1);

  auto* fill = dynamic_cast<RangeColorMap*>(got->MapFor(false));
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->expression, "y * 2");
  EXPECT_EQ(fill->v.upper, 10);
  EXPECT_EQ(fill->v.lower, -4);
  EXPECT_EQ(fill->v.lowerColor, 0x0000FFu);
  EXPECT_EQ(fill->v.upperColor, 0xFF0000u);
  EXPECT_EQ(fill->v.outsideColor, 0x00FFFFu);
  EXPECT_EQ(fill->v.endPoints, 3);
  EXPECT_EQ(fill->v.insideMode, 1);

  // A series saved without maps comes back without them and with no split index.
  series* by = Series(p, "Y");
  ASSERT_NE(by, nullptr);
  EXPECT_EQ(by->ColorMaps(), nullptr);
  EXPECT_EQ(by->SplitIndex(), 0);
  // The values around the new fields are read where they belong.
  EXPECT_EQ(bx->Value(5), 7.5);
}

TEST_P(ColorMapRecords, GroupManagerKeepsSlotsSourcesAndKinds) {
  auto g = std::make_unique<series_list>(page);
  ListParseOptions o;
  o.linkMode = 1;
  ASSERT_TRUE(g->Parse(vstring("X Y"), o));
  g->SetName("G", false);
  auto mgr = std::make_unique<GroupColorMapMgr>();
  mgr->textSource = GroupColorMapMgr::kFromSeries;
  mgr->fillSource = GroupColorMapMgr::kCustom;
  auto hilo = std::make_unique<HiLoMedianColorMap>();
  hilo->v = {9, 1, 4, 5, 0x111111, 0x222222, 0x333333, 0x444444};
  // PutMapAt takes a reference to a pointer of the base type, so the map moves into such a
  // variable first. This lets a refused map stay with the caller.
  std::unique_ptr<ColorMap> first = std::move(hilo);
  ASSERT_TRUE(mgr->PutMapAt(first, 1));
  std::unique_ptr<ColorMap> far = std::make_unique<PosNegColorMap>();
  static_cast<PosNegColorMap*>(far.get())->v = {0, -3, 3, 0x00FF00, 0x0000FF};
  // Slots 0 and 2 stay empty, so the file must keep slot numbers and not just the order of the
  // maps. MapCount counts stored maps, hence 2 although slot 3 is in use.
  ASSERT_TRUE(mgr->PutMapAt(far, 3));  // no map made active: the index stays -1
  g->SetColorMaps(std::move(mgr));
  page->AddObject(std::move(g));

  workfile* p = RoundTrip();
  ASSERT_NE(p, nullptr);
  auto* bg = dynamic_cast<series_list*>(p->FindObject(vstring("G"), 0, false));
  ASSERT_NE(bg, nullptr);
  auto* got = dynamic_cast<GroupColorMapMgr*>(bg->ColorMaps());
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->textSource, GroupColorMapMgr::kFromSeries);
  EXPECT_EQ(got->fillSource, GroupColorMapMgr::kCustom);
  EXPECT_EQ(got->MapCount(), 2);
  EXPECT_EQ(got->ActiveIndex(), -1);
  EXPECT_EQ(got->GetMap(0), nullptr);
  EXPECT_EQ(got->GetMap(2), nullptr);
  auto* h = dynamic_cast<HiLoMedianColorMap*>(got->GetMap(1));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->v.high, 9);
  EXPECT_EQ(h->v.low, 1);
  EXPECT_EQ(h->v.firstMedian, 4);
  EXPECT_EQ(h->v.secondMedian, 5);
  EXPECT_EQ(h->v.defaultColor, 0x111111u);
  EXPECT_EQ(h->v.highColor, 0x222222u);
  EXPECT_EQ(h->v.lowColor, 0x333333u);
  EXPECT_EQ(h->v.medianColor, 0x444444u);
  auto* pn = dynamic_cast<PosNegColorMap*>(got->GetMap(3));
  ASSERT_NE(pn, nullptr);
  EXPECT_EQ(pn->v.min, -3);
  EXPECT_EQ(pn->v.aboveColor, 0x00FF00u);
  EXPECT_EQ(pn->v.belowColor, 0x0000FFu);
  // Text comes from each member's own map, fill from the group's slot 1.
  EXPECT_EQ(got->MapForColumn(1, false), h);
  // Neither X nor Y was given a map, so the lookup through the member finds none.
  EXPECT_EQ(got->MapForColumn(1, true), nullptr);
  EXPECT_EQ(got->Group(), bg);
}

INSTANTIATE_TEST_SUITE_P(BothForms, ColorMapRecords, ::testing::Values(".wf1", ".wf2"));

TEST(ColorMapManager, SlotRules) {
  ColorMapMgr plain;
  for (int i = 0; i < kColorMapSlots; ++i) ASSERT_EQ(plain.AddMap(std::make_unique<SingleColorMap>(), true), i);
  EXPECT_EQ(plain.ActiveIndex(), 0);  // the first map stored becomes the active one
  // All starting slots are taken, so the array grows by one step and the map goes to the first new
  // slot.
  EXPECT_EQ(plain.AddMap(std::make_unique<SingleColorMap>(), true), kColorMapSlots);
  EXPECT_EQ(plain.SlotCount(), kColorMapSlots + kColorMapGrowth);
  plain.DeleteMapAt(7);
  plain.SetActive(7);  // an empty slot is not taken
  EXPECT_EQ(plain.ActiveIndex(), 0);
  // Unlike an empty slot, -1 is accepted and means that no map is active.
  plain.SetActive(-1);
  EXPECT_EQ(plain.ActiveIndex(), -1);
  EXPECT_EQ(plain.GetMap(-1), nullptr);
  std::unique_ptr<ColorMap> extra = std::make_unique<SingleColorMap>();
  EXPECT_FALSE(plain.PutMapAt(extra, 3));  // occupied: nothing stored, the map stays with the caller
  EXPECT_NE(extra, nullptr);
  EXPECT_TRUE(plain.PutMapAt(extra, 7));
  // An index far past the end is allowed: the array grows until it holds slot 300.
  EXPECT_TRUE(plain.PutMapAt(extra = std::make_unique<SingleColorMap>(), 300));
  EXPECT_EQ(plain.SlotCount(), 305);

  SingleTextFillColorMapMgr series;
  // The fill map goes to slot 1 even while slot 0 is empty; the slot follows from the purpose, not
  // from the order of adding.
  EXPECT_EQ(series.AddMap(std::make_unique<SingleColorMap>(), false), 1);
  EXPECT_EQ(series.AddMap(std::make_unique<SingleColorMap>(), false), -1);  // the fill slot is taken
  EXPECT_EQ(series.MapFor(true), nullptr);
  series.DeleteMapFor(false);
  EXPECT_EQ(series.MapCount(), 0);
}

TEST(ColorMapManager, CopiesAreIndependentAndNamesReachTheMapsThatReadThem) {
  workfile page;
  page.InitializeUndated(3);
  auto y = std::make_unique<series>(page);
  y->SetName("Y", false);
  series* yRaw = y.get();
  page.AddObject(std::move(y));
  // Declared after page, so it is destroyed first; it was never added to the page.
  auto owner = std::make_unique<series>(page);
  owner->SetName("X", false);
  auto mgr = std::make_unique<SingleTextFillColorMapMgr>();
  auto map = custom_map();
  // Lower case finds the series named "Y".
  map->expression = "y";
  mgr->AddMap(std::move(map), true);
  owner->SetColorMaps(std::move(mgr));
  ColorMap* text = owner->ColorMaps()->MapFor(true);
  EXPECT_EQ(text->GetSeries(), yRaw);

  SingleTextFillColorMapMgr copy;
  copy.CopyFrom(*owner->ColorMaps());
  auto* cloned = dynamic_cast<CustomColorMap*>(copy.MapFor(true));
  ASSERT_NE(cloned, nullptr);
  EXPECT_NE(cloned, text);
  EXPECT_EQ(cloned->SpecCount(), 2);
  // Reordering the copy must leave the original's specifications as they were, which proves that
  // they were cloned too.
  cloned->MoveSpecUp(1);
  EXPECT_EQ(text->Spec(0).Kind(), ColorMapSpec::kRange);
  EXPECT_EQ(cloned->Spec(0).Kind(), ColorMapSpec::kThreshold);

  // Only names the expression reads count; quoted texts and longer names do not.
  EXPECT_EQ(owner->NotifyColorMaps(vstring("Z YY")), 0);
  // The return value counts the maps that read one of the listed names; here "y" matches the text
  // map.
  EXPECT_EQ(owner->NotifyColorMaps(vstring("a y")), 1);
  EXPECT_FALSE(text->ExpressionNames("\"y\" ya"));
  // yRaw dangles from here on, so the map must answer null and not keep the deleted series.
  page.DeleteObject(vstring("Y"), 0, false);
  EXPECT_EQ(text->GetSeries(), nullptr);
}

}  // namespace
