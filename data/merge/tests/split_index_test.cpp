// Split index specifications: defaults, lists and ranges, and the errors.
#include <gtest/gtest.h>

#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/merge/split_index.h"
#include "data/merge/tests/import_test_pages.h"
#include "data/workfile/sample/calendar_base.h"

namespace {

// The date pair is left at its default, so two specs made here differ by their code alone.
FreqSpec Freq(int code) {
  FreqSpec f;
  freq_spec_for_code(f, code, DatePair());
  return f;
}

constexpr int kAnnual = 10, kQuarterly = 12, kMonthly = 13;

// Results are positions of sub-periods counted from 1. A quarter holds three months, so an empty
// text for monthly to quarterly gives 1, 2, 3, and for monthly to annual 1 to 12.
TEST(SplitIndex, ListsAndRanges) {
  struct Case {
    int source, destination;
    const char* text;
    std::vector<int> want;
  };
  // The order of first mention is kept and repeats are dropped: in "2, 1-3" the 2 comes first,
  // then the range adds 1, skips 2 and adds 3. One trailing comma is accepted, unlike the empty
  // item inside "1,,2".
  const Case cases[] = {
      {kMonthly, kQuarterly, "", {1, 2, 3}},
      {kMonthly, kAnnual, "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {kMonthly, kQuarterly, "2, 1-3", {2, 1, 3}},
      {kMonthly, kQuarterly, " 3 , 3,1 ", {3, 1}},
      {kMonthly, kQuarterly, "1,", {1}},
      {kQuarterly, kMonthly, "5-9", {1}},   // not a higher frequency: no split
      {kQuarterly, kQuarterly, "", {1}},
  };
  for (const Case& c : cases) {
    ClearError();
    std::vector<int> got;
    EXPECT_TRUE(split_index_spec(Freq(c.source), Freq(c.destination), c.text, got)) << c.text;
    EXPECT_EQ(got, c.want) << c.text;
    EXPECT_EQ(ErrorCode(), 0);
  }
}

TEST(SplitIndex, Errors) {
  struct Case {
    const char* text;
    int code;
    const char* name;
  };
  // The reported name is the piece that failed, not the whole text: "0-2" reports "0" and "2-y"
  // reports "y". A range must end above its start, so "3-3" fails as "3-1" does.
  const Case cases[] = {
      {"3-3", kErrSplitRangeOrder, "3-3"}, {"3-1", kErrSplitRangeOrder, "3-1"}, {"0", kErrSplitIndex, "0"},
      {"0-2", kErrSplitIndex, "0"},        {"x", kErrSplitIndex, "x"},          {"1-", kErrSplitIndex, "1-"},
      {"1,,2", kErrSplitIndex, ""},        {"2-y", kErrSplitIndex, "y"},
      {"1-2000000000", kErrSplitIndex, "1-2000000000"}, {"99999999999", kErrSplitIndex, "99999999999"},
      {"10001", kErrSplitIndex, "10001"},
  };
  for (const Case& c : cases) {
    ClearError();
    std::vector<int> got;
    EXPECT_FALSE(split_index_spec(Freq(kMonthly), Freq(kQuarterly), c.text, got)) << c.text;
    EXPECT_EQ(ErrorCode(), c.code) << c.text;
    EXPECT_EQ(CurrentErrorState().name.str(), c.name) << c.text;
  }
  // The last case leaves its error pending, and the error state outlives the test.
  ClearError();
}

TEST(SplitIndex, UndatedFrequenciesAndPagesCannotBeSplit) {
  std::vector<int> got;
  EXPECT_FALSE(split_index_spec(Freq(kFreqUndatedCode), Freq(kQuarterly), "", got));
  EXPECT_EQ(ErrorCode(), kErrSplitUndated);
  EXPECT_EQ(CurrentErrorState().name.str(), "source frequency");
  ClearError();
  EXPECT_FALSE(split_index_spec(Freq(kMonthly), Freq(kFreqUndatedCode), "", got));
  EXPECT_EQ(CurrentErrorState().name.str(), "destination frequency");
  ClearError();

  EXPECT_FALSE(check_split_pages(nullptr, nullptr, "", got));
  EXPECT_EQ(ErrorCode(), kErrSplitInvalid);
  EXPECT_EQ(CurrentErrorState().name.str(), "source workfile");
  ClearError();
  auto monthly = import_test::dated_page(kMonthly, "2000M01", 12);
  auto quarterly = import_test::dated_page(kQuarterly, "2000Q1", 4);
  EXPECT_TRUE(check_split_pages(monthly.get(), quarterly.get(), "", got));
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
  // Panel ids are the one change between this call and the successful one above.
  monthly->MakePanelIds(2);
  EXPECT_FALSE(check_split_pages(monthly.get(), quarterly.get(), "", got));
  EXPECT_EQ(ErrorCode(), kErrSplitIrregular);
  ClearError();
}

}  // namespace
