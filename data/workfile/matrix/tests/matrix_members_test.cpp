// The selecting members of the matrix kinds, asked as the evaluator asks them (arguments joined
// by commas). Expected values are read off the 3 x 4 matrix 1..12 by rows.
#include <string>

#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/matrix/tests/matrix_test_support.h"

namespace {

// Calls the members by numeric code and compares the kind of the result as well as its values,
// since the same cells may come back as a vector, a matrix or a sym.
class MatrixMembersTest : public MatrixTest {
protected:
  void SetUp() override {
    MatrixTest::SetUp();
    m = matrix_of({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    s = std::make_unique<TriangularMatrix>(3);
    // [[1, 2, 3], [2, 4, 5], [3, 5, 6]]
    const double lower[] = {1, 2, 3, 4, 5, 6};
    // The packed order runs down each column from the diagonal: 1, 2, 3, then 4, 5, then 6.
    std::copy(std::begin(lower), std::end(lower), s->begin());
  }
  // The member's object, with its kind; null when it gave none.
  BaseMatrix* Member(BaseMatrix& on, int code, const std::string& argument = "") {
    // The pointer returned below is borrowed from result, so it is good only until the next call
    // clears it. Tests must finish with one object before asking for another.
    result.Clear();
    // The same name is passed for every member, so these tests depend on the code to choose the
    // member.
    on.GetAttribute(result, "@X", vstring(argument), code);
    return result.kind == MemberResult::Kind::Object ? dynamic_cast<BaseMatrix*>(result.value.get()) : nullptr;
  }
  // Clears the error before and after the call, so the code returned belongs to this call alone
  // and a test can go on afterwards.
  int ErrorOf(BaseMatrix& on, int code, const std::string& argument) {
    ClearError();
    Member(on, code, argument);
    const int e = ErrorCode();
    ClearError();
    return e;
  }
  std::unique_ptr<Matrix> m;
  std::unique_ptr<TriangularMatrix> s;
  MemberResult result;
};

TEST_F(MatrixMembersTest, RowsColumnsAndBlocks) {
  struct Case { int code; const char* argument; int kind; Rows expected; };
  // Positions count from 1, and a comma parts the row list from the column list. A single row
  // comes back as a column vector, and "3 1" keeps the order asked for. Code 1686 leaves rows out:
  // "2 7" drops row 2 and passes over 7, which the matrix does not have, without an error. Code
  // 1689 leaves out a row and a column together.
  const Case cases[] = {
      {1683, "1", kObjVector, {{1}, {2}, {3}, {4}}},
      {1683, "3 1", kObjMatrix, {{9, 10, 11, 12}, {1, 2, 3, 4}}},
      {1684, "2", kObjVector, {{2}, {6}, {10}}},
      {1685, "1 2,2 4", kObjMatrix, {{2, 4}, {6, 8}}},
      {1671, "", kObjMatrix, {{1, 5, 9}, {2, 6, 10}, {3, 7, 11}, {4, 8, 12}}},
      {1690, "", kObjVector, {{1}, {6}, {11}}},
      {1686, "2 7", kObjMatrix, {{1, 2, 3, 4}, {9, 10, 11, 12}}},
      {1687, "1 3", kObjMatrix, {{2, 4}, {6, 8}, {10, 12}}},
      {1689, "1,4", kObjMatrix, {{5, 6, 7}, {9, 10, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SCOPED_TRACE(c.argument);
    BaseMatrix* out = Member(*m, c.code, c.argument);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->TypeCode(), c.kind);
    EXPECT_EQ(rows_of(*out), c.expected);
    EXPECT_EQ(ErrorCode(), 0);
  }
}

TEST_F(MatrixMembersTest, PositionsLabelsAndErrors) {
  m->SetColumnLabels("A B C D");
  BaseMatrix* out = Member(*m, 1687, "B");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(rows_of(*out), (Rows{{1, 3, 4}, {5, 7, 8}, {9, 11, 12}}));
  // The labels move with their columns: once B is gone, C is at position 1, counted from 0.
  EXPECT_EQ(out->ColumnLabel(1, true).str(), "C");
  result.Clear();
  // This member gives a number, for which Member would return null, so it is called directly. The
  // position it gives counts from 1.
  m->GetAttribute(result, "@ICOL", vstring("C"), 1702);
  EXPECT_EQ(result.kind, MemberResult::Kind::Number);
  EXPECT_EQ(result.number, 3);
  // When selecting, a position past the end is an error, unlike when leaving rows out, and so is
  // 0.
  EXPECT_EQ(ErrorOf(*m, 1683, "4"), 119);
  EXPECT_EQ(ErrorOf(*m, 1685, "1,5"), 119);
  EXPECT_EQ(ErrorOf(*m, 1684, "0"), 119);
  // A vector's transpose is a row vector of the same values.
  auto v = vector_of({4, 5, 6});
  out = Member(*v, 1671);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->TypeCode(), kObjRowVector);
  EXPECT_EQ(rows_of(*out), (Rows{{4, 5, 6}}));
}

TEST_F(MatrixMembersTest, SymmetricForms) {
  // Leaving out the same row and column keeps the matrix symmetric; leaving out only a column, as
  // code 1687 does next, gives a plain 3 x 2 matrix.
  BaseMatrix* out = Member(*s, 1688, "2");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->TypeCode(), kObjSym);
  EXPECT_EQ(rows_of(*out), (Rows{{1, 3}, {3, 6}}));
  out = Member(*s, 1687, "2");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->TypeCode(), kObjMatrix);
  EXPECT_EQ(rows_of(*out), (Rows{{1, 3}, {2, 5}, {3, 6}}));
  // Equal row and column lists keep the sym kind.
  out = Member(*s, 1685, "1 3,1 3");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->TypeCode(), kObjSym);
  out = Member(*s, 1685, "1,2 3");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(rows_of(*out), (Rows{{2, 3}}));
  out = Member(*s, 1684, "3");
  ASSERT_NE(out, nullptr);
  // Column 3 is stored only as its diagonal cell 6; the 3 and 5 above it come from row 3 of the
  // lower triangle.
  EXPECT_EQ(rows_of(*out), (Rows{{3}, {5}, {6}}));
  out = Member(*s, 1671);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->TypeCode(), kObjSym);
  EXPECT_EQ(rows_of(*out), rows_of(*s));
}

}  // namespace
