// Page contraction, append and copy: before/after pages checked value by value.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/random_generators.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_append.h"
#include "data/workfile/page_contract.h"
#include "data/workfile/page_copy.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/tests/workfile_test_pages.h"
#include "data/workfile/workbook.h"
#include "platform/tabrixcommon/na.h"

namespace {

using workfile_test::day_of;
// Stands for a missing value in the expected lists; expect_values compares it through IsNA rather
// than by equality.
const double NA = dNA;

// Registers itself as the global object environment for as long as it lives, so code that asks
// whether a program is running gets yes.
class InProgram : public ObjectEnvironment {
public:
  InProgram() { set_object_environment(this); }
  ~InProgram() override { set_object_environment(nullptr); }
  bool ProgramRunning() const override { return true; }
};

// Values go in from observation 0 onwards. The page takes ownership, so the raw pointer is read
// before the move and is valid only while the page keeps the series.
series* numeric(workfile& page, const char* name, const std::vector<double>& values) {
  auto s = std::make_unique<series>(page);
  s->SetName(name, false);
  for (size_t i = 0; i < values.size(); ++i) s->SetValue(static_cast<int>(i), values[i]);
  series* raw = s.get();
  page.AddObject(std::move(s));
  return raw;
}

seriesAlpha* alpha(workfile& page, const char* name, const std::vector<std::string>& values) {
  auto s = std::make_unique<seriesAlpha>(page, 4);
  s->SetName(name, false);
  for (size_t i = 0; i < values.size(); ++i) s->SetText(static_cast<int>(i), vstring(values[i]));
  seriesAlpha* raw = s.get();
  page.AddObject(std::move(s));
  return raw;
}

// Reads a numeric series over the whole page. A missing name gives an empty vector, so the size
// check in expect_values fails instead of a null pointer being followed. The cast is unchecked:
// the name must belong to a numeric series.
std::vector<double> values(workfile& page, const char* name) {
  std::vector<double> out;
  auto* s = static_cast<series*>(page.FindObject(name, 0, false));
  if (!s) return out;
  for (int i = 0; i < page.ObsCount(); ++i) out.push_back(s->Value(i));
  return out;
}

// The same for alpha series; a name of another type must not be passed, as the cast does not check
// it.
std::vector<std::string> texts(workfile& page, const char* name) {
  std::vector<std::string> out;
  auto* s = static_cast<seriesAlpha*>(page.FindObject(name, 0, false));
  if (!s) return out;
  for (int i = 0; i < page.ObsCount(); ++i) out.push_back(s->GetText(i).str());
  return out;
}

// A missing value matches only another missing value. The size assertion leaves just this helper,
// so the calling test carries on after a mismatch.
void expect_values(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(got[i] == want[i] || (IsNA(got[i]) && IsNA(want[i]))) << what << " at " << i << ": " << got[i];
}

// Both ends are included: range_values(0, 9) gives ten values.
std::vector<double> range_values(int from, int to) {
  std::vector<double> out;
  for (int v = from; v <= to; ++v) out.push_back(v);
  return out;
}

class PageDataOps : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  // An annual page 1990-1999 with X = 0..9 in a workbook.
  workfile& AnnualPage() {
    auto page = std::make_unique<workfile>(&book);
    EXPECT_TRUE(page->InitializeDated(10, "1990", 10));
    numeric(*page, "X", range_values(0, 9));
    workfile* raw = page.get();
    book.AddPage(std::move(page));
    return *raw;
  }
  workfile& UndatedPage(int n) {
    auto page = std::make_unique<workfile>(&book);
    EXPECT_TRUE(page->InitializeUndated(n));
    workfile* raw = page.get();
    book.AddPage(std::move(page));
    return *raw;
  }
  // Declared before the workbook so that it is destroyed after it: the pages are torn down while
  // the environment is still registered.
  InProgram program;
  workbook book;
};

TEST_F(PageDataOps, ContractUnstructuredPageKeepsTheSampleInOrder) {
  workfile& page = UndatedPage(6);
  numeric(page, "X", range_values(1, 6));
  alpha(page, "A", {"a", "b", "c", "d", "e", "f"});
  // On an undated page the sample counts from 1, so "3 5" keeps positions 2 to 4. No OBSID series
  // is made, because there are no dates to preserve.
  EXPECT_TRUE(contract_page(page, "3 5"));
  expect_values(values(page, "X"), {3, 4, 5}, "X");
  EXPECT_EQ(texts(page, "A"), (std::vector<std::string>{"c", "d", "e"}));
  EXPECT_TRUE(page.Structure()->IsUnstructured());
  EXPECT_EQ(page.FindObject("OBSID", 0, false), nullptr);
}

