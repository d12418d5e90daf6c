/*
 * Runs whole merges from a source column into a destination column and compares the resulting
 * rows. Each test builds a MergePlan by hand: flags split both sides into groups, and the match
 * table says step by step whether the destination, the source or both take part. A source group is
 * first contracted to one value, which the expansion method then spreads over the destination run,
 * while the mode decides what happens to cells that get no value. The plan only points at the
 * arrays, so they must live until the merge returns. The last tests cover texts, the list of
 * merged rows and the default method.
 */
#include "data/workfile/match_merge/match_merge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"

namespace {

const double NA = dNA;

ContractSpec Spec(int method, int na = kContractNASkip) {
  ContractSpec s;
  s.method = method;
  s.naHandling = na;
  return s;
}

// Compares with NaN matching NaN.
void ExpectValues(const std::vector<double>& got, const std::vector<double>& want) {
  // Stops the helper before the loop could index past the shorter vector. It leaves only this
  // function; the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    // NaN never equals itself and would also fail EXPECT_NEAR, so missing values are compared
    // separately.
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(got[i])) << "row " << i << " holds " << got[i];
    else
      EXPECT_NEAR(got[i], want[i], 1e-12) << "row " << i;
  }
}

// Quarterly source (one observation per quarter) matched to monthly runs of three.
struct QuarterToMonths {
  // The plan points into this object's own vectors, so a copy would still refer to the original's
  // data. Use it in place.
  explicit QuarterToMonths(int quarters) : monthFlags(3 * quarters, 0), table(quarters, 3) {
    // A 1 marks the last row of a run: two quarters give 0 0 1 0 0 1.
    for (int q = 0; q < quarters; ++q) monthFlags[3 * q + 2] = 1;
    plan.destination = {nullptr, monthFlags.data(), 3 * quarters};
    // Null index means position and row are the same; null flags mean each position is a group of
    // its own.
    plan.source = {nullptr, nullptr, quarters};
    plan.matchTable = table.data();
    plan.stepCount = quarters;
  }
  std::vector<uint8_t> monthFlags;
  std::vector<uint8_t> table;
  MergePlan plan;
};

TEST(MergeNumeric, WithoutTablePairsRowsOneToOne) {
  const double src[] = {1, 2, 3};
  // Rows without a source observation become NA in both modes when there is no match table.
  for (int mode : {kMergeOverwrite, kMergeUseSource}) {
    std::vector<double> dst = {9, 9, 9, 9, 9};
    MergePlan plan;
    plan.destination.positions = 5;
    plan.source.positions = 3;
    plan.mode = mode;
    MergeNumericToNumeric(dst.data(), 5, src, plan, kExpandDefault, Spec(kContractMean));
    ExpectValues(dst, {1, 2, 3, NA, NA});
  }
}

TEST(MergeNumeric, ManyToOneContractsEachGroup) {
  // Source groups {1, 2} {NA, 4} {5} into three destination rows, mean with NA skipped.
  const double src[] = {1, 2, NA, 4, 5};
  // The flags end groups after rows 1, 3 and 4.
  const uint8_t srcFlags[] = {0, 1, 0, 1, 1};
  // Bit 1 says the step has a destination run, bit 2 that it has a source group, so 3 is a match.
  const uint8_t table[] = {3, 3, 3};
  std::vector<double> dst(3, 0.0);
  MergePlan plan;
  plan.destination.positions = 3;
  plan.source = {nullptr, srcFlags, 5};
  plan.matchTable = table;
  plan.stepCount = 3;
  MergeNumericToNumeric(dst.data(), 3, src, plan, kExpandDefault, Spec(kContractMean));
  ExpectValues(dst, {1.5, 4, 5});
  // NA propagation turns the second group missing.
  MergeNumericToNumeric(dst.data(), 3, src, plan, kExpandDefault, Spec(kContractMean, kContractNAPropagate));
  ExpectValues(dst, {1.5, NA, 5});
}

TEST(MergeNumeric, FlaggedGroupOfMissingKeysUnderPropagation) {
  // A group flagged 0x40 (its keys had NA) yields NA under propagation, its value otherwise.
  const double src[] = {7, 8};
  // 0x41 is the group end bit 1 together with the flag 0x40; both must be read from the same byte.
  const uint8_t srcFlags[] = {0x41, 1};
  const uint8_t table[] = {3, 3};
  std::vector<double> dst(2, 0.0);
  MergePlan plan;
  plan.destination.positions = 2;
  plan.source = {nullptr, srcFlags, 2};
  plan.matchTable = table;
  plan.stepCount = 2;
  MergeNumericToNumeric(dst.data(), 2, src, plan, kExpandDefault, Spec(kContractSum, kContractNAPropagate));
  ExpectValues(dst, {NA, 8});
  MergeNumericToNumeric(dst.data(), 2, src, plan, kExpandDefault, Spec(kContractSum, kContractNASkip));
  ExpectValues(dst, {7, 8});
}

