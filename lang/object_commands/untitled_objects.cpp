#include "lang/object_commands/untitled_objects.h"

#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/type_words.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/object_commands/command_objects.h"

void present_untitled_object(ExecutionHandler& handler, std::unique_ptr<nobject> obj, PresentMode mode) {
  if (!obj || ErrorCode()) return;
  ObjectView view;
  view.mode = mode;
  handler.Context().Host().Present(*obj, view);
  // An untitled equation stays, as its window would, for the commands that act on the current
  // equation (RESIDS, FORECAST, TEST ...).
  if (obj->TypeCode() != kObjEquation) return;
  workfile* page = object_cmd::as_workfile_page(handler.Context().CurrentPage());
  if (!page) page = current_workfile();
  if (page) page->KeepUntitled(std::move(obj));
}
