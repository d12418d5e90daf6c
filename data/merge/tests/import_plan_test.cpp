// Import plans: the id lists of both sides, the errors of planning, rejected dates and the rows
// the preview shows.
#include <gtest/gtest.h>

#include <climits>

#include "core/errors/error_codes.h"
#include "data/merge/import_plan.h"
#include "data/merge/import_preview.h"
#include "data/merge/import_wizard_options.h"
#include "data/merge/tests/import_test_pages.h"

namespace {

using namespace import_test;

// Plans imports between small pages and reads the finished plans back. The usual path is to fill a
// source and a destination page, list the series to import and call plan_import; the checks then
// look at the plan's fields, at the destination row found for each source row, or at the part
// plans of SectionPlans. Other tests go through the wizard options to the preview grid, or settle
// default ids without a plan. Pages given to Keep belong to the base fixture and so outlive list_,
// which outlives the plans local to a test.
class ImportPlanTest : public ImportFixture {
protected:
  // The pointer returned belongs to list_ and holds until the next call, which destroys the list
  // made before.
  series_list* List(workfile& page, std::initializer_list<const char*> names) {
    list_ = std::make_unique<series_list>(&page);
    for (const char* n : names) list_->Add(find(page, n), 0, n, false, -1, false);
    return list_.get();
  }
  // Two firms over two years, rows out of panel order.
  std::unique_ptr<workfile>& FirmYearSource() {
    // The reference stays good while further pages are kept, because push_back on a deque does not
    // move its elements.
    auto& src = Keep(undated_page(4));
    numeric(*src, "FIRM", {2, 1, 2, 1});
    numeric(*src, "YEAR", {2001, 2001, 2000, 2000});
    return src;
  }
  // A dated page split into two cross-sections.
  std::unique_ptr<workfile>& PanelDestination(int code, const char* start, int n) {
    auto& dst = Keep(dated_page(code, start, n));
    // This has to be EXPECT_TRUE: ASSERT_TRUE returns without a value and would not compile in a
    // function that returns a reference.
    EXPECT_TRUE(dst->MakePanelIds(2));
    return dst;
  }
  std::unique_ptr<series_list> list_;
};

TEST_F(ImportPlanTest, DayAndTimeArgumentsMakeOneDateSeries) {
  auto& src = Keep(undated_page(2));
  series* d = numeric(*src, "D", {day_of(2000, 1, 1), day_of(2000, 1, 2)});
  series* t = numeric(*src, "T", {0.5, 0.25});
  d->SetFormatCode(0x70);
  t->SetFormatCode(0x70);
  ImportFrequency daily;
  ASSERT_TRUE(parse_import_frequency("d7 2000-01-01", daily));
  ImportPlan plan;
  // A new page has no destination, hence the null pointer. Planning adds D and T row by row into
  // one series, which it puts in the source page.
  ASSERT_TRUE(plan_import(plan, nullptr, "", src.get(), "", kImportNewPage, "", "@date(d, t)", daily,
                          List(*src, {"D", "T"})))
      << ErrorCode();
  series* made = find(*src, "__DATEID");
  ASSERT_NE(made, nullptr);
  EXPECT_DOUBLE_EQ(made->Value(0), day_of(2000, 1, 1) + 0.5);
  EXPECT_DOUBLE_EQ(made->Value(1), day_of(2000, 1, 2) + 0.25);
  EXPECT_EQ(plan.dateArguments.size(), 2u);
  // Reset removes the series that made points to, so the check looks it up again by name and made
  // must not be used from here on.
  plan.Reset();
  EXPECT_EQ(find(*src, "__DATEID"), nullptr) << "the plan's own series goes with the plan";
}

TEST_F(ImportPlanTest, PlanningErrors) {
  struct Case {
    int kind;
    const char* destid;
    const char* id;
    int code;
  };
  // The checks in turn: a source text and a destination text that do not parse, one id against
  // two, a name the source lacks, a numeric id against an alpha one, and for a new page an id that
  // repeats or is NA.
  const Case cases[] = {
      {kImportMatched, "id", "@date @date", kErrImportSourceIds},
      {kImportMatched, "id @date(x) @date", "id", kErrImportDestIds},
      {kImportMatched, "id", "id name", kErrImportIdCount},
      {kImportMatched, "id", "missing", kErrImportSourceIds},
      {kImportMatched, "id", "name", kErrImportIdTypes},
      {kImportNewPage, "", "rep", kErrImportRepeatedIds},
      {kImportNewPage, "", "gap", kErrImportNAIds},
  };
  for (const Case& c : cases) {
    // The error state outlives a case. Without clearing it, a case that raised no error would be
    // judged by the code of the one before.
    ClearError();
    auto& src = Keep(undated_page(3));
    numeric(*src, "ID", {1, 2, 3});
    numeric(*src, "REP", {1, 2, 2});
    numeric(*src, "GAP", {1, dNA, 2});
    alpha(*src, "NAME", {"a", "b", "c"});
    auto& dst = Keep(undated_page(3, "DEST"));
    numeric(*dst, "ID", {1, 2, 3});
    ImportPlan plan;
    workfile* destination = c.kind == kImportNewPage ? nullptr : dst.get();
    EXPECT_FALSE(plan_import(plan, destination, "", src.get(), "", c.kind, c.destid, c.id, ImportFrequency{},
                             List(*src, {"ID"})))
        << c.id;
    EXPECT_EQ(ErrorCode(), c.code) << c.destid << " / " << c.id;
    EXPECT_EQ(plan.kind, kImportNotPlanned) << "a failed plan is reset";
  }
  ClearError();
}

TEST_F(ImportPlanTest, DatesBeforeTheYear21AreRejected) {
  auto& src = Keep(undated_page(3));
  // The first date lies in the year 20 and is dropped. The other two fall in 2000 and 2001, the
  // two years of the destination.
  numeric(*src, "D", {day_of(20, 6, 1), day_of(2000, 6, 1), day_of(2001, 6, 1)})->SetFormatCode(0x70);
  numeric(*src, "X", {1, 2, 3});
  auto& dst = Keep(dated_page(10, "2000", 2));
  ImportFrequency annual;
  ASSERT_TRUE(parse_import_frequency("a", annual));
  ImportPlan plan;
  ASSERT_TRUE(plan_import(plan, dst.get(), "", src.get(), "", kImportDated, "@date", "@date(d)", annual,
                          List(*src, {"X"})))
      << ErrorCode();
  EXPECT_EQ(plan.source.dropped, 1);
  // A dropped row keeps its place as INT_MIN, so entry i still belongs to source row i.
  std::vector<int> rows;
  fill_preview_rows(plan, rows, 0, true);
  EXPECT_EQ(rows, (std::vector<int>{INT_MIN, 0, 1}));
}

TEST_F(ImportPlanTest, PreviewRowsOfAMatchedRead) {
  auto& src = Keep(undated_page(4));
  // The id 2 appears twice, which a matched read accepts on the source side, while planning a new
  // page refuses repeated ids.
  numeric(*src, "ID", {2, 9, 1, 2});
  auto& dst = Keep(undated_page(2, "DEST"));
  numeric(*dst, "ID", {1, 2});
  ImportPlan plan;
  ASSERT_TRUE(plan_import(plan, dst.get(), "", src.get(), "", kImportMatched, "id", "id", ImportFrequency{},
                          List(*src, {"ID"})));
  // Match table: id 1 (both), id 2 (both), id 9 (source only).
  EXPECT_EQ(plan.matchTable, (std::vector<uint8_t>{3, 3, 2}));
  // Source ids 2, 9, 1, 2 lead to destination rows 1, none, 0 and 1. An id that the destination
  // lacks gives -1, not the INT_MIN of a dropped row.
  std::vector<int> rows;
  fill_preview_rows(plan, rows, 0, true);
  EXPECT_EQ(rows, (std::vector<int>{1, -1, 0, 1}));
}

TEST_F(ImportPlanTest, NAIdsMatchOnlyAsACategory) {
  auto& src = Keep(undated_page(2));
  numeric(*src, "ID", {dNA, 1});
  auto& dst = Keep(undated_page(2, "DEST"));
  numeric(*dst, "ID", {1, dNA});
  ImportPlan plan;
  ASSERT_TRUE(plan_import(plan, dst.get(), "", src.get(), "", kImportMatched, "id", "id", ImportFrequency{},
                          List(*src, {"ID"})));
  ASSERT_EQ(plan.matchTable.size(), 2u);
  EXPECT_EQ(plan.matchTable[1], 3 | 0x80) << "the NA groups pair up, excluded unless nacat";
  std::vector<int> rows, withNA;
  // One plan serves both calls, since the NA option is read when the rows are filled. Without it
  // the NA row gives INT_MIN; with it, the row lands on destination row 1, the NA there.
  fill_preview_rows(plan, rows, 0, false);
  fill_preview_rows(plan, withNA, kImportNaCategory, false);
  EXPECT_EQ(rows, (std::vector<int>{INT_MIN, 0}));
  EXPECT_EQ(withNA, (std::vector<int>{1, 0}));
}

TEST_F(ImportPlanTest, RefreshedPreviewShowsWhereRowsLand) {
  auto& src = Keep(undated_page(3));
  numeric(*src, "ID", {2, 9, 1});
  numeric(*src, "V", {20, 90, 10});
  auto& dst = Keep(undated_page(2, "DEST"));
  numeric(*dst, "ID", {1, 2});
  WorkfileImportArgs args;
  args.destinationPage = dst.get();
  args.sourcePage = src.get();
  args.objects = List(*src, {"ID", "V"});
  args.kind = kImportMatched;
  args.sourceIds = "ID";
  args.destinationIds = "ID";
  args.renameText = "* *_new";
  ImportWizardOptions options = ImportWizardOptions::FromImport(args, ImportFrequency{});
  EXPECT_EQ(options.sourceIds.str(), "id") << "ids are lower-cased";
  ImportPlan plan;
  WFImportPreview preview;
  ASSERT_TRUE(refresh_import_preview(plan, preview, options, true));
  // Two header rows, names and descriptions, come first, so source row r is shown in grid row r +
  // 2. Id 2 in source row 0 therefore shows the label of destination row 1 in grid row 2.
  preview.Prepare(0);
  EXPECT_EQ(preview.CellText(0, 1), "ID") << "the id keeps its name";
  EXPECT_EQ(preview.CellText(0, 2), "V_NEW");
  EXPECT_EQ(preview.CellText(2, 0), dst->ObsText(1).str());
  EXPECT_EQ(preview.CellText(3, 0), "unmatched");
  EXPECT_EQ(preview.CellText(4, 0), dst->ObsText(0).str());
  EXPECT_EQ(preview.CellText(3, 2), "90");
}

// A panel destination whose ids share no name with the source: the destination's ids follow the
// shape of the source's, given or found among its series.
TEST_F(ImportPlanTest, PanelDestinationIdsFollowTheSource) {
  struct Case {
    const char* label;
    const char* givenIds;
    bool settled;
    const char* sourceIds;
    const char* destinationIds;
  };
  // A date term carries over as @date without its argument, and an id ahead of it becomes crossid.
  // An id without a date settles nothing and leaves the destination's ids empty.
  const Case cases[] = {
      {"a given id and date term", "firm @date(year)", true, "firm @date(year)", "crossid @date"},
      {"a given date term alone", "@date(year)", true, "@date(year)", "@date"},
      {"a given id without a date", "firm", false, "firm", ""},
      {"found: an id and a date column", "", true, "firm @date(day)", "crossid @date"},
  };
  for (const Case& c : cases) {
    auto& src = Keep(undated_page(4));
    series* firm = numeric(*src, "FIRM", {1, 1, 2, 2});
    numeric(*src, "YEAR", {2000, 2001, 2000, 2001});
    const double y0 = day_of(2000, 1, 1), y1 = day_of(2001, 1, 1);
    series* day = numeric(*src, "DAY", {y0, y1, y0, y1});
    auto& dst = PanelDestination(10, "2000", 2);
    vstring destinationIds, sourceIds(c.givenIds);
    ImportFrequency freq;
    // YEAR is not among the candidates, so a search can find DAY alone, while the given texts may
    // still name YEAR.
    EXPECT_EQ(default_import_ids(destinationIds, sourceIds, freq, dst.get(), src.get(), {firm, day}), c.settled)
        << c.label;
    EXPECT_EQ(sourceIds.str(), c.sourceIds) << c.label;
    EXPECT_EQ(destinationIds.str(), c.destinationIds) << c.label;
  }
}

// A CSV of cross-sections with year numbers lands in a panel page by id and year, whatever the
// order of its rows.
TEST_F(ImportPlanTest, YearNumbersMatchAPanelByIdAndDate) {
  auto& src = FirmYearSource();
  auto& dst = PanelDestination(10, "2000", 4);
  ImportPlan plan;
  vstring destinationIds;
  ASSERT_TRUE(plan_import(plan, dst.get(), "", src.get(), "", kImportMatched, destinationIds, "firm @date(year)",
                          ImportFrequency{}, List(*src, {"FIRM"})))
      << ErrorCode();
  // No frequency was passed in; the annual one comes from the year numbers.
  EXPECT_EQ(plan.source.freq.spec.unit, FreqAnnual);
  std::vector<int> rows;
  // Source row 0 is firm 2 in 2001, the last panel row, 3. Row 1 is firm 1 in 2001, row 1, and so
  // on.
  fill_preview_rows(plan, rows, 0, false);
  // Panel rows: firm 1 in 2000, 2001, then firm 2.
  EXPECT_EQ(rows, (std::vector<int>{3, 1, 2, 0}));
}

// An expansion into a panel runs over one plan per cross-section: each part holds its own
// positions and steps, and only the first clears what no part reaches.
TEST_F(ImportPlanTest, SectionPlansCutAtEachCrossSection) {
  auto& src = FirmYearSource();
  auto& dst = PanelDestination(12, "2000Q1", 16);
  ImportPlan plan;
  ASSERT_TRUE(plan_import(plan, dst.get(), "", src.get(), "", kImportMatched, "", "firm @date(year)", ImportFrequency{},
                          List(*src, {"FIRM"})))
      << ErrorCode();
  // Sixteen quarters in two sections make 8 positions for each part, against 2 source years, so
  // each of the 2 steps covers four quarters.
  const std::vector<MergePlan> parts = plan.SectionPlans(-1, kMergeOverwrite);
  ASSERT_EQ(parts.size(), 2u);
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].destination.positions, 8) << i;
    EXPECT_EQ(parts[i].source.positions, 2) << i;
    EXPECT_EQ(parts[i].stepCount, 2) << i;
    EXPECT_EQ(parts[i].partOfWhole, i > 0) << i;
  }
  // Row indexes count from the start of the whole page, not of the section.
  EXPECT_EQ(parts[1].destination.rowIndex[0], 8) << "the second firm starts at its own first row";
  // Without cross-section ids the plan stays whole.
  auto& dated = Keep(undated_page(2));
  numeric(*dated, "YEAR", {2000, 2001});
  // The same plan object is planned anew, this time from a source with years but no firm column.
  ASSERT_TRUE(plan_import(plan, dst.get(), "", dated.get(), "", kImportMatched, "", "@date(year)", ImportFrequency{},
                          List(*dated, {"YEAR"})))
      << ErrorCode();
  EXPECT_EQ(plan.SectionPlans(-1, kMergeOverwrite).size(), 1u);
}

}  // namespace
