// Stacking and unstacking pages, and pages made from identifier series: the new pages checked
// value by value, the naming of new series and the error cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_from_ids.h"
#include "data/workfile/page_stack.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/tests/workfile_test_pages.h"
#include "data/workfile/workbook.h"
#include "platform/tabrixcommon/na.h"

namespace {

using workfile_test::day_of;

// Makes every test of the fixture run as if inside a program, and is registered as the object
// environment only while the fixture exists.
class InProgram : public ObjectEnvironment {
public:
  InProgram() { set_object_environment(this); }
  ~InProgram() override { set_object_environment(nullptr); }
  bool ProgramRunning() const override { return true; }
};

// Keeps all pages in one workbook, because the stack, unstack and page-from-identifier calls under
// test take the book as an argument and links refer to other pages by name.
class PageReshape : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  // With annual set, the page is dated from 2000 on for n years; otherwise it has n unstructured
  // observations. EXPECT_TRUE is used because the fatal ASSERT forms cannot appear in a function
  // that returns a value.
  workfile& NewPage(bool annual, int n) {
    auto page = std::make_unique<workfile>(&book);
    if (annual)
      EXPECT_TRUE(page->InitializeDated(10, "2000", n));
    else
      EXPECT_TRUE(page->InitializeUndated(n));
    // Taken before the move, which empties page. The book owns the page afterwards, so the
    // returned reference is good for as long as the book keeps it.
    workfile* raw = page.get();
    book.AddPage(std::move(page));
    return *raw;
  }
  // Expects values to match the page's observation count. The page owns the series after
  // AddObject; the returned pointer lets a test look at it later.
  static series* Numeric(workfile& page, const char* name, const std::vector<double>& values) {
    auto s = std::make_unique<series>(page);
    s->SetName(name, false);
    for (size_t i = 0; i < values.size(); ++i) s->SetValue(static_cast<int>(i), values[i]);
    series* raw = s.get();
    page.AddObject(std::move(s));
    return raw;
  }
  static seriesAlpha* Alpha(workfile& page, const char* name, const std::vector<std::string>& values) {
    auto s = std::make_unique<seriesAlpha>(page, 4);
    s->SetName(name, false);
    for (size_t i = 0; i < values.size(); ++i) s->SetText(static_cast<int>(i), vstring(values[i]));
    seriesAlpha* raw = s.get();
    page.AddObject(std::move(s));
    return raw;
  }
  // The values as users read them (a link by what it computes).
  static std::vector<double> Values(workfile& page, const char* name) {
    std::vector<double> out;
    auto* s = static_cast<series*>(page.FindObject(name, 0, false));
    std::unique_ptr<series> computed;
    // A link is read through a computed copy. The variable computed owns that copy and must
    // outlive the loop below, since s then points into it. A missing name leaves the result empty,
    // so a comparison fails instead of crashing.
    if (s && s->TypeCode() == kTypeLinkObject) s = (computed = link_values_copy(*static_cast<seriesLink*>(s))).get();
    if (s)
      for (int i = 0; i < page.ObsCount(); ++i) out.push_back(s->Value(i));
    return out;
  }
  // Shortens requests that keep the default name pattern and consolidation. An empty page name
  // leaves the naming to unstack_page.
  workfile* Unstack(workfile& page, const char* unstackId, const char* observationIds, const char* seriesText,
                    const char* pageName = "") {
    UnstackRequest request;
    request.unstackId = unstackId;
    request.observationIds = observationIds;
    request.series = seriesText;
    request.pageName = vstring(pageName);
    return unstack_page(page, request, book);
  }
  // Gives 0 for a name that is not on the page, so a missing object shows up as a failed type
  // comparison.
  static int TypeOf(workfile& page, const char* name) {
    nobject* obj = page.FindObject(name, 0, false);
    return obj ? obj->TypeCode() : 0;
  }
  // The cast is unchecked, so the name must belong to a text series. A missing one gives an empty
  // list.
  static std::vector<std::string> Texts(workfile& page, const char* name) {
    std::vector<std::string> out;
    auto* s = static_cast<seriesAlpha*>(page.FindObject(name, 0, false));
    if (s)
      for (int i = 0; i < page.ObsCount(); ++i) out.push_back(s->GetText(i).str());
    return out;
  }
  // An annual page 2000-2002 with GDPUS, GDPUK and CPI.
  workfile& Countries() {
    // US and UK end the two GDP names, so the pattern GDP? finds them, while CPI has no country in
    // its name and plays the part of a series common to both.
    workfile& page = NewPage(true, 3);
    page.SetName("MACRO");
    Numeric(page, "GDPUS", {1, 2, 3});
    Numeric(page, "GDPUK", {11, 12, 13});
    Numeric(page, "CPI", {7, 8, 9});
    return page;
  }
  // Declared before book so that it is destroyed after it: pages are torn down while the
  // environment is still registered.
  InProgram program;
  workbook book;
};

