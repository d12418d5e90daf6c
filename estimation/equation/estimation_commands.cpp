#include "estimation/equation/estimation_commands.h"

#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/page.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/least_squares_options.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/object_commands/untitled_objects.h"

namespace {

workfile* command_workfile(ExecutionHandler& handler) {
  if (auto* page = dynamic_cast<workfile*>(handler.Context().CurrentPage())) return page;
  return current_workfile();
}

void ls_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  workfile* page = command_workfile(handler);
  if (!page) {
    SetError(kErrNoWorkfile);
    return;
  }
  auto eq = std::make_unique<Equation>();
  if (!eq->EstimateLS(*page, parts.options, parts.rest, "")) return;
  present_untitled_object(handler, std::move(eq));
}

void tsls_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  workfile* page = command_workfile(handler);
  if (!page) {
    SetError(kErrNoWorkfile);
    return;
  }
  auto eq = std::make_unique<Equation>();
  if (!eq->EstimateTSLS(*page, parts.options, parts.rest, "")) return;
  present_untitled_object(handler, std::move(eq));
}

void other_estimator(ExecutionHandler&, const CommandParts&) {
  if (!ErrorCode()) SetError(kErrNotImplemented);
}

}  // namespace

void register_estimation_commands() {
  register_command("LS", ls_command, kLsOptions);
  // NLS is least squares of an expression specification.
  register_command("NLS", ls_command, kLsOptions);
  register_command("TSLS", tsls_command, kTslsOptions);
  for (const char* word : {"ARCH", "BINARY", "LOGIT", "PROBIT", "CENSORED", "TOBIT", "COUNT",
                           "ORDERED", "GMM", "GLM", "QREG", "ROBUSTLS", "STEPLS", "BREAKLS", "THRESHOLD",
                           "SWITCHREG", "COINTREG", "ARDL", "MIDAS", "ENET", "HECKIT", "LIML", "FUNCOEF", "DID"})
    register_command(word, other_estimator, kOptionsNotYetDeclared);
}
