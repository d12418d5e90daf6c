// Moving values between matrix objects without computing new ones: columns, rows and blocks out
// of a matrix, vectors and blocks into one, appended columns, the stacked forms and diagonals,
// and blocks of symmetric matrices.
#include "data/workfile/matrix/matrix_extraction.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

// A null pointer and a symmetric matrix are both refused, because the callers read the source
// through begin() or Value() as full column-major storage.
bool is_dense_source(const BaseMatrix* v) { return v && v->TypeCode() != kObjSym; }

// Sets the range error itself, so callers can chain it with && in front of a size check: a bad
// index skips that check and is caught by their later ErrorCode() test.
bool index_inside(int index, int count) {
  if (index >= 0 && index < count) return true;
  SetError(kErrIndexRange);
  return false;
}

// One label as a label text of one word.
vstring one_word(const vstring& label) { return vstring("\"" + label.str() + "\""); }

// The bounds of a block request, with -1 for the last column or row; error 119 when invalid.
bool block_bounds(int cols, int rows, int c1, int r1, int& c2, int& r2) {
  // The -1 bounds are resolved through the references before the test, so the caller computes its
  // sizes from real indices. With 4 rows, r1 = 1 and r2 = -1 give r2 = 3 and a block of 3 rows. A
  // matrix without rows or columns fails here, since its last index stays below any valid start.
  if (c2 == -1) c2 = cols - 1;
  if (r2 == -1) r2 = rows - 1;
  if (c1 < 0 || r1 < 0 || c2 < c1 || r2 < r1 || c2 > cols - 1 || r2 > rows - 1) {
    SetError(kErrIndexRange);
    return false;
  }
  return true;
}

// The block of any matrix kind by shape: 1 x 1 matrix, vector, row vector or matrix.
template <typename Source>
BaseMatrix* copy_block(const Source& m, int c1, int r1, int c2, int r2) {
  if (!block_bounds(m.Cols(), m.Rows(), c1, r1, c2, r2)) return nullptr;
  const int rows = r2 - r1 + 1, cols = c2 - c1 + 1;
  BaseMatrix* out;
  // The single element is tested first; otherwise it would match the one-column case and come back
  // as a Vector. The Matrix constructor takes columns before rows.
  if (rows == 1 && cols == 1) out = new Matrix(1, 1, false);
  else if (cols == 1) out = new Vector(rows, true, false);
  else if (rows == 1) out = new Vector(cols, false, false);
  else out = new Matrix(cols, rows, false);
  double* p = out->Payload();
  // Value takes the column first, the reverse of At. For columns 1..2 and rows 2..4, rows is 3, so
  // j = 1, i = 2 writes p[5] from Value(2, 4).
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows; ++i) p[i + static_cast<size_t>(j) * rows] = m.Value(c1 + j, r1 + i);
  return out;
}

Vector* vector_of(const std::vector<double>& values, bool column) {
  auto* out = new Vector(static_cast<int>(values.size()), column, false);
  std::copy(values.begin(), values.end(), out->begin());
  return out;
}

// The diagonal of d elements into target (resized) or a new vector.
template <typename Source>
Vector* diagonal_into(const Source& m, int d, Vector* target) {
  // A given target keeps its orientation: a row vector becomes d columns by one row, otherwise one
  // column by d rows. A failed resize returns null and leaves the reporting to the calling
  // Diagonal.
  if (target && !(target->IsRowOriented() ? target->Resize(d, 1, 0.0, false) : target->Resize(1, d, 0.0, false)))
    return nullptr;
  Vector* out = target ? target : new Vector(d, true, false);
  for (int i = 0; i < d; ++i) (*out)[i] = m.Value(i, i);
  return out;
}

// The order-n diagonal block of from at (a, a) into to at (b, b); error 119 when it does not fit.
bool copy_sym_block(const TriangularMatrix& from, int a, TriangularMatrix& to, int b, int n) {
  // Both ends are checked before any write, so a refused block leaves the destination unchanged.
  if (a < 0 || b < 0 || a + n > from.Order() || b + n > to.Order()) {
    SetError(kErrIndexRange);
    return false;
  }
  // Only elements on or below the diagonal are copied; At reaches the mirrored ones through the
  // same storage. With n = 2, a = 1, b = 0, from (1,1), (2,1) and (2,2) go to (0,0), (1,0) and
  // (1,1).
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) to.At(b + i, b + j) = from.At(a + i, a + j);
  to.MarkModified();
  return true;
}

