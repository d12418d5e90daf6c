#pragma once
// The workfile's numeric matrix objects: general matrices, column and row vectors, coefficient
// vectors and symmetric matrices. Elements live in the object's data block behind a small data
// header (rows, cols, origin, length, flags), by columns, so the matrix library can view them
// without a copy; a symmetric matrix keeps its packed lower triangle. Places are given column
// first (col, row) and are 0-based.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/objects/nobject.h"
#include "core/options/command_options.h"
#include "platform/tabrixcommon/na.h"
#include "data/workfile/matrix/matrix_types.h"

// Two-dimensional access shared by matrices, series, groups and bare double arrays.
class vmatrix {
public:
  virtual ~vmatrix() = default;
  // Column start pointers for an offset; the offset-0 table is cached until the size changes.
  virtual double* const* ColumnTable(int offset = 0);
  virtual double* const* BuildColumnTable(int offset);
  virtual int Cols() const;
  virtual int Rows() const;
  virtual bool CheckIndex(int col, int row, bool report) const;
  virtual bool CheckRow(int row, bool report) const;
  virtual int Origin() const { return 0; }
  virtual int MinLag() const { return 0; }
  virtual int MaxLag() const { return 0; }
  virtual int ColumnLag(int col) const { return 0; }
  virtual vstring ColumnLabel(int col, bool defaultWanted) const;
  virtual vstring ColumnName(int col, bool nameWanted) const { return ColumnLabel(col, true); }
  virtual double* Element(int col, int row) = 0;
  const double* Element(int col, int row) const { return const_cast<vmatrix*>(this)->Element(col, row); }
};

class Matrix;
class TriangularMatrix;
class Vector;

// The data header at the front of a matrix object's data block.
struct MatrixDataHeader {
  int32_t rows = 0;
  int32_t cols = 0;
  int32_t origin = 0;
  int32_t length = 0;
  uint16_t flags = 0;  // bit 0: row orientation
  uint16_t reserved = 0;
  int32_t reserved2 = 0;
};
static_assert(sizeof(MatrixDataHeader) == 24);

// A named numeric object: a workfile object answering the matrix interface.
class nvMatrix : public nobject, public vmatrix {
public:
  explicit nvMatrix(uint64_t dataBytes);
  ~nvMatrix() override = default;

  int Cols() const override;
  int Rows() const override;
  double* const* ColumnTable(int offset = 0) override;
  virtual bool IsNumeric() const;
  const uint8_t* DisplayFormat() const { return displayFormat_; }
  uint8_t DisplayModeByte() const { return displayFormat_[12]; }
  void SetDisplayModeByte(uint8_t mode) { displayFormat_[12] = mode; }

protected:
  void ClearColumnCache() { columnCache_.clear(); }
  std::vector<double*> columnCache_;   // the table for offset 0
  std::vector<double*> offsetTable_;   // the last table built for another offset
  uint8_t displayFormat_[16] = {};
};

// Adds row and column labels: word lists, a word may be quoted.
class LabelMatrix : public nvMatrix {
public:
  using nvMatrix::nvMatrix;
  ~LabelMatrix() override = default;

  virtual void SetRowLabels(const char* text);
  virtual void SetColumnLabels(const char* text);
  bool HasRowLabels() const { return rowLabels_ != nullptr; }
  bool HasColumnLabels() const { return columnLabels_ != nullptr; }
  // With respectShow set and the show-labels flag off, both give an empty text.
  vstring RowLabels(bool respectShow = false) const;
  vstring ColumnLabels(bool respectShow = false) const;
  bool ShowLabels() const { return showLabels_ != 0; }
  void SetShowLabels(bool on) { showLabels_ = on ? 1 : 0; }
  // The label of a 0-based position; with no such word "R"/"C" and the 1-based number when a
  // default is wanted, else an empty text.
  vstring RowLabel(int row, bool defaultWanted) const;
  vstring ColumnLabel(int col, bool defaultWanted) const override;
  // Position of a label (case ignored) or of a positional name such as C3 or R2; -1 when none.
  // With check, a positional result outside the object raises error 182.
  int RowIndex(const vstring& name, bool check) const;
  int ColumnIndex(const vstring& name, bool check) const;
  // Copies the show-labels flag and the label strings that exist.
  void CopyLabelsFrom(const LabelMatrix& other);
  // The label words with quotes removed; "R1 R2 ..." / "C1 C2 ..." when there are none.
  vstring RowLabelList() const;
  vstring ColumnLabelList() const;

protected:
  int showLabels_ = 1;
  std::unique_ptr<vstring> rowLabels_;
  std::unique_ptr<vstring> columnLabels_;
};

