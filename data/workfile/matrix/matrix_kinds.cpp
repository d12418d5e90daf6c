// The matrix kinds: construction, element addresses, resizing, copies and orientation.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"

namespace {

// The payload count of a general request, 1 when the request is too large (error 1769).
int64_t general_count(int cols, int rows) {
  // With an error already pending nothing is allocated; the constructors then skip the normal
  // WriteDims.
  if (ErrorCode()) return 0;
  if (!matrix_size_allowed(cols, rows)) return 1;
  return static_cast<int64_t>(std::max(cols, 0)) * std::max(rows, 0);
}

// Only one triangle with its diagonal is stored: order 4 needs 4 * 5 / 2 = 10 elements.
int64_t symmetric_count(int n) {
  if (ErrorCode()) return 0;
  if (!symmetric_size_allowed(n)) return 1;
  return static_cast<int64_t>(n) * (n + 1) / 2;
}

// The constructors repeat the size test after the base is built, because the payload count was
// consumed in the initializer. 64-bit parameters keep the product from overflowing int.
bool too_large(int64_t cols, int64_t rows) { return cols < 0 || rows < 0 || cols * (rows + 1) * 8 > kMatrixByteLimit; }
bool too_large_symmetric(int64_t n) { return n < 0 || n * (n + 1) / 2 * 8 > kMatrixByteLimit; }

}  // namespace

// ---- shared helpers of BaseMatrix ----

void BaseMatrix::WriteDims(int cols, int rows, int length) {
  // Cached column pointers are derived from the dimensions, so they are dropped before the header
  // changes.
  ClearColumnCache();
  if (MatrixDataHeader* h = DataHeader()) {
    h->rows = rows;
    h->cols = cols;
    h->length = length;
  }
}

// Sets the error itself when it refuses, so a caller only has to return.
bool BaseMatrix::RefusesShapeChange() const {
  if (HasDependents() || TypeCode() == kObjSeries) {
    SetErrorText(kErrCannotRename, GetName(), "");
    return true;
  }
  return false;
}

void BaseMatrix::CopyDisplayFormat(const nvMatrix& other) {
  std::memcpy(displayFormat_, other.DisplayFormat(), sizeof displayFormat_);
}

// ---- Matrix ----

Matrix::Matrix() : BaseMatrix(0, 0, false) { WriteDims(0, 0, 0); }

// An oversized request becomes a 1 x 1 matrix, matching the single element that general_count
// asked for, so the header never describes more cells than the payload has.
Matrix::Matrix(int cols, int rows, bool zeroFill) : BaseMatrix(general_count(cols, rows), 0, zeroFill) {
  if (too_large(cols, rows)) WriteDims(1, 1, 1);
  else if (!ErrorCode()) WriteDims(cols, rows, cols * rows);
}

Matrix::Matrix(const BaseMatrix& source) : Matrix(source.Cols(), source.Rows(), true) {
  AssignFrom(const_cast<BaseMatrix*>(&source), false);
}

// Elements lie column by column: with 3 rows, column 2 and row 1 are at 1 + 2 * 3 = 7. The cast
// makes the product 64-bit.
double* Matrix::Element(int col, int row) { return Payload() + row + static_cast<int64_t>(col) * Rows(); }

double* const* Matrix::BuildColumnTable(int offset) {
  // Offset 0 has its own table; all other offsets share one, so a call with another non-zero
  // offset overwrites the pointers returned before.
  std::vector<double*>& table = offset == 0 ? columnCache_ : offsetTable_;
  table.assign(static_cast<size_t>(std::max(Cols(), 0)), nullptr);
  for (int c = 0; c < Cols(); ++c) table[static_cast<size_t>(c)] = Payload() + offset - Origin() + c * Rows();
  return table.data();
}

bool Matrix::Resize(int cols, int rows, double fill, bool keep) { return ResizeGeneral(cols, rows, fill, keep); }

