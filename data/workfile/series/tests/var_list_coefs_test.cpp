// Lists of coefficient references and output series: elements of coefficient vectors and
// matrices by name, binding references to a named vector, output names by prefix, and their
// errors.
#include <memory>

#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/series/tests/group_fixture.h"

namespace {

// The base SetUp runs first because the page it prepares receives X and M here.
class Coefs : public GroupFixture {
protected:
  void SetUp() override {
    GroupFixture::SetUp();
    AddSeries("X", {1, 2, 3});
    // The column count comes first: M has 2 rows and 3 columns, which is why M(2,3) is accepted
    // below and M(3,1) is out of range.
    auto m = std::make_unique<Matrix>(3, 2);
    m->SetName("M", false);
    page.AddObject(std::move(m));
  }
};

// A repeated reference is kept once, so C(1) C(3) C(1) gives two elements. AddNamed returns the
// position in the list, or a negative number on an error.
TEST_F(Coefs, NamedElementsOfNonSeriesLists) {
  struct Case {
    const char* words;
    const char* names;
    int32_t error;
  } cases[] = {
      {"C(1) C(3) C(1)", "C(1) C(3) ", 0},
      {"C(0)", "", 132},
      {"M(1,1)", "", 6},  // a matrix is no coefficient vector either
      {"NOSUCH", "", 6},
      {"X(1)", "", 6},  // a series is no coefficient: unknown to a coefficient list
  };
  for (const Case& c : cases) {
    coef_list list(&page, vstring(c.words));
    EXPECT_EQ(ErrorCode(), c.error) << c.words;
    if (c.error == 0) EXPECT_EQ(Text(list), c.names) << c.words;
    // The error code persists until cleared and would otherwise be seen by the next case.
    ClearError();
  }
  var_list any(&page, 0);
  EXPECT_EQ(any.AddNamed("M(2,3)", false, false, -1), 0);
  EXPECT_EQ(any.AddNamed("M(1)", false, false, -1), 1);
  EXPECT_EQ(Text(any), "M(2,3) M(1,1) ");
  EXPECT_EQ(any.Lag(0), 1 + 2 * 2);  // column-major element index
  EXPECT_LT(any.AddNamed("M(3,1)", false, false, -1), 0);
  EXPECT_EQ(ErrorCode(), 132);
  ClearError();
  any.Clear();
  EXPECT_LT(any.AddNamed("X(1,2)", false, false, -1), 0);
  EXPECT_EQ(ErrorCode(), 28);
  ClearError();
  EXPECT_EQ(any.AddNamed("X(-1)", false, false, -1), 0);
  // Lag holds the lag for a series, but the element index for a matrix element.
  EXPECT_EQ(any.Lag(0), -1);
  EXPECT_EQ(Text(any), "X(-1) ");
}

// The numbers after the name are the count and the first element. B(2) to B(4) plus a last
// argument of 1 creates 5 rows, and elements 6 and 7 later grow the same object to 7. The default
// C is not grown: 1000 elements are refused. A first element of 0 binds nothing, succeeds and
// creates no vector.
TEST_F(Coefs, BindingToTheDefaultAndToNamedVectors) {
  coef_list defaults(&page);
  ASSERT_TRUE(defaults.BindCoefVector("C", 3, 1, 0));
  EXPECT_EQ(Text(defaults), "C(1) C(2) C(3) ");
  coef_list tooMany(&page);
  EXPECT_FALSE(tooMany.BindCoefVector("C", 1000, 1, 0));
  EXPECT_EQ(ErrorCode(), 19);
  ClearError();
  coef_list named(&page);
  ASSERT_TRUE(named.BindCoefVector("B", 3, 2, 1));
  EXPECT_EQ(Text(named), "B(2) B(3) B(4) ");
  auto* b = dynamic_cast<BaseMatrix*>(page.FindObject("B", 0, false));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Rows(), 5);
  coef_list grown(&page);
  ASSERT_TRUE(grown.BindCoefVector("B", 2, 6, 0));
  EXPECT_EQ(b->Rows(), 7);
  coef_list nothing(&page);
  EXPECT_TRUE(nothing.BindCoefVector("D", 1, 0, 0));
  EXPECT_EQ(nothing.Count(), 0);
  EXPECT_EQ(page.FindObject("D", 0, false), nullptr);
  coef_list wrongKind(&page);
  EXPECT_FALSE(wrongKind.BindCoefVector("X", 2, 1, 0));
  EXPECT_EQ(ErrorCode(), 83);
}

TEST_F(Coefs, OutputSeriesByNameAndByPrefix) {
  AddSeries("RES01", {});
  series_list out(&page);
  // With prefixes, numbering skips names already on the page: RES01 exists, so res becomes RES02,
  // while fit starts at FIT01.
  ASSERT_TRUE(out.MakeOutputSeries(2, false, true, "res fit", false, false));
  EXPECT_EQ(Text(out), "RES02 FIT01 ");
  EXPECT_NE(page.FindObject("FIT01", 0, false), nullptr);
  series_list twice(&page);
  // The repeated name is refused when it is reached, so the first X is already in the list and
  // stays there.
  EXPECT_FALSE(twice.MakeOutputSeries(2, false, false, "x x", false, false));
  EXPECT_EQ(ErrorCode(), 717);
  EXPECT_EQ(Text(twice), "X ");
  ClearError();
  series_list lagged(&page);
  EXPECT_FALSE(lagged.MakeOutputSeries(1, false, false, "x(-1)", false, false));
  EXPECT_EQ(ErrorCode(), 706);
  ClearError();
  series_list fresh(&page);
  ASSERT_TRUE(fresh.MakeOutputSeries(2, true, false, "u v", false, false));
  EXPECT_EQ(fresh.Count(), 2);
  EXPECT_EQ(page.FindObject("U", 0, false), nullptr);  // unnamed series owned by the list
}

}  // namespace
