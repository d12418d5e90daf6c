/*
 * Runs declaration and assignment statements as a user would type them and checks what they leave
 * behind: the object on the page, the error code and its name, and the status text given to the
 * host. Names are typed in lower case but looked up in upper case. Errors stay in shared state
 * until cleared, so a test that goes on after an expected failure calls ClearError first. A
 * derived fixture registers a creator and a resizer for string vectors and runs the same kinds of
 * statements on them.
 */
#include "core/errors/error_codes.h"
#include "core/objects/object_creators.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/series/alpha_vector.h"
#include "lang/command/declarations.h"
#include "lang/command/tests/matrix_eval_fixture.h"

namespace {

using DeclarationTest = MatrixEvalTest;

// A declaration without a size gives one row and one column for the five matrix kinds, a zero for
// a scalar, and a string object for a string. Only the type code tells the matrix kinds apart
// here, since their shapes are equal.
TEST_F(DeclarationTest, DeclarationsMakeTheirKinds) {
  struct Case { const char* statement; const char* name; int type; int rows; int cols; };
  const Case cases[] = {
      {"matrix m", "M", kObjMatrix, 1, 1},
      {"vector v", "V", kObjVector, 1, 1},
      {"rowvector r", "R", kObjRowVector, 1, 1},
      {"coef c1", "C1", kObjCoef, 1, 1},
      {"sym s", "S", kObjSym, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    Run(c.statement);
    EXPECT_EQ(ErrorCode(), 0);
    // One lookup through the common base serves all five kinds. The assertion after it ends the
    // test on a missing object, before the pointer is used.
    auto* m = Object<BaseMatrix>(c.name);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->TypeCode(), c.type);
    EXPECT_EQ(m->Rows(), c.rows);
    EXPECT_EQ(m->Cols(), c.cols);
  }
  Run("scalar x");
  ASSERT_TRUE(Object<Scalar>("X"));
  EXPECT_EQ(Object<Scalar>("X")->Value(), 0);
  Run("string t");
  ASSERT_TRUE(Object<StringObj>("T"));
  EXPECT_EQ(host.status.back(), "T successfully created");
}

// With a value on the same line the status text says computed, where the bare declaration above
// says created.
TEST_F(DeclarationTest, DeclareThenAssign) {
  Run("scalar x = 5");
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Object<Scalar>("X")->Value(), 5);
  EXPECT_EQ(host.status.back(), "X successfully computed");
  Run("string t = \"a\" + \"b\"");
  EXPECT_EQ(Object<StringObj>("T")->Text(), "ab");
}

TEST_F(DeclarationTest, UndefinedTargetWithoutDeclarationWord) {
  // The scanner refuses such a line itself; a tree built for it reaches the evaluator as a
  // creating name without a declaration word.
  SymbolRecord* x = symbols.FindOrCreateSymbol(vstring("X"), kSymUndefined, true);
  ASSERT_TRUE(x);
  // The first child is the target, a name leaf carrying the symbol record, and the second is the
  // value 3. Evaluating the hand-built tree directly bypasses the scanner.
  auto assignment = make_node(kNodeAssign, make_leaf(kNodeName, x, 1, kNodeName), make_number_node(3));
  evaluate_node(*assignment);
  EXPECT_EQ(ErrorCode(), 169);
  EXPECT_EQ(CurrentErrorState().name, "X");
  // The refused assignment must not leave a half-made X on the page.
  EXPECT_EQ(Object("X"), nullptr);
  EXPECT_EQ(host.refreshes, 1);
}

// M already exists as a matrix, so the word vector contradicts it even though a single number
// would fit either kind. The error carries the name of the object.
TEST_F(DeclarationTest, DeclaredTypeMustMatch) {
  AddMatrix("M", {{1}});
  Run("vector m = 1");
  EXPECT_EQ(ErrorCode(), 72);
  EXPECT_EQ(CurrentErrorState().name, "M");
}

// A scalar accepts a matrix or vector holding exactly one element and takes that element's value.
// Three elements in R3 or two in M2 end in error 174.
TEST_F(DeclarationTest, ScalarTargets) {
  page.Add("S", new Scalar(0.0));
  AddMatrix("ONE", {{4}});
  AddMatrix("M2", {{1, 2}});
  page.Add("V1", new Vector(1, true));
  Object<Vector>("V1")->Payload()[0] = 6;
  page.Add("R3", new Vector(3, false));
  Run("s = one");
  EXPECT_EQ(Object<Scalar>("S")->Value(), 4);
  Run("s = v1");
  EXPECT_EQ(Object<Scalar>("S")->Value(), 6);
  Run("s = r3");
  EXPECT_EQ(ErrorCode(), 174);
  // Both statements expect 174, so without clearing, the second check could pass on the first
  // one's error.
  ClearError();
  Run("s = m2");
  EXPECT_EQ(ErrorCode(), 174);
}

