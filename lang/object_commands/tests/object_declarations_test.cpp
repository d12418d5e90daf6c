/*
 * Checks how declaration words are turned into kinds and type codes, then what the declaration
 * commands put on the page. The first two groups of tests call the lookup functions directly and
 * need no workfile. The others run NEW, GROUP, VALMAP and SAMPLE lines on the fixture's page and
 * inspect the result by its dynamic type, since Find returns only the base class.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "core/errors/error_codes.h"
#include "core/objects/type_words.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/var_list.h"
#include "lang/command/command_split.h"
#include "lang/object_commands/object_declarations.h"
#include "lang/object_commands/tests/object_command_fixture.h"

namespace {

struct KindCase {
  const char* word;
  int kind;
};
// Google Test prints a parameter with this operator, so a failing case shows its word instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const KindCase& c) { return out << c.word; }

class KindWordTest : public ::testing::TestWithParam<KindCase> {};

// A shortened word goes to the first kind it fits, so the order of the kinds matters: S is a
// sample but SE a series, M a matrix but MO a model. Unknown and empty words give kKindNone.
TEST_P(KindWordTest, ResolvesByFirstMatchingKindName) {
  EXPECT_EQ(resolve_kind_word(GetParam().word), GetParam().kind) << GetParam().word;
}

INSTANTIATE_TEST_SUITE_P(Words, KindWordTest,
                         ::testing::Values(KindCase{"S", kKindSample}, KindCase{"SE", kKindSeries},
                                           KindCase{"ALPHA", kKindAlpha}, KindCase{"VECTOR", kKindMatrix},
                                           KindCase{"M", kKindMatrix}, KindCase{"MO", kKindModel},
                                           KindCase{"V", kKindValMap}, KindCase{"VAR", kKindVar},
                                           KindCase{"STATESPACE", kKindSSpace}, KindCase{"LINK", kKindSeriesLink},
                                           KindCase{"TABLE", kKindTable}, KindCase{"TEXT", kKindText},
                                           KindCase{"XYZ", kKindNone}, KindCase{"", kKindNone}));

// VECTOR, COEF and the other matrix words share one kind, so the word itself is needed to tell
// their type codes apart.
TEST(KindTypeCode, MatrixWordsKeepTheirOwnType) {
  EXPECT_EQ(kind_type_code(kKindMatrix, "VECTOR"), kObjVector);
  EXPECT_EQ(kind_type_code(kKindMatrix, "ROWVECTOR"), kObjRowVector);
  EXPECT_EQ(kind_type_code(kKindMatrix, "COEF"), kObjCoef);
  EXPECT_EQ(kind_type_code(kKindMatrix, "SYM"), kObjSym);
  EXPECT_EQ(kind_type_code(kKindMatrix, "MAT"), kObjMatrix);
  EXPECT_EQ(kind_type_code(kKindTable, "TABLE"), kObjTable);
}

using DeclarationTest = ObjectCommandFixture;

// The sizes are rows, then columns. Zero rows gives error 113 and no object.
TEST_F(DeclarationTest, NewMatrixKindsTakeTheirSizes) {
  ASSERT_EQ(Run("NEW MATRIX(2,3) M"), 0) << Message();
  auto* m = dynamic_cast<Matrix*>(Find("M"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Rows(), 2);
  EXPECT_EQ(m->Cols(), 3);
  ASSERT_EQ(Run("NEW COEF(4) B"), 0) << Message();
  ASSERT_TRUE(Find("B"));
  EXPECT_EQ(Find("B")->TypeCode(), kObjCoef);
  EXPECT_EQ(Run("NEW MATRIX(0,2) Z"), 113);
  EXPECT_FALSE(Find("Z"));
}

// Declaring an existing group keeps the object and replaces its list: after G Z the count is 1,
// not 3, and pointers to G stay valid.
TEST_F(DeclarationTest, GroupTakesItsMembersAndIsReused) {
  PutSeries("X", 1);
  PutSeries("Y", 10);
  PutSeries("Z", 100);
  ASSERT_EQ(Run("GROUP G X Y"), 0) << Message();
  auto* g = dynamic_cast<var_list*>(Find("G"));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Count(), 2);
  ASSERT_EQ(Run("GROUP G Z"), 0) << Message();
  EXPECT_EQ(Find("G"), g);
  ASSERT_EQ(g->Count(), 1);
  EXPECT_EQ(g->Member(0), Find("Z"));
}

// The code depends on the declaration: GROUP over a series gives 83, VALMAP over a matrix 72. The
// existing object must survive both.
TEST_F(DeclarationTest, WrongKindUnderTheNameCreatesNothing) {
  series* x = PutSeries("X", 1);
  EXPECT_EQ(Run("GROUP X Y"), 83);
  EXPECT_EQ(Find("X"), x);
  PutMatrix("M", 1);
  EXPECT_EQ(Run("VALMAP M"), 72);
  EXPECT_EQ(Find("M")->TypeCode(), kObjMatrix);
}

// The first SAMPLE takes SMPL1, so the second must move on to SMPL2. Observations in the command
// count from 1 and IsIncluded counts from 0, so 2 4 covers indices 1 to 3.
TEST_F(DeclarationTest, UnnamedSamplesTakeTheFirstFreeSmplName) {
  ASSERT_EQ(Run("SAMPLE"), 0) << Message();
  ASSERT_EQ(Run("SAMPLE"), 0) << Message();
  EXPECT_TRUE(dynamic_cast<sample*>(Find("SMPL1")));
  EXPECT_TRUE(dynamic_cast<sample*>(Find("SMPL2")));
  ASSERT_EQ(Run("SAMPLE S1 2 4"), 0) << Message();
  auto* s = dynamic_cast<sample*>(Find("S1"));
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->IsIncluded(0));
  EXPECT_TRUE(s->IsIncluded(1));
  EXPECT_TRUE(s->IsIncluded(3));
  EXPECT_FALSE(s->IsIncluded(4));
}

TEST_F(DeclarationTest, ErrorsOfTheDeclarationLine) {
  EXPECT_EQ(Run("NEW"), 80);                // the New Object dialog cannot open here
  EXPECT_EQ(Run("NEW TABLE 1X"), 17);       // an illegal name
  EXPECT_EQ(Run("GROUP .LS Y"), 189);       // a method without an object
  EXPECT_EQ(Run("NEW SSPACE SS"), 998);  // a kind this build does not hold
  EXPECT_NE(Message().find("SSPACE objects are not available"), std::string::npos) << Message();
  EXPECT_FALSE(Find("SS"));
  EXPECT_EQ(Run("NEW SVECTOR(0) SV"), 113);
  EXPECT_FALSE(Find("SV"));
}

// Without a count in parentheses the vector gets one row.
TEST_F(DeclarationTest, StringVectorsAreMadeWithTheirRowCount) {
  ASSERT_EQ(Run("NEW SVECTOR(3) SV"), 0) << Message();
  auto* v = dynamic_cast<vecAlpha*>(Find("SV"));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Count(), 3);
  ASSERT_EQ(Run("NEW SVECTOR S1"), 0) << Message();
  auto* one = dynamic_cast<vecAlpha*>(Find("S1"));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->Count(), 1);
}

// Unlike a group, a matrix does not keep its contents: the 2 by 2 matrix of sevens becomes a 3 by
// 3 one whose first element is 0.
TEST_F(DeclarationTest, RedeclaringAMatrixReplacesIt) {
  PutMatrix("M", 7);
  ASSERT_EQ(Run("NEW MATRIX(3,3) M"), 0) << Message();
  auto* m = dynamic_cast<Matrix*>(Find("M"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Rows(), 3);
  EXPECT_EQ(*m->Element(0, 0), 0.0);
}

}  // namespace
