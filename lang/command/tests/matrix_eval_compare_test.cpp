/*
 * Checks comparisons and logic whose answer can be true, false or unknown, over numbers, texts,
 * matrices and string vectors. Most tests are tables of expressions run through one shared checker
 * against objects placed on the test page beforehand. The last tests look at conditional
 * evaluation and at how evaluating an equality changes its parsed node.
 */
#include "data/workfile/series/alpha_vector.h"
#include "lang/command/matrix_eval_compare.h"
#include "lang/command/tests/matrix_eval_fixture.h"

namespace {

// One row of a table. When error is not zero, expected is not looked at, so the 0 in such rows is
// only a filler.
struct CompareCase {
  const char* expression;
  double expected;  // NA for an unknown answer
  int error;
};

class ThreeValuedTest : public MatrixEvalTest {
protected:
  void Check(const CompareCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const CompareCase& c = cases[i];
      SCOPED_TRACE(c.expression);
      // The error state is shared between rows. A leftover error would make the next expression
      // return without being evaluated.
      ClearError();
      const double v = Number(c.expression);
      EXPECT_EQ(ErrorCode(), c.error);
      if (c.error) continue;
      if (IsNA(c.expected)) {
        EXPECT_TRUE(IsNA(v)) << v;
      } else {
        EXPECT_EQ(v, c.expected);
      }
    }
  }
  // The base setup comes first because it clears the error state and installs the host. The page
  // takes ownership of the objects added here.
  void SetUp() override {
    MatrixEvalTest::SetUp();
    page.Add("NAV", new Scalar(dNA));
    page.Add("ONE", new Scalar(1.0));
    page.Add("ZERO", new Scalar(0.0));
    page.Add("EMPTY", new StringObj(vstring()));
    page.Add("WORD", new StringObj(vstring("abc")));
  }
};

// A named NA and the literal na behave differently: nav = nav is unknown, but nav = na asks
// whether nav is missing and gives 1. Unknown or 1 is 1, while unknown and 0 stays unknown. Two
// texts compare as texts, so "10" < "9" holds; next to a number, "10" counts as ten. A nonnumeric
// text equals no number, but ordering it against one raises 217.
TEST_F(ThreeValuedTest, Numbers) {
  const CompareCase cases[] = {
      {"nav = nav", dNA, 0},        {"@eqna(nav, nav)", 1, 0},  {"@neqna(nav, one)", 1, 0},
      {"nav or 1", 1, 0},           {"nav or 0", dNA, 0},       {"nav and 0", dNA, 0},
      {"2 and -1", 1, 0},           {"not 0", 1, 0},            {"not nav", dNA, 0},
      {"not 3", 0, 0},              {"1 < 2", 1, 0},            {"nav >= 1", dNA, 0},
      {"nav = na", 1, 0},           {"one <> na", 1, 0},        {"@isna(nav)", 1, 0},
      {"@isempty(one)", 0, 0},      {"one = \"abc\"", 0, 0},    {"one > \"abc\"", 0, 217},
      {"\"10\" < \"9\"", 1, 0},     {"\"10\" > 9", 1, 0},
  };
  Check(cases, std::size(cases));
}

TEST_F(ThreeValuedTest, Texts) {
  const CompareCase cases[] = {
      {"word = empty", dNA, 0},     {"word = \"\"", 0, 0},      {"empty = \"\"", 1, 0},
      {"word <> \"\"", 1, 0},       {"word = \"abc\"", 1, 0},   {"word = \"ABC\"", 0, 0},
      {"word <> \"x\"", 1, 0},      {"@eqna(empty, \"\")", 1, 0}, {"not empty", 1, 0},
      {"word or empty", 1, 0},      {"word and empty", 0, 0},   {"word < \"b\"", 1, 0},
      {"@isempty(empty)", 1, 0},    {"word > 1", 0, 217},
  };
  Check(cases, std::size(cases));
}

