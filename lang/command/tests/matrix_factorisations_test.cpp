// Factorisation functions over the evaluator. Reference values: closed forms (2 x 2 LU, inverses
// by the sweep) and numpy/scipy values computed once; factors that are unique only up to sign are
// checked through their defining identities.
#include <cmath>
#include <string>
#include <vector>

#include "lang/command/tests/matrix_eval_fixture.h"

namespace {

class MatrixFactorisationsTest : public MatrixEvalTest {
protected:
  void SetUp() override {
    MatrixEvalTest::SetUp();
    AddMatrix("A32", {{1, 2}, {3, 4}, {5, 6}});
    AddMatrix("A23", {{1, 2, 3}, {4, 5, 6}});
    AddMatrix("M", {{1, 2}, {3, 4}});
    AddMatrix("SING", {{1, 2}, {2, 4}});
    AddMatrix("WITHNA", {{1, dNA}, {3, 4}});
    Run("vector w");
    Run("vector vec");
    Run("matrix f1");
    Run("matrix f2");
    Run("sym sy = @transpose(m) * m");
    ASSERT_EQ(ErrorCode(), 0);
  }
  // A matrix value or object as rows of numbers.
  static std::vector<std::vector<double>> Rows(const BaseMatrix* m) {
    std::vector<std::vector<double>> rows;
    if (!m) return rows;
    for (int i = 0; i < m->Rows(); ++i) {
      rows.emplace_back();
      for (int j = 0; j < m->Cols(); ++j) rows.back().push_back(m->Value(j, i));
    }
    return rows;
  }
  std::vector<std::vector<double>> Value(const std::string& expression) {
    ObjectRef r = Eval(expression);
    EXPECT_EQ(ErrorCode(), 0) << expression;
    return Rows(as_matrix(r.obj));
  }
  std::vector<std::vector<double>> Named(const std::string& name) { return Rows(Object<BaseMatrix>(name)); }
  int ErrorOf(const std::string& expression) {
    ClearError();
    Eval(expression);
    const int code = ErrorCode();
    ClearError();
    return code;
  }
  static std::vector<std::vector<double>> Product(const std::vector<std::vector<double>>& a,
                                                  const std::vector<std::vector<double>>& b) {
    std::vector<std::vector<double>> c(a.size(), std::vector<double>(b.empty() ? 0 : b[0].size(), 0.0));
    for (size_t i = 0; i < a.size(); ++i)
      for (size_t j = 0; j < c[i].size(); ++j)
        for (size_t k = 0; k < b.size(); ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
  }
  static std::vector<std::vector<double>> Transpose(const std::vector<std::vector<double>>& a) {
    std::vector<std::vector<double>> t(a.empty() ? 0 : a[0].size(), std::vector<double>(a.size()));
    for (size_t i = 0; i < a.size(); ++i)
      for (size_t j = 0; j < a[i].size(); ++j) t[j][i] = a[i][j];
    return t;
  }
  static void ExpectNear(const std::vector<std::vector<double>>& got, const std::vector<std::vector<double>>& want,
                         double tol = 1e-12) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].size(), want[i].size());
      for (size_t j = 0; j < got[i].size(); ++j) EXPECT_NEAR(got[i][j], want[i][j], tol) << i << "," << j;
    }
  }
  static std::vector<std::vector<double>> Identity(int n) {
    std::vector<std::vector<double>> id(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
    for (int i = 0; i < n; ++i) id[static_cast<size_t>(i)][static_cast<size_t>(i)] = 1;
    return id;
  }
  const std::vector<std::vector<double>> a32{{1, 2}, {3, 4}, {5, 6}};
};

TEST_F(MatrixFactorisationsTest, CompactSvdReconstructs) {
  const auto u = Value("@svd(a32, w, f1)");
  ASSERT_EQ(u.size(), 3u);
  ASSERT_EQ(u[0].size(), 2u);
  // numpy.linalg.svd singular values.
  ExpectNear(Named("W"), {{9.52551809156511}, {0.5143005806586441}});
  const auto v = Named("F1");
  ASSERT_EQ(v.size(), 2u);
  ExpectNear(Product(Transpose(u), u), Identity(2));
  ExpectNear(Product(Transpose(v), v), Identity(2));
  const auto w = Named("W");
  auto us = u;
  for (auto& row : us)
    for (size_t j = 0; j < row.size(); ++j) row[j] *= w[j][0];
  ExpectNear(Product(us, Transpose(v)), a32);
  // A vector argument gives a vector U.
  const ObjectRef r = Eval("@svd(@vec(a32))");
  ASSERT_NE(r.obj, nullptr);
  EXPECT_EQ(object_ref_type(r), kObjVector);
}

