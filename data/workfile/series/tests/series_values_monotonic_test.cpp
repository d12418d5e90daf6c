// The strict order test of a run of numbers or texts, with its NA position, ties and runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series_values_monotonic.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "platform/tabrixcommon/na.h"

namespace {

const double NA = dNA;

// Selects which optional outputs a case passes on. Asking for one can change the answer as well as
// report more: {1, 1, 2} gives 0 when ties are not asked for, while {1, 1, 2, 2, 3} gives 1 when
// they are.
struct Asked {
  bool ties = false, naPosition = false, runs = false;
};

// The -1 defaults lie outside the codes expected below, so a field still at -1 shows that its
// output was not requested.
struct Result {
  int test = -1, ties = -1, naPosition = -1;
  std::vector<int> runs;
};

// A negative count stands for the whole vector. With an index, first and count select positions in
// the index, not in v.
Result run_doubles(const std::vector<double>& v, Asked asked, const int* index = nullptr, int count = -1,
                   int first = 0) {
  Result r;
  MonotonicOutputs out;
  // An output that was not asked for stays a null pointer. The others point into r, which
  // therefore has to outlive the call below.
  if (asked.ties) out.ties = &r.ties;
  if (asked.naPosition) out.naPosition = &r.naPosition;
  if (asked.runs) out.runs = &r.runs;
  r.test = monotonic_doubles(count < 0 ? static_cast<int>(v.size()) : count, v.data(), index, out, first);
  return r;
}

// Codes of the order: 1 rising, 2 falling, 0 neither, 3 when there is nothing to compare or all
// values tie and ties are counted. Codes of the NA position: 1 leading, 2 trailing, 3 none, 0
// inside or at both ends. Ties count equal neighbours, so {1, 1, 2, 2, 3} has 2 ties and runs of
// 2, 2 and 1. Trailing NAs form a run without adding to the ties, and leading NAs get no run: {NA,
// 5} yields just {1}.
TEST(MonotonicDoubles, Cases) {
  struct Case {
    const char* what;
    std::vector<double> values;
    Asked asked;
    int test, ties, naPosition;
    std::vector<int> runs;
  } cases[] = {
      {"single value", {7}, {}, 3, -1, -1, {}},
      {"empty run", {}, {}, 3, -1, -1, {}},
      {"increasing", {1, 2, 5}, {}, 1, -1, -1, {}},
      {"decreasing", {5, 2, -1}, {}, 2, -1, -1, {}},
      {"neither", {1, 3, 2}, {}, 0, -1, -1, {}},
      {"tie without count", {1, 1, 2}, {}, 0, -1, -1, {}},
      {"tie counted", {1, 1, 2, 2, 3}, {true, false, true}, 1, 2, -1, {2, 2, 1}},
      {"all equal, ties counted", {4, 4, 4}, {true, false, true}, 3, 2, -1, {3}},
      {"NA without position output", {NA, 1, 2}, {}, 0, -1, -1, {}},
      {"leading NAs", {NA, NA, 1, 2}, {false, true, false}, 1, -1, 1, {}},
      {"one trailing NA", {1, 2, NA}, {false, true, false}, 1, -1, 2, {}},
      {"two trailing NAs without tie count", {1, 2, NA, NA}, {false, true, false}, 0, -1, 2, {}},
      {"two trailing NAs with tie count", {3, 2, NA, NA}, {true, true, true}, 2, 0, 2, {1, 1, 2}},
      {"NA inside", {1, NA, 2}, {false, true, false}, 0, -1, 0, {}},
      {"NAs at both ends", {NA, 1, 2, NA}, {false, true, false}, 1, -1, 0, {}},
      {"no NA", {1, 2}, {false, true, false}, 1, -1, 3, {}},
      {"all NA, one", {NA}, {false, true, false}, 3, -1, 1, {}},
      {"all NA, several, ties not counted", {NA, NA}, {false, true, false}, 0, -1, 1, {}},
      {"all NA, several, ties counted", {NA, NA}, {true, true, false}, 3, 0, 1, {}},
      {"one value after leading NAs", {NA, 5}, {false, true, true}, 3, -1, 1, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = run_doubles(c.values, c.asked);
    EXPECT_EQ(r.test, c.test);
    EXPECT_EQ(r.ties, c.ties);
    EXPECT_EQ(r.naPosition, c.naPosition);
    EXPECT_EQ(r.runs, c.runs);
  }
}

// The third argument is a number of elements, not an end position: count 3 from position 1 reads
// index entries 1 to 3.
TEST(MonotonicDoubles, ThroughAnIndexFromAPosition) {
  const std::vector<double> v = {9, 1, 5, 3};
  const int index[] = {0, 1, 3, 2};       // 9, 1, 3, 5
  EXPECT_EQ(run_doubles(v, {}, index, 3, 1).test, 1);  // 1, 3, 5
  EXPECT_EQ(run_doubles(v, {}, index, 4, 0).test, 0);
  EXPECT_EQ(run_doubles(v, {}, nullptr, 2, 0).test, 2);  // 9, 1
}

TEST(MonotonicStrings, EmptyTextIsMissingAndTextsCollate) {
  const std::vector<std::string> up = {"ALPHA", "BETA", "GAMMA"};
  const std::vector<std::string> tie = {"A", "A", "B"};
  const std::vector<std::string> gap = {"", "A", "B", ""};
  EXPECT_EQ(monotonic_strings(3, up.data(), nullptr, {}), 1);
  EXPECT_EQ(monotonic_strings(3, tie.data(), nullptr, {}), 0);
  int ties = 0, position = 0;
  // The outputs are given in the order ties, NA position, runs. Passing a ties pointer turns the
  // pair of "A" from a break in the order into one counted tie.
  EXPECT_EQ(monotonic_strings(3, tie.data(), nullptr, {&ties, nullptr, nullptr}), 1);
  EXPECT_EQ(ties, 1);
  EXPECT_EQ(monotonic_strings(4, gap.data(), nullptr, {}), 0);
  EXPECT_EQ(monotonic_strings(4, gap.data(), nullptr, {nullptr, &position, nullptr}), 1);
  EXPECT_EQ(position, 0);  // missing at both ends
}

TEST(SeriesMonotonic, AlphaSeriesByTextNumericByValue) {
  ClearError();
  workfile page;
  ASSERT_TRUE(page.InitializeUndated(3));
  series x(page);
  const double v[] = {3, 2, 1};
  for (int i = 0; i < 3; ++i) x.SetValue(i, v[i]);
  seriesAlpha a(page, 8);
  const char* t[] = {"10", "9", "Z"};  // as texts "10" < "9"; as numbers they would not rise
  for (int i = 0; i < 3; ++i) a.SetText(i, vstring(t[i]));
  EXPECT_EQ(series_monotonic(x), 2);
  EXPECT_EQ(series_monotonic(a), 1);
}

// An indexed page is in identifier order when its outermost identifier rises strictly.
TEST(SeriesMonotonic, OutermostIdentifierOrderOfAnIndexedPage) {
  struct Case {
    std::vector<double> codes;
    bool inOrder;
  } cases[] = {{{10, 20, 30, 40}, true}, {{40, 30, 20, 10}, false}, {{10, 10, 20, 30}, false}, {{10, 30, 20, 40}, false}};
  for (const Case& c : cases) {
    ClearError();
    workfile page;
    ASSERT_TRUE(page.InitializeUndated(static_cast<int>(c.codes.size())));
    auto id = std::make_unique<series>(page);
    for (size_t i = 0; i < c.codes.size(); ++i) id->SetValue(static_cast<int>(i), c.codes[i]);
    id->SetName("CODE", false);
    // The plain pointer is taken before the move, because id is null afterwards while the series
    // itself stays at the same address under the page's ownership.
    series* ids = id.get();
    page.AddObject(std::move(id));
    ASSERT_TRUE(page.StructureByIds({{ids, "CODE"}}, false, nullptr));
    EXPECT_EQ(page.Structure()->Irregular()->IsLegacy(), c.inOrder) << c.codes[1];
  }
}

}  // namespace
