// Symbolic operations on whole expression matrices: products, the symmetric sandwich A'SA and
// Jacobians, formed cell by cell as texts through the symbolic library so that constant results
// become numbers and the rest compiled expressions.
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_expr_set.h"
#include "lang/expr/rpn_expr_set_text.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The text of X(i, j) for a factor read as itself or transposed.
std::string factor_text(const RPNExprSet& x, int i, int j, bool transposed) {
  return transposed ? x.CellText(j, i) : x.CellText(i, j);
}

// Appends the term (a)*(b) to a running sum, unless a factor is exactly "0". The printed term
// keeps a sign in front so that the running text stays a sum.
void add_term(std::string& sum, const std::string& a, const std::string& b, mathsymtable* table) {
  if (a == "0" || b == "0") return;
  const std::string term = "+(" + a + ")*(" + b + ")";
  SymbolicNode node(mathexpr_create(table, term.c_str()));
  if (!node) {
    SetError(kErrOutOfMemory);
    return;
  }
  const std::string printed = symbolic_text(node.get(), 1);
  if (!printed.empty() && printed[0] != '+' && printed[0] != '-') sum += "+";
  sum += printed;
}

// Parses the running sum, simplifies it and stores it in out(i, k).
void store_sum(RPNExprSet& out, int i, int k, const std::string& sum, mathsymtable* table, int offset) {
  SymbolicNode node(mathexpr_create(table, sum.c_str()));
  if (!node) {
    SetError(kErrOutOfMemory);
    return;
  }
  mathexpr_evaluate(node.get(), 3);
  out.SetFromText(symbolic_text(node.get(), 1), i, k, table, offset);
}

// The product loop: left(i, j) is read through leftText, right(j, k) through rightText.
template <typename LeftText, typename RightText, typename LeftOffset>
void form_product(RPNExprSet& out, int inner, mathsymtable* table, LeftText leftText, RightText rightText,
                  LeftOffset leftOffset) {
  for (int i = 0; i < out.Rows() && ErrorCode() == 0; ++i) {
    for (int k = 0; k < out.Cols() && ErrorCode() == 0; ++k) {
      std::string sum = "0";
      for (int j = 0; j < inner && ErrorCode() == 0; ++j) add_term(sum, leftText(i, j), rightText(j, k), table);
      if (ErrorCode() == 0) store_sum(out, i, k, sum, table, leftOffset(i));
    }
  }
}

int list_entries(mathexpr_box* list) {
  const int n = mathexpr_get_children(list);
  return n > 0 ? n : 1;
}

}  // namespace

void RPNExprSet::Product(const RPNExprSet& a, const RPNExprSet& b, RPNExprSet& out, mathsymtable* table,
                         bool transposeA, bool transposeB) {
  if (ErrorCode() != 0) return;
  const int inner = transposeB ? b.Cols() : b.Rows();
  form_product(
      out, inner, table, [&](int i, int j) { return factor_text(a, i, j, transposeA); },
      [&](int j, int k) { return factor_text(b, j, k, transposeB); },
      [&](int i) { return transposeA ? a.CellOffset(0, i) : a.CellOffset(i, 0); });
}

void RPNExprSet::SymmetricProduct(const RPNExprSet& s, const RPNExprSet& b, RPNExprSet& out, mathsymtable* table,
                                  bool transposeB) {
  if (ErrorCode() != 0 || out.Rows() == 0) return;
  const int inner = transposeB ? b.Cols() : b.Rows();
  form_product(
      out, inner, table, [&](int i, int j) { return s.CellText(i, j); },
      [&](int j, int k) { return factor_text(b, j, k, transposeB); }, [&](int i) { return s.CellOffset(i, 0); });
}

void RPNExprSet::Sandwich(const RPNExprSet& s, const RPNExprSet& a, RPNExprSet& out, mathsymtable* table,
                          bool transposed) {
  if (ErrorCode() != 0) return;
  const int n = transposed ? a.Rows() : a.Cols();
  RPNExprSet first(ExprSetShape::kGeneral, s.Rows(), n, nullptr, kCompileLeftExpression);
  RPNExprSet second(ExprSetShape::kGeneral, n, n, nullptr, kCompileLeftExpression);
  SymmetricProduct(s, a, first, table, transposed);
  Product(a, first, second, table, !transposed, false);
  for (int i = 0; i < n && ErrorCode() == 0; ++i) {
    for (int j = 0; j <= i && ErrorCode() == 0; ++j) out.SetFromText(second.CellText(i, j), i, j, table, 0);
  }
}

void RPNExprSet::Jacobian(const RPNExprSet& e, mathexpr_box* variables, RPNExprSet& out, mathsymtable* table,
                          int order) {
  if (ErrorCode() != 0) return;
  out.Resize(out.Rows(), out.Cols());
  for (int i = 0; i < e.Rows() && ErrorCode() == 0; ++i) {
    for (int j = 0; j < e.Cols() && ErrorCode() == 0; ++j) {
      if (e.CellState(i, j) == kCellUnset) continue;
      const std::string text = e.CellText(i, j);
      const int offset = e.CellOffset(i, j);
      SymbolicNode cell(mathexpr_create(table, text.c_str()));
      if (!cell) {
        SetError(kErrOutOfMemory);
        return;
      }
      SymbolicNode derivative(mathexpr_deriv(cell.get(), variables));
      if (ErrorCode() != 0 || !derivative) return;
      const int row = order == 1 ? i + j * e.Rows() : j + i * e.Cols();
      if (mathexpr_get_children(derivative.get()) == 0) {
        // One variable: the derivative itself is the only entry.
        if (out.Cols() > 0) out.SetFromExpr(derivative.get(), row, 0, offset);
        continue;
      }
      SymbolicNode entry(mathexpr_first_child(derivative.get()));
      for (int k = 0; k < out.Cols() && ErrorCode() == 0; ++k) {
        if (!entry || mathexpr_is_void(entry.get())) break;
        out.SetFromExpr(entry.get(), row, k, offset);
        mathexpr_box* raw = entry.release();
        mathexpr_next_child(&raw);
        entry.reset(raw);
      }
    }
  }
  out.FillUnset(dNA);
}

void RPNExprSet::Derivative(const RPNExprSet& e, mathexpr_box* variables, RPNExprSet& out, mathsymtable* table) {
  if (ErrorCode() != 0) return;
  out.Resize(out.Rows(), out.Cols());
  RPNExprSet copy(ExprSetShape::kGeneral, e.Rows(), 1, e.ResolveContext(), e.CompileFlags());
  copy.CopyColumnFrom(e);
  RPNExprSet result(ExprSetShape::kGeneral, e.Rows(), list_entries(variables), nullptr, kCompileLeftExpression);
  Jacobian(copy, variables, result, table, 1);
  out.CopyFrom(result);
}