TEST_F(PageReshape, StackedCountriesBecomeADatedPanel) {
  workfile& src = Countries();
  StackRequest request;
  request.ids = "US UK";
  // The question mark stands for the identifier: US picks GDPUS and UK picks GDPUK, and the
  // stacked series keeps the rest of the name, GDP. Three years times two identifiers make 6
  // observations.
  request.series = "GDP? CPI";
  vstring missing;
  workfile* page = stack_page(src, request, book, &missing);
  ASSERT_NE(page, nullptr) << ErrorCode();
  EXPECT_EQ(page->Name().str(), "MACRO_STK");
  ASSERT_EQ(page->ObsCount(), 6);
  EXPECT_TRUE(page->IsPanel());
  // The panel orders the cross-sections by identifier: UK before US.
  EXPECT_EQ(Texts(*page, "VAR01"), (std::vector<std::string>{"UK", "UK", "UK", "US", "US", "US"}));
  EXPECT_EQ(Values(*page, "GDP"), (std::vector<double>{11, 12, 13, 1, 2, 3}));
  // CPI does not vary by country: each block repeats it, linked to the source by date.
  EXPECT_EQ(TypeOf(*page, "CPI"), kTypeLinkObject);
  EXPECT_EQ(Values(*page, "CPI"), (std::vector<double>{7, 8, 9, 7, 8, 9}));
  // Changing the source after stacking alters 2001 in both country blocks without a new stack_page
  // call, which proves that CPI is a live link. GDP is an ordinary series, as the type check below
  // confirms.
  static_cast<series*>(src.FindObject("CPI", 0, false))->SetValue(1, 80);
  EXPECT_EQ(Values(*page, "CPI"), (std::vector<double>{7, 80, 9, 7, 80, 9}));
  EXPECT_EQ(TypeOf(*page, "GDP"), kTypeSeriesObject);
  // ID01 carries the source dates, repeated per country: element 0 is the first year of the UK
  // block and element 5 the last year of the US block.
  const std::vector<double> dates = Values(*page, "ID01");
  ASSERT_EQ(dates.size(), 6u);
  EXPECT_EQ(dates[0], day_of(2000, 1, 1));
  EXPECT_EQ(dates[5], day_of(2002, 1, 1));
  EXPECT_TRUE(missing.isNull());
  EXPECT_EQ(src.ObsCount(), 3);  // the source stays as it was
}

// For each source year the rows follow the identifiers in the order given, US then UK, so GDP_X
// runs 1, 11, 2, 12. This differs from the panel, which sorts UK first. The replacement text takes
// the place of the question mark in the new name.
TEST_F(PageReshape, InterleavedStackAlternatesIdentifiersAndStaysUnstructured) {
  workfile& src = Countries();
  StackRequest request;
  request.ids = "US UK";
  request.series = "GDP? CPI";
  request.interleave = true;
  request.replacement = "_x";
  workfile* page = stack_page(src, request, book, nullptr);
  ASSERT_NE(page, nullptr) << ErrorCode();
  EXPECT_EQ(Values(*page, "GDP_X"), (std::vector<double>{1, 11, 2, 12, 3, 13}));
  EXPECT_EQ(Values(*page, "CPI"), (std::vector<double>{7, 7, 8, 8, 9, 9}));
  EXPECT_EQ(TypeOf(*page, "CPI"), kTypeSeriesObject);  // an unstructured page holds copies
  EXPECT_FALSE(page->Structure()->UseIrregular());
}

