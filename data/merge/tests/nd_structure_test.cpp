// N-dimensional structures: strides, cursors, labels of every labeller kind, dimensions built
// from series, cell selection and cell statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "data/merge/nd_structure.h"
#include "data/merge/tests/import_test_pages.h"

namespace {

using namespace import_test;

// Tests how cells of several dimensions are laid out, walked, labelled and summed up. An
// NdStructure holds sizes and strides, an NdCursor steps through its cells, and labellers turn a
// category number into text through a caller's buffer, which this helper and the next wrap into
// strings. NdCategorisation brings these together: series are added as dimensions first, and then
// its cells can be labelled, selected or given statistics.
std::string Category(const DimLabelInfo& l, int c, int flags = 0) {
  char buffer[64];
  l.CategoryText(buffer, sizeof buffer, c, flags);
  return buffer;
}

std::string Full(const DimLabelInfo& l, int c, int flags = 0) {
  char buffer[64];
  l.FullLabel(buffer, sizeof buffer, c, flags);
  return buffer;
}

TEST(NdStructure, StridesOfAddedDimensions) {
  NdStructure s;
  EXPECT_EQ(s.Dimensions(), 0);
  EXPECT_EQ(s.CellCount(), 1);
  ASSERT_TRUE(s.AddDimension(3, 0, nullptr));
  ASSERT_TRUE(s.AddDimension(4, 0, nullptr));
  // A stride is the product of the sizes before it, so the first dimension moves fastest, and the
  // entry past the last dimension is the cell count: 3 * 4 = 12.
  EXPECT_EQ(s.Stride(0), 1);
  EXPECT_EQ(s.Stride(1), 3);
  EXPECT_EQ(s.Stride(2), 12);
  NdStructure copy(s);
  // Adding in front shifts the other dimensions and rebuilds the strides: sizes 2, 3, 4 give 1, 2,
  // 6, 24.
  ASSERT_TRUE(s.AddDimension(2, kDimFirst, nullptr));
  EXPECT_EQ((std::vector<int>{s.Size(0), s.Size(1), s.Size(2)}), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ((std::vector<int>{s.Stride(0), s.Stride(1), s.Stride(2), s.Stride(3)}), (std::vector<int>{1, 2, 6, 24}));
  EXPECT_EQ(copy.Dimensions(), 2) << "a copy keeps its own shape";
  EXPECT_EQ(copy.Stride(2), 12);

  // 50000 * 50000 is 2.5 billion, more than a 32-bit int can hold. The dimension is refused and
  // the structure stays as it was.
  NdStructure big({50000});
  EXPECT_FALSE(big.AddDimension(50000, 0, nullptr));
  EXPECT_EQ(big.Dimensions(), 1);
  EXPECT_EQ(big.CellCount(), 50000);
  EXPECT_FALSE(big.AddDimension(0, 0, nullptr));
}

TEST(NdStructure, SubStructuresAndPermutations) {
  NdStructure s({2, 3, 4});
  // The strides of s are 1, 2 and 6. Fixing the middle dimension at its last index, 2, gives the
  // base offset 2 * 2, and the two left keep their strides of 1 and 6 in the parent.
  NdStructure fixedLast = NdStructure::Masked(s, {false, true, false});
  EXPECT_EQ(fixedLast.Dimensions(), 2);
  EXPECT_EQ(fixedLast.BaseOffset(), 2 * 2);
  EXPECT_EQ(fixedLast.CellCount(), 8);
  EXPECT_EQ(fixedLast.Stride(1), 6);
  EXPECT_EQ(fixedLast.Stride(2), 24);
  // Here -1 leaves a dimension free, and the other entries are the indexes to hold.
  NdStructure fixed = NdStructure::Fixed(s, {-1, 1, 3});
  EXPECT_EQ(fixed.BaseOffset(), 1 * 2 + 3 * 6);
  EXPECT_EQ(fixed.Dimensions(), 1);
  EXPECT_EQ(fixed.Stride(1), 2);

  NdStructure p;
  // Without the flag, new dimension i is old dimension order[i], so sizes 2, 3, 4 become 4, 2, 3.
  // With it the order is read the other way: old dimension i moves to place order[i], giving 3, 4,
  // 2. Strides move along with their sizes.
  s.Permuted(p, {2, 0, 1}, false);
  EXPECT_EQ((std::vector<int>{p.Size(0), p.Size(1), p.Size(2)}), (std::vector<int>{4, 2, 3}));
  EXPECT_EQ((std::vector<int>{p.Stride(0), p.Stride(1), p.Stride(2)}), (std::vector<int>{6, 1, 2}));
  s.Permuted(p, {2, 0, 1}, true);
  EXPECT_EQ((std::vector<int>{p.Size(0), p.Size(1), p.Size(2)}), (std::vector<int>{3, 4, 2}));
}

TEST(NdStructure, CursorWalksOffsetsInOrder) {
  NdStructure s({2, 3});
  NdCursor c(s);
  // The first offset is stored before the loop because Advance moves first, and returns false once
  // it wraps.
  std::vector<int> seen{c.Offset()};
  while (c.Advance()) seen.push_back(c.Offset());
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(c.Offset(), 0) << "wrapped back to the start";
  // Dimension 1 is held to indexes 1 to 2, which leaves 2 * 2 cells starting at offset 2. The
  // masked walk then moves that dimension alone, by its stride of 2.
  NdCursor limited(s, 1, 1, 2);
  EXPECT_EQ(limited.Offset(), 2);
  EXPECT_EQ(limited.CellCount(), 4);
  std::vector<int> masked{limited.Offset()};
  while (limited.AdvanceMasked({0, 1}, true)) masked.push_back(limited.Offset());
  EXPECT_EQ(masked, (std::vector<int>{2, 4}));
}

// A quantile labeller with no series behind it.
class Quantiles final : public QuantileDimLabels {
public:
  using QuantileDimLabels::QuantileDimLabels;
  int Name(char* buffer, int length, int) const override { return put_label(buffer, length, "INCOME"); }
};
class Ranges final : public RangeDimLabels {
public:
  using RangeDimLabels::RangeDimLabels;
  int Name(char* buffer, int length, int) const override { return put_label(buffer, length, "AGE"); }
};

TEST(NdLabels, QuantileAndRangeTexts) {
  // Four quantiles plus NA and All make six categories. Counting backwards turns the quantiles
  // round but leaves NA and All at the end.
  const Quantiles forward(4, kDimKeepNA | kDimHasAll);
  const Quantiles backward(4, kDimKeepNA | kDimHasAll | kDimBackwards);
  const Quantiles naFirst(2, kDimKeepNA | kDimNAFirst);
  std::vector<std::string> f, b;
  for (int c = 0; c < 6; ++c) f.push_back(Category(forward, c)), b.push_back(Category(backward, c));
  EXPECT_EQ(f, (std::vector<std::string>{"Q1", "Q2", "Q3", "Q4", "NA", "All"}));
  EXPECT_EQ(b, (std::vector<std::string>{"Q4", "Q3", "Q2", "Q1", "NA", "All"}));
  EXPECT_EQ(Category(naFirst, 0), "NA");
  EXPECT_EQ(Category(naFirst, 1), "Q1");
  EXPECT_EQ(Full(forward, 1), "INCOME Q2");
  char small[8];
  forward.CategoryText(small, sizeof small, 0, 0);
  EXPECT_STREQ(small, "") << "quantile texts need room for ten characters";

  // Two cut points make three ranges, closed off by the outer limits. The bracket style is the
  // same for all of them, infinite ends included.
  const Ranges closedLeft({10, 20}, -INFINITY, INFINITY, 0);
  const Ranges openLeft({10, 20}, -INFINITY, INFINITY, kDimLeftOpen);
  const Ranges bounded({10, 20}, 0, 30, kDimBackwards | kDimHasAll);
  EXPECT_EQ(Category(closedLeft, 0), "[-Inf,10)");
  EXPECT_EQ(Category(closedLeft, 1), "[10,20)");
  EXPECT_EQ(Category(closedLeft, 2), "[20,+Inf)");
  EXPECT_EQ(Category(openLeft, 0), "(-Inf,10]");
  EXPECT_EQ(Category(openLeft, 2), "(20,+Inf]");
  EXPECT_EQ(Category(bounded, 0), "[20,30)");
  EXPECT_EQ(Category(bounded, 2), "[0,10)");
  EXPECT_EQ(Category(bounded, 3), "All");
  EXPECT_EQ(Full(closedLeft, 1), "AGE [10,20)");
}

TEST(NdLabels, TextCase) {
  struct Case {
    const char* in;
    int mode;
    const char* out;
  };
  // Mode 4 starts a new word after a digit as well as after a blank, so x2y becomes X2Y.
  const Case cases[] = {{"gdp of uk", 1, "GDP OF UK"}, {"GDP Of UK", 2, "gdp of uk"},
                        {"gDP oF uK", 4, "Gdp Of Uk"}, {"gDP oF uK", 8, "GDP OF UK"}, {"x2y", 4, "X2Y"}};
  for (const Case& c : cases) {
    std::string t = c.in;
    apply_text_case(t.data(), static_cast<int>(t.size()), c.mode);
    EXPECT_EQ(t, c.out) << c.in << " " << c.mode;
  }
}

class NdSeries : public ImportFixture {};

// The labels of a distinct-values dimension built from a series' values.
std::vector<std::string> DistinctLabels(workfile& page, series& s, int flags, int* size = nullptr) {
  NdCategorisation cat(page.ObsCount());
  std::vector<int> obs;
  for (int i = 0; i < page.ObsCount(); ++i) obs.push_back(i);
  EXPECT_TRUE(cat.AddDistinctValues(s, 0, obs, nullptr, 1000, flags));
  if (size) *size = cat.Size(0);
  std::vector<std::string> out;
  for (int c = 0; c < cat.Size(0); ++c) {
    char buffer[64];
    cat.CategoryLabel(buffer, sizeof buffer, 0, c, 0, 0);
    out.push_back(buffer);
  }
  return out;
}

TEST_F(NdSeries, DistinctValueTexts) {
  auto page = undated_page(3);
  series* a = numeric(*page, "A", {2.25, 1.5, 3});
  series* b = numeric(*page, "B", {3, 1, 2});
  series* c = numeric(*page, "C", {1.23456789012, 2, 3});
  // Labels come in ascending order and share the decimals that the values need: 2.25 makes 1.5
  // read 1.50. For C, with its eleven decimals, the label is the series' own display text without
  // leading blanks.
  EXPECT_EQ(DistinctLabels(*page, *a, 0), (std::vector<std::string>{"1.50", "2.25", "3.00"}));
  EXPECT_EQ(DistinctLabels(*page, *b, 0), (std::vector<std::string>{"1", "2", "3"}));
  const std::vector<std::string> own = DistinctLabels(*page, *c, 0);
  EXPECT_EQ(own[1], c->DisplayText(1).str().substr(c->DisplayText(1).str().find_first_not_of(' ')));
  int size = 0;
  const std::vector<std::string> withNA = DistinctLabels(*page, *b, kDimKeepNA | kDimHasAll, &size);
  // Three values plus NA and All; the NA category is there although B has no NA.
  EXPECT_EQ(size, 5);
  EXPECT_EQ(withNA, (std::vector<std::string>{"1", "2", "3", "NA", "All"}));
}

TEST_F(NdSeries, FullAndCellLabels) {
  auto page = undated_page(4);
  series* x = numeric(*page, "X", {1, 1, 3, 3});
  series* income = numeric(*page, "INCOME", {10, 20, 30, 40});
  seriesAlpha* sex = alpha(*page, "SEX", {"m", "f", "m", "f"});
  NdCategorisation cat(4);
  std::vector<int> obs{0, 1, 2, 3};
  ASSERT_TRUE(cat.AddDistinctValues(*x, 0, obs, nullptr, 100, 0));
  // The list of observations is filled again before each dimension, so nothing rests on what the
  // previous call left in it.
  obs = {0, 1, 2, 3};
  ASSERT_TRUE(cat.AddQuantileBins(*income, 0, obs, nullptr, 2, kDimNoNAGroup));
  obs = {0, 1, 2, 3};
  ASSERT_TRUE(cat.AddDistinctValues(*sex, 0, obs, nullptr, 100, 0));
  EXPECT_EQ(Full(*cat.Labeller(0), 1), "X=3");
  EXPECT_EQ(Full(*cat.Labeller(2), 0), "f") << "an alpha series shows its text alone";
  EXPECT_EQ(Full(*cat.Labeller(2), 0, kDimShowName), "SEX=f");
  NdCursor cursor(cat);
  cursor.Advance();  // X=3, INCOME Q1
  cursor.Advance();  // X=1, INCOME Q2
  char buffer[80];
  // The mask keeps X and INCOME and leaves SEX out of the label.
  cat.CellLabelMasked(buffer, sizeof buffer, cursor, {1, 1, 0}, true, 0, 0);
  EXPECT_STREQ(buffer, "X=1, INCOME Q2");
  cat.CellLabelMasked(buffer, sizeof buffer, cursor, {1, 1, 0}, true, kDimCellsBlank, 0);
  EXPECT_STREQ(buffer, "X=1 INCOME Q2");
  cat.CellLabelMasked(buffer, sizeof buffer, cursor, {1, 1, 0}, true, kDimCellsLastFirst, 0);
  EXPECT_STREQ(buffer, "INCOME Q2, X=1");
  // With true the count covers the marked dimensions, 2 * 2; with false it covers the unmarked
  // one, 2.
  EXPECT_EQ(cat.CellCountMasked({1, 1, 0}, true), 4);
  EXPECT_EQ(cat.CellCountMasked({1, 1, 0}, false), 2);
  EXPECT_FALSE(cat.AddQuantileBins(*sex, 0, obs, nullptr, 2, 0));
  EXPECT_EQ(ErrorCode(), kErrAlphaBinned);
  ClearError();
}

TEST_F(NdSeries, SelectCellAndCellStatistics) {
  auto page = undated_page(5);
  series* x = numeric(*page, "X", {1, 2, 1, 2, 1});
  series* y = numeric(*page, "Y", {1, 1, 2, 2, 2});
  series* v = numeric(*page, "V", {10, 20, 30, 40, 50});
  NdCategorisation cat(5);
  std::vector<int> obs{0, 1, 2, 3, 4};
  ASSERT_TRUE(cat.AddDistinctValues(*x, 0, obs, nullptr, 100, kDimHasAll));
  obs = {0, 1, 2, 3, 4};
  ASSERT_TRUE(cat.AddDistinctValues(*y, 0, obs, nullptr, 100, 0));
  ASSERT_EQ(cat.Size(0), 3);
  ASSERT_EQ(cat.Size(1), 2);
  // X at All, Y = its second category (the value 2).
  NdCursor cursor(cat);
  while (!(cursor.Current(0) == 2 && cursor.Current(1) == 1)) ASSERT_TRUE(cursor.Advance());
  EXPECT_TRUE(cat.IsTotalCell(cursor));
  std::vector<int> chosen;
  const std::vector<int> all{0, 1, 2, 3, 4};
  // All puts no limit on X, so Y = 2 alone decides and picks rows 2, 3 and 4.
  cat.SelectCellObservations(chosen, all, cursor);
  EXPECT_EQ(chosen, (std::vector<int>{2, 3, 4}));

  std::vector<double> means;
  ContractSpec mean;
  mean.method = kContractMean;
  // Rows 2 and 4 fall in cell (1,2), and the mean of 30 and 50 is 40. The X total for Y = 2 takes
  // in row 3 as well: (30 + 40 + 50) / 3 = 40.
  cat.CellStatistics(means, v->Values(), nullptr, mean);
  // Cells (x, y): (1,1)=10 (2,1)=20 (All,1)=15 (1,2)=40 (2,2)=40 (All,2)=40.
  expect_values(means, {10, 20, 15, 40, 40, 40}, "means with the X totals");
}

TEST_F(NdSeries, AutomaticKindFallsBackToQuantiles) {
  auto page = undated_page(30);
  auto fifteen = std::make_unique<series>(*page);
  auto sixteen = std::make_unique<series>(*page);
  fifteen->SetName("F", false);
  sixteen->SetName("S", false);
  for (int i = 0; i < 30; ++i) {
    // The remainders give exactly 15 and 16 distinct values over the 30 rows, one on each side of
    // the limit.
    fifteen->SetValue(i, i % 15);
    sixteen->SetValue(i, i % 16);
  }
  series* f = fifteen.get();
  series* s = sixteen.get();
  page->AddObject(std::move(fifteen));
  page->AddObject(std::move(sixteen));
  NdCategorisation a(30), b(30);
  std::vector<int> obs(30);
  for (int i = 0; i < 30; ++i) obs[static_cast<size_t>(i)] = i;
  // The copy is taken before the first call, so both categorisations start from the full list.
  std::vector<int> obs2 = obs;
  ASSERT_TRUE(a.AddSeriesDimension(*f, 0, obs, nullptr, NdCategorisation::kAutomatic, 0, nullptr, kDimNoNAGroup));
  EXPECT_EQ(a.Size(0), 15);
  EXPECT_NE(dynamic_cast<SeriesOffsetLabels*>(a.Labeller(0)), nullptr);
  ASSERT_TRUE(b.AddSeriesDimension(*s, 0, obs2, nullptr, NdCategorisation::kAutomatic, 0, nullptr, kDimNoNAGroup));
  EXPECT_NE(dynamic_cast<SeriesQuantileLabels*>(b.Labeller(0)), nullptr) << "16 values exceed the limit of 15";
}

}  // namespace
