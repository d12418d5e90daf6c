// String vectors: range checks, the FILL and RESIZE procedures, and concatenation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/page.h"

namespace {

// Checks string vectors on their own and against alpha series on a page of six observations. A
// test builds a vector from literal texts, runs one operation, then compares the whole contents as
// a list of strings and the outcome as an error code. The error state lives outside the fixture,
// so it is cleared around every test and again between expected failures within one. Operations
// that create a vector hand it to the caller, and the tests hold such results in a unique_ptr.
class AlphaVector : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }

  static std::vector<std::string> Texts(const vecAlpha& v) {
    std::vector<std::string> out;
    for (int i = 0; i < v.Count(); ++i) out.push_back(v.GetString(i).str());
    return out;
  }
  static vecAlpha Filled(std::vector<std::string> texts) {
    vecAlpha v(static_cast<int>(texts.size()), 1);
    for (size_t i = 0; i < texts.size(); ++i) v.SetString(static_cast<int>(i), vstring(texts[i]));
    return v;
  }
};

TEST_F(AlphaVector, ElementsWidenAndEmptyRowsCount) {
  vecAlpha v(3, 1);
  v.SetString(1, vstring("a longer text"));
  EXPECT_EQ(Texts(v), (std::vector<std::string>{"", "a longer text", ""}));
  EXPECT_EQ(v.CountNonEmpty(), 1);
  EXPECT_EQ(v.CountEmpty(), 2);
  EXPECT_EQ(v.Rows(), 3);
  EXPECT_EQ(v.Cols(), 1);
  EXPECT_FALSE(v.IsNumeric());
}

TEST_F(AlphaVector, OutOfRangeIndicesReportError132) {
  vecAlpha v(2, 4);
  EXPECT_TRUE(v.CheckIndex(0, 1, true));
  // The last argument decides whether a refusal is reported: with false the call only returns
  // false, and the error code stays 0. On the same 2 by 4 vector (0, 1) is accepted and (1, 0)
  // refused, so the two positions are not interchangeable.
  EXPECT_FALSE(v.CheckIndex(1, 0, false));
  EXPECT_EQ(ErrorCode(), 0);
  // Rows count from zero here, so -1 and 2 are the nearest values outside 0..1. Clearing after
  // each keeps the second check from passing on the first one's code.
  for (int row : {-1, 2}) {
    EXPECT_FALSE(v.CheckRow(row, true));
    EXPECT_EQ(ErrorCode(), kErrInvalidIndex);
    ClearError();
  }
  EXPECT_FALSE(v.CheckIndex(1, 0, true));
  EXPECT_EQ(ErrorCode(), kErrInvalidIndex);
}

TEST_F(AlphaVector, FillCases) {
  struct Case {
    int rows;
    std::vector<std::string> options;
    const char* text;
    std::vector<std::string> expected;
    int error;
  };
  // Every vector starts as all "x", so an "x" in the expected list marks a row FILL did not write.
  // With "L" two words cycle over five rows; without it rows 2 and 3 stay. "O=2" counts from one
  // and skips only row 0. An empty text blanks all rows. Offsets outside the vector and offsets
  // that are no whole number give different errors, and neither changes a row.
  const Case cases[] = {
      {5, {"L"}, "a b", {"a", "b", "a", "b", "a"}, 0},
      {4, {}, "a b", {"a", "b", "x", "x"}, 0},
      {3, {"O=2"}, "\"p q\" r", {"x", "p q", "r"}, 0},
      {3, {}, "", {"", "", ""}, 0},
      {2, {"O=3"}, "a", {"x", "x"}, kErrBadIndex},
      {2, {"O=0"}, "a", {"x", "x"}, kErrBadIndex},
      {2, {"O="}, "a", {"x", "x"}, kErrBadRow},
      {2, {"o=1.5"}, "a", {"x", "x"}, kErrBadRow},
  };
  for (const Case& c : cases) {
    ClearError();
    vecAlpha v = Filled(std::vector<std::string>(static_cast<size_t>(c.rows), "x"));
    CommandOptions options;
    // The bad offsets pass this step, because the option table accepts the word; their errors come
    // from Fill itself.
    ASSERT_TRUE(options.Fill(c.options, vecAlpha::kFillOptions, "FILL"));
    v.Fill(options, vstring(c.text));
    EXPECT_EQ(ErrorCode(), c.error) << c.text;
    EXPECT_EQ(Texts(v), c.expected) << c.text;
  }
  // Words FILL does not read: "loop" is no option of an alpha vector.
  for (const char* word : {"loop", "b=r", "s"}) {
    ClearError();
    vecAlpha v = Filled({"x"});
    // This takes the route of a typed command: name to code, then the object method with its raw
    // option words. The untouched "x" shows that a refused option stops the fill.
    int code = v.ViewCodeByName(vstring("fill"));
    run_object_method(v, code, "FILL", {word}, vstring("a"));
    EXPECT_EQ(ErrorCode(), kErrUnknownOption) << word;
    EXPECT_EQ(Texts(v), std::vector<std::string>{"x"}) << word;
  }
  ClearError();
}

