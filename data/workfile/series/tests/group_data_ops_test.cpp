// A group as a block of data: observation counts of members (@COMOBS, @MAXOBS, @MINOBS), CLEAR,
// INSERTOBS and DELETEOBS over columns of members, and the covariance of the members.
#include <cmath>
#include <memory>

#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/group_data_ops.h"
#include "data/workfile/series/tests/group_fixture.h"

namespace {

// Runs group operations over ten rows in which A holds 0 to 9 and B holds A + 10 except for NAs at
// rows 1 and 6. Each test builds a group from a list text, applies one operation and reads the
// result back, often through the series themselves, because a group works on the page's own series
// and not on copies. The two gaps in B separate results that need both members from those that
// need one. Failures arrive through the shared error state, which is cleared between calls that
// are expected to fail.
class DataOps : public GroupFixture {
protected:
  // The base SetUp goes first: it gives the page its rows before series are made on it. The page
  // owns both series, so a and b are only borrowed.
  void SetUp() override {
    GroupFixture::SetUp();
    a = AddSeries("A", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    b = AddSeries("B", {10, dNA, 12, 13, 14, 15, dNA, 17, 18, 19});
  }
  std::vector<double> Values(const series& s) const {
    std::vector<double> v;
    for (int i = 0; i < kRows; ++i) v.push_back(s.Value(i));
    return v;
  }
  series* a = nullptr;
  series* b = nullptr;
};

TEST_F(DataOps, ObservationCountsFollowTheCurrentSampleAndLags) {
  std::unique_ptr<series_list> g = Group("a b");
  // Ten rows less B's gaps at 1 and 6 leave 8 in common; the maximum is A's 10 and the minimum B's
  // 8.
  EXPECT_EQ(group_common_obs(*g), 8);
  EXPECT_EQ(group_max_obs(*g), 10);
  EXPECT_EQ(group_min_obs(*g), 8);
  std::unique_ptr<series_list> lagged = Group("a(-2) b");
  EXPECT_EQ(group_common_obs(*lagged), 7);  // rows 2..9 (the lag cuts 0 and 1) but B's NA at row 6
  // Sample texts count from 1, so "1 5" is rows 0 to 4: A has all 5 and B lacks row 1, which
  // leaves 4 in common.
  ASSERT_TRUE(page.CurrentSample()->Set("1 5", 0, false));
  EXPECT_EQ(group_common_obs(*g), 4);
  EXPECT_EQ(group_max_obs(*g), 5);
  std::unique_ptr<series_list> empty = Group("");
  EXPECT_EQ(group_max_obs(*empty), -1);
  EXPECT_EQ(group_min_obs(*empty), 5);  // the sample's own count
}

TEST_F(DataOps, RowsShiftAndClearWithinTheColumns) {
  const double A[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Observations count from 1, so "4" is row 3. A positive row count runs forward from that row
  // and a negative one backward, the row itself included. Inserting 2 at "4" blanks rows 3 and 4
  // and pushes 8 and 9 off the end; inserting -2 at "5" blanks the same rows but moves the earlier
  // ones up, so 0 and 1 are lost. Deleting closes the gap from the same side and leaves NAs at the
  // far end.
  struct Case {
    const char* proc;  // "clear", "insert", "delete"
    const char* obs;
    const char* rows;
    std::vector<double> expected;
  } cases[] = {
      {"insert", "4", "2", {0, 1, 2, dNA, dNA, 3, 4, 5, 6, 7}},
      {"delete", "4", "2", {0, 1, 2, 5, 6, 7, 8, 9, dNA, dNA}},
      {"insert", "5", "-2", {2, 3, 4, dNA, dNA, 5, 6, 7, 8, 9}},
      {"delete", "5", "-2", {dNA, dNA, 0, 1, 2, 5, 6, 7, 8, 9}},
      {"insert", "2", "-5", {dNA, dNA, 2, 3, 4, 5, 6, 7, 8, 9}},  // never before row 0
      {"clear", "1", "10", {dNA, dNA, dNA, dNA, dNA, dNA, dNA, dNA, dNA, 9}},  // at most to the last row but one
      {"clear", "3", "", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"clear", "3", "-9", {dNA, dNA, dNA, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    // The previous case changed A in the page, so it is filled again before the next one.
    for (int i = 0; i < kRows; ++i) a->SetValue(i, A[i]);
    std::unique_ptr<series_list> g = Group("a b");
    const std::string proc = c.proc;
    if (proc == "clear") group_clear_cells(*g, c.obs, "A", c.rows);
    else group_insert_delete_obs(*g, c.obs, "@all", c.rows, proc == "delete");
    EXPECT_EQ(ErrorCode(), 0) << c.proc << " " << c.obs << " " << c.rows;
    const std::vector<double> got = Values(*a);
    // NA is tested with IsNA, so the comparison does not rely on NA being equal to itself.
    for (int i = 0; i < kRows; ++i)
      EXPECT_TRUE(got[i] == c.expected[i] || (IsNA(got[i]) && IsNA(c.expected[i])))
          << c.proc << " " << c.obs << " " << c.rows << " row " << i << ": " << got[i];
  }
}

// Alpha members move and clear their texts as numeric members move and clear their values.
TEST_F(DataOps, AlphaMembersShiftAndClearTheirTexts) {
  // The raw pointer is taken before ownership moves to the page, which keeps the series alive for
  // the test.
  auto owned = std::make_unique<seriesAlpha>(page, 4);
  seriesAlpha* s = owned.get();
  s->SetName("S", false);
  page.AddObject(std::move(owned));
  struct Case {
    const char* proc;
    const char* obs;
    const char* rows;
    const char* expected;  // the texts, one letter per row, "." for the empty text
  } cases[] = {
      {"insert", "4", "2", "abc..defgh"},
      {"delete", "4", "2", "abcfghij.."},
      {"clear", "2", "3", "a...efghij"},
  };
  for (const Case& c : cases) {
    // Rows 0 to 9 hold "a" to "j", so a shift shows as letters out of place: inserting two rows at
    // "4" gives abc..defgh, with i and j lost.
    for (int i = 0; i < kRows; ++i) s->SetText(i, vstring(std::string(1, static_cast<char>('a' + i))));
    std::unique_ptr<series_list> g = Group("a s");
    const std::string proc = c.proc;
    if (proc == "clear") group_clear_cells(*g, c.obs, "s", c.rows);
    else group_insert_delete_obs(*g, c.obs, "@all", c.rows, proc == "delete");
    EXPECT_EQ(ErrorCode(), 0);
    std::string got;
    for (int i = 0; i < kRows; ++i) got += s->GetText(i).str().empty() ? "." : s->GetText(i).str();
    EXPECT_EQ(got, c.expected) << c.proc << " " << c.obs << " " << c.rows;
  }
}

TEST_F(DataOps, ColumnsAreLimitedToTheSpecification) {
  std::unique_ptr<series_list> g = Group("a b");
  // "b:b" is a range of one column, so A keeps its first value.
  ASSERT_TRUE(group_clear_cells(*g, "1", "b:b", "1"));
  EXPECT_EQ(a->Value(0), 0);
  EXPECT_TRUE(IsNA(b->Value(0)));
  // One bad argument per case: no columns, a row count that is not a number, a fractional count, a
  // column outside the group, and an observation past the ten rows.
  struct Bad {
    const char* obs;
    const char* columns;
    const char* rows;
    bool insert;
    int32_t error;
  } bad[] = {
      {"1", "", "1", false, 2069},  {"1", "a", "x", false, 2070}, {"1", "a", "1.5", true, 1530},
      {"1", "z", "1", false, 6},    {"99", "a", "1", false, 2068},
  };
  for (const Bad& c : bad) {
    if (c.insert) group_insert_delete_obs(*g, c.obs, c.columns, c.rows, false);
    else group_clear_cells(*g, c.obs, c.columns, c.rows);
    EXPECT_EQ(ErrorCode(), c.error) << c.obs << " " << c.columns << " " << c.rows;
    // Without this, a case that failed to report could pass on the code left by the one before.
    ClearError();
  }
  group_insert_delete_obs(*g, "1", "a", "y", true);
  EXPECT_EQ(ErrorCode(), 1532);
}

TEST_F(DataOps, CovarianceMatchesTheTextbookFormula) {
  std::unique_ptr<series_list> g = Group("a b");
  std::unique_ptr<TriangularMatrix> cov = group_covariance(*g, *page.CurrentSample(), false);
  ASSERT_NE(cov, nullptr);
  // Rows where both exist: 0, 2, 3, 4, 5, 7, 8, 9; B = A + 10 there.
  const double rows[] = {0, 2, 3, 4, 5, 7, 8, 9};
  // A constant offset of 10 does not change deviations from the mean, so both variances and the
  // covariance equal A's. The mean is 38 / 8 = 4.75 and ss is 67.5, giving about 9.643 over n - 1
  // = 7 and 8.4375 over n = 8.
  double mean = 0;
  for (double x : rows) mean += x / 8;
  double ss = 0;
  for (double x : rows) ss += (x - mean) * (x - mean);
  EXPECT_NEAR(*cov->Element(0, 0), ss / 7, 1e-12);
  EXPECT_NEAR(*cov->Element(0, 1), ss / 7, 1e-12);
  EXPECT_NEAR(*cov->Element(1, 1), ss / 7, 1e-12);
  std::unique_ptr<TriangularMatrix> byN = group_covariance(*g, *page.CurrentSample(), true);
  EXPECT_NEAR(*byN->Element(1, 0), ss / 8, 1e-12);
  // With one observation n - 1 is zero, so the result is NA.
  sample one(&page);
  ASSERT_TRUE(one.Set("1 1", 0, false));
  std::unique_ptr<TriangularMatrix> single = group_covariance(*g, one, false);
  EXPECT_TRUE(IsNA(*single->Element(0, 0)));
}

TEST_F(DataOps, ColumnsStackOverTheSample) {
  std::unique_ptr<series_list> g = Group("a b");
  sample first4(&page);
  ASSERT_TRUE(first4.Set("1 4", 0, false));
  std::vector<int> counts;
  std::vector<std::string> names;
  // Members follow one another, four rows each; true keeps B's NA in its place. With false it is
  // dropped, so B's 12 moves from index 6 to 5 and its count falls to 3.
  std::unique_ptr<Vector> all = stack_columns(*g, first4, true, &counts, &names);
  ASSERT_NE(all, nullptr);
  const double expected[] = {0, 1, 2, 3, 10, dNA, 12, 13};
  ASSERT_EQ(all->Rows(), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_TRUE(all->At(i, 0) == expected[i] || (IsNA(expected[i]) && IsNA(all->At(i, 0)))) << i;
  EXPECT_EQ(counts, (std::vector<int>{4, 4}));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
  std::unique_ptr<Vector> present = stack_columns(*g, first4, false, &counts, nullptr);
  ASSERT_EQ(present->Rows(), 7);
  EXPECT_EQ(present->At(5, 0), 12);
  EXPECT_EQ(counts, (std::vector<int>{4, 3}));
  auto m = std::make_unique<Matrix>(2, 3);  // two columns, three rows
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) m->At(r, c) = 10 * c + r;
  // Each column is padded to the sample's four rows, giving 0, 1, 2, NA, 10, 11, 12, NA.
  std::unique_ptr<Vector> fromMatrix = stack_columns(*m, first4, true, &counts, nullptr);
  ASSERT_EQ(fromMatrix->Rows(), 8);
  EXPECT_EQ(fromMatrix->At(4, 0), 10);
  EXPECT_TRUE(IsNA(fromMatrix->At(3, 0)));  // the matrix has no fourth row
  EXPECT_EQ(stack_columns(*a, first4, true, nullptr, nullptr), nullptr);
  EXPECT_EQ(ErrorCode(), 156);
  ClearError();
  std::unique_ptr<series_list> none = Group("");
  EXPECT_EQ(stack_columns(*none, first4, true, nullptr, nullptr), nullptr);
  EXPECT_EQ(ErrorCode(), 29);
}

TEST_F(DataOps, FirstValuesRiseOrAreMadeToRise) {
  AddSeries("P", {1});
  AddSeries("Q", {1});
  AddSeries("R", {3});
  std::unique_ptr<series_list> g = Group("p q r");
  double offending = 0;
  // Equal neighbours do not count as rising, so P = 1 and Q = 1 fail.
  EXPECT_FALSE(elements_increasing(*g, 0, 2, false, &offending, 0.5));
  EXPECT_EQ(offending, 1);
  // The repairing call still returns false, but lifts Q to 1 + 0.5 = 1.5; the next call then finds
  // 1, 1.5, 3 in order.
  EXPECT_FALSE(elements_increasing(*g, 0, 2, true, &offending, 0.5));
  EXPECT_EQ(g->ValueAt(1, 0), 1.5);
  EXPECT_TRUE(elements_increasing(*g, 0, 2, false, nullptr, 0.5));
}

TEST_F(DataOps, PairsThatDifferByAThresholdAreReported) {
  AddSeries("X1", {100, 100});
  AddSeries("Y1", {100, 104});  // 100 / 104 - 1: about -3.8 percent
  AddSeries("X2", {100, 1});
  AddSeries("Y2", {100, dNA});  // only one value at row 1
  // The result names the pairs that differ: X1 and Y1 are beyond 3 percent but within 5, and the
  // second pair, with a value on one side only, is named just when the last argument is true.
  EXPECT_EQ(compare_pairs("1 2", "x*", "y*", 3, false), "1");
  EXPECT_EQ(compare_pairs("1 2", "x*", "y*", 3, true), "1 2");
  EXPECT_EQ(compare_pairs("1 2", "x*", "y*", 5, false), "");
  compare_pairs("1", "x", "y*", 1, false);
  EXPECT_EQ(ErrorCode(), 1099);
  ClearError();
  compare_pairs("1", "x*", "y*", -1, false);
  EXPECT_EQ(ErrorCode(), 2144);
}

TEST_F(DataOps, RowValuesAndReplacedMembers) {
  std::unique_ptr<series_list> g = Group("a b(1) a(-1)");
  // Each member is read at its own lag: A at 2, B at 3 and A at 1.
  EXPECT_EQ(g->GetRowValues(2), (std::vector<double>{2, 13, 1}));
  std::vector<double> saved;
  // Writing uses the same lags, so row 3 reaches A at 3, B at 4 and A at 2; saved receives the
  // values they held before.
  g->SetRowValues(3, {30, 140, 20}, true, &saved);
  EXPECT_EQ(saved, (std::vector<double>{3, 14, 2}));
  EXPECT_EQ(a->Value(3), 30);
  EXPECT_EQ(b->Value(4), 140);
  EXPECT_EQ(a->Value(2), 20);
  series* c2 = AddSeries("C2", {5});
  g->SetSortKeys(1, 0, 0, false);
  g->ReplaceMember(a, c2, true, false);  // only the member without a lag
  EXPECT_EQ(g->Member(0), c2);
  EXPECT_EQ(g->Member(2), a);
  EXPECT_EQ(g->Entry(0).sortKey, 0);
  // A is still held by its lagged entry, so one use remains for it and one for C2.
  EXPECT_EQ(a->UseCount(), 1);
  EXPECT_EQ(c2->UseCount(), 1);
}

TEST_F(DataOps, MedianOfTheValuesPresent) {
  // NAs are left out before the middle is taken: 1, 2, 3 gives 2, an even count averages the
  // middle two, and no values at all give NA.
  EXPECT_EQ(median_of({3, dNA, 1, 2}), 2);
  EXPECT_EQ(median_of({4, 1, dNA, 3, 2}), 2.5);
  EXPECT_TRUE(IsNA(median_of({dNA})));
}

}  // namespace
