// Scalar and element-wise arithmetic, matrix products and element-wise comparisons.
#include "data/workfile/matrix/matrix_arithmetic.h"

#include <cmath>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_assign.h"
#include "data/workfile/matrix/na_compare.h"
#include "data/workfile/matrix/operand_errors.h"

namespace {

// Frees a converted operand that is not the caller's object.
struct Conversion {
  // original is borrowed; used may be the same pointer, a fresh object or null. A copy of this
  // struct would delete the same conversion twice, so it stays a named local that cleans up on
  // every return path.
  object* original = nullptr;
  object* used = nullptr;
  ~Conversion() {
    if (used && used != original) delete used;
  }
  BaseMatrix* matrix() const { return as_matrix(used); }
};

// Hands a working result over by the ownership rule.
object* hand_over(BaseMatrix* work, object* target) {
  // work is used up here: it either becomes the result or is assigned to target and deleted, so
  // the caller must not touch it afterwards.
  if (!target || target == work) return work;
  if (BaseMatrix* t = as_matrix(target)) t->AssignFrom(work, true);
  delete work;
  return target;
}

// Two packed symmetric operands give a packed result for an element-wise op. The product of two
// symmetric matrices is in general not symmetric, so '*' gets full storage. Matrix takes columns
// first: a 3 x 2 result is Matrix(2, 3).
BaseMatrix* new_result_for_product(int rows, int cols, bool bothSym, int op) {
  if (bothSym && op != '*') return new TriangularMatrix(rows);
  if (cols == 1) return new Vector(rows, true);
  if (rows == 1) return new Vector(cols, false);
  return new Matrix(cols, rows);
}

double element_value(int functionId, double a, double b) {
  switch (functionId) {
    case kFnEEQ: return cmp_eq(a, b);
    case kFnENEQ: return cmp_ne(a, b);
    case kFnEGE: return cmp_ge(a, b);
    case kFnEGT: return cmp_gt(a, b);
    case kFnELE: return cmp_le(a, b);
    case kFnELT: return cmp_lt(a, b);
    // A comparison with a NaN is false, so without the NA test min(NA, 3) would be 3 while min(3,
    // NA) would be NA.
    case kFnEMIN: return IsNA(a) || IsNA(b) ? dNA : (a < b ? a : b);
    case kFnEMAX: return IsNA(a) || IsNA(b) ? dNA : (b < a ? a : b);
    case kFnEEQNA: return cmp_eq_na_equal(a, b);
    case kFnENEQNA: return cmp_ne_na_equal(a, b);
    case kFnEISNA: return IsNA(a) ? 1.0 : 0.0;
    case kFnENISNA: return IsNA(a) ? 0.0 : 1.0;
    default: return dNA;
  }
}

// 0 means that id is not an index form; element_compare then stores the comparison's value instead
// of a position.
int base_compare_id(int id) {
  switch (id) {
    case kFnIEEQ: return kFnEEQ;
    case kFnIEEQNA: return kFnEEQNA;
    case kFnIEGE: return kFnEGE;
    case kFnIEGT: return kFnEGT;
    case kFnIELE: return kFnELE;
    case kFnIELT: return kFnELT;
    case kFnIEISNA: return kFnEISNA;
    case kFnIENISNA: return kFnENISNA;
    case kFnIENEQ: return kFnENEQ;
    case kFnIENEQNA: return kFnENEQNA;
    default: return 0;
  }
}

// Sets the error itself on failure, which is why callers add one only when none is pending.
bool check_shape(const BaseMatrix& m, int rows, int cols) {
  if (m.Rows() == rows && m.Cols() == cols) return true;
  SetError(kErrSizesDoNotMatch);
  return false;
}

double power_of(double v, double p) {
  if (p == 1.0) return v;
  if (p == 2.0) return v * v;
  if (p == -1.0) return 1.0 / v;
  if (p == -2.0) return 1.0 / (v * v);
  if (p == 0.5) return std::sqrt(v);
  if (p == -0.5) return 1.0 / std::sqrt(v);
  return std::pow(v, p);
}

// Works on self when it is the target, else on a clone of it.
BaseMatrix* working_copy(BaseMatrix& self, BaseMatrix* target) { return target == &self ? &self : self.Clone(); }

}  // namespace