TEST_F(PageDataOps, ContractOverEveryObservationDoesNothing) {
  workfile& page = UndatedPage(3);
  numeric(page, "X", {1, 2, 3});
  // False here does not mean failure: there was nothing to drop, so the page is untouched and no
  // error is set.
  EXPECT_FALSE(contract_page(page, "@all"));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(page.ObsCount(), 3);
}

TEST_F(PageDataOps, ContractDatedPageIsDatedAgainThroughItsDateSeries) {
  workfile& page = AnnualPage();
  EXPECT_TRUE(contract_page(page, "1992 1995")) << ErrorCode();
  expect_values(values(page, "X"), {2, 3, 4, 5}, "X");
  // After the cut the page must be regular annual again, starting in 1992, and not merely
  // irregular with dates attached.
  EXPECT_EQ(page.FrequencyCode(), 10);
  EXPECT_FALSE(page.Structure()->UseIrregular());
  EXPECT_EQ(page.Structure()->ObsDate(0, false).day, day_of(1992, 1, 1));
  EXPECT_NE(page.FindObject("OBSID", 0, false), nullptr);  // the date series made for it stays
}

TEST_F(PageDataOps, ContractOfAPanelByDatesKeepsThePanel) {
  auto panel = workfile_test::make_structured_page(workfile_test::Kind::Panel, "P");
  // The page has two cross-sections of six years each, 2000 to 2005, with X running on through
  // both. The date sample therefore cuts inside each section: positions 3 to 5 of the first and 9
  // to 11 of the second.
  numeric(*panel, "X", range_values(0, 11));
  EXPECT_TRUE(contract_page(*panel, "2003 2005")) << ErrorCode();
  expect_values(values(*panel, "X"), {3, 4, 5, 9, 10, 11}, "X");
  expect_values(values(*panel, "CROSSID"), {1, 1, 1, 2, 2, 2}, "CROSSID");
  EXPECT_TRUE(panel->IsPanel());
  EXPECT_EQ(panel->Structure()->SectionCount(), 2);
}

TEST_F(PageDataOps, AppendMergesSeriesAndFillsTheRestWithNA) {
  workfile& dest = UndatedPage(3);
  numeric(dest, "X", {1, 2, 3});
  alpha(dest, "A", {"a", "b", "c"});
  workfile& src = AnnualPage();
  numeric(src, "Y", range_values(20, 29));
  AppendSpec spec;
  // Only the sampled source rows are appended, so the three rows grow to five and X receives 8 and
  // 9. A series present on one side only is filled on the other, with NA for numbers and empty
  // text for alpha.
  spec.sample = "1998 1999";
  spec.obsIdName = "obs";
  spec.workfileIdName = "wfid";
  ASSERT_TRUE(page_append(dest, src, spec)) << ErrorCode();
  ASSERT_EQ(dest.ObsCount(), 5);
  expect_values(values(dest, "X"), {1, 2, 3, 8, 9}, "X");
  expect_values(values(dest, "Y"), {NA, NA, NA, 28, 29}, "Y");
  EXPECT_EQ(texts(dest, "A"), (std::vector<std::string>{"a", "b", "c", "", ""}));
  // The identifier is 0 for rows that were already there and 1 for the appended ones.
  expect_values(values(dest, "WFID"), {0, 0, 0, 1, 1}, "WFID");
  const std::vector<double> obs = values(dest, "OBS");
  // Must hold before the rows are indexed below. The appended rows carry their source dates as day
  // numbers.
  ASSERT_EQ(obs.size(), 5u);
  EXPECT_EQ(obs[3], day_of(1998, 1, 1));
  EXPECT_EQ(obs[4], day_of(1999, 1, 1));
  // Rows from pages with different structures no longer share a calendar, so the result has none.
  EXPECT_TRUE(dest.Structure()->IsUnstructured());
}

TEST_F(PageDataOps, AppendToItselfDoublesMergedSeries) {
  workfile& page = UndatedPage(3);
  numeric(page, "X", {1, 2, 3});
  // Source and destination are the same object, so the three rows to copy must be those from
  // before the page grew.
  ASSERT_TRUE(page_append(page, page, AppendSpec())) << ErrorCode();
  expect_values(values(page, "X"), {1, 2, 3, 1, 2, 3}, "X");
}

