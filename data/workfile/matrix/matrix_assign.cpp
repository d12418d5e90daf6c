// Assignment between objects of the matrix kinds, the conversions it relies on, and the
// deletion of rows and columns.
#include "data/workfile/matrix/matrix_assign.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/na_compare.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/workfile/matrix/series_conversions.h"

namespace {

// Copies one object into another, converts between full and symmetric storage, and removes rows or
// columns. AssignFrom settles errors, permission and shape first, then picks one branch by
// effective type, where a link counts as the type of its target; full and symmetric targets go
// through ToMatrix and ToSymmetric. Failures travel through the shared error state, so conversions
// and deletions return early when one is pending. Value, Element and Resize take the column first,
// At the row first.
int effective_type(const object& obj) {
  const int type = obj.TypeCode();
  return type == kObjLink ? obj.TargetTypeCode() : type;
}

bool is_column_vector_kind(int type) { return type == kObjVector || type == kObjCoef; }

// Keeps a use of the source for the duration of an assignment.
class UseHold {
public:
  explicit UseHold(object* obj) : obj_(obj) { obj_->AddUse(); }
  ~UseHold() { obj_->ReleaseUse(); }
  UseHold(const UseHold&) = delete;
  UseHold& operator=(const UseHold&) = delete;

private:
  object* obj_;
};

// The word list without the words at the (sorted) positions.
vstring drop_words(const vstring& list, const std::vector<int>& positions) {
  std::string out;
  const int n = list.WCount();
  // One cursor walks positions beside the words, so they must ascend without duplicates; a
  // repeated entry would stall it and keep later words. With "a b c d" and positions 1 and 3 the
  // result is "a c ", as positions count from 0 but WordQ from 1.
  size_t next = 0;
  for (int i = 0; i < n; ++i) {
    if (next < positions.size() && positions[next] == i) {
      ++next;
      continue;
    }
    out += list.WordQ(i + 1).str() + " ";
  }
  return vstring(out);
}

}  // namespace

// ---- assignment ----

void BaseMatrix::AssignFrom(object* source, bool resizeAllowed, bool dropNA) {
  if (!source) {
    SetError(kErrNoSource);
    return;
  }
  if (ErrorCode() || source == this) return;
  if (!CanModify()) {
    SetErrorText(kErrMayNotModify, GetName(), "");
    return;
  }
  const int sourceType = effective_type(*source);
  const int targetType = effective_type(*this);
  BaseMatrix* sourceMatrix = as_matrix(source);
  const vmatrix* sourceShape = dynamic_cast<const vmatrix*>(source);
  if (sourceShape && (sourceShape->Rows() != Rows() || sourceShape->Cols() != Cols())) {
    if (!resizeAllowed) SetError(kErrResizeNotAllowed);
    else if (targetType == kObjSym && sourceShape->Rows() != sourceShape->Cols()) SetError(kErrSymmetric);
  }
  if (ErrorCode()) return;
  UseHold hold(source);

  if (sourceMatrix && directly_copyable(sourceType, targetType)) {
    // Column and row vectors hold the same elements in the same order, so swapping the dimensions
    // and labels is enough. A 5 x 1 source becomes rows 1, cols 5, and the memcpy needs no
    // reordering.
    const bool swap = (is_column_vector_kind(sourceType) && targetType == kObjRowVector) ||
                      (sourceType == kObjRowVector && is_column_vector_kind(targetType));
    const int rows = swap ? sourceMatrix->Cols() : sourceMatrix->Rows();
    const int cols = swap ? sourceMatrix->Rows() : sourceMatrix->Cols();
    if ((rows != Rows() || cols != Cols()) && !Resize(cols, rows, 0.0, false)) return;
    std::memcpy(Payload(), sourceMatrix->Payload(), static_cast<size_t>(sourceMatrix->Length()) * 8);
    MarkModified();
    const LabelMatrix& labels = *sourceMatrix;
    if (swap) {
      SetRowLabels(labels.HasColumnLabels() ? labels.ColumnLabels().optr() : nullptr);
      SetColumnLabels(labels.HasRowLabels() ? labels.RowLabels().optr() : nullptr);
    } else {
      SetRowLabels(labels.HasRowLabels() ? labels.RowLabels().optr() : nullptr);
      SetColumnLabels(labels.HasColumnLabels() ? labels.ColumnLabels().optr() : nullptr);
    }
  } else if (sourceType == kObjGroup && targetType == kObjMatrix) {
    series_conversions().GroupToMatrix(*this, *source, false, !dropNA);
  } else if (sourceType == kObjSym && targetType == kObjMatrix && sourceMatrix) {
    static_cast<const TriangularMatrix&>(*sourceMatrix).ToMatrix(static_cast<Matrix*>(this));
  } else if (sourceType == kObjMatrix && targetType == kObjSym && sourceMatrix) {
    // A non-symmetric square matrix is refused like any other shape that a SYM cannot hold.
    sourceMatrix->ToSymmetric(static_cast<TriangularMatrix*>(this), true);
  } else if (sourceType == kObjSeries && (targetType == kObjMatrix || targetType == kObjVector ||
                                          targetType == kObjRowVector)) {
    std::unique_ptr<BaseMatrix> values(series_conversions().SeriesToVector(*source, dropNA));
    if (values && !ErrorCode()) AssignFrom(values.get(), true, dropNA);
  } else if (sourceShape && sourceShape->Rows() == 1 && sourceShape->Cols() == 1) {
    const double* value = const_cast<vmatrix*>(sourceShape)->Element(0, 0);
    if (value) Fill(*value);
  } else {
    operand_type_error('=', sourceType, targetType);
  }
  // Dependents hear of the change only when no branch has left an error.
  if (!ErrorCode())
    if (ObjectHolder* holder = GetHolder()) holder->NotifyDependents(*this);
}

