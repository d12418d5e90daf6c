// Row and column scaling and increments by a vector (@SCALE, @INCR) and the reordering of rows
// or columns by a rank vector (@CAPPLYRANKS, @RAPPLYRANKS). Each works on a copy.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_arithmetic.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

// These ids are matched against node.kind and are also the ids registered at the end, so one
// handler can serve two functions and tell them apart.
enum Id : int { kCApplyRanks = 1521, kRApplyRanks = 1650, kIncr = 1607, kScale = 1654 };

// The caller owns the returned object. If cloning leaves an error pending, whatever Clone returned
// is deleted and null comes back, so a non-null result means no error is pending.
BaseMatrix* copy_of(const BaseMatrix& m) {
  BaseMatrix* out = m.Clone();
  if (ErrorCode()) {
    delete out;
    return nullptr;
  }
  return out;
}

// @SCALE(m, v [, p]) and @INCR(m, v [, x]): v of one column works down the rows, v of one row
// across the columns.
ObjectRef scale_function(Node& node) {
  const int id = node.kind;
  if (!check_argument_count(node, 2, 3)) return {};
  try {
    ArgList args(node);
    // With the third argument left out, the factor is 1. It is read before the operands are
    // checked, so a bad third argument is reported first.
    const double factor = args.NumberArgOr(2, 1);
    if (!check_operand_kind_range(args.Get(0), kObjSym, kObjMatrix)) return {};
    if (!check_operand_kind_range(args.Get(1), kObjMatrix, kObjMatrix)) return {};
    BaseMatrix& m = *as_matrix(args.Get(0).obj);
    const BaseMatrix& v = *as_matrix(args.Get(1).obj);
    // A symmetric first operand is refused for kIncr only; kScale lets it through.
    if (id == kIncr && m.TypeCode() == kObjSym) {
      SetError(kErrNotForThisType);
      return {};
    }
    // Both work on a copy of m, which they hand back.
    std::unique_ptr<BaseMatrix> out(id == kScale ? scale_by_vector_power(m, v, factor, nullptr)
                                                 : add_scaled_vector(m, v, factor, nullptr));
    // The unique_ptr frees a result that arrives together with a pending error, so no half-valid
    // object leaves the function.
    if (ErrorCode() || !out) return {};
    return ObjectRef{out.release(), 1};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

// new[ranks_i] = old[i] along each column (@CAPPLYRANKS) or row (@RAPPLYRANKS).
ObjectRef apply_ranks_function(Node& node) {
  const bool columns = node.kind == kCApplyRanks;
  if (!check_argument_count(node, 2, 3)) return {};
  try {
    ArgList args(node);
    const int kindM = args.Kind(0);
    // Only plain matrices and vectors are accepted here. Other kinds, symmetric ones included,
    // stop with kErrNeedsMatrix.
    if (kindM != kObjMatrix && kindM != kObjVector) {
      SetError(kErrNeedsMatrix);
      return {};
    }
    if (args.Kind(1) != kObjVector) {
      SetErrorText(kErrNeedsVector, "", "for the index");
      return {};
    }
    const BaseMatrix& m = *as_matrix(args.Get(0).obj);
    const BaseMatrix& ranks = *as_matrix(args.Get(1).obj);
    const int n = ranks.Length();
    std::vector<int> to(static_cast<size_t>(n));
    std::vector<bool> seen(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) {
      const double r = ranks.begin()[i];
      // Passing this test n times proves that the ranks are a permutation of 1..n. The range tests
      // must stand before the seen lookup, because r - 1 is used there as an index. Ranks 2, 3, 1
      // pass; 2, 2, 1 fail at the second 2.
      if (IsNA(r) || r != std::floor(r) || r < 1 || r > n || seen[static_cast<size_t>(r - 1)]) {
        SetError(kErrBadPermutation);
        return {};
      }
      seen[static_cast<size_t>(r - 1)] = true;
      // Targets are kept 0-based, so ranks 2, 3, 1 become 1, 2, 0.
      to[static_cast<size_t>(i)] = static_cast<int>(r) - 1;
    }
    const int rows = m.Rows(), cols = m.Cols();
    if (n != (columns ? rows : cols)) {
      SetErrorText(kErrSizeError, "", "- index is wrong size");
      return {};
    }
    // -1 means that each line is reordered. A third argument of 0 also becomes -1, but the range
    // test below rejects it before it could be taken for that default.
    int only = -1;
    if (args.Has(2)) {
      only = args.IntArg(2) - 1;
      if (only < 0 || only >= (columns ? cols : rows)) {
        SetError(columns ? kErrInvalidColumn : kErrBadRow);
        return {};
      }
    }
    std::unique_ptr<BaseMatrix> out(copy_of(m));
    if (!out) return {};
    double* data = out->Payload();
    const int lines = columns ? cols : rows;
    std::vector<double> old(static_cast<size_t>(n));
    for (int line = 0; line < lines; ++line) {
      if (only >= 0 && line != only) continue;
      auto at = [&](int k) -> double& {
        // Elements are stored column by column, so element k of a column is k places from its
        // start, while neighbours in a row lie rows places apart.
        return columns ? data[k + static_cast<size_t>(line) * rows] : data[line + static_cast<size_t>(k) * rows];
      };
      for (int k = 0; k < n; ++k) old[static_cast<size_t>(k)] = at(k);
      for (int k = 0; k < n; ++k) at(to[static_cast<size_t>(k)]) = old[static_cast<size_t>(k)];
    }
    return ObjectRef{out.release(), 1};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

}  // namespace

void register_scaling_functions() {
  register_function_family({kIncr, kScale}, scale_function);
  register_function_family({kCApplyRanks, kRApplyRanks}, apply_ranks_function);
}
