// Fetching series into a page by their dates, and one-series ".DB" files.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_copy_support.h"
#include "data/workfile/page_fetch.h"
#include "platform/tabrixcommon/na.h"

namespace {

series* numeric(workfile& page, const char* name, const std::vector<double>& values) {
  auto s = std::make_unique<series>(page);
  s->SetName(name, false);
  for (size_t i = 0; i < values.size(); ++i) s->SetValue(static_cast<int>(i), values[i]);
  series* raw = s.get();
  page.AddObject(std::move(s));
  return raw;
}

std::vector<double> values(workfile& page, const char* name) {
  std::vector<double> out;
  auto* s = static_cast<series*>(page.FindObject(name, 0, false));
  if (s)
    for (int i = 0; i < page.ObsCount(); ++i) out.push_back(s->Value(i));
  return out;
}

bool same(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i] || (IsNA(a[i]) && IsNA(b[i])))) return false;
  return true;
}

class Fetch : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    ASSERT_TRUE(quarterly.InitializeDated(12, "2000Q1", 8));
  }
  void TearDown() override { ClearError(); }
  workfile quarterly;
};

TEST_F(Fetch, SeriesFollowTheirDatesAcrossFrequencies) {
  workfile monthly, annual, sameFreq;
  ASSERT_TRUE(monthly.InitializeDated(13, "2000M01", 6));
  ASSERT_TRUE(annual.InitializeDated(10, "1999", 3));
  ASSERT_TRUE(sameFreq.InitializeDated(12, "2000Q3", 2));
  numeric(monthly, "M", {1, 2, 3, 4, dNA, 6});
  numeric(annual, "A", {10, 20, 30});
  numeric(sameFreq, "Q", {5, 6});
  ASSERT_TRUE(fetch_from_page(quarterly, monthly, {vstring("m")})) << ErrorCode();
  ASSERT_TRUE(fetch_from_page(quarterly, annual, {vstring("a")})) << ErrorCode();
  ASSERT_TRUE(fetch_from_page(quarterly, sameFreq, {vstring("q")})) << ErrorCode();
  EXPECT_TRUE(same(values(quarterly, "M"), {2, 5, dNA, dNA, dNA, dNA, dNA, dNA}));  // means, NA skipped
  EXPECT_TRUE(same(values(quarterly, "A"), {20, 20, 20, 20, 30, 30, 30, 30}));
  EXPECT_TRUE(same(values(quarterly, "Q"), {dNA, dNA, 5, 6, dNA, dNA, dNA, dNA}));
}

// A lower-frequency source expanded by a low-to-high method: the given code, else the series' own.
TEST_F(Fetch, LowerFrequenciesExpandByTheirLowToHighMethod) {
  workfile annual;
  ASSERT_TRUE(annual.InitializeDated(10, "1999", 4));  // 1999-2002; the page holds 2000-2001
  numeric(annual, "LIN", {0, 4, 8, 12});
  series* quad = numeric(annual, "QUAD", {10, 20, 40, 30});
  quad->SetConversionMethods(3 << 8);  // quadratic, matching the average
  ASSERT_TRUE(fetch_from_page(quarterly, annual, {vstring("lin")}, 6 << 8)) << ErrorCode();  // linear, last
  ASSERT_TRUE(fetch_from_page(quarterly, annual, {vstring("quad")})) << ErrorCode();
  // Linear through the year ends: each quarter a quarter of the way from one year's value on.
  EXPECT_TRUE(same(values(quarterly, "LIN"), {1, 2, 3, 4, 5, 6, 7, 8}));
  // Quadratic matching the average: each year's quarters average to its value.
  const std::vector<double> q = values(quarterly, "QUAD");
  ASSERT_EQ(q.size(), 8u);
  EXPECT_NEAR((q[0] + q[1] + q[2] + q[3]) / 4, 20, 1e-9);
  EXPECT_NEAR((q[4] + q[5] + q[6] + q[7]) / 4, 40, 1e-9);
  EXPECT_NE(q[0], q[3]);  // not a constant
}