// The data header, element storage, sizing and filling shared by every matrix kind.
// The FILL procedure's code in the keyword tables of matrices and vectors.
inline constexpr int kMatrixProcFill = 203;
// FILL's options, by first letter: L loops the list, B=R (B=C) fills by rows (by columns),
// O=k starts at position k; S (a sample, which a matrix has not) is error 285.
inline constexpr OptionSpec kMatrixFillOptionSpecs[] = {
    {.name = "l", .match = OptionMatch::Initial},
    {.name = "s", .match = OptionMatch::Initial},
    {.name = "b", .form = OptionForm::Value, .match = OptionMatch::Initial},
    {.name = "o", .form = OptionForm::Value, .match = OptionMatch::Initial},
};
inline constexpr OptionTable kMatrixFillOptions{kMatrixFillOptionSpecs};

class BaseMatrix : public LabelMatrix {
public:
  // count doubles of payload behind the header; count is taken as 0 while an error is pending.
  BaseMatrix(int64_t count, int64_t extraBytes, bool zeroFill);
  ~BaseMatrix() override = default;

  MatrixDataHeader* DataHeader() const { return static_cast<MatrixDataHeader*>(TypeData()); }
  // The data record of the kind (matrix_records.cpp).
  void Write(workIOFile& file, ObjEntry& entry) override;
  double* Payload() const;
  int Cols() const override { return DataHeader() ? DataHeader()->cols : 0; }
  int Rows() const override { return DataHeader() ? DataHeader()->rows : 0; }
  int Length() const { return DataHeader() ? DataHeader()->length : 0; }
  int Origin() const override { return DataHeader() ? DataHeader()->origin : 0; }
  bool IsRowOriented() const { return DataHeader() && (DataHeader()->flags & 1); }
  void SetRowOriented(bool row);
  bool IsNumeric() const override { return true; }

  bool CheckIndex(int col, int row, bool report) const override;
  bool CheckRow(int row, bool report) const override;
  vstring ColumnName(int col, bool nameWanted) const override;
  virtual int LinearIndex(int col, int row) const { return row + col * Rows(); }
  // Element value, NA while an error is pending.
  double Value(int col, int row) const;
  // Number of doubles the payload can hold.
  virtual int64_t Capacity() const;
  // Writes the sizes (length rows x cols when 0) unless an error is pending; clears the cache.
  void SetDims(int cols, int rows, int length);