// With a pattern in ids, the identifiers are read from the matching series names, GDPUS giving US
// and GDPUK giving UK. The series text is left at its default.
TEST_F(PageReshape, IdentifiersFromAPatternAndTheDefaultSeriesText) {
  workfile& src = Countries();
  StackRequest request;
  request.ids = "GDP?";
  workfile* page = stack_page(src, request, book, nullptr);
  ASSERT_NE(page, nullptr) << ErrorCode();
  // "*?" stacks GDP? (the identifiers UK and US, sorted); "*" copies CPI.
  EXPECT_EQ(Values(*page, "GDP"), (std::vector<double>{11, 12, 13, 1, 2, 3}));
  EXPECT_EQ(Values(*page, "CPI"), (std::vector<double>{7, 8, 9, 7, 8, 9}));
}

TEST_F(PageReshape, StackErrorsAndMissingSources) {
  workfile& src = Countries();
  // A text series that GDP? also matches, which makes the first case a mix of types. The final
  // request names US and UK outright and so is not disturbed by it.
  Alpha(src, "GDPJP", {"a", "b", "c"});
  struct Case {
    const char* ids;
    const char* series;
    int error;
  } cases[] = {
      {"GDP?", "GDP?", 1713},  // alpha and numeric matches
      {"US", "GDP?", 1098},    // one identifier
      {"US* UK?", "GDP?", 1097},
      {"US UK", "GDP??", 1099},
      {"", "GDP?", 849},
  };
  for (const Case& c : cases) {
    // Each case starts with no error set, so a code left by the previous one cannot pass for its
    // own.
    ClearError();
    StackRequest request;
    request.ids = c.ids;
    request.series = c.series;
    EXPECT_EQ(stack_page(src, request, book, nullptr), nullptr) << c.ids;
    EXPECT_EQ(ErrorCode(), c.error) << c.ids;
  }
  ClearError();
  StackRequest request;
  request.ids = "US UK";
  // POP? has no source series for either identifier. That is reported through missing rather than
  // as a failure, because GDP? still gives something to stack.
  request.series = "GDP? POP?";
  vstring missing;
  ASSERT_NE(stack_page(src, request, book, &missing), nullptr) << ErrorCode();
  EXPECT_EQ(missing.str(), "POP?");
}

