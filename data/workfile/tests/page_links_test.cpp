// The links of a workbook as a whole: the sources a page lists, switching single objects off and
// on, breaking the links of a page, and scoped refreshes with their collected failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/series/series_source.h"
#include "data/workfile/page.h"
#include "data/workfile/page_links.h"
#include "data/workfile/workbook.h"

namespace {

// Builds a two-page workbook for the tests: monthly page a with three observations and quarterly
// page b with one, so a series on a feeds a link on b by frequency conversion. The helpers hand
// objects to their page and give back plain pointers or references, which stay usable only while
// the page keeps that object. Page b is made current, and the tests with page scope work on it.
// Errors are read from a global state rather than from return values, so it is cleared before and
// after a test, and again inside one that goes on after an expected failure.
class PageLinksTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    book_ = std::make_unique<workbook>();
    a_ = AddPage("a", "2000m01", 13, 3);
    b_ = AddPage("b", "2000q1", 12, 1);
    book_->SetCurrentPage(b_);
  }
  void TearDown() override { ClearError(); }

  // The workbook takes ownership of the page, so the raw pointer is read before the move and stays
  // good as long as book_ holds the page.
  workfile* AddPage(const char* name, const char* start, int freq, int n) {
    auto page = std::make_unique<workfile>(book_.get());
    page->InitializeDated(freq, start, n);
    page->SetName(vstring(name));
    workfile* raw = page.get();
    book_->AddPage(std::move(page));
    return raw;
  }
  series& Add(workfile& page, const char* name, double value) {
    auto s = std::make_unique<series>(page);
    s->Fill(value);
    s->SetName(vstring(name), false);
    series* raw = s.get();
    page.AddObject(std::move(s));
    return *raw;
  }
  // Links with the sum conversion. The link joins the page before its spec is parsed. A source of
  // 1 in January, February and March 2000 gives 1 + 1 + 1 = 3 for 2000Q1, the number later tests
  // expect.
  seriesLink& Link(workfile& page, const char* name, const char* spec) {
    auto l = std::make_unique<seriesLink>(page);
    l->SetName(vstring(name), false);
    seriesLink* raw = l.get();
    page.AddObject(std::move(l));
    CommandOptions sum;
    sum.Fill({"c=sum"}, kLinkSpecOptions, "LINKTO");
    raw->ParseSpec(vstring(spec), sum);
    return *raw;
  }
  // The result points into the caller's vector, so it is good only until that vector changes. A
  // name that isn't listed gives null.
  const LinkSource* Source(const std::vector<LinkSource>& sources, const char* name) {
    for (const LinkSource& s : sources)
      if (same_page_name(s.name, vstring(name))) return &s;
    return nullptr;
  }

  std::unique_ptr<workbook> book_;
  workfile* a_ = nullptr;
  workfile* b_ = nullptr;
};

// Page a lists itself as a source because its formula F reads X from the same page. D1 and D2
// spell the database differently but fall under one source with two objects. The two imports
// differ only in where they point: a path that doesn't exist is reported as missing, a web address
// as a url.
TEST_F(PageLinksTest, SourcesOfAPage) {
  series& x = Add(*a_, "X", 1);
  series& f = Add(*a_, "F", 2);
  set_series_formula_text(f, "x * 2");
  series& d1 = Add(*a_, "D1", 0);
  ASSERT_TRUE(set_series_external_source(d1, vstring("MyDb::gdp")));
  series& d2 = Add(*a_, "D2", 0);
  ASSERT_TRUE(set_series_external_source(d2, vstring("mydb::cpi")));
  series& file = Add(*a_, "FL", 0);
  ASSERT_TRUE(set_series_external_source(file, vstring("***IMPORT \"/no/such/file.csv\"")));
  series& url = Add(*a_, "U", 0);
  ASSERT_TRUE(set_series_external_source(url, vstring("***IMPORT \"https://example.org/d.csv\"")));
  (void)x;
  std::vector<LinkSource> sources;
  list_page_sources(*a_, sources);
  const LinkSource* own = Source(sources, "a");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->type.str(), "page");
  const LinkSource* db = Source(sources, "mydb");
  ASSERT_NE(db, nullptr) << "database names are compared without case";
  EXPECT_EQ(db->objects.size(), 2u);
  EXPECT_EQ(db->type.str(), "(unknown)");
  const LinkSource* missing = Source(sources, "/no/such/file.csv");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->type.str(), "file (missing)");
  const LinkSource* web = Source(sources, "https://example.org/d.csv");
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->type.str(), "url");
  Link(*b_, "L", "a::x");
  std::vector<LinkSource> linked;
  list_page_sources(*b_, linked);
  // The link is the only object on b with a source, so exactly one entry is expected.
  ASSERT_EQ(linked.size(), 1u);
  EXPECT_TRUE(same_page_name(linked[0].name, vstring("a")));
}

