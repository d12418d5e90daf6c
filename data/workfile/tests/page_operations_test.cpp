// Renaming page objects and sorting a page's observations.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_operations.h"
#include "data/workfile/page_structure.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Checks sorting and renaming on a four-year annual page with one numeric and one text series.
// Answering stands in for the user: while it lives it is the registered object environment,
// counting questions and returning a preset answer. An answer of 6 lets a sort go on and 7 stops
// it. The fixture keeps raw pointers to the two series the page owns, so the tests can see that
// the same objects were changed in place.
class Answering : public ObjectEnvironment {
public:
  Answering() { set_object_environment(this); }
  ~Answering() override { set_object_environment(nullptr); }
  int AskYesNo(const vstring&) override {
    ++asked;
    return answer;
  }
  int answer = 6;
  int asked = 0;
};

class PageOperations : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeDated(10, "2000", 4);
    auto s = std::make_unique<series>(page);
    s->SetName("X", false);
    x = s.get();
    page.AddObject(std::move(s));
    auto a = std::make_unique<seriesAlpha>(page, 4);
    a->SetName("NAMES", false);
    alpha = a.get();
    page.AddObject(std::move(a));
    // The NA and the empty text sit in different rows, so a mix-up of rows between the two series
    // would show.
    const double v[] = {10, dNA, 30, 40};
    const char* t[] = {"a", "b", "", "d"};
    for (int i = 0; i < 4; ++i) {
      x->SetValue(i, v[i]);
      alpha->SetText(i, t[i]);
    }
  }
  void TearDown() override { ClearError(); }
  workfile page;
  series* x = nullptr;
  seriesAlpha* alpha = nullptr;
};

// Entry i of the order names the old row that moves to row i. With {3, 1, 0, 2}, row 0 takes old
// row 3 (40), row 1 the NA, row 2 old row 0 (10) and row 3 old row 2 (30 and the empty text). The
// dates no longer fit the rows, so the page ends up unstructured and its labels become plain
// numbers.
TEST_F(PageOperations, SortPermutesSeriesAndAlphaAndDropsTheStructure) {
  Answering env;
  ASSERT_TRUE(sort_page(page, {3, 1, 0, 2}, true));
  EXPECT_EQ(env.asked, 1);
  EXPECT_EQ(x->Value(0), 40);
  EXPECT_TRUE(IsNA(x->Value(1)));
  EXPECT_EQ(x->Value(2), 10);
  EXPECT_EQ(x->Value(3), 30);
  EXPECT_EQ(alpha->Get(0).str(), "d");
  EXPECT_EQ(alpha->Get(3).str(), "");
  EXPECT_TRUE(page.Structure()->IsUnstructured());
  EXPECT_EQ(page.ObsText(0).str(), "1");
  EXPECT_EQ(page.ConstantSeries()->Value(3), 1.0);
  // An unstructured page is sorted without a question.
  ASSERT_TRUE(sort_page(page, {1, 0, 2, 3}, true));
  EXPECT_EQ(env.asked, 1);
  EXPECT_EQ(x->Value(1), 40);
}

// A declined question leaves values and structure as they were and sets the silent error.
TEST_F(PageOperations, SortRefusals) {
  Answering env;
  env.answer = 7;
  EXPECT_FALSE(sort_page(page, {3, 2, 1, 0}, true));
  EXPECT_EQ(ErrorCode(), kErrSilent);
  ClearError();
  EXPECT_EQ(x->Value(0), 10);
  EXPECT_FALSE(page.Structure()->IsUnstructured());
  // The order must be a permutation of 0 to 3. These fail in turn for being too short, repeating
  // 1, going past the last row and going below zero.
  for (const std::vector<int>& bad : {std::vector<int>{0, 1, 2}, {0, 1, 1, 2}, {0, 1, 2, 4}, {-1, 0, 1, 2}}) {
    EXPECT_FALSE(sort_page(page, bad, false));
    EXPECT_EQ(ErrorCode(), kErrSizeError);
    ClearError();
  }
  EXPECT_EQ(x->Value(3), 40);
}

// Lookup ignores case, and the renamed object is the same one, not a copy.
TEST_F(PageOperations, RenameObject) {
  EXPECT_TRUE(rename_page_object(page, "x", "gdp", true));
  EXPECT_EQ(page.FindObject("GDP", 0, false), x);
  EXPECT_EQ(page.FindObject("X", 0, false), nullptr);
  EXPECT_FALSE(rename_page_object(page, "nope", "y", true));
  EXPECT_EQ(ErrorCode(), 6);
  ClearError();
  // Renaming to the same name returns false without an error, so a caller needs the error code to
  // tell this from a failure.
  EXPECT_FALSE(rename_page_object(page, "GDP", "GDP", true));
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace
