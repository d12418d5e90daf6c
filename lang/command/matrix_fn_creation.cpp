// Functions that make new matrices: filled and patterned matrices, listed vectors, random
// matrices, grids, ranges and sequences.
#include <cmath>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/distributions/dist_dispatch.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

// Builds new matrices and vectors from a call node and returns them as object references. Four
// handlers, registered by node kind at the end, check the argument count and an open workfile,
// evaluate the arguments and then allocate. Filled and patterned shapes share one builder, which
// the random matrices also use to get storage before drawing into it. Failures travel through the
// global error state, so a handler returns an empty reference and frees what it had allocated.
constexpr int kMostListed = 96;

enum Id : int {
  kCommute = 1526, kDuplic = 1551, kDuplicInv = 1552, kElimin = 1566, kFilledMatrix = 1576, kFilledSym = 1577,
  kFilledRowVector = 1578, kFilledVector = 1579, kIdentity = 1589, kOnes = 1634, kUnitVector = 1674, kZeros = 1678,
  kFill = 1575, kMRnd = 1622, kMNRnd = 1623, kGrid = 1587, kRange = 1641, kSeq = 1655, kSeqM = 1656,
};

constexpr int kDrawUniform = 1319;
constexpr int kDrawNormal = 1313;

bool workfile_open() {
  if (evaluator_host().CurrentPage()) return true;
  SetError(kErrNoWorkfile);
  return false;
}

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. NA becomes 0, which callers treat as a
// size not given or refuse.
int size_of(double x) { return IsNA(x) ? 0 : static_cast<int>(std::trunc(x)); }

// Sizes the constructors would refuse; error 113 for a negative size.
bool sizes_valid(int cols, int rows) {
  if (cols < 0 || rows < 0) {
    SetError(kErrNonPositiveDimension);
    return false;
  }
  return matrix_size_allowed(cols, rows);
}

// Position of element (p, q), p >= q, of an n x n matrix in the column-wise stacking of its lower
// triangle.
int half_vec_position(int p, int q, int n) { return p + n * q - q * (q + 1) / 2; }

// The meaning of m depends on id: a column count, the 1-based position of the one in a unit
// vector, or the second dimension of a commutation matrix. The caller owns the result; a refused
// size gives null.
BaseMatrix* patterned(int id, int n, int m, double x) {
  switch (id) {
    case kFilledMatrix: {
      if (!sizes_valid(m, n)) return nullptr;
      // The constructor takes columns before rows, while At takes the row first.
      auto* out = new Matrix(m, n, false);
      out->Fill(x);
      return out;
    }
    case kFilledSym: case kIdentity: {
      if (!sizes_valid(n, n) || !symmetric_size_allowed(n)) return nullptr;
      auto* out = new TriangularMatrix(n);
      if (id == kIdentity) out->MakeIdentity(n);
      else out->Fill(x);
      return out;
    }
    case kFilledRowVector: case kFilledVector: {
      if (!sizes_valid(1, n)) return nullptr;
      auto* out = new Vector(n, id == kFilledVector, false);
      out->Fill(x);
      return out;
    }
    case kUnitVector: {
      if (!sizes_valid(1, n)) return nullptr;
      if (m < 1 || m > n) {
        SetError(kErrIndexRange);
        return nullptr;
      }
      auto* out = new Vector(n, true, true);
      (*out)[m - 1] = 1;
      return out;
    }
    case kCommute: {
      if (n < 1 || m < 1) {
        SetError(kErrSizeError);
        return nullptr;
      }
      if (!sizes_valid(n * m, n * m)) return nullptr;
      auto* out = new Matrix(n * m, n * m, true);
      // Row i * m + j picks column j * n + i, which turns the column stacking of an n x m matrix
      // into that of its transpose. With n = 2 and m = 3, element (0,1) sits at 2 in the first
      // stacking and at 1 in the second, so At(1, 2) is set. Only the ones are written; the rest
      // must start as zero.
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) out->At(i * m + j, j * n + i) = 1;
      return out;
    }
    case kDuplic: case kDuplicInv: case kElimin: {
      if (n < 1) {
        SetError(kErrSizeError);
        return nullptr;
      }
      const int half = n * (n + 1) / 2, full = n * n;
      // The duplication matrix is tall, full rows by half columns; the other two are wide. For n =
      // 2 that is 4 x 3 against 3 x 4.
      const bool wide = id != kDuplic;
      if (!sizes_valid(wide ? full : half, wide ? half : full)) return nullptr;
      auto* out = wide ? new Matrix(full, half, true) : new Matrix(half, full, true);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          // Taking the larger index first maps (i, j) and (j, i) to the same half position, as
          // both hold one value in a symmetric matrix.
          const int h = half_vec_position(std::max(i, j), std::min(i, j), n);
          if (id == kDuplic) out->At(j + n * i, h) = 1;
          else if (id == kDuplicInv) out->At(h, n * i + j) = i == j ? 1.0 : 0.5;
          else if (i >= j) out->At(half_vec_position(i, j, n), i + n * j) = 1;
        }
      return out;
    }
    default:
      SetErrorText(kErrInternalProgram, "", "(invalid object passed to CreateFilled)");
      return nullptr;
  }
}

