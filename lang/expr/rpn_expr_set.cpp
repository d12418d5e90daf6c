/*
 * Keeps a matrix whose cells are unset, numbers or compiled expressions. state_ says which,
 * values_ holds the numbers, and exprs_, positions_, kinds_ and offsets_ are parallel lists with
 * one entry per expression, so they must grow, shrink and clear together. The setters fill cells,
 * compiling an expression only when it does not reduce to a number; the Evaluate methods then
 * write each result into values_ through the expression's position. Reset is the common way back
 * to an empty state, and most other methods do nothing while an error is pending.
 */
#include "lang/expr/rpn_expr_set.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/matrix_types.h"
#include "lang/expr/rpn_expr_set_text.h"
#include "lang/expr/rpn_symbol_classes.h"
#include "libs/tabrixcas/interface/tabrixcas.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Matrix takes its column count first, unlike the row-first order used elsewhere in this class.
std::unique_ptr<BaseMatrix> make_values(ExprSetShape shape, int rows, int cols) {
  switch (shape) {
    case ExprSetShape::kSymmetric:
      return std::make_unique<TriangularMatrix>(rows);
    case ExprSetShape::kVector:
      return std::make_unique<Vector>(rows, true, false);
    case ExprSetShape::kGeneral:
      break;
  }
  return std::make_unique<Matrix>(cols, rows, false);
}

// Must agree with CellIndex, since state_ is sized from it: a symmetric set with 4 rows has 4 * 5
// / 2 = 10 cells.
int stored_cells(ExprSetShape shape, int rows, int cols) {
  switch (shape) {
    case ExprSetShape::kSymmetric:
      return rows * (rows + 1) / 2;
    case ExprSetShape::kVector:
      return rows;
    case ExprSetShape::kGeneral:
      break;
  }
  return rows * cols;
}

}  // namespace

// Reset also builds the first value matrix, as values_ is still null here.
RPNExprSet::RPNExprSet(ExprSetShape shape, int rows, int cols, ExprPage* context, int compileFlags)
    : shape_(shape), compileFlags_(compileFlags), exprs_(context) {
  Reset(rows, cols);
}

RPNExprSet::~RPNExprSet() = default;

// ---- cell addressing ----

int RPNExprSet::CellIndex(int row, int col) const {
  switch (shape_) {
    case ExprSetShape::kGeneral:
      if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return -1;
      return row + col * rows_;
    case ExprSetShape::kSymmetric: {
      if (row < 0 || col < 0 || row >= rows_ || col >= rows_) return -1;
      const int i = std::max(row, col);
      const int j = std::min(row, col);
      // Packed lower triangle, column by column. With 4 rows, column 0 takes indexes 0 to 3 and
      // column 1 starts at 4, so (3, 1) gives 3 + 4 - 1 = 6, and (1, 3) gives the same.
      return i + j * rows_ - j * (j + 1) / 2;
    }
    case ExprSetShape::kVector:
      if (row < 0 || row >= rows_) return -1;
      return row;
  }
  return -1;
}

// Does no range check, so the cell must have passed CellIndex first. For a symmetric set this is
// the place in the full square: with 4 rows, (3, 1) gives 3 + 1 * 4 = 7.
int RPNExprSet::Position(int row, int col) const {
  switch (shape_) {
    case ExprSetShape::kGeneral:
      return row + col * rows_;
    case ExprSetShape::kSymmetric:
      return std::max(row, col) + std::min(row, col) * rows_;
    case ExprSetShape::kVector:
      break;
  }
  return row;
}

// Undoes Position for symmetric sets: with 4 rows, position 7 splits into row 3 and column 1,
// which is state index 6. For the other shapes position and index are equal.
int RPNExprSet::IndexOfPosition(int position) const {
  if (shape_ == ExprSetShape::kSymmetric) return CellIndex(position % rows_, position / rows_);
  return position;
}

// The state index equals the element's place in the value matrix's storage for every shape:
// column-major for general matrices and vectors, the packed lower triangle for symmetric ones.
double* RPNExprSet::Payload() const { return values_->Payload(); }

bool RPNExprSet::RequireShape(ExprSetShape shape) const {
  if (shape_ == shape) return true;
  SetError(kErrInternal);
  return false;
}

// A cell outside the set reads as unset, so this cannot serve as a range check.
int RPNExprSet::CellState(int row, int col) const {
  const int index = CellIndex(row, col);
  return index < 0 ? kCellUnset : state_[static_cast<size_t>(index)];
}

