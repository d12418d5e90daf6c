// Workfile imports end to end through the driver: pages before and after, value by value, for
// dated reads with frequency conversion both ways, matched, sequential and append reads, new
// pages by date and by identifiers, and each creation mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "data/workfile/match_merge/conversion_codes.h"
#include "data/merge/import_genr_hook.h"
#include "data/merge/import_source_spec.h"
#include "data/merge/import_transfer.h"
#include "data/merge/import_wizard_options.h"
#include "data/merge/workfile_import.h"
#include "data/merge/tests/import_test_pages.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/workbook.h"

namespace {

using namespace import_test;

constexpr int kAnnual = 10, kQuarterly = 12, kMonthly = 13;

// Tests fill a destination and a source page, build the arguments with Into and List, run the
// import and compare the destination. The arguments hold raw pointers, so the fixture owns the
// workbook and the list.
class WorkfileImport : public ImportFixture {
protected:
  // The source series listed for import.
  series_list* List(workfile& page, std::initializer_list<const char*> names) {
    // This destroys the list made by an earlier call. Arguments built with that list must have
    // been run before List is called again.
    list_ = std::make_unique<series_list>(&page);
    // The lookup gives null for a name the page lacks, so the series have to be created before
    // they are listed.
    for (const char* n : names) list_->Add(find(page, n), 0, n, false, -1, false);
    return list_.get();
  }
  // Fills what the tests share. Frequency text, ids, flags and conversion methods keep their
  // defaults until a test sets them.
  WorkfileImportArgs Into(workfile& dest, workfile& src, series_list* objects, int kind) {
    WorkfileImportArgs a;
    a.destinationBook = &book_;
    a.destinationPage = &dest;
    a.sourcePage = &src;
    a.objects = objects;
    a.kind = kind;
    // The values come from the source page. This text is used for the link text and the recorded
    // words.
    a.sourceText = "data.csv";
    return a;
  }
  // Members are destroyed in reverse order, so the list goes before the workbook whose pages may
  // hold its series.
  workbook book_;
  std::unique_ptr<series_list> list_;
};

const double NA = dNA;

// The source page is undated and gets its dates from the frequency text: "q 2000Q1" makes the
// eight rows 2000Q1 to 2001Q4. The default mean is then (1+2+3+4)/4 = 2.5 and (5+6+7+8)/4 = 6.5.
TEST_F(WorkfileImport, DatedReadContractsQuartersToYears) {
  struct Case {
    int method;
    int na;
    const char* start;
    std::vector<double> want;
  };
  // A start of 2000Q2 puts 1 to 3 in 2000, 4 to 7 in 2001 and 8 in 2002, which the two-year page
  // does not hold. The maxima are therefore 3 and 7, and the mean of the complete year 2001 is
  // 22/4 = 5.5.
  const Case cases[] = {
      {kContractDefault, kContractNASkip, "2000Q1", {2.5, 6.5}},   // the default is the mean
      {kContractSum, kContractNASkip, "2000Q1", {10, 26}},
      {kContractLast, kContractNASkip, "2000Q1", {4, 8}},
      {kContractMax, kContractNASkip, "2000Q2", {3, 7}},           // 2000 holds only Q2..Q4
      {kContractMean, kContractNAPropagate, "2000Q2", {NA, 5.5}},   // an incomplete year is NA
  };
  for (const Case& c : cases) {
    ClearError();
    // New pages for each case keep X absent from the destination. With no creation mode set, an X
    // left by the previous case would stop the import in a program.
    auto& src = Keep(undated_page(8));
    numeric(*src, "X", {1, 2, 3, 4, 5, 6, 7, 8});
    auto& dst = Keep(dated_page(kAnnual, "2000", 2));
    WorkfileImportArgs a = Into(*dst, *src, List(*src, {"X"}), kImportDated);
    a.frequencyText = vstring(std::string("q ") + c.start);
    a.contraction.method = c.method;
    a.contraction.naHandling = c.na;
    EXPECT_EQ(run_workfile_import(a), kImportResultDone) << c.method;
    EXPECT_EQ(ErrorCode(), 0) << CurrentErrorState().name.str();
    expect_values(values_of(*dst, "X"), c.want, c.start);
  }
}

TEST_F(WorkfileImport, DatedReadExpandsYearsToQuarters) {
  struct Case {
    int expansion;
    std::vector<double> want;
  };
  // The repeat-sum method shares the year out so that its quarters add up to it: 10/4 = 2.5 and
  // 20/4 = 5. The point methods put the whole value in one quarter and leave the other three NA.
  const Case cases[] = {
      {0, {10, 10, 10, 10, 20, 20, 20, 20}},                 // the default repeats the value
      {kExpandRepeatSum, {2.5, 2.5, 2.5, 2.5, 5, 5, 5, 5}},
      {kExpandPointFirst, {10, NA, NA, NA, 20, NA, NA, NA}},
      {kExpandPointLast, {NA, NA, NA, 10, NA, NA, NA, 20}},
  };
  for (const Case& c : cases) {
    ClearError();
    auto& src = Keep(undated_page(2));
    numeric(*src, "Y", {10, 20});
    auto& dst = Keep(dated_page(kQuarterly, "2000Q1", 8));
    WorkfileImportArgs a = Into(*dst, *src, List(*src, {"Y"}), kImportDated);
    // Two annual rows from 2000 cover 2000 and 2001, which are exactly the eight quarters of the
    // destination.
    a.frequencyText = "a 2000";
    a.expansion = c.expansion;
    EXPECT_EQ(run_workfile_import(a), kImportResultDone);
    EXPECT_EQ(ErrorCode(), 0);
    expect_values(values_of(*dst, "Y"), c.want, "expansion");
  }
}

TEST_F(WorkfileImport, SourceConversionMethodsApplyWithoutAnOption) {
  auto& src = Keep(undated_page(8));
  series* x = numeric(*src, "X", {1, 2, 3, 4, 5, 6, 7, 8});
  // No contraction is set in the arguments, so the method stored on the series decides. The sums
  // are 10 and 26, where the default mean would give 2.5 and 6.5.
  x->SetConversionMethods(2);  // "sum"
  auto& dst = Keep(dated_page(kAnnual, "2000", 2));
  WorkfileImportArgs a = Into(*dst, *src, List(*src, {"X"}), kImportDated);
  a.frequencyText = "q 2000q1";
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  expect_values(values_of(*dst, "X"), {10, 26}, "summed by the series' own method");
}

TEST_F(WorkfileImport, DatedReadBetweenDatedPagesMatchesByDate) {
  // A monthly source page that starts before the destination and a date column of its own.
  auto& src = Keep(dated_page(kMonthly, "1999M12", 4, "SRC"));
  // The source rows are 1999M12 to 2000M03. The destination has just 2000M01 and 2000M02, which
  // pick up 2 and 3. No frequency text is needed because the source page has dates of its own.
  numeric(*src, "M", {1, 2, 3, 4});
  auto& dst = Keep(dated_page(kMonthly, "2000M01", 2));
  WorkfileImportArgs a = Into(*dst, *src, List(*src, {"M"}), kImportAutomatic);
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  // The run writes the kind it settled on back into the arguments, replacing kImportAutomatic.
  EXPECT_EQ(a.kind, kImportDated);
  expect_values(values_of(*dst, "M"), {2, 3}, "same frequency, no resize in a program");
}

TEST_F(WorkfileImport, DatedReadGrowsTheDestinationWhenAsked) {
  auto& src = Keep(dated_page(kMonthly, "1999M12", 4, "SRC"));
  numeric(*src, "M", {1, 2, 3, 4});
  auto& dst = Keep(dated_page(kMonthly, "2000M01", 2));
  WorkfileImportArgs a = Into(*dst, *src, List(*src, {"M"}), kImportDated);
  // The same pages as in the test above, but with resizing allowed the destination grows from two
  // months to four instead of dropping 1 and 4.
  a.flags = kImportResize;
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  EXPECT_EQ(dst->ObsCount(), 4);
  // The first row must now be the source's first month. The row count alone would not show that
  // the page grew at the front.
  EXPECT_EQ(dst->ObsText(0).str(), "1999:12");
  expect_values(values_of(*dst, "M"), {1, 2, 3, 4}, "grown at both ends");
}

TEST_F(WorkfileImport, SplitMethodsMakeOneSeriesPerSubPeriod) {
  // The plain split numbers months from the start of the year, the other from its end. So X_01
  // holds the Januaries, while X_01L holds the Decembers.
  for (int method : {kContractSplit, kContractSplitLast}) {
    ClearError();
    auto& src = Keep(undated_page(24));
    auto x = std::make_unique<series>(*src);
    x->SetName("X", false);
    // Row i holds i + 1, so January 2000 is 1, December 2000 is 12, January 2001 is 13 and
    // December 2001 is 24.
    for (int i = 0; i < 24; ++i) x->SetValue(i, i + 1);
    // The page takes ownership here and x is empty afterwards, so the series has to be filled
    // first.
    src->AddObject(std::move(x));
    auto& dst = Keep(dated_page(kAnnual, "2000", 2));
    WorkfileImportArgs a = Into(*dst, *src, List(*src, {"X"}), kImportDated);
    a.frequencyText = "m 2000m1";
    a.contraction.method = method;
    EXPECT_EQ(run_workfile_import(a), kImportResultDone) << method;
    EXPECT_EQ(ErrorCode(), 0) << CurrentErrorState().name.str();
    const bool last = method == kContractSplitLast;
    expect_values(values_of(*dst, last ? "X_01L" : "X_01"), last ? std::vector<double>{12, 24} : std::vector<double>{1, 13},
                  "first sub-period");
    expect_values(values_of(*dst, last ? "X_12L" : "X_12"), last ? std::vector<double>{1, 13} : std::vector<double>{12, 24},
                  "last sub-period");
    // A year has twelve months, so a thirteenth series would mean that the split ran past the
    // year.
    EXPECT_EQ(find(*dst, last ? "X_13L" : "X_13"), nullptr);
  }
}

TEST_F(WorkfileImport, MatchedReadByIds) {
  auto& src = Keep(undated_page(3));
  numeric(*src, "ID", {1, 2, 3});
  numeric(*src, "V", {10, 20, 30});
  alpha(*src, "NAME", {"one", "two", "three"});
  auto& dst = Keep(undated_page(4, "DEST"));
  // The destination ids are in another order than the source's. Ids 3, 1, 2 fetch 30, 10, 20, and
  // id 4 has no source row, so it gets NA in V and an empty string in NAME.
  numeric(*dst, "ID", {3, 1, 2, 4});
  WorkfileImportArgs a = Into(*dst, *src, List(*src, {"ID", "V", "NAME"}), kImportMatched);
  a.sourceIds = "id";
  a.destinationIds = "id";
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  EXPECT_EQ(ErrorCode(), 0);
  expect_values(values_of(*dst, "V"), {30, 10, 20, NA}, "V");
  // ID is among the listed objects, but as the matching key it stays as the destination had it.
  expect_values(values_of(*dst, "ID"), {3, 1, 2, 4}, "the id is not imported");
  // The cast is unchecked and relies on an alpha source series arriving as an alpha. A missing
  // series stays null through the cast and is caught by the next line.
  auto* name = static_cast<seriesAlpha*>(find(*dst, "NAME"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Get(0).str(), "three");
  EXPECT_EQ(name->Get(3).str(), "");
}

TEST_F(WorkfileImport, MatchedReadContractsRepeatedIdsAndAppendsUnmatched) {
  auto& src = Keep(undated_page(5));
  // Repeated ids are reduced to one value before matching: id 1 gives (1+3)/2 = 2, id 2 keeps 10,
  // and id 5 gives (7+9)/2 = 8.
  numeric(*src, "ID", {1, 1, 2, 5, 5});
  numeric(*src, "V", {1, 3, 10, 7, 9});
  auto& dst = Keep(undated_page(2, "DEST"));
  numeric(*dst, "ID", {2, 1});
  WorkfileImportArgs a = Into(*dst, *src, List(*src, {"ID", "V"}), kImportMatched);
  a.sourceIds = "id";
  a.destinationIds = "id";
  // Id 5 is missing from the destination, so it needs a new row. Its two source rows become one,
  // and the page grows from two rows to three, not four.
  a.flags = kImportResize;
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  EXPECT_EQ(ErrorCode(), 0);
  ASSERT_EQ(dst->ObsCount(), 3);
  expect_values(values_of(*dst, "ID"), {2, 1, 5}, "the new id row");
  expect_values(values_of(*dst, "V"), {10, 2, 8}, "means of the groups");
}

TEST_F(WorkfileImport, MatchedReadGrowsAnIndexedPageInIdOrder) {
  auto& src = Keep(undated_page(2));
  numeric(*src, "ID", {3, 1});
  numeric(*src, "V", {30, 10});
  auto& dst = Keep(undated_page(2, "DEST"));
  series* id = numeric(*dst, "ID", {2, 1});
  // The destination is indexed by ID before the import, so growing it must keep both the id order
  // and the index.
  ASSERT_TRUE(dst->StructureByIds({{id, "ID"}}, false, nullptr));
  WorkfileImportArgs a = Into(*dst, *src, List(*src, {"ID", "V"}), kImportMatched);
  a.sourceIds = "id";
  a.destinationIds = "id";
  a.flags = kImportResize;
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  EXPECT_EQ(ErrorCode(), 0) << CurrentErrorState().name.str();
  expect_values(values_of(*dst, "ID"), {1, 2, 3}, "ids in order");
  // The source pairs 3 with 30 and 1 with 10. Id 2 exists in the destination alone, so the middle
  // row is NA.
  expect_values(values_of(*dst, "V"), {10, NA, 30}, "values follow their ids");
  ASSERT_NE(dst->Structure()->Irregular(), nullptr);
  EXPECT_TRUE(dst->Structure()->UseIrregular()) << "structured by ID again";
}

TEST_F(WorkfileImport, MatchedReadRejectsMixedIdTypes) {
  auto& src = Keep(undated_page(2));
  // The texts look like the destination's numbers, but alpha and numeric ids are not converted to
  // match each other. The import fails as a whole.
  alpha(*src, "ID", {"1", "2"});
  numeric(*src, "V", {1, 2});
  auto& dst = Keep(undated_page(2, "DEST"));
  numeric(*dst, "ID", {1, 2});
  WorkfileImportArgs a = Into(*dst, *src, List(*src, {"V"}), kImportMatched);
  a.sourceIds = "id";
  a.destinationIds = "id";
  EXPECT_EQ(run_workfile_import(a), kImportResultFailed);
  EXPECT_EQ(ErrorCode(), 1642);
  // A failed import must not leave behind a series it had begun to create.
  EXPECT_EQ(find(*dst, "V"), nullptr);
}

TEST_F(WorkfileImport, SequentialReadAndResize) {
  // Four source rows go into three. Without the flag the fourth value is dropped and the run still
  // reports success; with it the page gains a row.
  for (int flags : {0, kImportResize}) {
    ClearError();
    auto& src = Keep(undated_page(4));
    numeric(*src, "X", {1, 2, 3, 4});
    auto& dst = Keep(undated_page(3, "DEST"));
    WorkfileImportArgs a = Into(*dst, *src, List(*src, {"X"}), kImportSequential);
    a.flags = flags;
    EXPECT_EQ(run_workfile_import(a), kImportResultDone);
    if (flags == 0)
      expect_values(values_of(*dst, "X"), {1, 2, 3}, "no resize in a program");
    else
      expect_values(values_of(*dst, "X"), {1, 2, 3, 4}, "resized");
  }
}

TEST_F(WorkfileImport, ASampleEndingEarlyNeverGrowsThePage) {
  auto& src = Keep(undated_page(4));
  numeric(*src, "X", {1, 2, 3, 4});
  auto& dst = Keep(undated_page(3, "DEST"));
  WorkfileImportArgs a = Into(*dst, *src, List(*src, {"X"}), kImportSequential);
  // The sample covers the first two rows and stops before the page's last one. That outweighs the
  // resize flag set below: row three stays NA although the source has a 3 for it.
  a.sampleText = "1 2";
  a.flags = kImportResize;
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  EXPECT_EQ(dst->ObsCount(), 3);
  // The run adds this flag to the arguments itself, so a caller can see that resizing was ruled
  // out.
  EXPECT_TRUE(a.flags & kImportNoResize);
  expect_values(values_of(*dst, "X"), {1, 2, NA}, "only the sample receives data");
}

TEST_F(WorkfileImport, AutomaticKindOnAnUnstructuredDestination) {
  auto& src = Keep(undated_page(2));
  numeric(*src, "X", {1, 2});
  numeric(*src, "Z", {3, 4});
  auto& dst = Keep(undated_page(2, "DEST"));
  WorkfileImportArgs one = Into(*dst, *src, List(*src, {"X"}), kImportAutomatic);
  // The result is not checked, since the test is about the chosen kind. Without ids on an
  // unstructured page that is a sequential read.
  run_workfile_import(one);
  EXPECT_EQ(one.kind, kImportSequential);
  ClearError();
  numeric(*src, "ID", {1, 2});
  numeric(*dst, "ID", {2, 1});
  // X is already on the destination from the first run, so this run may well fail. The kind is
  // still written back, and naming ids on both sides turns it into a matched read.
  WorkfileImportArgs two = Into(*dst, *src, List(*src, {"X", "Z"}), kImportAutomatic);
  two.sourceIds = "id";
  two.destinationIds = "id";
  run_workfile_import(two);
  EXPECT_EQ(two.kind, kImportMatched);
  ClearError();
}

TEST_F(WorkfileImport, AppendGrowsThePageWithoutAsking) {
  program_running() = false;  // typed: even so, append never asks
  auto& src = Keep(undated_page(2));
  numeric(*src, "X", {3, 4});
  alpha(*src, "T", {"c", "d"});
  auto& dst = Keep(undated_page(2, "DEST"));
  numeric(*dst, "X", {1, 2});
  // X exists on both pages and is extended with 3 and 4. T is new to the destination, so its two
  // old rows are blank and the text starts at the third row.
  WorkfileImportArgs a = Into(*dst, *src, List(*src, {"X", "T"}), kImportAppend);
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  EXPECT_EQ(ErrorCode(), 0);
  expect_values(values_of(*dst, "X"), {1, 2, 3, 4}, "appended");
  auto* t = static_cast<seriesAlpha*>(find(*dst, "T"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Get(0).str(), "");
  EXPECT_EQ(t->Get(3).str(), "d");
  // A typed run may show other boxes, such as the link question, so the texts are searched instead
  // of expecting no box.
  for (const MessageBoxRequest& box : host.boxes)
    EXPECT_EQ(box.text.find("Resize"), std::string::npos) << box.text;
}

TEST_F(WorkfileImport, CreationModesOnAnExistingSeries) {
  struct Case {
    int mode;
    std::vector<double> want;
    const char* extra;  // a second series the mode creates
  };
  // Source X is 10, 20, NA, 40 and the destination's is 1, NA, 3, 4. Overwrite and update copy the
  // source's NA too. Preferring the source keeps the old 3 where the source is NA, and preferring
  // the destination fills just its own gap with 20. Rename puts the source values in X01, and
  // protect leaves X alone.
  const Case cases[] = {
      {kImportOverwrite, {10, 20, NA, 40}, nullptr},
      {kImportUpdate, {10, 20, NA, 40}, nullptr},
      {kImportMergePreferSource, {10, 20, 3, 40}, nullptr},
      {kImportMergePreferDest, {1, 20, 3, 4}, nullptr},
      {kImportRename, {1, NA, 3, 4}, "X01"},
      {kImportProtect, {1, NA, 3, 4}, nullptr},
  };
  for (const Case& c : cases) {
    ClearError();
    auto& src = Keep(undated_page(4));
    numeric(*src, "ID", {1, 2, 3, 4});
    numeric(*src, "X", {10, 20, NA, 40});
    auto& dst = Keep(undated_page(4, "DEST"));
    numeric(*dst, "ID", {1, 2, 3, 4});
    numeric(*dst, "X", {1, NA, 3, 4});
    WorkfileImportArgs a = Into(*dst, *src, List(*src, {"X"}), kImportMatched);
    a.sourceIds = "id";
    a.destinationIds = "id";
    // The creation mode travels in the same flags field as kImportResize.
    a.flags = c.mode;
    // Protect also ends as done without an error, although it imports nothing.
    EXPECT_EQ(run_workfile_import(a), kImportResultDone) << c.mode;
    EXPECT_EQ(ErrorCode(), 0) << c.mode;
    expect_values(values_of(*dst, "X"), c.want, "mode");
    if (c.extra) expect_values(values_of(*dst, c.extra), {10, 20, NA, 40}, c.extra);
  }
}

TEST_F(WorkfileImport, ExistingSeriesIsNotOverwrittenSilentlyInAProgram) {
  auto& src = Keep(undated_page(2));
  numeric(*src, "X", {10, 20});
  auto& dst = Keep(undated_page(2, "DEST"));
  numeric(*dst, "X", {1, 2});
  // No creation mode is set and X exists. A program cannot be asked, so the import fails and X
  // keeps its values.
  WorkfileImportArgs a = Into(*dst, *src, List(*src, {"X"}), kImportSequential);
  EXPECT_EQ(run_workfile_import(a), kImportResultFailed);
  EXPECT_EQ(ErrorCode(), kErrImportLocked);
  expect_values(values_of(*dst, "X"), {1, 2}, "kept");
  ClearError();

  // Typed: the user is asked; No keeps the series.
  program_running() = false;
  host.answers = {kAnswerNo, kAnswerNo};  // no link, keep X
  WorkfileImportArgs typed = Into(*dst, *src, List(*src, {"X"}), kImportSequential);
  // Declining is not a failure: the run ends as done and just skips the series.
  EXPECT_EQ(run_workfile_import(typed), kImportResultDone);
  expect_values(values_of(*dst, "X"), {1, 2}, "declined");
  bool asked = false;
  // A position of 0 means the text starts with these words. The loop looks at every box because
  // the link question is shown too.
  for (const MessageBoxRequest& box : host.boxes) asked = asked || box.text.find("X already exists") == 0;
  EXPECT_TRUE(asked);
}

TEST_F(WorkfileImport, ResizeQuestionTexts) {
  // The arguments are the rows that would be lost, the source rows in total and the rows to add. A
  // count of 1 switches to the singular, and when the first two are equal, as in 5 of 5, the text
  // begins with "All".
  EXPECT_EQ(import_resize_question(7, 20, 3).str(),
            "7 source observations will be discarded unless 3 observations are added to the destination "
            "workfile.\n\nResize destination workfile now?");
  EXPECT_EQ(import_resize_question(1, 21, 1).str(),
            "1 source observation will be discarded unless 1 observation is added to the destination "
            "workfile.\n\nResize destination workfile now?");
  EXPECT_EQ(import_resize_question(5, 5, 5).str().substr(0, 23), "All source observations");
}

TEST_F(WorkfileImport, TypedSequentialReadAsksBeforeResizing) {
  program_running() = false;
  auto& src = Keep(undated_page(21));
  auto x = std::make_unique<series>(*src);
  x->SetName("X", false);
  for (int i = 0; i < 21; ++i) x->SetValue(i, i);
  src->AddObject(std::move(x));
  auto& dst = Keep(undated_page(20, "DEST"));
  host.answers = {kAnswerNo, kAnswerYes};  // no link, resize
  WorkfileImportArgs a = Into(*dst, *src, List(*src, {"X"}), kImportSequential);
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  // This must stop the test when no box was shown, because back() on an empty container is
  // undefined.
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes.back().text.substr(0, 63),
            "1 source observation will be discarded unless 1 observation is ");
  EXPECT_EQ(dst->ObsCount(), 21);
  bool recorded = false;
  // The flags did not ask for resizing, so this word can come just from the Yes given in the box.
  for (const vstring& w : a.recordedWords) recorded = recorded || w == "resize";
  EXPECT_TRUE(recorded);
}

TEST_F(WorkfileImport, NewPageByDateColumn) {
  auto owner = std::make_unique<workbook>();
  // The page moves on into the owner workbook, which leaves this slot empty. The raw pointer below
  // stays valid because the page itself does not move in memory.
  auto& srcPage = Keep(undated_page(3));
  workfile* src = srcPage.get();
  owner->AddPage(std::move(srcPage));
  alpha(*src, "WHEN", {"2000-03-01", "2000-01-01", "2000-02-01"});
  numeric(*src, "X", {3, 1, 2});
  // Neither a kind nor a destination page is given. The import settles on a new page and stores
  // both in the arguments.
  WorkfileImportArgs a;
  a.destinationBook = &book_;
  a.sourcePage = src;
  a.sourceBook = owner.get();
  a.objects = List(*src, {"WHEN", "X"});
  a.newPageName = "MONTHS";
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  EXPECT_EQ(ErrorCode(), 0) << CurrentErrorState().name.str();
  EXPECT_EQ(a.kind, kImportNewPage);
  ASSERT_NE(a.destinationPage, nullptr);
  workfile& page = *a.destinationPage;
  EXPECT_EQ(book_.FindPage("MONTHS"), &page);
  // The frequency is worked out from the WHEN column, whose dates are one month apart once sorted.
  // Sorting also turns X from 3, 1, 2 into 1, 2, 3.
  EXPECT_EQ(page.Frequency().unit, FreqMonthly);
  EXPECT_EQ(page.ObsText(0).str(), "2000:01");
  expect_values(values_of(page, "X"), {1, 2, 3}, "in date order");
  EXPECT_EQ(a.recordedCommand.str(), "PAGELOAD");
}

TEST_F(WorkfileImport, NewPageByIdentifiers) {
  auto owner = std::make_unique<workbook>();
  auto& srcPage = Keep(undated_page(3));
  workfile* src = srcPage.get();
  owner->AddPage(std::move(srcPage));
  alpha(*src, "CODE", {"b", "c", "a"});
  numeric(*src, "X", {2, 3, 1});
  WorkfileImportArgs a;
  a.destinationBook = &book_;
  a.sourcePage = src;
  a.sourceBook = owner.get();
  a.objects = List(*src, {"CODE", "X"});
  // Ids without a destination page make a page structured by them. Sorting the codes to a, b, c
  // puts X in the order 1, 2, 3.
  a.sourceIds = "code";
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  EXPECT_EQ(ErrorCode(), 0) << CurrentErrorState().name.str();
  workfile& page = *a.destinationPage;
  ASSERT_NE(page.Structure()->Irregular(), nullptr);
  EXPECT_EQ(page.Structure()->Irregular()->IdCount(), 1);
  expect_values(values_of(page, "X"), {1, 2, 3}, "in id order");
}

TEST_F(WorkfileImport, NewPageWithRepeatedIdsFails) {
  auto owner = std::make_unique<workbook>();
  auto& srcPage = Keep(undated_page(3));
  workfile* src = srcPage.get();
  owner->AddPage(std::move(srcPage));
  // Id 2 occurs twice and so cannot identify one row of the new page. Unlike a matched read,
  // nothing is averaged here.
  numeric(*src, "ID", {1, 2, 2});
  WorkfileImportArgs a;
  a.destinationBook = &book_;
  a.sourcePage = src;
  a.sourceBook = owner.get();
  a.objects = List(*src, {"ID"});
  a.sourceIds = "id";
  EXPECT_EQ(run_workfile_import(a), kImportResultFailed);
  EXPECT_EQ(ErrorCode(), 1621);
  EXPECT_EQ(owner->PageCount(), 1) << "the source page stays where it was";
  // The failed import left the page in owner, a local that is destroyed before the fixture's
  // members. Without this reset the list would outlive the series it points to.
  list_.reset();  // before the workbook that holds its series
}

TEST_F(WorkfileImport, InvalidTextsStopBeforeAnyChange) {
  auto& src = Keep(undated_page(2));
  numeric(*src, "X", {1, 2});
  auto& dst = Keep(undated_page(2, "DEST"));
  struct Case {
    const char* rename;
    const char* freq;
    const char* ids;
    int code;
  };
  // Each case has a single bad text: a wildcard on one side of a rename, an unknown frequency, and
  // a date key given twice.
  const Case cases[] = {{"a* b", "", "", 1611}, {"", "zz", "", 1612}, {"", "", "@date @date", 1614}};
  for (const Case& c : cases) {
    ClearError();
    WorkfileImportArgs a = Into(*dst, *src, List(*src, {"X"}), kImportMatched);
    a.renameText = c.rename;
    a.frequencyText = c.freq;
    a.sourceIds = c.ids;
    // The destination has no X to match on, yet the expected codes are those of the texts, so the
    // texts are checked first.
    a.destinationIds = "x";
    EXPECT_EQ(run_workfile_import(a), kImportResultFailed);
    EXPECT_EQ(ErrorCode(), c.code) << c.rename << c.freq << c.ids;
  }
  ClearError();
  EXPECT_EQ(find(*dst, "X"), nullptr);
}

TEST_F(WorkfileImport, PasswordsAreMaskedInLinkTextAndRecordedCommand) {
  // The key is found in either case and keeps its spelling. The value up to the next semicolon, or
  // to the end of the text, becomes five stars whatever its length.
  EXPECT_EQ(mask_source_password("DSN=x;uid=a;Pwd=secret;DB=y").str(), "DSN=x;uid=a;Pwd=*****;DB=y");
  EXPECT_EQ(mask_source_password("PWD=abc").str(), "PWD=*****");
  EXPECT_EQ(mask_source_password("plain.csv").str(), "plain.csv");
  auto& src = Keep(undated_page(2));
  numeric(*src, "X", {1, 2});
  auto& dst = Keep(undated_page(2, "DEST"));
  WorkfileImportArgs a = Into(*dst, *src, List(*src, {"X"}), kImportSequential);
  a.sourceText = "DSN=sales;PWD=hunter2;";
  a.sourceFormat = 107;
  a.tableText = "select * from t";
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  const std::string link = import_source_spec(*find(*dst, "X")).str();
  // The link text names the source type for this format and quotes both the masked connection text
  // and the query.
  EXPECT_EQ(link, "***IMPORT(type=dsn) \"DSN=sales;PWD=*****;\" \"select * from t\" @keep \"X\"");
  for (const vstring& w : a.recordedWords) EXPECT_EQ(w.str().find("hunter2"), std::string::npos);
  EXPECT_EQ(a.recordedCommand.str(), "IMPORT");
}

}  // namespace

namespace {

using namespace import_test;

// The wizard is a free function without access to the fixture, so its answer and its call count
// pass through these globals.
int g_wizardCalls = 0;
int g_wizardResult = kWizardFinish;

// A wizard that switches the read to sequential and answers as told.
int ScriptedWizard(ImportWizardOptions& options, const ImportPlan&) {
  ++g_wizardCalls;
  // The tests start with a matched read that has no ids and cannot be planned. A sequential read
  // needs none, so planning again succeeds.
  options.kind = kImportSequential;
  return g_wizardResult;
}

// Each test calls Run with the wizard's scripted answer and the moment it should appear, then
// checks the result, the call count and what reached the destination.
class ImportWizardLoop : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    program_running() = false;
    // Run's import may ask questions of its own besides the wizard, and these are answered with
    // No.
    host.answers = {kAnswerNo, kAnswerNo, kAnswerNo};
    set_import_wizard_runner(ScriptedWizard);
    g_wizardCalls = 0;
  }
  void TearDown() override {
    // The runner is global, so it is removed here to keep later tests from calling this wizard.
    set_import_wizard_runner(nullptr);
    ImportFixture::TearDown();
  }
  int Run(int result, int interaction, workfile& dst) {
    g_wizardResult = result;
    list_.reset();  // before the page whose series it holds
    src_ = undated_page(2);
    numeric(*src_, "X", {1, 2});
    list_ = std::make_unique<series_list>(src_.get());
    list_->Add(find(*src_, "X"), 0, "X", false, -1, false);
    // An earlier run wrote its settled kind into the arguments, so a second Run has to start from
    // fresh ones.
    args_ = WorkfileImportArgs{};
    args_.destinationBook = &book_;
    args_.destinationPage = &dst;
    args_.sourcePage = src_.get();
    args_.objects = list_.get();
    args_.kind = kImportMatched;
    args_.interaction = interaction;
    return run_workfile_import(args_);
  }
  workbook book_;
  std::unique_ptr<workfile> src_;
  // Declared after the source page so that it is destroyed before it.
  std::unique_ptr<series_list> list_;
  WorkfileImportArgs args_;
};