// A series is assigned to a new Matrix even if its type counts as dense. A symmetric operand
// passes through only when the caller can work on the packed triangle. Callers compare the
// returned pointer with obj to know whether they must free it.
object* matrix_operand_dense(object* obj, bool convertSym) {
  const int type = obj->TypeCode();
  if ((type != kObjSeries && is_dense_type(type)) || (type == kObjSym && !convertSym) || type == kObjSVector)
    return obj;
  auto* m = new Matrix();
  m->AssignFrom(obj, true);
  return m;
}

object* scalar_op(object* self, double x, object* target, int op) {
  if (ErrorCode() || !self) return target;
  BaseMatrix* work;
  // Kinds below kObjSym and objects that are no matrix are first assigned to a Matrix, which is
  // private and can be changed in place. A matrix is cloned unless it is itself the target.
  if (self->TypeCode() < kObjSym || !as_matrix(self)) {
    auto* m = new Matrix();
    m->AssignFrom(self, true);
    if (ErrorCode()) {
      delete m;
      return target;
    }
    work = m;
  } else {
    work = self == target ? as_matrix(self) : as_matrix(self)->Clone();
  }
  for (double* e = work->begin(); e != work->end(); ++e) {
    switch (op) {
      case '*': *e = x * *e; break;
      case '+': *e = x + *e; break;
      case '-': *e = *e - x; break;
      case '/': *e = *e / x; break;
      default: break;
    }
  }
  work->MarkModified();
  return hand_over(work, target);
}

object* matrix_op(object* a, object* b, object* target, int op) {
  if (ErrorCode() || !a || !b) return nullptr;
  // Two symmetric matrices can stay packed in an element-wise op because their layouts match. For
  // '*' or mixed kinds the triangle is expanded, since the loops below index full columns.
  const bool convertSym = op == '*' || a->TypeCode() != b->TypeCode();
  Conversion ca{a, matrix_operand_dense(a, convertSym)};
  Conversion cb{b, ErrorCode() ? nullptr : matrix_operand_dense(b, convertSym)};
  BaseMatrix* A = ca.matrix();
  BaseMatrix* B = cb.matrix();
  if (ErrorCode() || !A || !B) {
    // Report the operator's operand-type error; where the operator has none, the conversion's
    // own error stays so the failure is never silent.
    ErrorState conversionError;
    SaveError(conversionError);
    if (!conversionError.code) conversionError.code = kErrNonNumeric;
    operand_type_error(op, a->TypeCode(), b->TypeCode());
    if (!ErrorCode()) RestoreError(conversionError);
    return nullptr;
  }
  if (op == '*' ? A->Cols() != B->Rows() : (A->Rows() != B->Rows() || A->Cols() != B->Cols())) {
    SetError(kErrSizesDoNotMatch);
    return nullptr;
  }
  const bool bothSym = A->TypeCode() == kObjSym && B->TypeCode() == kObjSym;
  const int rows = A->Rows(), cols = B->Cols();
  BaseMatrix* T = as_matrix(target);
  BaseMatrix* R = nullptr;
  bool ownR = true;
  if (T) {
    const bool oneDense = is_dense_type(A->TypeCode()) || is_dense_type(B->TypeCode());
    const bool usable = (oneDense && is_dense_type(T->TypeCode())) || (bothSym && op != '*' && T->TypeCode() == kObjSym);
    // An element-wise op may write straight into an operand, since element e depends on element e
    // alone. A product may not: each operand element feeds several sums, so the result is built
    // apart and assigned by hand_over once the sums are done.
    const bool isOperand = T == a || T == b;
    if (usable && !isOperand) {
      if (T->Rows() != rows || T->Cols() != cols) T->Resize(cols, rows, 0.0, false);
      R = T;
      ownR = false;
    } else if (usable && isOperand && op != '*') {
      R = T;
      ownR = false;
    }
  }
  if (ErrorCode()) return target;
  if (!R) R = new_result_for_product(rows, cols, bothSym, op);
  if (!ErrorCode()) {
    if (op == '*') {
      const int inner = A->Cols();
      const double* pa = A->Payload();
      const double* pb = B->Payload();
      double* pr = R->Payload();
      for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) {
          double sum = 0.0;
          // Payloads are column-major: A(j, k) lies at j + k * rows, so row 1, column 2 of a 2 x 3
          // matrix is at 1 + 2 * 2 = 5. The cast does the multiplication in 64 bits, where a large
          // matrix would overflow int.
          for (int k = 0; k < inner; ++k) sum += pa[j + static_cast<int64_t>(k) * rows] * pb[k + static_cast<int64_t>(i) * inner];
          pr[j + static_cast<int64_t>(i) * rows] = sum;
        }
    } else {
      const int n = A->Length();
      const double* pa = A->Payload();
      const double* pb = B->Payload();
      double* pr = R->Payload();
      for (int e = 0; e < n; ++e) {
        switch (op) {
          case '+': pr[e] = pa[e] + pb[e]; break;
          case '-': pr[e] = pa[e] - pb[e]; break;
          case '$': pr[e] = IsNA(pa[e]) || IsNA(pb[e]) ? dNA : pa[e] * pb[e]; break;
          // A zero divisor gives NA instead of infinity.
          case '#': pr[e] = IsNA(pb[e]) || pb[e] == 0.0 ? dNA : pa[e] / pb[e]; break;
          default: break;
        }
      }
    }
  }
  R->MarkModified();
  // R is the caller's target here, so it must not be deleted even when an error is pending.
  if (!ownR) return R;
  if (ErrorCode()) {
    delete R;
    return nullptr;
  }
  return hand_over(R, target);
}

