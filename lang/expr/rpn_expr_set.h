#pragma once
// RPNExprSet: an expression matrix. Each cell is unset, a number, or an expression in
// coefficients and data compiled into an RPNequation and evaluated at the cell's observation
// offset. The numbers live in an ordinary value matrix, so that after evaluation owners read it
// like any other.
//
// Cells are addressed (row, col); a vector set ignores col. A symmetric set stores only its
// lower triangle: (i, j) and (j, i) are the same cell. Cell state: -2 unset (the value is NA),
// -1 a number, k >= 0 expression k.
#include <memory>
#include <string>
#include <vector>

#include "lang/expr/rpn_equation_array.h"

class BaseMatrix;
class ExprPage;
struct mathexpr_box;
struct mathsymtable;

enum class ExprSetShape { kGeneral, kSymmetric, kVector };

inline constexpr int kCellUnset = -2;
inline constexpr int kCellNumber = -1;

class RPNExprSet {
public:
  // rows x cols for a general set, rows x rows for a symmetric one, rows x 1 for a vector; every
  // cell unset. Expression cells compile with compileFlags in context (none: the current page).
  RPNExprSet(ExprSetShape shape, int rows, int cols, ExprPage* context, int compileFlags);
  ~RPNExprSet();
  RPNExprSet(const RPNExprSet&) = delete;
  RPNExprSet& operator=(const RPNExprSet&) = delete;

  ExprSetShape Shape() const { return shape_; }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  int CompileFlags() const { return compileFlags_; }
  ExprPage* ResolveContext() const { return exprs_.ResolveContext(); }
  int ExpressionCount() const { return exprs_.Count(); }
  const RPNequation& Expression(int k) const { return exprs_.Equation(k); }
  RPNequation& Expression(int k) { return exprs_.Equation(k); }
  // The state of a cell (kCellUnset, kCellNumber or the expression index).
  int CellState(int row, int col = 0) const;

  // ---- shape and copying ----
  // New dimensions (a symmetric set takes rows; a vector rows); every cell unset.
  void Resize(int rows, int cols = 1);
  // General sets: the source's context, flags, dimensions, cells and values, its expressions
  // compiled again from their texts in the source's order. A vector source reads as one column.
  void CopyFrom(const RPNExprSet& source);
  // The same for the first column of the source only; the set becomes rows x 1.
  void CopyColumnFrom(const RPNExprSet& source);
  // General sets: cell (i, j) becomes cell (j, i).
  void Transpose();

  // ---- setting cells (1 when the cell ends with a number that is not NA or an expression) ----
  int SetNumber(double value, int row, int col = 0);
  // A cell that holds an expression loses it; the other expressions keep their cells.
  int ReplaceWithNumber(double value, int row, int col = 0);
  // The cell must be unset (error 711). An empty text stores NA; otherwise the text is parsed
  // with the table and stored as SetFromExpr does.
  int SetFromText(const std::string& text, int row, int col, mathsymtable* table, int offset);
  // A number node or a constant expression becomes a number, an invalid one (kind 0) leaves the
  // cell unset, any other is compiled into an expression cell of that kind.
  int SetFromExpr(mathexpr_box* node, int row, int col, int offset);
  void FillUnset(double value);
  // General sets: every cell the number.
  void FillConstant(double value);
  // General sets: the source's elements where both have them, other cells unset.
  void SetFromMatrix(const BaseMatrix& source);
  // Vector sets: the vector's elements; error 16 for a vector of another length.
  void SetFromVector(const BaseMatrix& vector);

  // ---- reading cells ----
  // A number ("g.16", NA as "NA") or the expression's text.
  std::string CellText(int row, int col = 0) const;
  // 0 unset, 2 a number, an expression's kind.
  int CellKind(int row, int col = 0) const;
  int CellOffset(int row, int col = 0) const;
  BaseMatrix& Values() { return *values_; }
  const BaseMatrix& Values() const { return *values_; }
  // The value of a cell in the value matrix.
  double Value(int row, int col = 0) const;
  // Writes the value matrix only: the cell's state stays (numeric derivatives of unset cells).
  void SetValue(double value, int row, int col = 0);

  // ---- queries ----
  bool AllSet() const;
  // direction 1: no cell of column line is unset; any other: no cell of row line.
  bool LineSet(int line, int direction) const;
  bool AllConstant() const;
  bool NoDataCells() const;
  bool AnyRandom() const;
  // Vector sets: every listed cell has kind 2 or 3.
  bool CellsUsable(const std::vector<int>& cells) const;

  // ---- evaluation (true when some expression was evaluated; errors of cells are cleared) ----
  // Every expression bound and evaluated at its own offset.
  bool EvaluateCells();
  // The expressions that are not constant, at t + offset; at t >= 1 the coefficient-only ones
  // are skipped. The caller has bound them.
  bool EvaluateCellsAt(int t);
  bool EvaluateCoefficientCells();

  // ---- symbolic operations (rpn_expr_set_symbolic.cpp) ----
  // out(i, k) = sum over j of X(i, j) Y(j, k), X = A or A', Y = B or B'; each cell of out (sized
  // by the caller, unset) stored with SetFromText at the offset of A's cell (i, 0) (or (0, i)).
  static void Product(const RPNExprSet& a, const RPNExprSet& b, RPNExprSet& out, mathsymtable* table,
                      bool transposeA, bool transposeB);
  // The same with a symmetric s as the left factor.
  static void SymmetricProduct(const RPNExprSet& s, const RPNExprSet& b, RPNExprSet& out, mathsymtable* table,
                               bool transposeB);
  // out = A' S A (transposed false) or A S A' (true); s and out symmetric.
  static void Sandwich(const RPNExprSet& s, const RPNExprSet& a, RPNExprSet& out, mathsymtable* table,
                       bool transposed);
  // The derivatives of every set cell of e by each variable of the list, one column per
  // variable; row i + j rows(e) with order 1, j + i cols(e) otherwise.
  static void Jacobian(const RPNExprSet& e, mathexpr_box* variables, RPNExprSet& out, mathsymtable* table, int order);
  // The Jacobian of a single-column set e, out becoming rows(e) x (number of variables).
  static void Derivative(const RPNExprSet& e, mathexpr_box* variables, RPNExprSet& out, mathsymtable* table);

private:
  // The state index of a cell; -1 outside the set.
  int CellIndex(int row, int col) const;
  // Column-major position of a cell (symmetric: its lower-triangle form).
  int Position(int row, int col) const;
  // The state index of an expression's position.
  int IndexOfPosition(int position) const;
  int CellCount() const { return static_cast<int>(state_.size()); }
  int StoreNumber(int index, double value);
  int ReplaceAt(int index, double value);
  void RemoveExpression(int k);
  // Drops every expression, fills NA and marks every cell unset (the error state left alone).
  void Reset(int rows, int cols);
  bool CopyCells(const RPNExprSet& source, int columns);
  double* Payload() const;
  bool RequireShape(ExprSetShape shape) const;

  ExprSetShape shape_;
  int rows_ = 0;
  int cols_ = 0;
  int compileFlags_;
  std::unique_ptr<BaseMatrix> values_;
  std::vector<int> state_;
  RPNequationArray exprs_;
  std::vector<int> positions_;
  std::vector<int> kinds_;
  std::vector<int> offsets_;
};