TEST_F(ImportWizardLoop, FinishPlansAgainWithTheChosenOptions) {
  auto& dst = Keep(undated_page(2, "DEST"));
  // The first plan fails, which brings up the wizard. The options it returns are planned again, so
  // one call is enough and the kind ends as sequential.
  EXPECT_EQ(Run(kWizardFinish, kImportWizardOnFailure, *dst), kImportResultDone);
  EXPECT_EQ(g_wizardCalls, 1) << "a matched read without ids fails to plan";
  EXPECT_EQ(args_.kind, kImportSequential);
  expect_values(values_of(*dst, "X"), {1, 2}, "read sequentially");
}

TEST_F(ImportWizardLoop, BackAndCancel) {
  auto& dst = Keep(undated_page(2, "DEST"));
  // The same destination serves both runs, which works because leaving the wizard with Back writes
  // nothing to it.
  EXPECT_EQ(Run(kWizardBack, kImportWizardFirst, *dst), kImportResultBack);
  EXPECT_EQ(ErrorCode(), 0) << "Back leaves no error pending";
  EXPECT_EQ(Run(kWizardCancel, kImportWizardFirst, *dst), kImportResultCancelled);
  // Cancel differs from Back in leaving an error pending, a silent one, so it must be cleared
  // before the test ends.
  EXPECT_EQ(ErrorCode(), kErrSilent);
  ClearError();
  EXPECT_EQ(find(*dst, "X"), nullptr);
}