BaseMatrix* element_compare(object* a, object* b, int functionId, BaseMatrix* target) {
  if (ErrorCode() || !a || !b) return nullptr;
  Conversion ca{a, matrix_operand_dense(a, false)};
  Conversion cb{b, ErrorCode() ? nullptr : matrix_operand_dense(b, false)};
  BaseMatrix* A = ca.matrix();
  BaseMatrix* B = cb.matrix();
  if (ErrorCode() || !A || !B) {
    if (!ErrorCode()) SetError(kErrNonNumeric);
    return nullptr;
  }
  if (A->Rows() != B->Rows() || A->Cols() != B->Cols()) {
    SetError(kErrSizesDoNotMatch);
    return nullptr;
  }
  const int type = A->TypeCode();
  // Unlike matrix_op, this refuses mixed kinds: a symmetric matrix against a full one is an error
  // even when the shapes agree.
  if (type != B->TypeCode()) {
    SetError(kErrDifferentTypes);
    return nullptr;
  }
  BaseMatrix* R = nullptr;
  const bool oneDense = is_dense_type(type);
  if (target && oneDense && is_dense_type(target->TypeCode()) && target != a && target != b) {
    if (target->Rows() != A->Rows() || target->Cols() != A->Cols()) target->Resize(A->Cols(), A->Rows(), 0.0, false);
    if (ErrorCode()) return target;
    R = target;
  } else {
    switch (type) {
      case kObjSym: R = new TriangularMatrix(A->Rows()); break;
      case kObjMatrix: R = new Matrix(A->Cols(), A->Rows()); break;
      case kObjVector: case kObjRowVector:
        R = A->Cols() == 1 ? new Vector(A->Rows(), true) : new Vector(A->Cols(), false);
        break;
      case kObjCoef: R = new coefficient(A->Rows()); break;
      default: SetError(kErrDifferentTypes); return nullptr;
    }
  }
  const int baseId = base_compare_id(functionId);
  const int id = baseId ? baseId : functionId;
  const int n = A->Length();
  for (int e = 0; e < n; ++e) {
    double v = element_value(id, A->Payload()[e], B->Payload()[e]);
    // The index forms store the zero-based storage position where the test holds and -1 where it
    // fails: {5, 7} against {5, 8} with kFnIEEQ gives {0, -1}. In a full matrix positions run down
    // the columns.
    if (baseId) v = (IsNA(v) || v != 0.0) ? e : -1.0;
    R->Payload()[e] = v;
  }
  R->MarkModified();
  if (R == target) return R;
  if (ErrorCode()) {
    delete R;
    return nullptr;
  }
  return static_cast<BaseMatrix*>(hand_over(R, target));
}

object* element_reciprocal(object* self, object* target) {
  if (ErrorCode() || !self) return target;
  BaseMatrix* work;
  if (self->TypeCode() < kObjSym || !as_matrix(self)) {
    auto* m = new Matrix();
    m->AssignFrom(self, true);
    if (ErrorCode()) {
      delete m;
      return target;
    }
    work = m;
  } else {
    work = self == target ? as_matrix(self) : as_matrix(self)->Clone();
  }
  for (double* e = work->begin(); e != work->end(); ++e) *e = IsNA(*e) || *e == 0.0 ? dNA : 1.0 / *e;
  work->MarkModified();
  return hand_over(work, target);
}

Matrix* outer_product(const BaseMatrix& x, const BaseMatrix& y) {
  if (ErrorCode()) return nullptr;
  auto* m = new Matrix(y.Length(), x.Length());
  outer_product_into(x, y, *m);
  if (ErrorCode()) {
    delete m;
    return nullptr;
  }
  return m;
}