// Column (or row) index of m as a vector: its own label as the vector's, and the labels of the
// other side.
Vector* matrix_line(const Matrix& m, int index, bool column) {
  // The result is a new vector that the caller owns, or null with the range error set.
  if (!index_inside(index, column ? m.Cols() : m.Rows())) return nullptr;
  const int n = column ? m.Rows() : m.Cols();
  auto* out = new Vector(n, column, false);
  for (int i = 0; i < n; ++i) (*out)[i] = column ? m.Value(index, i) : m.Value(i, index);
  if (column ? m.HasColumnLabels() : m.HasRowLabels()) {
    const vstring own = one_word(column ? m.ColumnLabel(index, false) : m.RowLabel(index, false));
    column ? out->SetColumnLabels(own.optr()) : out->SetRowLabels(own.optr());
  }
  if (column ? m.HasRowLabels() : m.HasColumnLabels())
    column ? out->SetRowLabels(m.RowLabels().optr()) : out->SetColumnLabels(m.ColumnLabels().optr());
  return out;
}

}  // namespace

Vector* Matrix::Column(int col) const { return matrix_line(*this, col, true); }

Vector* Matrix::Row(int row) const { return matrix_line(*this, row, false); }

// A Vector of either orientation is matched by its length, another dense matrix by its row count.
// In the latter case the first Rows() stored values are used, which are its first column.
bool Matrix::SetColumn(const BaseMatrix* v, int col) {
  if (!is_dense_source(v)) SetError(kErrNotSubmatrix);
  else if (index_inside(col, Cols()) && (dynamic_cast<const Vector*>(v) ? v->Length() : v->Rows()) != Rows())
    SetError(kErrSizeMismatch);
  // This tests the shared error state, so an error pending from before the call also prevents the
  // write.
  if (ErrorCode()) return false;
  for (int i = 0; i < Rows(); ++i) At(i, col) = v->begin()[i];
  MarkModified();
  return true;
}

// A source that is not a Vector is matched by its column count and supplies its row 0, which has
// to be read through Value because a row is not contiguous in column-major storage.
bool Matrix::SetRow(const BaseMatrix* v, int row) {
  const bool vector = dynamic_cast<const Vector*>(v) != nullptr;
  if (!is_dense_source(v)) SetError(kErrNotSubmatrix);
  else if (index_inside(row, Rows()) && (vector ? v->Length() : v->Cols()) != Cols())
    SetError(kErrSizeMismatch);
  if (ErrorCode()) return false;
  for (int j = 0; j < Cols(); ++j) At(row, j) = vector ? v->begin()[j] : v->Value(j, 0);
  MarkModified();
  return true;
}

// A last column or row of -1 means the matrix edge. The caller owns the result, whose kind follows
// the block's shape.
BaseMatrix* Matrix::SubMatrix(int firstCol, int firstRow, int lastCol, int lastRow) const {
  return copy_block(*this, firstCol, firstRow, lastCol, lastRow);
}

// The corner itself must lie inside the matrix, and then the whole block must fit: 3 columns
// placed at column 2 of a 4-column matrix fail because 2 + 3 > 4. Nothing is written on failure.
bool Matrix::PlaceSubMatrix(const BaseMatrix* s, int col, int row) {
  if (!is_dense_source(s)) SetError(kErrNotSubmatrix);
  else if (index_inside(row, Rows()) && index_inside(col, Cols()) &&
           (col + s->Cols() > Cols() || row + s->Rows() > Rows()))
    SetError(kErrSizeMismatch);
  if (ErrorCode()) return false;
  for (int j = 0; j < s->Cols(); ++j)
    for (int i = 0; i < s->Rows(); ++i) At(row + i, col + j) = s->Value(j, i);
  MarkModified();
  return true;
}

// A null source returns false without setting an error, unlike a row mismatch.
bool Matrix::AppendColumns(const BaseMatrix* m, bool anyRows, double fill) {
  if (!m || ErrorCode()) return false;
  if (!anyRows && m->Rows() != Rows()) {
    SetError(kErrSizeMismatch);
    return false;
  }
  // The old column count must be read before Resize changes it, as it is where the new columns
  // start. With anyRows, appending 4 x 2 to 2 x 3 gives 4 x 5, and the source's column 0 lands in
  // column 3.
  const int oldCols = Cols();
  if (!Resize(oldCols + m->Cols(), std::max(Rows(), m->Rows()), fill, true)) return false;
  for (int j = 0; j < m->Cols(); ++j)
    for (int i = 0; i < m->Rows(); ++i) At(i, oldCols + j) = m->Value(j, i);
  MarkModified();
  return true;
}

// Storage is by columns, so copying it straight through stacks the columns.
Vector* Matrix::Vec() const { return vector_of(std::vector<double>(begin(), end()), true); }

// Takes each column from the diagonal down. A 3 x 2 matrix yields five values: (0,0), (1,0),
// (2,0), (1,1), (2,1).
Vector* Matrix::Vech() const {
  std::vector<double> values;
  for (int j = 0; j < std::min(Rows(), Cols()); ++j)
    for (int i = j; i < Rows(); ++i) values.push_back(At(i, j));
  return vector_of(values, true);
}