// At counts from zero, so At(1, 1) is the lower right element: 4 * 2 = 8. The later assignment of
// 7 keeps the shape, and text is refused as a matrix value.
TEST_F(DeclarationTest, MatrixTargets) {
  AddMatrix("A", {{1, 2}, {3, 4}});
  Run("matrix b = a * 2");
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Object<Matrix>("B")->At(1, 1), 8);
  Run("b = 7");
  EXPECT_EQ(Object<Matrix>("B")->At(0, 1), 7);  // a scalar fills every element
  Run("b = \"x\"");
  EXPECT_EQ(ErrorCode(), 174);
}

// Two different shapes fail with the same code. NS is square but holds 2 above the diagonal and 4
// in the mirrored place, while WIDE is not square at all. SY has 1 in both mirrored places and is
// accepted.
TEST_F(DeclarationTest, SymTargetShapeRules) {
  AddMatrix("NS", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  AddMatrix("WIDE", {{1, 2, 3}});
  AddMatrix("SY", {{2, 1}, {1, 3}});
  Run("sym s = ns");
  EXPECT_EQ(ErrorCode(), kErrSymmetric);
  ClearError();
  Run("sym s2 = wide");
  EXPECT_EQ(ErrorCode(), kErrSymmetric);
  ClearError();
  Run("sym s3 = sy");
  ASSERT_EQ(ErrorCode(), 0);
  // Row 0, column 1 lies above the diagonal; the value must be readable there as well as at its
  // mirrored place.
  EXPECT_EQ(Object<TriangularMatrix>("S3")->At(0, 1), 1);
}

// Statement indices count from 1 and At counts from 0, so m(1, 2) lands in At(0, 1). A row label
// can replace a row number: B is the second label, so that statement writes At(1, 0).
TEST_F(DeclarationTest, ElementAssignment) {
  // The pointer is used across all the statements, so the test also depends on element assignment
  // changing the object in place rather than replacing it.
  Matrix* m = AddMatrix("M", {{1, 2}, {3, 4}});
  m->SetRowLabels("A B");
  Run("m(1, 2) = 9");
  EXPECT_EQ(m->At(0, 1), 9);
  Run("m(\"B\", 1) = 7");
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(m->At(1, 0), 7);
  // Column 3 is one past the end of the 2 by 2 matrix. The target must refuse it and not grow, and
  // the last element must still be 4 afterwards.
  Run("m(2, 3) = 5");
  EXPECT_EQ(ErrorCode(), kErrInvalidIndex);
  ClearError();
  EXPECT_EQ(m->At(1, 1), 4);
  page.Add("S", new Scalar(1.0));
  Run("s(1) = 2");
  EXPECT_EQ(ErrorCode(), 138);
  EXPECT_EQ(ErrorMessage().str(), "Unable to reference individual elements of S.");
}

// String vectors come from the creator their layer registers at start-up.
class StringVectorStatements : public MatrixEvalTest {
protected:
  void SetUp() override {
    MatrixEvalTest::SetUp();
    // The creator ignores the requested size and makes a single element, so the three rows of
    // svector(3) have to come from the resizer registered next.
    register_object_creator(kObjSVector, [](const ObjectCreateRequest&) -> nobject* { return new vecAlpha(1, 1); });
    // Only the row count is used. An object of another type gives false, which reports the resize
    // as failed.
    register_object_resizer(kObjSVector, [](nobject& obj, int rows, int) {
      auto* v = dynamic_cast<vecAlpha*>(&obj);
      return v && v->ResizeRows(rows);
    });
  }
  // A missing object, or one that is not a string vector, gives an empty list, so the comparison
  // in the test fails cleanly instead of following a null pointer.
  std::vector<std::string> Texts(const std::string& name) {
    std::vector<std::string> out;
    if (auto* v = Object<vecAlpha>(name))
      for (int i = 0; i < v->Count(); ++i) out.push_back(v->GetString(i).str());
    return out;
  }
};

// Element 1 is never assigned and must read as empty text. Indices 0 and 4 are the nearest ones
// outside 1 to 3, and reading checks the range just as writing does.
TEST_F(StringVectorStatements, DeclaredSizedAndAssignedByElement) {
  Run("svector(3) sv");
  ASSERT_EQ(ErrorCode(), 0);
  Run("sv(2) = \"b\"");
  Run("sv(3) = \"a longer text\"");
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Texts("SV"), (std::vector<std::string>{"", "b", "a longer text"}));
  EXPECT_EQ(Text("sv(3)"), "a longer text");
  for (const char* statement : {"sv(4) = \"x\"", "sv(0) = \"x\""}) {
    Run(statement);
    EXPECT_EQ(ErrorCode(), kErrInvalidIndex) << statement;
    ClearError();
  }
  Eval("sv(4)");
  EXPECT_EQ(ErrorCode(), kErrInvalidIndex);
}