bool Matrix::ResizeGeneral(int cols, int rows, double fill, bool keep) {
  if (ErrorCode()) return false;
  if (cols < 1 || rows < 1) {
    SetError(kErrNonPositiveDimension);
    return false;
  }
  ClearColumnCache();
  // An unchanged shape returns before Fill, so the old values stay even when keep is false.
  // Callers that need fresh contents must fill for themselves.
  if (cols == Cols() && rows == Rows()) return true;
  if (!matrix_size_allowed(cols, rows)) cols = rows = 1;
  std::unique_ptr<BaseMatrix> kept;
  if (keep && Rows() > 0 && Cols() > 0) {
    if (cols == Cols() && rows == Rows()) return true;
    // The copy has to be taken before the payload is reallocated and the dimensions change.
    kept.reset(Clone());
  }
  if (cols != Cols() || rows != Rows()) {
    if (RefusesShapeChange()) return false;
    if (!ReallocatePayload(static_cast<int64_t>(cols) * rows)) {
      // The first error is saved around the small fallback allocation and restored, so the caller
      // learns why the resize failed. The pending error then also skips the fill and the copy
      // below.
      ErrorState saved;
      SaveError(saved);
      ReallocatePayload(2);
      RestoreError(saved);
      cols = rows = 1;
    }
    WriteDims(cols, rows, cols * rows);
  }
  // Every cell gets the fill value first; the kept block is then laid over it, leaving the fill
  // only in added rows and columns.
  if (!ErrorCode()) Fill(fill);
  if (kept && !ErrorCode()) {
    const int keepCols = std::min(kept->Cols(), cols);
    const int keepRows = std::min(kept->Rows(), rows);
    // Columns are copied one at a time because their start depends on the row count: growing from
    // 3 to 5 rows moves column 1 from offset 3 to offset 5.
    for (int c = 0; c < keepCols; ++c)
      std::memcpy(Payload() + static_cast<int64_t>(c) * rows, kept->Payload() + static_cast<int64_t>(c) * kept->Rows(),
                  static_cast<size_t>(keepRows) * 8);
  }
  if (!ErrorCode()) MarkModified();
  return !ErrorCode();
}

// The caller owns the copy. Its payload may be left unfilled at construction because the memcpy
// overwrites it; with an error pending that copy is skipped.
BaseMatrix* Matrix::Clone() const {
  auto* copy = new Matrix(Cols(), Rows(), false);
  if (!ErrorCode()) std::memcpy(copy->Payload(), Payload(), static_cast<size_t>(Length()) * 8);
  copy->CopyLabelsFrom(*this);
  copy->CopyDisplayFormat(*this);
  return copy;
}

void Matrix::MakeIdentity(int n) {
  if (!Resize(n, n, 0.0, false)) return;
  // Resize leaves old values in place when the matrix is already n x n, so the zeros must be
  // written here.
  Fill(0.0);
  for (int i = 0; i < n; ++i) At(i, i) = 1.0;
  MarkModified();
}

bool Matrix::TransposeInPlace() {
  if (!CanModify()) {
    SetErrorText(kErrMayNotModify, GetName(), "");
    return false;
  }
  const int rows = Rows(), cols = Cols();
  // A buffer is needed because source and target cells overlap. In a matrix of 2 rows and 3
  // columns, row 1 of column 0 moves from offset 1 to 0 + 1 * 3 = 3. The element count is
  // unchanged, so no reallocation is needed.
  std::vector<double> t(static_cast<size_t>(Length()));
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) t[static_cast<size_t>(c + r * cols)] = At(r, c);
  std::memcpy(Payload(), t.data(), t.size() * 8);
  WriteDims(rows, cols, Length());
  MarkModified();
  return true;
}

// ---- Vector ----

Vector::Vector() : Matrix() {}

Vector::Vector(int n, bool column, bool zeroFill) : Matrix(column ? 1 : n, column ? n : 1, zeroFill) {
  SetRowOriented(!column);
}

Vector::Vector(const BaseMatrix& source)
    : Matrix(source.Cols(), source.Rows(), true) {
  // A source of one row and several columns makes a row vector even without the flag; a 1 x 1
  // source does so only when it carries the flag.
  SetRowOriented(source.IsRowOriented() || (source.Rows() == 1 && source.Cols() > 1));
  AssignFrom(const_cast<BaseMatrix*>(&source), false);
}