// The indicator methods run over a constant: Denton matching the average (values from the
// constrained least-squares system solved separately) over the two years the page holds whole;
// a year with no value leaves its quarters NA.
TEST_F(Fetch, IndicatorMethodsDistributeTheWholeYears) {
  workfile annual;
  ASSERT_TRUE(annual.InitializeDated(10, "1999", 4));
  numeric(annual, "DEN", {10, 20, 40, 30});
  numeric(annual, "G", {10, 20, dNA, 30});
  ASSERT_TRUE(fetch_from_page(quarterly, annual, {vstring("den"), vstring("g")}, 13 << 8)) << ErrorCode();
  const std::vector<double> expected = {15.4545454545, 17.2727272727, 20.9090909091, 26.3636363636,
                                        33.6363636364, 39.0909090909, 42.7272727273, 44.5454545455};
  const std::vector<double> d = values(quarterly, "DEN");
  ASSERT_EQ(d.size(), expected.size());
  for (size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i], expected[i], 1e-9);
  EXPECT_TRUE(same(values(quarterly, "G"), {20, 20, 20, 20, dNA, dNA, dNA, dNA}));
}

// A panel page takes each cross-section's own periods: the two sections of a quarterly panel
// 2000Q1-2001Q4 each get what a regular quarterly page of those dates gets (by hand; the Denton
// values as in IndicatorMethodsDistributeTheWholeYears).
struct PanelFetchCase {
  const char* name;
  int frequency;
  const char* start;
  std::vector<double> before;  // the source page's values
  int conversion;
  std::vector<double> section;  // the values of each cross-section after the fetch
};

TEST_F(Fetch, APanelPageTakesEachSectionsOwnPeriods) {
  const double na = dNA;
  const PanelFetchCase cases[] = {
      {"annual held constant", 10, "1999", {10, 20, 30, 40}, 0, {20, 20, 20, 20, 30, 30, 30, 30}},
      {"annual linear through the last quarters", 10, "1999", {0, 4, 8, 12}, 6 << 8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"annual by Denton", 10, "1999", {10, 20, 40, 30}, 13 << 8,
       {15.4545454545, 17.2727272727, 20.9090909091, 26.3636363636, 33.6363636364, 39.0909090909, 42.7272727273,
        44.5454545455}},
      {"monthly averaged, NA skipped", 13, "2000M01", {1, 2, 3, 4, na, 6, 7, 8, 9}, 0, {2, 5, 8, na, na, na, na, na}},
      {"monthly summed", 13, "2000M01", {1, 2, 3, 4, 5, 6}, 2, {6, 15, na, na, na, na, na, na}},
      {"quarterly from a later start", 12, "2000Q3", {5, 6, 7}, 0, {na, na, 5, 6, 7, na, na, na}},
  };
  for (const PanelFetchCase& c : cases) {
    SCOPED_TRACE(c.name);
    workfile panel, source;
    ASSERT_TRUE(panel.InitializeDated(12, "2000Q1", 16));
    ASSERT_TRUE(panel.MakePanelIds(2));
    ASSERT_TRUE(panel.IsPanel());
    ASSERT_TRUE(source.InitializeDated(c.frequency, c.start, static_cast<int>(c.before.size())));
    numeric(source, "X", c.before);
    ASSERT_TRUE(fetch_from_page(panel, source, {vstring("x")}, c.conversion)) << ErrorCode();
    const std::vector<double> got = values(panel, "X");
    ASSERT_EQ(got.size(), 2 * c.section.size());
    for (size_t r = 0; r < got.size(); ++r) {
      const double want = c.section[r % c.section.size()];
      if (IsNA(want)) EXPECT_TRUE(IsNA(got[r])) << "row " << r;
      else EXPECT_NEAR(got[r], want, 1e-9) << "row " << r;
    }
  }
}

