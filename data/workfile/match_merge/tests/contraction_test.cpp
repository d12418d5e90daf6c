/*
 * Checks how a group of observations is reduced to one value, for numbers through ContractNumeric
 * and for fixed-width texts through ContractAlpha. A table of hand-computed cases runs the numeric
 * methods under the three NA treatments; the tests after it add what the table leaves out, such as
 * the row index, the start offset, the split position, the group flag and the error codes. A
 * missing result comes back as NaN or as an empty text, and only the thread error state tells it
 * apart from a refused method. That state outlives a single test, so tests that read it clear it
 * first.
 */
#include "data/workfile/match_merge/contraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

// The split position matters only to the two split methods, so the other cases leave it at 0.
// Quantile settings are not covered here and are set on the returned spec.
ContractSpec Spec(int method, int na, int split = 0) {
  ContractSpec s;
  s.method = method;
  s.naHandling = na;
  s.splitPosition = split;
  return s;
}

// A NaN in the expected column could not be recognised with ==, so an ordinary number stands for
// it. No case may have this number as its real result.
constexpr double kMissing = -12345.0;  // marks an expected NA in the tables

struct NumericCase {
  // Becomes the suffix of the generated test name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<double> values;
  int method;
  // 0 keeps NA as an ordinary observation, 1 skips it, 2 lets it make the result missing. The
  // counts show the difference: for 1, 2, NA, 4 "obs" is 4 when kept and 3 when skipped, while
  // "nas" is 0 when kept and 1 otherwise.
  int na;
  // Some results depend on the group size. A single NA summed under skip stays missing because one
  // observation passes straight through, yet two NAs sum to 0. Under keep, a NaN in first place
  // remains the maximum, while a later one is passed over: 3, NA, 7, 1 gives 7.
  double expected;
};

class ContractNumericTable : public ::testing::TestWithParam<NumericCase> {};

TEST_P(ContractNumericTable, MatchesHandComputation) {
  ClearError();
  const NumericCase& c = GetParam();
  // No index, start 0, no scratch buffer and no group flag: the values are read in plain order.
  // The empty cases call with a count of 0, where the data pointer may be null.
  const double got = ContractNumeric(static_cast<int>(c.values.size()), c.values.data(), nullptr,
                                     Spec(c.method, c.na), 0, nullptr, false);
  if (c.expected == kMissing)
    EXPECT_TRUE(std::isnan(got)) << got;
  else
    EXPECT_NEAR(got, c.expected, 1e-12);
  // A missing result is a normal outcome in every row of the table, including "none" on an empty
  // group, so no error may be left behind.
  EXPECT_EQ(ErrorCode(), 0);
}

const double NA = dNA;

