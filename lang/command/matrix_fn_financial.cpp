// The annuity functions (@RATE, @FV, @PV, @PMT, @NPER) element by element over numbers,
// vectors and series, through the expression engine's routines.
#include "core/errors/error_state.h"
#include "lang/command/element_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"
#include "lang/expr/rpn_fn_finance.h"

namespace {

enum Id : int { kRate = 1836, kFv = 1837, kPv = 1838, kPmt = 1839, kNper = 1840 };

double annuity(int id, double a, double b, double c, double d, double e) {
  switch (id) {
    case kRate: return annuity_rate(a, b, c, d, e);
    case kFv: return annuity_fv(a, b, c, d, e);
    case kPv: return annuity_pv(a, b, c, d, e);
    case kPmt: return annuity_pmt(a, b, c, d, e);
    case kNper: return annuity_nper(a, b, c, d, e);
    default: return dNA;
  }
}

ObjectRef financial_function(Node& node) {
  const int id = node.kind;
  ElementArgs args(node, {kSpecNumber, kSpecNumber, kSpecNumber, kSpecNumber, kSpecNumber}, 3);
  return element_numbers(args, [id](ElementArgs& a) {
    const double x = a.Number(0), y = a.Number(1), z = a.Number(2);
    if (IsNA(x) || IsNA(y) || IsNA(z)) return dNA;
    // A missing fourth or fifth argument is 0.
    return annuity(id, x, y, z, a.Count() > 3 ? a.Number(3) : 0.0, a.Count() > 4 ? a.Number(4) : 0.0);
  });
}

}  // namespace

void register_financial_functions() { register_function_family({kRate, kFv, kPv, kPmt, kNper}, financial_function); }
