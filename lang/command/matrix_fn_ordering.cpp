// Ordering, ranking, standardising and transform functions of matrices: sorts, ranks and
// percentiles, standardisation, the Cholesky factor, eigen decompositions of syms, element
// reciprocals, diagonal matrices, NA replacement and lags.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_arithmetic.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "data/workfile/series/series.h"
#include "lang/command/declarations.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

enum Id : int {
  kCholesky = 1500, kColPctiles = 1520, kColRanks = 1522, kColSort = 1523, kColStdize = 1536, kColStdizeP = 1537,
  kMakeDiagonal = 1549, kEigenvalues = 1561, kEigenvectors = 1562, kEinv = 1563, kPctiles = 1635, kRanks = 1643,
  kNan = 1645, kRowPctiles = 1649, kRowRanks = 1651, kRowSort = 1652, kSort = 1660, kStdize = 1663,
  kStdizeP = 1664, kLag = 1693,
};

int most_arguments(int id) {
  switch (id) {
    case kSort: case kColRanks: case kColPctiles: case kRowRanks: case kRowPctiles: case kRanks: return 3;
    case kColSort: case kRowSort: case kPctiles: case kNan: case kLag: case kMakeDiagonal: return 2;
    case kEinv: return 1;
    default: return -1;  // further arguments are not read
  }
}

bool is_matrix_like(int kind) {
  return kind == kObjSym || kind == kObjMatrix || kind == kObjVector || kind == kObjCoef || kind == kObjRowVector;
}

// An absent option, one that is not text and a failed evaluation all give an empty text, which
// callers treat as ascending order and average ranks. Only the failed evaluation leaves an error
// behind.
vstring option_text(Node& node, int i) {
  if (node.ChildCount() <= i || ErrorCode()) return vstring();
  ObjectRef v = eval_arg(node, i, true);
  vstring text;
  if (!ErrorCode()) {
    const int kind = object_ref_type(v);
    if (kind == kObjString || kind == kObjStringObj) text = object_ref_text(v);
  }
  object_ref_release(v);
  return text;
}

// NA sorts after every number in ascending order and before them in descending order.
void sort_values(double* x, int n, bool descending) {
  // NA values are set aside first, so std::sort compares numbers only. Reversing the whole array
  // then moves them to the front: 3, NA, 1 becomes 1, 3, NA ascending and NA, 3, 1 descending.
  double* end = std::stable_partition(x, x + n, [](double v) { return !IsNA(v); });
  std::sort(x, end);
  if (descending) std::reverse(x, x + n);
}

// Ranks of the values (1-based); NA keeps NA. ties: i in order, f first, l last, r random,
// otherwise the average rank of the group.
std::vector<double> rank_values(const std::vector<double>& x, bool descending, char ties) {
  const int n = static_cast<int>(x.size());
  std::vector<int> order;
  for (int i = 0; i < n; ++i)
    if (!IsNA(x[i])) order.push_back(i);
  // order holds the positions of the non-NA values. The stable sort keeps equal values in their
  // original sequence, which is what makes the ranks for ties 'i' follow position.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return descending ? x[a] > x[b] : x[a] < x[b]; });
  std::vector<double> ranks(static_cast<size_t>(n), dNA);
  // One generator per thread, kept between calls and started from a fixed seed, so every thread
  // begins with the same sequence of random tie breaks.
  static thread_local std::mt19937_64 shuffle_generator{0x5eed};
  for (size_t start = 0; start < order.size();) {
    // order[start] to order[end - 1] becomes one group of equal values. For 10, 20, 20, 5 the two
    // 20s have start 2 and end 4, so the default rank is 1 / 2 + 2 + 1 = 3.5; 'f' gives both 3,
    // 'l' gives both 4, and 'i' gives 3 and 4.
    size_t end = start + 1;
    while (end < order.size() && x[order[end]] == x[order[start]]) ++end;
    // Only positions inside the group are shuffled, so the ranks of unequal values are not
    // affected.
    if (ties == 'r') std::shuffle(order.begin() + static_cast<long>(start), order.begin() + static_cast<long>(end), shuffle_generator);
    const double count = static_cast<double>(end - start);
    for (size_t k = start; k < end; ++k) {
      double r;
      switch (ties) {
        case 'i': case 'r': r = static_cast<double>(k + 1); break;
        case 'f': r = static_cast<double>(start + 1); break;
        case 'l': r = static_cast<double>(end); break;
        default: r = (count - 1) / 2 + static_cast<double>(start) + 1; break;
      }
      ranks[static_cast<size_t>(order[k])] = r;
    }
    start = end;
  }
  return ranks;
}

