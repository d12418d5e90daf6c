#include "lang/workfile_commands/wffilter_command.h"

#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/object_filter.h"
#include "data/workfile/page.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/name_environment.h"
#include "lang/workfile_commands/workfile_command_options.h"

namespace {

// The argument is read as the filter dialog's command text: name patterns, "@" and type words,
// and "@attr(name, value)" conditions. An empty argument lists everything again.
void wffilter(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  workfile* page = current_workfile();
  if (!page) {
    SetError(kErrNoWorkfile);
    return;
  }
  FilterEditState edit;
  edit.Defaults(page);
  edit.ParseCommand(parts.rest);
  if (ErrorCode()) return;
  auto filter = std::make_unique<ObjectFilter>();
  edit.ApplyTo(*filter);
  // Without a workfile window the listing it would redraw goes to the status line.
  std::string names;
  for (nobject* obj : filtered_objects(*page, filter.get())) names += " " + obj->GetName().str();
  const vstring header = filter->HeaderText();
  page->SetFilter(std::move(filter));
  page->MarkChanged();
  handler.Context().StatusLine(
      vstring("Filter: " + (header.str().empty() ? std::string("*") : header.str()) + " -" +
              (names.empty() ? std::string(" no objects") : names)));
}

}  // namespace

void register_wffilter_command() { register_command("WFFILTER", wffilter, kNoOptions); }
