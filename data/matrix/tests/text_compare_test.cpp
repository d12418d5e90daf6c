// Element-wise comparisons of string vectors and the empty-text flags of string vectors and
// alpha series.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_arithmetic.h"
#include "data/matrix/text_compare.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/page.h"

namespace {

class TextCompare : public ::testing::Test {
protected:
  // The error state outlives a single test, and the test of different lengths leaves 127 behind,
  // so it is cleared on both sides.
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  static std::unique_ptr<vecAlpha> texts(const std::vector<const char*>& items) {
    auto v = std::make_unique<vecAlpha>(static_cast<int>(items.size()), 1);
    for (size_t i = 0; i < items.size(); ++i) v->SetString(static_cast<int>(i), vstring(items[i]));
    return v;
  }
  // Takes over the new Vector: its elements are copied out and it is deleted, so the pointer must
  // not be used afterwards.
  static std::vector<double> values(const Vector* v) {
    EXPECT_NE(v, nullptr);
    std::vector<double> out(v->begin(), v->end());
    delete v;
    return out;
  }
};

// Two NAs at the same position count as equal, and an NA never matches a number; a plain == on the
// vectors would not promise that.
bool same(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (IsNA(a[i]) != IsNA(b[i]) || (!IsNA(a[i]) && a[i] != b[i])) return false;
  return true;
}

TEST_F(TextCompare, ElementAnswersByOperator) {
  const auto left = texts({"apple", "", "pear", "kiwi"});
  const auto right = texts({"apple", "", "fig", "plum"});
  struct Case {
    int id;
    std::vector<double> expected;
  };
  // The four columns are an equal pair, two empty texts, pear against fig, and kiwi against plum.
  // For the empty pair kCmpEq gives NA but kCmpLE gives 1, because the orderings do not treat
  // empty texts apart.
  const Case cases[] = {
      {kCmpEq, {1, dNA, 0, 0}},  // an empty text on either side is NA
      {kCmpNe, {0, dNA, 1, 1}},
      {kCmpEqNA, {1, 1, 0, 0}},  // empty equals empty
      {kCmpNeNA, {0, 0, 1, 1}},
      {kCmpGT, {0, 0, 1, 0}},
      {kCmpLE, {1, 1, 0, 1}},
      {kCmpIsNA, {0, 1, 0, 0}},  // right is not looked at
      {kCmpNotNA, {1, 0, 1, 1}},
      {kCmpNot, {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(same(values(svector_compare(*left, right.get(), c.id)), c.expected)) << c.id;
    EXPECT_EQ(ErrorCode(), 0) << c.id;
  }
  // Equality is case-sensitive.
  EXPECT_TRUE(same(values(svector_compare(*texts({"Kiwi"}), texts({"kiwi"}).get(), kCmpEq)), {0}));
}

TEST_F(TextCompare, PositionIdsGiveZeroBasedPositions) {
  const auto left = texts({"a", "b", "", "a"});
  const auto right = texts({"a", "c", "x", "a"});
  // A hit (1 or NA) gives the position, a miss -1.
  EXPECT_TRUE(same(values(svector_compare(*left, right.get(), kFnIEEQ)), {0, -1, 2, 3}));
  // The third pair, an empty text against x, is NA under kFnIEEQ and so gave position 2. Here it
  // is a plain 0 and gives -1.
  EXPECT_TRUE(same(values(svector_compare(*left, right.get(), kFnIEEQNA)), {0, -1, -1, 3}));
  EXPECT_TRUE(same(values(svector_compare(*left, right.get(), kFnIENEQNA)), {-1, 1, 2, -1}));
  // A null right is allowed because the emptiness ids read left alone.
  EXPECT_TRUE(same(values(svector_compare(*left, nullptr, kFnIEISNA)), {-1, -1, 2, -1}));
  EXPECT_TRUE(same(values(svector_compare(*left, nullptr, kFnIENISNA)), {0, 1, -1, 3}));
}

TEST_F(TextCompare, DifferentLengthsAreAnErrorButEveryElementIsAnswered) {
  const auto left = texts({"a", "b", "c"});
  const auto right = texts({"a", "b"});
  // The third element has no partner and is compared with an empty text, so c gives 0 while the
  // first two still give 1.
  std::vector<double> got = values(svector_compare(*left, right.get(), kCmpEqNA));
  EXPECT_EQ(ErrorCode(), 127);
  EXPECT_TRUE(same(got, {1, 1, 0}));
}

TEST_F(TextCompare, EmptyFlagsOfVectorsAndAlphaSeries) {
  const auto v = texts({"", "x", ""});
  EXPECT_TRUE(same(values(svector_empty_flags(*v, 1564)), {1, 0, 1}));  // @EISNA
  EXPECT_TRUE(same(values(svector_empty_flags(*v, 1573)), {0, 1, 0}));  // @ENISNA
  EXPECT_TRUE(same(values(svector_empty_flags(*v, kCmpIsEmpty)), {1, 0, 1}));
  // An id that is no emptiness test gives zeros, not an error.
  EXPECT_TRUE(same(values(svector_empty_flags(*v, kCmpGT)), {0, 0, 0}));
  workfile page;
  page.InitializeUndated(4);
  seriesAlpha alpha(page, 8);
  alpha.SetText(1, vstring("y"));
  // Only observation 1 was given a text; the other three read as empty.
  EXPECT_TRUE(same(values(svector_empty_flags(alpha, 1564)), {1, 0, 1, 1}));
  // A plain object is neither a string vector nor an alpha series, so the answer is null.
  const object other;
  EXPECT_EQ(svector_empty_flags(other, 1564), nullptr);
}

}  // namespace
