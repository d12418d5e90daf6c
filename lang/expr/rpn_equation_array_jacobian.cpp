// The dependent variables of an equation array and the Jacobian of its equations with respect to
// them: symbolic derivatives where the symbolic library gives them, numeric ones otherwise.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "data/workfile/matrix/matrix_object.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation_array.h"
#include "lang/expr/rpn_expr_set.h"
#include "lang/expr/rpn_expr_set_text.h"
#include "lang/expr/rpn_symbol_classes.h"
#include "platform/tabrixcommon/na.h"
#include "core/errors/status_line.h"

namespace {

constexpr size_t kQuotedEquationLength = 64;

// Lets a unique_ptr own the symbol table, so that each early return in JacobianSymbolic frees it.
struct TableDeleter {
  void operator()(mathsymtable* t) const { mathsymtable_destroy(t); }
};

void show_status(const std::string& text) { show_status_message(vstring(text)); }

// Writes a variable as it appears in an equation: X at lag 0 is "X", at lag -1 "X(-1)".
std::string variable_text(const RPNOperand& v) {
  return v.lag == 0 ? v.name : v.name + "(" + std::to_string(v.lag) + ")";
}

std::string quoted_equation(const std::string& text) {
  const std::string cut =
      text.size() > kQuotedEquationLength ? text.substr(0, kQuotedEquationLength) + " . . ." : text;
  return "\"" + cut + "\"";
}

// Object identity decides when the first operand has a handle; names are compared only when it has
// none.
bool same_variable(const RPNOperand& a, const RPNOperand& b) {
  return a.lag == b.lag && (a.object.handle ? a.object.handle == b.object.handle : a.name == b.name);
}

}  // namespace

int RPNequationArray::CollectEndogenous(std::vector<RPNOperand>& list, bool mergeDuplicates) {
  const size_t start = list.size();
  int counted = 0;
  for (auto& item : items_) {
    if (ErrorCode() != 0) break;
    const RPNequation& equation = *item;
    ExprPage* page = equation.Page();
    const int n = static_cast<int>(equation.operands.size());
    size_t j = 0;
    if (page && n > 0 && equation.operands[0].object.handle) {
      // For an equation written as lhs - (rhs), operand 0 is the page's zero series and the
      // dependent variable is the next operand.
      const ExprObjectRef zero = page->ZeroSeries();
      if (zero.handle && zero.handle == equation.operands[0].object.handle) j = 1;
    }
    // An equation with too few operands contributes nothing, which EnsureEndogenous later notices
    // as a count that does not match.
    if (static_cast<int>(j) >= n) continue;
    RPNOperand candidate = equation.operands[j];
    const std::string formula = page && candidate.object.handle ? page->FormulaOf(candidate.object.handle) : "";
    if (!formula.empty()) {
      // The formula is compiled into a temporary equation on the same page, only to learn its
      // operands; the chosen one is copied out before the temporary goes away.
      RPNequation defining(page);
      rpn_compile(defining, formula, 0);
      if (ErrorCode() != 0) break;
      if (defining.operands.empty()) {
        if (static_cast<int>(j) + 1 >= n) continue;
        candidate = equation.operands[j + 1];
      } else {
        candidate = defining.operands[0];
      }
    }
    // The comparison covers the whole list, including entries the caller had put there before the
    // call.
    const bool listed = mergeDuplicates && std::any_of(list.begin(), list.end(), [&](const RPNOperand& v) {
                          return same_variable(v, candidate);
                        });
    if (!listed) list.push_back(candidate);
    if (list.size() > start) ++counted;
  }
  return counted;
}

bool RPNequationArray::EnsureEndogenous() {
  if (ErrorCode() != 0) return false;
  if (!endogenousBuilt_) {
    endogenous_.clear();
    CollectEndogenous(endogenous_, true);
    if (ErrorCode() != 0) {
      // A partial list is dropped and the flag stays false, so a later call collects again.
      endogenous_.clear();
      return false;
    }
    endogenousBuilt_ = true;
  }
  // Checked on each call, also for a list built earlier. Two equations with the same dependent
  // variable merge into one entry, so 1 against 2 is an error.
  if (static_cast<int>(endogenous_.size()) != Count()) {
    SetError(kErrBadEndogenous);
    return false;
  }
  return true;
}

