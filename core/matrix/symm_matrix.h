#pragma once
// Symmetric matrices in packed lower storage by columns: element (i, j), i >= j, at
// data[i + j*(2n - j - 1)/2]; n(n+1)/2 doubles. This is LAPACK's packed lower layout (uplo "L").
#include <cstdint>

#include "core/matrix/block_kernels.h"
#include "core/matrix/vectors.h"

class DblMatrix;
class GroupMatrix;
struct SymmetricView;

inline constexpr double kCholeskyTolerance = 1e-12;

class SymmMatrix {
public:
  SymmMatrix() = default;
  explicit SymmMatrix(int n, IAllocator* allocator = DefaultAllocator());
  explicit SymmMatrix(const SymmetricView& v);
  SymmMatrix(const SymmMatrix&) = default;
  SymmMatrix& operator=(const SymmMatrix&) = default;

  // Element (i, j) of the full symmetric matrix.
  double& operator()(int i, int j) const {
    MATRIX_CHECK_INDEX(i, order);
    MATRIX_CHECK_INDEX(j, order);
    return i >= j ? data[packed_index(order, i, j)] : data[packed_index(order, j, i)];
  }
  long Size() const { return packed_size(order); }

  bool SetSize(int n, IAllocator* allocator = nullptr);
  bool ResizeKeep(int n, int m, IAllocator* allocator = nullptr);
  void Copy(SymmMatrix& out) const;
  void Scale(double x);
  double SumAll() const;
  double RowSumSquares(int i) const;
  bool HasNA() const;
  // S := D S D with D = diag(v^p).
  void ScaleDiagPow(const DblVector& v, double p);

  // Cholesky factorisations (this is overwritten by the lower factor).
  int Cholesky(double* rcond);
  int CholeskyFactor(int keepTrailing, bool allowDeficient, double tol, const DblVector* ref);
  int CholeskyPivoted(IntVector* interchanges, double* rcond);
  double ModifiedCholesky(DblVector* increments, IntVector* interchanges);
  void LeadingCholInverse(int k);
  void PivotedCholInverse(const IntVector* interchanges, int k);
  double RCondChol(double norm1) const;
  static void DiagScaling(const SymmMatrix& A, DblVector* scale, double* minDiag, double* maxDiag);

  // Bunch-Kaufman L D L' in place (DSPTRF "L"; ipiv holds LAPACK's 1-based pivots); returns
  // LAPACK's info. With rcond, the condition estimate of the factor (also for a singular one).
  int FactorLDL(IntVector& ipiv, double* rcond);
  double RCondLDL(const IntVector& ipiv, double anorm) const;
  // Replaces the pivoted factor by the inverse of the matrix.
  void InvertLDL(const IntVector& ipiv);
  // In-place L D L' without pivoting: 0, or j + 1 when the pivot of column j is exactly zero.
  int FactorLDLNoPivot();
  // v' S^-1 v; NA with the matrix error when no factorisation passes the threshold.
  double InvQuadForm(const DblVector& v, double tol) const;
  // log det S through the Cholesky factor, which this holds afterwards; -inf when S is not
  // positive definite.
  double LogDet();
  // trace(S T) for a T of the same order.
  double TraceProd(const SymmMatrix& T) const;

  // Block, diagonal and permutation operations.
  void SwapRowCol(int a, int b);
  void PermuteInPlace(IntVector& perm);  // new row/column i = old perm[i]
  void Unpermute(const IntVector& perm);  // row/column i moves to perm[i]
  void UndoInterchanges(const IntVector& ipiv);

  // Blocks (symm_blocks.cpp). The off-diagonal block of k is rows k..n-1 of columns 0..k-1.
  void GetLeadingBlock(SymmMatrix& dst) const;
  void CopyLeadingBlock(const SymmMatrix& src);
  void CopyLeadingTo(SymmMatrix& dst, int k) const;
  void CompactLeading(int k);
  void ExpandLeading(int k);
  void GetOffDiagBlock(DblMatrix& M) const;
  void SetOffDiagBlock(const DblMatrix& M);
  void ScaleOffDiagBlock(int k, double s);
  void GetBlock(int a, int b, SymmMatrix& dst) const;
  void GetRectBlock(int a, int b, DblMatrix& dst) const;
  void PutBlock(int a, int b, const SymmMatrix& src, double s);
  void AddBlock(int a, int b, const SymmMatrix& src, double s);
  void PutRectBlock(int a, int b, const DblMatrix& src, double s);
  void AddRectBlock(int a, int b, const DblMatrix& src, double s);
  void RowRange(DblMatrix& out, const IndexRange& r) const;