// A panel source repeats its dates: a page of the same rows takes its values row by row, any
// other page refuses it rather than take one section's values for another's.
TEST_F(Fetch, APanelSourceGoesOnlyToAPageOfTheSameRows) {
  workfile panel, twin, other;
  for (workfile* page : {&panel, &twin, &other}) {
    ASSERT_TRUE(page->InitializeDated(10, page == &other ? "2001" : "2000", 4));
    ASSERT_TRUE(page->MakePanelIds(2));
  }
  numeric(panel, "X", {1, 2, 3, 4});
  ASSERT_TRUE(fetch_from_page(twin, panel, {vstring("x")})) << ErrorCode();
  EXPECT_TRUE(same(values(twin, "X"), {1, 2, 3, 4}));
  EXPECT_FALSE(fetch_from_page(other, panel, {vstring("x")}));
  EXPECT_EQ(ErrorCode(), 998);
  ClearError();
  EXPECT_FALSE(fetch_from_page(quarterly, panel, {vstring("x")}));
  EXPECT_EQ(quarterly.FindObject("X", 0, false), nullptr);
}

// Texts follow the period that holds each observation's start: annual texts repeat over their
// quarters, in a regular page and in each section of a panel.
TEST_F(Fetch, AlphaSeriesFollowTheirDates) {
  workfile annual, panel;
  ASSERT_TRUE(annual.InitializeDated(10, "2000", 2));
  auto texts = std::make_unique<seriesAlpha>(annual, 4);
  texts->SetName("T", false);
  texts->SetText(0, vstring("one"));
  texts->SetText(1, vstring("two"));
  annual.AddObject(std::move(texts));
  ASSERT_TRUE(panel.InitializeDated(12, "2000Q3", 8));
  ASSERT_TRUE(panel.MakePanelIds(2));
  ASSERT_TRUE(fetch_from_page(quarterly, annual, {vstring("t")})) << ErrorCode();
  ASSERT_TRUE(fetch_from_page(panel, annual, {vstring("t")})) << ErrorCode();
  auto text_at = [](workfile& page, int i) {
    return static_cast<seriesAlpha*>(page.FindObject("T", 0, false))->GetText(i).str();
  };
  const char* const regular[] = {"one", "one", "one", "one", "two", "two", "two", "two"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(text_at(quarterly, i), regular[i]) << i;
  const char* const section[] = {"one", "one", "two", "two"};  // 2000Q3 to 2001Q2
  for (int i = 0; i < 8; ++i) EXPECT_EQ(text_at(panel, i), section[i % 4]) << i;
}

// Names the page cannot take (reserved words, the page's own RESID) arrive as valid names made
// from them, their histories keeping the name they had.
TEST_F(Fetch, ObjectsArriveUnderUsableNames) {
  workfile other;
  ASSERT_TRUE(other.InitializeDated(12, "2000Q1", 8));
  numeric(other, "D", {1, 2, 3, 4, 5, 6, 7, 8});
  numeric(other, "LOG", {8, 7, 6, 5, 4, 3, 2, 1});
  ASSERT_TRUE(fetch_from_page(quarterly, other, {vstring("d"), vstring("log"), vstring("resid")})) << ErrorCode();
  EXPECT_EQ(quarterly.FindObject("D", 0, false), nullptr);
  EXPECT_EQ(quarterly.FindObject("LOG", 0, false), nullptr);
  std::vector<std::string> histories;
  std::vector<double> firsts;
  for (const auto& obj : quarterly.Objects()) {
    auto* s = dynamic_cast<series*>(obj.get());
    if (!s || s->LastHistoryLine().str().rfind("Original name: ", 0) != 0) continue;
    histories.push_back(s->LastHistoryLine().str());
    firsts.push_back(s->Value(0));
  }
  ASSERT_EQ(histories, (std::vector<std::string>{"Original name: D", "Original name: LOG", "Original name: RESID"}));
  EXPECT_EQ(firsts[0], 1);
  EXPECT_EQ(firsts[1], 8);
}

TEST_F(Fetch, TheSeriesConversionMethodContracts) {
  workfile monthly;
  ASSERT_TRUE(monthly.InitializeDated(13, "2000M01", 6));
  series* sum = numeric(monthly, "S", {1, 2, 3, 4, dNA, 6});
  sum->SetConversionMethods(2);  // sum
  series* strict = numeric(monthly, "P", {1, 2, 3, 4, dNA, 6});
  strict->SetConversionMethods(0x80 | 1);  // average, any NA makes the period NA
  series* last = numeric(monthly, "L", {1, 2, 3, 4, 5, 6});
  last->SetConversionMethods(4);  // last
  ASSERT_TRUE(fetch_from_page(quarterly, monthly, {vstring("s"), vstring("p"), vstring("l")})) << ErrorCode();
  EXPECT_TRUE(same(values(quarterly, "S"), {6, 10, dNA, dNA, dNA, dNA, dNA, dNA}));
  EXPECT_TRUE(same(values(quarterly, "P"), {2, dNA, dNA, dNA, dNA, dNA, dNA, dNA}));
  EXPECT_TRUE(same(values(quarterly, "L"), {3, 6, dNA, dNA, dNA, dNA, dNA, dNA}));
}

TEST_F(Fetch, AFetchReplacesASeriesButNotAnotherKind) {
  workfile other;
  ASSERT_TRUE(other.InitializeDated(12, "2000Q1", 8));
  numeric(other, "X", {1, 2, 3, 4, 5, 6, 7, 8});
  numeric(quarterly, "X", {0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(fetch_from_page(quarterly, other, {vstring("x")})) << ErrorCode();
  EXPECT_TRUE(same(values(quarterly, "X"), {1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(fetch_from_page(quarterly, other, {vstring("nosuch")}));
  EXPECT_EQ(ErrorCode(), kErrNotFound);
}

TEST_F(Fetch, DbFiles) {
  const std::string path = ::testing::TempDir() + "/rates.db";
  {
    std::ofstream out(path);
    out << "c Monthly rates\nc Last updated: 03/14/2001 - 09:30\n-12\n2000M07\n2001M06\n";
    for (int i = 1; i <= 12; ++i) out << (i == 4 ? std::string("na") : std::to_string(i)) << "\n";
  }
  ASSERT_TRUE(fetch_db_file(quarterly, vstring(path))) << ErrorCode();
  EXPECT_TRUE(same(values(quarterly, "RATES"), {dNA, dNA, 2, 5.5, 8, 11, dNA, dNA}));
  // The update comment dates the series (local time) and stays out of the description.
  std::tm when{};
  when.tm_year = 101;
  when.tm_mon = 2;
  when.tm_mday = 14;
  when.tm_hour = 9;
  when.tm_min = 30;
  when.tm_sec = 1;
  when.tm_isdst = -1;
  nobject* rates = quarterly.FindObject("RATES", 0, false);
  ASSERT_NE(rates, nullptr);
  EXPECT_EQ(rates->UpdateSeconds(), static_cast<int64_t>(std::mktime(&when)));
  {
    std::ofstream out(path);
    out << "-3\n2000\n";
  }
  EXPECT_FALSE(fetch_db_file(quarterly, vstring(path)));
  EXPECT_EQ(ErrorCode(), kErrWrongFrequencyInFile);
  ClearError();
  {
    std::ofstream out(path);
    out << "-1\n2000\n2001\n1\nx\n";
  }
  EXPECT_FALSE(fetch_db_file(quarterly, vstring(path)));
  EXPECT_EQ(ErrorCode(), kErrInputRead);
  std::remove(path.c_str());
}

}  // namespace
