/*
 * Connects the estimator command words to the Equation members that do the work. The LS and TSLS
 * handlers differ just in the member pointer they pass to estimate_untitled, which finds the page,
 * estimates a new equation and hands it over for display. Registration pairs each word with its
 * handler and its option table, so it has to run before a line with these words can be dispatched.
 */
#include "estimation/equation/estimation_commands.h"

#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/page.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/estimation_command_options.h"
#include "estimation/equation/least_squares_options.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/object_commands/untitled_objects.h"

namespace {

// The page of the handler's own context comes first; the current workfile is the fallback, and the
// result may be null.
workfile* command_workfile(ExecutionHandler& handler) {
  if (auto* page = dynamic_cast<workfile*>(handler.Context().CurrentPage())) return page;
  return current_workfile();
}

// An estimator that the Equation runs: LS (and NLS) or TSLS.
using EquationEstimator = bool (Equation::*)(workfile&, const CommandOptions&, const std::string&,
                                             const std::string&);

// Estimates an untitled equation on the command's page and presents it.
void estimate_untitled(ExecutionHandler& handler, const CommandParts& parts, EquationEstimator estimate) {
  if (ErrorCode()) return;
  workfile* page = command_workfile(handler);
  if (!page) {
    SetError(kErrNoWorkfile);
    return;
  }
  auto eq = std::make_unique<Equation>();
  // The equation is still owned here, so a failed estimation destroys it and nothing is presented.
  // The empty last argument stands in the place of a second text that these commands do not
  // supply.
  if (!((*eq).*estimate)(*page, parts.options, parts.rest, "")) return;
  present_untitled_object(handler, std::move(eq));
}

void ls_command(ExecutionHandler& handler, const CommandParts& parts) {
  estimate_untitled(handler, parts, &Equation::EstimateLS);
}

void tsls_command(ExecutionHandler& handler, const CommandParts& parts) {
  estimate_untitled(handler, parts, &Equation::EstimateTSLS);
}

// An error that is already pending is kept and not replaced by the not-implemented one.
void other_estimator(ExecutionHandler&, const CommandParts&) {
  if (!ErrorCode()) SetError(kErrNotImplemented);
}

}  // namespace

void register_estimation_commands() {
  register_command("LS", ls_command, kLsOptions);
  // NLS is least squares of an expression specification.
  register_command("NLS", ls_command, kLsOptions);
  register_command("TSLS", tsls_command, kTslsOptions);
  // These words are registered so that they reach other_estimator and its specific error. A new
  // estimator needs its word taken out of this list and registered with its own handler and table.
  for (const char* word : {"ARCH", "BINARY", "LOGIT", "PROBIT", "CENSORED", "TOBIT", "COUNT",
                           "ORDERED", "GMM", "GLM", "QREG", "ROBUSTLS", "STEPLS", "BREAKLS", "THRESHOLD",
                           "SWITCHREG", "COINTREG", "ARDL", "MIDAS", "ENET", "HECKIT", "LIML", "FUNCOEF", "DID"})
    register_command(word, other_estimator, kUnbuiltEstimatorOptions);
}
