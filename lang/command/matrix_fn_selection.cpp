// Positions selected by a range test (@IBETWEEN) and the grouping of identical rows (@DUPSOBS,
// @DUPSID, @DUPSELEM).
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

// The limit applies to the columns of all arguments of one call together, not to each argument.
constexpr int kMaxSortColumns = 20;

enum Id : int { kIBetween = 1832, kDupsElem = 1553, kDupsId = 1554, kDupsObs = 1555 };

bool is_matrix_kind(int kind) {
  return kind == kObjSym || kind == kObjMatrix || kind == kObjVector || kind == kObjCoef || kind == kObjRowVector;
}

// Scans the elements column by column and returns the 1-based positions of those within the closed
// range. The result is a vector, of length 0 when nothing matches.
ObjectRef ibetween_function(Node& node) {
  if (!check_argument_count(node, 3, 3)) return {};
  try {
    ArgList args(node);
    const int kind = args.Kind(0);
    // Scalars and strings get their own message; other kinds that are not matrices go through the
    // general operand error below.
    if (kind == kObjScalar || kind == kObjString || kind == kObjStringObj) {
      SetErrorText(kErrInvalidArgument, "", "sent to function");
      return {};
    }
    if (!is_matrix_kind(kind)) {
      function_operand_error(kind, kObjMatrix);
      return {};
    }
    const BaseMatrix& x = *as_matrix(args.Get(0).obj);
    const double lo = args.NumberArg(1), hi = args.NumberArg(2);
    // Equal bounds are allowed and select exact matches.
    if (lo > hi) {
      SetErrorText(kErrInvalidValue, "", "comparisons (low > high)");
      return {};
    }
    // Positions in element order, with the row label of each where the object has row labels.
    std::vector<int> positions;
    const int rows = x.Rows(), cols = x.Cols();
    for (int j = 0; j < cols; ++j)
      for (int i = 0; i < rows; ++i) {
        const double v = x.Value(j, i);
        // Value takes the column first, but the position counts down the rows. With 3 rows, the
        // element at 0-based row 1 and column 2 gets position 7 and is reported as 8. An NA
        // element is not selected, and an NA bound selects nothing.
        if (!IsNA(v) && !IsNA(lo) && !IsNA(hi) && lo <= v && v <= hi) positions.push_back(i + j * rows);
      }
    auto* out = new Vector(static_cast<int>(positions.size()), true, false);
    for (size_t k = 0; k < positions.size(); ++k) (*out)[static_cast<int>(k)] = positions[k] + 1;
    if (x.HasRowLabels() && !positions.empty()) {
      std::string labels;
      for (size_t k = 0; k < positions.size(); ++k) {
        if (k) labels += ' ';
        // Taking the position modulo rows recovers the row: 7 % 3 is 1. A row with several matches
        // therefore repeats its label, which keeps labels and positions the same in number.
        labels += x.RowLabel(positions[k] % rows, false).str();
      }
      out->SetRowLabels(labels.c_str());
    }
    return ObjectRef{out, 1};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

// a before b by the columns in turn; NA after every number and equal to another NA.
int compare_values(double a, double b) {
  const bool na = IsNA(a), nb = IsNA(b);
  // A single NA is settled before < and > are tried, which gives the sort below one consistent
  // order.
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Gathers the columns of the arguments as sort keys, sorts row numbers by them and walks the runs
// of equal rows. The arguments act as one wide matrix, so they must agree in row count.
ObjectRef duplicates_function(Node& node) {
  const int id = node.kind;
  // At least one argument is needed, because n would otherwise stay at -1 and could not size the
  // index.
  if (!check_argument_count(node, 1, -1)) return {};
  try {
    ArgList args(node);
    std::vector<std::vector<double>> columns;
    int n = -1;
    for (int a = 0; a < args.Count(); ++a) {
      const BaseMatrix* m = args.BaseMatrixArg(a);
      if (n >= 0 && m->Rows() != n) {
        SetError(kErrRowCountsDiffer);
        return {};
      }
      n = m->Rows();
      for (int j = 0; j < m->Cols(); ++j) {
        // The test comes before the column is added, so 20 columns pass and the 21st fails.
        if (static_cast<int>(columns.size()) == kMaxSortColumns) {
          SetError(kErrTooManySortKeys);
          return {};
        }
        columns.emplace_back();
        for (int i = 0; i < n; ++i) columns.back().push_back(m->Value(j, i));
      }
    }
    auto order = [&](int a, int b) {
      for (const auto& c : columns)
        if (const int k = compare_values(c[static_cast<size_t>(a)], c[static_cast<size_t>(b)])) return k;
      return 0;
    };
    std::vector<int> index(static_cast<size_t>(n));
    std::iota(index.begin(), index.end(), 0);
    // Only row numbers move, not the data. Stability keeps equal rows in their original order, so
    // the kDupsElem numbers rise with the row number within a group.
    std::stable_sort(index.begin(), index.end(), [&](int a, int b) { return order(a, b) < 0; });
    auto* out = new Vector(n, true, false);
    int group = 0;
    // Equal rows are now neighbours, and each pass handles one run from start up to but not
    // including end. For a single column 5, 3, 5, 5 the index is 1, 0, 2, 3. kDupsObs then gives
    // 3, 1, 3, 3, kDupsId gives 2, 1, 2, 2 and kDupsElem gives 1, 1, 2, 3.
    for (int start = 0; start < n;) {
      int end = start + 1;
      while (end < n && order(index[static_cast<size_t>(start)], index[static_cast<size_t>(end)]) == 0) ++end;
      ++group;
      for (int k = start; k < end; ++k) {
        // Results are stored under the original row number, which undoes the sort. Group numbers
        // still follow the sorted order, not first appearance.
        const int row = index[static_cast<size_t>(k)];
        (*out)[row] = id == kDupsObs ? end - start : id == kDupsId ? group : k - start + 1;
      }
      start = end;
    }
    return ObjectRef{out, 1};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

}  // namespace

void register_selection_functions() {
  register_function_family({kIBetween}, ibetween_function);
  register_function_family({kDupsElem, kDupsId, kDupsObs}, duplicates_function);
}