TEST_F(AlphaVector, ResizeKeepsLeadingRowsAndRefusesBadCounts) {
  vecAlpha v = Filled({"a", "b", "c"});
  EXPECT_TRUE(v.ResizeRows(5));
  EXPECT_EQ(Texts(v), (std::vector<std::string>{"a", "b", "c", "", ""}));
  v.ResizeCommand(vstring("2"));
  EXPECT_EQ(Texts(v), (std::vector<std::string>{"a", "b"}));
  v.ResizeCommand(vstring("0"));
  EXPECT_EQ(v.Count(), 0);
  // Zero was accepted above and left no rows, so the refusal starts below zero. A word that is no
  // number gets the same code, while an empty text has its own.
  for (const char* bad : {"-1", "two"}) {
    ClearError();
    v.ResizeCommand(vstring(bad));
    EXPECT_EQ(ErrorCode(), kErrNonPositiveDimension) << bad;
  }
  ClearError();
  v.ResizeCommand(vstring(""));
  EXPECT_EQ(ErrorCode(), kErrEmptyRangeSpec);
}

TEST_F(AlphaVector, ConcatenationIsElementWise) {
  const vecAlpha left = Filled({"a", "bb"});
  const vecAlpha right = Filled({"1", "22"});
  std::unique_ptr<vecAlpha> joined(left.Concat(right, nullptr));
  ASSERT_TRUE(joined);
  EXPECT_EQ(Texts(*joined), (std::vector<std::string>{"a1", "bb22"}));
  std::unique_ptr<vecAlpha> suffixed(left.ConcatText(vstring("!"), nullptr));
  EXPECT_EQ(Texts(*suffixed), (std::vector<std::string>{"a!", "bb!"}));
  std::unique_ptr<vecAlpha> prefixed(ConcatTextFirst(vstring("<"), left, nullptr));
  EXPECT_EQ(Texts(*prefixed), (std::vector<std::string>{"<a", "<bb"}));
  const vecAlpha three = Filled({"a", "b", "c"});
  // Two rows against three: the result is null and the reason is in the error state, so there is
  // nothing to release.
  EXPECT_EQ(left.Concat(three, nullptr), nullptr);
  EXPECT_EQ(ErrorCode(), kErrMismatchedSize);
}

TEST_F(AlphaVector, FillAllAndCopies) {
  vecAlpha v(3, 1);
  v.FillAll(vstring("same"));
  EXPECT_EQ(Texts(v), (std::vector<std::string>{"same", "same", "same"}));
  std::unique_ptr<nobject> copy(v.Copy());
  // Copy returns the base type. The unique_ptr keeps ownership and c only borrows from it.
  auto* c = dynamic_cast<vecAlpha*>(copy.get());
  ASSERT_TRUE(c);
  EXPECT_EQ(Texts(*c), Texts(v));
}