TEST_F(PageReshape, NumericAndTextIdentifiers) {
  workfile& src = NewPage(false, 2);
  Numeric(src, "X1", {1, 2});
  Numeric(src, "X2", {3, 4});
  Numeric(src, "X01", {5, 6});
  Numeric(src, "X02", {7, 8});
  // Identifiers that read as plain numbers produce a numeric VAR01. The leading zeros of 01 and 02
  // keep them as text, which matters because the same X? must then find X01 and X02, not X1 and
  // X2.
  StackRequest numbers;
  numbers.ids = "1 2";
  numbers.series = "X?";
  workfile* a = stack_page(src, numbers, book, nullptr);
  ASSERT_NE(a, nullptr) << ErrorCode();
  auto* cross = a->FindObject("VAR01", 0, false);
  ASSERT_NE(cross, nullptr);
  EXPECT_FALSE(static_cast<series*>(cross)->IsAlpha());
  EXPECT_EQ(Values(*a, "VAR01"), (std::vector<double>{1, 1, 2, 2}));
  EXPECT_EQ(Values(*a, "X"), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(Values(*a, "ID01"), (std::vector<double>{1, 2, 1, 2}));  // unstructured source: numbered
  StackRequest texts = numbers;
  texts.ids = "01 02";
  workfile* b = stack_page(src, texts, book, nullptr);
  ASSERT_NE(b, nullptr) << ErrorCode();
  EXPECT_EQ(Texts(*b, "VAR01"), (std::vector<std::string>{"01", "01", "02", "02"}));
  EXPECT_EQ(Values(*b, "X"), (std::vector<double>{5, 6, 7, 8}));
}

// GDP differs between countries within a year, 1 against 11 in 2000, so it is split by country.
// POP is the same for both in each year, 50 and then 60, so one series is enough.
TEST_F(PageReshape, UnstackMakesOneSeriesPerIdentifierValue) {
  workfile& src = NewPage(false, 4);
  Numeric(src, "YEAR", {2000, 2000, 2001, 2001});
  Alpha(src, "COUNTRY", {"US", "UK", "US", "UK"});
  Numeric(src, "GDP", {1, 11, 2, 12});
  Numeric(src, "POP", {50, 50, 60, 60});
  UnstackRequest request;
  request.unstackId = "country";
  request.observationIds = "year";
  workfile* page = unstack_page(src, request, book);
  ASSERT_NE(page, nullptr) << ErrorCode();
  ASSERT_EQ(page->ObsCount(), 2);
  EXPECT_EQ(Values(*page, "YEAR"), (std::vector<double>{2000, 2001}));
  EXPECT_EQ(Values(*page, "GDPUK"), (std::vector<double>{11, 12}));
  EXPECT_EQ(Values(*page, "GDPUS"), (std::vector<double>{1, 2}));
  EXPECT_EQ(Values(*page, "POP"), (std::vector<double>{50, 60}));  // consolidated
  // The source name GDP is not lost: on the new page it belongs to a group object instead of a
  // series.
  nobject* group = page->FindObject("GDP", 0, false);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->TypeCode(), kTypeGroupObject);

  UnstackRequest split = request;
  // Without consolidation POP is split too, even though its values agree. In the pattern ? is the
  // identifier value and * the series name, so UK and POP give UK_POP.
  split.consolidate = false;
  split.namePattern = "?_*";
  workfile* other = unstack_page(src, split, book);
  ASSERT_NE(other, nullptr) << ErrorCode();
  EXPECT_EQ(Values(*other, "UK_POP"), (std::vector<double>{50, 60}));
  EXPECT_EQ(Values(*other, "US_GDP"), (std::vector<double>{1, 2}));
}