ObjectRef filled_function(Node& node) {
  int id = node.kind;
  if (!check_argument_count(node, 0, id == kFilledMatrix ? 3 : 2)) return {};
  if (!workfile_open()) return {};
  const int n = size_of(eval_arg_double(node, 0, 0, true));
  // Evaluated once as a double because it may be the fill value or, truncated, the size m.
  const double second = eval_arg_double(node, 1, 0, false);
  double x = id == kFilledMatrix ? eval_arg_double(node, 2, 0, false) : second;
  int m = size_of(second);
  if (id == kZeros || id == kOnes) {
    x = id == kOnes ? 1.0 : 0.0;
    // A second size of zero or NA turns zeros and ones into a vector of length n. The id is
    // rewritten here because patterned has no case for these two kinds.
    id = m != 0 ? kFilledMatrix : kFilledVector;
  }
  if (ErrorCode()) return {};
  BaseMatrix* out = patterned(id, n, m, x);
  if (ErrorCode()) {
    delete out;
    return {};
  }
  return ObjectRef{out, 1};
}

ObjectRef fill_function(Node& node) {
  if (!check_argument_count(node, 0, kMostListed)) return {};
  if (!workfile_open()) return {};
  auto* out = new Vector(node.ChildCount(), true, false);
  // Evaluation stops at the first error, and the partly filled vector is then deleted.
  for (int i = 0; i < node.ChildCount() && !ErrorCode(); ++i) (*out)[i] = eval_arg_double(node, i, dNA, true);
  if (ErrorCode()) {
    delete out;
    return {};
  }
  return ObjectRef{out, 1};
}

ObjectRef random_matrix_function(Node& node) {
  if (!check_argument_count(node, 0, 2)) return {};
  if (!workfile_open()) return {};
  const int n = size_of(eval_arg_double(node, 0, 0, true));
  const int m = size_of(eval_arg_double(node, 1, 0, false));
  if (ErrorCode()) return {};
  // The zeros are placeholders, since the loop below overwrites each element with its own draw.
  BaseMatrix* out = m == 0 ? patterned(kFilledVector, n, 0, 0) : patterned(kFilledMatrix, n, m, 0);
  if (!out) return {};
  const int code = node.kind == kMRnd ? kDrawUniform : kDrawNormal;
  for (double& x : *out) x = dist_call0(code);
  return ObjectRef{out, 1};
}

ObjectRef sequence_function(Node& node) {
  const int id = node.kind;
  const int count = id == kRange ? 2 : 3;
  if (!check_argument_count(node, count, count)) return {};
  if (!workfile_open()) return {};
  // Declared outside the try so that the handler can delete it; it is still null if reading an
  // argument throws.
  Vector* out = nullptr;
  try {
    ArgList args(node);
    if (id == kGrid) {
      const double lo = args.NumberArg(0), hi = args.NumberArg(1);
      const int n = args.IntArg(2);
      if (n < 2) {
        SetError(kErrGridPoints);
        return {};
      }
      out = new Vector(n, true, false);
      // Weights the two ends instead of adding a step repeatedly, so rounding does not build up.
      // From 0 to 1 with n = 5, i = 1 gives 0.25 * 1 + 0.75 * 0 = 0.25. The n < 2 test above keeps
      // n - 1 from being zero.
      for (int i = 0; i < n; ++i) (*out)[i] = static_cast<double>(i) / (n - 1) * hi + static_cast<double>(n - 1 - i) / (n - 1) * lo;
    } else if (id == kRange) {
      const int a = args.IntArg(0), b = args.IntArg(1);
      const int step = b > a ? 1 : (b < a ? -1 : 0);
      // Counts both ends: 5 to 2 has length 4 and step -1, and equal ends give one element. Two
      // ints can lie further apart than an int can hold, hence the wider type and the clamp before
      // the size check.
      const long long length = std::llabs(static_cast<long long>(b) - a) + 1;
      if (!sizes_valid(1, static_cast<int>(std::min<long long>(length, 0x7fffffff)))) return {};
      out = new Vector(static_cast<int>(length), true, false);
      for (int i = 0; i < length; ++i) (*out)[i] = a + static_cast<double>(i) * step;
    } else {
      const double start = args.NumberArg(0), step = args.NumberArg(1);
      const int n = size_of(args.NumberArg(2));
      if (n <= 0) {
        SetError(kErrVectorLength);
        return {};
      }
      if (!sizes_valid(1, n)) return {};
      out = new Vector(n, true, false);
      (*out)[0] = start;
      // With start 2, step 3 and n = 4, kSeq gives 2, 5, 8, 11 and kSeqM gives 2, 6, 18, 54. The
      // latter reads the previous element, so the loop must run upward from a stored first one.
      for (int i = 1; i < n; ++i) (*out)[i] = id == kSeq ? i * step + start : step * (*out)[i - 1];
    }
  } catch (const NodeArgumentError&) {
    delete out;
    return {};
  }
  return ObjectRef{out, 1};
}

}  // namespace

// A kind added to the first family also needs a case in patterned, or it ends in the internal
// error there. In sequence_function an unknown kind would run as the multiplicative sequence.
void register_creation_functions() {
  register_function_family({kCommute, kDuplic, kDuplicInv, kElimin, kFilledMatrix, kFilledSym, kFilledRowVector,
                            kFilledVector, kIdentity, kOnes, kUnitVector, kZeros},
                           filled_function);
  register_function_family({kFill}, fill_function);
  register_function_family({kMRnd, kMNRnd}, random_matrix_function);
  register_function_family({kGrid, kRange, kSeq, kSeqM}, sequence_function);
}