TEST(MergeNumeric, OneToManyThroughRowIndexWithUnmatchedKeys) {
  // Destination positions map to rows 4, 0, 2 | 1 | 3; the source has keys a, b, c where b has
  // no destination run and the destination key of row 1 has no source.
  const double src[] = {10, 20, 30};
  const int dstIndex[] = {4, 0, 2, 1, 3};
  const uint8_t dstFlags[] = {0, 0, 1, 1, 1};
  // Step 2 uses up source b without writing, and step 3 uses up the run of row 1 without a source,
  // which leaves it NA. Both sides must move on only for their own bit, or c would miss row 3.
  const uint8_t table[] = {3, 2, 1, 3};
  std::vector<double> dst(5, 0.0);
  MergePlan plan;
  plan.destination = {dstIndex, dstFlags, 5};
  plan.source.positions = 3;
  plan.matchTable = table;
  plan.stepCount = 4;
  MergeNumericToNumeric(dst.data(), 5, src, plan, kExpandRepeatAverage, Spec(kContractMean));
  // Listed by row, not by position: 10 goes to rows 4, 0 and 2, and 30 to row 3.
  ExpectValues(dst, {10, NA, 10, 30, 10});
}

TEST(MergeNumeric, RepeatSumDividesByTheRegularRunLength) {
  // A group of three source rows into a first run of four; the second run has four rows too.
  const double src[] = {3, 6, 9};
  const uint8_t srcFlags[] = {0, 0, 1};
  const uint8_t dstFlags[] = {0, 0, 0, 1, 0, 0, 0, 1};
  const uint8_t table[] = {3, 1};
  std::vector<double> dst(8, 1.0);
  MergePlan plan;
  plan.destination = {nullptr, dstFlags, 8};
  plan.source = {nullptr, srcFlags, 3};
  plan.matchTable = table;
  plan.stepCount = 2;
  // The group sums to 18 and is divided by the run length 4, giving 4.5; dividing by the three
  // source rows would give 6. The second run has no source group and becomes NA.
  MergeNumericToNumeric(dst.data(), 8, src, plan, kExpandRepeatSum, Spec(kContractSum));
  ExpectValues(dst, {4.5, 4.5, 4.5, 4.5, NA, NA, NA, NA});
}

TEST(MergeNumeric, PointLastUnderOverwriteAndPreferSource) {
  QuarterToMonths f(2);
  const double src[] = {5, 8};
  std::vector<double> dst(6, 1.0);
  MergeNumericToNumeric(dst.data(), 6, src, f.plan, kExpandPointLast, Spec(kContractMean));
  // Only the last month of each quarter gets the value. Overwrite clears the other months, while
  // preferring the source leaves their old 1 in place.
  ExpectValues(dst, {NA, NA, 5, NA, NA, 8});
  f.plan.mode = kMergePreferSource;
  dst.assign(6, 1.0);
  MergeNumericToNumeric(dst.data(), 6, src, f.plan, kExpandPointLast, Spec(kContractMean));
  ExpectValues(dst, {1, 1, 5, 1, 1, 8});
}

TEST(MergeNumeric, PartialFirstRunContinuesTheLine) {
  // Runs of 2, 3 and 3 months; H = 3. linearf anchors the partial run at row -1.
  const double src[] = {10, 40, 70};
  // The first run has two rows instead of three, as when a series starts inside a period.
  const uint8_t dstFlags[] = {0, 1, 0, 0, 1, 0, 0, 1};
  const uint8_t table[] = {3, 3, 3};
  std::vector<double> dst(8, 0.0);
  MergePlan plan;
  plan.destination = {nullptr, dstFlags, 8};
  plan.source.positions = 3;
  plan.matchTable = table;
  plan.stepCount = 3;
  MergeNumericToNumeric(dst.data(), 8, src, plan, kExpandLinearFirst, Spec(kContractMean));
  // The anchors are 10 at row -1, 40 at row 2 and 70 at row 5, a rise of 10 per row, so row 0 gets
  // 20. Nothing follows the last anchor, so rows 6 and 7 stay NA.
  ExpectValues(dst, {20, 30, 40, 50, 60, 70, NA, NA});
  // linearl draws from the previous value up to the anchor at each run's last row.
  MergeNumericToNumeric(dst.data(), 8, src, plan, kExpandLinearLast, Spec(kContractMean));
  // Now the anchors are rows 1, 4 and 7. Row 0 lies before the first one and has no earlier value
  // to draw from.
  ExpectValues(dst, {NA, 10, 20, 30, 40, 50, 60, 70});
}