  virtual int RecordDataCode() const;
  virtual void Fill(double value);
  void FillNA() { Fill(dNA); }
  // FILL: values of a comma-separated list of numbers or expressions, by columns (storage order;
  // a symmetric matrix's packed lower triangle) or with option b=r by rows, from position o=k,
  // looping the list with option l (kMatrixFillOptions). Error 282 when the list and the
  // positions do not match.
  bool FillFromList(const vstring& list, const CommandOptions& options);
  const OptionTable& MethodOptions(int code) const override;
  object* HandleCommand(int& code, const CommandOptions& options, const vstring& text) override;
  virtual bool Resize(int cols, int rows, double fill, bool keep) = 0;
  bool HasNA() const;
  bool HasValue() const;
  // Raises error 265 at the first NA; true when there is none.
  bool CheckNoNA() const;
  void ReplaceValue(double from, double to);
  void Negate();
  // A new vector holding the data (error 134 for a two-dimensional object).
  BaseMatrix* ToVector() const;
  // Packed copy of this square object: into target (set to the order when it differs) or a new
  // one. With check a non-symmetric object is error 124, as is a non-square one in any case.
  TriangularMatrix* ToSymmetric(TriangularMatrix* target, bool check) const;
  // 1 when the relation holds between every stored element e and x (0 e = x with NA equal to
  // NA, 1 e > x, 2 e >= x, 3 e < x, 4 e <= x; a pair with an NA never breaks 1 to 4), else 0.
  int AllElementsRelate(double x, int relation) const;
  // A copy of the same kind with the labels (Clone); the caller owns it.
  virtual BaseMatrix* Clone() const = 0;
  nobject* Copy() override { return Clone(); }
  // Assignment from another object (matrix_assign.cpp).
  virtual void AssignFrom(object* source, bool resizeAllowed, bool dropNA = true);
  // Deletes rows (rows set) or columns at 0-based positions; true on success.
  virtual bool DeleteRowsCols(bool rows, std::vector<int> positions);
  // The matrix members (@ROW, @COL, @SUB, @T, @DIAG, the drops and the position members;
  // matrix_members.cpp); the argument holds the member's arguments separated by commas. Other
  // codes go to the object model.
  MemberResult& GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) override;

  // The whole payload as one array of Length() doubles.
  double* begin() const { return Payload(); }
  double* end() const { return Payload() + Length(); }

protected:
  // Reallocates the payload for count doubles; false (error pending) when that fails.
  bool ReallocatePayload(int64_t count);
  // Writes the sizes even while an error is pending (a failed resize leaves a 1 x 1 object).
  void WriteDims(int cols, int rows, int length);
  // True when the object is in use by a dependent view or link, or is a series (error 11).
  bool RefusesShapeChange() const;
  void CopyDisplayFormat(const nvMatrix& other);
};

// General rows x cols matrix, stored by columns.
class series_list;
class var_list;
class series;
class sample;

class Matrix : public BaseMatrix {
public:
  Matrix();
  Matrix(int cols, int rows, bool zeroFill = true);
  // Same shape as the source, then assigned from it.
  explicit Matrix(const BaseMatrix& source);
  ~Matrix() override = default;

  int TypeCode() const override { return kObjMatrix; }
  int RecordDataCode() const override { return 13; }
  double* Element(int col, int row) override;
  double* const* BuildColumnTable(int offset) override;
  bool Resize(int cols, int rows, double fill, bool keep) override;
  BaseMatrix* Clone() const override;
  void MakeIdentity(int n);
  // Refused with error 481 when the object may not be changed.
  virtual bool TransposeInPlace();
  // A = U diag(s) V' with k = min(rows, cols): u rows x k, s k x 1, v cols x k (resized, refused
  // when in use). This matrix is overwritten; error 122 when the library fails to converge.
  bool SvdEconomy(Matrix& u, Matrix& s, Matrix& v);
  // The full form: u rows x rows, s rows x cols holding the singular values on its diagonal,
  // v cols x cols. This matrix is overwritten; error 122 on failure.
  bool SvdFull(Matrix& u, Matrix& s, Matrix& v);
  // X'X into target (error 125 when its order is not the column count) or a new sym; null on
  // error.
  TriangularMatrix* CrossProduct(TriangularMatrix* target) const;
  // A = U diag(s) V' for rows >= cols: this becomes the first cols columns of U, s is cols x 1
  // and v cols x cols. Error 16 for more columns than rows, 122 when the library fails.
  bool SvdInPlace(Matrix& s, Matrix& v);
  // s (cols x 1): the first min(rows, cols) entries the singular values, the rest 0.
  bool SingularValues(Matrix& s) const;
  // Singular values above tol (negative: 1e-12 x the largest); an NA tolerance gives 0.
  virtual int Rank(double tol) const;
  // out (cols x rows) = the Moore-Penrose inverse; the cut-off is max(rows, cols) x 2.22e-16 x
  // the largest singular value with useDefault, else tol (error 603 when negative).
  bool PseudoInverse(Matrix& out, double tol, bool useDefault) const;
  // The same working on this matrix itself, which it overwrites.
  bool PseudoInverseInto(Matrix& out, double tol, bool useDefault);
  // A = P L U with P rows x rows, L rows x k unit lower and U k x cols upper (k = min); this is
  // overwritten. A singular matrix factors all the same.
  bool LuFactor(Matrix& p, Matrix& l, Matrix& u);
  // A = Q R (A P = Q R with column pivoting when p is given): q rows x cols, r cols x cols; this
  // is overwritten. Error 19 when there are fewer rows than columns.
  bool QrFactor(Matrix& q, Matrix* r, Matrix* p);
  // out = X'WX (transposed: XWX') for W = this, square; errors 622 and 127 ("in quadratic form").
  bool QuadraticForm(const BaseMatrix& x, Matrix& out, bool transposed) const;
  // Eigenvalues (ascending) and eigenvectors (columns) of this matrix, which must be symmetric
  // (error 124 otherwise); the outputs are resized.
  bool EigenDecompose(Matrix& values, Matrix& vectors) const;
  // Covariance of the columns over the rows free of NA (divisor n - 1, or n for population);
  // all NA when the divisor is not positive. The caller owns the result.
  TriangularMatrix* Covariance(bool population) const;
  // x = A^-1 b for this symmetric positive definite A through its packed Cholesky factor: error
  // 124 when A is not symmetric, 15 when not positive definite. b is overwritten by the forward
  // solution; x goes down column 0 of out when out has fewer columns than A's order, else along
  // row 0 (error 125 when it fits neither).
  void SolveSymmetric(Vector& b, BaseMatrix& x) const;