// ---- shape and copying ----

void RPNExprSet::Reset(int rows, int cols) {
  rows = std::max(rows, 0);
  // Only a general set uses the cols argument; the shape fixes it for the others.
  cols = shape_ == ExprSetShape::kGeneral ? std::max(cols, 0) : (shape_ == ExprSetShape::kSymmetric ? rows : 1);
  // The value matrix must exist even while an error is pending (failure paths come here).
  ErrorState saved;
  SaveError(saved);
  // A matrix of the right size is kept and refilled below.
  if (!values_ || rows != rows_ || cols != cols_) values_ = make_values(shape_, rows, cols);
  const int32_t failure = ErrorCode();
  // A null payload counts as a failure only when there are cells to store.
  const bool made = failure == 0 && (values_->Payload() || stored_cells(shape_, rows, cols) == 0);
  RestoreError(saved);
  if (!made) {
    // Too large for a value matrix: an empty set.
    rows = 0;
    cols = shape_ == ExprSetShape::kGeneral ? 0 : 1;
    values_ = make_values(shape_, 0, cols);
    // An error that was already pending takes precedence over the allocation failure.
    if (saved.code == 0) SetError(failure != 0 ? failure : kErrOutOfMemory);
  }
  rows_ = rows;
  cols_ = cols;
  // These lists are cleared together with state_, whose expression numbers would otherwise point
  // at entries that are gone.
  exprs_.Clear();
  positions_.clear();
  kinds_.clear();
  offsets_.clear();
  state_.assign(static_cast<size_t>(stored_cells(shape_, rows_, cols_)), kCellUnset);
  double* p = Payload();
  if (p) std::fill(p, p + state_.size(), dNA);
}

// Unlike Reset, leaves the set as it is while an error is pending.
void RPNExprSet::Resize(int rows, int cols) {
  if (ErrorCode() != 0) return;
  Reset(rows, cols);
}

// The source must be a different set, because Reset empties this one before the source's cells are
// read. columns must not exceed the source's column count.
bool RPNExprSet::CopyCells(const RPNExprSet& source, int columns) {
  if (ErrorCode() != 0 || !RequireShape(ExprSetShape::kGeneral)) return false;
  if (source.shape_ == ExprSetShape::kSymmetric) {
    SetError(kErrInternal);
    return false;
  }
  // Context and flags come first, since the equations below are compiled with them.
  exprs_.SetResolveContext(source.ResolveContext());
  compileFlags_ = source.compileFlags_;
  Reset(source.rows_, columns);
  const int cells = rows_ * cols_;
  std::vector<int> renumbered(static_cast<size_t>(source.ExpressionCount()), kCellUnset);
  for (int k = 0; k < source.ExpressionCount(); ++k) {
    const int position = source.positions_[static_cast<size_t>(k)];
    // Positions are column-major and the row count is unchanged, so the dropped columns are
    // exactly the positions from cells on: keeping one column of 3 rows drops position 4, cell (1,
    // 1).
    if (position >= cells) continue;
    if (!exprs_.AddEquation(source.Expression(k).text, compileFlags_)) {
      // A text that fails to compile leaves an empty set rather than a partial copy.
      Reset(rows_, cols_);
      return false;
    }
    // Skipped expressions shift the numbering: if expression 0 is dropped, the source's expression
    // 1 becomes 0 here, and the cell states are translated through this table.
    renumbered[static_cast<size_t>(k)] = ExpressionCount() - 1;
    positions_.push_back(position);
    kinds_.push_back(source.kinds_[static_cast<size_t>(k)]);
    offsets_.push_back(source.offsets_[static_cast<size_t>(k)]);
  }
  const double* from = source.Payload();
  double* to = Payload();
  for (int index = 0; index < cells; ++index) {
    const int s = source.state_[static_cast<size_t>(index)];
    state_[static_cast<size_t>(index)] = s >= 0 ? renumbered[static_cast<size_t>(s)] : s;
    to[index] = from[index];
  }
  return true;
}

void RPNExprSet::CopyFrom(const RPNExprSet& source) { CopyCells(source, source.cols_); }

// A source without columns gives a set without columns.
void RPNExprSet::CopyColumnFrom(const RPNExprSet& source) { CopyCells(source, std::min(source.cols_, 1)); }