BaseMatrix* kronecker(const BaseMatrix& a, object* bObject, BaseMatrix* target) {
  if (ErrorCode() || !bObject) return target;
  if (bObject->TypeCode() < kObjSym || !as_matrix(bObject)) {
    SetError(kErrKroneckerOperand);
    return target;
  }
  // The loops below index full columns, so packed operands are expanded first; these pointers free
  // the expansions on every return.
  std::unique_ptr<Matrix> expandedA, expandedB;
  const BaseMatrix* A = &a;
  const BaseMatrix* B = as_matrix(bObject);
  if (A->TypeCode() == kObjSym) {
    expandedA.reset(static_cast<const TriangularMatrix&>(*A).ToMatrix(nullptr));
    A = expandedA.get();
  }
  if (B->TypeCode() == kObjSym) {
    expandedB.reset(static_cast<const TriangularMatrix&>(*B).ToMatrix(nullptr));
    B = expandedB.get();
  }
  if (ErrorCode()) return target;
  const int ra = A->Rows(), ca = A->Cols(), rb = B->Rows(), cb = B->Cols();
  // A target that is an operand must not be overwritten while it is read.
  const bool targetIsOperand = target == &a || target == bObject;
  BaseMatrix* R = target && !targetIsOperand ? target : new Matrix(ca * cb, ra * rb);
  if (R->Rows() != ra * rb || R->Cols() != ca * cb) R->Resize(ca * cb, ra * rb, 0.0, false);
  if (ErrorCode()) {
    if (R != target) delete R;
    return target;
  }
  for (int i = 0; i < ca; ++i)
    for (int j = 0; j < ra; ++j) {
      const double aij = A->Payload()[j + static_cast<int64_t>(i) * ra];
      // A(j, i) scales a whole copy of B whose top left corner is row j * rb, column i * cb. With
      // a 2 x 3 B, A(1, 0) fills rows 2 to 3 and columns 0 to 2.
      for (int k = 0; k < cb; ++k)
        for (int l = 0; l < rb; ++l)
          *R->Element(i * cb + k, j * rb + l) = aij * B->Payload()[l + static_cast<int64_t>(k) * rb];
    }
  R->MarkModified();
  if (R == target || !target) return R;
  return static_cast<BaseMatrix*>(hand_over(R, target));
}

// ---- products with transposition flags ----

void matrix_multiply(const BaseMatrix& a, const BaseMatrix& b, BaseMatrix& c, bool transA, bool transB) {
  if (ErrorCode()) return;
  // m, inner and n are sizes after transposition, while lda and ldb remain the stored row counts
  // used for indexing. With transA a 5 x 2 matrix acts as 2 x 5: m = 2, inner = 5, lda = 5. c must
  // not be a or b, since results are stored while both are still being read.
  const int m = transA ? a.Cols() : a.Rows();
  const int inner = transA ? a.Rows() : a.Cols();
  const int innerB = transB ? b.Cols() : b.Rows();
  const int n = transB ? b.Rows() : b.Cols();
  if (inner != innerB || !check_shape(c, m, n)) {
    if (!ErrorCode()) SetError(kErrSizesDoNotMatch);
    return;
  }
  const double* pa = a.Payload();
  const double* pb = b.Payload();
  const int lda = a.Rows(), ldb = b.Rows();
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int k = 0; k < inner; ++k) {
        const double x = transA ? pa[k + static_cast<int64_t>(i) * lda] : pa[i + static_cast<int64_t>(k) * lda];
        const double y = transB ? pb[j + static_cast<int64_t>(k) * ldb] : pb[k + static_cast<int64_t>(j) * ldb];
        sum += x * y;
      }
      c.Payload()[i + static_cast<int64_t>(j) * m] = sum;
    }
  c.MarkModified();
}

void sym_times_matrix(const TriangularMatrix& w, const BaseMatrix& b, BaseMatrix& c, bool trans) {
  if (ErrorCode()) return;
  const int n = w.Order();
  const int innerB = trans ? b.Cols() : b.Rows();
  const int cols = trans ? b.Rows() : b.Cols();
  if (innerB != n || !check_shape(c, n, cols)) {
    if (!ErrorCode()) SetError(kErrSizesDoNotMatch);
    return;
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < cols; ++j) {
      double sum = 0.0;
      // Value takes the column first, so b.Value(k, j) is row j, column k of B, which is B' at (k,
      // j). Reading through Value also lets b be a packed symmetric matrix.
      for (int k = 0; k < n; ++k) sum += w.At(i, k) * (trans ? b.Value(k, j) : b.Value(j, k));
      c.Payload()[i + static_cast<int64_t>(j) * n] = sum;
    }
  c.MarkModified();
}