// ---- conversions ----

bool is_symmetric(const BaseMatrix& m) {
  if (m.Rows() != m.Cols()) return false;
  if (m.TypeCode() == kObjSym) return true;
  const int n = m.Rows();
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      const double a = m.Value(i, j), b = m.Value(j, i);
      // The tolerance is relative for large elements and absolute near zero: for a = 1000 it is
      // 1001 x 1e-10, about 1.0e-7, and for a = 0 it is 1e-10.
      const double t = (std::fabs(a) + 1.0) * 1e-10;
      if (is_lt(a + t, b) || is_gt(a - t, b)) return false;
    }
  return true;
}

// A null target makes a new matrix that the caller owns; on an error the pointer comes back as it
// was passed, possibly null. Without check the matrix need only be square.
TriangularMatrix* BaseMatrix::ToSymmetric(TriangularMatrix* target, bool check) const {
  if (ErrorCode()) return target;
  if (Rows() != Cols() || (check && !is_symmetric(*this))) {
    SetError(kErrSymmetric);
    return target;
  }
  const int n = Rows();
  if (!target) target = new TriangularMatrix(n);
  else if (target->Order() != n && !target->SetRows(n, 0.0, false)) return target;
  // Value(i, j) with j >= i is column i, row j, so the lower triangle is the one kept and the
  // upper one is ignored.
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) target->At(j, i) = Value(i, j);
  target->MarkModified();
  return target;
}

Matrix* TriangularMatrix::ToMatrix(Matrix* target) const {
  if (ErrorCode()) return target;
  const int n = Order();
  if (!target) target = new Matrix(n, n, true);
  else if ((target->Rows() != n || target->Cols() != n) && !target->Resize(n, n, 0.0, false)) return target;
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) target->At(i, j) = target->At(j, i) = At(i, j);
  target->MarkModified();
  return target;
}

void outer_product_into(const BaseMatrix& x, const BaseMatrix& y, BaseMatrix& target) {
  if (ErrorCode()) return;
  const int n = x.Length();
  if (y.Length() != n || target.Rows() != n || target.Cols() != n) {
    SetError(kErrSizesDoNotMatch);
    return;
  }
  // x runs down the rows and y across the columns: x = (1, 2) and y = (3, 4) give columns (3, 6)
  // and (4, 8).
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r) *target.Element(c, r) = y.Payload()[c] * x.Payload()[r];
  target.MarkModified();
}

bool copy_to_double_array(const BaseMatrix& source, double* target, int n, bool allowSingle) {
  if (ErrorCode()) return false;
  const int rows = source.Rows(), cols = source.Cols();
  const bool single = rows == 1 && cols == 1;
  // With allowSingle a 1 x 1 source is treated as an ordinary vector of length one and so needs n
  // = 1; without it the value is repeated n times.
  if (single && !allowSingle) {
    const double v = source.Payload()[0];
    std::fill(target, target + n, v);
    if (IsNA(v)) SetError(kErrMissingValue);
    return !ErrorCode();
  }
  if ((rows != 1 && cols != 1) || std::max(rows, cols) != n) {
    SetError(kErrSizeMismatch);
    return false;
  }
  // Copying goes on past an NA, so target is completely filled even when the call ends with the
  // missing-value error.
  bool na = false;
  for (int i = 0; i < n; ++i) {
    target[i] = source.Payload()[i];
    na = na || IsNA(target[i]);
  }
  if (na) SetError(kErrMissingValue);
  return !ErrorCode();
}