  // Extraction and placement (matrix_extraction.cpp). Indices are 0-based; range faults are
  // error 119, sources of other kinds 117 and sizes that do not fit 16.
  Vector* Column(int col) const;
  Vector* Row(int row) const;
  bool SetColumn(const BaseMatrix* v, int col);
  bool SetRow(const BaseMatrix* v, int row);
  // lastCol / lastRow -1 mean the last one. One element gives a 1 x 1 matrix, one column a
  // vector, one row a row vector.
  BaseMatrix* SubMatrix(int firstCol, int firstRow, int lastCol, int lastRow) const;
  bool PlaceSubMatrix(const BaseMatrix* s, int col, int row);
  // Appends m's columns; rows may differ with anyRows, new cells taking fill.
  bool AppendColumns(const BaseMatrix* m, bool anyRows, double fill);
  Vector* Vec() const;
  Vector* Vech() const;
  // The diagonal into target (resized) or a new vector.
  Vector* Diagonal(Vector* target) const;
  // v into column (asColumn) or row index.
  bool PlaceVector(const BaseMatrix& v, int index, bool asColumn);
  // this(i, j) = s(a + i, b + j) with byRows, else s(b + i, a + j).
  bool CopySymBlock(const TriangularMatrix& s, int a, int b, bool byRows);

  double& At(int row, int col) { return Payload()[row + static_cast<int64_t>(col) * Rows()]; }
  double At(int row, int col) const { return Payload()[row + static_cast<int64_t>(col) * Rows()]; }

protected:
  bool ResizeGeneral(int cols, int rows, double fill, bool keep);
};

// One-dimensional matrix with an orientation (column, or row when flag bit 0 is set).
class Vector : public Matrix {
public:
  Vector();
  Vector(int n, bool column, bool zeroFill = true);
  explicit Vector(const BaseMatrix& source);
  ~Vector() override = default;