TEST_F(MatrixFactorisationsTest, FullSvdReconstructs) {
  const auto u = Value("@svdfull(a32, f1, f2)");
  ASSERT_EQ(u.size(), 3u);
  ASSERT_EQ(u[0].size(), 3u);
  const auto s = Named("F1");
  ExpectNear(s, {{9.52551809156511, 0}, {0, 0.5143005806586441}, {0, 0}});
  const auto v = Named("F2");
  ExpectNear(Product(Transpose(u), u), Identity(3));
  ExpectNear(Product(Product(u, s), Transpose(v)), a32);
  ClearError();
  Eval("@svdfull(a32, w)");
  EXPECT_EQ(ErrorCode(), 207);
  EXPECT_EQ(ErrorMessage().str(),
            "Decomposition of non matrix or bad destination object - Matrix object required for singular values "
            "output.");
}

TEST_F(MatrixFactorisationsTest, LuWithPivots) {
  // [[1,2],[3,4]] = P L U with the rows exchanged: L = [[1,0],[1/3,1]], U = [[3,4],[0,2/3]].
  ExpectNear(Value("@lu(m, f1, f2)"), {{0, 1}, {1, 0}});
  ExpectNear(Named("F1"), {{1, 0}, {1.0 / 3, 1}});
  ExpectNear(Named("F2"), {{3, 4}, {0, 2.0 / 3}});
  // Singular: still factored, U has a zero on its diagonal.
  ExpectNear(Value("@lu(sing, f1, f2)"), {{0, 1}, {1, 0}});
  ExpectNear(Named("F1"), {{1, 0}, {0.5, 1}});
  ExpectNear(Named("F2"), {{2, 4}, {0, 0}});
  // A 3 x 2 matrix: L is 3 x 2, U 2 x 2 and P L U = A.
  const auto p = Value("@lu(a32, f1, f2)");
  ExpectNear(Product(Product(p, Named("F1")), Named("F2")), a32);
  ClearError();
  Eval("@lu(m, f1)");
  EXPECT_EQ(ErrorCode(), 215);
  EXPECT_EQ(ErrorMessage().str(), "More arguments required in LU decomposition.");
}

TEST_F(MatrixFactorisationsTest, QrWithAndWithoutPivoting) {
  const auto q = Value("@qr(a32, f1)");
  ASSERT_EQ(q.size(), 3u);
  ASSERT_EQ(q[0].size(), 2u);
  const auto r = Named("F1");
  // numpy.linalg.qr: R = [[-5.916..., -7.437...], [0, 0.828...]] up to the sign of each row.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(std::fabs(r[0][0]), 5.916079783099616, 1e-12);
  EXPECT_NEAR(std::fabs(r[0][1]), 7.437357441610946, 1e-12);
  EXPECT_NEAR(std::fabs(r[1][1]), 0.8280786712108248, 1e-12);
  EXPECT_EQ(r[1][0], 0);
  ExpectNear(Product(Transpose(q), q), Identity(2));
  ExpectNear(Product(q, r), a32);
  // Pivoted (scipy.linalg.qr pivoting=True): the second column goes first, A P = Q R.
  const auto qp = Value("@qr(a32, f1, f2)");
  const auto p = Named("F2");
  ExpectNear(p, {{0, 1}, {1, 0}});
  EXPECT_NEAR(std::fabs(Named("F1")[0][0]), 7.483314773547883, 1e-12);
  ExpectNear(Product(qp, Named("F1")), Product(a32, p));
  ClearError();
  Eval("@qr(a23)");
  EXPECT_EQ(ErrorCode(), 19);
  EXPECT_EQ(ErrorMessage().str(), "Matrix size error Number of rows is less than number of columns.");
}

