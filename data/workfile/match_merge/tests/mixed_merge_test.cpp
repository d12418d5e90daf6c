/*
 * Checks merges that change the cell type: texts into numbers, and numbers into texts of a fixed
 * width. Each test packs its texts with Cells, describes the runs of rows in a MergePlan, calls
 * the merge with a small converter and compares the destination. A flag of 1 closes a run, so {0,
 * 1, 0, 1} makes two pairs of rows. The buffer behind the texts belongs to the test and has to
 * outlive the merge.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/workfile/match_merge/match_merge.h"
#include "platform/tabrixcommon/na.h"

namespace {

const double NA = dNA;

// Reads plain decimal texts; anything else is NA.
class DecimalReader final : public IAlphaToNumericConverter {
public:
  bool Convert(double* target, int position, const StrnVector& source, int row) const override {
    const StrnRef t = source.At(row);
    // A text that fills its cell has no terminator, so Length() bounds the copy and the string
    // supplies the '\0' that strtod needs.
    const std::string s(t.text ? t.text : "", t.text ? t.Length() : 0);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole text must parse: "4x" stops at the x and becomes NA. An empty text needs its own
    // test, because there end already points at the terminator and v is 0.
    target[position] = (s.empty() || *end != '\0') ? NA : v;
    return true;
  }
};

// Writes numbers with %g; NA as an empty cell.
class DecimalWriter final : public INumericToAlphaConverter {
public:
  bool Convert(StrnVector& target, int position, const double* source, int row) const override {
    char buffer[64] = "";
    if (!std::isnan(source[row])) std::snprintf(buffer, sizeof buffer, "%g", source[row]);
    StrnRef::AssignText(target.Slot(position), target.width, buffer);
    return true;
  }
};

// The returned vector points into store, so store must outlive it and keep its size.
StrnVector Cells(std::vector<char>& store, int width, std::initializer_list<const char*> texts) {
  store.assign(texts.size() * width, '\0');
  int i = 0;
  // strncpy pads a short text with zeros and writes no terminator when the text fills the width.
  for (const char* t : texts) std::strncpy(&store[static_cast<size_t>(i++) * width], t, width);
  StrnVector v;
  v.width = width;
  v.count = static_cast<int>(texts.size());
  v.data = store.data();
  return v;
}

ContractSpec Spec(int method) {
  ContractSpec s;
  s.method = method;
  s.naHandling = kContractNASkip;
  return s;
}

TEST(MergeAlphaToNumeric, GroupsAreConvertedThenContracted) {
  std::vector<char> store;
  const StrnVector src = Cells(store, 8, {"1.5", "2.5", "x", "4"});
  const uint8_t srcFlags[] = {0, 1, 0, 1};
  const uint8_t table[] = {3, 3};
  MergePlan plan;
  plan.destination.positions = 2;
  plan.source = {nullptr, srcFlags, 4};
  plan.matchTable = table;
  plan.stepCount = 2;
  std::vector<double> dst(2, 0.0);
  MergeAlphaToNumeric(dst.data(), 2, src, plan, kExpandDefault, Spec(kContractSum), DecimalReader());
  EXPECT_DOUBLE_EQ(dst[0], 4.0);
  EXPECT_DOUBLE_EQ(dst[1], 4.0);  // the unreadable text is a missing value, skipped
}

TEST(MergeAlphaToNumeric, CubicSplineOverConvertedTexts) {
  // Four quarters of texts into twelve months with "cubicl": the exact values at the quarter ends
  // and the straight line through collinear knots in between.
  std::vector<char> store;
  const StrnVector src = Cells(store, 4, {"3", "6", "9", "12"});
  std::vector<uint8_t> monthFlags(12, 0), table(4, 3);
  // The flags land on rows 2, 5, 8 and 11. With row m at x = m + 1 the knots are (3, 3), (6, 6),
  // (9, 9) and (12, 12).
  for (int q = 0; q < 4; ++q) monthFlags[3 * q + 2] = 1;
  MergePlan plan;
  plan.destination = {nullptr, monthFlags.data(), 12};
  plan.source.positions = 4;
  plan.matchTable = table.data();
  plan.stepCount = 4;
  std::vector<double> dst(12, 0.0);
  MergeAlphaToNumeric(dst.data(), 12, src, plan, kExpandCubicLast, Spec(kContractDefault), DecimalReader());
  EXPECT_TRUE(std::isnan(dst[0]) && std::isnan(dst[1]));
  for (int m = 2; m < 12; ++m) EXPECT_NEAR(dst[m], m + 1.0, 1e-12) << "month " << m;
}

TEST(MergeNumericToAlpha, NumbersBecomeTextsOfTheDestinationWidth) {
  const double src[] = {12.5, 7, 7};
  const uint8_t srcFlags[] = {1, 0, 1};
  const uint8_t table[] = {3, 3};
  std::vector<char> store;
  StrnVector dst = Cells(store, 3, {"a", "b"});
  MergePlan plan;
  plan.destination.positions = 2;
  plan.source = {nullptr, srcFlags, 3};
  plan.matchTable = table;
  plan.stepCount = 2;
  MergeNumericToAlpha(dst, src, plan, kExpandDefault, Spec(kContractDefault), DecimalWriter());
  EXPECT_EQ(std::string(dst.At(0).text, dst.At(0).Length()), "12.");  // cut to three bytes
  EXPECT_EQ(std::string(dst.At(1).text, dst.At(1).Length()), "7");    // "unique" of 7, 7
  // The cubic methods leave a text destination alone.
  MergeNumericToAlpha(dst, src, plan, kExpandCubicFirst, Spec(kContractDefault), DecimalWriter());
  EXPECT_EQ(std::string(dst.At(1).text, dst.At(1).Length()), "7");
}

}  // namespace
