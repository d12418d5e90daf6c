#include "lang/workfile_commands/readwrite_commands.h"

#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/readwrite/matrix_read_write.h"
#include "data/readwrite/read_write_foreign.h"
#include "data/readwrite/series_list_target.h"
#include "data/workfile/page.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"

namespace {

// READ(options) file series... and WRITE(options) file series...: the file name keeps its case;
// what the run had to report (the READ.LOG lines, shortened names) goes to the session host.
void read_or_write(ExecutionHandler& handler, const CommandParts& parts, bool write) {
  if (ErrorCode() || require_workfile(true, true)) return;
  workfile* page = current_workfile();
  SeriesListTarget target(*page);
  ForeignFileOptions options;
  ForeignRunResult result;
  read_write_foreign(target, options, write, parts.rest, parts.options, result);
  if (!result.report.empty()) {
    std::string text = "READ.LOG\n";
    for (const std::string& line : result.report) text += line + "\n";
    handler.Context().Host().WriteText(text);
  }
}

void read_command(ExecutionHandler& handler, const CommandParts& parts) { read_or_write(handler, parts, false); }
void write_command(ExecutionHandler& handler, const CommandParts& parts) { read_or_write(handler, parts, true); }

}  // namespace

void register_readwrite_commands() {
  register_command("READ", read_command, kForeignFileOptions);
  register_command("WRITE", write_command, kForeignFileOptions);
  register_matrix_read_write();
}