// Hand values: 1, 2, NA, 4 (skip: 1, 2, 4 -> sum 7, mean 7/3); 1..4 var 1.25, sd sqrt(5/3);
// 1, 2, 3, 10: mean 4, deviations -3 -2 -1 6, m2 = 50/4, m3 = 180/4, m4 = 1394/4 -> skew 45 / 12.5^1.5,
// kurt 348.5 / 12.5^2.
INSTANTIATE_TEST_SUITE_P(
    Methods, ContractNumericTable,
    ::testing::Values(
        NumericCase{"mean_skip", {1, 2, NA, 4}, kContractMean, 1, 7.0 / 3.0},
        NumericCase{"obs_skip", {1, 2, NA, 4}, kContractObs, 1, 3},
        NumericCase{"nas_skip", {1, 2, NA, 4}, kContractNas, 1, 1},
        NumericCase{"sum_skip", {1, 2, NA, 4}, kContractSum, 1, 7},
        NumericCase{"sumsq_skip", {1, 2, NA, 4}, kContractSumSq, 1, 21},
        NumericCase{"mean_propagate", {1, 2, NA, 4}, kContractMean, 2, kMissing},
        NumericCase{"sum_propagate", {1, 2, NA, 4}, kContractSum, 2, kMissing},
        NumericCase{"nas_propagate", {1, 2, NA, 4}, kContractNas, 2, 1},
        NumericCase{"mean_keep", {1, 2, NA, 4}, kContractMean, 0, kMissing},
        NumericCase{"nas_keep", {1, 2, NA, 4}, kContractNas, 0, 0},
        NumericCase{"obs_keep", {1, 2, NA, 4}, kContractObs, 0, 4},
        NumericCase{"var", {1, 2, 3, 4}, kContractVar, 1, 1.25},
        NumericCase{"sd", {1, 2, 3, 4}, kContractSd, 1, std::sqrt(5.0 / 3.0)},
        NumericCase{"sd_single", {3}, kContractSd, 1, kMissing},
        NumericCase{"var_single", {3}, kContractVar, 1, 0},
        NumericCase{"skew", {1, 2, 3, 10}, kContractSkew, 1, 45.0 / std::pow(12.5, 1.5)},
        NumericCase{"kurt", {1, 2, 3, 10}, kContractKurt, 1, 348.5 / 156.25},
        NumericCase{"skew_constant", {2, 2, 2}, kContractSkew, 1, kMissing},
        NumericCase{"median_odd", {5, 1, 3}, kContractMedian, 1, 3},
        NumericCase{"median_even_skip", {4, NA, 1, 3, 2}, kContractMedian, 1, 2.5},
        NumericCase{"median_propagate", {4, NA, 1}, kContractMedian, 2, kMissing},
        NumericCase{"max_skip", {NA, 3, 7, NA, 5}, kContractMax, 1, 7},
        NumericCase{"min_skip", {NA, 3, 7, NA, 5}, kContractMin, 1, 3},
        NumericCase{"max_propagate", {3, 7, NA}, kContractMax, 2, kMissing},
        NumericCase{"max_keep_leading_nan", {NA, 3, 7}, kContractMax, 0, kMissing},
        NumericCase{"max_keep_later_nan", {3, NA, 7, 1}, kContractMax, 0, 7},
        NumericCase{"first_skip", {NA, 3, 7}, kContractFirst, 1, 3},
        NumericCase{"first_keep", {NA, 3, 7}, kContractFirst, 0, kMissing},
        NumericCase{"last_skip", {3, 7, NA}, kContractLast, 1, 7},
        NumericCase{"last_propagate", {3, 7, NA}, kContractLast, 2, kMissing},
        NumericCase{"unique_agree", {5, 5}, kContractUnique, 1, 5},
        NumericCase{"unique_na_skip", {5, 5, NA}, kContractUnique, 1, kMissing},
        NumericCase{"unique_na_keep", {5, 5, NA}, kContractUnique, 0, kMissing},
        NumericCase{"unique_differ", {5, 6}, kContractUnique, 1, kMissing},
        NumericCase{"single_na_sum", {NA}, kContractSum, 1, kMissing},
        NumericCase{"two_na_sum", {NA, NA}, kContractSum, 1, 0},
        NumericCase{"empty_mean", {}, kContractMean, 1, kMissing},
        NumericCase{"empty_sum", {}, kContractSum, 1, 0},
        NumericCase{"empty_obs", {}, kContractObs, 1, 0},
        NumericCase{"none_single", {8}, kContractNone, 1, 8},
        NumericCase{"none_empty", {}, kContractNone, 1, kMissing}),
    [](const ::testing::TestParamInfo<NumericCase>& i) { return std::string(i.param.name); });

TEST(ContractNumeric, QuantileUsesTheChosenDefinition) {
  // Definition 1 (h = n p) over 1..5 at p = 0.3: h = 1.5, halfway between 1 and 2.
  const double v[] = {5, 4, 3, 2, 1};
  // The sorted values are 1 to 5, so the input order 5 to 1 makes sure the quantile ranks them
  // itself.
  ContractSpec s = Spec(kContractQuantile, 1);
  s.quantile = 0.3;
  s.quantileDefinition = 1;
  // One int per observation. The second call passes null instead, so the buffer must stay
  // optional.
  int scratch[5];
  EXPECT_DOUBLE_EQ(ContractNumeric(5, v, nullptr, s, 0, scratch, false), 1.5);
  // Definition 0 (h = n p + 0.5) gives h = 2: the second smallest.
  s.quantileDefinition = 0;
  EXPECT_DOUBLE_EQ(ContractNumeric(5, v, nullptr, s, 0, nullptr, false), 2);
  // The source values keep their order.
  EXPECT_EQ(v[0], 5);
}