// ---- deleting rows and columns ----

bool BaseMatrix::DeleteRowsCols(bool rows, std::vector<int> positions) {
  if (ErrorCode()) return false;
  if (positions.empty()) return true;
  // Ascending order lets the walks below use one cursor, and removing duplicates makes the count
  // right: {3, 1, 3} on 5 rows becomes {1, 3} and leaves 3.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  const int count = rows ? Rows() : Cols();
  // A position outside the object would address memory it does not own.
  if (positions.front() < 0 || positions.back() >= count) {
    SetError(kErrIndexRange);
    return false;
  }
  const int remaining = count - static_cast<int>(positions.size());
  if (remaining <= 0) {
    SetError(kErrDropCount);
    return false;
  }
  if (RefusesShapeChange()) return false;
  const int oldRows = Rows(), oldCols = Cols();
  const int newRows = rows ? remaining : oldRows, newCols = rows ? oldCols : remaining;
  // The kept elements are gathered in a separate buffer before the payload is reallocated. The
  // data lies column by column: dropping row 1 of a 3 x 2 matrix keeps payload elements 0, 2, 3
  // and 5.
  std::vector<double> kept;
  kept.reserve(static_cast<size_t>(newRows) * newCols);
  for (int c = 0, dc = 0; c < oldCols; ++c) {
    if (!rows && dc < static_cast<int>(positions.size()) && positions[static_cast<size_t>(dc)] == c) {
      ++dc;
      continue;
    }
    for (int r = 0, dr = 0; r < oldRows; ++r) {
      if (rows && dr < static_cast<int>(positions.size()) && positions[static_cast<size_t>(dr)] == r) {
        ++dr;
        continue;
      }
      kept.push_back(Payload()[r + static_cast<int64_t>(c) * oldRows]);
    }
  }
  if (rows && HasRowLabels()) SetRowLabels(drop_words(RowLabels(), positions).optr());
  if (!rows && HasColumnLabels()) SetColumnLabels(drop_words(ColumnLabels(), positions).optr());
  if (!ReallocatePayload(static_cast<int64_t>(kept.size()))) {
    // When the new payload can't be had, the object is reduced to a 1 x 1 shape so that its
    // dimensions match its storage. The error is saved around this second allocation and put back
    // for the caller.
    ErrorState saved;
    SaveError(saved);
    ReallocatePayload(1);
    RestoreError(saved);
    WriteDims(1, 1, 1);
    return false;
  }
  std::memcpy(Payload(), kept.data(), kept.size() * 8);
  WriteDims(newCols, newRows, newCols * newRows);
  MarkModified();
  return !ErrorCode();
}

// Deletion is asked for as rows in either orientation, and positions count elements; a request
// with rows false is turned down without setting an error.
bool Vector::DeleteRowsCols(bool rows, std::vector<int> positions) {
  if (!rows) return false;
  // A row vector keeps its elements along its columns.
  if (IsRowOriented()) {
    const bool ok = BaseMatrix::DeleteRowsCols(false, std::move(positions));
    SetRowOriented(true);
    return ok;
  }
  return BaseMatrix::DeleteRowsCols(true, std::move(positions));
}

bool TriangularMatrix::DeleteRowsCols(bool rows, std::vector<int> positions) {
  if (ErrorCode()) return false;
  if (positions.empty()) return true;
  // Only a trailing block can go, and descending order lets the loop check that: for n = 5, {4, 3}
  // passes while {4, 2} fails because 3 is expected second. Row and column go together, so the
  // rows flag is not consulted.
  std::sort(positions.begin(), positions.end(), std::greater<int>());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  const int n = Order();
  for (size_t i = 0; i < positions.size(); ++i)
    if (positions[i] != n - 1 - static_cast<int>(i)) {
      SetError(kErrSymEndOnly);
      return false;
    }
  const int remaining = n - static_cast<int>(positions.size());
  if (remaining <= 0) {
    SetError(kErrDropCount);
    return false;
  }
  if (RefusesShapeChange()) return false;
  return SetRows(remaining, 0.0, true);
}