TEST_F(MatrixFactorisationsTest, SweepsInvert) {
  // Sweeping every pivot of a matrix gives its inverse; a sweep on one pivot is its own inverse.
  ExpectNear(Value("@sweep(@sweep(m, 1, 1), 2, 2)"), {{-2, 1}, {1.5, -0.5}});
  ExpectNear(Value("@sweep(@sweep(m, 1, 2), 1, 2)"), {{1, 2}, {3, 4}});
  // The reverse exchange on (1,1): pivot 1/p, column -a/p, row +a/p, rest a_ij - a_i1 a_1j / p.
  ExpectNear(Value("@rsweep(m, 1, 1)"), {{1, 2}, {-3, -2}});
  ExpectNear(Value("@rsweep(@rsweep(m, 2, 1), 2, 1)"), {{1, 2}, {3, 4}});
  // A sym swept on its whole range holds minus its inverse: sy = [[10,14],[14,20]], det 4.
  ExpectNear(Value("@sweep(sy, 1, 2)"), {{-5, 3.5}, {3.5, -2.5}});
  ExpectNear(Value("@rsweep(sy, 2, 1)"), {{-5, 3.5}, {3.5, -2.5}});
  ExpectNear(Value("@sweep(sy, 1)"), {{-0.1, 1.4}, {1.4, 20 - 19.6}});
}

TEST_F(MatrixFactorisationsTest, RegressionTable) {
  AddMatrix("X", {{3.1, 1, 0.5},  {4.9, 2, 1.5},  {7.2, 3, 1.0},  {8.8, 4, 2.5}, {11.1, 5, 2.0},
                  {13.2, 6, 3.5}, {14.8, 7, 3.0}, {17.1, 8, 4.5}, {19.0, 9, 4.0}, {21.2, 10, 5.5}});
  // numpy.linalg.lstsq with scipy.stats.t for the p-values.
  ExpectNear(Value("@regress(x, vec)"),
             {{2.1274132400116645, 0.18681408566866095, 11.387863138890438, 3.19185553498908e-06},
              {0.044736074657334306, 0.3638370839691454, 0.12295633575693476, 0.905174533616989}},
             1e-9);
  const auto e = Named("VEC");
  ASSERT_EQ(e.size(), 10u);
  EXPECT_NEAR(e[0][0], 0.9502187226596686, 1e-10);
  EXPECT_NEAR(e[9][0], -0.32018081073198346, 1e-10);
  // A collinear regressor gets coefficient 0 and NA statistics; the other is fitted alone.
  AddMatrix("XC", {{1, 1, 2}, {2, 2, 4}, {2.9, 3, 6}});
  const auto c = Value("@regress(xc)");
  ASSERT_EQ(c.size(), 2u);
  EXPECT_NEAR(c[0][0], (1 + 4 + 8.7) / 14, 1e-12);
  EXPECT_EQ(c[1][0], 0);
  EXPECT_TRUE(IsNA(c[1][1]));
}

TEST_F(MatrixFactorisationsTest, Errors) {
  struct Case { const char* expression; int error; };
  const Case cases[] = {
      {"@svd(1)", 207},           {"@svd(m, nothere)", 2103},  {"@svd(withna)", 265},
      {"@svd(m, 3)", 207},        {"@svd(m, w, vec)", 207},    {"@svd(m, w, f1, f2)", 216},
      {"@svdfull(\"x\")", 207},   {"@lu(m, vec, f2)", 207},    {"@lu(m, f1, f2, f1)", 216},
      {"@lu(withna, f1, f2)", 265}, {"@qr(@vec(m), f1)", 207}, {"@qr(m, nothere)", 2103},
      {"@sweep(m, 1)", 214},      {"@sweep(m, 3, 1)", 119},    {"@sweep(sy, 0)", 119},
      {"@sweep(m, 1.5, 1)", 288}, {"@sweep(sing, 1, 1)", 0},   {"@sweep(@sweep(sing, 1, 1), 2, 2)", 66},
      {"@sweep(1, 1, 1)", 247},   {"@regress(m, w, w)", 216},
      {"@regress(sy)", 247},      {"@regress(@vec(m))", 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ErrorOf(c.expression), c.error);
  }
}

}  // namespace