// A non-square matrix has as many diagonal elements as its shorter side. A null result is reported
// as out of memory only when no error is already set.
Vector* Matrix::Diagonal(Vector* target) const {
  Vector* out = diagonal_into(*this, std::min(Rows(), Cols()), target);
  if (!out && !ErrorCode()) SetError(kErrOutOfMemory);
  return out;
}

// The vector may be shorter than the line it fills; the elements beyond its length keep their old
// values.
bool Matrix::PlaceVector(const BaseMatrix& v, int index, bool asColumn) {
  if (!index_inside(index, asColumn ? Cols() : Rows())) return false;
  if (v.Length() > (asColumn ? Rows() : Cols())) {
    SetError(kErrSizeMismatch);
    return false;
  }
  for (int i = 0; i < v.Length(); ++i) (asColumn ? At(i, index) : At(index, i)) = v.begin()[i];
  MarkModified();
  return true;
}

// This matrix's own shape sets the block size, and a is the column offset unless byRows makes it
// the row offset. For a 2 x 3 matrix with a = 1, b = 0 and no byRows, element (1,2) comes from
// s(1,3), so s needs order 4 or more. The block may cross the diagonal.
bool Matrix::CopySymBlock(const TriangularMatrix& s, int a, int b, bool byRows) {
  const int n = s.Order();
  const int rowOffset = byRows ? a : b, colOffset = byRows ? b : a;
  if (rowOffset < 0 || colOffset < 0 || rowOffset + Rows() > n || colOffset + Cols() > n) {
    SetError(kErrIndexRange);
    return false;
  }
  for (int j = 0; j < Cols(); ++j)
    for (int i = 0; i < Rows(); ++i) At(i, j) = s.At(rowOffset + i, colOffset + j);
  MarkModified();
  return true;
}

Vector* TriangularMatrix::Column(int col) const {
  if (!index_inside(col, Order())) return nullptr;
  auto* out = new Vector(Order(), true, false);
  for (int i = 0; i < Order(); ++i) (*out)[i] = At(i, col);
  return out;
}

// Symmetry gives the same values as Column(row); only the orientation of the vector differs.
Vector* TriangularMatrix::Row(int row) const {
  if (!index_inside(row, Order())) return nullptr;
  auto* out = new Vector(Order(), false, false);
  for (int i = 0; i < Order(); ++i) (*out)[i] = At(row, i);
  return out;
}

BaseMatrix* TriangularMatrix::SubMatrix(int firstCol, int firstRow, int lastCol, int lastRow) const {
  return copy_block(*this, firstCol, firstRow, lastCol, lastRow);
}

// Expands to all n * n elements, so each off-diagonal value appears twice, whereas Vech keeps it
// once.
Vector* TriangularMatrix::Vec() const {
  const int n = Order();
  std::vector<double> values;
  values.reserve(static_cast<size_t>(n) * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) values.push_back(At(i, j));
  return vector_of(values, true);
}

// The packed storage already holds the lower triangle column by column from the diagonal down, so
// it is copied as it stands.
Vector* TriangularMatrix::Vech() const { return vector_of(std::vector<double>(begin(), end()), true); }

Vector* TriangularMatrix::Diagonal(Vector* target) const {
  Vector* out = diagonal_into(*this, Order(), target);
  if (!out && !ErrorCode()) SetErrorText(kErrOutOfMemory, "", " - Alloc failure");
  return out;
}

// The block size comes from the destination p here, but from the source q in sym_place_block.
bool sym_extract_block(TriangularMatrix& p, const TriangularMatrix& q, int a) {
  return copy_sym_block(q, a, p, 0, p.Order());
}

bool sym_place_block(TriangularMatrix& p, const TriangularMatrix& q, int a) {
  return copy_sym_block(q, 0, p, a, q.Order());
}

bool sym_place_matrix_block(TriangularMatrix& p, const BaseMatrix& m, int a, int b, bool transposed) {
  const int rows = m.Rows(), cols = m.Cols();
  if (transposed && rows != cols) {
    SetError(kErrNotSquare);
    return false;
  }
  if (a < 0 || b < 0 || b + rows > p.Order() || a + cols > p.Order()) {
    SetError(kErrIndexRange);
    return false;
  }
  // When the target block overlaps the diagonal, (r, c) and (c, r) are the same stored element and
  // the later write wins. With a = b = 0, the value from row 1, column 0 replaces the one from row
  // 0, column 1.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) p.At(b + i, a + j) = transposed ? m.Value(i, j) : m.Value(j, i);
  p.MarkModified();
  return true;
}

bool sym_lower_to_matrix(const TriangularMatrix& s, Matrix& m) {
  const int n = s.Order();
  if (m.Rows() != n || m.Cols() != n) {
    SetError(kErrSizeMismatch);
    return false;
  }
  // The loop below writes only the lower triangle, so the clearing is what makes the upper part
  // zero. The matrix must already be n x n; it is not resized.
  m.Fill(0.0);
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) m.At(i, j) = s.At(i, j);
  m.MarkModified();
  return true;
}