void standardise(double* x, int n, int stride, bool population) {
  double sum = 0;
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (!IsNA(x[i * stride])) {
      sum += x[i * stride];
      ++k;
    }
  const double mean = k ? sum / k : dNA;
  // The second pass needs the finished mean: it turns the values into deviations in place and sums
  // their squares, again leaving out NA.
  double ss = 0;
  for (int i = 0; i < n; ++i) {
    double& v = x[i * stride];
    if (!IsNA(v)) {
      v -= mean;
      ss += v * v;
    }
  }
  // For 1, 2, 3 the squares sum to 2: the sample variance is 2 / 2 = 1 and the results are -1, 0,
  // 1, while the population form divides by 3. A single value in the sample form would mean
  // dividing by 0 and gives NA instead.
  const double variance = k - (population ? 0 : 1) > 0 ? ss / (k - (population ? 0 : 1)) : dNA;
  // Equal values have variance 0, which cannot serve as a divisor, so all n elements become NA.
  const bool usable = !IsNA(variance) && variance > 0;
  for (int i = 0; i < n; ++i) x[i * stride] = usable ? x[i * stride] / std::sqrt(variance) : dNA;
}

BaseMatrix* make_diagonal(const BaseMatrix& v, int k) {
  const int n = v.Length();
  // The offset needs |k| further rows and columns. Values 1, 2 with k = 1 give order 3 with 1 at
  // (0, 1) and 2 at (1, 2); k = -1 puts them at (1, 0) and (2, 1).
  const int order = n + std::abs(k);
  // An unshifted diagonal is symmetric and fits a triangular object; a shifted one needs the full
  // matrix below.
  if (k == 0) {
    auto* out = new TriangularMatrix(n);
    out->Fill(0);
    for (int i = 0; i < n; ++i) out->At(i, i) = v.begin()[i];
    return out;
  }
  auto* out = new Matrix(order, order, true);
  for (int i = 0; i < n; ++i) {
    if (k > 0) out->At(i, i + k) = v.begin()[i];
    else out->At(i - k, i) = v.begin()[i];
  }
  return out;
}

// Every column shifted down n rows (up for negative n), NA where nothing moves in.
void lag_columns(double* x, int rows, int cols, int n) {
  // The shifted column is built aside because c is both source and destination. For 1, 2, 3 a
  // shift of 1 gives NA, 1, 2 and -1 gives 2, 3, NA; a shift of the column's length or more leaves
  // only NA.
  std::vector<double> column(static_cast<size_t>(rows));
  for (int j = 0; j < cols; ++j) {
    double* c = x + static_cast<size_t>(j) * rows;
    for (int i = 0; i < rows; ++i) column[i] = i - n >= 0 && i - n < rows ? c[i - n] : dNA;
    std::copy(column.begin(), column.end(), c);
  }
}

// The returned reference is empty either way; the answer lies in the error state, which the caller
// has to test.
ObjectRef require_no_na(const BaseMatrix& m) {
  if (m.HasNA()) SetError(kErrNAFound);
  return {};
}