// An ordering must hold for all elements: mix > 0 is 0 because of the -2. For <>, one differing
// element is enough, as in pos <> mix. A matrix counts as missing in @isna only when all its
// elements are NA, yet hole <> na is already 0 with one NA. Logical operators on matrices raise
// 130.
TEST_F(ThreeValuedTest, Matrices) {
  AddMatrix("POS", {{1, 2}, {3, 4}});
  AddMatrix("MIX", {{1, -2}, {3, 4}});
  AddMatrix("HOLE", {{1, dNA}});
  AddMatrix("HOLE2", {{1, dNA}});
  AddMatrix("ALLNA", {{dNA, dNA}});
  const CompareCase cases[] = {
      {"pos > 0", 1, 0},            {"mix > 0", 0, 0},          {"pos >= 1", 1, 0},
      {"pos = pos", 1, 0},          {"pos <> pos", 0, 0},       {"pos <> mix", 1, 0},
      {"hole = hole2", dNA, 0},     {"@eqna(hole, hole2)", 1, 0}, {"@isna(allna)", 1, 0},
      {"@isna(hole)", 0, 0},        {"hole <> na", 0, 0},       {"pos <> na", 1, 0},
      {"not pos", 0, 130},          {"pos and pos", 0, 130},    {"pos > \"a\"", 0, 217},
  };
  Check(cases, std::size(cases));
}

// Comparisons go element by element, and a single text is compared with each element. abx > abc is
// 0 since the equal leading elements fail a strict ordering, while >= holds. Unequal lengths,
// three against two, raise 127. Unlike a matrix with one NA, holed <> na gives 1.
TEST_F(ThreeValuedTest, StringVectors) {
  auto texts = [](std::initializer_list<const char*> items) {
    auto* v = new vecAlpha(static_cast<int>(items.size()), 1);
    int i = 0;
    for (const char* t : items) v->SetString(i++, vstring(t));
    return v;
  };
  page.Add("ABC", texts({"a", "b", "c"}));
  page.Add("ABC2", texts({"a", "b", "c"}));
  page.Add("ABX", texts({"a", "b", "x"}));
  page.Add("AAA", texts({"a", "a", "a"}));
  page.Add("HOLED", texts({"a", "", "c"}));
  page.Add("AB", texts({"a", "b"}));
  const CompareCase cases[] = {
      {"abc = abc2", 1, 0},        {"abc = abx", 0, 0},         {"abc <> abx", 1, 0},
      {"abc <> abc2", 0, 0},       {"aaa = \"a\"", 1, 0},       {"abc = \"a\"", 0, 0},
      {"abc <> \"a\"", 1, 0},      {"aaa = word", 0, 0},        {"holed = abc", dNA, 0},
      {"@eqna(holed, holed)", 1, 0}, {"@isna(holed)", 0, 0},    {"holed = na", 0, 0},
      {"holed <> na", 1, 0},       {"abc <> na", 1, 0},         {"abx > abc", 0, 0},
      {"abx >= abc", 1, 0},        {"abc = ab", 0, 127},        {"abc > 1", 0, 217},
      {"abc = 1", 0, 0},           {"not abc", 0, 130},
  };
  Check(cases, std::size(cases));
}

TEST_F(ThreeValuedTest, IifPicksOneBranch) {
  EXPECT_EQ(Number("@iif(1, 10, 20)"), 10);
  // A condition of 0.5 picks the last branch, so not every nonzero number counts as true here.
  EXPECT_EQ(Number("@iif(0.5, 10, 20)"), 20);
  EXPECT_EQ(Number("@iif(na, 1/0, 20)"), 20);
  EXPECT_EQ(ErrorCode(), 0);  // the untaken branch is not evaluated
  EXPECT_EQ(Text("@iif(1, \"a\", 2)"), "a");
  // A named text object as the chosen branch raises 193, although the literal text above is
  // accepted in the same place. A text as the condition raises 193 too.
  Number("@iif(1, word, 2)");
  EXPECT_EQ(ErrorCode(), 193);
  ClearError();
  Number("@iif(\"x\", 1, 2)");
  EXPECT_EQ(ErrorCode(), 193);
}

TEST_F(ThreeValuedTest, EqualityRewritesItsNode) {
  Node* root = Parse("= nav = na");
  ASSERT_TRUE(root);
  Node* comparison = root->Child(0);
  // The kind is checked before evaluation because evaluation changes the node in place. Comparing
  // with na turns it into a missing-value test with a single child; an ordinary equality becomes
  // kCmpEq and no longer has the parsed kind.
  ASSERT_EQ(comparison->kind, kCmpEqParsed);
  ObjectRef r = evaluate_node(*comparison);
  EXPECT_EQ(object_ref_scalar(r), 1);
  EXPECT_EQ(comparison->kind, kCmpIsNA);
  EXPECT_EQ(comparison->ChildCount(), 1);
  Node* other = Parse("= one = zero")->Child(0);
  evaluate_node(*other);
  EXPECT_EQ(other->kind, kCmpEq);
}

}  // namespace
