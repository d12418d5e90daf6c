/*
 * Differentiates a specification's right-hand side symbolically with respect to its coefficients,
 * giving first derivatives as constants or program texts and second derivatives as residual texts.
 * Both builders make a fresh symbol table, declare the coefficient name in it before parsing,
 * parse the coefficients as one list, and walk the children of the derivative in that list's
 * order. The first-derivative builder reports through the shared error state and otherwise falls
 * back to numeric entries; the second-derivative builder and the simplifier set no error
 * themselves and fall back to an empty result or the input text.
 */
#include "estimation/engine/spec_derivatives.h"

#include <cctype>
#include <cmath>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/number_text.h"
#include "estimation/engine/cas_handles.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixcas/interface/tabrixcas.h"

using tabrix::common::upper_ascii;

namespace {

using Expr = CasExpr;
using TableDeleter = CasTableDeleter;

// Prints an expression into a buffer that grows on demand. len is taken as the full length, so a
// text of 300 characters fails the first pass with 256, gets 301 bytes and fits on the second; the
// strict comparison leaves room for a terminator.
std::string text_of(mathexpr h) {
  std::vector<char> buf(256);
  int len = 0;
  for (;;) {
    mathexpr_as_text(h, buf.data(), static_cast<int>(buf.size()), &len, 0);
    if (len < static_cast<int>(buf.size())) break;
    buf.resize(static_cast<size_t>(len) + 1);
  }
  return std::string(buf.data(), static_cast<size_t>(len));
}

}  // namespace

bool BuildSpecDerivatives(const std::string& lhs, const std::string& rhs, const std::string& coefName,
                          const std::vector<std::string>& coefficients, bool analytic,
                          std::vector<CoefDerivative>& out) {
  // Entries start out numeric, so the later returns of true before the loop leave a complete
  // result of the right size.
  out.assign(coefficients.size(), CoefDerivative());
  if (ErrorCode() != 0) return false;
  if (coefficients.empty()) return true;
  std::unique_ptr<mathsymtable, TableDeleter> table(mathsymtable_create(cas_resolve_as_series, 1));
  if (!table) {
    SetError(kErrInternal);
    return false;
  }
  mathsymtable_add(table.get(), coefName.c_str(), kCasTypeCoef);

  std::string listText = "{";
  for (size_t i = 0; i < coefficients.size(); ++i) listText += (i ? "," : "") + coefficients[i];
  listText += "}";
  Expr list(mathexpr_create(table.get(), listText.c_str()));
  if (!list || mathexpr_is_error(list.get())) {
    SetError(kErrSyntax);
    return false;
  }
  Expr right(mathexpr_create(table.get(), rhs.c_str()));
  if (!right || mathexpr_is_error(right.get())) return true;
  // The left side is checked for random draws and nothing else; one that cannot be parsed is
  // passed over.
  if (!lhs.empty()) {
    Expr left(mathexpr_create(table.get(), lhs.c_str()));
    if (left && !mathexpr_is_error(left.get())) {
      mathexpr_evaluate(left.get(), 3);
      if (mathexpr_get_priority(left.get()) == kDepRandom) {
        SetErrorText(kErrRandom, vstring(), vstring("in equation specification"));
        return false;
      }
    }
  }
  if (mathexpr_get_priority(right.get()) == kDepRandom) {
    SetErrorText(kErrRandom, vstring(), vstring("in equation specification"));
    return false;
  }

  Expr derivs(mathexpr_deriv(right.get(), list.get()));
  if (!derivs || mathexpr_is_error(derivs.get())) return true;
  const int count = mathexpr_get_children(derivs.get());
  // Children are matched to coefficients by position, so a differing count makes the whole list
  // unusable and the entries stay numeric.
  if (count != static_cast<int>(coefficients.size())) return true;
  mathexpr child = mathexpr_first_child(derivs.get());
  for (int i = 0; i < count; ++i) {
    CoefDerivative& d = out[static_cast<size_t>(i)];
    if (mathexpr_is_number(child)) {
      const double v = mathexpr_as_number(child);
      // An infinite or NaN derivative is left numeric.
      if (std::isfinite(v)) {
        d.entry = kDerivConstant;
        d.constant = v;
        d.kind = kDepConstant;
      }
    } else if (analytic) {
      const int cls = mathexpr_get_priority(child);
      if (cls == kDepConstant) {
        // Evaluation changes the expression in place, so it runs on a copy and leaves the list
        // being walked as it was.
        Expr value(mathexpr_clone(child));
        mathexpr_evaluate(value.get(), 3);
        const double v = mathexpr_as_number(value.get());
        if (std::isfinite(v)) {
          d.entry = kDerivConstant;
          d.constant = v;
          d.kind = kDepConstant;
        }
      } else if (cls != kDepUnusable) {
        d.entry = kDerivProgram;
        d.text = upper_ascii(text_of(child));
        d.kind = cls;
      }
    }
    // The cursor moves between children and the last handle is released after the loop.
    // coefficients is not empty here, so there is a first child.
    if (i + 1 < count) mathexpr_next_child(&child);
  }
  mathexpr_destroy(child);
  return true;
}