// One text assigned to the whole vector fills every element. Adding two vectors joins them pair by
// pair in operand order, so b + a gives x followed by same, while a single text is joined to each
// element on its own side. Lengths 3 and 2 cannot be paired, and numbers are neither joined nor
// assigned.
TEST_F(StringVectorStatements, WholeAssignmentAndConcatenation) {
  Run("svector(2) a");
  Run("a = \"same\"");
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Texts("A"), (std::vector<std::string>{"same", "same"}));
  Run("svector(2) b");
  Run("b(1) = \"x\"");
  Run("b(2) = \"y\"");
  Run("svector joined = b + a");
  Run("svector lead = \"<\" + b");
  Run("svector tail = b + \">\"");
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Texts("JOINED"), (std::vector<std::string>{"xsame", "ysame"}));
  EXPECT_EQ(Texts("LEAD"), (std::vector<std::string>{"<x", "<y"}));
  EXPECT_EQ(Texts("TAIL"), (std::vector<std::string>{"x>", "y>"}));
  Run("svector(3) three");
  Eval("three + a");
  EXPECT_EQ(ErrorCode(), kErrMismatchedSize);
  ClearError();
  Eval("a + 1");
  EXPECT_EQ(ErrorCode(), 170);  // added to
  ClearError();
  Run("a = 1");
  EXPECT_EQ(ErrorCode(), 174);  // assigned to
}

TEST_F(DeclarationTest, SelfAssignmentDoesNothing) {
  AddMatrix("M", {{1, 2}});
  // Earlier messages are dropped so that an empty list proves that the statement itself reported
  // nothing.
  host.status.clear();
  Run("m = m");
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(host.status.empty());
}

// A size on an existing matrix resizes it: going from 2 by 2 to 3 by 2 keeps the old elements and
// fills the new row with zeros. A size combined with a value first shapes the object and then
// fills it.
TEST_F(DeclarationTest, SizingStatements) {
  AddMatrix("M", {{1, 2}, {3, 4}});
  Run("matrix(3, 2) m");
  ASSERT_EQ(ErrorCode(), 0);
  Matrix* m = Object<Matrix>("M");
  EXPECT_EQ(m->Rows(), 3);
  EXPECT_EQ(m->At(1, 1), 4);  // kept
  EXPECT_EQ(m->At(2, 0), 0);
  // The first number is the length, so four columns result and the 7 has no effect on the shape.
  // The column vector below is stricter and refuses a second number of 2.
  Run("rowvector(4, 7) r");
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Object<Vector>("R")->Cols(), 4);
  EXPECT_EQ(Object<Vector>("R")->Rows(), 1);
  Run("vector(3, 2) v");
  EXPECT_EQ(ErrorCode(), kErrVectorColumns);
  ClearError();
  Run("sym(3) s");
  EXPECT_EQ(Object<TriangularMatrix>("S")->Order(), 3);
  Run("matrix(2, 2) m2 = 5");
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Object<Matrix>("M2")->At(1, 1), 5);
}

// The copy is a separate object that belongs to the caller, shown by owned being 1, so it has to
// be released here. A scalar is not copied: the error names both the kind received and the kind
// wanted.
TEST_F(DeclarationTest, CopyOfAnArgument) {
  AddMatrix("M", {{1, 2}});
  ObjectRef m = Eval("m");
  ObjectRef copy = copy_object_value(m);
  ASSERT_TRUE(copy.obj);
  EXPECT_EQ(copy.owned, 1);
  EXPECT_NE(copy.obj, m.obj);
  EXPECT_EQ(as_matrix(copy.obj)->Payload()[1], 2);
  object_ref_release(copy);
  ObjectRef s = Eval("1");
  copy_object_value(s);
  EXPECT_EQ(ErrorCode(), 247);
  EXPECT_EQ(CurrentErrorState().name, "Scalar");
  EXPECT_EQ(CurrentErrorState().detail, "matrix");
}

// Objects live on a page, so without one the declaration stops with error 20.
TEST_F(DeclarationTest, NoPageNoDeclaration) {
  host.SetPage(nullptr);
  Run("matrix m");
  EXPECT_EQ(ErrorCode(), 20);
}

}  // namespace