  int TypeCode() const override { return IsRowOriented() ? kObjRowVector : kObjVector; }
  int RecordDataCode() const override { return 14; }
  vstring TypeWord() const override;
  double* Element(int col, int row) override;
  int LinearIndex(int col, int row) const override { return col; }
  bool CheckIndex(int col, int row, bool report) const override;
  bool CheckRow(int row, bool report) const override;
  bool Resize(int cols, int rows, double fill, bool keep) override;
  BaseMatrix* Clone() const override;
  bool DeleteRowsCols(bool rows, std::vector<int> positions) override;
  bool TransposeInPlace() override;
  // Resizes to n x 1 when needed, fills 0 and puts 1 at the 1-based position.
  void MakeUnit(int n, int position);
  void Scale(double x);
  // Sum of the products of the elements (error 127 and 0 for different lengths).
  double Dot(const BaseMatrix& other) const;
  // 1 for a vector with elements; error 121 and 0 for an empty one.
  int Rank(double tol) const override;
  // Correlation (or covariance) of this and other as a new scalar; errors 16 and 227.
  nobject* PairStatistic(const BaseMatrix& other, bool correlation, bool population) const;
  double& operator[](int i) { return Payload()[i]; }
  double operator[](int i) const { return Payload()[i]; }
};

// Coefficient vector of estimation, always a column.
class coefficient : public Vector {
public:
  explicit coefficient(int n = 1) : Vector(n, true, true) {}
  ~coefficient() override = default;
  int TypeCode() const override { return kObjCoef; }
  int RecordDataCode() const override { return 12; }
  vstring TypeWord() const override;
  BaseMatrix* Clone() const override;
};

// Symmetric matrix of order n kept as its packed lower triangle (n(n+1)/2 doubles by columns).
class TriangularMatrix : public BaseMatrix {
public:
  explicit TriangularMatrix(int n = 1);
  // Order = rows of the source, then assigned from it (which needs a square source).
  explicit TriangularMatrix(const BaseMatrix& source);
  ~TriangularMatrix() override = default;

  int TypeCode() const override { return kObjSym; }
  int RecordDataCode() const override { return 15; }
  double* Element(int col, int row) override;
  double* const* ColumnTable(int offset = 0) override;
  double* const* BuildColumnTable(int offset) override;
  int LinearIndex(int col, int row) const override;
  bool Resize(int cols, int rows, double fill, bool keep) override;
  // Sets the order, keeping the leading block with keep.
  bool SetRows(int n, double fill, bool keep);
  BaseMatrix* Clone() const override;
  // Full square copy: into target (resized when its shape differs) or a new one.
  Matrix* ToMatrix(Matrix* target) const;
  bool DeleteRowsCols(bool rows, std::vector<int> positions) override;
  void SetRowLabels(const char* text) override;
  void SetColumnLabels(const char* text) override;
  void MakeIdentity(int n);
  int Order() const { return Rows(); }
  double At(int row, int col) const { return Payload()[LinearIndex(row, col)]; }
  double& At(int row, int col) { return Payload()[LinearIndex(row, col)]; }
  // S S into target (set to this order) or a new sym; null when the target refuses.
  TriangularMatrix* CrossProduct(TriangularMatrix* target) const;
  // New lower Cholesky factor L (L L' = this) as a full square matrix, zeros above; null with
  // error 15 when not positive definite.
  Matrix* CholeskyFactor() const;
  // The same factor written into target (resized to this order and zeroed first), or into a new
  // matrix when target is null; null on failure, a caller's target staying the caller's.
  Matrix* CholeskyFactorMatrix(Matrix* target) const;
  // New vector of the eigenvalues in ascending order; null with error 122 when the QL iteration
  // does not converge.
  Vector* Eigenvalues() const;
  // New matrix of the eigenvectors as columns, by ascending eigenvalue; null with error 122.
  Matrix* Eigenvectors() const;

