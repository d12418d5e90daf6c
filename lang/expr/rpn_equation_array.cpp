/*
 * Builds and runs an ordered list of compiled equations. AddEquation turns a line into an owned
 * RPNequation tied to the page that CompilePage picks; BindAll and SelectEvaluators prepare the
 * list, and EvaluateAllAt then computes values and stores them into their targets in list order.
 * The same object holds the Jacobian expression set, which is evaluated, checked for random draws
 * and classified cell by cell. Failures travel through the shared error state, so a pending error
 * makes many of the methods return early.
 */
#include "lang/expr/rpn_equation_array.h"

#include <set>
#include <utility>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/page.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_expr_set.h"
#include "lang/expr/rpn_opcodes.h"
#include "lang/expr/rpn_symbol_classes.h"
#include "lang/expr/workfile_expr_page.h"

namespace {

constexpr size_t kQuotedLineLength = 80;

// The engine's view of a workfile page, kept while equations compiled against it live.
class OwnedWorkfileView : public WorkfileExprPage {
public:
  explicit OwnedWorkfileView(workfile& page) : WorkfileExprPage(page), page_(&page) {}
  workfile* Page() const { return page_; }

private:
  // Not owned; CompilePage compares this address to find the view of a page again.
  workfile* page_;
};

// A 100-character line comes out as its first 80 characters plus "...", all inside quotes.
std::string quoted_line(const std::string& text) {
  std::string line = text.size() > kQuotedLineLength ? text.substr(0, kQuotedLineLength) + "..." : text;
  return "\"" + line + "\"";
}

}  // namespace

RPNequationArray::RPNequationArray(ExprPage* context) : context_(context) {}

// Defined here because the header only forward-declares RPNExprSet, and unique_ptr needs the
// complete type to delete it. Members are destroyed in reverse order of declaration, so the
// equations go before the page views they were compiled against.
RPNequationArray::~RPNequationArray() = default;

ExprPage* RPNequationArray::CompilePage() {
  if (context_) return context_;
  workfile* page = current_workfile();
  if (!page) return nullptr;
  // One view per page is shared by the equations compiled on it. The cast holds only while
  // pageViews_ contains nothing but OwnedWorkfileView objects.
  for (const auto& view : pageViews_) {
    if (static_cast<OwnedWorkfileView*>(view.get())->Page() == page) return view.get();
  }
  pageViews_.push_back(std::make_unique<OwnedWorkfileView>(*page));
  // The raw pointer survives later growth of the vector, which moves the owning pointers and not
  // the views.
  return pageViews_.back().get();
}

bool RPNequationArray::AddEquation(const std::string& text, int flags) {
  if (CheckBreak() != 0 || text.empty()) return false;
  // Only the presence of the character is tested: "X>=3" passes here and is left to rpn_compile.
  if (text.find('=') == std::string::npos && !(flags & kCompileLeftExpression)) {
    SetError(kErrSyntax);
    return false;
  }
  // Without this test, an error already pending would be blamed on this line after the compile.
  if (ErrorCode() != 0) return false;
  vstring upper(text);
  upper.uprnq();
  auto equation = std::make_unique<RPNequation>(CompilePage());
  rpn_compile(*equation, upper.str(), flags);
  if (ErrorCode() != 0) {
    ErrorState& error = CurrentErrorState();
    // The detail is extended, not replaced: detail "X" for the line "Y=X+1" becomes X in "Y=X+1".
    // The equation itself is freed on return and items_ stays as it was.
    const std::string detail = error.detail.str();
    const std::string where = "in " + quoted_line(upper.str());
    error.detail = vstring(detail.empty() ? where : detail + " " + where);
    return false;
  }
  items_.push_back(std::move(equation));
  return true;
}

void RPNequationArray::Clear() {
  items_.clear();
  endogenous_.clear();
  // Reset together with the list, so that the next EnsureEndogenous collects again. Page views and
  // the context are kept for further equations.
  endogenousBuilt_ = false;
  jacobian_.reset();
  needsNumericDerivs_ = false;
}

void RPNequationArray::RemoveLast() {
  // pop_back on an empty vector is undefined, hence the test.
  if (!items_.empty()) items_.pop_back();
}

void RPNequationArray::RemoveAt(int i) {
  if (i < 0 || i >= Count()) return;
  items_.erase(items_.begin() + i);
}