  // Rows, columns and diagonals; diagonal a holds the elements (i + a, i).
  void GetRowCol(int k, DblVector& v) const;
  void SetRowCol(int k, const DblVector& v);
  void AddRowCol(int k, const DblVector& v, double x);
  void RowSums(DblVector& v) const;
  void GetDiag(int a, DblVector& v) const;
  void SetDiag(int a, const DblVector& v);
  void SetDiagValue(int a, double v);
  void AddToDiag(int a, double v);
  void AddDiagPow(int a, const DblVector& v, double x, double p);
  void ScaleDiag(int a, double s);
  int ArgMaxAbsDiag(int a) const;
  int ArgMaxDiag(int a) const;
  int ArgMinDiag(int a) const;
  void SetOffDiagValue(double v);
  void SetToeplitz(const DblVector& v);
  static SymmMatrix& Identity(SymmMatrix& result, int n);
  void CopyPackedTo(double* dst, int k) const;

  // Reordering of rows and columns together.
  void ReverseRange(int a, int b);
  void MoveBlock(const int range[2], int to);
  void MoveRowCol(int from, int to);
  void CommuteRange(int p, const IndexRange& range);
  // New (i + 1, j + 1) = old (i, j) for i, j < k and new (i, j + 1) = old (i, j) for i > k, j < k.
  void ShiftLeadingDown(int k);
  void FillLeading(int k, double v);
  void FillOffDiagBlock(int k, double v);
  // Split layout of k: packed leading k-block, then the (n-k)-by-k block dense (ld n-k), then
  // the packed trailing block at its usual place.
  void SplitLeadingBlock(int k);
  void JoinLeadingBlock(int k);
  // Moves rows k..n-1 of columns 0..k-1 to the split layout's dense block without a temporary;
  // the leading block's elements after its first column are overwritten. Nothing for k < 2 or
  // k > n.
  void MoveOffDiagToSplit(int k);

  // Sweep operator on pivot k: S_kk -> -1/p, S_ik -> e S_ik / p, S_ij -> S_ij - S_ik S_jk / p
  // (e = -1 when reverse). y and rss, when given, are swept along. False for a zero pivot.
  bool Sweep(int k, DblVector& work, bool reverse, DblVector* y, double* rss);
  int SweepRange(const IndexRange& r, bool reverse, DblVector* y, double* rss);
  int SweepTol(const IndexRange& r, bool keepGoing, double tol);
  // Sweeps pivot k in (or out) only when it passes the collinearity tests against ref.
  bool SweepGated(int k, DblVector& work, const DblVector& ref, double tol, bool sweepOut, DblVector* y,
                  double* rss, bool zeroRejected);
  void SetRowColValue(int k, double v);
  // Completes a partitioned sweep whose trailing a-block already holds -(its inverse).
  void SweepBorder(int count, int a);

  // The regression engine: see crossprod_inverse.cpp.
  int CrossProdInverse(const GroupMatrix& X, const IntVector* rowidx, const DblVector* w, const IntVector* widx,
                       double p, int u, int f, bool allowDropping, int* instrumentsRejected, int nDroppable,
                       IntVector* dropped);

  BlockHolder holder;
  double* data = nullptr;
  int32_t order = 0;
};

SymmMatrix& symm_diag(SymmMatrix& result, const DblVector& v);
double symm_max_abs_offdiag(const SymmMatrix& S);
void dblmatrix_max_abs_offdiag(int* row, int* col, const DblMatrix& A);

// Replaces a packed lower factor L by (L L')^-1 (DPPTRI); raises the matrix error when LAPACK fails.
bool symm_chol_inverse(SymmMatrix& L);
double symm_norm1(const SymmMatrix& S);

// The default reciprocal-condition threshold of inverses (2^-52).
inline constexpr double kDefaultRcondTol = 2.220446049250313e-16;
// result = S^-1: by Cholesky when S is positive definite, else by the pivoted L D L' factor;
// a reciprocal condition below tol gives matrix error 3 and NA everywhere.
SymmMatrix& symm_invert(SymmMatrix& result, const SymmMatrix& S, double tol);
// result = the packed lower Cholesky factor of S; matrix error 4 when S is not positive definite
// or its condition is below tol (the partial factor is left as it is).
SymmMatrix& symm_cholesky_checked(SymmMatrix& result, const SymmMatrix& S, double tol);
// Determinants as m * 2^e (m = 0 for a zero determinant or a failed factorisation).
void symm_det(double* m, int* e, const SymmMatrix& S);
// det(L L') (or of its leading k-block; k = -1 the whole order) from a packed lower factor; with
// pseudo, a zero determinant becomes the product of the squares of the positive diagonal.
void symm_det_chol(double* m, int* e, const SymmMatrix& L, int k, bool pseudo);
// det A from its pivoted L D L' factor, 0.5 <= |m| < 1.
void symm_det_ldl(double* m, int* e, const SymmMatrix& F, const IntVector& ipiv);