TEST_F(PageDataOps, UnmergeableCollisionsGoToSuffixedSeries) {
  workfile& dest = UndatedPage(2);
  // X is alpha here and numeric in the source, so the two cannot be merged and the incoming values
  // need a name of their own.
  alpha(dest, "X", {"p", "q"});
  workfile& src = UndatedPage(1);
  numeric(src, "X", {7});
  numeric(src, "ONLYSRC", {5});
  AppendSpec spec;
  // In this mode a source series without a namesake in the destination is left out, which is why
  // ONLYSRC must not appear.
  spec.objectsMode = kAppendMatchingSeries;
  ASSERT_TRUE(page_append(dest, src, spec)) << ErrorCode();
  expect_values(values(dest, "X_A"), {NA, NA, 7}, "X_A");
  EXPECT_EQ(dest.FindObject("ONLYSRC", 0, false), nullptr);
  // The second append finds X_A taken and does not merge into it, but moves on to X_A0. The page
  // has three rows by now, hence three NAs before the 7.
  ASSERT_TRUE(page_append(dest, src, spec)) << ErrorCode();
  expect_values(values(dest, "X_A0"), {NA, NA, NA, 7}, "X_A0");
}

TEST_F(PageDataOps, AppendRefusesAnIdentifierNameInUse) {
  workfile& dest = UndatedPage(2);
  numeric(dest, "X", {1, 2});
  AppendSpec spec;
  // The clash is found regardless of letter case, and before the page grows: the row count stays
  // at 2.
  spec.obsIdName = "x";
  EXPECT_FALSE(page_append(dest, dest, spec));
  EXPECT_EQ(ErrorCode(), 8);
  EXPECT_EQ(dest.ObsCount(), 2);
}

TEST_F(PageDataOps, CopyOfConsecutiveDatedObservationsIsRegularAgain) {
  workfile& src = AnnualPage();
  PageCopySpec spec;
  spec.sample = "1992 1995";
  spec.pageName = "part";
  workfile* copy = page_copy(src, spec, book);
  ASSERT_NE(copy, nullptr) << ErrorCode();
  EXPECT_EQ(copy->Name().str(), "PART");
  expect_values(values(*copy, "X"), {2, 3, 4, 5}, "X");
  // Four consecutive years need no date series, so the copy is plain annual from 1992. Unlike a
  // contraction, this leaves no OBSID behind, neither in the copy nor in the source.
  EXPECT_EQ(copy->FrequencyCode(), 10);
  EXPECT_FALSE(copy->Structure()->UseIrregular());
  EXPECT_EQ(copy->Structure()->ObsDate(0, false).day, day_of(1992, 1, 1));
  EXPECT_EQ(copy->FindObject("OBSID", 0, false), nullptr);
  EXPECT_EQ(src.FindObject("OBSID", 0, false), nullptr);
  EXPECT_EQ(src.ObsCount(), 10);
}

TEST_F(PageDataOps, CopyOfListedObjectsAndAGappedSampleIsDatedBySeries) {
  workfile& src = AnnualPage();
  numeric(src, "Y", range_values(10, 19));
  PageCopySpec spec;
  // Two ranges, 1990 to 1991 and 1995 to 1996, pick positions 0, 1, 5 and 6. The years between are
  // missing, so no regular frequency fits the copy.
  spec.sample = "1990 1991 1995 1996";
  spec.listedOnly = true;
  spec.listed = "x";
  workfile* copy = page_copy(src, spec, book);
  ASSERT_NE(copy, nullptr) << ErrorCode();
  expect_values(values(*copy, "X"), {0, 1, 5, 6}, "X");
  EXPECT_EQ(copy->FindObject("Y", 0, false), nullptr);
  EXPECT_TRUE(copy->Structure()->IsDatedIrregular());  // OBSID keeps the dates of the gap
}

TEST_F(PageDataOps, CopyOfAPanelKeepsThePanel) {
  auto panel = workfile_test::make_structured_page(workfile_test::Kind::Panel, "P");
  numeric(*panel, "X", range_values(0, 11));
  PageCopySpec spec;
  spec.sample = "2000 2002";  // the first three years of both cross-sections
  workfile* copy = page_copy(*panel, spec, book);
  ASSERT_NE(copy, nullptr) << ErrorCode();
  // Positions 0 to 2 come from the first cross-section and 6 to 8 from the second, so both
  // sections survive with three years each.
  expect_values(values(*copy, "X"), {0, 1, 2, 6, 7, 8}, "X");
  EXPECT_TRUE(copy->IsPanel());
  EXPECT_EQ(copy->Structure()->SectionCount(), 2);
}