vstring Vector::TypeWord() const { return vstring(IsRowOriented() ? "ROWVECTOR" : "VECTOR"); }

// One of the two indices is expected to be 0, so the other is the position in either orientation:
// (3, 0) and (0, 3) both address element 3.
double* Vector::Element(int col, int row) { return Payload() + (col > 0 ? col : row); }

bool Vector::CheckIndex(int col, int row, bool report) const {
  // With one index 0 the sum is the position. Five elements give a highest position of 5 + 1 - 2 =
  // 4; the message shows it 1-based.
  const int position = col + row;
  if (position >= 0 && position <= Rows() + Cols() - 2) return true;
  if (report) SetErrorText(kErrInvalidIndex, "(" + std::to_string(position + 1) + ")", GetName());
  return false;
}

bool Vector::CheckRow(int row, bool report) const {
  if (row >= 0 && row < Rows()) return true;
  if (report) SetErrorText(kErrInvalidIndex, "Row " + std::to_string(row + 1), GetName());
  return false;
}

// Only the length may change: a column vector insists on one column, a row vector on one row. An
// unchanged length returns without filling.
bool Vector::Resize(int cols, int rows, double fill, bool keep) {
  if (ErrorCode()) return false;
  if (!IsRowOriented()) {
    if (cols != 1) {
      SetError(kErrVectorColumns);
      return false;
    }
    if (rows == Rows()) return true;
  } else {
    if (rows != 1) {
      SetError(kErrRowVectorRows);
      return false;
    }
    if (cols == Cols()) return true;
  }
  const bool ok = ResizeGeneral(cols, rows, fill, keep);
  // A 1 x 1 shape cannot tell row from column, so the orientation is renewed only for longer
  // vectors.
  if (Cols() > 1 || Rows() > 1) SetRowOriented(Cols() != 1);
  return ok;
}

BaseMatrix* Vector::Clone() const {
  auto* copy = new Vector(std::max(Rows(), Cols()), !IsRowOriented(), false);
  if (!ErrorCode()) std::memcpy(copy->Payload(), Payload(), static_cast<size_t>(Length()) * 8);
  copy->CopyLabelsFrom(*this);
  copy->CopyDisplayFormat(*this);
  return copy;
}

bool Vector::TransposeInPlace() {
  if (!CanModify()) {
    SetErrorText(kErrMayNotModify, GetName(), "");
    return false;
  }
  // Both orientations store the elements in the same order, so swapping the dimensions and the
  // flag is enough and no data moves.
  WriteDims(Rows(), Cols(), Length());
  SetRowOriented(!IsRowOriented());
  MarkModified();
  return true;
}

void Vector::MakeUnit(int n, int position) {
  if (Rows() != n && !Resize(1, n, 0.0, false)) return;
  Fill(0.0);
  // The position is 1-based; one outside 1 to the length leaves the vector all zeros.
  if (position >= 1 && position <= Length()) Payload()[position - 1] = 1.0;
  MarkModified();
}

void Vector::Scale(double x) {
  for (double* p = begin(); p != end(); ++p) *p *= x;
  MarkModified();
}

// Only the lengths must agree, so a row vector can be combined with a column vector. A mismatch
// also returns 0, which only the pending error tells from a true zero.
double Vector::Dot(const BaseMatrix& other) const {
  if (ErrorCode()) return 0.0;
  if (other.Length() != Length()) {
    SetError(kErrSizesDoNotMatch);
    return 0.0;
  }
  double sum = 0.0;
  for (int i = 0; i < Length(); ++i) sum += Payload()[i] * other.Payload()[i];
  return sum;
}

// ---- coefficient ----

vstring coefficient::TypeWord() const { return vstring("COEF"); }

BaseMatrix* coefficient::Clone() const {
  auto* copy = new coefficient(Rows());
  if (!ErrorCode()) std::memcpy(copy->Payload(), Payload(), static_cast<size_t>(Length()) * 8);
  copy->CopyLabelsFrom(*this);
  copy->CopyDisplayFormat(*this);
  return copy;
}

// ---- TriangularMatrix ----