TEST_F(AlphaVector, RowMembersSelectAndDropRows) {
  vecAlpha v = Filled({"a", "b", "c"});
  v.SetRowLabels("x y \"z z\"");
  MemberResult result;
  // Row numbers count from one and come back in the order asked: 3 gives "c", 1 gives "a". Within
  // a list, 9 lies past the three rows and yields an empty row, not an error.
  v.GetAttribute(result, vstring("@ROW"), vstring("3,1,9"), 1683);
  ASSERT_EQ(ErrorCode(), 0);
  auto* picked = dynamic_cast<vecAlpha*>(result.value.get());
  ASSERT_TRUE(picked);
  EXPECT_EQ(Texts(*picked), (std::vector<std::string>{"c", "a", ""}));

  // Naming row 2 twice drops it once. Labels move with their rows, so the old third label now sits
  // at zero-based row 1.
  v.GetAttribute(result, vstring("@DROPROW"), vstring("2,2"), 1686);
  auto* rest = dynamic_cast<vecAlpha*>(result.value.get());
  ASSERT_TRUE(rest);
  EXPECT_EQ(Texts(*rest), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(rest->RowLabel(1, false).str(), "z z");

  // A label works in place of a number: "x" names the first row.
  v.GetAttribute(result, vstring("@DROPROW"), vstring("x"), 1686);
  ASSERT_TRUE(result.value);
  EXPECT_EQ(Texts(*dynamic_cast<vecAlpha*>(result.value.get())), (std::vector<std::string>{"b", "c"}));

  // A single number past the end is an error, unlike the 9 in the list above, and so is zero
  // within a list. The result still held a vector from the step before, so a failing call must
  // empty it.
  for (const char* bad : {"4", "0,1"}) {
    ClearError();
    v.GetAttribute(result, vstring("@ROW"), vstring(bad), 1683);
    EXPECT_EQ(ErrorCode(), kErrIndexRange) << bad;
    EXPECT_FALSE(result.value) << bad;
  }
  ClearError();
  // Dropping is stricter than selecting: 4 is refused even inside a list.
  v.GetAttribute(result, vstring("@DROPROW"), vstring("1,4"), 1686);
  EXPECT_EQ(ErrorCode(), kErrIndexRange);
}

class AlphaVectorSeries : public AlphaVector {
protected:
  void SetUp() override {
    AlphaVector::SetUp();
    page.InitializeUndated(6);
  }
  static std::vector<std::string> Observations(const seriesAlpha& a) {
    std::vector<std::string> out;
    for (int i = 0; i < a.Count(); ++i) out.push_back(a.GetText(i).str());
    return out;
  }
  workfile page;
};

TEST_F(AlphaVectorSeries, RowsFillTheSampleAndTheRestKeepTheirTexts) {
  const vecAlpha v = Filled({"a", "b", "c", "d"});
  seriesAlpha target(page, 4);
  // Known old texts make the positions that the four rows do not reach visible.
  for (int i = 0; i < 6; ++i) target.Set(i, vstring("old"), false);
  sample six(&page);
  ASSERT_EQ(v.ToAlphaSeries(six, 0, &target), &target);
  EXPECT_EQ(Observations(target), (std::vector<std::string>{"a", "b", "c", "d", "old", "old"}));

  sample three(&page);
  // Sample ranges are zero-based and include both ends, so this holds three observations. Fewer
  // rows than observations is allowed, as above, but four rows for three observations is refused.
  three.SetRange(1, 3);
  EXPECT_EQ(v.ToAlphaSeries(three, 0, &target), nullptr);
  EXPECT_EQ(ErrorCode(), kErrNotSampleLength);
  ClearError();
  EXPECT_EQ(v.ToAlphaSeries(six, 1, &target), nullptr);
  EXPECT_EQ(ErrorCode(), kErrLagInConversion);
}

TEST_F(AlphaVectorSeries, SeriesTextsOfTheSampleBecomeRows) {
  seriesAlpha source(page, 4);
  const char* texts[] = {"p", "", "q", "r", "", "s"};
  for (int i = 0; i < 6; ++i) source.Set(i, vstring(texts[i]), false);
  sample middle(&page);
  // Observations 1 to 4 read "", "q", "r", "". Empty texts are skipped, which leaves two rows.
  middle.SetRange(1, 4);
  std::unique_ptr<vecAlpha> v(vecAlpha::FromAlphaSeries(source, middle, 0));
  ASSERT_TRUE(v);
  EXPECT_EQ(Texts(*v), (std::vector<std::string>{"q", "r"}));
  // A lag of one reads the next observation; the last one steps off the page.
  sample all(&page);
  // Observations 0 to 5 read 1 to 6. Of these 1 and 4 are empty and 6 does not exist, so 2, 3 and
  // 5 remain.
  std::unique_ptr<vecAlpha> led(vecAlpha::FromAlphaSeries(source, all, 1));
  ASSERT_TRUE(led);
  EXPECT_EQ(Texts(*led), (std::vector<std::string>{"q", "r", "s"}));
  sample gap(&page);
  // Observation 4 is empty, so no row is left; that gives null and an error, not a vector of
  // length zero.
  gap.SetRange(4, 4);
  EXPECT_EQ(vecAlpha::FromAlphaSeries(source, gap, 0), nullptr);
  EXPECT_EQ(ErrorCode(), kErrTooFewObservations);
}

}  // namespace