void matrix_times_sym(const BaseMatrix& a, const TriangularMatrix& w, BaseMatrix& c, bool trans) {
  if (ErrorCode()) return;
  const int n = w.Order();
  const int rows = trans ? a.Cols() : a.Rows();
  const int inner = trans ? a.Rows() : a.Cols();
  if (inner != n || !check_shape(c, rows, n)) {
    if (!ErrorCode()) SetError(kErrSizesDoNotMatch);
    return;
  }
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      // With trans, a.Value(i, k) is row k, column i of A, which is A' at (i, k). As in the other
      // products, c must not be an operand.
      for (int k = 0; k < n; ++k) sum += (trans ? a.Value(i, k) : a.Value(k, i)) * w.At(k, j);
      c.Payload()[i + static_cast<int64_t>(j) * rows] = sum;
    }
  c.MarkModified();
}

// ---- accumulation ----

void add_same(BaseMatrix& self, const BaseMatrix& b, int sign) {
  // Runs over stored elements without checking shapes, so b needs the same layout as self and at
  // least its length; a packed triangle and a full matrix do not line up. Any sign other than 1
  // subtracts.
  if (ErrorCode()) return;
  const int n = self.Length();
  for (int e = 0; e < n; ++e) self.Payload()[e] += sign == 1 ? b.Payload()[e] : -b.Payload()[e];
  self.MarkModified();
}

void accumulate(BaseMatrix& self, const BaseMatrix& b, int sign, bool trans) {
  if (!trans) return add_same(self, b, sign);
  if (ErrorCode()) return;
  for (int j = 0; j < self.Cols(); ++j)
    for (int i = 0; i < self.Rows(); ++i) {
      // b must not be self here, because an element changes before its mirror is computed. Adding
      // its own transpose to rows {1, 2} and {3, 4} would turn the 3 into 5 and then the 2 into 7
      // instead of 5.
      const double v = b.Value(i, j);
      *self.Element(j, i) += sign == 1 ? v : -v;
    }
  self.MarkModified();
}

// c may be s but not b, since the copy overwrites c before b is read. c must already have room for
// the stored length of s.
void matrix_copy_accumulate(const BaseMatrix& s, const BaseMatrix& b, BaseMatrix& c, int sign, bool trans) {
  if (ErrorCode()) return;
  for (int e = 0; e < s.Length(); ++e) c.Payload()[e] = s.Payload()[e];
  accumulate(c, b, sign, trans);
}

void sym_copy_accumulate(const TriangularMatrix& self, const BaseMatrix& b, TriangularMatrix& c, int sign) {
  if (ErrorCode()) return;
  for (int e = 0; e < self.Length(); ++e) c.Payload()[e] = self.Payload()[e];
  add_same(c, b, sign);
}

void rank_one_update(BaseMatrix& self, const BaseMatrix& x, const BaseMatrix& y, int sign) {
  if (ErrorCode()) return;
  for (int i = 0; i < self.Cols(); ++i)
    for (int k = 0; k < self.Rows(); ++k) {
      // Row k, column i receives x[k] * y[i]. Lengths are not checked: x needs Rows() elements and
      // y needs Cols().
      const double v = x.Payload()[k] * y.Payload()[i];
      *self.Element(i, k) += sign == 1 ? v : -v;
    }
  self.MarkModified();
}

// Starting m at j visits each stored element once. A full double loop would reach (m, j) and (j,
// m), which share one element, and add the off-diagonal term twice.
void sym_rank_one_update(TriangularMatrix& self, const BaseMatrix& v, int sign) {
  if (ErrorCode()) return;
  const int n = self.Order();
  for (int j = 0; j < n; ++j)
    for (int m = j; m < n; ++m) {
      const double u = v.Payload()[j] * v.Payload()[m];
      self.At(m, j) += sign == 1 ? u : -u;
    }
  self.MarkModified();
}