  // Cholesky in place (matrix_cholesky.cpp): the packed triangle becomes L. With trailing the
  // block of rows and columns 1..n-1 is factored and row and column 0 are left alone. A pivot
  // that is NA, not positive or not above tol x its diagonal before factoring is error 15; the
  // result is its index in the full matrix, -1 on success.
  int Cholesky(bool trailing, double tol);
  // The same, but failing columns are dropped instead: flags[j] = 1 for each (index in the full
  // matrix) and this becomes the factor of the kept columns. Returns the number dropped.
  int CholeskyDropCollinear(bool trailing, std::vector<int>& flags, double tol);
  // Without a list, Cholesky (returning 0); with one, CholeskyDropCollinear and the members of
  // the dropped columns removed from the list. Returns the number dropped.
  int CholeskyDropList(bool trailing, var_list* list, double tol);
  // out = (L L')^-1 from this factor (of the trailing block with trailing).
  void InvertFromCholesky(TriangularMatrix& out, bool trailing) const;
  // This replaced by its inverse: closed forms for orders 1 and 2, Cholesky, else an LU
  // fall-back for indefinite matrices; error 15 when singular.
  bool Invert();
  // A new inverse, or null on error.
  TriangularMatrix* Inverse() const;
  // Determinant through the Cholesky factor; 0 when not positive definite (no error then).
  double Determinant() const;
  int Rank(double tol) const;
  TriangularMatrix* Covariance(bool population) const;
  // Correlations from this covariance; NA where a variance product is NA or not positive.
  TriangularMatrix* CovToCorr() const;
  // out = X W X for W = this (X square of W's order); error 127 ("in quadratic form").
  bool QuadraticFormSym(const TriangularMatrix& x, TriangularMatrix& out) const;
  // This becomes X'X of the group's series over the sample's observations, accumulated on up to
  // eight threads (matrix_group_moments.cpp). There is no NA test: the sample is expected to
  // hold only observations where the series have values. A single series is a group of one; a
  // matrix or sym source gives its own cross product (the sample is not used); other sources
  // are error 75.
  bool MomentsFromGroup(const object& source, sample& smpl);
  // The weighted X'X of columns first..k-1, each row scaled by the square root of the weight
  // series at its observation (a negative weight gives NA); without weights MomentsFromGroup.
  // The rows of a matrix source are the sample's observations in order (error 125 when it has
  // fewer rows than the sample has observations).
  bool WeightedMoments(const object& source, sample& smpl, const series* weights, int first);

  // Eigen-decompositions (matrix_symmetric_factors.cpp). Householder reduction to tridiagonal
  // form: d the diagonal, e the off-diagonal (e[0] = 0), z the accumulated transformations
  // when given.
  bool Tridiagonalize(std::vector<double>& d, std::vector<double>& e, Matrix* z) const;
  // out = S+ over the eigenpairs with |lambda| >= n x lambda_max x tol; all NA when naCheck
  // finds an NA element or the decomposition fails.
  bool SymPseudoInverse(TriangularMatrix& out, double tol, bool naCheck) const;
  // out (n x n): column i = v_i sqrt(lambda_i) (1 / sqrt with inverse) for the eigenvalues at
  // or above n x lambda_max x tol, zero columns for the others. Returns the number kept; error
  // 122 when the decomposition fails.
  int EigenSquareRootFactor(Matrix& out, bool inverse, double tol) const;

  // Extraction (matrix_extraction.cpp): elements through the symmetric address; range faults
  // are error 119.
  Vector* Column(int col) const;
  Vector* Row(int row) const;
  BaseMatrix* SubMatrix(int firstCol, int firstRow, int lastCol, int lastRow) const;
  Vector* Vec() const;
  Vector* Vech() const;
  Vector* Diagonal(Vector* target) const;
};

// The size check of a general object of cols x rows: false (error 1769) when too large.
bool matrix_size_allowed(int64_t cols, int64_t rows);
// The size check of a symmetric object of order n.
bool symmetric_size_allowed(int64_t n);

// The matrix object behind an object pointer, or null for other objects.
inline BaseMatrix* as_matrix(object* obj) { return dynamic_cast<BaseMatrix*>(obj); }
inline const BaseMatrix* as_matrix(const object* obj) { return dynamic_cast<const BaseMatrix*>(obj); }

// Before a record is written every NA element becomes kStoredNA; after writing, and after a
// record is read, every kStoredNA element becomes NA again.
void encode_stored_na(BaseMatrix& m);
void decode_stored_na(BaseMatrix& m);