TriangularMatrix::TriangularMatrix(int n) : BaseMatrix(symmetric_count(n), 0, true) {
  if (too_large_symmetric(n)) WriteDims(1, 1, 1);
  else if (!ErrorCode()) WriteDims(n, n, n * (n + 1) / 2);
}

TriangularMatrix::TriangularMatrix(const BaseMatrix& source) : TriangularMatrix(source.Rows()) {
  AssignFrom(const_cast<BaseMatrix*>(&source), false);
}

// The smaller index picks the stored column, so (a, b) and (b, a) share one element. For order 4,
// indices 2 and 1 give 1 * 4 + 2 - 1 = 5: column 0 takes offsets 0 to 3 and column 1 starts at 4
// with its diagonal.
int TriangularMatrix::LinearIndex(int a, int b) const {
  const int n = Rows();
  return b < a ? b * n + a - b * (b + 1) / 2 : a * n + b - a * (a + 1) / 2;
}

double* TriangularMatrix::Element(int col, int row) { return Payload() + LinearIndex(col, row); }

// Packed columns hold only the part from the diagonal on, so they cannot be offered as full
// columns; a request is an internal error.
double* const* TriangularMatrix::ColumnTable(int offset) {
  SetError(kErrInternalProgram);
  return nullptr;
}

double* const* TriangularMatrix::BuildColumnTable(int offset) { return ColumnTable(offset); }

bool TriangularMatrix::Resize(int cols, int rows, double fill, bool keep) {
  if (cols != rows) {
    SetError(kErrSymmetric);
    return false;
  }
  return SetRows(rows, fill, keep);
}

bool TriangularMatrix::SetRows(int n, double fill, bool keep) {
  if (ErrorCode()) return false;
  if (n < 1) {
    SetError(kErrNonPositiveDimension);
    return false;
  }
  if (!symmetric_size_allowed(n)) n = 1;
  std::unique_ptr<BaseMatrix> kept;
  if (keep && Rows() > 0) {
    if (n == Rows()) return true;
    kept.reset(Clone());
  }
  const int64_t need = static_cast<int64_t>(n) * (n + 1) / 2;
  // Storage that is already large enough is reused, so shrinking does not reallocate.
  if (Capacity() < need && !ReallocatePayload(need)) {
    ErrorState saved;
    SaveError(saved);
    ReallocatePayload(1);
    RestoreError(saved);
    n = 1;
  }
  if (!ErrorCode()) {
    // The new order must be written before At is used, since LinearIndex reads it. Packed offsets
    // shift with the order, so the old values come from the clone: diagonal element 1 sits at
    // offset 3 for order 3 and at 5 for order 5.
    WriteDims(n, n, n * (n + 1) / 2);
    Fill(fill);
    if (kept) {
      const int old = kept->Rows();
      const auto& source = static_cast<const TriangularMatrix&>(*kept);
      // Running j from i visits each stored element once; its mirror is the same cell.
      for (int i = 0; i < std::min(n, old); ++i)
        for (int j = i; j < n && j < old; ++j) At(j, i) = source.At(j, i);
    }
  }
  ClearColumnCache();
  return !ErrorCode();
}

BaseMatrix* TriangularMatrix::Clone() const {
  auto* copy = new TriangularMatrix(Rows());
  if (!ErrorCode()) std::memcpy(copy->Payload(), Payload(), static_cast<size_t>(Length()) * 8);
  copy->showLabels_ = showLabels_;
  // The label setters of this class write both lists at once, so the members are copied directly
  // to keep each list as it is.
  if (rowLabels_) copy->rowLabels_ = std::make_unique<vstring>(*rowLabels_);
  if (columnLabels_) copy->columnLabels_ = std::make_unique<vstring>(*columnLabels_);
  copy->CopyDisplayFormat(*this);
  return copy;
}

void TriangularMatrix::MakeIdentity(int n) {
  // No extra zero fill is needed here: without keep, SetRows fills even when the order is
  // unchanged.
  if (!SetRows(n, 0.0, false)) return;
  for (int i = 0; i < n; ++i) At(i, i) = 1.0;
  MarkModified();
}
