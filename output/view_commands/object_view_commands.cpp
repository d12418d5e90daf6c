#include "output/view_commands/object_view_commands.h"

#include <cstdlib>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "core/objects/nobject.h"
#include "core/objects/object_method.h"
#include "core/objects/type_words.h"
#include "core/objects/view_object.h"
#include "core/options/command_options.h"
#include "data/workfile/series/group_members_view.h"
#include "data/workfile/page.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_split.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/matrix_eval.h"
#include "lang/object_commands/command_objects.h"
#include "lang/object_commands/object_resolution.h"
#include "lang/object_commands/untitled_objects.h"
#include "libs/common/text/text_helpers.h"
#include "output/spool/spool_object.h"
#include "output/spool/spool_printing.h"
#include "output/tables/table.h"
#include "output/tables/table_view_object.h"
#include "output/view_commands/object_view_grids.h"
#include "output/view_commands/output_command.h"
#include "output/view_commands/view_command_options.h"

using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

using namespace object_cmd;

namespace {

// A view freezes into the object it makes (a table, graph or spool); other objects into a table
// of their default view.
std::unique_ptr<nobject> frozen_view(nobject& view) {
  if (auto* v = dynamic_cast<viewObject*>(&view)) {
    std::unique_ptr<nobject> frozen(v->FreezeView());
    if (frozen || ErrorCode()) return frozen;
  }
  return object_view_as_table(view);
}

// DISPLAY of a data object whose class makes no view: the table FREEZE would make of it. An
// object without a text form has no view, which DISPLAY reports itself.
nobject* default_view_table(nobject& obj) {
  std::unique_ptr<Table> table = object_view_as_table(obj);
  if (!table) ClearErrorUnlessBreak();
  return table.release();
}

// The view or procedure named by the method, run on the object. The returned view (if any) is
// owned by the caller unless it is the object itself.
object* run_method(nobject& obj, const ObjectMethodParts& split, int& code) {
  code = obj.ViewCodeByName(vstring(split.method));
  if (ErrorCode() == kErrNotValidView && obj.GetName().isNull())
    SetErrorText(kErrNotValidView, vstring(split.method), obj.TitleOrUntitled());
  if (ErrorCode()) return nullptr;
  obj.SetTypedCommandLine(vstring(split.rest));
  object* view = run_object_method(obj, code, split.method, split.optionWords, vstring(split.rest));
  if (!ErrorCode() && code >= 0 && code < 200) obj.SetLastView(static_cast<uint8_t>(code));
  return view;
}

// A view handed back by a method is the command's to free, unless it is the object or a named
// object (objects of a page always have a name).
bool view_is_temporary(const object* view, const nobject* obj) {
  if (!view || view == obj) return false;
  const auto* named = dynamic_cast<const nobject*>(view);
  return !named || named->GetName().isNull();
}

// The code of a command that named no method: the object's default view.
constexpr int kNoMethod = 199;

struct CommandResult {
  nobject* obj = nullptr;
  std::unique_ptr<nobject> temporary;
  object* view = nullptr;
  int code = kNoMethod;
  ~CommandResult() {
    if (view_is_temporary(view, obj)) delete view;
  }
};

// Steps common to every mode: split, resolve, run the method.
bool run_object_command(ExecutionHandler& handler, const std::string& rest, CommandResult& result) {
  if (ErrorCode()) return false;
  ObjectHolder* page = require_command_page(handler);
  if (!page) return false;
  ObjectMethodParts split;
  if (!split_object_method(rest, split)) return false;
  if (split.object.empty()) {
    SetError(kErrNoObjectSpecified);
    return false;
  }
  const bool withMethod = !split.method.empty();
  const std::string text = withMethod ? split.object : rest;
  result.obj = resolve_command_object(*page, text, withMethod, result.temporary);
  if (!result.obj) return false;
  // The object a command runs on becomes the one that "_THIS" names; temporary lists and groups
  // of one command, which the page does not list, never do.
  if (workfile* wf = as_workfile_page(page); wf && !result.temporary && wf->Contains(*result.obj))
    wf->SetActiveObject(result.obj);
  if (withMethod) result.view = run_method(*result.obj, split, result.code);
  return !ErrorCode();
}

// The view to show: what the method returned, else the object's default view unless a
// procedure ran.
nobject* shown_view(CommandResult& result) {
  if (result.view) return dynamic_cast<nobject*>(result.view);
  if (result.code >= 200) return nullptr;
  return result.obj;
}

// What the session host is asked to present for the command's result: the object, the view code
// the method named and the view it built (none when the object shows itself).
ObjectView presented_view(CommandResult& result, nobject& view, PresentMode mode) {
  ObjectView v;
  v.mode = mode;
  if (result.code != kNoMethod) v.code = result.code;
  if (&view != result.obj) v.built = &view;
  return v;
}

// A printed view under OUTPUT redirection into the page: frozen under the output name (the next
// free name when it is taken), or added to the output spool (made when missing). Redirection
// into files is the printer's, which the session host owns.
void redirect_printed_view(ObjectHolder& page, nobject& view) {
  const PrintRedirection& r = print_redirection();
  std::unique_ptr<nobject> frozen = frozen_view(view);
  if (!frozen) return;
  if (r.destination == 3) {
    nobject* target = page.FindObject(vstring(r.spoolName));
    if (!target) {
      auto spool = std::make_unique<SpoolViewObject>();
      if (!place_replacing(page, *spool, r.spoolName)) return;
      target = spool.release();
    }
    auto* spool = dynamic_cast<SpoolViewObject*>(target);
    if (!spool) {
      SetErrorText(kErrWrongType, vstring(r.spoolName), vstring());
      return;
    }
    std::unique_ptr<nobject> member(frozen.release());
    if (spool->AddMember(member)) show_status_message(vstring("Output directed to " + r.spoolName));
    return;
  }
  const std::string name = page.FindObject(vstring(r.frozenName)) ? page.NextFreeName(vstring(r.frozenName)).str()
                                                                  : r.frozenName;
  if (!place_replacing(page, *frozen, name)) return;
  frozen.release();
  show_status_message(vstring("Output frozen as " + name));
}

bool printed_into_page() {
  const PrintRedirection& r = print_redirection();
  return r.redirectionOn && (r.destination == 2 || r.destination == 3);
}

// Views printed outside the PRINT command (procedures, programs) take the same redirection.
bool redirect_view_print_of(nobject& view) {
  if (!printed_into_page()) return false;
  ObjectHolder* page = object_environment().CurrentPage();
  if (!page) return false;
  redirect_printed_view(*page, view);
  return true;
}

bool redirect_view_print(viewObject& view) { return redirect_view_print_of(view); }

// A spool member printed: the redirection into the page takes it, else the session host prints
// it.
bool print_spool_member(nobject& member) {
  if (redirect_view_print_of(member)) return ErrorCode() == 0;
  ExecutionHandler* handler = ExecutionHandler::Current();
  if (!handler) {
    SetError(kErrNoPrinter);
    return false;
  }
  ObjectView view;
  view.mode = PresentMode::Print;
  handler->Context().Host().Present(member, view);
  return ErrorCode() == 0;
}

void show_or_print(ExecutionHandler& handler, const CommandParts& parts, bool print) {
  CommandResult result;
  if (!run_object_command(handler, parts.rest, result)) return;
  if (result.view && !dynamic_cast<nobject*>(result.view)) return;
  nobject* view = shown_view(result);
  if (!view) return;
  // A spool prints member by member, each one redirected or printed on its own.
  if (auto* spool = dynamic_cast<SpoolViewObject*>(view); print && spool) {
    PrintSpool(*spool);
    return;
  }
  if (print && printed_into_page()) {
    if (ObjectHolder* page = require_command_page(handler)) redirect_printed_view(*page, *view);
    return;
  }
  const PresentMode mode = print ? PresentMode::Print : PresentMode::Show;
  handler.Context().Host().Present(*result.obj, presented_view(result, *view, mode));
}

}  // namespace