TEST_F(PageDataOps, CopyByLinkDrawsValuesThroughTheObservationIds) {
  workfile& src = AnnualPage();
  src.SetName("SRC");
  alpha(src, "A", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  PageCopySpec spec;
  spec.byLink = true;
  spec.sample = "1992 1995";
  workfile* copy = page_copy(src, spec, book);
  ASSERT_NE(copy, nullptr) << ErrorCode();
  EXPECT_NE(src.FindObject("OBSID", 0, false), nullptr);   // the links match on it
  // The identifier must be an ordinary series in the copy, since the other series are links that
  // find their values by matching on it.
  auto* obsid = copy->FindObject("OBSID", 0, false);
  ASSERT_NE(obsid, nullptr);
  EXPECT_EQ(obsid->TypeCode(), kTypeSeriesObject);  // by value
  auto* x = dynamic_cast<seriesLink*>(copy->FindObject("X", 0, false));
  ASSERT_NE(x, nullptr);
  // The values exist only after Acquire, so they are copied into got before ReleaseLink gives them
  // up.
  x->Acquire();
  ASSERT_NE(x->CachedValues(), nullptr) << x->LastErrorText().str();
  std::vector<double> got;
  for (int i = 0; i < copy->ObsCount(); ++i) got.push_back(x->CachedValues()->Value(i));
  x->ReleaseLink();
  expect_values(got, {2, 3, 4, 5}, "X");
  auto* a = dynamic_cast<seriesLink*>(copy->FindObject("A", 0, false));
  ASSERT_NE(a, nullptr);
  // The type is already known although this link has not been acquired.
  EXPECT_TRUE(a->IsAlpha());
}

TEST_F(PageDataOps, RandomSubsamples) {
  // A fixed seed makes the draws repeatable, yet the checks rely only on how many observations are
  // drawn and their order, not on which ones.
  rndgen_pool_seed(12345);
  workfile& src = UndatedPage(10);
  numeric(src, "X", range_values(1, 10));
  PageCopySpec count;
  count.randomMode = kCopyRandomCount;
  count.randomValue = "3";
  workfile* a = page_copy(src, count, book);
  ASSERT_NE(a, nullptr) << ErrorCode();
  const std::vector<double> drawn = values(*a, "X");
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_TRUE(drawn[0] < drawn[1] && drawn[1] < drawn[2]);  // observation order kept

  PageCopySpec percent;
  percent.randomMode = kCopyRandomPercent;
  percent.randomValue = "50";
  // The percentage applies to the five sampled observations, not to the ten on the page.
  percent.sample = "1 5";
  workfile* b = page_copy(src, percent, book);
  ASSERT_NE(b, nullptr) << ErrorCode();
  EXPECT_EQ(b->ObsCount(), 3);  // floor(5 * 0.5 + 0.5)

  // Above 100, zero, not a number and empty: each must yield no page and the same error. Clearing
  // the error in every round keeps one case from passing on the last one's code.
  for (const char* bad : {"150", "0", "x", ""}) {
    ClearError();
    PageCopySpec spec;
    spec.randomMode = kCopyRandomProbability;
    spec.randomValue = bad;
    EXPECT_EQ(page_copy(src, spec, book), nullptr) << bad;
    EXPECT_EQ(ErrorCode(), kErrBadSubsample) << bad;
  }
}

TEST(FixedSubsample, SelectionSamplingKeepsExactlyK) {
  rndgen_pool_seed(7);
  // The sizes include both edges: 0 empties the list, 10 keeps it whole, and 12 asks for more than
  // there is and also keeps all ten.
  for (int k : {0, 1, 4, 9, 10, 12}) {
    std::vector<int> obs{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    draw_fixed_subsample(obs, k);
    EXPECT_EQ(static_cast<int>(obs.size()), std::min(k, 10)) << k;
    // Strictly rising values show that the order is kept and nothing is drawn twice. Starting at 1
    // also makes the loop do nothing for an empty list.
    for (size_t i = 1; i < obs.size(); ++i) EXPECT_LT(obs[i - 1], obs[i]);
  }
}

}  // namespace