TEST(MergeNumeric, PreferDestinationFillsOnlyMissingCells) {
  QuarterToMonths f(2);
  f.plan.mode = kMergePreferDestination;
  const double src[] = {5, 8};
  std::vector<double> dst = {1, NA, 3, NA, NA, 6};
  MergeNumericToNumeric(dst.data(), 6, src, f.plan, kExpandRepeatAverage, Spec(kContractMean));
  // Existing values 1, 3 and 6 stay; the holes take the value of their own quarter, 5 or 8.
  ExpectValues(dst, {1, 5, 3, 8, 8, 6});
}

TEST(MergeNumeric, AppendedSourceGroupsTakeConsecutiveRows) {
  const double src[] = {1, 2, 3};
  // The first group matches row 0; the other two exist only in the source.
  const uint8_t table[] = {3, 2, 2};
  // With 10 the unmatched groups go to rows 10 and 11 in step order. With -1 they are dropped and
  // those rows keep their 0.
  for (int append : {10, -1}) {
    std::vector<double> dst(12, 0.0);
    MergePlan plan;
    plan.destination.positions = 1;
    plan.source.positions = 3;
    plan.matchTable = table;
    plan.stepCount = 3;
    plan.appendPosition = append;
    MergeNumericToNumeric(dst.data(), 12, src, plan, kExpandDefault, Spec(kContractMean));
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[10], append < 0 ? 0 : 2);
    EXPECT_EQ(dst[11], append < 0 ? 0 : 3);
  }
}

TEST(MergeNumeric, ExcludedStepsClearOnlyUnderOverwrite) {
  const double src[] = {1, 2};
  // A marked step counts as excluded unless the mode includes marked steps, which is why the
  // second row holds 2 only in the last case.
  const uint8_t table[] = {3 | kStepExcluded, 3 | kStepMarked};
  struct Case {
    int mode;
    std::vector<double> want;
  };
  for (const Case& c : {Case{kMergeOverwrite, {NA, NA}}, Case{kMergeUseSource, {9, 9}},
                        Case{kMergeOverwrite | kMergeIncludeMarked, {NA, 2}}}) {
    std::vector<double> dst = {9, 9};
    MergePlan plan;
    plan.destination.positions = 2;
    plan.source.positions = 2;
    plan.matchTable = table;
    plan.stepCount = 2;
    plan.mode = c.mode;
    MergeNumericToNumeric(dst.data(), 2, src, plan, kExpandDefault, Spec(kContractMean));
    ExpectValues(dst, c.want);
  }
}

TEST(MergeNumeric, ContractionErrorsLeaveNAAndTheErrorPending) {
  ClearError();
  const double src[] = {1, 2};
  const uint8_t srcFlags[] = {0, 1};
  const uint8_t table[] = {3};
  std::vector<double> dst = {9};
  MergePlan plan;
  plan.destination.positions = 1;
  plan.source = {nullptr, srcFlags, 2};
  plan.matchTable = table;
  plan.stepCount = 1;
  MergeNumericToNumeric(dst.data(), 1, src, plan, kExpandDefault, Spec(kContractNone));
  // The old 9 must not survive a failed contraction, so the cell turns NA while the error stays
  // pending for the caller.
  EXPECT_TRUE(std::isnan(dst[0]));
  EXPECT_EQ(ErrorCode(), kErrContractionNotUnique);
  ClearError();
}

class MergeAlpha : public ::testing::Test {
protected:
  // The returned vector points into store, which must outlive it and not be resized. Cells without
  // a text stay empty, and a text as long as the width or longer is cut there without a
  // terminator.
  static StrnVector Cells(std::vector<char>& store, int count, int width, std::initializer_list<const char*> texts) {
    store.assign(static_cast<size_t>(count) * width, '\0');
    int i = 0;
    for (const char* t : texts) std::strncpy(&store[static_cast<size_t>(i++) * width], t, width);
    StrnVector v;
    v.width = width;
    v.count = count;
    v.data = store.data();
    return v;
  }
  static std::string Text(const StrnVector& v, int i) { return std::string(v.At(i).text, v.At(i).Length()); }
};

