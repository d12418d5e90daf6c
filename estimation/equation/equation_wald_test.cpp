// The WALD view of an equation: the shared Wald test over its estimates.
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "estimation/diagnostics/wald_test.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/equation.h"
#include "libs/common/text/text_helpers.h"
#include "output/tables/dense_table.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The names come from the specification text, split at white space. If their number differs from
// the number of coefficients, all of them are dropped: two names for three coefficients give C(1),
// C(2), C(3). The list therefore has one name for each coefficient, in order.
std::vector<std::string> coefficient_names(const Equation& eq) {
  std::vector<std::string> names;
  std::istringstream words(eq.SpecTexts().coefNames);
  for (std::string w; words >> w;) names.push_back(w);
  if (static_cast<int>(names.size()) != eq.Results().CoefCount()) {
    names.clear();
    for (int i = 1; i <= eq.Results().CoefCount(); ++i) names.push_back("C(" + std::to_string(i) + ")");
  }
  return names;
}

// A statistic that is NA counts as 0 and is not cast to a whole number.
int whole_stat(const EqEstimates& r, int id) {
  const double v = r.summary.Get(id);
  return IsNA(v) ? 0 : static_cast<int>(v);
}

}  // namespace

// Needs valid estimates; otherwise the error is set and commandOut is left untouched.
object* Equation::WaldTest(const vstring& text, const CommandOptions& options, vstring* commandOut) {
  if (ErrorCode()) return nullptr;
  if (!valid_) {
    SetError(kErrNotValidEstimates);
    return nullptr;
  }
  WaldRequest request;
  request.restrictions = text.str();
  request.coefs = results_.coefs;
  request.covariance = results_.covariance;
  request.coefNames = coefficient_names(*this);
  request.observations = whole_stat(results_, kStatObservations);
  request.coefCount = whole_stat(results_, kStatCoefficients);
  request.title = "Equation: " + (GetName().isNull() ? std::string("Untitled") : GetName().str());
  request.options = options;
  // The leading :: is needed, because inside this member the plain name would find the member
  // itself and not the shared test.
  std::unique_ptr<DenseTable> table = ::WaldTest(request);
  if (commandOut)
    *commandOut = vstring(CommandName().str() + ".wald " + tabrix::common::lower_outside_quotes(request.restrictions));
  // Ownership of the table passes to the caller; the result is null when the shared test gave no
  // table.
  return table.release();
}