void RPNExprSet::Transpose() {
  if (ErrorCode() != 0 || !RequireShape(ExprSetShape::kGeneral)) return;
  const int oldRows = rows_;
  const int oldCols = cols_;
  // Both arrays are built aside, because the new layout overlaps the old one. In a 2 x 3 set, cell
  // (0, 1) moves from index 2 to index 1.
  std::vector<int> state(state_.size());
  std::vector<double> values(state_.size());
  const double* p = Payload();
  for (int j = 0; j < oldCols; ++j) {
    for (int i = 0; i < oldRows; ++i) {
      state[static_cast<size_t>(j + i * oldCols)] = state_[static_cast<size_t>(i + j * oldRows)];
      values[static_cast<size_t>(j + i * oldCols)] = p[i + j * oldRows];
    }
  }
  // A square matrix already has the right size and is written in place.
  if (oldRows != oldCols) {
    ErrorState saved;
    SaveError(saved);
    values_ = make_values(shape_, oldCols, oldRows);
    RestoreError(saved);
  }
  std::copy(values.begin(), values.end(), Payload());
  state_.swap(state);
  // The same move for expressions: with 2 old rows and 3 old columns, position 2 becomes 2 / 2 + 3
  // * (2 % 2) = 1. Expression numbers do not change, so kinds_ and offsets_ stay as they are.
  for (int& position : positions_) position = position / oldRows + oldCols * (position % oldRows);
  rows_ = oldCols;
  cols_ = oldRows;
}

// ---- setting cells ----

int RPNExprSet::StoreNumber(int index, double value) {
  const bool na = IsNA(value);
  Payload()[index] = na ? dNA : value;
  state_[static_cast<size_t>(index)] = na ? kCellUnset : kCellNumber;
  return na ? 0 : 1;
}

// The cell that held k keeps the state k, which now names the next expression, so the caller must
// overwrite it at once, as ReplaceAt does.
void RPNExprSet::RemoveExpression(int k) {
  exprs_.RemoveAt(k);
  positions_.erase(positions_.begin() + k);
  kinds_.erase(kinds_.begin() + k);
  offsets_.erase(offsets_.begin() + k);
  for (int& s : state_) {
    // Later expressions move down one place: after removing 1, the states 2 and 3 become 1 and 2.
    if (s > k) --s;
  }
}

int RPNExprSet::ReplaceAt(int index, double value) {
  const int s = state_[static_cast<size_t>(index)];
  if (s >= 0) RemoveExpression(s);
  return StoreNumber(index, value);
}

// Overwrites whatever the cell holds, unlike SetFromText and SetFromExpr, which accept only an
// unset cell.
int RPNExprSet::SetNumber(double value, int row, int col) {
  if (ErrorCode() != 0) return 0;
  const int index = CellIndex(row, col);
  if (index < 0) {
    SetError(kErrInternal);
    return 0;
  }
  return ReplaceAt(index, value);
}

int RPNExprSet::ReplaceWithNumber(double value, int row, int col) { return SetNumber(value, row, col); }

int RPNExprSet::SetFromText(const std::string& text, int row, int col, mathsymtable* table, int offset) {
  if (ErrorCode() != 0) return 0;
  const int index = CellIndex(row, col);
  if (index < 0) {
    SetError(kErrInternal);
    return 0;
  }
  if (state_[static_cast<size_t>(index)] != kCellUnset) {
    SetError(kErrDuplicateSpec);
    return 0;
  }
  if (text.empty()) return StoreNumber(index, dNA);
  // The node is owned here and freed on return; SetFromExpr only reads it.
  std::unique_ptr<mathexpr_box, SymbolicNodeDeleter> node(mathexpr_create(table, text.c_str()));
  if (!node) {
    SetError(kErrOutOfMemory);
    return 0;
  }
  return SetFromExpr(node.get(), row, col, offset);
}