BaseMatrix* add_scaled_vector(BaseMatrix& self, const BaseMatrix& v, double s, BaseMatrix* target) {
  if (ErrorCode()) return target;
  // A 1 x 1 vector counts as a column, so it fits only a self with one row.
  const bool column = v.Cols() == 1;
  const bool row = !column && v.Rows() == 1;
  if ((!column && !row) || (column && v.Rows() != self.Rows()) || (row && v.Cols() != self.Cols())) {
    SetError(kErrSizeMismatch);
    return target;
  }
  BaseMatrix* work = working_copy(self, target);
  for (int c = 0; c < work->Cols(); ++c)
    for (int r = 0; r < work->Rows(); ++r) *work->Element(c, r) += s * v.Payload()[column ? r : c];
  work->MarkModified();
  return static_cast<BaseMatrix*>(hand_over(work, target));
}

BaseMatrix* scale_by_vector_power(BaseMatrix& self, const BaseMatrix& v, double p, BaseMatrix* target) {
  if (ErrorCode()) return target;
  // Asking for more than one column keeps a 1 x 1 vector from setting both flags; it counts as a
  // column vector.
  const bool rowVector = v.Rows() == 1 && v.Cols() > 1;
  const bool columnVector = v.Cols() == 1;
  if (self.TypeCode() == kObjSym) {
    if ((!rowVector && !columnVector) || v.Length() != self.Rows()) {
      SetError(kErrSizeMismatch);
      return target;
    }
    auto* work = static_cast<TriangularMatrix*>(working_copy(self, target));
    const int n = work->Order();
    // Using both factors keeps the matrix symmetric, which scaling the rows alone would not. With
    // p = -0.5 and v = {4, 9}, a stored 3 at (1, 0) becomes 3 * 1/3 * 1/2 = 0.5.
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) work->At(i, j) *= power_of(v.Payload()[i], p) * power_of(v.Payload()[j], p);
    work->MarkModified();
    return static_cast<BaseMatrix*>(hand_over(work, target));
  }
  if ((!rowVector && !columnVector) || (rowVector && v.Length() != self.Cols()) ||
      (columnVector && v.Length() != self.Rows())) {
    SetError(kErrSizeMismatch);
    return target;
  }
  BaseMatrix* work = working_copy(self, target);
  for (int c = 0; c < work->Cols(); ++c)
    for (int r = 0; r < work->Rows(); ++r) *work->Element(c, r) *= power_of(v.Payload()[rowVector ? c : r], p);
  work->MarkModified();
  return static_cast<BaseMatrix*>(hand_over(work, target));
}

// ---- whole-matrix relations ----

namespace {

// Tests the opposite of the wanted relation: code 1 asks for a > b, so a <= b breaks it. A code
// not listed breaks nothing, and the whole test then returns 1.
bool breaks(int relation, double a, double b) {
  switch (relation) {
    case 0: return is_ne_na_equal(a, b);
    case 1: return is_le(a, b);
    case 2: return is_lt(a, b);
    case 3: return is_ge(a, b);
    case 4: return is_gt(a, b);
    case 7: return cmp_eq_na_equal(a, b) == 0.0;
    case 8: return cmp_ne_na_equal(a, b) == 0.0;
    default: return false;
  }
}

}  // namespace

// Stops at the first pair that breaks the relation, so empty operands of equal shape return 1.
// Unequal shapes also return 0, but with an error set. Code 8 needs every pair to differ: {1, 2}
// against {1, 3} gives 0.
int all_elements_relate(const BaseMatrix& a, const BaseMatrix& b, int relation) {
  if (a.Rows() != b.Rows() || a.Cols() != b.Cols()) {
    SetError(kErrSizesDoNotMatch);
    return 0;
  }
  const bool aSym = a.TypeCode() == kObjSym, bSym = b.TypeCode() == kObjSym;
  // Matching storage allows a direct pass over the stored elements. With just one packed operand
  // the positions differ, so both are read by column and row.
  if (aSym == bSym) {
    for (int e = 0; e < a.Length(); ++e)
      if (breaks(relation, a.Payload()[e], b.Payload()[e])) return 0;
    return 1;
  }
  for (int c = 0; c < a.Cols(); ++c)
    for (int r = 0; r < a.Rows(); ++r)
      if (breaks(relation, a.Value(c, r), b.Value(c, r))) return 0;
  return 1;
}

// The element stands on the left: code 3 asks for element < x. For a symmetric matrix the stored
// triangle is enough, since mirrored elements are equal.
int BaseMatrix::AllElementsRelate(double x, int relation) const {
  for (int e = 0; e < Length(); ++e)
    if (breaks(relation, Payload()[e], x)) return 0;
  return 1;
}