TEST_F(ImportWizardLoop, ProgramsNeverShowTheWizard) {
  program_running() = true;
  auto& dst = Keep(undated_page(2, "DEST"));
  // With no wizard to supply a workable kind, the matched read without ids simply fails.
  EXPECT_EQ(Run(kWizardFinish, kImportWizardFirst, *dst), kImportResultFailed);
  EXPECT_EQ(g_wizardCalls, 0);
  ClearError();
}

}  // namespace

namespace {

using namespace import_test;

class ImportFrontEndOptions : public ImportFixture {
protected:
  // Replaces the fixture's list on each call, so arguments from an earlier call must have been run
  // by then.
  WorkfileImportArgs Sequential(workfile& dst, workfile& src) {
    list_ = std::make_unique<series_list>(&src);
    list_->Add(find(src, "X"), 0, "X", false, -1, false);
    WorkfileImportArgs a;
    a.destinationBook = &book_;
    a.destinationPage = &dst;
    a.sourcePage = &src;
    a.objects = list_.get();
    a.kind = kImportSequential;
    a.sourceText = "c:/data/file.csv";
    return a;
  }
  workbook book_;
  std::unique_ptr<series_list> list_;
};

series* g_genrTarget = nullptr;
bool DoubleX(workfile& page, const vstring& assignment, series** target) {
  // The test passes " y = x * 2 ". The evaluator receives it trimmed and in upper case.
  EXPECT_EQ(assignment.str(), "Y = X * 2");
  auto y = std::make_unique<series>(page);
  y->SetName("Y", false);
  for (int i = 0; i < page.ObsCount(); ++i) y->SetValue(i, find(page, "X")->Value(i) * 2);
  *target = y.get();
  g_genrTarget = y.get();
  // The page takes ownership and y is empty afterwards, so the values and the raw pointers had to
  // be set before this line.
  page.AddObject(std::move(y));
  return true;
}

TEST_F(ImportFrontEndOptions, GenrAddsItsSeriesToTheImport) {
  auto& src = Keep(undated_page(2));
  numeric(*src, "X", {1, 2});
  auto& dst = Keep(undated_page(2, "DEST"));
  WorkfileImportArgs a = Sequential(*dst, *src);
  a.genrText = " y = x * 2 ";
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  // The run returns done although an error is pending and X was not imported. A caller has to
  // check the error code as well as the result.
  EXPECT_EQ(ErrorCode(), kErrInternal) << "no expression engine installed";
  EXPECT_EQ(find(*dst, "X"), nullptr);
  ClearError();
  set_import_genr_evaluator(DoubleX);
  WorkfileImportArgs b = Sequential(*dst, *src);
  b.genrText = " y = x * 2 ";
  EXPECT_EQ(run_workfile_import(b), kImportResultDone);
  EXPECT_EQ(ErrorCode(), 0);
  expect_values(values_of(*dst, "Y"), {2, 4}, "the @genr series");
  // The evaluator is global and would otherwise stay installed for later tests.
  set_import_genr_evaluator(nullptr);
}

TEST_F(ImportFrontEndOptions, LinkPromptOnlyWhenTyped) {
  auto& src = Keep(undated_page(2));
  numeric(*src, "X", {1, 2});
  auto& dst = Keep(undated_page(2, "DEST"));
  WorkfileImportArgs inProgram = Sequential(*dst, *src);
  run_workfile_import(inProgram);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_FALSE(inProgram.link);
  // Without LINK the series keeps where it came from but stays ordinary data.
  EXPECT_FALSE(import_source_spec(*find(*dst, "X")).isNull());
  EXPECT_FALSE(is_import_linked(*find(*dst, "X")));

  program_running() = false;
  auto& dst2 = Keep(undated_page(2, "DEST2"));
  // One answer is enough: the rows fit and X is new to this page, so the link question is the one
  // expected here.
  host.answers = {kAnswerYes};
  WorkfileImportArgs typed = Sequential(*dst2, *src);
  run_workfile_import(typed);
  ASSERT_FALSE(host.boxes.empty());
  EXPECT_EQ(host.boxes[0].text, "Link imported series and alpha object(s) to external source?");
  EXPECT_EQ(host.boxes[0].templateId, kMsgNoYes) << "No is the default";
  // The answer is written back to the arguments, and the recorded words gain LINK, as if the
  // option had been given.
  EXPECT_TRUE(typed.link);
  EXPECT_NE(std::find(typed.recordedWords.begin(), typed.recordedWords.end(), vstring("LINK")),
            typed.recordedWords.end());
  // With LINK it becomes a dataset link that keeps its values until refreshed.
  EXPECT_TRUE(is_import_linked(*find(*dst2, "X")));
  expect_values(values_of(*dst2, "X"), {1, 2}, "the linked series");

  // The clipboard: no prompt and no link text.
  host.boxes.clear();
  auto& src3 = Keep(undated_page(2));
  numeric(*src3, "X", {1, 2});
  auto& dst3 = Keep(undated_page(2, "DEST3"));
  WorkfileImportArgs clip = Sequential(*dst3, *src3);
  // The program flag is still off from above, so it is the clipboard setting that suppresses the
  // question.
  clip.clipboard = true;
  clip.sourceText = "<clipboard>";
  run_workfile_import(clip);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(import_source_spec(*find(*dst3, "X")).isNull());
}

// Test keywords for conversion codes, with an empty string for a code they do not know. The
// recorded words expected below use "sum" and a separate "propnas", not the combined "sn".
std::string HighToLow(int code, bool na) { return code == 2 ? (na ? "sn" : "sum") : std::string(); }
std::string LowToHigh(int code) { return code == 2304 ? "pointf" : std::string(); }

TEST_F(ImportFrontEndOptions, RecordedCommandRepeatsTheSettledOptions) {
  set_conversion_keyword_source({HighToLow, LowToHigh});
  auto& src = Keep(undated_page(8));
  auto x = std::make_unique<series>(*src);
  x->SetName("X", false);
  for (int i = 0; i < 8; ++i) x->SetValue(i, i);
  src->AddObject(std::move(x));
  auto& dst = Keep(dated_page(10, "2000", 2));
  WorkfileImportArgs a = Sequential(*dst, *src);
  // The helper prepares a sequential read; this turns it into a dated one that contracts quarters
  // to years.
  a.kind = kImportDated;
  a.frequencyText = "q 2000q1";
  a.contraction.method = kContractSum;
  a.contraction.naHandling = kContractNAPropagate;
  // The comma separates two words, so the sheet and the cell range are recorded one by one.
  a.tableText = "sheet1, a1:b9";
  // The star stands for the source name, so X arrives as X_Q.
  a.renameText = "* *_q";
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  std::string words;
  // The bar after each word makes the boundaries visible: "q 2000q1" is a single word, while
  // "@freq" stands alone.
  for (const vstring& w : a.recordedWords) words += w.str() + "|";
  EXPECT_EQ(a.recordedCommand.str(), "IMPORT");
  EXPECT_EQ(words, "c:/data/file.csv|sheet1|a1:b9|@freq|q 2000q1|c=sum|propnas|@destid|@date|@rename|* *_q|");
  const std::string link = import_source_spec(*find(*dst, "X_Q")).str();
  // The link text keeps the source name X and leaves out the rename and the contraction. The
  // contraction is kept on the series instead, as the next check shows.
  EXPECT_EQ(link, "***IMPORT \"c:/data/file.csv\" sheet1 a1:b9 @freq q 2000q1 @keep \"X\"");
  EXPECT_EQ(find(*dst, "X_Q")->ConversionMethods(), 2 | 0x80) << "sum, NA propagating";
  // The keyword source is global, so the test's version is taken out again.
  set_conversion_keyword_source({});
}

TEST_F(ImportFrontEndOptions, NewWorkfileFromASourcePage) {
  auto owner = std::make_unique<workbook>();
  auto& page = Keep(undated_page(3));
  workfile* src = page.get();
  owner->AddPage(std::move(page));
  // The years are out of order, 2001, 2000, 2002, and X numbers them by date. Sorting the rows by
  // date must therefore give 1, 2, 3.
  numeric(*src, "YEAR", {day_of(2001, 1, 1), day_of(2000, 1, 1), day_of(2002, 1, 1)})->SetFormatCode(0x70);
  numeric(*src, "X", {2, 1, 3});
  numeric(*src, "OLD", {0, 0, 0});
  series_list objects(src);
  for (const char* n : {"YEAR", "X", "OLD"}) objects.Add(find(*src, n), 0, n, false, -1, false);
  ImportSourceInfo info;
  // The name matches OLD despite the lower case, and discarding wins although OLD is also in the
  // list of objects.
  info.discardNames = {vstring("old")};
  WorkfileImportArgs a;
  a.sourcePage = src;
  a.sourceBook = owner.get();
  a.objects = &objects;
  a.sourceInfo = &info;
  // A new workfile name without a destination workbook decides the kind. The run then fills in the
  // workbook and the page it made.
  a.newWorkfileName = "ANNUAL";
  a.renameText = "x gdp";
  EXPECT_EQ(run_workfile_import(a), kImportResultDone);
  EXPECT_EQ(ErrorCode(), 0) << CurrentErrorState().name.str();
  EXPECT_EQ(a.kind, kImportNewWorkfile);
  ASSERT_NE(a.destinationBook, nullptr);
  // The source page has left its workbook, in contrast to the failed import above, where it
  // stayed.
  EXPECT_EQ(owner->PageCount(), 0);
  workfile& made = *a.destinationPage;
  EXPECT_EQ(made.Frequency().unit, FreqAnnual);
  EXPECT_EQ(made.ObsCount(), 3);
  expect_values(values_of(made, "GDP"), {1, 2, 3}, "renamed and in date order");
  EXPECT_EQ(find(made, "OLD"), nullptr) << "discarded";
  // The new workfile is registered among the open workbooks, so it would remain open after the
  // test if it were not closed here.
  EXPECT_TRUE(close_open_workbook(a.destinationBook));
}

TEST_F(ImportFrontEndOptions, NewPageRenameOntoAnExistingNameFails) {
  auto owner = std::make_unique<workbook>();
  auto& page = Keep(undated_page(2));
  workfile* src = page.get();
  owner->AddPage(std::move(page));
  numeric(*src, "A", {1, 2});
  numeric(*src, "B", {3, 4});
  // Declared after owner and so destroyed before it, while the series it points to still exist.
  series_list objects(src);
  objects.Add(find(*src, "A"), 0, "A", false, -1, false);
  WorkfileImportArgs a;
  a.destinationBook = &book_;
  a.sourcePage = src;
  a.sourceBook = owner.get();
  a.objects = &objects;
  // B is not listed for import, but it is on the source page, so renaming A to B would collide
  // with it. The import is refused.
  a.renameText = "a b";
  EXPECT_EQ(run_workfile_import(a), kImportResultFailed);
  EXPECT_EQ(ErrorCode(), 1081);
  expect_values(values_of(*src, "B"), {3, 4}, "B untouched");
  ClearError();
}

}  // namespace