void RPNequationArray::Swap(int i, int j) {
  if (ErrorCode() != 0 || i < 0 || j < 0 || i >= Count() || j >= Count()) return;
  // Only the owning pointers change places, so references to either equation remain valid.
  std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
}

void RPNequationArray::BindAll(bool rangeCheck) {
  for (auto& equation : items_) {
    if (ErrorCode() != 0) return;
    equation->BindData(rangeCheck);
  }
}

void RPNequationArray::SelectEvaluators(bool rangeCheck) {
  for (auto& equation : items_) equation->SelectEvaluator(rangeCheck);
}

// Each value is stored before the next equation runs, so the order of items_ matters when one
// equation reads another's target.
void RPNequationArray::EvaluateAllAt(int obs) {
  for (auto& item : items_) {
    if (ErrorCode() != 0) return;
    RPNequation& equation = *item;
    const double value = equation.EvalAt(obs);
    if (ErrorCode() != 0) return;
    if (equation.targetKind == rpn::kTargetSeries && equation.TargetValues() && equation.Page() &&
        !equation.operands.empty()) {
      // The target's own lag shifts the row: with X(-1) on the left, obs 5 writes row 4, and obs 0
      // gives row -1, which is dropped.
      const long row = static_cast<long>(obs) + equation.operands[0].lag;
      if (row >= 0 && row < equation.Page()->ObsCount()) equation.TargetValues()[row] = value;
    } else if (equation.targetKind == rpn::kTargetCoef && !equation.coefList.empty()) {
      const RPNOperand& target = equation.coefList[0];
      if (target.object.values && target.element >= 0 && target.element < target.object.length) {
        target.object.values[target.element] = value;
      }
    }
  }
}

bool RPNequationArray::IsDynamic() const {
  // Targets are gathered in a pass of their own, so that Y=X(-1) is recognized even when the
  // equation for X comes later in the list.
  std::set<const void*> targets;
  for (const auto& equation : items_) {
    if (equation->targetKind == rpn::kTargetSeries && !equation->operands.empty() &&
        equation->operands[0].object.handle) {
      targets.insert(equation->operands[0].object.handle);
    }
  }
  for (const auto& equation : items_) {
    for (const RPNOperand& operand : equation->operands) {
      if (operand.lag < 0 && operand.object.handle && targets.count(operand.object.handle)) return true;
    }
  }
  return false;
}

void RPNequationArray::EnsureResidualForms() {
  for (auto& equation : items_) {
    if (ErrorCode() != 0) return;
    if (equation->IsOwnResidualForm()) rpn_compile_residual(*equation);
  }
  // Binding is done on each call, even when the loop above had nothing to compile.
  for (auto& equation : items_) {
    if (ErrorCode() != 0) return;
    equation->MutableResidualForm().BindData(true);
  }
}

void RPNequationArray::SetJacobian(std::unique_ptr<RPNExprSet> jacobian) { jacobian_ = std::move(jacobian); }

bool RPNequationArray::JacobianFinish() {
  if (!jacobian_) return false;
  jacobian_->EvaluateCells();
  // The result only tells whether expression cells exist; a caller must look at the error state to
  // learn whether evaluating them failed.
  return jacobian_->ExpressionCount() > 0;
}

void RPNequationArray::CheckNoRandom() {
  // A pending error is left in place and not overwritten by the random-number error.
  if (ErrorCode() != 0 || !jacobian_) return;
  if (jacobian_->AnyRandom()) {
    SetErrorText(kErrRandom, vstring(), vstring("in system or model specification"));
  }
}

bool RPNequationArray::JacobianCellUsable(int row, int col) const {
  if (!jacobian_) return false;
  const int kind = jacobian_->CellKind(row, col);
  return kind == kExprKindConstant || kind == kExprKindCoefficients;
}

bool RPNequationArray::JacobianColumnUsable(int col) const {
  if (!jacobian_) return false;
  // Stops at the first unusable cell; a matrix without rows makes the column usable.
  for (int row = 0; row < jacobian_->Rows(); ++row) {
    if (!JacobianCellUsable(row, col)) return false;
  }
  return true;
}

bool RPNequationArray::JacobianUsable() const {
  if (!jacobian_) return false;
  for (int col = 0; col < jacobian_->Cols(); ++col) {
    if (!JacobianColumnUsable(col)) return false;
  }
  return true;
}
