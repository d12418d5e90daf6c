// Covariance and correlation of the columns of matrix objects over the rows free of NA, the
// pair statistic of two vectors, and the third and fourth co-moments.
#include "data/workfile/matrix/matrix_covariance.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_assign.h"
#include "data/workfile/matrix/scalar_string_objects.h"

// Computes covariances and correlations of matrix columns, the statistic of a vector pair, and
// higher co-moments. Covariance uses the rows in which no column is NA, and the symmetric,
// correlation and pair versions feed their data through it. New matrices and scalars belong to the
// caller, who must also expect null after an error.
TriangularMatrix* Matrix::Covariance(bool population) const {
  const int k = Cols(), rows = Rows();
  auto out = std::make_unique<TriangularMatrix>(std::max(k, 1));
  out->FillNA();
  std::vector<int> valid;
  for (int r = 0; r < rows; ++r) {
    bool complete = true;
    for (int c = 0; c < k && complete; ++c) complete = !IsNA(Value(c, r));
    if (complete) valid.push_back(r);
  }
  const double n = static_cast<double>(valid.size());
  // The result stays NA when the divisor is not positive: one complete row gives 0 for the sample
  // form but 1 for the population form.
  const double divisor = population ? n : n - 1;
  if (divisor > 0) {
    std::vector<double> mean(static_cast<size_t>(k), 0.0), residualSum(static_cast<size_t>(k), 0.0);
    for (int c = 0; c < k; ++c) {
      for (int r : valid) mean[static_cast<size_t>(c)] += Value(c, r);
      mean[static_cast<size_t>(c)] /= n;
      // The residual sum is zero in exact arithmetic; subtracting it corrects the rounding.
      for (int r : valid) residualSum[static_cast<size_t>(c)] += Value(c, r) - mean[static_cast<size_t>(c)];
    }
    for (int i = 0; i < k; ++i)
      for (int j = i; j < k; ++j) {
        // Columns (1, 2, 3) and (2, 4, 6) have means 2 and 4 and s = 2 + 0 + 2 = 4, giving 2 with
        // divisor 2 and 4/3 with divisor 3.
        double s = 0;
        for (int r : valid) s += (Value(i, r) - mean[static_cast<size_t>(i)]) * (Value(j, r) - mean[static_cast<size_t>(j)]);
        out->At(j, i) = (s - residualSum[static_cast<size_t>(i)] * residualSum[static_cast<size_t>(j)] / n) / divisor;
      }
  }
  if (ErrorCode()) return nullptr;
  return out.release();
}

TriangularMatrix* TriangularMatrix::Covariance(bool population) const {
  std::unique_ptr<Matrix> full(ToMatrix(nullptr));
  return full ? full->Covariance(population) : nullptr;
}

TriangularMatrix* TriangularMatrix::CovToCorr() const {
  const int n = Order();
  auto* out = new TriangularMatrix(n);
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      // A zero or NA variance gives NA rather than a division by zero; covariance 3 with variances
      // 4 and 9 gives 3 / 6 = 0.5.
      const double b = At(i, i) * At(j, j);
      out->At(j, i) = !IsNA(b) && b > 0 ? At(j, i) / std::sqrt(b) : dNA;
    }
  return out;
}

TriangularMatrix* correlation_of_columns(const BaseMatrix& m) {
  // The divisor cancels in a correlation, so the population form is enough.
  std::unique_ptr<TriangularMatrix> cov;
  if (const auto* sym = dynamic_cast<const TriangularMatrix*>(&m)) cov.reset(sym->Covariance(true));
  else if (const auto* general = dynamic_cast<const Matrix*>(&m)) cov.reset(general->Covariance(true));
  return cov ? cov->CovToCorr() : nullptr;
}

nobject* Vector::PairStatistic(const BaseMatrix& other, bool correlation, bool population) const {
  if (other.Length() != Length()) {
    SetError(kErrSizeMismatch);
    return nullptr;
  }
  if (!dynamic_cast<const Vector*>(&other) || other.TypeCode() == kObjCoef) {
    SetError(kErrTypeMismatch);
    return nullptr;
  }
  // The vectors become two columns, filled one after the other, so that an NA in either drops the
  // pair.
  Matrix pair(2, Length(), false);
  std::copy(begin(), end(), pair.begin());
  std::copy(other.begin(), other.end(), pair.begin() + Length());
  std::unique_ptr<TriangularMatrix> s(correlation ? correlation_of_columns(pair) : pair.Covariance(population));
  return new Scalar(s ? s->At(1, 0) : dNA);
}

double third_comoment(const BaseMatrix& x, int a, int b, int c) {
  if (ErrorCode()) return dNA;
  // No mean is subtracted and NA is not skipped, so x must already hold deviations for a central
  // moment.
  double s = 0;
  for (int r = 0; r < x.Rows(); ++r) s += x.Value(a, r) * x.Value(b, r) * x.Value(c, r);
  return x.Rows() ? s / x.Rows() : dNA;
}

double fourth_comoment(const BaseMatrix& x, int a, int b, int c, int d) {
  if (ErrorCode()) return dNA;
  double s = 0;
  for (int r = 0; r < x.Rows(); ++r) s += x.Value(a, r) * x.Value(b, r) * x.Value(c, r) * x.Value(d, r);
  return x.Rows() ? s / x.Rows() : dNA;
}

void sym_diagonal_variances(const TriangularMatrix& s, Vector& out, bool zeroNegatives) {
  // Elements of out beyond the order of s keep their values. A diagonal of -0.5 gives 0 with
  // zeroNegatives and NA without it.
  for (int i = 0; i < out.Length() && i < s.Order(); ++i) {
    double x = s.At(i, i);
    if (zeroNegatives && !IsNA(x) && x < 0) x = 0;
    out[i] = IsNA(x) || x < 0 ? dNA : x;
  }
}