// Tries the cheapest form first: number node, invalid node, constant expression, and only then a
// compiled equation. An invalid node returns 0 without setting an error.
int RPNExprSet::SetFromExpr(mathexpr_box* node, int row, int col, int offset) {
  if (ErrorCode() != 0) return 0;
  const int index = CellIndex(row, col);
  if (index < 0 || !node) {
    SetError(kErrInternal);
    return 0;
  }
  if (state_[static_cast<size_t>(index)] != kCellUnset) {
    SetError(kErrDuplicateSpec);
    return 0;
  }
  if (mathexpr_is_number(node)) return StoreNumber(index, mathexpr_as_number(node));
  const int kind = mathexpr_get_priority(node);
  if (kind == kExprKindInvalid) {
    StoreNumber(index, dNA);
    return 0;
  }
  const std::string text = symbolic_cell_text(node);
  if (kind == kExprKindConstant) {
    // A constant is evaluated now, so it needs no equation later. If that fails, the cell stays
    // unset and the error stays pending.
    const double value = vstring(text).evaluate();
    if (ErrorCode() != 0) return 0;
    return StoreNumber(index, value);
  }
  // The lists are extended only after a successful compile, which keeps them the same length; the
  // new expression is then the last one, number ExpressionCount() - 1.
  if (!exprs_.AddEquation(text, compileFlags_)) return 0;
  positions_.push_back(Position(row, col));
  kinds_.push_back(kind);
  offsets_.push_back(offset);
  state_[static_cast<size_t>(index)] = ExpressionCount() - 1;
  return 1;
}

// Filling with NA changes nothing, as the cells remain unset.
void RPNExprSet::FillUnset(double value) {
  for (int index = 0; index < CellCount(); ++index) {
    if (ErrorCode() != 0) return;
    if (state_[static_cast<size_t>(index)] == kCellUnset) StoreNumber(index, value);
  }
}

void RPNExprSet::FillConstant(double value) {
  if (ErrorCode() != 0 || !RequireShape(ExprSetShape::kGeneral)) return;
  // Dropping the expressions first lets StoreNumber write each cell directly.
  Reset(rows_, cols_);
  for (int index = 0; index < CellCount(); ++index) StoreNumber(index, value);
}

void RPNExprSet::SetFromMatrix(const BaseMatrix& source) {
  if (ErrorCode() != 0 || !RequireShape(ExprSetShape::kGeneral)) return;
  Reset(rows_, cols_);
  // Elements outside the set have no cell to go to.
  const int rows = std::min(rows_, source.Rows());
  const int cols = std::min(cols_, source.Cols());
  for (int j = 0; j < cols; ++j) {
    // The source's Value takes the column first. An NA element leaves its cell unset.
    for (int i = 0; i < rows; ++i) StoreNumber(CellIndex(i, j), source.Value(j, i));
  }
}

void RPNExprSet::SetFromVector(const BaseMatrix& vector) {
  if (ErrorCode() != 0 || !RequireShape(ExprSetShape::kVector)) return;
  // Checked before Reset, so a vector of the wrong length leaves the set untouched.
  if (vector.Length() != rows_) {
    SetError(kErrSizeMismatch);
    return;
  }
  Reset(rows_, 1);
  const double* p = vector.Payload();
  for (int i = 0; i < rows_; ++i) StoreNumber(i, p[i]);
}

// ---- reading cells ----

std::string RPNExprSet::CellText(int row, int col) const {
  if (ErrorCode() != 0) return std::string();
  const int index = CellIndex(row, col);
  if (index < 0) return std::string();
  const int s = state_[static_cast<size_t>(index)];
  if (s >= 0) return Expression(s).text;
  // Read from the value matrix and not from the state, so an unset cell shows a number if SetValue
  // has put one there.
  const double value = Payload()[index];
  if (IsNA(value)) return "NA";
  // Sixteen significant digits, so that a number read back from its text keeps its value.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.16g", value);
  return buffer;
}

int RPNExprSet::CellKind(int row, int col) const {
  if (ErrorCode() != 0) return kExprKindInvalid;
  const int index = CellIndex(row, col);
  if (index < 0) return kExprKindInvalid;
  const int s = state_[static_cast<size_t>(index)];
  if (s == kCellUnset) return kExprKindInvalid;
  if (s == kCellNumber) return kExprKindConstant;
  return kinds_[static_cast<size_t>(s)];
}

int RPNExprSet::CellOffset(int row, int col) const {
  if (ErrorCode() != 0) return 0;
  const int s = CellState(row, col);
  return s >= 0 ? offsets_[static_cast<size_t>(s)] : 0;
}

// Works while an error is pending. Setting an expression does not touch the value, so a new
// expression cell reads NA until an evaluation or SetValue writes it.
double RPNExprSet::Value(int row, int col) const {
  const int index = CellIndex(row, col);
  return index < 0 ? dNA : Payload()[index];
}

// A cell outside the set is ignored without an error.
void RPNExprSet::SetValue(double value, int row, int col) {
  const int index = CellIndex(row, col);
  if (index >= 0) Payload()[index] = value;
}

// ---- queries ----