TEST(ContractNumeric, GroupIsReadThroughTheRowIndexFromStart) {
  const double v[] = {100, 1, 2, 3, 4, 5, 6, 70, 8};
  // Positions outside 1..3 point at rows 0 and 8, whose values 100 and 8 would spoil the sum of 78
  // if the start or the count were misread.
  const int index[] = {0, 7, 3, 5, 8};
  // Group = positions 1..3 of the index: rows 7, 3, 5.
  EXPECT_DOUBLE_EQ(ContractNumeric(3, v, index, Spec(kContractSum, 1), 1, nullptr, false), 70 + 3 + 5);
  // First and last go by row number, not by place in the index: the group lists rows 7, 3, 5, yet
  // the first observation is row 3 and the last is row 7.
  EXPECT_DOUBLE_EQ(ContractNumeric(3, v, index, Spec(kContractFirst, 1), 1, nullptr, false), 3);  // row 3
  EXPECT_DOUBLE_EQ(ContractNumeric(3, v, index, Spec(kContractLast, 1), 1, nullptr, false), 70);  // row 7
  // Ordered by row number the group is 3, 5, 7, so the second from either end is row 5. Counting
  // along the index would give row 3 here.
  EXPECT_DOUBLE_EQ(ContractNumeric(3, v, index, Spec(kContractSplit, 1, 2), 1, nullptr, false), 5);
  EXPECT_DOUBLE_EQ(ContractNumeric(3, v, index, Spec(kContractSplitLast, 1, 2), 1, nullptr, false), 5);
  // A split position beyond the group size gives a missing value, not the nearest observation.
  EXPECT_TRUE(std::isnan(ContractNumeric(3, v, index, Spec(kContractSplit, 1, 4), 1, nullptr, false)));
  // A single observation gives its value for any k; k below 1 counts as 1.
  EXPECT_DOUBLE_EQ(ContractNumeric(1, v, index, Spec(kContractSplit, 1, 9), 2, nullptr, false), 3);
  EXPECT_DOUBLE_EQ(ContractNumeric(3, v, index, Spec(kContractSplit, 1, 0), 1, nullptr, false), 3);
}

TEST(ContractNumeric, WithoutIndexSplitCountsPositions) {
  const double v[] = {9, 1, 2, 3};
  // The group is positions 1..3, values 1, 2, 3, so the split count begins at the start offset and
  // the 9 before it does not count.
  EXPECT_DOUBLE_EQ(ContractNumeric(3, v, nullptr, Spec(kContractSplit, 1, 1), 1, nullptr, false), 1);
  EXPECT_DOUBLE_EQ(ContractNumeric(3, v, nullptr, Spec(kContractSplitLast, 1, 1), 1, nullptr, false), 3);
}

TEST(ContractNumeric, FlaggedGroupUnderPropagationIsMissing) {
  ClearError();
  const double v[] = {4, 5};
  // The last argument flags the group. Under propagation that alone makes the result missing,
  // although neither 4 nor 5 is NA, and it is not an error.
  EXPECT_TRUE(std::isnan(ContractNumeric(2, v, nullptr, Spec(kContractSum, 2), 0, nullptr, true)));
  EXPECT_EQ(ErrorCode(), 0);
  // A flagged single observation no longer passes straight through.
  EXPECT_TRUE(std::isnan(ContractNumeric(1, v, nullptr, Spec(kContractMean, 2), 0, nullptr, true)));
  // Under skip the flag has no effect: 4 + 5 = 9.
  EXPECT_DOUBLE_EQ(ContractNumeric(2, v, nullptr, Spec(kContractSum, 1), 0, nullptr, true), 9);
}

TEST(ContractNumeric, ErrorsGoToTheThreadState) {
  const double v[] = {4, 5};
  ClearError();
  // "none" accepts one observation at most. The table shows 8 for a group of one and a missing
  // value without an error for an empty group; two observations raise the error.
  EXPECT_TRUE(std::isnan(ContractNumeric(2, v, nullptr, Spec(kContractNone, 1), 0, nullptr, false)));
  EXPECT_EQ(ErrorCode(), kErrContractionNotUnique);
  // Cleared so that the next code can come only from the next call.
  ClearError();
  EXPECT_TRUE(std::isnan(ContractNumeric(2, v, nullptr, Spec(kContractNotAllowed, 1), 0, nullptr, false)));
  EXPECT_EQ(ErrorCode(), kErrContractionInternal);
  // Leaves no pending error for later tests on this thread.
  ClearError();
}

TEST(ContractSpec, DefaultsReplaceOnlyTheDefaultMethods) {
  ContractSpec s = Spec(kContractDefault, 2);
  EXPECT_EQ(ContractSpec::ForNumeric(s).method, kContractMean);
  // The default method brings its own NA handling: the 2 given in the spec is replaced by skip.
  EXPECT_EQ(ContractSpec::ForNumeric(s).naHandling, kContractNASkip);
  EXPECT_EQ(ContractSpec::ForAlpha(s).method, kContractUnique);
  const ContractSpec sum = Spec(kContractSum, 2);
  // Comparing addresses shows that an unchanged spec is returned by reference, not copied, so the
  // argument must outlive the use of the result.
  EXPECT_EQ(&ContractSpec::ForNumeric(sum), &sum);
  // A sum has no meaning for texts, so it is replaced by "unique" as well, whereas "last" below
  // passes through untouched.
  EXPECT_EQ(ContractSpec::ForAlpha(sum).method, kContractUnique);
  const ContractSpec last = Spec(kContractLast, 0);
  EXPECT_EQ(&ContractSpec::ForAlpha(last), &last);
}