TEST_F(PageReshape, UnstackingABalancedPanelByItsCrossSectionsGivesTheAnnualPage) {
  // Three cross-sections of 2000-2003, as a workfile made with three sections holds them.
  workfile& src = NewPage(true, 12);
  ASSERT_TRUE(src.MakePanelIds(3));
  // The tens digit is the section and the units digit the year within it, so a misplaced value is
  // easy to trace: 23 belongs to section 2, third year, 2002.
  series* y = Numeric(src, "Y", {11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34});
  struct Case {
    const char* name;
    int dateFormat;  // the date identifier's display; -1 keeps the one the panel gave it
  } cases[] = {{"date display", -1}, {"plain number display", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This changes the source page for good, so the case that keeps the original display has to
    // run first. Both must give a dated annual page, meaning the display of the identifier may not
    // decide whether its values count as dates.
    if (c.dateFormat >= 0) static_cast<series*>(src.FindObject("DATEID", 0, false))->SetFormatCode(c.dateFormat);
    // A different page name per round keeps the two results apart in the same book.
    workfile* page = Unstack(src, "crossid", "dateid", "y", c.dateFormat < 0 ? "UN" : "UN2");
    ASSERT_NE(page, nullptr) << ErrorCode();
    EXPECT_TRUE(page->IsDated());
    EXPECT_FALSE(page->IsPanel());
    ASSERT_EQ(page->ObsCount(), 4);
    EXPECT_EQ(page->Structure()->ObsDate(0, false).day, day_of(2000, 1, 1));
    EXPECT_EQ(page->Structure()->ObsDate(3, false).day, day_of(2003, 1, 1));
    EXPECT_EQ(Values(*page, "Y1"), (std::vector<double>{11, 12, 13, 14}));
    EXPECT_EQ(Values(*page, "Y2"), (std::vector<double>{21, 22, 23, 24}));
    EXPECT_EQ(Values(*page, "Y3"), (std::vector<double>{31, 32, 33, 34}));
  }
  // Index 4 is the first year of the second section, still at its place in the long source series
  // after both rounds.
  EXPECT_EQ(y->Value(4), 21);  // the source stays as it was
}

TEST_F(PageReshape, LinkedSourceSeriesAreStackedAndUnstackedByTheirValues) {
  workfile& other = NewPage(true, 3);
  other.SetName("OTHER");
  Numeric(other, "Z", {4, 5, 6});
  workfile& src = Countries();
  auto link = std::make_unique<seriesLink>(src);
  link->SetName("ZL", false);
  // The target is written as page name, two colons, series name, which is why the other page is
  // named beforehand. ZL then computes 4, 5, 6.
  ASSERT_TRUE(link->ParseSpec(vstring("other::z")));
  src.AddObject(std::move(link));

  StackRequest interleaved;
  interleaved.ids = "US UK";
  interleaved.series = "GDP? ZL";
  // An interleaved page is unstructured, so ZL arrives as a plain series of computed values, each
  // repeated for US and UK.
  interleaved.interleave = true;
  workfile* copies = stack_page(src, interleaved, book, nullptr);
  ASSERT_NE(copies, nullptr) << ErrorCode();
  EXPECT_EQ(TypeOf(*copies, "ZL"), kTypeSeriesObject);
  EXPECT_EQ(Values(*copies, "ZL"), (std::vector<double>{4, 4, 5, 5, 6, 6}));

  StackRequest stacked = interleaved;
  stacked.interleave = false;
  // Names the second page explicitly; the interleaved one was left to the default.
  stacked.pageName = vstring("PANEL");
  workfile* panel = stack_page(src, stacked, book, nullptr);
  ASSERT_NE(panel, nullptr) << ErrorCode();
  EXPECT_EQ(TypeOf(*panel, "ZL"), kTypeLinkObject);  // a link to the source's link
  EXPECT_EQ(Values(*panel, "ZL"), (std::vector<double>{4, 5, 6, 4, 5, 6}));

  // Unstacking the panel reads its linked series by value too.
  workfile* back = Unstack(*panel, "var01", "id01", "gdp zl");
  ASSERT_NE(back, nullptr) << ErrorCode();
  EXPECT_EQ(Values(*back, "GDPUS"), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Values(*back, "GDPUK"), (std::vector<double>{11, 12, 13}));
  EXPECT_EQ(TypeOf(*back, "ZL"), kTypeSeriesObject);
  EXPECT_EQ(Values(*back, "ZL"), (std::vector<double>{4, 5, 6}));  // consolidated
}

TEST_F(PageReshape, UnstackErrors) {
  workfile& src = NewPage(false, 4);
  Numeric(src, "YEAR", {2000, 2000, 2001, 2001});
  // The blank in U S cannot go into a series name and causes error 1706. The cases with no
  // observation identifier or a bad pattern use the same series yet report 1098 and 1099, so those
  // checks come first.
  Alpha(src, "COUNTRY", {"U S", "UK", "U S", "UK"});
  // Paired with YEAR, the value 1 occurs twice in 2000, so two observations compete for one cell.
  Numeric(src, "DUP", {1, 1, 1, 2});
  // An NA in the unstacking identifier gives no name for the new series and is refused with 1703.
  Numeric(src, "HOLE", {1, dNA, 2, 3});
  struct Case {
    const char* unstack;
    const char* obs;
    const char* pattern;
    int error;
  } cases[] = {
      {"country", "year", "*?", 1706},  // a blank in a value
      {"dup", "year", "*?", 1702},
      {"hole", "year", "*?", 1703},
      {"country", "", "*?", 1098},
      {"country", "year", "*1*?", 1099},
      {"dup(-1)", "year", "*?", 1040},
  };
  for (const Case& c : cases) {
    ClearError();
    UnstackRequest request;
    request.unstackId = c.unstack;
    request.observationIds = c.obs;
    request.namePattern = c.pattern;
    EXPECT_EQ(unstack_page(src, request, book), nullptr) << c.unstack;
    EXPECT_EQ(ErrorCode(), c.error) << c.unstack;
  }
}

// Uses the default names VAR01 and ID01 that stacking gives its identifier series. The 6 panel
// rows fold back into 3 years, with the country values appended to GDP again.
TEST_F(PageReshape, StackThenUnstackRoundTrip) {
  workfile& src = Countries();
  StackRequest stack;
  stack.ids = "US UK";
  stack.series = "GDP?";
  workfile* stacked = stack_page(src, stack, book, nullptr);
  ASSERT_NE(stacked, nullptr) << ErrorCode();
  workfile* back = Unstack(*stacked, "VAR01", "ID01", "GDP");
  ASSERT_NE(back, nullptr) << ErrorCode();
  EXPECT_EQ(back->FrequencyCode(), 10);  // the dates come back as a regular annual page
  EXPECT_EQ(Values(*back, "GDPUS"), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Values(*back, "GDPUK"), (std::vector<double>{11, 12, 13}));
}

TEST_F(PageReshape, PagesFromIdentifierValues) {
  workfile& a = NewPage(false, 5);
  Alpha(a, "FIRM", {"b", "a", "b", "a", "b"});
  // The last row repeats the first, firm b with 1, so the five rows hold four distinct pairs. The
  // new page sorts them by firm, then by YR.
  Numeric(a, "YR", {1, 1, 2, 2, 1});
  workfile* unique = create_page_from_ids(book, a, vstring(), "firm yr", "@all", "u");
  ASSERT_NE(unique, nullptr) << ErrorCode();
  EXPECT_EQ(Texts(*unique, "FIRM"), (std::vector<std::string>{"a", "a", "b", "b"}));
  EXPECT_EQ(Values(*unique, "YR"), (std::vector<double>{1, 2, 1, 2}));
  EXPECT_TRUE(unique->IsPanel());

  workfile& b = NewPage(false, 2);
  Alpha(b, "FIRM", {"d", "b"});
  // The last argument chooses between the values common to all pages and those found on any. Page
  // a has a and b, the second page b and d: true leaves b, false gives a, b, d.
  workfile* both = create_page_from_common_ids(book, {&a, &b}, "firm", "@all", "i", true);
  ASSERT_NE(both, nullptr) << ErrorCode();
  EXPECT_EQ(Texts(*both, "FIRM"), (std::vector<std::string>{"b"}));
  workfile* any = create_page_from_common_ids(book, {&a, &b}, "firm", "@all", "n", false);
  ASSERT_NE(any, nullptr) << ErrorCode();
  EXPECT_EQ(Texts(*any, "FIRM"), (std::vector<std::string>{"a", "b", "d"}));
  workfile& c = NewPage(false, 1);
  Alpha(c, "FIRM", {"z"});
  // No firm occurs on both pages, so the result would be empty; this is an error and returns null.
  EXPECT_EQ(create_page_from_common_ids(book, {&b, &c}, "firm", "@all", "none", true), nullptr);
  EXPECT_EQ(ErrorCode(), kErrNoOutputObservations);
  ClearError();
  // Added only now, as the cross needs an identifier on this page as well.
  Numeric(b, "YR", {1, 2});
  // Pairs each distinct value of the first page with each of the second, 2 times 2 rows, the first
  // varying slowest. Both identifiers are called yr, so the new series are told apart as YR1 and
  // YR2.
  workfile* cross = create_page_from_id_cross(book, a, "yr", b, "yr", "@all", "c");
  ASSERT_NE(cross, nullptr) << ErrorCode();
  EXPECT_EQ(Values(*cross, "YR1"), (std::vector<double>{1, 1, 2, 2}));
  EXPECT_EQ(Values(*cross, "YR2"), (std::vector<double>{1, 2, 1, 2}));
}

}  // namespace
