/*
 * Asks the user for a command's arguments and puts the trimmed answer in parts.rest; a cancelled
 * or blank answer ends in a silent error.
 */
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "libs/common/text/text_helpers.h"
#include "platform/ui/ui_host.h"

int CommandProcessor::PromptForArguments(const std::string& title, const std::string& prompt,
                                         const std::string& initial, CommandParts& parts) {
  std::string text = initial;
  const std::string caption = title.empty() ? prompt : prompt.empty() ? title : title + " - " + prompt;
  // Tested first, so no dialog opens while a program runs; that case ends like a cancel, with
  // parts unchanged.
  const bool answered = !ExecutionHandler::ProgramRunning() && ui_host().PromptText(0, caption, text);
  text = tabrix::common::trim_white_space(text);
  if (answered && !text.empty()) {
    parts.rest = text;
    return kAnswerOk;
  }
  SetError(kErrSilent);
  return kAnswerCancel;
}