bool RPNExprSet::AllSet() const {
  if (ErrorCode() != 0) return false;
  return std::none_of(state_.begin(), state_.end(), [](int s) { return s == kCellUnset; });
}

// A line outside the set is false, but a line without cells is true: in a 0 x 3 set, column 1
// passes.
bool RPNExprSet::LineSet(int line, int direction) const {
  if (ErrorCode() != 0 || shape_ != ExprSetShape::kGeneral) return false;
  if (direction == 1) {
    if (line < 0 || line >= cols_) return false;
    for (int i = 0; i < rows_; ++i) {
      if (CellState(i, line) == kCellUnset) return false;
    }
    return true;
  }
  if (line < 0 || line >= rows_) return false;
  for (int j = 0; j < cols_; ++j) {
    if (CellState(line, j) == kCellUnset) return false;
  }
  return true;
}

// Looks at expressions only. Number and unset cells have no entry in kinds_, so a set without
// expressions gives true even when cells are unset; NoDataCells works the same way.
bool RPNExprSet::AllConstant() const {
  if (ErrorCode() != 0) return false;
  return std::all_of(kinds_.begin(), kinds_.end(), [](int k) { return k == kExprKindConstant; });
}

bool RPNExprSet::NoDataCells() const {
  if (ErrorCode() != 0) return false;
  return std::all_of(kinds_.begin(), kinds_.end(),
                     [](int k) { return k == kExprKindConstant || k == kExprKindCoefficients; });
}

bool RPNExprSet::AnyRandom() const {
  if (ErrorCode() != 0) return false;
  return std::any_of(kinds_.begin(), kinds_.end(), [](int k) { return k == kExprKindRandom; });
}

// Unset cells and cells outside the set have the invalid kind and fail; an empty list passes.
bool RPNExprSet::CellsUsable(const std::vector<int>& cells) const {
  if (ErrorCode() != 0) return false;
  for (int cell : cells) {
    const int kind = CellKind(cell, 0);
    if (kind != kExprKindConstant && kind != kExprKindCoefficients) return false;
  }
  return true;
}

// ---- evaluation ----

bool RPNExprSet::EvaluateCells() {
  if (ErrorCode() != 0) return false;
  const bool general = shape_ == ExprSetShape::kGeneral;
  for (int k = 0; k < ExpressionCount(); ++k) {
    RPNequation& equation = exprs_.Equation(k);
    equation.BindData(true);
    if (general) equation.SelectEvaluator(true);
    const double value = equation.EvalAt(offsets_[static_cast<size_t>(k)]);
    if (general) equation.SelectEvaluator(false);
    Payload()[IndexOfPosition(positions_[static_cast<size_t>(k)])] = value;
    // Clearing the error lets the remaining expressions run; the failed cell keeps whatever value
    // EvalAt returned.
    if (ErrorCode() != 0) ClearError();
  }
  return ExpressionCount() > 0;
}

bool RPNExprSet::EvaluateCellsAt(int t) {
  if (ErrorCode() != 0) return false;
  bool any = false;
  for (int k = 0; k < ExpressionCount(); ++k) {
    const int kind = kinds_[static_cast<size_t>(k)];
    // Coefficient cells do not vary with t, so their value from t = 0 serves the later rows. A
    // sweep that starts at t = 1 needs EvaluateCoefficientCells first.
    if (kind == kExprKindConstant || (t >= 1 && kind == kExprKindCoefficients)) continue;
    // The offset shifts the row: t = 3 with offset -1 evaluates row 2.
    const double value = exprs_.Equation(k).EvalAt(t + offsets_[static_cast<size_t>(k)]);
    Payload()[IndexOfPosition(positions_[static_cast<size_t>(k)])] = value;
    if (ErrorCode() != 0) ClearError();
    any = true;
  }
  return any;
}

// Refreshes only the coefficient cells, for instance after coefficients have changed. It binds
// nothing itself, so the equations must already be bound.
bool RPNExprSet::EvaluateCoefficientCells() {
  if (ErrorCode() != 0) return false;
  bool any = false;
  for (int k = 0; k < ExpressionCount(); ++k) {
    if (kinds_[static_cast<size_t>(k)] != kExprKindCoefficients) continue;
    const double value = exprs_.Equation(k).EvalAt(offsets_[static_cast<size_t>(k)]);
    Payload()[IndexOfPosition(positions_[static_cast<size_t>(k)])] = value;
    if (ErrorCode() != 0) ClearError();
    any = true;
  }
  return any;
}