// Row g - 1 of the matrix belongs to equation g and column k to endogenous_[k]. Cells skipped here
// are left for JacobianNumeric, so a formula the symbolic library cannot handle is not an error in
// itself.
void RPNequationArray::JacobianSymbolic(bool allCells) {
  if (!EnsureEndogenous()) return;
  const int count = Count();
  jacobian_ = std::make_unique<RPNExprSet>(ExprSetShape::kGeneral, count, count, context_, kCompileLeftExpression);
  // Declared before the symbolic nodes, so that it is destroyed after them.
  std::unique_ptr<mathsymtable, TableDeleter> table(mathsymtable_create(classify_symbol_as_series, 1));
  if (!table) {
    SetError(kErrOutOfMemory);
    return;
  }
  // Builds a list such as "{X,Y(-1)}". Its order must be that of endogenous_, because the
  // derivatives below are matched to columns by position alone.
  std::string listText = "{";
  for (int k = 0; k < count; ++k) listText += (k ? "," : "") + variable_text(endogenous_[static_cast<size_t>(k)]);
  listText += "}";
  SymbolicNode variables(mathexpr_create(table.get(), listText.c_str()));
  if (!variables) {
    SetError(kErrOutOfMemory);
    return;
  }
  for (int g = 1; g <= count && ErrorCode() == 0 && CheckBreak() == 0; ++g) {
    show_status("Analyzing Jacobian derivs for Eq: " + std::to_string(g) + " of " + std::to_string(count));
    const vstring text(Equation(g - 1).SubstitutedText());
    // "Y=A+B" becomes "Y- (A+B)". Without the parentheses only A would be subtracted and the
    // derivative by B would have the wrong sign.
    const std::string implicit =
        text.instrAssign() > 0 ? text.left_of_equal().str() + "- (" + text.right_of_equal().str() + ")" : text.str();
    SymbolicNode form(mathexpr_create(table.get(), implicit.c_str()));
    // The row stays unset and the loop goes on with the next equation.
    if (!form || mathexpr_is_error(form.get())) continue;
    SymbolicNode derivatives(mathexpr_deriv(form.get(), variables.get()));
    if (!derivatives || mathexpr_is_error(derivatives.get()) || ErrorCode() != 0) continue;
    SymbolicNode entry(mathexpr_first_child(derivatives.get()));
    for (int k = 0; k < count && ErrorCode() == 0; ++k) {
      if (!entry || mathexpr_is_void(entry.get())) break;
      // Without allCells only numeric derivatives are stored; the entry is still stepped past, so
      // that k and the list stay aligned.
      if (!mathexpr_is_error(entry.get()) && (allCells || mathexpr_is_numeric(entry.get()))) {
        jacobian_->SetFromExpr(entry.get(), g - 1, k, 0);
      }
      // The step replaces the pointer in place, so ownership is released before it and taken up
      // again after it; otherwise reset would act on a node already passed.
      mathexpr_box* raw = entry.release();
      mathexpr_next_child(&raw);
      entry.reset(raw);
    }
  }
  show_status("");
  CheckNoRandom();
  // One unset cell is enough to turn numeric derivatives on, including cells left over when the
  // loop ended early.
  needsNumericDerivs_ = !jacobian_->AllSet();
}

// The dependent variables must have been collected before, as JacobianSymbolic does; columns
// beyond the end of endogenous_ are not filled.
void RPNequationArray::JacobianNumeric(int obs, double relStep, double minStep, bool oneStep) {
  if (ErrorCode() != 0 || !jacobian_) return;
  jacobian_->EvaluateCellsAt(obs);
  // With all cells given symbolically, the residual forms are not needed.
  if (!needsNumericDerivs_) return;
  EnsureResidualForms();
  for (int i = 0; i < Count() && ErrorCode() == 0 && CheckBreak() == 0; ++i) {
    RPNequation& form = Equation(i).MutableResidualForm();
    for (int j = 0; j < jacobian_->Cols() && j < static_cast<int>(endogenous_.size()); ++j) {
      // Cells that already have a symbolic derivative keep it.
      if (jacobian_->CellState(i, j) != kCellUnset) continue;
      const RPNOperand& variable = endogenous_[static_cast<size_t>(j)];
      int operand = -1;
      // The match is by object, whatever the operand's lag; the lag that matters is handed to
      // DataDerivative separately.
      for (size_t k = 0; k < form.operands.size(); ++k) {
        if (form.operands[k].object.handle && form.operands[k].object.handle == variable.object.handle) {
          operand = static_cast<int>(k);
          break;
        }
      }
      // An equation that does not read the variable does not move with it.
      const double derivative =
          operand < 0 ? 0.0 : form.DataDerivative(operand, variable.lag, obs, relStep, minStep, oneStep);
      if (ErrorCode() != 0) {
        // The error code is kept, and only its text is replaced to name the equation.
        SetErrorText(ErrorCode(), vstring(), vstring("in evaluating " + quoted_equation(form.text)));
        return;
      }
      if (IsNA(derivative)) {
        SetErrorText(kErrCannotDerive, vstring(),
                     vstring("of variable " + variable.name + " in equation \n  " + quoted_equation(form.text)));
        return;
      }
      jacobian_->SetValue(derivative, i, j);
    }
  }
}

// Works on the values now in the matrix, so they must first be computed for the wanted
// observation, for example by JacobianNumeric. A determinant of -2.5 gives 2.5.
double RPNequationArray::JacobianAbsDeterminant() {
  if (ErrorCode() != 0 || !jacobian_) return dNA;
  const double d = matrix_determinant(jacobian_->Values());
  if (ErrorCode() != 0 || IsNA(d)) return dNA;
  return std::fabs(d);
}