// F holds 5 while x * 2 would give 2, so a recalculation during the switch would show in the
// value. The expression has to survive while the formula is off, since switching on brings back
// the same text, and page a stays among the sources meanwhile.
TEST_F(PageLinksTest, SwitchingAFormulaOffAndOn) {
  Add(*a_, "X", 1);
  series& f = Add(*a_, "F", 5);
  set_series_formula_text(f, "x * 2");
  switch_link_off(*a_, f);
  EXPECT_EQ(series_formula_of(f), nullptr);
  EXPECT_DOUBLE_EQ(f.Value(0), 5) << "the values stay";
  EXPECT_TRUE(object_is_formula(f)) << "a switched-off formula is still listed";
  LinkScope scope;
  EXPECT_FALSE(scope.Applies(f)) << "and not refreshed";
  std::vector<LinkSource> sources;
  list_page_sources(*a_, sources);
  EXPECT_NE(Source(sources, "a"), nullptr);
  switch_link_on(*a_, f);
  ASSERT_NE(series_formula_of(f), nullptr);
  EXPECT_EQ(series_formula_of(f)->Expression(), "x * 2");
  EXPECT_TRUE(scope.Applies(f));
}

// Breaking treats the two kinds differently. The link is replaced by an ordinary series, so it is
// looked up again by name and the reference from Link is not reused. The formula series stays the
// same object, loses its formula and keeps the text as its last history line, in lower case.
TEST_F(PageLinksTest, BreakingTheLinksOfAPage) {
  Add(*a_, "X", 1);
  Link(*b_, "L", "a::x");
  series& f = Add(*b_, "F", 3);
  set_series_formula_text(f, "L + 1");
  Add(*b_, "PLAIN", 7);
  LinkScope scope;
  scope.Init(kLinkScopePage, nullptr);
  break_links(*book_, scope);
  ASSERT_EQ(ErrorCode(), 0);
  auto* l = dynamic_cast<series*>(b_->FindObject(vstring("L"), 0, false));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->TypeCode(), kTypeSeriesObject);
  // The new series carries the link's converted value, the sum 3, and not the source's 1.
  EXPECT_DOUBLE_EQ(l->Value(0), 3);
  EXPECT_EQ(series_formula_of(f), nullptr);
  EXPECT_EQ(f.LastHistoryLine().str(), "l + 1");
  EXPECT_TRUE(book_->IsModified());
}

TEST_F(PageLinksTest, ListedScopeTakesOnlyTheNamedObjects) {
  series& f = Add(*b_, "F", 3);
  set_series_formula_text(f, "1");
  series& g = Add(*b_, "G", 3);
  set_series_formula_text(g, "2");
  LinkScope scope;
  scope.Init(kLinkScopeListed, nullptr);
  // The names are set after Init, which fills in this field itself when it is given a list of
  // objects.
  scope.listed = vstring("G");
  break_links(*book_, scope);
  EXPECT_NE(series_formula_of(f), nullptr);
  EXPECT_EQ(series_formula_of(g), nullptr);
  // Init with a list of objects lists the links and formulas among them.
  std::vector<nobject*> shown = {&f, &g};
  // G lost its formula just above, so only F is picked from the two objects. The page scope passed
  // in gives way to the listed scope, and the name is followed by a space.
  scope.Init(kLinkScopePage, &shown);
  EXPECT_EQ(scope.scope, kLinkScopeListed);
  EXPECT_EQ(scope.listed.str(), "F ");
}

// The database source of D can't be refreshed. That failure is reported under one collecting error
// code after the run, D keeps its 4, and the link on the other page still yields its sum.
TEST_F(PageLinksTest, RefreshOfEveryPageCollectsDatabaseFailures) {
  Add(*a_, "X", 1);
  series& d = Add(*a_, "D", 4);
  ASSERT_TRUE(set_series_external_source(d, vstring("mydb::gdp")));
  seriesLink& l = Link(*b_, "L", "a::x");
  LinkScope scope;
  scope.Init(kLinkScopeAllPages, nullptr);
  refresh_links(*book_, scope);
  EXPECT_EQ(ErrorCode(), kErrRefreshFailures);
  EXPECT_EQ(book_->CurrentPage(), b_) << "the current page comes back";
  EXPECT_DOUBLE_EQ(d.Value(0), 4);
  ClearError();
  // Acquire comes before the cached values are read, and ReleaseLink pairs with it at the end.
  l.Acquire();
  ASSERT_NE(l.CachedValues(), nullptr);
  EXPECT_DOUBLE_EQ(l.CachedValues()->Value(0), 3);
  l.ReleaseLink();
}

}  // namespace