void do_command(ExecutionHandler& handler, const CommandParts& parts) {
  CommandResult result;
  run_object_command(handler, parts.rest, result);
}

void typed_object_command(ExecutionHandler& handler, const CommandParts& parts) {
  CommandResult result;
  if (!run_object_command(handler, parts.rest, result) || handler.InProgram()) return;
  // Typed at the prompt, a view shows at once, as the object's window would show it.
  if (auto* view = dynamic_cast<nobject*>(result.view))
    handler.Context().Host().Present(*result.obj, presented_view(result, *view, PresentMode::Show));
}

void show_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (parts.rest.empty()) {
    // The Show prompt would ask for the objects; the terminal takes the program path.
    SetError(kErrBatchIncomplete);
    return;
  }
  show_or_print(handler, parts, false);
}

void print_command(ExecutionHandler& handler, const CommandParts& parts) { show_or_print(handler, parts, true); }

bool freeze_overwrites(const CommandOptions& options) {
  if (!options.Has("mode")) return false;
  const std::string mode = upper_ascii(options.Value("mode"));
  if (mode == "OVERWRITE" || mode == "O") return true;
  SetError(kErrInvalidFreezeMode);
  return false;
}

std::string freeze_name(const CommandOptions& options) {
  return upper_outside_quotes(strip_quotes(options.Positional("name")));
}

void freeze_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  ObjectHolder* page = require_command_page(handler);
  if (!page) return;
  // The graph commands run FREEZE for the views that are not graphs and hand on the line as they
  // took it, options unread: they are read against FREEZE's own table here.
  CommandOptions options;
  if (!options.Fill(parts.optionWords, kFreezeOptions, parts.word)) return;
  const bool overwrite = freeze_overwrites(options);
  if (ErrorCode()) return;
  const std::string name = freeze_name(options);
  if (!name.empty() && !valid_object_name(name)) {
    SetErrorText(kErrIllegalName, vstring(name), vstring());
    return;
  }
  nobject* existing = name.empty() ? nullptr : page->FindObject(vstring(name));
  if (existing && !overwrite) {
    SetErrorText(kErrAlreadyExists, vstring(name), vstring());
    return;
  }
  CommandResult result;
  if (!run_object_command(handler, parts.rest, result)) return;
  nobject* view = shown_view(result);
  if (!view) {
    SetErrorText(kErrNotValidView, vstring(parts.rest), result.obj->GetName());
    return;
  }
  std::unique_ptr<nobject> frozen = frozen_view(*view);
  if (!frozen) return;
  if (name.empty()) {
    present_untitled_object(handler, std::move(frozen), PresentMode::Freeze);
    return;
  }
  if (page->FindObject(vstring(name)) == result.obj) {
    SetErrorText(kErrAlreadyExists, vstring(name), vstring());
    return;
  }
  if (!place_replacing(*page, *frozen, name)) return;
  frozen.release();
}

void register_object_view_commands() {
  register_table_view_objects();
  set_default_view_maker(&default_view_table);
  register_group_members_view();
  set_view_print_redirect(&redirect_view_print);
  set_spool_member_printer(&print_spool_member);
  register_command("DO", do_command, kNoOptions);
  register_command("DO_", typed_object_command, kNoOptions);
  register_command("SHOW", show_command, kShowOptions);
  register_command("PRINT", print_command, kPrintOptions);
  register_command("FREEZE", freeze_command, kFreezeOptions);
  register_command("FIX", freeze_command, kFreezeOptions);
}
