// @POLYROOTS: the roots of a real polynomial c1 z^(t-1) + ... + ct as the eigenvalues of its
// companion matrix, one root a row (real part, imaginary part, modulus).
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

constexpr int kPolyRoots = 1636;

// The coefficients of a vector or coef, or the numbers of a text with commas or blanks between.
bool read_coefficients(const ObjectRef& value, std::vector<double>& c) {
  const int kind = object_ref_type(value);
  if (kind == kObjVector || kind == kObjCoef) {
    const BaseMatrix& m = *as_matrix(value.obj);
    c.assign(m.begin(), m.end());
    return true;
  }
  if (kind != kObjString && kind != kObjStringObj) {
    SetError(kErrInvalidArgument);
    return false;
  }
  std::string text = object_ref_text(value).str();
  for (char& ch : text)
    if (ch == ',') ch = ' ';
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const vstring number(word);
    c.push_back(number.isNumber() ? number.dval() : dNA);
  }
  return true;
}

ObjectRef polyroots_function(Node& node) {
  if (!check_argument_count(node, 1, 1)) return {};
  ObjectRef v = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  std::vector<double> c;
  const bool read = read_coefficients(v, c);
  object_ref_release(v);
  if (!read) return {};
  for (const double x : c)
    if (IsNA(x)) {
      SetError(kErrNAFound);
      return {};
    }
  const int t = static_cast<int>(c.size());
  if (t < 2) {
    SetError(kErrNonPositiveDimension);  // no roots: a result of no rows
    return {};
  }
  if (c[0] == 0) {
    SetError(kErrDivisionByZero);  // the leading coefficient divides every companion entry
    return {};
  }
  const int n = t - 1;
  std::vector<double> re, im;
  if (!real_polynomial_roots(c, re, im)) return {};
  auto* out = new Matrix(3, n, false);
  for (int i = 0; i < n; ++i) {
    out->At(i, 0) = re[static_cast<size_t>(i)];
    out->At(i, 1) = im[static_cast<size_t>(i)];
    out->At(i, 2) = std::sqrt(re[static_cast<size_t>(i)] * re[static_cast<size_t>(i)] +
                              im[static_cast<size_t>(i)] * im[static_cast<size_t>(i)]);
  }
  out->SetColumnLabels("Real Imaginary Modulus");
  return ObjectRef{out, 1};
}

}  // namespace

void register_polynomial_functions() { register_function_family({kPolyRoots}, polyroots_function); }