// Fixed-width cells of width 8.
class ContractAlphaTest : public ::testing::Test {
protected:
  // Replaces all cells and points vec at them again, since assign may move the storage. strncpy
  // fills short texts with zeros and leaves no terminator on a text of exactly 8 characters; such
  // a cell ends by its width.
  void Fill(std::initializer_list<const char*> texts) {
    cells.assign(texts.size() * kWidth, '\0');
    int i = 0;
    for (const char* t : texts) std::strncpy(&cells[i++ * kWidth], t, kWidth);
    vec.width = kWidth;
    vec.count = static_cast<int>(texts.size());
    vec.data = cells.data();
  }
  // Copies the result into a string, so an empty cell and a missing result both read as "".
  std::string Run(int method, int na, bool flagged = false, const int* index = nullptr, int split = 0) {
    const StrnRef r = ContractAlpha(vec.count, vec, index, Spec(method, na, split), 0, flagged);
    return r.IsEmpty() ? std::string() : std::string(r.text, r.Length());
  }
  static constexpr int kWidth = 8;
  std::vector<char> cells;
  StrnVector vec;
};

TEST_F(ContractAlphaTest, MaxAndMinSkipOrPropagateEmptyCells) {
  Fill({"banana", "", "apple"});
  EXPECT_EQ(Run(kContractMax, 1), "banana");
  EXPECT_EQ(Run(kContractMin, 1), "apple");
  // Propagation gives an empty result as soon as one cell is empty, even though "banana" is there.
  EXPECT_EQ(Run(kContractMax, 2), "");
  EXPECT_EQ(Run(kContractMin, 0), "");  // the empty cell takes part and collates first
}

TEST_F(ContractAlphaTest, FirstLastByRowNumber) {
  Fill({"a", "", "c", "d"});
  // Index order would give "c" first and "a" last; the expected "a" and "d" show that row numbers
  // decide, as for numbers.
  const int index[] = {2, 1, 3, 0};
  ClearError();
  EXPECT_EQ(Run(kContractFirst, 1, false, index), "a");  // row 0
  EXPECT_EQ(Run(kContractLast, 1, false, index), "d");
  Fill({"", "b", ""});
  EXPECT_EQ(Run(kContractFirst, 1), "b");
  EXPECT_EQ(Run(kContractLast, 1), "b");
  // When NA is kept, the empty cell in row 0 is itself the first observation.
  EXPECT_EQ(Run(kContractFirst, 0), "");
}

TEST_F(ContractAlphaTest, UniqueUnderEachNAHandling) {
  Fill({"x", "", "x"});
  // Texts differ from numbers here: skip passes over the empty cell and finds "x" agreed, while
  // the numeric table expects a missing value for 5, 5, NA under skip.
  EXPECT_EQ(Run(kContractUnique, 1), "x");
  EXPECT_EQ(Run(kContractUnique, 2), "");
  // A kept empty cell counts as a text that differs from "x", so the group no longer agrees.
  EXPECT_EQ(Run(kContractUnique, 0), "");
  Fill({"x", "x"});
  EXPECT_EQ(Run(kContractUnique, 0), "x");
  Fill({"x", "y"});
  EXPECT_EQ(Run(kContractUnique, 1), "");
}

TEST_F(ContractAlphaTest, SplitAndFlaggedGroups) {
  Fill({"r0", "r1", "r2"});
  // Split positions count from 1, so 2 picks "r1"; position 4 in a group of three gives an empty
  // text.
  EXPECT_EQ(Run(kContractSplit, 1, false, nullptr, 2), "r1");
  EXPECT_EQ(Run(kContractSplitLast, 1, false, nullptr, 1), "r2");
  EXPECT_EQ(Run(kContractSplit, 1, false, nullptr, 4), "");
  // The flag empties the result under propagation although every cell holds text.
  EXPECT_EQ(Run(kContractFirst, 2, true), "");
}

TEST_F(ContractAlphaTest, MethodsWithoutTextForm) {
  Fill({"p", "q"});
  ClearError();
  // ContractAlpha does not replace a method itself. ContractSpec::ForAlpha has to do that
  // beforehand, or a mean over two texts ends in this error.
  EXPECT_EQ(Run(kContractMean, 1), "");
  EXPECT_EQ(ErrorCode(), kErrContractionAlpha);
  ClearError();
  EXPECT_EQ(Run(kContractNone, 1), "");
  EXPECT_EQ(ErrorCode(), kErrContractionNotUnique);
  ClearError();
  Fill({"p"});
  // One text passes straight through before the method is looked at, so even a mean returns it
  // without an error.
  EXPECT_EQ(Run(kContractMean, 1), "p");
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace
