#pragma once
// RPNequationArray: the compiled lines of a text of equations (a model, a system) or the
// expression cells of an expression matrix, in the order they were added, with the Jacobian
// matrix of a model's equations built from them.
#include <memory>
#include <string>
#include <vector>

#include "lang/expr/rpn_equation.h"

class ExprPage;
class ObsSelection;
class RPNExprSet;

class RPNequationArray {
public:
  // Equations resolve names in context; without one, in the current workfile page.
  explicit RPNequationArray(ExprPage* context = nullptr);
  ~RPNequationArray();
  RPNequationArray(const RPNequationArray&) = delete;
  RPNequationArray& operator=(const RPNequationArray&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  RPNequation& Equation(int i) { return *items_[static_cast<size_t>(i)]; }
  const RPNequation& Equation(int i) const { return *items_[static_cast<size_t>(i)]; }

  // Compiles one line (upper case outside quotes) and appends it; false when nothing was added.
  // A text without "=" is error 14 unless flags hold kCompileLeftExpression. A compile error
  // keeps its code and name, its detail naming the line (cut at 80 characters).
  bool AddEquation(const std::string& text, int flags);
  // Compiles each non-empty line of a text of equations (rpn_equation_array_compile.cpp). With
  // includes (models), a line ":name" compiles the defining text of the page object it names;
  // "name + series" and "name - series" add VARIABLE= or VARMINUS= to an equation's line, and
  // "name @ sample" gives it a sample. Error 84 for a text without lines, 14 for an include
  // where none is allowed, 844 for an object without equations; stops at the first error.
  bool CompileLines(const std::string& text, int flags, bool includes);
  // Frees every equation and the Jacobian matrix.
  void Clear();
  void RemoveLast();
  // Frees equation i; the later equations move down one place, keeping their order.
  void RemoveAt(int i);
  void Swap(int i, int j);

  void SetResolveContext(ExprPage* context) { context_ = context; }
  ExprPage* ResolveContext() const { return context_; }

  // BindData for every equation, stopping at an error.
  void BindAll(bool rangeCheck = true);
  void SelectEvaluators(bool rangeCheck);
  // Every equation at one observation, its value stored into its target (the series at obs, or
  // the target coefficient); stops at the first error.
  void EvaluateAllAt(int obs);
  // Equation i over the sample: its whole-series records computed, bound, and each included
  // observation stored into its target (series, alpha series or coefficient), the target then
  // marked as changed. An equation that reads its own target at other observations runs in
  // order and stops at the first error; others may run in chunks on the pool's threads.
  void EvaluateEquation(int i, const ObsSelection& sample);
  // byEquation: EvaluateEquation for each equation in turn; otherwise every equation at each
  // included observation in turn (EvaluateAllAt), the targets marked as changed at the end.
  void EvaluateAll(const ObsSelection& sample, bool byEquation);
  // Whether some equation reads the target of some equation at a negative lag.
  bool IsDynamic() const;
  // Compiles the missing residual forms, then binds them all.
  void EnsureResidualForms();

  // ---- dependent variables ----
  // Appends the dependent variable of each equation: operand 0, or operand 1 when operand 0 is
  // the page's zero series (an equation written lhs - (rhs)); a formula series gives the first
  // operand of its formula (the next operand of the equation when the formula reads none).
  // With mergeDuplicates an entry equal to one already listed (object and lag) is not added.
  // Returns the number of equations that added an entry.
  int CollectEndogenous(std::vector<RPNOperand>& list, bool mergeDuplicates);
  // Builds the dependent variables once; error 636 unless there is one per equation.
  bool EnsureEndogenous();
  const std::vector<RPNOperand>& Endogenous() const { return endogenous_; }

  // ---- the Jacobian matrix (count x count expression matrix) ----
  // Symbolic derivatives of each equation's left side minus right side by every dependent
  // variable; numeric derivatives are kept unless allCells. Cells the library cannot give stay
  // unset and need numeric derivatives.
  void JacobianSymbolic(bool allCells);
  // Evaluates the expression cells at obs (bound by the caller), then fills the cells that need
  // numeric derivatives from the residual forms; error 633 for one that cannot be computed.
  void JacobianNumeric(int obs, double relStep, double minStep, bool oneStep);
  // |det| of the Jacobian's values; NA on error.
  double JacobianAbsDeterminant();
  RPNExprSet* Jacobian() const { return jacobian_.get(); }
  void SetJacobian(std::unique_ptr<RPNExprSet> jacobian);
  bool NeedsNumericDerivs() const { return needsNumericDerivs_; }
  void SetNeedsNumericDerivs(bool on) { needsNumericDerivs_ = on; }
  // Evaluates the matrix's expression cells (bound, range checks on, each at its offset); true
  // when the matrix has at least one expression cell.
  bool JacobianFinish();
  // Error 707 ("in system or model specification") when a cell draws random numbers.
  void CheckNoRandom();
  // A cell is usable when its kind is 2 (constant) or 3 (coefficients only); a column when every
  // cell of it is; the matrix when every column is. Without a matrix nothing is usable.
  bool JacobianCellUsable(int row, int col) const;
  bool JacobianColumnUsable(int col) const;
  bool JacobianUsable() const;

private:
  // The page equations compile against.
  ExprPage* CompilePage();

  ExprPage* context_ = nullptr;
  // Views of the workfile pages that equations compiled without a context read.
  std::vector<std::unique_ptr<ExprPage>> pageViews_;
  std::vector<std::unique_ptr<RPNequation>> items_;
  std::vector<RPNOperand> endogenous_;
  bool endogenousBuilt_ = false;
  std::unique_ptr<RPNExprSet> jacobian_;
  bool needsNumericDerivs_ = false;
};