void BuildSecondSpecDerivatives(const std::string& rhs, const std::string& coefName,
                                const std::vector<std::string>& coefficients,
                                std::vector<std::vector<std::string>>& out) {
  out.clear();
  if (coefficients.empty()) return;
  std::unique_ptr<mathsymtable, TableDeleter> table(mathsymtable_create(cas_resolve_as_series, 1));
  if (!table) return;
  mathsymtable_add(table.get(), coefName.c_str(), kCasTypeCoef);
  std::string listText = "{";
  for (size_t i = 0; i < coefficients.size(); ++i) listText += (i ? "," : "") + coefficients[i];
  listText += "}";
  Expr list(mathexpr_create(table.get(), listText.c_str()));
  Expr right(mathexpr_create(table.get(), rhs.c_str()));
  if (!list || mathexpr_is_error(list.get()) || !right || mathexpr_is_error(right.get())) return;
  const int k = static_cast<int>(coefficients.size());
  Expr firsts(mathexpr_deriv(right.get(), list.get()));
  if (!firsts || mathexpr_is_error(firsts.get()) || mathexpr_get_children(firsts.get()) != k) return;
  std::vector<std::vector<std::string>> rows(coefficients.size());
  mathexpr first = mathexpr_first_child(firsts.get());
  for (int i = 0; i < k; ++i) {
    // d2 f / dc_i dc_j for j <= i: first derivative i differentiated by the whole list.
    std::vector<std::string>& row = rows[static_cast<size_t>(i)];
    row.assign(static_cast<size_t>(i) + 1, "NA");
    Expr second(mathexpr_deriv(first, list.get()));
    if (second && !mathexpr_is_error(second.get()) && mathexpr_get_children(second.get()) == k) {
      mathexpr child = mathexpr_first_child(second.get());
      for (int j = 0; j <= i; ++j) {
        if (mathexpr_is_number(child)) {
          const double v = mathexpr_as_number(child);
          // The residual is the left side less f, so its second derivative is that of f negated.
          // The parentheses keep the sign over a whole sum; a value of 2 becomes "-(2)".
          if (std::isfinite(v)) row[static_cast<size_t>(j)] = "-(" + number_text_g16(v) + ")";
        } else if (mathexpr_get_priority(child) != kDepUnusable) {
          row[static_cast<size_t>(j)] = "-(" + upper_ascii(text_of(child)) + ")";
        }
        // The walk stops at the diagonal: with three coefficients, row 1 reads two children and
        // does not visit the third.
        if (j < i) mathexpr_next_child(&child);
      }
      mathexpr_destroy(child);
    }
    if (i + 1 < k) mathexpr_next_child(&first);
  }
  mathexpr_destroy(first);
  // out is filled in one step at the end, so an early return leaves it empty, not half built.
  out = std::move(rows);
}

std::string SimplifiedExpression(const std::string& text, const std::string& coefName) {
  std::unique_ptr<mathsymtable, TableDeleter> table(mathsymtable_create(cas_resolve_as_series, 1));
  if (!table) return text;
  mathsymtable_add(table.get(), coefName.c_str(), kCasTypeCoef);
  Expr e(mathexpr_create(table.get(), text.c_str()));
  if (!e || mathexpr_is_error(e.get())) return text;
  mathexpr_evaluate(e.get(), 3);
  return text_of(e.get());
}

std::string number_text_g16(double v) {
  if (!std::isfinite(v)) return "NA";
  return number_to_text(v, "g.16").str();
}