TEST_F(MergeAlpha, DefaultMethodWritesTheAnchorRowOnly) {
  std::vector<char> s, d;
  const StrnVector src = Cells(s, 1, 8, {"north"});
  StrnVector dst = Cells(d, 3, 4, {"a", "b", "c"});
  const uint8_t dstFlags[] = {0, 0, 1};
  const uint8_t table[] = {3};
  MergePlan plan;
  plan.destination = {nullptr, dstFlags, 3};
  plan.source.positions = 1;
  plan.matchTable = table;
  plan.stepCount = 1;
  // For texts the default is not repetition: only the first row of the run gets the value and the
  // others are emptied, although DefaultExpansionMethod turns the same default into repeat.
  MergeAlphaToAlpha(dst, src, plan, kExpandDefault, Spec(kContractDefault));
  EXPECT_EQ(std::string(dst.At(0).text, dst.At(0).Length()), "nort");  // cut to the cell width
  EXPECT_EQ(Text(dst, 1), "");
  EXPECT_EQ(Text(dst, 2), "");
  // Repeated: every row of the run.
  MergeAlphaToAlpha(dst, src, plan, kExpandRepeatAverage, Spec(kContractDefault));
  EXPECT_EQ(Text(dst, 2), "nort");
}

TEST_F(MergeAlpha, SmoothMethodsWriteNothing) {
  std::vector<char> s, d;
  const StrnVector src = Cells(s, 2, 8, {"x", "y"});
  StrnVector dst = Cells(d, 2, 8, {"a", "b"});
  MergePlan plan;
  plan.destination.positions = 2;
  plan.source.positions = 2;
  plan.mode = kMergeUseSource;
  // A spline has no meaning for texts, so both cells keep their content even though each has a
  // matching source text.
  MergeAlphaToAlpha(dst, src, plan, kExpandCubicLast, Spec(kContractDefault));
  EXPECT_EQ(Text(dst, 0), "a");
  EXPECT_EQ(Text(dst, 1), "b");
}

TEST_F(MergeAlpha, DisallowedTextContractionReportsAndEmpties) {
  ClearError();
  std::vector<char> s, d;
  const StrnVector src = Cells(s, 2, 8, {"x", "y"});
  StrnVector dst = Cells(d, 1, 8, {"a"});
  const uint8_t srcFlags[] = {0, 1};
  const uint8_t table[] = {3};
  MergePlan plan;
  plan.destination.positions = 1;
  plan.source = {nullptr, srcFlags, 2};
  plan.matchTable = table;
  plan.stepCount = 1;
  // The default for texts is "unique": differing texts give an empty cell without an error.
  MergeAlphaToAlpha(dst, src, plan, kExpandDefault, Spec(kContractDefault));
  EXPECT_EQ(Text(dst, 0), "");
  EXPECT_EQ(ErrorCode(), 0);
  // The cell is already empty from the call before, so only the error code tells the two outcomes
  // apart.
  MergeAlphaToAlpha(dst, src, plan, kExpandDefault, Spec(kContractNone));
  EXPECT_EQ(ErrorCode(), kErrContractionNotUnique);
  ClearError();
}

TEST(ListMergedRows, RowsInKeyOrderWithAppendedRows) {
  const int dstIndex[] = {3, 1, 0, 2};
  const uint8_t dstFlags[] = {0, 1, 1, 1};
  // The runs are rows 3 and 1, then 0, then 2. The step with 0 has neither side and adds nothing.
  const uint8_t table[] = {3, 2, 1 | kStepExcluded, 2 | kStepMarked, 3, 0, 2};
  MergePlan plan;
  plan.destination = {dstIndex, dstFlags, 4};
  plan.source.positions = 4;
  plan.matchTable = table;
  plan.stepCount = 7;
  plan.appendPosition = 4;
  std::vector<int> out(8, -1);
  EXPECT_EQ(ListMergedRows(out.data(), plan), 6);
  // Appended groups are numbered from 4 in step order. The excluded step still lists its existing
  // row 0, while the marked source-only step gets no row, so the last group takes 5.
  EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 6), (std::vector<int>{3, 1, 4, 0, 2, 5}));
  plan.mode |= kMergeIncludeMarked;
  EXPECT_EQ(ListMergedRows(out.data(), plan), 7);
  // With marked steps included, the fourth step takes row 5 and moves the last group to 6.
  EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 7), (std::vector<int>{3, 1, 4, 0, 5, 2, 6}));
}

TEST(DefaultExpansionMethod, DefaultMeansRepeat) {
  // Only the default is replaced; any explicit choice, such as the cubic one here, must come back
  // unchanged.
  EXPECT_EQ(DefaultExpansionMethod(kExpandDefault), kExpandRepeatAverage);
  EXPECT_EQ(DefaultExpansionMethod(kExpandCubicFirst), kExpandCubicFirst);
}

}  // namespace