ObjectRef ordering_function(Node& node) {
  const int id = node.kind;
  const int most = most_arguments(id);
  if (most >= 0 && node.ChildCount() > most) {
    SetError(kErrTooManyArguments);
    return {};
  }
  ObjectRef v = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  const int kind = object_ref_type(v);
  BaseMatrix* m = as_matrix(v.obj);
  if (!is_matrix_like(kind)) m = nullptr;
  // From here on the cases leave with break, not return, so that the code after the switch can
  // release v and also drop a result that was built before an error.
  ObjectRef result;
  switch (id) {
    case kSort: case kRanks: case kPctiles: case kEinv: {
      if (!m) {
        function_operand_error(v.obj ? kind : 227, kObjMatrixLike);
        break;
      }
      if (id == kEinv) {
        result = ObjectRef{element_reciprocal(m, nullptr), 1};
        break;
      }
      BaseMatrix* copy = m->Clone();
      result = ObjectRef{copy, 1};
      const bool descending = id != kPctiles && option_text(node, 1) == "d";
      // kPctiles has no order argument, so its ties option is argument 1 instead of 2 and its
      // ranking is ascending.
      const vstring ties = option_text(node, id == kPctiles ? 1 : 2);
      if (id == kSort) {
        sort_values(copy->Payload(), copy->Length(), descending);
        break;
      }
      const std::vector<double> values(copy->begin(), copy->end());
      const std::vector<double> ranks = rank_values(values, descending, ties.isNull() ? ' ' : ties.at(0));
      // With 4 distinct values the factor is 25, giving 25, 50, 75 and 100. The length counts NA
      // entries too.
      const double scale = id == kPctiles ? 100.0 / static_cast<double>(ranks.size()) : 1.0;
      for (size_t i = 0; i < ranks.size(); ++i) copy->Payload()[i] = IsNA(ranks[i]) ? dNA : ranks[i] * scale;
      break;
    }
    case kColSort: case kRowSort: case kColRanks: case kRowRanks: case kColPctiles: case kRowPctiles: {
      const bool sorting = id == kColSort || id == kRowSort;
      if (kind != kObjMatrix && !(sorting && (kind == kObjMatrix))) {
        if (sorting) function_operand_error(v.obj ? kind : 227, kObjMatrixLike);
        else SetError(kErrNeedsMatrix);
        break;
      }
      auto* copy = new Matrix(*m);
      result = ObjectRef{copy, 1};
      // One loop serves both directions: lines is the number of rows or columns and length the
      // elements in each. The buffer gives sort_values and rank_values a contiguous array even for
      // a row.
      const bool byRow = id == kRowSort || id == kRowRanks || id == kRowPctiles;
      const bool descending = option_text(node, 1) == "d";
      const vstring ties = option_text(node, 2);
      const int lines = byRow ? copy->Rows() : copy->Cols();
      const int length = byRow ? copy->Cols() : copy->Rows();
      std::vector<double> line(static_cast<size_t>(length));
      for (int a = 0; a < lines; ++a) {
        for (int b = 0; b < length; ++b) line[b] = byRow ? copy->At(a, b) : copy->At(b, a);
        if (sorting) {
          sort_values(line.data(), length, descending);
        } else {
          line = rank_values(line, descending, ties.isNull() ? ' ' : ties.at(0));
          if (id == kColPctiles || id == kRowPctiles)
            for (double& r : line)
              if (!IsNA(r)) r *= 100.0 / length;
        }
        for (int b = 0; b < length; ++b) (byRow ? copy->At(a, b) : copy->At(b, a)) = line[b];
      }
      break;
    }
    case kStdize: case kStdizeP: case kColStdize: case kColStdizeP: {
      if (kind != kObjMatrix) {
        SetError(kErrNeedsMatrix);
        break;
      }
      auto* copy = new Matrix(*m);
      result = ObjectRef{copy, 1};
      const bool population = id == kStdizeP || id == kColStdizeP;
      // kStdize and kStdizeP treat all elements as one sample; the column ids give each column its
      // own mean and variance.
      if (id == kStdize || id == kStdizeP) standardise(copy->Payload(), copy->Length(), 1, population);
      else
        for (int j = 0; j < copy->Cols(); ++j)
          standardise(copy->Payload() + static_cast<size_t>(j) * copy->Rows(), copy->Rows(), 1, population);
      break;
    }
    case kCholesky: case kEigenvalues: case kEigenvectors: {
      auto* s = dynamic_cast<TriangularMatrix*>(v.obj);
      if (!s) {
        function_operand_error(v.obj ? kind : 227, kObjSym);
        break;
      }
      require_no_na(*s);
      if (ErrorCode()) break;
      BaseMatrix* out = id == kCholesky       ? static_cast<BaseMatrix*>(s->CholeskyFactor())
                        : id == kEigenvalues ? static_cast<BaseMatrix*>(s->Eigenvalues())
                                             : static_cast<BaseMatrix*>(s->Eigenvectors());
      if (out) result = ObjectRef{out, 1};
      break;
    }
    case kMakeDiagonal: {
      // A matrix qualifies only with a single column; a one-row matrix is refused although a row
      // vector object is accepted.
      const bool usable = (kind == kObjMatrix && m->Cols() == 1) || kind == kObjVector || kind == kObjRowVector;
      if (!usable) {
        SetError(kErrSolveVector);
        break;
      }
      const double k = eval_arg_double(node, 1, 0, false);
      if (ErrorCode()) break;
      // The offset is cut towards zero, so -1.7 becomes -1, and NA means the main diagonal.
      result = ObjectRef{make_diagonal(*m, IsNA(k) ? 0 : static_cast<int>(std::trunc(k))), 1};
      break;
    }
    case kNan: {
      const double value = eval_arg_double(node, 1, dNA, true);
      if (ErrorCode()) break;
      if (auto* s = dynamic_cast<series*>(v.obj); s && !s->IsAlpha()) {
        auto* copy = new series(*s, 0);
        result = ObjectRef{copy, 1};
        if (double* x = copy->MutableValues())
          for (int i = 0; i < copy->Length(); ++i)
            if (IsNA(x[i])) x[i] = value;
        break;
      }
      result = copy_object_value(v);
      if (BaseMatrix* copy = as_matrix(result.obj))
        for (double& x : *copy)
          if (IsNA(x)) x = value;
      break;
    }
    case kLag: {
      const double n = eval_arg_double(node, 1, dNA, true);
      if (ErrorCode()) break;
      // floor, unlike the trunc used for the diagonal, takes -0.5 to -1 and so shifts up by one
      // row. NA means no shift.
      const int shift = IsNA(n) ? 0 : static_cast<int>(std::floor(n));
      if (auto* s = dynamic_cast<series*>(v.obj); s && !s->IsAlpha()) {
        auto* copy = new series(*s, 0);
        result = ObjectRef{copy, 1};
        if (double* x = copy->MutableValues()) lag_columns(x, copy->Length(), 1, shift);
      } else if (kind == kObjMatrix || kind == kObjVector) {
        BaseMatrix* copy = m->Clone();
        result = ObjectRef{copy, 1};
        lag_columns(copy->Payload(), copy->Rows(), copy->Cols(), shift);
      } else {
        function_operand_error(v.obj ? kind : 227, kObjMatrix);
      }
      break;
    }
    // Every id registered below has a case, so this is reached only by an id that is registered
    // without one.
    default:
      SetErrorText(kErrInvalidNode, "", "- node type(" + std::to_string(id) + ")");
      break;
  }
  // m points to the object in v, so v can be released only now that the result has been built from
  // it.
  object_ref_release(v);
  if (ErrorCode()) {
    object_ref_release(result);
    return {};
  }
  return result;
}

}  // namespace

void register_ordering_functions() {
  register_function_family({kCholesky, kColPctiles, kColRanks, kColSort, kColStdize, kColStdizeP, kMakeDiagonal,
                            kEigenvalues, kEigenvectors, kEinv, kPctiles, kRanks, kNan, kRowPctiles, kRowRanks,
                            kRowSort, kSort, kStdize, kStdizeP, kLag},
                           ordering_function);
}
