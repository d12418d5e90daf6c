/*
 * Gives object commands their common steps: getting the current page, collecting the objects a
 * name or pattern means, and deleting, placing or renaming them. Pages come in two sorts, workfile
 * pages and program pages, and the helpers go through OwningPage to reach the real one before
 * choosing how to act. Most failures return null or false with an error set, but
 * require_open_workbook returns 1 for failure and 0 for success.
 */
#include "lang/object_commands/command_objects.h"

#include <algorithm>

#include "core/base/name_rules.h"
#include "core/base/wildcard.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "data/workfile/object_filter.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "lang/command/execution_handler.h"

namespace object_cmd {

ObjectHolder* require_command_page(ExecutionHandler& handler) {
  ObjectHolder* page = handler.Context().CurrentPage();
  if (!page) SetError(kErrNoWorkfile);
  return page;
}

// Null for a null page and for one that is not a workfile page, so callers can test the result
// alone.
workfile* as_workfile_page(ObjectHolder* page) { return page ? dynamic_cast<workfile*>(page->OwningPage()) : nullptr; }

std::vector<nobject*> page_objects(ObjectHolder& holder) {
  std::vector<nobject*> out;
  // The program page stands for the current workfile page while one is open.
  ObjectHolder& page = *holder.OwningPage();
  if (auto* wf = dynamic_cast<workfile*>(&page)) {
    // Built-in objects, those with an index of 0 or more, are left out, so a pattern such as "*"
    // does not pick them up. The pointers stay owned by the page.
    for (const auto& obj : wf->Objects())
      if (obj && wf->BuiltinIndex(*obj) < 0) out.push_back(obj.get());
  } else if (auto* program = dynamic_cast<ProgramPage*>(&page)) {
    out = program->Objects();
  }
  return out;
}

bool has_wildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

std::vector<nobject*> match_objects(ObjectHolder& page, const std::string& pattern) {
  std::vector<nobject*> out;
  // A plain name gives at most one object. Finding none is not an error here; the list is just
  // empty.
  if (!has_wildcards(pattern)) {
    if (nobject* obj = page.FindObject(vstring(pattern))) out.push_back(obj);
    return out;
  }
  // The name test of the object filter, over every object type.
  const ObjectFilter filter = ObjectFilter::ForNames(pattern);
  for (nobject* obj : page_objects(page)) {
    const vstring name = obj->GetName();
    // Objects without a name are skipped before the filter sees them.
    if (!name.isNull() && !name.str().empty() && filter.NameMatches(name)) out.push_back(obj);
  }
  return out;
}

bool delete_from_page(ObjectHolder& holder, nobject& obj) {
  ObjectHolder& page = *holder.OwningPage();
  if (auto* wf = dynamic_cast<workfile*>(&page)) {
    // The page owns its objects: its own deletion refuses built-ins and objects in use.
    return wf->DeleteObject(obj.GetName(), 0, false) == 1;
  }
  if (!page.Contains(obj) || !obj.CanDelete()) {
    SetErrorText(kErrCannotRename, obj.GetName(), vstring());
    return false;
  }
  obj.CloseWindow();
  // The object leaves the list before it is freed, so the page does not keep a dangling pointer.
  // After a return of true the caller's reference is no longer valid.
  page.RemoveFromList(obj, ObjectHolder::List::Main);
  page.MarkChanged();
  delete &obj;
  return true;
}

bool place_replacing(ObjectHolder& page, nobject& obj, const std::string& name) {
  nobject* existing = page.FindObject(vstring(name));
  // An object that already holds the name needs no work, and going on would remove and delete the
  // very object being placed.
  if (existing == &obj) return true;
  if (existing) {
    // Objects others hold on to (a use count) or that are protected stay.
    if (!existing->CanReplace() || existing->UseCount() > 0) {
      SetErrorText(kErrMayNotModify, vstring(name), vstring());
      return false;
    }
    existing->CloseWindow();
    // The old object is only taken out of the page, not freed, so it can return if placing the new
    // one fails.
    existing->RemoveFromHolder();
  }
  if (!obj.PlaceInPage(&page, vstring(name), true, true)) {
    if (!ErrorCode()) SetErrorText(kErrIllegalName, vstring(name), vstring());
    if (existing) {
      ErrorState saved;
      // Putting the old object back may touch the error state, so the error of the failed
      // placement is set aside and restored for the caller.
      SaveError(saved);
      ClearError();
      existing->PlaceInPage(&page, vstring(name), false, true);
      RestoreError(saved);
    }
    return false;
  }
  // Freed only now that the new object is in place; when the name was free this deletes null,
  // which does nothing.
  delete existing;
  return true;
}

bool apply_name_pattern(const std::string& name, const std::string& source, const std::string& destination,
                        std::string& out) {
  // Without wildcards the destination is the new name as it stands, so every source name would get
  // the same one.
  if (!has_wildcards(destination)) {
    out = destination;
    return true;
  }
  char buffer[512];
  int length = 0;
  if (!rename_by_pattern(buffer, sizeof buffer, &length, name.c_str(), static_cast<int>(name.size()), source.c_str(),
                         static_cast<int>(source.size()), destination.c_str(), static_cast<int>(destination.size()),
                         true, true, false)) {
    if (!ErrorCode()) SetError(kErrBadWildcards);
    return false;
  }
  out.assign(buffer, static_cast<size_t>(length));
  return true;
}

std::string strip_quotes(const std::string& text) {
  // Removes one pair of quotes at most. The length test keeps a lone quote character from counting
  // as both the opening and the closing one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

bool valid_object_name(const std::string& name) {
  // The check returns 0 for a legal name, and an empty name is refused before it is called.
  return !name.empty() && check_object_name(name.c_str(), false, kMaxObjectNameLength) == 0;
}

bool command_in_program() { return ExecutionHandler::ProgramRunning(); }

}  // namespace object_cmd

int require_open_workbook() {
  if (require_workfile(true, true)) return 1;
  // A current page outside every open workfile (a stand-alone or half-read page) has no
  // workfile whose data pages a command could use.
  if (!current_workbook()) {
    SetError(kErrNoDataPages);
    return 1;
  }
  return 0;
}
